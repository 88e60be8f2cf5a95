#!/usr/bin/env bash
# The program as a screen reader sees it: the accessibility tree over the AT-SPI
# bus, walked with pyatspi through the main window, the session dialog, the
# settings, the shared folder window (its status as the folder goes away and comes
# back), the report window, and the counting cell as a session runs.
# Usage: accessibility.sh VELTRUM_BINARY BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" accessibility

python=${VEL_SYSTEM_PYTHON:-/usr/bin/python3}
for t in dbus-daemon "$python"; do
    command -v "$t" >/dev/null || fail "missing $t (scripts/setup.sh installs it)"
done
launcher=""
for l in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    [ -x "$l" ] && launcher=$l && break
done
[ -n "$launcher" ] || fail "no at-spi-bus-launcher (at-spi2-core; scripts/setup.sh installs it)"
"$python" -c 'import pyatspi' 2>/dev/null || fail "no pyatspi (python3-pyatspi; scripts/setup.sh installs it)"

# A session bus of this test's own, and the accessibility bus on it.
start_bg dbus dbus-daemon --session --nofork --print-address=3 3>"$E2E_TMP/bus-address"
wait_until 10 test -s "$E2E_TMP/bus-address" || fail "the session bus did not start"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$E2E_TMP/bus-address")
export DBUS_SESSION_BUS_ADDRESS
start_bg at-spi "$launcher" --launch-immediately
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# A project of three sessions, opened at start, the grid in sight; a copy kept in a
# shared folder beside the program's.
"$python" "$(dirname "$0")/accessibility_walk.py" fixture "$APP_DIR" ||
    fail "could not write the fixture project"
start_app
wait_main_window "$APP_PID"
check "the grid is in sight (width $WIN_W)" test "$WIN_W" -eq "$FULL_WIDTH"

tree="$E2E_BUILD/accessibility-tree.txt"
timeout 150 "$python" "$(dirname "$0")/accessibility_walk.py" walk "$APP_PID" "$MAIN_WIN" "$tree" \
    "$APP_DIR" ||
    fail "the accessibility walk found faults (above)"
log "the windows' trees are in $tree"
grab "$MAIN_WIN" "$SHOT_DIR/accessibility-counting.png"

close_and_confirm "$MAIN_WIN"
wait_exit "$APP_PID" 20 || fail "the program did not end"
e2e_pass
