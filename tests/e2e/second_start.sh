#!/usr/bin/env bash
# A second start shows the running copy's window, unless it was started for the
# tray; either way it ends by itself and writes nothing.
# Usage: second_start.sh VELTRUM_BINARY BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" second_start

start_app tray
first=$APP_PID
wait_until 20 tray_icon || fail "the first copy shows no tray icon"
check "started for the tray: no window" stays_false 2 visible_main_window "$first"
files=$(listing "$APP_DIR")

start_app tray
check "a second start for the tray ends by itself" wait_exit "$APP_PID" 10
check "and leaves the window hidden" stays_false 2 visible_main_window "$first"

start_app
check "a plain second start ends by itself" wait_exit "$APP_PID" 10
check "the first copy shows its window" wait_until 10 visible_main_window "$first"
check "the first copy runs on" alive "$first"
check "no file written ($(listing "$APP_DIR"))" test "$(listing "$APP_DIR")" = "$files"
import -window root "$SHOT_DIR/second_start.png"

e2e_pass
