#!/usr/bin/env bash
# Whole-process figures of the real program under Xvfb, with the window manager
# and tray host of the end-to-end tests:
#  - CPU time and wake-ups per second of counting, the window shown (grid widened)
#    and hidden in the tray, over the same program idle; beside each, over the same
#    seconds, Qt's own floor for such a tick (vel_bare_window tick-shown, tick-hidden);
#  - counting hidden while the user is away: the threshold is one minute
#    (options.ini), the at-work phases move the pointer every 20 s, then the
#    pointer rests until the absence is open and the away phase is measured; the
#    pointer's move afterwards must bring the box up within 2 s;
#  - counting hidden after a resume until the first input: a program of its own,
#    started with bench/BootClockShift.cpp preloaded, whose boot clock the script
#    makes jump an hour ahead of the monotonic one, as a suspend does (a time
#    namespace's offsets cannot change under a running process); the pointer rests
#    for the phase, then its move must bring the box up within 2 s and the hour must
#    be counted (kept);
#  - memory while idle: RSS, PSS and USS (the pages no other process maps) of the
#    program and of the bare shown window running at the same time, so that the
#    libraries both map count as shared, with the program's unique pages by mapping;
#  - time from exec to a mapped window and resident memory against a bare Qt
#    window of the same size with one label (vel_bare_window), with a session bus
#    and without, and with a 1,000,000-session last project against an empty folder.
# Each figure is a median of this one run; ratios are taken within the run.
# Usage: bench/process.sh BUILD_DIR [SECONDS_PER_PHASE (180)] [START_PAIRS (11)] [PHASES]
# PHASES: "start count resume" (the default), or any of them.
# CPU time, wake-ups and preemptions are read as bench/measure.sh says.
source "$(dirname "$0")/../tests/e2e/lib.sh"
source "$(dirname "$0")/measure.sh"

build=$(cd "${1:?usage: process.sh BUILD_DIR [SECONDS] [PAIRS]}" && pwd)
seconds=${2:-180}
pairs=${3:-11}
phases=${4:-start count resume}
watch="$build/bench/vel_start_watch"
bare="$build/bench/vel_bare_window"
[ -x "$watch" ] && [ -x "$bare" ] || { echo "build vel_start_watch and vel_bare_window first" >&2; exit 1; }
e2e_init "$build/veltrum" "$build" bench
command -v python3 >/dev/null || fail "python3 is needed to write the project files"

results="$E2E_TMP/results"
: >"$results"
say() { printf '%s\n' "$*" | tee -a "$results" >&2; }

# --- helpers ----------------------------------------------------------------

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
verdict() { awk -v v="$1" -v t="$2" 'BEGIN { print (v <= t ? "met" : "MISSED") }'; }

# write_files DIR PROJECT SESSIONS ALL_SESSIONS: a project of SESSIONS sessions of
# 0.0075 days and settings that open it, the window at 100,80, no prompt on exit.
write_files() {
    python3 - "$@" <<'PY'
import struct, sys
from array import array
folder, project, count, widened = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
records = array('d')
for i in range(count):
    records.extend((40000.0 + i / 96.0, 0.0075))
if sys.byteorder != 'little':
    records.byteswap()
with open(f"{folder}/{project}.velp", "wb") as f:
    records.tofile(f)
name = project.encode()
with open(f"{folder}/settings", "wb") as f:
    f.write(struct.pack('<B100s3xiiBBBB', len(name), name, 100, 80, widened, 0, 0, 0))
PY
}

# floor_start MODE: the bare window ticking in MODE (vel_bare_window's third
# word), left to run; its pid in FLOOR_PID_<MODE with - as _>.
floor_start() {
    start_bg "floor-$1" "$bare" 245 331 "$1"
    printf -v "FLOOR_PID_${1//-/_}" %s "$BG_PID"
}

# measure_with_floor PID: the program and the floor PID over the same SECONDS;
# their compare lines in APP_LINE and FLOOR_LINE.
measure_with_floor() {
    local lines
    lines=$(measure_together "$seconds" "$APP_PID" "$1")
    APP_LINE=$(sed -n 1p <<<"$lines")
    FLOOR_LINE=$(sed -n 2p <<<"$lines")
    alive "$1" || fail "the bare window ended while counting"
}

