#!/usr/bin/env bash
# Two builds counting side by side under Xvfb, over the same seconds: each copy's
# CPU time and wake-ups per second of counting, the window shown (grid widened)
# and hidden in the tray, and B's CPU time over A's. Runs of process.sh move by
# more than some differences sought here; two copies measured over the same
# seconds share the machine's load.
# Usage: bench/side-by-side.sh BUILD_A BUILD_B [SECONDS_PER_PHASE (180)] [NAME=VALUE...]
# The NAME=VALUE words go to B's environment alone, so one build given twice
# compares a setting.
source "$(dirname "$0")/../tests/e2e/lib.sh"
source "$(dirname "$0")/measure.sh"

usage="usage: side-by-side.sh BUILD_A BUILD_B [SECONDS] [NAME=VALUE...]"
build_a=$(cd "${1:?$usage}" && pwd)
build_b=$(cd "${2:?$usage}" && pwd)
seconds=${3:-180}
shift $(($# < 3 ? $# : 3))
env_b=("$@")
e2e_init "$build_a/veltrum" "$build_a" side-by-side

# copy NAME BUILD LEFT: the program in a folder of its own with an empty project
# open in the widened window at LEFT,80, and a runtime folder of its own, where
# its single-copy marker does not meet the other's.
copy() {
    local dir="$E2E_TMP/$1"
    mkdir -p "$dir/app" "$dir/runtime"
    chmod 700 "$dir/runtime"
    cp "$2/veltrum" "$dir/app/"
    : >"$dir/app/Work.velp"
    python3 -c "
import struct
with open('$dir/app/settings', 'wb') as f:
    f.write(struct.pack('<B100s3xiiBBBB', 4, b'Work', $3, 80, 1, 0, 0, 0))"
}

copy a "$build_a" 100
copy b "$build_b" 600
start_bg veltrum-a env XDG_RUNTIME_DIR="$E2E_TMP/a/runtime" "$E2E_TMP/a/app/veltrum"
pid_a=$BG_PID
start_bg veltrum-b env XDG_RUNTIME_DIR="$E2E_TMP/b/runtime" "${env_b[@]}" "$E2E_TMP/b/app/veltrum"
pid_b=$BG_PID
wait_main_window "$pid_a" && win_a=$MAIN_WIN
wait_main_window "$pid_b" && win_b=$MAIN_WIN

# phase LABEL: both copies over the same seconds, a line for each and B / A.
phase() {
    local line_a line_b
    { read -r line_a; read -r line_b; } < <(measure_together "$seconds" "$pid_a" "$pid_b")
    alive "$pid_a" && alive "$pid_b" || fail "a copy ended while $1"
    read -r cpu_a wake_a _ <<<"$line_a"
    read -r cpu_b wake_b _ <<<"$line_b"
    log "$1: A $cpu_a ms CPU/s, $wake_a wake-ups/s; B $cpu_b ms CPU/s, $wake_b wake-ups/s;" \
        "B / A $(awk -v a="$cpu_a" -v b="$cpu_b" 'BEGIN { printf "%.3f", b / a }')"
}

for win in "$win_a" "$win_b"; do
    activate "$win"
    click_control "$win" $BUTTON_BEGIN_END
done
wait_until 5 eval '[ "$(file_size "$E2E_TMP/a/app/Work.velp")" -eq 16 ] &&
                   [ "$(file_size "$E2E_TMP/b/app/Work.velp")" -eq 16 ]' ||
    fail "a session did not begin"
sleep 2
phase "counting, shown"

# Minimised, each window goes to the tray.
xdotool windowminimize "$win_a" windowminimize "$win_b"
wait_until 10 eval '! visible_main_window "$pid_a" && ! visible_main_window "$pid_b"' ||
    fail "a window did not hide"
sleep 2
phase "counting, hidden"
e2e_pass
