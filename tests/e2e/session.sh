#!/usr/bin/env bash
# A first day with Veltrum: first start, a new project, one counted session, the
# tray icon, closing, and a restart that picks the project up again, widens the
# window and counts a few more sessions.
# Usage: session.sh VELTRUM_BINARY BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" session

velp="$APP_DIR/Alpha.velp"
settings="$APP_DIR/settings"

# --- first start -------------------------------------------------------------
start_app
wait_main_window "$APP_PID"
w=$MAIN_WIN
check "compact client width $COMPACT_WIDTH (is $WIN_W)" test "$WIN_W" -eq "$COMPACT_WIDTH"
menu=$((WIN_H - CLIENT_HEIGHT))
check "client height $CLIENT_HEIGHT below a menu bar (menu bar $menu px)" \
    test "$menu" -gt 10 -a "$menu" -le 40
dx=$((FRAME_X + FRAME_W / 2 - SCREEN_W / 2))
dy=$((FRAME_Y + FRAME_H / 2 - SCREEN_H / 2))
check "window centred on the screen (off by $dx,$dy)" \
    test "${dx#-}" -le 16 -a "${dy#-}" -le 16

empty_list=$(darkest "$w" $PROJECT_LIST_INNER)
check "empty project list (darkest $empty_list)" gt "$empty_list" 0.6
begin_off=$(darkest "$w" $(caption_of "$BUTTON_BEGIN_END"))
new_on=$(darkest "$w" $(caption_of "$BUTTON_NEW"))
check "Begin caption greyed (darkest $begin_off), New caption black ($new_on)" \
    eval 'gt $begin_off 0.45 && lt $new_on 0.3'
pause_off=$(darkest "$w" $(caption_of "$BUTTON_PAUSE"))
check "Pause caption greyed (darkest $pause_off)" gt "$pause_off" 0.45

before=$(listing "$APP_DIR")
click_control "$w" $BUTTON_BEGIN_END
check "Begin with no project open writes nothing" \
    stays_false 2 eval '[ "$(listing "$APP_DIR")" != "$before" ]'

# --- New project "Alpha" -----------------------------------------------------
activate "$w"
click_control "$w" $BUTTON_NEW
wait_titled "Project name" 10 || fail "no \"Project name\" dialog"
activate "$TITLED_WIN"
xdotool type --delay 30 Alpha
xdotool key Return
check "Alpha.velp created, empty" wait_until 10 eval '[ -f "$velp" ] && [ "$(file_size "$velp")" -eq 0 ]'
wait_until 5 eval '! find_titled "Project name"' || fail "name dialog still open"

check "Alpha listed" wait_until 5 eval 'lt $(darkest "$w" $PROJECT_ROW0) 0.3'
row_sat=$(saturation "$w" $PROJECT_ROW0)
check "and not selected (saturation $row_sat)" lt "$row_sat" 0.05
begin_still_off=$(darkest "$w" $(caption_of "$BUTTON_BEGIN_END"))
check "a new project does not open by itself (Begin darkest $begin_still_off)" \
    gt "$begin_still_off" 0.45

# --- select it ---------------------------------------------------------------
click_client "$w" 40 26
check "Alpha selected" wait_until 5 eval 'gt $(saturation "$w" $PROJECT_ROW0) 0.2'
check "Begin enabled once a project is open" \
    wait_until 5 eval 'lt $(darkest "$w" $(caption_of "$BUTTON_BEGIN_END")) 0.3'

# --- Begin, about 3 s, End ---------------------------------------------------
t0=$(now_days)
click_control "$w" $BUTTON_BEGIN_END
check "Begin writes the new session at once" wait_until 5 eval '[ "$(file_size "$velp")" -eq 16 ]'
t1=$(now_days)
begin=$(f64_at "$velp" 0)
check "the session begins now ($begin in [$t0, $t1])" \
    between "$begin" "$(awk -v t="$t0" 'BEGIN{printf "%.9f", t - 1/86400}')" \
    "$(awk -v t="$t1" 'BEGIN{printf "%.9f", t + 1/86400}')"
check "and has length 0 on disk" between "$(f64_at "$velp" 8)" 0 0
check "while counting New and Pause swap: New greyed, Pause enabled" \
    wait_until 5 eval 'gt $(darkest "$w" $(caption_of "$BUTTON_NEW")) 0.45 &&
        lt $(darkest "$w" $(caption_of "$BUTTON_PAUSE")) 0.3'

