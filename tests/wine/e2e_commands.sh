#!/usr/bin/env bash
# The command line's commands through the named pipe, veltrum.exe from the zip under
# wine: begin with no copy running starts one in the tray and begins, status --json
# parses with state counting and a growing length, begin with another project
# switches (the first session saved), toggle pauses, the held session's note is set
# (from an argument and from standard input) and printed back, quit saves and ends,
# the note in the notes file beside the project.
# Usage: e2e_commands.sh ZIP BUILD_DIR
source "$(dirname "$0")/lib.sh"
wine_zip_init "$1" "$2" wine_commands
: >"$APP_DIR/Alpha.velp"
: >"$APP_DIR/Beta.velp"

command_line() {  # exit status in CMD_STATUS, output (CR dropped) in CMD_OUT
    CMD_STATUS=0
    timeout 60 wine "$APP_DIR/veltrum.exe" "$@" >"$E2E_TMP/command-out.txt" \
        2>"$E2E_TMP/command-err.log" || CMD_STATUS=$?
    CMD_OUT=$(tr -d '\r' <"$E2E_TMP/command-out.txt")
    log "veltrum.exe $* -> $CMD_STATUS $CMD_OUT"
}
exits_with() {
    local want=$1
    shift
    command_line "$@"
    [ "$CMD_STATUS" -eq "$want" ]
}
status_field() {
    command_line status --json
    [ "$CMD_STATUS" -eq 0 ] || return 1
    python3 -c 'import json, sys; print(json.loads(sys.argv[1])[sys.argv[2]])' "$CMD_OUT" "$1"
}
state_is() { [ "$(status_field state)" = "$1" ]; }
project_is() { [ "$(status_field project)" = "$1" ]; }
records() { echo $(($(file_size "$1") / 16)); }

check "status with no copy running says so (3)" exits_with 3 status
check "begin Alpha with no copy running starts one and begins" exits_with 0 begin Alpha
check "Alpha is counting" wait_until 20 state_is counting
check "in Alpha" project_is Alpha
first=$(status_field length_seconds)
check "the length grows" wait_until 20 eval 'gt "$(status_field length_seconds)" "$first"'
check "begin Beta switches" exits_with 0 begin Beta
check "Beta is counting" project_is Beta
check "Alpha's session was ended and saved" test "$(records "$APP_DIR/Alpha.velp")" -eq 1
check "toggle pauses" exits_with 0 toggle
check "paused" state_is paused
check "note sets the session's note" exits_with 0 note fixed the login form
check "note prints it" exits_with 0 note
check "as it was set" test "$CMD_OUT" = "fixed the login form"
check "the status carries it" test "$(status_field note)" = "fixed the login form"
note_from_input() {  # note_from_input PRINTF-TEXT: the note through standard input
    CMD_STATUS=0
    printf "$1" | timeout 60 wine "$APP_DIR/veltrum.exe" note - 2>"$E2E_TMP/command-err.log" ||
        CMD_STATUS=$?
    log "veltrum.exe note - <<< $1 -> $CMD_STATUS"
    [ "$CMD_STATUS" -eq 0 ]
}
check "note - reads it from standard input" note_from_input 'fixed the login form\r\nthen tested it\r\n'
check "note prints its two lines" exits_with 0 note
check "as they came" test "$CMD_OUT" = $'fixed the login form\nthen tested it'
check "a note too long is refused (1)" exits_with 1 note "$(printf 'x%.0s' $(seq 1001))"
check "quit" exits_with 0 quit
check "the copy ends: nothing runs (3)" wait_until 20 exits_with 3 status
check "Beta's session was saved" test "$(records "$APP_DIR/Beta.velp")" -eq 1
check "with its note beside it" grep -q 'then tested it' "$APP_DIR/Beta.velnotes"

e2e_pass
