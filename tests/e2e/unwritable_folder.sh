#!/usr/bin/env bash
# A folder that cannot be written. The program in a root-owned folder, run by an
# unprivileged user, keeps its files in that user's data folder and says so once; a
# read-only project file and a full disk make the close say what failed and why, and
# let the user quit without saving or stay.
# Usage: unwritable_folder.sh VELTRUM_BINARY BUILD_DIR
source "$(dirname "$0")/lib.sh"
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: needs root, to own a folder that another user runs the program from"
    exit 77
fi
e2e_init "$1" "$2" unwritable_folder
command -v setpriv >/dev/null || fail "no setpriv (util-linux)"
report_tool="$E2E_BUILD/veltrum-report"

readonly NOBODY=65534
# The unprivileged user reaches the test's folders, and has a home of its own.
chmod 755 "$E2E_TMP"
user_home="$E2E_TMP/home-nobody"
user_runtime="$E2E_TMP/runtime-nobody"
mkdir -p "$user_home" "$user_runtime"
chown "$NOBODY:$NOBODY" "$user_home" "$user_runtime"
chmod 700 "$user_runtime"
data="$user_home/.local/share/veltrum"

# Replaces the shell it runs in, so a background start's pid is the program's.
as_nobody() {
    exec setpriv --reuid="$NOBODY" --regid="$NOBODY" --clear-groups \
        env HOME="$user_home" XDG_RUNTIME_DIR="$user_runtime" XDG_CONFIG_HOME="$user_home/.config" \
        "$@"
}

start_as_nobody() {  # start_as_nobody DIR: APP_PID
    APP_RUNS=$((${APP_RUNS:-0} + 1))
    start_bg "veltrum-$APP_RUNS" as_nobody "$1/veltrum"
    APP_PID=$BG_PID
    log "started $1/veltrum as uid $NOBODY (pid $APP_PID)"
}

# The program's other top-level window titled "Veltrum": its error box.
error_box_of() {  # error_box_of PID
    local id
    for id in $(xdotool search --all --onlyvisible --pid "$1" --name '^Veltrum$' 2>/dev/null); do
        [ "$id" = "$MAIN_WIN" ] && continue
        win_geometry "$id" 2>/dev/null || continue
        [ "$WIN_TITLE" = "Veltrum" ] && { BOX_WIN=$id; return 0; }
    done
    return 1
}

