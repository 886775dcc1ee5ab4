#!/bin/bash
# Builds and runs every test: the unit tests (sanitizers on) through ctest, the
# Windows cross-build, the check that each Windows program imports system DLLs
# only, the end-to-end tests under Wine (the launcher, its list editor, the
# update path, the start-up sources, the setup) and the Wine benchmark's short
# form. Ends non-zero when any fails.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/lib.sh

ensure_packages $PKGS_NATIVE $PKGS_WINDOWS || exit 1

failed=()
step() { echo; echo "== $*"; }

step "Unit tests (native-asan)"
if cmake --preset native-asan && cmake --build --preset native-asan; then
    ctest --preset native-asan || failed+=("unit tests")
else
    failed+=("native-asan build")
fi

step "Windows build"
windows_ok=0
if cmake --preset windows && cmake --build --preset windows; then
    windows_ok=1
else
    failed+=("windows build")
fi

if [ $windows_ok = 1 ]; then
    step "Imports of the Windows programs"
    # A system DLL is one that Wine itself provides; the C++ runtime must be linked in.
    sysdlls=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
    mapfile -t exes < <(find build/windows -name '*.exe' -type f -not -path '*/CMakeFiles/*' | sort)
    [ ${#exes[@]} -gt 0 ] || failed+=("no Windows program built")
    for exe in "${exes[@]}"; do
        bad=()
        while read -r dll; do
            lower=${dll,,}
            case $lower in
                libstdc++*|libgcc*|libwinpthread*) bad+=("$dll") ;;
                api-ms-win-*) ;;
                *) [ -e "$sysdlls/$lower" ] || bad+=("$dll") ;;
            esac
        done < <(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')
        if [ ${#bad[@]} -eq 0 ]; then
            echo "PASS $exe imports system DLLs only"
        else
            echo "FAIL $exe imports ${bad[*]}"
            failed+=("imports of $exe")
        fi
    done
fi

step "End-to-end tests under Wine"
if [ $windows_ok = 1 ] && exe=$(find_launcher build/windows) && [ -n "$exe" ]; then
    [ ${#failed[@]} -eq 0 ] || echo "Already failed: ${failed[*]}"
    python3 tests/e2e/run_e2e.py --exe "$exe" --work build/e2e || failed+=("end-to-end tests")
else
    [ ${#failed[@]} -eq 0 ] || echo "Already failed: ${failed[*]}"
    echo "FAIL the end-to-end tests need the Windows build"
    failed+=("end-to-end tests")
    echo "0 passed, 1 failed"
fi

# One end-to-end suite: its runner on the launcher built above, with the
# updater beside it when the suite needs both programs.
e2e_suite() {
    local title=$1 what=$2 script=$3 work=$4 needs_updater=$5 exe
    step "End-to-end tests of $title under Wine"
    if [ $windows_ok = 1 ] && exe=$(find_launcher build/windows) && [ -n "$exe" ] &&
       { [ "$needs_updater" = no ] || [ -f "$(dirname "$exe")/updater.exe" ]; }; then
        python3 "$script" --exe "$exe" --work "$work" || failed+=("$what end-to-end tests")
    else
        echo "FAIL the $what end-to-end tests need the Windows build"
        failed+=("$what end-to-end tests")
        echo "0 passed, 1 failed"
    fi
}

e2e_suite "the list editor" "list editor" tests/e2e/run_editor_e2e.py build/e2e-editor no
e2e_suite "the update path" "update path" tests/e2e/run_updater_e2e.py build/e2e-updater yes
e2e_suite "the start-up sources" "start-up sources" tests/e2e/run_startup_e2e.py build/e2e-startup no
e2e_suite "the setup" "setup" tests/e2e/run_setup_e2e.py build/e2e-setup yes

# The Wine benchmark in its short form, one run of each list size: its table
# is printed and no time is judged; it fails only when it breaks or measures nothing.
step "Wine benchmark, short form"
if [ $windows_ok = 1 ] && exe=$(find_launcher build/windows) && [ -n "$exe" ] &&
   bash bench/wine_bench.sh "$exe" --short --work build/wine-bench-short; then
    echo "PASS the Wine benchmark runs and measures every list size"
else
    echo "FAIL the Wine benchmark (short form)"
    failed+=("Wine benchmark")
fi
[ ${#failed[@]} -eq 0 ]
