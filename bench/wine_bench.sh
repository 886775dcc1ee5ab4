#!/bin/bash
# The launcher's start-up under Wine with long launch lists: time to the first
# opening, time to the tray icon and resident memory for 2, 5000 and 32767
# entries, side by side. CI runs its short form (--short: one run of each size,
# no time judged). Builds the windows preset unless an exe is given:
# bash bench/wine_bench.sh [path/to/_startivella.exe] [--runs N | --short]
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
exec python3 bench/wine_bench.py --exe "$exe" "$@"
