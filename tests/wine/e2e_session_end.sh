#!/usr/bin/env bash
# veltrum.exe from the zip under wine: the end of the Windows session while a session
# counts, with "Prompt on exit" on, writes the project and the settings before the
# close question shows, so the session keeps the time counted even if Windows ends
# the program while the question waits; Yes then lets it end. A close by taskkill
# (WM_CLOSE) writes the time counted too.
# Usage: e2e_session_end.sh ZIP BUILD_DIR
source "$(dirname "$0")/lib.sh"
wine_zip_init "$1" "$2" wine_session_end
velp="$APP_DIR/Alpha.velp"
settings="$APP_DIR/settings"

# Alpha open at start, the window centred, "Prompt on exit" on (as by default).
: >"$velp"
{
    printf '\005Alpha'
    head -c 98 /dev/zero
    printf '\377\377\377\377\377\377\377\377\000\001\000\000'
} >"$settings"

sessions=0
# Starts the program, begins a session, counts SECONDS: BEGIN, AT (record offset).
count() {  # count SECONDS
    start_app
    wait_main_window "$APP_PID"
    local w=$MAIN_WIN
    check "Alpha is open (Begin enabled)" \
        wait_until 20 eval 'lt $(darkest "$w" $(caption_of "$BUTTON_BEGIN_END")) 0.3'
    activate "$w"
    click_control "$w" $BUTTON_BEGIN_END
    sessions=$((sessions + 1))
    check "Begin writes session $sessions" \
        wait_until 10 eval '[ "$(file_size "$velp")" -eq $((sessions * 16)) ]'
    AT=$(((sessions - 1) * 16))
    BEGIN=$(f64_at "$velp" "$AT")
    sleep "$1"
}

# Seconds from the session's begin to now, and the length stored.
counted_now() { days_to_seconds "$(awk -v a="$(now_days)" -v b="$BEGIN" 'BEGIN { printf "%.9f", a - b }')"; }
stored() { days_to_seconds "$(f64_at "$velp" $((AT + 8)))"; }

# Answers the "Confirm" box with Yes; wine may swap the box's X window meanwhile.
confirm_yes() {
    local _
    for _ in 1 2 3 4 5; do
        find_titled Confirm || return 0
        activate "$TITLED_WIN"
        sleep 0.5
        xdotool key --window "$TITLED_WIN" Return 2>/dev/null || true
        wait_until 2 eval '! find_titled Confirm' && return 0
    done
    return 1
}

# --- the end of the Windows session -------------------------------------------
count 4
settings_before=$(file_stamp "$settings")
counted=$(counted_now)
wineboot --end-session >"$E2E_TMP/wineboot.log" 2>&1 &
wineboot_pid=$!
E2E_PIDS+=("$wineboot_pid")
check "the close question shows" wait_titled Confirm 20
stored_at_question=$(stored)
log "end of session: $counted s counted when asked, $stored_at_question s stored when the question showed"
check "the project was written before the question ($stored_at_question s of $counted s)" \
    between "$stored_at_question" "$(awk -v c="$counted" 'BEGIN { print c - 1 }')" \
    "$(awk -v c="$counted" 'BEGIN { print c + 1 }')"
check "and the settings" test "$(file_stamp "$settings")" != "$settings_before"
import -window root "$SHOT_DIR/wine-session-end-question.png"
check "Yes answered" confirm_yes
check "the program ends with the session" wait_exit "$APP_PID" 30
wait "$wineboot_pid" 2>/dev/null || true
check "the settings keep Alpha and the window's place" \
    test "$(chars_at "$settings" 1 5):$(i32_at "$settings" 104)" != "Alpha:-1"

# --- taskkill: a close from outside -----------------------------------------
# On Windows taskkill's WM_CLOSE reaches the window's close: the question, then the
# close step. Under wine 8 Qt takes it as a quit of the application instead; either
# way the time counted is written and the program ends.
wineserver -k 2>/dev/null || true
wineserver -p
count 2
settings_before=$(file_stamp "$settings")
wine taskkill /im veltrum.exe >"$E2E_TMP/taskkill.log" 2>&1 || true
asked_or_gone() { find_titled Confirm || ! alive "$APP_PID"; }
check "taskkill asks the close question or ends the program" wait_until 20 asked_or_gone
counted=$(counted_now)
if find_titled Confirm; then
    log "taskkill: the close question"
    check "Yes answered" confirm_yes
else
    log "taskkill: a quit without the question"
fi
check "the program ends" wait_exit "$APP_PID" 30
check "with status 0 (is $EXIT_STATUS)" test "$EXIT_STATUS" -eq 0
length=$(stored)
log "taskkill: $counted s counted, $length s stored"
check "the length was written ($length s of $counted s)" \
    between "$length" "$(awk -v c="$counted" 'BEGIN { print c - 1.5 }')" \
    "$(awk -v c="$counted" 'BEGIN { print c + 1 }')"
check "and the settings" test "$(file_stamp "$settings")" != "$settings_before"

e2e_pass
