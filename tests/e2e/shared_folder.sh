#!/usr/bin/env bash
# Two machines, one person: two copies of the program, each with its own folder and
# identity, each keeping a copy in one of two folders that two real Syncthing
# instances carry between them on loopback. Both count at once, in the same project
# and in different ones, over autosaves; each machine's report then holds every
# session of both. One sync engine stops while the other machine counts on, and
# nothing is lost; a copy killed while it copies leaves no damaged file; a cloned
# identity brings the question about a new one.
# Usage: shared_folder.sh VELTRUM_BINARY BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" shared_folder
REPORT_BIN="$E2E_BUILD/veltrum-report"
source "$(dirname "$0")/shared_lib.sh"

if ! command -v syncthing >/dev/null; then
    log "SKIP: no syncthing (scripts/setup.sh installs it with the tests)"
    E2E_OK=1
    exit 77
fi

readonly ID_A=aaaaaaaaaaaaaaaa ID_B=bbbbbbbbbbbbbbbb
mkdir -p "$E2E_TMP/shareA" "$E2E_TMP/shareB"
pair up "$E2E_TMP/shareA" "$E2E_TMP/shareB" || fail "the two Syncthing instances did not start"
log "two Syncthing instances in sync"

# The report's exact total in seconds, summed from its whole-second CSV column.
total_seconds() {  # total_seconds NAME
    "$E2E_TMP/$1/veltrum-report" --format csv 2>/dev/null | tr -d '\r' |
        awk -F, 'NR > 1 { s += $5 } END { printf "%d", s }'
}
# Every project a machine's folder holds in a share: whole records.
only_whole_files() {  # only_whole_files SHARE ID
    local f
    for f in "$1/$2"/*.velp; do
        [ -e "$f" ] || continue
        (($(file_size "$f") % 16 == 0)) || { log "a damaged copy: $f"; return 1; }
    done
}
no_leftover() { ! ls -A "$1/$2" | grep -q '^\.vel-'; }  # no_leftover SHARE ID
# Sum of the lengths (seconds) of a local project file.
local_seconds() {  # local_seconds FILE
    python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
print(int(sum(struct.unpack_from("<d", data, i + 8)[0] for i in range(0, len(data) - len(data) % 16, 16)) * 86400))
PY
}

make_machine A "$ID_A" office "$E2E_TMP/shareA" 10 Shared
make_machine B "$ID_B" laptop "$E2E_TMP/shareB" 620 Shared Other
start_machine A
start_machine B

# --- both count in the same project at once -----------------------------------
click_control "$WIN_A" $BUTTON_BEGIN_END
click_control "$WIN_B" $BUTTON_BEGIN_END
check "both begin a session in Shared" wait_until 10 eval \
    '[ "$(file_size "$E2E_TMP/A/Shared.velp")" -eq 16 ] && [ "$(file_size "$E2E_TMP/B/Shared.velp")" -eq 16 ]'
check "each machine's copy reaches the other's shared folder" wait_until 20 eval \
    '[ -f "$E2E_TMP/shareB/$ID_A/Shared.velp" ] && [ -f "$E2E_TMP/shareA/$ID_B/Shared.velp" ]'
check "B's report holds A's session" wait_until 20 eval '[ "$(count_sessions B Shared office)" -eq 1 ]'
check "A's report holds B's session" wait_until 20 eval '[ "$(count_sessions A Shared laptop)" -eq 1 ]'

# An autosave of each (about a minute in), then B ends and counts another project.
log "counting through the first autosave..."
autosaved() { sessions_of B | awk -F, '$2 == "office" && $5 >= 50' | grep -q .; }
check "A's autosave reaches B's report" wait_until 90 autosaved
wmctrl -i -c "$WIN_B"
wait_exit "$PID_B" 20 || fail "B did not close"
settings_for "$E2E_TMP/B" Other 620
start_machine B
click_control "$WIN_B" $BUTTON_BEGIN_END
check "B counts Other while A counts Shared" wait_until 10 eval \
    '[ "$(file_size "$E2E_TMP/B/Other.velp")" -eq 16 ]'

# --- one sync engine stops while the other machine counts on ---------------------
pair stop b
log "B's Syncthing stopped; A counts on through another autosave"
a_before=$(f64_at "$E2E_TMP/A/Shared.velp" 8)
check "A saves again while B's engine is away" wait_until 90 eval \
    'gt $(f64_at "$E2E_TMP/A/Shared.velp" 8) $a_before'
wmctrl -i -c "$WIN_A"
wait_exit "$PID_A" 20 || fail "A did not close"
wmctrl -i -c "$WIN_B"
wait_exit "$PID_B" 20 || fail "B did not close"
pair start b || fail "B's Syncthing did not come back"
pair scan a
pair synced

a_local=$(local_seconds "$E2E_TMP/A/Shared.velp")
b_local=$(( $(local_seconds "$E2E_TMP/B/Shared.velp") + $(local_seconds "$E2E_TMP/B/Other.velp") ))
log "counted: A ${a_local} s, B ${b_local} s"
check "nothing lost: each report's total is both machines' ($((a_local + b_local)) s)" \
    wait_until 20 eval '[ "$(total_seconds A)" -ge $((a_local + b_local - 2)) ] &&
        [ "$(total_seconds B)" -ge $((a_local + b_local - 2)) ] &&
        [ "$(total_seconds A)" -le $((a_local + b_local)) ] &&
        [ "$(total_seconds B)" -le $((a_local + b_local)) ]'
check "each report lists all three sessions" eval \
    '[ "$(sessions_of A | grep -c ,)" -eq 4 ] && [ "$(sessions_of B | grep -c ,)" -eq 4 ]'
check "and says nothing was left out" eval \
    '! grep -q . "$E2E_TMP/report-A.err" && ! grep -q . "$E2E_TMP/report-B.err"'

# --- killed while it copies: no damaged file in the shared folder ----------------
settings_for "$E2E_TMP/A" Shared 10
for round in 1 2 3 4 5; do
    start_machine A
    click_control "$WIN_A" $BUTTON_BEGIN_END
    sleep "0.$((RANDOM % 10))"
    kill -KILL "$PID_A"
    wait_exit "$PID_A" 10 || true
done
pair scan a
pair synced
check "after five kills, A's folder holds whole files only, on both sides" eval \
    'only_whole_files "$E2E_TMP/shareA" $ID_A && only_whole_files "$E2E_TMP/shareB" $ID_A'
check "and the engine carried no temporary file of a cut copy" no_leftover "$E2E_TMP/shareB" $ID_A
# The last round's session may have been killed before its copy: the next start copies it.
check "and B's report counts no half-written file" eval \
    '[ "$(count_sessions B Shared office)" -ge 5 ] && ! grep -q . "$E2E_TMP/report-B.err"'

# --- a cloned disk: two machines with one identity ------------------------------
# C is a clone of A on B's side: A's identity, writing into the other engine's folder.
# With B's engine stopped both change the same file; when it starts again the two
# versions meet and Syncthing keeps one and puts the other beside it as a conflict copy.
make_machine C "$ID_A" office-clone "$E2E_TMP/shareB" 620 Shared
cp "$E2E_TMP/A/Shared.velp" "$E2E_TMP/C/Shared.velp"
pair stop b
start_machine A
check "A's start removes what a cut copy left in its own folder" \
    wait_until 10 no_leftover "$E2E_TMP/shareA" $ID_A
start_machine C
click_control "$WIN_A" $BUTTON_BEGIN_END
click_control "$WIN_C" $BUTTON_BEGIN_END
check "both copies written" wait_until 10 eval \
    'cmp -s "$E2E_TMP/A/Shared.velp" "$E2E_TMP/shareA/$ID_A/Shared.velp" &&
     cmp -s "$E2E_TMP/C/Shared.velp" "$E2E_TMP/shareB/$ID_A/Shared.velp"'
pair scan a
pair start b || fail "B's Syncthing did not come back"
check "Syncthing makes a conflict copy in the shared identity's folder" wait_until 30 eval \
    'ls "$E2E_TMP/shareA/$ID_A" "$E2E_TMP/shareB/$ID_A" | grep -q sync-conflict'
# The next save of either sees it.
click_control "$WIN_A" $BUTTON_BEGIN_END
click_control "$WIN_C" $BUTTON_BEGIN_END
check "the program asks about a new identity" wait_titled Confirm 30
import -window root "$SHOT_DIR/shared_folder-conflict.png" 2>/dev/null || true
activate "$TITLED_WIN"
xdotool key Return
renewed() {
    local f
    for f in "$E2E_TMP/A/options.ini" "$E2E_TMP/C/options.ini"; do
        grep -q "^Machine=[0-9a-f]\{16\}$" "$f" && ! grep -q "^Machine=$ID_A$" "$f" && return 0
    done
    return 1
}
check "Yes gives that machine a new identity" wait_until 10 renewed
check "and the conflict copy is left where it was" eval \
    'ls "$E2E_TMP/shareA/$ID_A" "$E2E_TMP/shareB/$ID_A" | grep -q sync-conflict'

pair down
e2e_pass