# say_floor WHAT PROGRAM_CPU: the floor's line, and the program's CPU time over it.
say_floor() {
    local cpu wake
    read -r cpu wake _ <<<"$FLOOR_LINE"
    say "  Qt's floor, over the same seconds: $1: $cpu ms CPU/s, $wake wake-ups/s; the program $(ratio "$2" "$cpu")x that"
}

# starts PROGRAM_WORDS...: one start through the watcher, "map_ms rss_kib"
start_once() {
    local line
    line=$("$watch" 200 1500 -- "$@") || fail "no window from: $*"
    awk '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] } }
         END { print v["map_ms"], v["rss_kib"] }' <<<"$line"
}

# pairs LABEL_A LABEL_B -- A... -- B...: A and B in turn, PAIRS times each.
# Leaves A_MAP B_MAP A_RSS B_RSS (medians).
run_pairs() {
    local a=() b=() i out
    shift 2
    [ "$1" = "--" ] && shift
    while [ "$1" != "--" ]; do a+=("$1"); shift; done
    shift
    b=("$@")
    : >"$E2E_TMP/a" && : >"$E2E_TMP/b"
    start_once "${a[@]}" >/dev/null  # warm-up, not counted
    start_once "${b[@]}" >/dev/null
    for ((i = 0; i < pairs; i++)); do
        start_once "${a[@]}" >>"$E2E_TMP/a"
        start_once "${b[@]}" >>"$E2E_TMP/b"
    done
    A_MAP=$(awk '{ print $1 }' "$E2E_TMP/a" | median)
    B_MAP=$(awk '{ print $1 }' "$E2E_TMP/b" | median)
    A_RSS=$(awk '{ print $2 }' "$E2E_TMP/a" | median)
    B_RSS=$(awk '{ print $2 }' "$E2E_TMP/b" | median)
}

say "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"

# --- start ------------------------------------------------------------------
if [[ " $phases " == *" start "* ]]; then

empty="$E2E_TMP/empty" && mkdir -p "$empty" && cp "$APP_DIR/veltrum" "$empty/"
big="$E2E_TMP/big" && mkdir -p "$big" && cp "$APP_DIR/veltrum" "$big/"
write_files "$big" Big 1000000 0
bigwide="$E2E_TMP/bigwide" && mkdir -p "$bigwide" && cp "$APP_DIR/veltrum" "$bigwide/"
cp "$big/Big.velp" "$bigwide/"
write_files "$bigwide" Small 0 1
python3 -c "
import struct
with open('$bigwide/settings', 'wb') as f:
    f.write(struct.pack('<B100s3xiiBBBB', 3, b'Big', 100, 80, 1, 0, 0, 0))"
rm -f "$bigwide/Small.velp"

# The bare window takes the size of the program's first window.
start_bg size "$empty/veltrum"
size_pid=$BG_PID
wait_main_window "$size_pid"
size_w=$WIN_W size_h=$WIN_H
kill "$size_pid"
wait "$size_pid" 2>/dev/null || true
say "window ${size_w}x${size_h}; $pairs starts of each, taken in turn, after one warm-up each"

if command -v dbus-daemon >/dev/null; then
    bus_file="$E2E_TMP/bus"
    start_bg dbus dbus-daemon --session --nofork --print-address=3 3>"$bus_file"
    wait_until 10 test -s "$bus_file" || fail "no session bus"
    export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$bus_file")
    run_pairs veltrum bare -- "$empty/veltrum" -- "$bare" "$size_w" "$size_h"
    r=$(ratio "$A_MAP" "$B_MAP")
    say "start, session bus: $A_MAP ms / bare $B_MAP ms = ${r}x (target 1.2: $(verdict "$r" 1.2))"
    extra=$(awk -v a="$A_RSS" -v b="$B_RSS" 'BEGIN { printf "%.1f", (a - b) / 1024 }')
    say "memory, session bus: $(awk -v a="$A_RSS" 'BEGIN { printf "%.1f", a / 1024 }') MiB / bare $(awk -v b="$B_RSS" 'BEGIN { printf "%.1f", b / 1024 }') MiB = +$extra MiB resident (the unique pages are compared idle, below)"
    unset DBUS_SESSION_BUS_ADDRESS
else
    say "start, session bus: not measured, no dbus-daemon (scripts/setup.sh test installs it)"
fi

