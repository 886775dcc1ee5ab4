#!/bin/sh
# Builds and runs the launch-list benchmark, then shows the size of each
# Windows program of build/windows once stripped.
set -e
cd "$(dirname "$0")/.."

cmake --preset native
cmake --build --preset native --target bench_launchlist
./build/native/bench/bench_launchlist "$@"

if [ -d build/windows ]; then
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    for exe in $(find build/windows -maxdepth 3 -name '*.exe' | sort); do
        cp "$exe" "$tmp/stripped.exe"
        x86_64-w64-mingw32-strip "$tmp/stripped.exe"
        bytes=$(stat -c %s "$tmp/stripped.exe")
        echo "$exe stripped: $bytes bytes ($((bytes / 1024)) KiB, aim < 300 KiB)"
    done
fi