settings_record() {  # settings_record NAME PROMPT: a 116-byte record, window centred
    local name=$1 prompt=$2
    printf "\\$(printf '%03o' ${#name})%s" "$name"
    head -c $((100 - ${#name})) /dev/zero
    head -c 3 /dev/zero
    printf '\377\377\377\377\377\377\377\377\000'
    printf "\\$(printf '%03o' "$prompt")"
    printf '\000\000'
}

# --- a root-owned folder ------------------------------------------------------
chmod 755 "$APP_DIR"
before=$(listing "$APP_DIR")
start_as_nobody "$APP_DIR"
check "a box says where the files go instead" wait_titled Warning 20
import -window root "$SHOT_DIR/unwritable_folder-notice.png"
activate "$TITLED_WIN"
xdotool key Return
wait_main_window "$APP_PID"
w=$MAIN_WIN
check "the user's data folder was made, for that user alone" \
    test "$(stat -c '%u %a' "$data")" = "$NOBODY 700"

activate "$w"
click_control "$w" $BUTTON_NEW
wait_titled "Project name" 10 || fail "no \"Project name\" dialog"
activate "$TITLED_WIN"
xdotool type --delay 30 Alpha
xdotool key Return
check "New writes Alpha.velp into the data folder" wait_until 10 test -f "$data/Alpha.velp"
click_client "$w" 40 26
check "Begin enabled once Alpha is open" \
    wait_until 5 eval 'lt $(darkest "$w" $(caption_of "$BUTTON_BEGIN_END")) 0.3'
click_control "$w" $BUTTON_BEGIN_END
check "Begin writes the session there" wait_until 5 eval '[ "$(file_size "$data/Alpha.velp")" -eq 16 ]'
sleep 2
click_control "$w" $BUTTON_BEGIN_END
check "End writes its length" wait_until 5 eval 'gt $(f64_at "$data/Alpha.velp" 8) 0'
close_and_confirm "$w"
check "the close ends the program" wait_exit "$APP_PID" 10
check "with status 0 (is $EXIT_STATUS)" test "$EXIT_STATUS" -eq 0
check "the settings are in the data folder" test "$(file_size "$data/settings")" -eq 116
check "nothing was written beside the program ($(listing "$APP_DIR"))" \
    test "$(listing "$APP_DIR")" = "$before"

start_as_nobody "$APP_DIR"
wait_main_window "$APP_PID"
w=$MAIN_WIN
check "the next start says nothing more" stays_false 3 find_titled Warning
check "and opens Alpha again (Begin enabled)" \
    wait_until 5 eval 'lt $(darkest "$w" $(caption_of "$BUTTON_BEGIN_END")) 0.3'
close_and_confirm "$w"
check "and closes" wait_exit "$APP_PID" 10

cp "$report_tool" "$APP_DIR/veltrum-report"
report=$(as_nobody "$APP_DIR/veltrum-report") || fail "the report tool failed: $report"
check "the report tool beside the program reads the data folder" grep -q Alpha <<<"$report"

# --- a read-only project file -----------------------------------------------
own="$E2E_TMP/own"
mkdir -p "$own"
cp "$APP_DIR/veltrum" "$own/veltrum"
: >"$own/Beta.velp"
settings_record Beta 0 >"$own/settings"
chown -R "$NOBODY:$NOBODY" "$own"
chmod 444 "$own/Beta.velp"
start_as_nobody "$own"
wait_main_window "$APP_PID"
w=$MAIN_WIN
check "a folder that can be written says nothing" stays_false 2 find_titled Warning
check "Beta is open (Begin enabled)" \
    wait_until 5 eval 'lt $(darkest "$w" $(caption_of "$BUTTON_BEGIN_END")) 0.3'
activate "$w"
click_control "$w" $BUTTON_BEGIN_END
check "Begin on a read-only file shows the error box" wait_until 10 error_box_of "$APP_PID"
import -window root "$SHOT_DIR/unwritable_folder-read-only.png"
activate "$BOX_WIN"
xdotool key Return
check "the box goes" wait_until 5 eval '! error_box_of "$APP_PID"'

wmctrl -i -c "$w"
check "a close whose save fails asks to quit without saving or stay" \
    wait_until 10 error_box_of "$APP_PID"
import -window root "$SHOT_DIR/unwritable_folder-close-read-only.png"
activate "$BOX_WIN"
xdotool key Return  # the default: stay
check "Stay keeps the program" wait_until 5 eval '! error_box_of "$APP_PID"'
check "running" alive "$APP_PID"
wmctrl -i -c "$w"
check "closing again asks again" wait_until 10 error_box_of "$APP_PID"
activate "$BOX_WIN"
xdotool key alt+q
check "Quit without saving ends the program" wait_exit "$APP_PID" 10
check "with status 0 (is $EXIT_STATUS)" test "$EXIT_STATUS" -eq 0
check "the read-only file is as it was" test "$(file_size "$own/Beta.velp")" -eq 0

# --- a full disk at close -----------------------------------------------------
# The program in a small memory file system of its own, filled once it counts.
small="$E2E_TMP/small"
mkdir -p "$small"
size_k=$(($(file_size "$APP_DIR/veltrum") / 1024 + 1024))
mount -t tmpfs -o "size=${size_k}k,mode=755" tmpfs "$small" ||
    fail "cannot mount a small memory file system"
trap 'rc=$?; umount -l "$small" 2>/dev/null; (exit $rc); e2e_cleanup' EXIT
cp "$APP_DIR/veltrum" "$small/veltrum"
: >"$small/Gamma.velp"
settings_record Gamma 0 >"$small/settings"
start_bg "veltrum-full" "$small/veltrum"
APP_PID=$BG_PID
wait_main_window "$APP_PID"
w=$MAIN_WIN
check "Gamma is open (Begin enabled)" \
    wait_until 5 eval 'lt $(darkest "$w" $(caption_of "$BUTTON_BEGIN_END")) 0.3'
activate "$w"
click_control "$w" $BUTTON_BEGIN_END
check "Begin writes the session" wait_until 5 eval '[ "$(file_size "$small/Gamma.velp")" -eq 16 ]'
dd if=/dev/zero of="$small/filler" bs=64k >/dev/null 2>&1 || true
check "the disk is full" test "$(df --output=avail "$small" | tail -n 1 | tr -d ' ')" -eq 0
sleep 1
wmctrl -i -c "$w"
check "a close on a full disk asks to quit without saving or stay" \
    wait_until 10 error_box_of "$APP_PID"
import -window root "$SHOT_DIR/unwritable_folder-full-disk.png"
activate "$BOX_WIN"
xdotool key alt+q
check "Quit without saving ends the program" wait_exit "$APP_PID" 10
check "with status 0 (is $EXIT_STATUS)" test "$EXIT_STATUS" -eq 0
check "the project keeps its earlier content whole" test "$(file_size "$small/Gamma.velp")" -eq 16
check "and no temporary file is left ($(listing "$small"))" \
    test "$(listing "$small")" = ".veltrum.lock Gamma.velp filler settings veltrum "

e2e_pass
