#!/bin/bash
# Builds the Windows programs and shows a log-on run of the launcher under
# Wine: Notepad, a folder and a text document open one after another, the tray
# icon comes up after the start-up delay, and the launcher ends by itself.
# Uses $DISPLAY when there is one; otherwise runs in an Xvfb of its own and
# leaves screenshots in build/demo/shots/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/lib.sh

ensure_packages $PKGS_WINDOWS

cmake --preset windows
cmake --build --preset windows
exe=$(find_launcher build/windows)
[ -n "$exe" ] || { echo "no _startivella.exe under build/windows" >&2; exit 1; }

# The program folder: the launcher and its launch list side by side.
demo=build/demo
rm -rf "$demo"
mkdir -p "$demo/shots"
cp "$exe" "$demo/"
updater=$(find build/windows -name 'updater.exe' -type f | head -n 1)
[ -n "$updater" ] && cp "$updater" "$demo/"
cp scripts/demo/datakeys_launch.dat "$demo/"
# The update check has been done today: the demo stays off the network.
printf '%s\r\nmois - jour - ann\xe9e\r\n(Date de Derni\xe8re v\xe9rification de la mise \xe0 jour)\r\n' \
    "$(date +%m-%d-%Y)" >"$demo/LastDateCheckUpdate.txt"

wine_env "$root/build/wineprefix"
xvfb_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        wineserver -k 2>/dev/null || true
        wineserver -w 2>/dev/null || true
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
    n=$(free_display 91)
    start_xvfb "$n"
    xvfb_pid=$XVFB_PID
    export DISPLAY=":$n"
    echo "No display: running in Xvfb $DISPLAY"
fi

wine_prefix_init
cp "scripts/demo/Bienvenue dans Startivella.txt" "$WINEPREFIX/drive_c/users/Public/Documents/"

echo "Log-on run of $demo/_startivella.exe (about 15 seconds)"
wine "$demo/_startivella.exe" </dev/null >"$demo/wine.log" 2>&1 &
pid=$!
if [ -n "$xvfb_pid" ]; then
    for t in 2 4 7 10; do
        sleep $((t - ${last:-0})); last=$t
        import -display "$DISPLAY" -window root "$demo/shots/at-${t}s.png" 2>/dev/null || true
    done
fi
rc=0
wait "$pid" || rc=$?
echo "The launcher ended (exit code $rc)."
[ -n "$xvfb_pid" ] && echo "Screenshots: $demo/shots/"
exit "$rc"
