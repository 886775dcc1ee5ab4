#!/bin/bash
# Builds and runs every test: the unit tests (sanitizers on) through ctest,
# clang-tidy on the native sources, the Windows cross-build, the check that
# each Windows program imports system DLLs only, the end-to-end tests under
# Wine (the launcher, its list editor, the update path, the start-up sources,
# the setup) and the Wine benchmark's short form. Ends non-zero when any fails.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/lib.sh

ensure_packages $PKGS_NATIVE $PKGS_WINDOWS || exit 1

failed=()
step() { echo; echo "== $*"; }

step "Unit tests (native-asan)"
native_ok=0
if cmake --preset native-asan && cmake --build --preset native-asan; then
    native_ok=1
    ctest --preset native-asan || failed+=("unit tests")
else
    failed+=("native-asan build")
fi

# The checks of .clang-tidy on every source the native build compiles (the
# Win32 backend and the end-to-end helpers are built by mingw only), with the
# native build's own flags. Each finding is printed in full as it comes, then
# once more in a list of file:line: check.
step "clang-tidy (native sources)"
if [ $native_ok = 1 ]; then
    tidy_log=build/clang-tidy.log
    tidy_jobs=$(nproc); [ "$tidy_jobs" -gt 8 ] && tidy_jobs=8
    root_re=$(printf '%s' "$root" | sed 's/[][\\.*^$+?(){}|]/\\&/g')
    # run-clang-tidy always asks for colours: they go, and so do the per-file
    # counts of warnings from system headers that were not shown.
    run-clang-tidy -p build/native-asan -j "$tidy_jobs" -quiet \
        "^$root_re/(launcher|common|updater|bench|platform/(?!win32/)|tests/(?!e2e/|data/))" 2>&1 |
        sed -u 's/\x1b\[[0-9;]*m//g' | grep --line-buffered -v -E '^[0-9]+ warnings?( and [0-9]+ errors?)? generated\.$' |
        tee "$tidy_log"
    tidy_rc=${PIPESTATUS[0]}
    mapfile -t findings < <(sed -n -E "s#^$root_re/(.*:[0-9]+:[0-9]+): (warning|error): .*\[([^],]+).*\]\$#\1: \3#p" "$tidy_log" |
                            sort -u)
    if [ "$tidy_rc" -eq 0 ] && [ ${#findings[@]} -eq 0 ]; then
        echo "PASS clang-tidy finds nothing in the native sources"
    else
        printf '  %s\n' "${findings[@]}"
        echo "FAIL clang-tidy: ${#findings[@]} finding(s) (exit code $tidy_rc), in full in $tidy_log"
        failed+=("clang-tidy")
    fi
else
    echo "FAIL clang-tidy needs the native-asan build"
    failed+=("clang-tidy")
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
e2e_suite "the log-on journal" "journal" tests/e2e/run_journal_e2e.py build/e2e-journal no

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
