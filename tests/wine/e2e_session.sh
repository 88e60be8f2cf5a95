#!/usr/bin/env bash
# veltrum.exe from the zip under wine, on Xvfb with a window manager and a tray
# host: the window shows, the tray icon docks and toggles the window, New makes a
# .velp file, Begin and End write one 16-byte record, a second copy ends by itself,
# writes nothing and brings the first one's window back, and closing with the
# confirmation writes the settings.
# Usage: e2e_session.sh ZIP BUILD_DIR
# Uses the end-to-end helpers of tests/e2e/lib.sh; only the start differs
# (tests/wine/lib.sh).
source "$(dirname "$0")/lib.sh"
wine_zip_init "$1" "$2" wine_session
velp="$APP_DIR/Alpha.velp"
settings="$APP_DIR/settings"

# --- start: the window and the tray icon --------------------------------------
start_app
wait_main_window "$APP_PID"
w=$MAIN_WIN
grab "$w" "$SHOT_DIR/wine-first-start.png"
check "the tray icon docks in the tray host" wait_until 20 tray_icon
click_tray_icon
check "a click on the tray icon hides the window" \
    wait_until 5 eval '! visible_main_window $APP_PID'
click_tray_icon
check "a second click shows it again" wait_until 5 visible_main_window "$APP_PID"
# wine may map a new X window for it: take the one that has settled.
wait_main_window "$APP_PID"
w=$MAIN_WIN

# --- New: the name dialog makes Alpha.velp -------------------------------------
activate "$w"
click_control "$w" $BUTTON_NEW
wait_titled "Project name" 10 || fail "no \"Project name\" dialog"
activate "$TITLED_WIN"
xdotool type --delay 30 Alpha
xdotool key Return
check "Alpha.velp created, empty" wait_until 10 eval '[ -f "$velp" ] && [ "$(file_size "$velp")" -eq 0 ]'

# --- open it, Begin, End: one record ---------------------------------------------
wait_until 5 eval '! find_titled "Project name"' || fail "name dialog still open"
click_client "$w" 40 26
check "Begin enabled once Alpha is open" \
    wait_until 5 eval 'lt $(darkest "$w" $(caption_of "$BUTTON_BEGIN_END")) 0.3'
click_control "$w" $BUTTON_BEGIN_END
check "Begin writes the new session at once" wait_until 5 eval '[ "$(file_size "$velp")" -eq 16 ]'
sleep 2.5
click_control "$w" $BUTTON_BEGIN_END
check "End writes its length" wait_until 5 eval 'gt $(f64_at "$velp" 8) 0'
length=$(days_to_seconds "$(f64_at "$velp" 8)")
check "one 16-byte record of about 2.5 s (is $length s)" \
    eval '[ "$(file_size "$velp")" -eq 16 ] && between "$length" 1.8 4'
import -window root "$SHOT_DIR/wine-after-session.png"

# --- a second copy ends by itself, writes nothing, and shows the first ---------
click_tray_icon
check "hidden in the tray before the second start" \
    wait_until 5 eval '! visible_main_window $APP_PID'
before=$(listing "$APP_DIR")
first=$APP_PID
start_app
check "the second copy ends by itself" wait_exit "$APP_PID" 30
check "and wrote nothing" test "$(listing "$APP_DIR")" = "$before"
check "the first copy runs on" alive "$first"
APP_PID=$first
check "and shows its window again" wait_until 10 visible_main_window "$APP_PID"

# --- close with the confirmation: the settings -----------------------------------
# wine can swap the X window under a window it shows again, so the id looked up
# may be gone by the time the close request is sent: look it up again and retry.
closed=""
for _ in 1 2 3 4 5; do
    wait_main_window "$APP_PID"
    wmctrl -i -c "$MAIN_WIN" 2>/dev/null || { sleep 0.5; continue; }
    wait_titled Confirm 4 && { closed=1; break; }
done
[ -n "$closed" ] || fail "no \"Confirm\" box after closing"
grab "$TITLED_WIN" "$SHOT_DIR/wine-confirm.png" || true
# wine gives the box the keyboard a moment after it maps, and may swap its X
# window meanwhile: find it again and press Yes until it goes.
for _ in 1 2 3 4 5; do
    find_titled Confirm || break
    activate "$TITLED_WIN"
    sleep 0.5
    xdotool key --window "$TITLED_WIN" Return 2>/dev/null || true
    wait_until 2 eval '! find_titled Confirm' && break
done
check "the program ends after Yes" wait_exit "$APP_PID" 15
check "settings file of 116 bytes" test "$(file_size "$settings")" -eq 116
check "LastProject \"Alpha\"" \
    test "$(u8_at "$settings" 0):$(chars_at "$settings" 1 5)" = "5:Alpha"
check "AllSessions 0, PromptOnExit 1, RunOnStartup 0" \
    test "$(u8_at "$settings" 112)$(u8_at "$settings" 113)$(u8_at "$settings" 114)" = "010"
e2e_pass