run_pairs veltrum bare -- "$empty/veltrum" -- "$bare" "$size_w" "$size_h"
r=$(ratio "$A_MAP" "$B_MAP")
say "start, no session bus: $A_MAP ms / bare $B_MAP ms = ${r}x (target 1.2: $(verdict "$r" 1.2))"
extra=$(awk -v a="$A_RSS" -v b="$B_RSS" 'BEGIN { printf "%.1f", (a - b) / 1024 }')
say "memory, no session bus: +$extra MiB resident over the bare window"

list_mib=$(awk 'BEGIN { printf "%.1f", 1000000 * 16 / 1048576 }')
for case in big bigwide; do
    dir=$big what="1,000,000 sessions, grid folded"
    [ "$case" = bigwide ] && dir=$bigwide what="1,000,000 sessions, grid widened"
    run_pairs big empty -- "$dir/veltrum" -- "$empty/veltrum"
    r=$(ratio "$A_MAP" "$B_MAP")
    say "start, $what: $A_MAP ms / empty folder $B_MAP ms = ${r}x (target 1.1: $(verdict "$r" 1.1))"
    beside=$(awk -v a="$A_RSS" -v b="$B_RSS" -v l="$list_mib" 'BEGIN { printf "%.1f", (a - b) / 1024 - l }')
    say "memory, $what: +$(awk -v a="$A_RSS" -v b="$B_RSS" 'BEGIN { printf "%.1f", (a - b) / 1024 }') MiB over the empty folder, the list's $list_mib MiB and $beside MiB beside it (target 2: $(verdict "$beside" 2))"
done

fi

