#!/bin/bash
# Builds and runs every test: the unit tests (sanitizers on) through ctest,
# clang-tidy on the native sources, clang-format on every source, the Windows
# cross-build, the check that each Windows program imports system DLLs only,
# the end-to-end tests under Wine (the launcher, its list editor, the update
# path, the start-up sources, the setup, the journal, what screen readers
# read), the check of the winget manifest and the Wine benchmark's short
# form. Ends with one line per step, its checks passed and failed and the
# names of those that failed, then the whole run's tally; non-zero when any
# fails.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/lib.sh

ensure_packages $PKGS_NATIVE $PKGS_WINDOWS || exit 1

failed=()
step() { echo; echo "== $*"; }

# Each step's output also goes to a log of its own, read for the summary.
logs=build/test-all
rm -rf "$logs"
mkdir -p "$logs"
summary=()
steps=0 total_passed=0 total_failed=0

# Runs a command (a function of this script or a program) as the step `what`,
# its output shown as it comes and kept in its log (a file, never a pipe that a
# Wine process left behind could hold open), then tallies it: its checks are
# the lines `PASS ...` and `FAIL ...`, counted by its last `N passed, N failed`
# line when it prints one, ctest's by its own summary; a step with no check
# counts as one, passed when it exits with 0. Whether it passed.
run_step() {
    local what=$1 log pid rc npass nfail line n names
    shift
    steps=$((steps + 1))
    log=$logs/$(printf '%02d' $steps)-${what//[^A-Za-z0-9]/-}.log
    "$@" >"$log" 2>&1 </dev/null &
    pid=$!
    tail -n +1 -f --pid=$pid "$log"
    wait $pid
    rc=$?
    mapfile -t names < <(sed -n 's/^FAIL //p' "$log" | cut -c1-200)
    if line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+$' "$log" | tail -n 1) && [ -n "$line" ]; then
        nfail=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+)$/\1/' <<<"$line")
        npass=$(( $(sed -E 's/.* out of ([0-9]+)$/\1/' <<<"$line") - nfail ))
        mapfile -t names < <(sed -n '/^The following tests FAILED:/,$p' "$log" |
                             sed -n -E 's/^[[:space:]]+[0-9]+ - (.*) \([^)]*\)$/\1/p')
    elif line=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$log" | tail -n 1) && [ -n "$line" ]; then
        npass=${line%% passed*}
        nfail=${line#*, }; nfail=${nfail%% failed}
    else
        npass=$(grep -c '^PASS ' "$log")
        nfail=$(grep -c '^FAIL ' "$log")
        if [ "$npass" -eq 0 ] && [ "$nfail" -eq 0 ]; then
            if [ $rc -eq 0 ]; then npass=1; else nfail=1 names=("exit code $rc"); fi
        fi
    fi
    if [ $rc -ne 0 ] && [ "$nfail" -eq 0 ]; then
        nfail=1
        names+=("exit code $rc")
    fi
    total_passed=$((total_passed + npass))
    total_failed=$((total_failed + nfail))
    if [ "$nfail" -eq 0 ]; then
        summary+=("passed  $what: $npass passed")
        return 0
    fi
    summary+=("FAILED  $what: $npass passed, $nfail failed")
    for n in "${names[@]}"; do summary+=("          - $n"); done
    failed+=("$what")
    return 1
}

native_build() { cmake --preset native-asan && cmake --build --preset native-asan; }

step "Unit tests (native-asan)"
native_ok=0
if run_step "native-asan build" native_build; then
    native_ok=1
    run_step "unit tests" ctest --preset native-asan
fi

# The checks of .clang-tidy on every source the native build compiles (the
# Win32 backend and the end-to-end helpers are built by mingw only), with the
# native build's own flags. Each finding is printed in full as it comes, then
# once more in a list of file:line: check.
clang_tidy() {
    local tidy_log=build/clang-tidy.log tidy_jobs root_re tidy_rc findings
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
        return 1
    fi
}

# Says why a step could not run, as its one failed check.
cannot() { echo "FAIL $*"; return 1; }

step "clang-tidy (native sources)"
if [ $native_ok = 1 ]; then
    run_step "clang-tidy" clang_tidy
else
    run_step "clang-tidy" cannot "clang-tidy needs the native-asan build"
fi

# The house format (.clang-format) on every C and C++ source the project keeps.
clang_format() {
    local bad
    mapfile -t bad < <(git ls-files '*.c' '*.cpp' '*.h' | xargs clang-format --dry-run --Werror 2>&1 |
                       sed -n -E 's/^([^: ]+):[0-9]+:[0-9]+: error: .*/\1/p' | sort -u)
    if [ ${#bad[@]} -eq 0 ]; then
        echo "PASS clang-format finds every source in the house format"
    else
        printf '  %s\n' "${bad[@]}"
        echo "FAIL clang-format: ${#bad[@]} file(s) not in the house format (clang-format -i on them)"
        return 1
    fi
}

step "clang-format (every source)"
run_step "clang-format" clang_format

# Which way the sources include one another (lower floors never reach higher ones).
step "The include graph"
run_step "include graph" python3 tests/structure/include_graph_check.py

windows_build() { cmake --preset windows && cmake --build --preset windows; }

# A system DLL is one that Wine itself provides; the C++ runtime must be linked in.
imports() {
    local sysdlls=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows exes exe bad dll lower rc=0
    mapfile -t exes < <(find build/windows -name '*.exe' -type f -not -path '*/CMakeFiles/*' | sort)
    [ ${#exes[@]} -gt 0 ] || { echo "FAIL no Windows program built"; return 1; }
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
            rc=1
        fi
    done
    return $rc
}

step "Windows build"
windows_ok=0
run_step "windows build" windows_build && windows_ok=1

if [ $windows_ok = 1 ]; then
    step "Imports of the Windows programs"
    run_step "imports" imports
fi

# One end-to-end suite: its runner on the launcher built above, with the
# updater beside it when the suite needs both programs.
e2e_suite() {
    local title=$1 what=$2 script=$3 work=$4 needs_updater=$5 exe
    step "End-to-end tests of $title under Wine"
    if [ $windows_ok = 1 ] && exe=$(find_launcher build/windows) && [ -n "$exe" ] &&
       { [ "$needs_updater" = no ] || [ -f "$(dirname "$exe")/updater.exe" ]; }; then
        run_step "$what end-to-end tests" python3 "$script" --exe "$exe" --work "$work"
    else
        run_step "$what end-to-end tests" cannot "the $what end-to-end tests need the Windows build"
    fi
}

e2e_suite "the launcher" "launcher" tests/e2e/run_e2e.py build/e2e no
e2e_suite "the list editor" "list editor" tests/e2e/run_editor_e2e.py build/e2e-editor no
e2e_suite "the update path" "update path" tests/e2e/run_updater_e2e.py build/e2e-updater yes
e2e_suite "the start-up sources" "start-up sources" tests/e2e/run_startup_e2e.py build/e2e-startup no
e2e_suite "the setup" "setup" tests/e2e/run_setup_e2e.py build/e2e-setup yes
e2e_suite "the log-on journal" "journal" tests/e2e/run_journal_e2e.py build/e2e-journal no
e2e_suite "what screen readers read" "accessibility" tests/e2e/run_a11y_e2e.py build/e2e-a11y yes
e2e_suite "the entries' waits on conditions" "conditions" tests/e2e/run_conditions_e2e.py build/e2e-conditions no

# The probes that an entry's conditions wait on, on the real system: their
# own small program, not the launcher.
readiness_e2e() {
    local exe
    exe=$(find build/windows -name readiness_check.exe -type f -not -path '*/CMakeFiles/*' | head -n 1)
    [ -n "$exe" ] || { echo "FAIL no readiness_check.exe in build/windows"; return 1; }
    python3 tests/e2e/run_readiness_e2e.py --exe "$exe" --work build/e2e-readiness
}
step "End-to-end tests of the readiness probes under Wine"
if [ $windows_ok = 1 ]; then
    run_step "readiness probes end-to-end tests" readiness_e2e
else
    run_step "readiness probes end-to-end tests" cannot "the readiness probes' tests need the Windows build"
fi

step "The policy template"
run_step "policy template" python3 tests/setup/policies_check.py

step "The winget manifest"
if [ $windows_ok = 1 ]; then
    run_step "winget manifest" python3 tests/setup/winget_manifest_check.py --build build/windows
else
    run_step "winget manifest" cannot "the winget manifest needs the Windows build"
fi

# The Wine benchmark in its short form, one run of each figure: its table
# is printed and no time is judged; it fails only when it breaks or measures nothing.
wine_bench_short() {
    local exe
    if exe=$(find_launcher build/windows) && [ -n "$exe" ] &&
       bash bench/wine_bench.sh "$exe" --short --work build/wine-bench-short; then
        echo "PASS the Wine benchmark runs and measures every figure"
    else
        echo "FAIL the Wine benchmark (short form)"
        return 1
    fi
}

step "Wine benchmark, short form"
if [ $windows_ok = 1 ]; then
    run_step "Wine benchmark" wine_bench_short
else
    run_step "Wine benchmark" cannot "the Wine benchmark needs the Windows build"
fi

step "Summary (logs in $logs/)"
printf '%s\n' "${summary[@]}"
echo "$total_passed passed, $total_failed failed"
[ ${#failed[@]} -eq 0 ]
