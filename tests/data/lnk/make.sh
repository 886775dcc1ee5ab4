#!/bin/bash
# Rebuilds the shortcut files of this folder with Wine's own shell-link code:
# builds mklnk.exe, runs it in a throwaway Wine prefix under build/, copies
# the .lnk files here. Needs wine and the x86_64 mingw compiler.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
. "$root/scripts/lib.sh"

work=$root/build/lnk-fixtures
rm -rf "$work"
mkdir -p "$work/out"
x86_64-w64-mingw32-gcc -O2 -Wall -Wextra -Werror -municode -static \
    -o "$work/mklnk.exe" "$here/mklnk.c" -lole32 -luuid -lshell32

wine_env "$work/prefix"
# Windows' code page for the 8-bit copies of the paths: the C locale's,
# which Wine maps to English (United States), code page 1252.
export LC_ALL=C.UTF-8
# The prefix takes some 700 MB: gone once the links are out.
trap 'wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$WINEPREFIX"
wineboot -i </dev/null >/dev/null 2>&1
wineserver -w
wineserver -p
wine "$work/mklnk.exe" --set "$(winepath -w "$work/out")" </dev/null
cp "$work/out/"*.lnk "$here/"
ls -l "$here/"*.lnk
