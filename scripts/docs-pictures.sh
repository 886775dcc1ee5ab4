#!/bin/bash
# Takes the README's pictures again from the current program: every
# end-to-end suite that can keep pictures (its --docs option) runs on the
# launcher given, side by side, each in an Xvfb of its own, and writes its
# pictures into docs/screenshots/. Look at each before committing them.
#   bash scripts/docs-pictures.sh [--exe build/windows/launcher/res/_startivella.exe]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. scripts/lib.sh

exe=
while [ $# -gt 0 ]; do
    case $1 in
        --exe) exe=$2; shift 2 ;;
        --exe=*) exe=${1#--exe=}; shift ;;
        *) echo "usage: $0 [--exe path/to/_startivella.exe]" >&2; exit 2 ;;
    esac
done
ensure_packages $PKGS_WINDOWS || exit 1
if [ -z "$exe" ]; then
    cmake --preset windows && cmake --build --preset windows || exit 1
    exe=$(find_launcher build/windows)
fi
[ -f "$exe" ] || { echo "no launcher at '$exe'" >&2; exit 1; }
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")

out=build/docs-pictures
mkdir -p "$out"
pids=() names=()
for script in tests/e2e/run_*.py; do
    python3 "$script" --help 2>/dev/null | grep -q -- '--docs' || continue
    name=$(basename "$script" .py)
    name=${name#run_}
    echo "Taking the pictures of $name (log: $out/$name.log)"
    python3 "$script" --exe "$exe" --work "$out/$name" --docs docs/screenshots >"$out/$name.log" 2>&1 &
    pids+=($!) names+=("$name")
done
rc=0
for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
        echo "${names[$i]}: $(tail -n 1 "$out/${names[$i]}.log")"
    else
        echo "${names[$i]}: FAILED, $(tail -n 1 "$out/${names[$i]}.log"); its pictures may be missing or stale:"
        grep '^FAIL ' "$out/${names[$i]}.log" | sed 's/^/  /'
        rc=1
    fi
done
echo "Pictures in docs/screenshots/: look at each (git diff --stat docs/screenshots)."
exit $rc
