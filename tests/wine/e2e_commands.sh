#!/usr/bin/env bash
# The command line's commands through the named pipe, veltrum.exe from the zip under
# wine: begin with no copy running starts one in the tray and begins, status --json
# parses with state counting and a growing length, begin with another project
# switches (the first session saved), toggle pauses, the held session's note is set
# (from an argument and from standard input) and printed back, quit saves and ends,
# the note in the notes file beside the project. A project and a note beyond ASCII
# reach a file and a pipe as UTF-8, their lines ended by LF alone.
# Usage: e2e_commands.sh ZIP BUILD_DIR
source "$(dirname "$0")/lib.sh"
wine_zip_init "$1" "$2" wine_commands
: >"$APP_DIR/Alpha.velp"
: >"$APP_DIR/Beta.velp"
wide='Café ☕ 東京'
: >"$APP_DIR/$wide.velp"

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
bytes_are() {  # bytes_are FILE TEXT: FILE holds TEXT and a line feed, nothing else
    printf '%s\n' "$2" | cmp -s - "$1" || {
        log "$1 holds:"
        od -c "$1" | head >&2
        return 1
    }
}
to_file() {  # to_file OUT ARGS...: its standard output, as it came, in a file
    local out=$1
    shift
    timeout 60 wine "$APP_DIR/veltrum.exe" "$@" >"$out" 2>"$E2E_TMP/command-err.log"
}
to_pipe() {  # to_pipe OUT ARGS...: its standard output, as it came, through a pipe
    local out=$1
    shift
    timeout 60 wine "$APP_DIR/veltrum.exe" "$@" 2>"$E2E_TMP/command-err.log" | cat >"$out"
}
first_line_is() { [ "$(head -n 1 "$1")" = "$2" ]; }
no_cr() { ! grep -q $'\r' "$1"; }
note='grüße ✓ 完了'
check "begin with a name beyond ASCII switches" exits_with 0 begin "$wide"
check "a note beyond ASCII" exits_with 0 note "$note"
check "status to a file" to_file "$E2E_TMP/wide-status.txt" status
check "the name's UTF-8 in it" first_line_is "$E2E_TMP/wide-status.txt" "Project: $wide"
check "its lines ended by LF alone" no_cr "$E2E_TMP/wide-status.txt"
check "status --json through a pipe" to_pipe "$E2E_TMP/wide-status.json" status --json
check "it parses, the name and the note whole" python3 -c '
import json, sys
data = open(sys.argv[1], "rb").read()
assert data.endswith(b"}\n") and b"\r" not in data, data
status = json.loads(data.decode("utf-8"))
assert status["project"] == sys.argv[2] and status["note"] == sys.argv[3], status
' "$E2E_TMP/wide-status.json" "$wide" "$note"
check "the note through a pipe" to_pipe "$E2E_TMP/wide-note.txt" note
check "as it was set" bytes_are "$E2E_TMP/wide-note.txt" "$note"
unknown='Zürich ☂'
check "an unknown name beyond ASCII is refused (1)" exits_with 1 begin "$unknown"
check "the reason on standard error names it" bytes_are "$E2E_TMP/command-err.log" \
    "veltrum: no project is called '$unknown'"
check "quit" exits_with 0 quit
check "the copy ends: nothing runs (3)" wait_until 20 exits_with 3 status
check "Beta's session was saved" test "$(records "$APP_DIR/Beta.velp")" -eq 1
check "with its note beside it" grep -q 'then tested it' "$APP_DIR/Beta.velnotes"

e2e_pass
