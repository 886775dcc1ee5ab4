#!/bin/bash
# Builds and runs the launch-list benchmark, then shows the size of each
# Windows program and of the setup of build/windows, as they are shipped.
set -e
cd "$(dirname "$0")/.."
. scripts/lib.sh
ensure_packages $PKGS_NATIVE

cmake --preset native
cmake --build --preset native --target bench_launchlist
./build/native/bench/bench_launchlist "$@"

if [ -d build/windows ]; then
    for exe in build/windows/launcher/res/*.exe; do
        bytes=$(stat -c %s "$exe")
        if [ "$bytes" -le $((150 * 1024)) ]; then held=held; else held="NOT held"; fi
        echo "$exe: $bytes bytes ($((bytes / 1024)) KiB, aim <= 150 KiB: $held)"
    done
    for setup in build/windows/setup_startivella*.exe; do
        if [ -f "$setup" ]; then echo "$setup: $(stat -c %s "$setup") bytes (the programs in their archive)"; fi
    done
fi
