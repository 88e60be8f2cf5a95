#!/usr/bin/env bash
# The commands of the command line against the running copy: begin starts the
# program in the tray when none runs, status reports it live as JSON, begin with
# another project switches (the first session ended and saved), toggle pauses,
# quit saves and ends.
# Usage: commands.sh VELTRUM_BINARY BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" commands

VEL="$APP_DIR/veltrum"
: >"$APP_DIR/Alpha.velp"
: >"$APP_DIR/Beta.velp"

# Runs the command line; its exit status in CMD_STATUS, its output in CMD_OUT.
command_line() {
    CMD_STATUS=0
    CMD_OUT=$("$VEL" "$@" 2>"$E2E_TMP/command-err.log") || CMD_STATUS=$?
    log "veltrum $* -> $CMD_STATUS ${CMD_OUT}"
}
exits_with() {  # exits_with STATUS args...
    local want=$1
    shift
    command_line "$@"
    [ "$CMD_STATUS" -eq "$want" ]
}
# A field of the status object, read with python's json.
status_field() {  # status_field KEY
    command_line status --json
    [ "$CMD_STATUS" -eq 0 ] || return 1
    python3 -c 'import json, sys; print(json.loads(sys.argv[1])[sys.argv[2]])' "$CMD_OUT" "$1"
}
state_is() { [ "$(status_field state)" = "$1" ]; }
project_is() { [ "$(status_field project)" = "$1" ]; }
records() { echo $(($(file_size "$1") / 16)); }

check "status with no copy running says so (3)" exits_with 3 status
check "and so does end (3)" exits_with 3 end
check "pause takes no argument (2)" exits_with 2 pause now
check "--version" exits_with 0 --version
check "--version names the program" grep -q '^veltrum ' <<<"$CMD_OUT"

check "begin Alpha with no copy running starts one and begins" exits_with 0 begin Alpha
# The copy it started: found by its own program path, unique to this test's folder.
APP_PID=$(pgrep -f "^$VEL tray\$" | head -n 1)
[ -n "$APP_PID" ] || fail "no copy started in the tray"
E2E_PIDS+=("$APP_PID")
check "it started in the tray, with no window" stays_false 2 visible_main_window "$APP_PID"
check "Alpha is counting" state_is counting
check "in Alpha" project_is Alpha
first=$(status_field length_seconds)
command_line status --json
check "the status is one JSON object with a begin and its offset" \
    grep -Eq '"begin":"[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}[+-][0-9]{2}:[0-9]{2}"' <<<"$CMD_OUT"
check "the plain status reads as lines" exits_with 0 status
check "with the project" grep -q '^Project: Alpha$' <<<"$CMD_OUT"
check "the length grows" wait_until 10 eval 'gt "$(status_field length_seconds)" "$first"'

check "begin Alpha again is refused (1)" exits_with 1 begin Alpha
check "begin Nowhere is refused: no such project (1)" exits_with 1 begin Nowhere
check "and no project was made for it" test ! -e "$APP_DIR/Nowhere.velp"

check "begin Beta switches" exits_with 0 begin Beta
check "Beta is counting" project_is Beta
check "Beta's state" state_is counting
check "Alpha's session was ended and saved" test "$(records "$APP_DIR/Alpha.velp")" -eq 1
check "with its length" gt "$(f64_at "$APP_DIR/Alpha.velp" 8)" 0

check "toggle pauses" exits_with 0 toggle
check "paused" state_is paused
check "pause when paused is refused (1)" exits_with 1 pause
check "with the reason on standard error" grep -q 'paused already' "$E2E_TMP/command-err.log"
sleep 1.2
check "toggle continues" exits_with 0 toggle
check "counting again" state_is counting
sleep 1.2

check "quit" exits_with 0 quit
check "the copy ends" wait_exit "$APP_PID" 10
check "Beta's session was saved" test "$(records "$APP_DIR/Beta.velp")" -eq 1
check "with its length" gt "$(f64_at "$APP_DIR/Beta.velp" 8)" "$(awk 'BEGIN { print 1 / 86400 }')"
check "and after it nothing runs (3)" exits_with 3 status

e2e_pass
