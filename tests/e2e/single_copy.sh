#!/usr/bin/env bash
# One copy per user: a second start, from the same folder or another, ends by
# itself and touches nothing, while the first runs on and, at its start, removes
# what crashed saves left. The first one's own close then writes the settings
# back byte for byte apart from what it owns.
# Usage: single_copy.sh VELTRUM_BINARY BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" single_copy

settings="$APP_DIR/settings"
velp="$APP_DIR/Beta.velp"

# A settings record with odd bytes where the program keeps what it read: bytes
# after the name, the fillers, and the two options as stored (not 0 or 1).
{
    printf '\x04Beta'
    printf 'leftover-of-a-longer-name'
    head -c $((101 - 5 - 25)) /dev/zero
    printf '\xaa\xbb\xcc'
    printf '\x64\x00\x00\x00' # WindowLeft 100
    printf '\x50\x00\x00\x00' # WindowTop 80
    printf '\x00\x07\x00\xdd' # AllSessions 0, PromptOnExit 7, RunOnStartup 0, filler
} >"$settings"
[ "$(file_size "$settings")" -eq 116 ] || fail "the test's own settings record is not 116 bytes"
# One session: 2026-01-05 09:00, 1.5 hours.
printf '\x00\x00\x00\x00\x6c\x79\xe6\x40\x00\x00\x00\x00\x00\x00\xb0\x3f' >"$velp"
cp "$settings" "$E2E_TMP/settings-0"
cp "$velp" "$E2E_TMP/beta-0"

# What saves cut short by a crash leave behind: only the first of these is one.
printf 'partial' >"$APP_DIR/.vel-Crash1"
ln -s "$E2E_TMP/beta-0" "$APP_DIR/.vel-Linked"
mkdir "$APP_DIR/.vel-Folder"
printf 'mine' >"$APP_DIR/.vel-notours"

start_app
first=$APP_PID
wait_main_window "$first"
first_win=$MAIN_WIN
check "the crash's leftover removed at start" test ! -e "$APP_DIR/.vel-Crash1"
check "the look-alikes kept: a link, a folder, another name" \
    eval 'test -L "$APP_DIR/.vel-Linked" && test -d "$APP_DIR/.vel-Folder" &&
          test -f "$APP_DIR/.vel-notours"'
check "the link's target kept" cmp "$APP_DIR/.vel-Linked" "$velp"
# A leftover that a second copy meets is not its to remove.
printf 'partial' >"$APP_DIR/.vel-Crash2"
check "the stored place is used (100,80, is $FRAME_X,$FRAME_Y)" test "$FRAME_X,$FRAME_Y" = "100,80"
check "the last project reopened: Beta selected" gt "$(saturation "$first_win" $PROJECT_ROW0)" 0.2
wait_until 20 tray_icon || fail "the first copy shows no tray icon"

stamp_settings=$(file_stamp "$settings")
stamp_velp=$(file_stamp "$velp")
files=$(listing "$APP_DIR")

# --- a second copy from the same folder --------------------------------------
start_app
second=$APP_PID
check "a second copy ends by itself within 10 s" wait_exit "$second" 10
check "the first copy runs on" alive "$first"
check "its window still shown" test "$(main_window_of "$first")" = "$first_win"
check "the settings file untouched" \
    eval 'cmp "$settings" "$E2E_TMP/settings-0" && [ "$(file_stamp "$settings")" = "$stamp_settings" ]'
check "the project file untouched" \
    eval 'cmp "$velp" "$E2E_TMP/beta-0" && [ "$(file_stamp "$velp")" = "$stamp_velp" ]'
check "no file added or removed ($(listing "$APP_DIR"))" test "$(listing "$APP_DIR")" = "$files"

# --- a second copy opens none of the first one's files --------------------------
# Held locked by another program, they would stop a copy that reads them at a
# "Cannot open file" box; one that leaves them alone ends as before. (A copy that
# locked them while the first one saved made that save fail.)
start_bg holder bash -c 'exec 8<"$1" 9<"$2"; flock 8 && flock 9 && exec sleep 600' \
    holder "$settings" "$velp"
holder=$BG_PID
held() { ! flock -n "$settings" true && ! flock -n "$velp" true; }
wait_until 10 held || fail "the test could not hold the files locked"
start_app
third=$APP_PID
check "a second copy ends by itself within 10 s while the files are locked" wait_exit "$third" 10
check "it wrote nothing to its output (\"$(cat "$E2E_TMP/veltrum-$APP_RUNS.log")\")" \
    test ! -s "$E2E_TMP/veltrum-$APP_RUNS.log"
kill "$holder"
wait "$holder" 2>/dev/null || true
check "the first copy runs on" alive "$first"
check "no file added or removed ($(listing "$APP_DIR"))" test "$(listing "$APP_DIR")" = "$files"

# --- a copy started from another folder counts as well ------------------------
other="$E2E_TMP/other"
mkdir -p "$other"
cp "$APP_DIR/veltrum" "$other/veltrum"
start_bg veltrum-other "$other/veltrum"
check "a copy from another folder ends by itself within 10 s" wait_exit "$BG_PID" 10
check "and writes nothing beside itself" test "$(listing "$other")" = "veltrum "
check "the first copy still runs" alive "$first"

# --- the first copy's own close writes -----------------------------------------
activate "$first_win"
close_and_confirm "$first_win"
check "the first copy ends after Yes" wait_exit "$first" 10
check "its close rewrote the settings" test "$(file_stamp "$settings")" != "$stamp_settings"
# Same project, same place: the record comes back exactly as it was read.
check "every byte written back as read" cmp "$settings" "$E2E_TMP/settings-0"
check "the project saved with the same content" cmp "$velp" "$E2E_TMP/beta-0"

e2e_pass
