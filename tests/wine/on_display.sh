#!/usr/bin/env bash
# Runs a command under wine on an Xvfb of its own, in a wine prefix of its own, both
# removed afterwards: wine makes top-level windows only where its desktop was made
# on a display, and the shared prefix of scripts/test-windows.sh is made without one.
#   on_display.sh COMMAND [ARGS...]
set -uo pipefail
command -v Xvfb >/dev/null || { echo "SKIP: no Xvfb (scripts/setup.sh wine installs it)"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/veltrum-display.XXXXXX")
mkfifo "$work/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 640x480x24 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
    wineserver -k 2>/dev/null
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
read -r -t 20 number <"$work/display" || { echo "Xvfb gave no display number"; exit 1; }
export DISPLAY=":$number"
wineboot -i >/dev/null 2>&1 || { echo "wineboot could not make the prefix"; exit 1; }
"$@"
