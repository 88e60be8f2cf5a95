#!/usr/bin/env bash
# Started with "tray" (as the autostart entry does) the program shows only its
# tray icon; clicks on the icon show and hide the window.
# Usage: tray_start.sh VELTRUM_BINARY BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" tray_start

start_app tray
check "the tray icon appears" wait_until 20 tray_icon
check "no window while only the icon is shown" \
    stays_false 3 visible_main_window "$APP_PID"
check "the program keeps running hidden" alive "$APP_PID"

click_tray_icon
check "the first click on the icon shows the window" \
    wait_until 5 visible_main_window "$APP_PID"
wait_main_window "$APP_PID"
check "compact (width $WIN_W)" test "$WIN_W" -eq "$COMPACT_WIDTH"
place="$FRAME_X,$FRAME_Y"

click_tray_icon
check "the next click hides it" wait_until 5 eval '! visible_main_window $APP_PID'
check "hidden, not ended" alive "$APP_PID"
click_tray_icon
check "and the next shows it again" wait_until 5 visible_main_window "$APP_PID"
wait_main_window "$APP_PID"
check "in the same place ($place, is $FRAME_X,$FRAME_Y)" test "$FRAME_X,$FRAME_Y" = "$place"

close_and_confirm "$MAIN_WIN"
check "it ends after Yes" wait_exit "$APP_PID" 10
check "and saves its place" \
    test "$(i32_at "$APP_DIR/settings" 104),$(i32_at "$APP_DIR/settings" 108)" = "$place"

e2e_pass
