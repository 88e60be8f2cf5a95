# Machines of the shared-folder tests: each a copy of the program in a folder of its own
# with its options (shared folder, identity, label), a settings record and a runtime
# folder of its own, so that several copies run side by side on one display; and the
# two Syncthing instances that carry the shared folder between them.
# Source after lib.sh and e2e_init; REPORT_BIN is the built veltrum-report.

SHARED_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
pair() { python3 "$SHARED_LIB_DIR/syncthing_pair.py" "$E2E_TMP/syncthing" "$@"; }

settings_for() {  # settings_for DIR PROJECT LEFT: LastProject, place, no question on close
    python3 - "$1/settings" "$2" "$3" <<'PY'
import struct, sys
name = sys.argv[2].encode()
with open(sys.argv[1], "wb") as f:
    f.write(struct.pack("<B100s3xiiBBBB", len(name), name, int(sys.argv[3]), 40, 0, 0, 0, 0))
PY
}

make_machine() {  # make_machine NAME ID LABEL SHARE LEFT PROJECT...: opens the first PROJECT
    local name=$1 id=$2 label=$3 share=$4 left=$5
    shift 5
    local dir="$E2E_TMP/$name"
    mkdir -p "$dir" "$E2E_TMP/$name-runtime"
    chmod 700 "$E2E_TMP/$name-runtime"
    cp "$APP_DIR/veltrum" "$dir/veltrum"
    cp "$REPORT_BIN" "$dir/veltrum-report"
    printf '[Away]\nAskWhenAway=0\nAwayMinutes=10\n[Shared]\nFolder=%s\nMachine=%s\nLabel=%s\n' \
        "$share" "$id" "$label" >"$dir/options.ini"
    local p
    for p in "$@"; do : >"$dir/$p.velp"; done
    settings_for "$dir" "$1" "$left"
}

MACHINE_RUNS=0
start_machine() {  # start_machine NAME: PID_<NAME>, WIN_<NAME>
    local name=$1
    start_bg "veltrum-$name-$((++MACHINE_RUNS))" env XDG_RUNTIME_DIR="$E2E_TMP/$name-runtime" \
        "$E2E_TMP/$name/veltrum"
    printf -v "PID_$name" '%s' "$BG_PID"
    wait_main_window "$BG_PID"
    printf -v "WIN_$name" '%s' "$MAIN_WIN"
    log "machine $name runs (pid $BG_PID, window $MAIN_WIN)"
}

# The sessions of a machine's report as CSV lines "project,machine,begin,...".
sessions_of() {  # sessions_of NAME
    "$E2E_TMP/$1/veltrum-report" --sessions --format csv 2>"$E2E_TMP/report-$1.err" | tr -d '\r'
}
count_sessions() {  # count_sessions NAME PROJECT MACHINE
    sessions_of "$1" | awk -F, -v p="$2" -v m="$3" '$1 == p && $2 == m' | wc -l
}
