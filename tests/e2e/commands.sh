#!/usr/bin/env bash
# The commands of the command line against the running copy: begin starts the
# program in the tray when none runs, status reports it live as JSON, begin with
# another project switches (the first session ended and saved), toggle pauses,
# quit saves and ends. Then, in a copy started again, the counting session's note:
# set, printed, carried by the status, read from standard input with its lines,
# refused where it cannot be, and after the end in the notes file and the report.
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
note_is() { command_line note && [ "$CMD_OUT" = "$1" ]; }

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

check "note with no copy running says so (3)" exits_with 3 note "fixed the login form"
check "begin Alpha starts a copy again" exits_with 0 begin Alpha
APP_PID=$(pgrep -f "^$VEL tray\$" | head -n 1)
[ -n "$APP_PID" ] || fail "no copy started in the tray"
E2E_PIDS+=("$APP_PID")
check "note with none set" exits_with 0 note
check "prints nothing" test -z "$CMD_OUT"
check "note sets the counting session's note" exits_with 0 note "fixed the login form"
check "note prints it" exits_with 0 note
check "as it was set" test "$CMD_OUT" = "fixed the login form"
check "the status carries it" test "$(status_field note)" = "fixed the login form"
check "words of their own are joined by one blank" exits_with 0 note fixed the  login form
check "and read back so" note_is "fixed the login form"
# Two lines from standard input, with a Windows line end and the one echo adds.
note_from_input() {
    CMD_STATUS=0
    printf "$1" | "$VEL" note - 2>"$E2E_TMP/command-err.log" || CMD_STATUS=$?
    log "veltrum note - <<< $1 -> $CMD_STATUS"
    [ "$CMD_STATUS" -eq "$2" ]
}
check "note - reads the note from standard input" note_from_input 'fixed the login form\r\nthen tested it\n' 0
check "note prints its two lines" exits_with 0 note
check "as they came" test "$CMD_OUT" = $'fixed the login form\nthen tested it'
check "the plain status shows it last, its second line indented" exits_with 0 status
check "under the first" test "${CMD_OUT#*Project total: *$'\n'}" = $'Note: fixed the login form\n      then tested it'
check "the notes file has it at once, before any end" grep -q 'then tested it' "$APP_DIR/Alpha.velnotes"
check "1001 characters are refused (1)" exits_with 1 note "$(printf 'x%.0s' $(seq 1001))"
check "with the reason" grep -q 'a note is at most 1000 characters' "$E2E_TMP/command-err.log"
check "as is what is not UTF-8 (1)" exits_with 1 note $'caf\xe9'
check "and the note is as it was" note_is $'fixed the login form\nthen tested it'

check "end" exits_with 0 end
check "note with no session counting is refused (1)" exits_with 1 note "late"
check "with the reason" grep -q 'no session is counting' "$E2E_TMP/command-err.log"
check "Alpha's second session was saved" test "$(records "$APP_DIR/Alpha.velp")" -eq 2
# The report tool beside the projects reads the note back with its session.
cp "$E2E_BUILD/veltrum-report" "$APP_DIR/veltrum-report" || fail "no report tool in $E2E_BUILD"
"$APP_DIR/veltrum-report" --sessions --format csv >"$E2E_TMP/sessions.csv" 2>"$E2E_TMP/report.err" ||
    fail "the report tool failed: $(cat "$E2E_TMP/report.err")"
csv_notes_are() {  # csv_notes_are PROJECT NOTE...: its sessions' notes, in the CSV's order
    python3 -c 'import csv, sys
rows = csv.DictReader(open(sys.argv[1], newline="", encoding="utf-8"))
sys.exit([r["Note"] for r in rows if r["Project"] == sys.argv[2]] != sys.argv[3:])' \
        "$E2E_TMP/sessions.csv" "$@"
}
check "the report's CSV has the note with Alpha's second session" \
    csv_notes_are Alpha "" $'fixed the login form\nthen tested it'
check "quit" exits_with 0 quit
check "the copy ends" wait_exit "$APP_PID" 10

e2e_pass
