#!/usr/bin/env bash
# The virtual desktop's start (scripts/desktop.sh) waits for each piece to be
# ready and starts a piece again when it ends or hangs, a bounded number of
# times; when it gives up it says which piece and leaves nothing running.
# Stand-ins on PATH make the first starts of one piece fail, then hand over to
# the real program.
# Usage: desktop_start.sh VELTRUM_BINARY BUILD_DIR
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" desktop_start nodesktop

probe="$E2E_BUILD/vel-desktop-ready"
shims="$E2E_TMP/shims"
mkdir -p "$shims"

# A stand-in for PROGRAM: its first FAILS starts either end at once ("exit") or
# hang without ever opening a window ("hang"); later ones are the real program.
# Every start writes its pid to $E2E_TMP/started-PROGRAM.
make_shim() {  # make_shim PROGRAM FAILS exit|hang
    local real
    real=$(command -v "$1")
    cat >"$shims/$1" <<EOF
#!/bin/bash
echo \$\$ >>"$E2E_TMP/started-$1"
n=\$(wc -l <"$E2E_TMP/started-$1")
if [ "\$n" -le $2 ]; then
    [ "$3" = hang ] && exec sleep 600
    echo "stand-in: cannot open display" >&2
    exit 1
fi
exec "$real" "\$@"
EOF
    chmod +x "$shims/$1"
}

says_ready() { "$probe" "$1" >/dev/null; }  # says_ready wm|tray

starts() { [ -f "$E2E_TMP/started-$1" ] && wc -l <"$E2E_TMP/started-$1" || echo 0; }

no_started_process_runs() {
    local f pid
    for f in "$E2E_TMP"/started-*; do
        [ -f "$f" ] || continue
        while read -r pid; do
            if _desktop_alive "$pid"; then
                log "still running: pid $pid from $(basename "$f")"
                return 1
            fi
        done <"$f"
    done
}

# piece | its failing starts | how they fail | the start succeeds | starts of it | message
cases=(
    "none    0 exit yes 1 -"
    "Xvfb    1 exit yes 2 -"
    "openbox 2 exit yes 3 -"
    "openbox 1 hang yes 2 -"
    "trayer  1 hang yes 2 -"
    "trayer  2 exit yes 3 -"
    "Xvfb    3 exit no  3 Xvfb did not start"
    "openbox 3 exit no  3 the window manager did not start"
    "trayer  3 hang no  3 the tray host did not start"
)

export DESKTOP_WAIT=3 DESKTOP_TRIES=3
base_path=$PATH
for row in "${cases[@]}"; do
    read -r piece fails how ok expected message <<<"$row"
    rm -f "$shims"/* "$E2E_TMP"/started-*
    for p in Xvfb openbox trayer; do
        if [ "$p" = "$piece" ]; then make_shim "$p" "$fails" "$how"; else make_shim "$p" 0 exit; fi
    done
    what="$piece failing $fails× ($how)"
    logs="$E2E_TMP/logs-$piece-$fails-$how"
    err="$logs.err"
    unset DISPLAY
    status=0
    PATH="$shims:$base_path" desktop_start "$logs" "$probe" 2>"$err" || status=$?
    E2E_PIDS+=("${DESKTOP_PIDS[@]}")
    if [ "$ok" = yes ]; then
        check "$what: the desktop starts" test "$status" -eq 0
        check "$what: a window manager runs" says_ready wm
        check "$what: a tray host owns the tray selection" says_ready tray
        check "$what: the tray's panel is mapped" tray_host_window
        check "$what: one of each is kept" test "${#DESKTOP_PIDS[@]}" -eq 3
        desktop_stop
    else
        check "$what: the start gives up" test "$status" -ne 0
        check "$what: and says why" grep -qF "$message" "$err"
    fi
    if [ "$piece" != none ]; then
        check "$what: $piece was started $expected times" test "$(starts "$piece")" -eq "$expected"
    fi
    check "$what: nothing it started runs on" no_started_process_runs
done

# The probe tells a manager or a tray that ended from one that runs.
PATH="$base_path" desktop_start "$E2E_TMP/logs-probe" "$probe" 2>"$E2E_TMP/probe.err" ||
    fail "the desktop did not start: $(cat "$E2E_TMP/probe.err")"
E2E_PIDS+=("${DESKTOP_PIDS[@]}")
check "the manager is named" test "$("$probe" wm)" = Openbox
_desktop_end "${DESKTOP_PIDS[2]}"
check "once the tray host ended no tray is seen" wait_until 5 eval '! says_ready tray'
check "the manager is still seen" says_ready wm
_desktop_end "${DESKTOP_PIDS[1]}"
check "once the manager ended none is seen" wait_until 5 eval '! says_ready wm'
desktop_stop
env -u DISPLAY "$probe" wm 2>/dev/null && status=0 || status=$?
check "without a display the answer is neither yes nor no" test "$status" -eq 2

e2e_pass
