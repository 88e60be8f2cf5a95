#!/usr/bin/env bash
# Builds the Windows program and its tests (scripts/build-windows.sh) and runs the
# tests under wine: the platform, core, storage and GUI (offscreen) tests, and the
# end-to-end test of veltrum.exe on Xvfb. Each run gets a fresh WINEPREFIX,
# removed afterwards. Takes the same environment as build-windows.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
checkout=$(pwd)

packages=(wine wine64 xvfb xauth xdotool x11-utils imagemagick openbox trayer)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q -o DPkg::Lock::Timeout=600 "${missing[@]}"
fi

VEL_WIN_TESTS=1 scripts/build-windows.sh
build=${VEL_WIN_BUILD_DIR:-build-win}

WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/veltrum-wine-XXXXXX")
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
# One wine server for the whole run instead of one per test program; the prefix
# is made once, before the tests run in parallel (no display needed for that).
wineserver -p
echo "Making the wine prefix $WINEPREFIX"
DISPLAY='' wineboot -i >/dev/null 2>&1

# As Windows does: a file whose name begins with "." is not hidden.
wine reg add 'HKCU\Software\Wine' /v ShowDotFiles /d Y /f >/dev/null 2>&1

# The Linux-only tests, each with its reason, in tests/wine/linux-only.txt.
exclude=$(sed -e 's/#.*//' -e 's/[[:space:]]*$//' -e '/^$/d' tests/wine/linux-only.txt | paste -sd'|')

jobs=${VEL_JOBS:-$(nproc)}
((jobs > 8)) && jobs=8
ctest --test-dir "$build" --output-on-failure -j "$jobs" -E "$exclude" "$@"
