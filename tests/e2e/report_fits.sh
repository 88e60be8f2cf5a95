#!/usr/bin/env bash
# The report window, opened by Alt+R on a 1024x768 screen at the scales 1, 1.5
# and 2, with fifty projects, one of them of a long name: its frame, title bar
# included, lies wholly on the screen once the window manager has placed it.
# Usage: report_fits.sh VELTRUM_BINARY BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" report_fits nodesktop
readonly SMALL_W=1024 SMALL_H=768
DESKTOP_SCREEN="${SMALL_W}x${SMALL_H}x24" desktop_start "$E2E_TMP" "$E2E_BUILD/vel-desktop-ready" ||
    fail "the virtual desktop did not start"
E2E_PIDS+=("${DESKTOP_PIDS[@]}")

# Fifty projects with sessions on the days of this week up to today.
python3 - "$APP_DIR" <<'EOF'
import datetime, os, struct, sys
folder = sys.argv[1]
epoch = datetime.date(1899, 12, 30)
today = datetime.date.today()
monday = today - datetime.timedelta(days=today.weekday())
names = ['Project %02d' % i for i in range(49)]
names.append('A project whose name goes on and on, far beyond what any column holds')
for i, name in enumerate(names):
    records = b''
    for k in range(today.weekday() + 1):
        day = (monday + datetime.timedelta(days=k) - epoch).days
        records += struct.pack('<dd', day + 9 / 24 + i / 1440, (0.5 + (i + k) % 5 * 0.4) / 24)
    with open(os.path.join(folder, name + '.velp'), 'wb') as f:
        f.write(records)
EOF

report_settled() {
    find_titled Report || return 1
    win_geometry "$TITLED_WIN" || return 1
    local now="$FRAME_X,$FRAME_Y,$FRAME_W,$FRAME_H"
    [ "$now" = "${REPORT_LAST:-}" ] && return 0
    REPORT_LAST=$now
    return 1
}

on_screen() {
    ((FRAME_X >= 0 && FRAME_Y >= 0 && FRAME_X + FRAME_W <= SMALL_W && FRAME_Y + FRAME_H <= SMALL_H))
}

for scale in 1 1.5 2; do
    QT_SCALE_FACTOR=$scale start_app
    wait_main_window "$APP_PID"
    for try in 1 2 3; do
        activate "$MAIN_WIN"
        xdotool key --window "$MAIN_WIN" alt+r
        wait_titled Report 5 && break
    done
    find_titled Report || fail "no report window at scale $scale"
    REPORT_LAST=""
    wait_until 10 report_settled || fail "the report window does not settle at scale $scale"
    import -window root "$SHOT_DIR/report_fits-$scale.png"
    check "at scale $scale the frame ${FRAME_W}x${FRAME_H}+$FRAME_X+$FRAME_Y lies on the screen" on_screen
    kill "$APP_PID"
    wait "$APP_PID" 2>/dev/null || true
done

e2e_pass
