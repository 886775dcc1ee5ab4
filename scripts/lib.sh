# Shared by the scripts of this folder: sourced, never run.

# Debian packages of each task. openssl and osslsigncode: the update path's
# end-to-end test makes its certificates and signs its setups. nsis: the
# Windows build makes the setup with makensis.
PKGS_NATIVE="cmake ninja-build g++ libgtest-dev libgmock-dev googletest libbenchmark-dev python3 clang-tidy clang-format"
# fonts-wine: Wine's own Tahoma, Marlett and MS Sans Serif, so that the windows
# show under Wine with the metrics they have on Windows (wine_fonts puts them
# into each prefix). python3-yaml: the check of the winget manifest.
PKGS_WINDOWS="cmake ninja-build g++-mingw-w64-x86-64 mingw-w64-x86-64-dev wine wine64 xvfb x11-utils xdotool imagemagick python3 python3-yaml fonts-wine openssl osslsigncode nsis"

# Installs whatever of the named packages is missing; a ready machine never reaches apt.
ensure_packages() {
    local missing=() p
    for p in "$@"; do
        dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "missing packages (${missing[*]}) and not root" >&2; return 1; }
        sudo=(sudo)
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update </dev/null
    "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}" </dev/null
}

# The Wine settings of every run here: 64-bit, quiet, no desktop menu entries.
wine_env() {
    export WINEPREFIX="$1" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
}

# Wine's own fonts, where Debian's fonts-wine installs them: Debian's Wine
# never looks there, so without a copy in the prefix's windows\Fonts windows
# draw in DejaVu Sans and title bars show Marlett's letters for their buttons.
WINE_FONTS=/usr/share/wine/fonts

# Copies Wine's own fonts into $WINEPREFIX's windows\Fonts (those missing).
wine_fonts() {
    local fonts=$WINEPREFIX/drive_c/windows/Fonts
    [ -f "$WINE_FONTS/marlett.ttf" ] || { echo "no Wine fonts in $WINE_FONTS (package fonts-wine)" >&2; return 1; }
    mkdir -p "$fonts"
    cp -n "$WINE_FONTS"/*.ttf "$WINE_FONTS"/*.fon "$fonts/"
}

# Creates the prefix in $WINEPREFIX when it is missing, with the virtual
# desktop "shell" (1280x800), whose task bar always shows the notification
# area; Wine's own fonts are put into it, into an older prefix too.
wine_prefix_init() {
    if [ -f "$WINEPREFIX/system.reg" ]; then
        wine_fonts
        return
    fi
    mkdir -p "$WINEPREFIX"
    echo "Creating the Wine prefix $WINEPREFIX"
    wineboot -i </dev/null >/dev/null 2>&1
    wineserver -w
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d shell /f </dev/null >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v shell /d 1280x800 /f </dev/null >/dev/null 2>&1
    wineserver -w
    wine_fonts
}

# A display number with neither a lock file nor a socket.
free_display() {
    local n=${1:-90}
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    echo "$n"
}

# Starts Xvfb on :$1 and waits until it answers; XVFB_PID is its pid.
start_xvfb() {
    Xvfb ":$1" -screen 0 1280x800x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
    XVFB_PID=$!
    local i
    for i in $(seq 1 100); do
        xdpyinfo -display ":$1" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "Xvfb :$1 does not answer" >&2
    return 1
}

# The windows preset's launcher, wherever the build put it (not the copy
# staged for the setup, which may be signed).
find_launcher() {
    find "$1" -name '_startivella.exe' -type f -not -path '*/CMakeFiles/*' -not -path '*/setup/payload/*' 2>/dev/null | head -n 1
}
