#!/usr/bin/env bash
# One copy per folder, whatever the runtime folder: a start with another runtime
# folder, or with one that others may write or own, meets the running copy's lock in the
# data folder and ends by itself, writing nothing; a runtime folder that others may
# write is never used for the marker or the show request.
# Usage: folder_lock.sh VELTRUM_BINARY BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" folder_lock

velp="$APP_DIR/Work.velp"
# One session: 2026-01-05 09:00, 1.5 hours.
printf '\x00\x00\x00\x00\x6c\x79\xe6\x40\x00\x00\x00\x00\x00\x00\xb0\x3f' >"$velp"
cp "$velp" "$E2E_TMP/work-0"
other_runtime="$E2E_TMP/runtime-other"
open_runtime="$E2E_TMP/runtime-open"
mkdir -p "$other_runtime" "$open_runtime"
chmod 700 "$other_runtime"
chmod 777 "$open_runtime"

start_app
first=$APP_PID
wait_main_window "$first"
first_win=$MAIN_WIN
check "the running copy holds its lock file" test -f "$APP_DIR/.veltrum.lock"
# A leftover of a crashed save: only the copy that owns the folder may remove it.
printf 'partial' >"$APP_DIR/.vel-Crash2"
stamp=$(file_stamp "$velp")
files=$(listing "$APP_DIR")

second_start_ends() {  # second_start_ends WHAT RUNTIME
    XDG_RUNTIME_DIR=$2 start_app
    local pid=$APP_PID
    check "a start with $1 ends by itself within 10 s" wait_exit "$pid" 10
    check "with status 0 (is $EXIT_STATUS)" test "$EXIT_STATUS" -eq 0
    # Qt itself warns of a runtime folder others may write or own; nothing else is said.
    local said
    said=$(grep -Ev '^QStandardPaths: (wrong permissions on runtime directory|runtime directory .* is not owned by UID)' \
        "$E2E_TMP/veltrum-$APP_RUNS.log" || true)
    check "it wrote nothing else to its output (\"$said\")" test -z "$said"
    check "the project file untouched" \
        eval 'cmp "$velp" "$E2E_TMP/work-0" && [ "$(file_stamp "$velp")" = "$stamp" ]'
    check "no file added or removed ($(listing "$APP_DIR"))" test "$(listing "$APP_DIR")" = "$files"
    check "the first copy runs on" alive "$first"
    check "its window still shown" test "$(main_window_of "$first")" = "$first_win"
}

second_start_ends "a runtime folder of its own" "$other_runtime"
second_start_ends "a runtime folder others may write" "$open_runtime"
check "nothing made in the open runtime folder ($(listing "$open_runtime"))" \
    test -z "$(listing "$open_runtime")"
if [ "$(id -u)" = 0 ]; then
    foreign_runtime="$E2E_TMP/runtime-foreign"
    mkdir -p "$foreign_runtime"
    chmod 700 "$foreign_runtime"
    chown 65534 "$foreign_runtime"
    second_start_ends "another user's runtime folder" "$foreign_runtime"
    check "nothing made in the other user's runtime folder ($(listing "$foreign_runtime"))" \
        test -z "$(listing "$foreign_runtime")"
else
    log "not root: no folder of another user can be made here; RuntimeFolderTest covers that case"
fi

activate "$first_win"
close_and_confirm "$first_win"
check "the first copy ends after Yes" wait_exit "$first" 10
check "the lock file stays after the run" test -f "$APP_DIR/.veltrum.lock"

# Alone, a copy with an open runtime folder runs on its data folder's lock.
XDG_RUNTIME_DIR=$open_runtime start_app
alone=$APP_PID
wait_main_window "$alone"
check "the copy with an open runtime folder runs" alive "$alone"
check "and makes nothing in that folder ($(listing "$open_runtime"))" \
    test -z "$(listing "$open_runtime")"
check "its start removed the crash's leftover" test ! -e "$APP_DIR/.vel-Crash2"
second_start_ends_alone() {
    XDG_RUNTIME_DIR=$other_runtime start_app
    check "a second start beside it ends by itself within 10 s" wait_exit "$APP_PID" 10
    check "the copy with the open runtime folder runs on" alive "$alone"
}
second_start_ends_alone
import -window root "$SHOT_DIR/folder_lock.png"

e2e_pass
