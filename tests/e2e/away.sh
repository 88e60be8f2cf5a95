#!/usr/bin/env bash
# Time away: with the threshold at one minute in options.ini, a minute and more
# without input while a session counts brings up the box when the pointer moves
# again; each answer is stored at once: Keep, Discard, Discard and pause.
# Usage: away.sh VELTRUM_BINARY BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" away

velp="$APP_DIR/Work.velp"
: >"$velp"
# Last project "Work", place chosen at first start, compact, no prompt on exit.
{
    printf '\x04Work'
    head -c 96 /dev/zero
    printf '\x00\x00\x00'
    printf '\xff\xff\xff\xff\xff\xff\xff\xff'
    printf '\x00\x00\x00\x00'
} >"$APP_DIR/settings"
printf '[Away]\nAskWhenAway=1\nAwayMinutes=1\n' >"$APP_DIR/options.ini"

now_s() { date +%s.%N; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a - b }'; }
near() { awk -v a="$1" -v b="$2" -v d="$3" 'BEGIN { x = a - b; if (x < 0) x = -x; exit !(x <= d) }'; }
stored() { days_to_seconds "$(f64_at "$velp" 8)"; }

# The away box: the program's window titled "Veltrum" of the box's size.
away_box() {
    local id
    for id in $(xdotool search --all --onlyvisible --pid "$APP_PID" --name '^Veltrum$' 2>/dev/null); do
        win_geometry "$id" 2>/dev/null || continue
        if [ "$WIN_TITLE" = "Veltrum" ] && [ "$WIN_W" -eq 321 ] && [ "$WIN_H" -eq 77 ]; then
            BOX_WIN=$id
            return 0
        fi
    done
    return 1
}

start_app
wait_main_window "$APP_PID"
w=$MAIN_WIN
check "Work opened: Begin enabled" \
    wait_until 5 eval 'lt $(darkest "$w" $(caption_of "$BUTTON_BEGIN_END")) 0.3'
click_control "$w" $BUTTON_BEGIN_END
t_begin=$(now_s)
check "the session begun on disk" wait_until 5 eval '[ "$(file_size "$velp")" -eq 16 ]'

discarded=0
# away ANSWER X: no input for 63 s, the pointer moves, the box is answered by the
# button at X (box pixels).
away() {
    local answer=$1 x=$2
    xdotool mousemove 1200 1000
    local t_left
    t_left=$(now_s)
    check "no box during the first minute away" stays_false 55 away_box
    sleep 8
    xdotool mousemove 1100 900
    local t_back
    t_back=$(now_s)
    check "the box comes up when the pointer moves ($answer)" wait_until 5 away_box
    import -window root "$SHOT_DIR/away-$answer.png"
    local before
    before=$(file_stamp "$velp")
    xdotool mousemove --window "$BOX_WIN" "$x" 56 click 1
    T_ANSWER=$(now_s)
    check "the box goes" wait_until 5 eval '! away_box'
    check "the answer is stored at once" wait_until 3 eval '[ "$(file_stamp "$velp")" != "$before" ]'
    AWAY=$(minus "$t_back" "$t_left")
    T_LEFT=$t_left
}

away Keep 45
expect=$(minus "$T_ANSWER" "$t_begin")
check "Keep: the whole $expect s stored (is $(stored))" near "$(stored)" "$expect" 2

away Discard 125
discarded=$AWAY
expect=$(minus "$(minus "$T_ANSWER" "$t_begin")" "$discarded")
check "Discard: $expect s stored, the $discarded s away taken off (is $(stored))" \
    near "$(stored)" "$expect" 2.5

away DiscardAndPause 240
expect=$(minus "$(minus "$T_LEFT" "$t_begin")" "$discarded")
check "Discard and pause: $expect s stored, as at the absence's start (is $(stored))" \
    near "$(stored)" "$expect" 2.5
held=$(stored)
# Held, not counting: ending it a few seconds later stores no more time.
sleep 3
before=$(file_stamp "$velp")
activate "$w"
click_control "$w" $BUTTON_BEGIN_END
check "End writes the file" wait_until 5 eval '[ "$(file_stamp "$velp")" != "$before" ]'
check "and the held length stays $held s (is $(stored))" near "$(stored)" "$held" 0.01

e2e_pass