# mem_line PID: "rss pss uss" in KiB, from /proc/PID/smaps_rollup.
mem_line() {
    awk '/^Rss:/ { r = $2 } /^Pss:/ { p = $2 } /^Private_(Clean|Dirty):/ { u += $2 }
         END { print r, p, u }' "/proc/$1/smaps_rollup"
}
# unique_by_mapping PID: the process's private KiB by what is mapped, largest first.
unique_by_mapping() {
    awk '/^[0-9a-f]+-[0-9a-f]+ / { name = (NF >= 6 ? $6 : "[anonymous]");
                                   sub(/.*\//, "", name) }
         /^Private_(Clean|Dirty):/ { u[name] += $2 }
         END { for (n in u) if (u[n] >= 64) printf "%d %s\n", u[n], n }' "/proc/$1/smaps" |
        sort -rn | head -8 | awk '{ printf "%s%s %.1f MiB", sep, $2, $1 / 1024; sep = ", " }'
}
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

# The away box: the program's window titled "Veltrum" of the box's width.
away_box_shown() {
    local id
    for id in $(xdotool search --all --onlyvisible --pid "$APP_PID" --name '^Veltrum$' 2>/dev/null); do
        win_geometry "$id" 2>/dev/null || continue
        [ "$WIN_TITLE" = "Veltrum" ] && [ "$WIN_W" -eq 321 ] && return 0
    done
    return 1
}

# keep_at_work SECONDS: the user moves the pointer every 20 s for SECONDS.
keep_at_work() {
    local end=$((SECONDS + $1)) x=600
    while ((SECONDS < end)); do
        x=$((x == 600 ? 610 : 600))
        xdotool mousemove "$x" 500
        sleep 20
    done
}

# --- counting ---------------------------------------------------------------
if [[ " $phases " == *" count "* ]]; then

write_files "$APP_DIR" Work 0 1
# Away past one minute asks; the phases at work keep the user moving.
printf '[Away]\nAskWhenAway=1\nAwayMinutes=1\n' >"$APP_DIR/options.ini"
# The floors tick from here on, so their first seconds are over when they are measured.
floor_start tick-shown
floor_start tick-hidden
start_app
wait_main_window "$APP_PID"
w=$MAIN_WIN
sleep 2
read -r idle_cpu idle_wake idle_preempt <<<"$(measure "$APP_PID" "$seconds")"
say "idle, shown: $idle_cpu ms CPU/s, $idle_wake wake-ups/s and $idle_preempt preemptions/s over $seconds s"
say "  by thread, wake-ups/preemptions per second: $(cat "$E2E_TMP/by-thread")"
read -r app_rss app_pss app_uss <<<"$(mem_line "$APP_PID")"
read -r bare_rss bare_pss bare_uss <<<"$(mem_line "$FLOOR_PID_tick_shown")"
extra=$(awk -v a="$app_uss" -v b="$bare_uss" 'BEGIN { printf "%.1f", (a - b) / 1024 }')
say "memory, idle, both running: RSS $(mib "$app_rss") / $(mib "$bare_rss") MiB, PSS $(mib "$app_pss") / $(mib "$bare_pss") MiB, USS $(mib "$app_uss") / $(mib "$bare_uss") MiB: unique +$extra MiB over the bare window (target +3: $(verdict "$extra" 3))"
say "  the program's unique pages by mapping: $(unique_by_mapping "$APP_PID")"
say "  the bare window's: $(unique_by_mapping "$FLOOR_PID_tick_shown")"

activate "$w"
click_control "$w" $BUTTON_BEGIN_END
wait_until 5 eval '[ "$(file_size "$APP_DIR/Work.velp")" -eq 16 ]' || fail "the session did not begin"
sleep 2
keep_at_work "$seconds" &
mover=$!
measure_with_floor "$FLOOR_PID_tick_shown"
wait "$mover"
read -r shown_cpu shown_wake shown_preempt <<<"$APP_LINE"
over=$(awk -v a="$shown_cpu" -v b="$idle_cpu" 'BEGIN { printf "%.4f", a - b }')
say "counting, shown: $over ms CPU/s over idle, $shown_wake wake-ups/s (target 2: $(verdict "$shown_wake" 2)), $shown_preempt preemptions/s"
say "  by thread, wake-ups/preemptions per second: $(cat "$E2E_TMP/by-thread.$APP_PID")"
say_floor "a bare Qt window that sets a label's text once a second" "$over"
read -r floor_cpu _ <<<"$FLOOR_LINE"
r=$(ratio "$over" "$floor_cpu")
say "  shown against its floor: ${r}x (target 1.3: $(verdict "$r" 1.3))"

click_tray_icon
wait_until 10 eval '! visible_main_window "$APP_PID"' || fail "the window did not hide"
sleep 2
keep_at_work "$seconds" &
mover=$!
measure_with_floor "$FLOOR_PID_tick_hidden"
wait "$mover"
read -r hidden_cpu hidden_wake hidden_preempt <<<"$APP_LINE"
alive "$APP_PID" || fail "the program ended while hidden"
over=$(awk -v a="$hidden_cpu" -v b="$idle_cpu" 'BEGIN { printf "%.4f", a - b }')
r=$(ratio "$over" "$(awk '{ print $1 }' <<<"$FLOOR_LINE")")
say "counting, hidden, at work: $over ms CPU/s over idle = ${r}x the hidden floor (target 0.4: $(verdict "$r" 0.4)), $hidden_wake wake-ups/s (target 0.2: $(verdict "$hidden_wake" 0.2)), $hidden_preempt preemptions/s"
say "  by thread, wake-ups/preemptions per second: $(cat "$E2E_TMP/by-thread.$APP_PID")"
say_floor "a bare Qt window, hidden, that wakes for a one-second timer and does nothing" "$over"

# Away: the pointer rests past the minute, the absence opens, then the phase.
sleep 75
measure_with_floor "$FLOOR_PID_tick_hidden"
read -r away_cpu away_wake away_preempt <<<"$APP_LINE"
over=$(awk -v a="$away_cpu" -v b="$idle_cpu" 'BEGIN { printf "%.4f", a - b }')
floor=$(awk '{ print $1 }' <<<"$FLOOR_LINE")
r=$(ratio "$over" "$floor")
say "counting, hidden, away: $over ms CPU/s over idle = ${r}x the hidden floor (target 0.4: $(verdict "$r" 0.4)), $away_wake wake-ups/s (target 0.2: $(verdict "$away_wake" 0.2)), $away_preempt preemptions/s"
say "  by thread, wake-ups/preemptions per second: $(cat "$E2E_TMP/by-thread.$APP_PID")"
say_floor "a bare Qt window, hidden, that wakes for a one-second timer and does nothing" "$over"
t_back=$(date +%s%N)
xdotool mousemove 700 520
if wait_until 10 away_box_shown; then
    say "the box came $(awk -v a="$(date +%s%N)" -v b="$t_back" 'BEGIN { printf "%.2f", (a - b) / 1e9 }') s after the return (target 2 s)"
    xdotool key Escape
else
    say "the box did not come within 10 s of the return"
fi

length=$(days_to_seconds "$(f64_at "$APP_DIR/Work.velp" 8)")
# Saved at least once a minute: after the counting phases, no more than a minute and
# a few seconds short of their length.
min_length=$(( seconds >= 60 ? 2 * seconds - 70 : -1 ))
gt "$length" "$min_length" || fail "the session's saved length ($length s) shows it did not count"
say "the session counted on: $length s saved"
fi

# --- resume -----------------------------------------------------------------
if [[ " $phases " == *" resume "* ]]; then

shifter="$build/bench/libvel_boot_shift.so"
[ -f "$shifter" ] || fail "build vel_boot_shift first"
alive "${FLOOR_PID_tick_hidden:-}" || floor_start tick-hidden
if alive "${APP_PID:-}"; then
    kill "$APP_PID"
    wait "$APP_PID" 2>/dev/null || true
fi
APP_DIR="$E2E_TMP/resume" && mkdir -p "$APP_DIR" && cp "$build/veltrum" "$APP_DIR/"
write_files "$APP_DIR" Work 0 1
printf '[Away]\nAskWhenAway=1\nAwayMinutes=1\n' >"$APP_DIR/options.ini"
# The nanoseconds the boot clock is ahead, read by the program at each look at it.
shift_file="$E2E_TMP/boot-shift"
python3 -c 'import sys; open(sys.argv[1], "wb").write(bytes(8))' "$shift_file"
export LD_PRELOAD="$shifter" VEL_BOOT_SHIFT_FILE="$shift_file"
start_app
unset LD_PRELOAD VEL_BOOT_SHIFT_FILE
wait_main_window "$APP_PID"
w=$MAIN_WIN
sleep 2
activate "$w"
click_control "$w" $BUTTON_BEGIN_END
wait_until 5 eval '[ "$(file_size "$APP_DIR/Work.velp")" -eq 16 ]' || fail "the session did not begin"
click_tray_icon
wait_until 10 eval '! visible_main_window "$APP_PID"' || fail "the window did not hide"
# Past the first hidden tick (the first autosave), which makes the first look and
# connects what a counter that has run a while has connected long since.
keep_at_work 70
# An hour asleep: the boot clock jumps; the program finds it at its next wake, as
# it does after a real wake that logind does not announce.
python3 -c 'import os, struct, sys
fd = os.open(sys.argv[1], os.O_WRONLY)
os.pwrite(fd, struct.pack("=q", 3600 * 10**9), 0)' "$shift_file"
measure_with_floor "$FLOOR_PID_tick_hidden"
read -r resume_cpu resume_wake resume_preempt <<<"$APP_LINE"
over=$(awk -v a="$resume_cpu" -v b="${idle_cpu:-0}" 'BEGIN { printf "%.4f", a - b }')
r=$(ratio "$over" "$(awk '{ print $1 }' <<<"$FLOOR_LINE")")
say "counting, hidden, after a resume until the first input: $over ms CPU/s${idle_cpu:+ over idle} = ${r}x the hidden floor (target 0.4: $(verdict "$r" 0.4)), $resume_wake wake-ups/s (target 0.2: $(verdict "$resume_wake" 0.2)), $resume_preempt preemptions/s"
say "  by thread, wake-ups/preemptions per second: $(cat "$E2E_TMP/by-thread.$APP_PID")"
say_floor "a bare Qt window, hidden, that wakes for a one-second timer and does nothing" "$over"
t_back=$(date +%s%N)
xdotool mousemove 700 520
if wait_until 10 away_box_shown; then
    say "the box came $(awk -v a="$(date +%s%N)" -v b="$t_back" 'BEGIN { printf "%.2f", (a - b) / 1e9 }') s after the first input (target 2 s)"
    xdotool key Escape
else
    say "the box did not come within 10 s of the first input"
fi
# Kept: the hour asleep counts, saved at once with the answer.
wait_until 5 eval 'gt "$(days_to_seconds "$(f64_at "$APP_DIR/Work.velp" 8)")" 3600' ||
    fail "the hour asleep was not counted: $(days_to_seconds "$(f64_at "$APP_DIR/Work.velp" 8)") s saved"
say "the session counted the sleep: $(days_to_seconds "$(f64_at "$APP_DIR/Work.velp" 8)") s saved"
fi
say "load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"

cp "$results" "$build/process-bench.txt"
e2e_pass