sleep 3.5
click_control "$w" $BUTTON_BEGIN_END
check "End writes the length" wait_until 5 eval 'gt $(f64_at "$velp" 8) 0'
sleep 0.5
length=$(days_to_seconds "$(f64_at "$velp" 8)")
check "one 16-byte record" test "$(file_size "$velp")" -eq 16
check "its begin kept" test "$(f64_at "$velp" 0)" = "$begin"
check "its length about 3 s (is $length s)" between "$length" 2.5 4.2
cp "$velp" "$E2E_TMP/alpha-1"

# --- the tray icon hides and shows the window --------------------------------
win_geometry "$w"
place="$FRAME_X,$FRAME_Y"
click_tray_icon
check "a click on the tray icon hides the window" \
    wait_until 5 eval '! visible_main_window $APP_PID'
click_tray_icon
check "a second click shows it again" wait_until 5 visible_main_window "$APP_PID"
w=$(main_window_of "$APP_PID")
win_geometry "$w"
check "in the same place ($place, now $FRAME_X,$FRAME_Y)" test "$FRAME_X,$FRAME_Y" = "$place"

# --- close -------------------------------------------------------------------
frame_x=$FRAME_X
frame_y=$FRAME_Y
close_and_confirm "$w"
check "the program ends after Yes" wait_exit "$APP_PID" 10
check "with status 0 (is $EXIT_STATUS)" test "$EXIT_STATUS" -eq 0
check "settings file of 116 bytes" test "$(file_size "$settings")" -eq 116
check "LastProject \"Alpha\"" \
    test "$(u8_at "$settings" 0):$(chars_at "$settings" 1 5)" = "5:Alpha"
check "WindowLeft, WindowTop $frame_x, $frame_y (are $(i32_at "$settings" 104), $(i32_at "$settings" 108))" \
    test "$(i32_at "$settings" 104),$(i32_at "$settings" 108)" = "$frame_x,$frame_y"
check "AllSessions 0, PromptOnExit 1, RunOnStartup 0" \
    test "$(u8_at "$settings" 112)$(u8_at "$settings" 113)$(u8_at "$settings" 114)" = "010"
check "no autostart entry while RunOnStartup is off" \
    test ! -e "$XDG_CONFIG_HOME/autostart/Veltrum.desktop"
check "closing saved the project unchanged" cmp "$velp" "$E2E_TMP/alpha-1"

# --- restart: Alpha reopened and selected ------------------------------------
start_app
wait_main_window "$APP_PID"
w=$MAIN_WIN
check "the window comes back where it was ($frame_x,$frame_y, is $FRAME_X,$FRAME_Y)" \
    test "$FRAME_X,$FRAME_Y" = "$frame_x,$frame_y"
check "Alpha selected again" gt "$(saturation "$w" $PROJECT_ROW0)" 0.2
check "and open: Begin enabled" lt "$(darkest "$w" $(caption_of "$BUTTON_BEGIN_END"))" 0.3

# --- expanded, a few more sessions, a screenshot -----------------------------
click_control "$w" $BUTTON_MORE_LESS
check "\"&All sessions >>\" widens the client to $FULL_WIDTH" \
    wait_until 5 eval 'win_geometry $w; [ "$WIN_W" -eq $FULL_WIDTH ]'
check "growing to the right" test "$FRAME_X" -eq "$frame_x"
for n in 2 3; do
    click_control "$w" $BUTTON_BEGIN_END
    wait_until 5 eval '[ "$(file_size "$velp")" -eq $((n * 16)) ]' ||
        fail "Begin did not add session $n"
    sleep 2.5
    click_control "$w" $BUTTON_BEGIN_END
    wait_until 5 eval 'gt $(f64_at "$velp" $((n * 16 - 8))) 0' || fail "End did not store session $n"
done
check "the first session kept as it was" cmp -n 16 "$velp" "$E2E_TMP/alpha-1"
check "sessions in order of begin" \
    eval 'lt $(f64_at "$velp" 0) $(f64_at "$velp" 16) && lt $(f64_at "$velp" 16) $(f64_at "$velp" 32)'
sleep 0.5
shot="$SHOT_DIR/veltrum-expanded.png"
import -window "$w" "$shot"
log "screenshot of the expanded window: $shot"

win_geometry "$w"
close_and_confirm "$w"
check "the second run ends after Yes" wait_exit "$APP_PID" 10
check "AllSessions 1 saved" test "$(u8_at "$settings" 112)" -eq 1
check "three sessions on disk" test "$(file_size "$velp")" -eq 48

# --- the expanded window is remembered ---------------------------------------
start_app
wait_main_window "$APP_PID"
check "third start comes up expanded ($WIN_W)" test "$WIN_W" -eq "$FULL_WIDTH"
close_and_confirm "$MAIN_WIN"
check "the third run ends after Yes" wait_exit "$APP_PID" 10

e2e_pass
