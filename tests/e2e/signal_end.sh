#!/usr/bin/env bash
# A signal that asks the program to end (a logout without a session manager,
# systemctl, timeout) while a session counts: the session keeps the time counted,
# the settings are written, no question is asked, and the program ends with 0.
# Usage: signal_end.sh VELTRUM_BINARY BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" signal_end

velp="$APP_DIR/Alpha.velp"
settings="$APP_DIR/settings"

# Alpha open at start, the window centred, "Prompt on exit" on (as by default).
: >"$velp"
{
    printf '\005Alpha'
    head -c 98 /dev/zero
    printf '\377\377\377\377\377\377\377\377\000\001\000\000'
} >"$settings"
[ "$(file_size "$settings")" -eq 116 ] || fail "the settings fixture is not 116 bytes"

sessions=0
# One start, one counted stretch of SECONDS, one signal.
count_then_signal() {  # count_then_signal SIGNAL SECONDS
    local sig=$1 seconds=$2
    local settings_before
    settings_before=$(file_stamp "$settings")
    start_app
    wait_main_window "$APP_PID"
    local w=$MAIN_WIN
    check "Alpha is open (Begin enabled)" \
        wait_until 10 eval 'lt $(darkest "$w" $(caption_of "$BUTTON_BEGIN_END")) 0.3'
    activate "$w"
    click_control "$w" $BUTTON_BEGIN_END
    sessions=$((sessions + 1))
    check "Begin writes session $sessions" \
        wait_until 5 eval '[ "$(file_size "$velp")" -eq $((sessions * 16)) ]'
    local at=$(((sessions - 1) * 16))
    local begin
    begin=$(f64_at "$velp" "$at")
    sleep "$seconds"
    local sent
    sent=$(now_days)
    kill -s "$sig" "$APP_PID"
    check "SIG$sig ends the program" wait_exit "$APP_PID" 10
    check "with status 0 (is $EXIT_STATUS)" test "$EXIT_STATUS" -eq 0
    local counted stored
    counted=$(days_to_seconds "$(awk -v a="$sent" -v b="$begin" 'BEGIN { printf "%.9f", a - b }')")
    stored=$(days_to_seconds "$(f64_at "$velp" $((at + 8)))")
    log "SIG$sig: counted $counted s, stored $stored s"
    check "the stored length $stored s is within a second of the $counted s counted" \
        between "$stored" "$(awk -v c="$counted" 'BEGIN { print c - 1 }')" \
        "$(awk -v c="$counted" 'BEGIN { print c + 0.25 }')"
    check "the settings were written anew" test "$(file_stamp "$settings")" != "$settings_before"
    check "the settings keep Alpha as the last project" \
        test "$(u8_at "$settings" 0):$(chars_at "$settings" 1 5)" = "5:Alpha"
    check "and the window's place (left $(i32_at "$settings" 104), top $(i32_at "$settings" 108))" \
        test "$(i32_at "$settings" 104)" -ge 0 -a "$(i32_at "$settings" 108)" -ge 0
    check "the prompt stays on" test "$(u8_at "$settings" 113)" -eq 1
}

count_then_signal TERM 4
count_then_signal INT 2
count_then_signal HUP 2
check "three sessions, one from each start" test "$(file_size "$velp")" -eq 48

e2e_pass
