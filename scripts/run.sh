#!/usr/bin/env bash
# Installs what is missing, builds Veltrum into build-run/ and starts it from
# there, so its projects and settings are written beside it.
#
# With a display it simply runs there (arguments are passed on, e.g. "tray").
# Without one it starts a virtual display (Xvfb) with a window manager and a tray
# host, saves a screenshot to build-run/veltrum.png and keeps running until
# Ctrl+C; with VELTRUM_RUN_ONCE=1 it stops after the screenshot.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-run"

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVEL_TESTS=OFF -DVEL_BENCH=OFF
cmake --build "$build" -j "$(nproc)" --target veltrum

app=""
for candidate in "$build/veltrum" "$build/app/veltrum"; do
    [ -x "$candidate" ] && { app=$candidate; break; }
done
[ -n "$app" ] || { echo "run.sh: the build made no veltrum executable" >&2; exit 1; }

if [ -n "${DISPLAY:-}" ]; then
    cd "$(dirname "$app")"
    exec "$app" "$@"
fi

pids=()
stop_all() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do wait "${pids[i]}" 2>/dev/null || true; done
}
trap stop_all EXIT
trap 'exit 130' INT TERM

# Waits up to $1 seconds for the command to succeed.
wait_for() {
    local tries=$(($1 * 10))
    shift
    until "$@" >/dev/null 2>&1; do
        ((--tries > 0)) || return 1
        sleep 0.1
    done
}

logs="$build/run-logs"
mkdir -p "$logs"
display_file="$logs/display"
: >"$display_file"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3>"$display_file" \
    >"$logs/xvfb.log" 2>&1 &
pids+=($!)
wait_for 20 test -s "$display_file" || { echo "run.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$display_file")"
wait_for 20 xdpyinfo || { echo "run.sh: display $DISPLAY does not answer" >&2; exit 1; }

openbox --sm-disable >"$logs/openbox.log" 2>&1 &
pids+=($!)
wait_for 20 wmctrl -m || { echo "run.sh: the window manager did not start" >&2; exit 1; }

trayer --edge top --align right --widthtype pixel --width 100 --height 24 \
    >"$logs/trayer.log" 2>&1 &
pids+=($!)
wait_for 20 xdotool search --onlyvisible --class trayer ||
    { echo "run.sh: the tray host did not start" >&2; exit 1; }

# No session bus here: the tray icon goes to the tray host on this display.
unset DBUS_SESSION_BUS_ADDRESS
cd "$(dirname "$app")"
"$app" "$@" >"$logs/veltrum.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")

shown() { xdotool search --all --onlyvisible --pid "$app_pid" --name '^Veltrum$'; }
if [ "${1:-}" = "tray" ]; then
    # Only the icon is shown; give it a moment to be embedded.
    sleep 2
elif ! wait_for 30 shown; then
    echo "run.sh: no Veltrum window appeared (a copy already running makes a new one end); see $logs/veltrum.log" >&2
    exit 1
fi
sleep 1
kill -0 "$app_pid" 2>/dev/null || { echo "run.sh: veltrum ended; see $logs/veltrum.log" >&2; exit 1; }
import -window root "$build/veltrum.png"
echo "Veltrum runs on the virtual display $DISPLAY (files in $(dirname "$app"))."
echo "Screenshot: $build/veltrum.png"

if [ "${VELTRUM_RUN_ONCE:-0}" = 1 ]; then
    exit 0
fi
echo "Press Ctrl+C to stop."
wait "$app_pid" || true
