#!/usr/bin/env bash
# Installs what building and running need, builds Veltrum in build-run/, installs
# it for this user (cmake --install, prefix ~/.local) and starts the installed
# copy, so its projects and settings live beside it in ~/.local/share/veltrum/,
# where cleaning the build cannot touch them.
#
# With a display it simply runs there (arguments are passed on, e.g. "tray").
# Without one it starts a virtual display (Xvfb) with a window manager and a tray
# host, saves a screenshot to build-run/veltrum.png and keeps running until
# Ctrl+C; with VELTRUM_RUN_ONCE=1 it stops after the screenshot.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-run"
prefix="${VELTRUM_PREFIX:-$HOME/.local}"

if [ -n "${DISPLAY:-}" ]; then
    "$root/scripts/setup.sh" build
else
    "$root/scripts/setup.sh" build desktop
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVEL_TESTS=OFF -DVEL_BENCH=OFF -DCMAKE_INSTALL_PREFIX="$prefix"
# Everything, not just the program: the install wants whatever it installs built,
# and the virtual desktop's start uses vel-desktop-ready.
cmake --build "$build" -j "$(nproc)"
cmake --install "$build" --prefix "$prefix"

app="$prefix/share/veltrum/veltrum"
[ -x "$app" ] || { echo "run.sh: the install made no $app" >&2; exit 1; }
appdir=$(dirname "$app")

# Earlier versions of this script ran the program in build-run/, which kept its
# files there: they move to the installed copy unless it has its own already.
for old in "$build"/*.velp "$build/settings"; do
    [ -f "$old" ] || continue
    if [ -e "$appdir/$(basename "$old")" ]; then
        echo "run.sh: $old left where it is: $appdir has a file of that name"
    else
        mv "$old" "$appdir/" && echo "run.sh: moved $old to $appdir"
    fi
done

if [ -n "${DISPLAY:-}" ]; then
    exec "$app" "$@"
fi

source "$root/scripts/desktop.sh"
app_pid=""
stop_all() {
    if [ -n "$app_pid" ]; then
        kill "$app_pid" 2>/dev/null || true
        wait "$app_pid" 2>/dev/null || true
    fi
    desktop_stop
}
trap stop_all EXIT
trap 'exit 130' INT TERM

logs="$build/run-logs"
rm -rf "$logs"
desktop_start "$logs" "$build/vel-desktop-ready" || exit 1

# No session bus here: the tray icon goes to the tray host on this display.
unset DBUS_SESSION_BUS_ADDRESS
"$app" "$@" >"$logs/veltrum.log" 2>&1 &
app_pid=$!

# Waits up to $1 seconds for the command to succeed.
wait_for() {
    local tries=$(($1 * 10))
    shift
    until "$@" >/dev/null 2>&1; do
        ((--tries > 0)) || return 1
        sleep 0.1
    done
}
shown() { xdotool search --all --onlyvisible --pid "$app_pid" --name '^Veltrum$'; }
# The icon is a window of the program's embedded in the tray host's panel.
in_tray() {
    local host
    for host in $(xdotool search --class trayer); do
        xwininfo -tree -id "$host" | grep -qiE '"veltrum"' && return 0
    done
    return 1
}
if [ "${1:-}" = "tray" ]; then
    wait_for 30 in_tray || { echo "run.sh: no tray icon appeared; see $logs/veltrum.log" >&2; exit 1; }
elif ! wait_for 30 shown; then
    echo "run.sh: no Veltrum window appeared (a copy already running makes a new one end); see $logs/veltrum.log" >&2
    exit 1
fi
sleep 1
kill -0 "$app_pid" 2>/dev/null || { echo "run.sh: veltrum ended; see $logs/veltrum.log" >&2; exit 1; }
import -window root "$build/veltrum.png"
echo "Veltrum runs on the virtual display $DISPLAY (installed in $appdir, files kept there)."
echo "Screenshot: $build/veltrum.png"

if [ "${VELTRUM_RUN_ONCE:-0}" = 1 ]; then
    exit 0
fi
echo "Press Ctrl+C to stop."
wait "$app_pid" || true
