#!/usr/bin/env bash
# veltrum-report while veltrum runs: the program saves again and again (Begin, Pause,
# Continue, End) while the tool reads the same folder as fast as it can. No save may
# fail (an error box would show), no report may fail, and the last report shows what
# the program saved. Then the tool installed beside veltrum reads its own folder.
# Usage: while_running.sh VELTRUM VELTRUM_REPORT BUILD_DIR
source "$(dirname "$0")/../e2e/lib.sh"
e2e_init "$1" "$3" report_while_running
tool="$APP_DIR/veltrum-report"
cp "$2" "$tool"

# Alpha with one session of an hour, 2025-12-09 10:00.
python3 -c '
import struct, sys
sys.stdout.buffer.write(struct.pack("<dd", 46000 + 10 / 24, 1 / 24))' >"$APP_DIR/Alpha.velp"

start_app
wait_main_window "$APP_PID"
w=$MAIN_WIN
click_client "$w" 40 26
check "Begin enabled once Alpha is open" \
    wait_until 5 eval 'lt $(darkest "$w" $(caption_of "$BUTTON_BEGIN_END")) 0.3'

# The tool in a loop, counting its runs and its failures.
runs="$E2E_TMP/runs" fails="$E2E_TMP/fails" stop="$E2E_TMP/stop"
: >"$runs"
: >"$fails"
(
    while [ ! -e "$stop" ]; do
        if "$tool" --sessions --format csv >"$E2E_TMP/last.csv" 2>"$E2E_TMP/last.err"; then
            echo >>"$runs"
        else
            cat "$E2E_TMP/last.err" >>"$fails"
        fi
    done
) &
E2E_PIDS+=("$!")

click_control "$w" $BUTTON_BEGIN_END
check "Begin saved the new session" wait_until 5 eval '[ "$(file_size "$APP_DIR/Alpha.velp")" -eq 32 ]'
for round in 1 2 3 4 5 6 7 8; do
    click_control "$w" $BUTTON_PAUSE  # Pause saves
    sleep 0.3
    click_control "$w" $BUTTON_PAUSE  # Continue
    sleep 0.3
done
click_control "$w" $BUTTON_BEGIN_END  # End saves and reads the project back
check "End took: Begin enabled and Pause greyed again" \
    wait_until 5 eval 'gt $(darkest "$w" $(caption_of "$BUTTON_PAUSE")) 0.45'
touch "$stop"
sleep 0.5

boxes=0
for id in $(xdotool search --all --onlyvisible --pid "$APP_PID" --name '^Veltrum$' 2>/dev/null); do
    [ "$id" = "$w" ] || boxes=$((boxes + 1))
done
check "no error box: every save of the running program went through ($boxes boxes)" test "$boxes" -eq 0
check "no report failed ($(head -c 300 "$fails"))" test ! -s "$fails"
count=$(wc -l <"$runs")
check "the tool ran many times meanwhile ($count)" test "$count" -ge 20

"$tool" --sessions --format csv >"$E2E_TMP/final.csv"
check "the last report holds both sessions" test "$(wc -l <"$E2E_TMP/final.csv")" -eq 3
check "the first is the hour of 2025-12-09" \
    grep -Eq '^Alpha,2025-12-09T10:00:00[+-][0-9]{2}:[0-9]{2},2025-12-09T11:00:00[+-][0-9]{2}:[0-9]{2},3600,3600\.000,1h 0m 0s,' \
    "$E2E_TMP/final.csv"
counted=$(awk -F, 'NR == 3 { print $4 }' "$E2E_TMP/final.csv")
check "the new one counted a few seconds ($counted s)" between "$counted" 2 60

# --- the report window: from the menu bar by its mnemonic, closed with Esc
activate "$w"
xdotool key alt+r
wait_titled Report 10 || fail "no \"Report\" window after Alt+R"
report_win=$TITLED_WIN
sleep 0.5
grab "$report_win" "$SHOT_DIR/report-window.png"
log "screenshot: $SHOT_DIR/report-window.png"
win_geometry "$report_win"
check "the report window is of a usable size (${WIN_W}x$WIN_H)" test "$WIN_W" -ge 400 -a "$WIN_H" -ge 300
# Its bars are drawn in the highlight colour: some saturated pixels in the chart.
sat=$(convert "$SHOT_DIR/report-window.png" -colorspace HSL -channel G -separate -format '%[fx:maxima]' info:)
check "the chart shows a bar (saturation $sat)" gt "$sat" 0.3
activate "$report_win"
xdotool key Escape
check "Esc closes it" wait_until 5 eval '! find_titled Report'

# --- installed beside veltrum, the tool reads its own folder through the link in bin/
prefix="$E2E_TMP/prefix"
cmake --install "$3" --prefix "$prefix" >"$E2E_TMP/install.log" 2>&1 || fail "cmake --install failed"
check "veltrum-report installed beside veltrum" \
    test -x "$prefix/share/veltrum/veltrum-report" -a -x "$prefix/share/veltrum/veltrum"
check "and linked from bin/" test -L "$prefix/bin/veltrum-report"
cp "$APP_DIR/Alpha.velp" "$prefix/share/veltrum/"
(cd / && "$prefix/bin/veltrum-report" --project Alpha) >"$E2E_TMP/installed.txt" ||
    fail "the installed tool failed"
check "the installed tool reads share/veltrum" grep -q '^Total 1h 0m' "$E2E_TMP/installed.txt"

e2e_pass
