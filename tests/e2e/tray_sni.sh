#!/usr/bin/env bash
# With a StatusNotifierItem host (KDE Plasma's tray, GNOME's AppIndicator
# extension) the icon registers over the session bus, and its menu and tip reach
# the host there: read them back as a host would.
# Usage: tray_sni.sh VELTRUM_BINARY BUILD_DIR SNI_WATCHER
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" tray_sni
watcher_bin=$3

# A session bus of this test's own, and a watcher on it that says a host is there.
bus_file="$E2E_TMP/bus"
start_bg dbus dbus-daemon --session --nofork --print-address=3 3>"$bus_file"
wait_until 10 test -s "$bus_file" || fail "no session bus"
export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$bus_file")
start_bg watcher "$watcher_bin"
watcher_up() {  # the whole question and its answer, asked again until true
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner org.kde.StatusNotifierWatcher 2>/dev/null |
        grep -q true
}
wait_until 10 watcher_up || fail "the watcher did not take its name"

: >"$APP_DIR/Work.velp"
: >"$APP_DIR/Other.velp"
{
    printf '\x04Work'
    head -c 96 /dev/zero
    printf '\x00\x00\x00'
    printf '\xff\xff\xff\xff\xff\xff\xff\xff'
    printf '\x00\x00\x00\x00'
} >"$APP_DIR/settings"

start_app
wait_main_window "$APP_PID"
check "the icon registered with the watcher" wait_until 20 test -s "$E2E_TMP/watcher.log"
item=$(head -n 1 "$E2E_TMP/watcher.log")
service=${item%%/*}
path="/${item#*/}"
[ "$path" != "/$item" ] || path=/StatusNotifierItem
log "item $service at $path"

prop() {  # prop NAME: the item's property as gdbus prints it
    gdbus call --session --dest "$service" --object-path "$path" \
        --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem "$1"
}
menu_of_item() { prop Menu | grep -o "'/[^']*'" | tr -d "'"; }
# The item may be on the bus a moment before its menu is.
wait_until 10 eval '[ -n "$(menu_of_item)" ]' || true
menu_path=$(menu_of_item)
check "the item names its menu ($menu_path)" test -n "$menu_path"
layout() {
    gdbus call --session --dest "$service" --object-path "$menu_path" \
        --method com.canonical.dbusmenu.GetLayout -- 0 -1 '[]'
}
has_label() { layout | grep -q "'label': <'$1'>"; }
# A host tells the item before it opens the menu.
about_to_show() {
    gdbus call --session --dest "$service" --object-path "$menu_path" \
        --method com.canonical.dbusmenu.AboutToShow 0 >/dev/null
}
check "the menu answers that it is about to be shown" wait_until 10 about_to_show
for label in "Begin new session" "Pause" "Hide" "Quit"; do
    check "the menu offers \"$label\"" wait_until 10 has_label "$label"
done
check "the tip names the open project" wait_until 10 eval 'prop ToolTip | grep -q "Project: Work"'

# The host's click on "Begin new session" reaches the window.
begin_id=$(layout | grep -o "([0-9]*, {[^}]*'label': <'Begin new session'>" | grep -o '^([0-9]*' | tr -d '(')
check "the item has an id ($begin_id)" test -n "$begin_id"
gdbus call --session --dest "$service" --object-path "$menu_path" \
    --method com.canonical.dbusmenu.Event "$begin_id" clicked '<0>' 0 >/dev/null
check "the session begun on disk" wait_until 5 eval '[ "$(file_size "$APP_DIR/Work.velp")" -eq 16 ]'
check "the menu now offers \"End session\"" wait_until 5 has_label "End session"
check "the tip tells the running length" wait_until 5 eval 'prop ToolTip | grep -q "Counting: 0h 0m"'

# "Switch to" ends the session in Work and begins one in Other, as the command does.
item_id() {  # item_id LABEL: the id of the menu item of that label
    layout | grep -o "([0-9]*, {[^}]*'label': <'$1'>" | grep -o '^([0-9]*' | tr -d '('
}
check "the menu offers \"Switch to\" while counting" wait_until 5 has_label "Switch to"
switch_id=$(item_id "Switch to")
gdbus call --session --dest "$service" --object-path "$menu_path" \
    --method com.canonical.dbusmenu.AboutToShow "$switch_id" >/dev/null
check "and in it the other project" wait_until 5 has_label "Other"
sleep 1.2  # a tick, so the ended session has a length
gdbus call --session --dest "$service" --object-path "$menu_path" \
    --method com.canonical.dbusmenu.Event "$(item_id Other)" clicked '<0>' 0 >/dev/null
check "Other's session begun on disk" wait_until 5 eval '[ "$(file_size "$APP_DIR/Other.velp")" -eq 16 ]'
check "Work's session ended and saved with its length" gt "$(f64_at "$APP_DIR/Work.velp" 8)" 0
check "the tip names Other" wait_until 5 eval 'prop ToolTip | grep -q "Project: Other"'


e2e_pass
