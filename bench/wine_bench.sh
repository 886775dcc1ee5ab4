#!/bin/bash
# The programs under Wine against minimal C programs built for the purpose
# (bench/*.c), in turns in one session: sizes, memory in the tray, CPU and
# time to the tray icon of a log-on run, CPU in the tray with 2 and 32767
# entries, the editor's start, the updater's check that finds nothing, what
# the journal costs a 32767-entry run (against the launcher built to record
# nothing, in build/windows-silent) and its window over twenty kept runs; each
# figure with its ratio and its aim (see bench/wine_bench.py). CI runs its
# short form (--short: one run of each, no aim judged). Builds the windows
# preset unless an exe is given (updater.exe is taken beside it):
# bash bench/wine_bench.sh [path/to/_startivella.exe] [--runs N | --short] [--only GROUP]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/lib.sh

ensure_packages $PKGS_WINDOWS
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
    exe=$1
    shift
else
    cmake --preset windows >/dev/null
    cmake --build --preset windows
    exe=$(find_launcher build/windows)
fi
[ -n "$exe" ] || { echo "no _startivella.exe to measure" >&2; exit 1; }
# The same launcher, built to record no journal: what recording costs.
cmake -S . -B build/windows-silent --preset windows -DSTARTIVELLA_JOURNAL_MUET=ON >/dev/null
cmake --build build/windows-silent --target _startivella
silent=$(find_launcher build/windows-silent)
exec python3 bench/wine_bench.py --exe "$exe" --silent "$silent" "$@"
