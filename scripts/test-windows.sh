#!/usr/bin/env bash
# Builds the Windows program and its tests (scripts/build-windows.sh) and runs the
# tests under wine: the platform, core, storage and GUI (offscreen) tests and the
# executables' resources, then the end-to-end tests on Xvfb of veltrum.exe from the
# zip and of the setup (VEL_WIN_E2E=0 leaves them out).
# Each run gets a fresh WINEPREFIX, removed afterwards. Arguments go to ctest.
# Takes the same environment as build-windows.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
checkout=$(pwd)

scripts/setup.sh wine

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

# The tests left out, each with its reason, in tests/wine/left-out.txt.
exclude=$(sed -e 's/#.*//' -e 's/[[:space:]]*$//' -e '/^$/d' tests/wine/left-out.txt | paste -sd'|')

jobs=${VEL_JOBS:-$(nproc)}
((jobs > 8)) && jobs=8
# Now and then wine fails to start one of many programs started at once (it ends
# at once, with no output); a second try tells that from a failing test.
ctest --test-dir "$build" --output-on-failure -j "$jobs" -E "$exclude" --repeat until-pass:2 "$@"
wineserver -k 2>/dev/null || true

# The program from the zip end to end, on a display of its own. The virtual
# desktop's readiness probe is a Linux program of the Linux build (VEL_LINUX_BUILD).
if [ "${VEL_WIN_E2E:-1}" = 1 ]; then
    linux=${VEL_LINUX_BUILD:-build}
    if [ ! -x "$linux/vel-desktop-ready" ]; then
        scripts/setup.sh
        cmake -S . -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
        cmake --build "$linux" --target vel-desktop-ready
    fi
    bash tests/wine/e2e_session.sh dist/veltrum-windows-x64.zip "$linux"
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
    bash tests/wine/e2e_install.sh dist/veltrum-setup-x64.exe "$linux" "$version"
    bash tests/wine/e2e_session_end.sh dist/veltrum-windows-x64.zip "$linux"
    bash tests/wine/e2e_commands.sh dist/veltrum-windows-x64.zip "$linux"
fi
