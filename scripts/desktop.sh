# A virtual X desktop for scripts/run.sh and the end-to-end tests: Xvfb, the
# window manager openbox and the tray host trayer. Each piece is started only
# once the one before it is ready, and started again, a bounded number of times,
# when it ends or does not become ready in time.
#
#   source scripts/desktop.sh
#   desktop_start DIR PROBE   # DIR: folder for the logs; PROBE: vel-desktop-ready
#   ...                       # DISPLAY is exported, DESKTOP_PIDS holds the three
#   desktop_stop
#
# desktop_start returns 1 after saying on stderr which piece did not start and
# where its log is; whatever it had started is then ended again.
#
# "Ready" means what a client needs, not that a process exists:
# - Xvfb has written its display number (-displayfd) and answers xdpyinfo; it runs
#   with -noreset, as otherwise the end of its last client resets it and the next
#   one to connect may be turned away.
# - openbox has run its --startup command, which it does once it manages windows,
#   and its _NET_SUPPORTING_WM_CHECK window is valid. The property alone is set
#   early: a window mapped before openbox is through with its start stays unmapped.
# - trayer owns the _NET_SYSTEM_TRAY_S<screen> selection (what a tray icon looks
#   for) and its panel window is mapped.

DESKTOP_TRIES=${DESKTOP_TRIES:-3}  # attempts per piece
DESKTOP_WAIT=${DESKTOP_WAIT:-15}   # seconds per attempt
DESKTOP_SCREEN=${DESKTOP_SCREEN:-1280x1024x24}
DESKTOP_PIDS=()

_desktop_say() { echo "desktop: $*" >&2; }

# True while the process runs (a child that ended but was not yet reaped is a
# zombie, which kill -0 still finds).
_desktop_alive() {
    local state
    state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1) || return 1
    [ -n "$state" ] && [ "$state" != Z ]
}

_desktop_end() {
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

# Polls the command until it succeeds (0), the process PID ends (2) or the time
# runs out (1).
_desktop_wait() {  # _desktop_wait SECONDS PID command...
    local pid=$2
    local deadline=$(($(date +%s%N) + $1 * 1000000000))
    shift 2
    until "$@" >/dev/null 2>&1; do
        _desktop_alive "$pid" || return 2
        (($(date +%s%N) < deadline)) || return 1
        sleep 0.1
    done
}

_desktop_why() {  # _desktop_why STATUS: words for a _desktop_wait status
    if [ "$1" -eq 2 ]; then echo "it ended"; else echo "not ready after ${DESKTOP_WAIT} s"; fi
}

# Quoted for the shell-like parsing of openbox's --startup command.
_desktop_quote() { printf "'%s'" "${1//\'/\'\\\'\'}"; }

_desktop_display_answers() {
    [ -s "$1" ] && DISPLAY=":$(head -n 1 "$1")" xdpyinfo
}

_desktop_wm_ready() {  # _desktop_wm_ready MARKER PROBE
    [ -e "$1" ] && "$2" wm
}

_desktop_tray_ready() {  # _desktop_tray_ready PROBE
    "$1" tray && xdotool search --onlyvisible --class trayer | grep -q .
}

desktop_start() {  # desktop_start DIR PROBE
    local dir=$1 probe=$2
    local try pid status
    if [ ! -x "$probe" ]; then
        _desktop_say "no readiness probe at $probe (it is built with the program)"
        return 1
    fi
    mkdir -p "$dir"
    DESKTOP_PIDS=()

    local dfile="$dir/display"
    for ((try = 1; ; try++)); do
        : >"$dfile"
        Xvfb -displayfd 3 -screen 0 "$DESKTOP_SCREEN" -dpi 96 -nolisten tcp -noreset \
            3>"$dfile" >>"$dir/xvfb.log" 2>&1 &
        pid=$!
        status=0
        _desktop_wait "$DESKTOP_WAIT" "$pid" _desktop_display_answers "$dfile" || status=$?
        ((status == 0)) && break
        _desktop_end "$pid"
        _desktop_say "Xvfb: $(_desktop_why "$status") (attempt $try of $DESKTOP_TRIES)"
        if ((try >= DESKTOP_TRIES)); then
            _desktop_say "Xvfb did not start; see $dir/xvfb.log"
            return 1
        fi
    done
    DESKTOP_PIDS+=("$pid")
    export DISPLAY=":$(head -n 1 "$dfile")"

    local marker="$dir/openbox-ready"
    for ((try = 1; ; try++)); do
        rm -f "$marker"
        openbox --sm-disable --startup "touch $(_desktop_quote "$marker")" \
            >>"$dir/openbox.log" 2>&1 &
        pid=$!
        status=0
        _desktop_wait "$DESKTOP_WAIT" "$pid" _desktop_wm_ready "$marker" "$probe" || status=$?
        ((status == 0)) && break
        _desktop_end "$pid"
        _desktop_say "openbox: $(_desktop_why "$status") (attempt $try of $DESKTOP_TRIES)"
        if ((try >= DESKTOP_TRIES)); then
            _desktop_say "the window manager did not start; see $dir/openbox.log"
            desktop_stop
            return 1
        fi
    done
    DESKTOP_PIDS+=("$pid")

    for ((try = 1; ; try++)); do
        trayer --edge top --align right --widthtype pixel --width 100 --height 24 \
            >>"$dir/trayer.log" 2>&1 &
        pid=$!
        status=0
        _desktop_wait "$DESKTOP_WAIT" "$pid" _desktop_tray_ready "$probe" || status=$?
        ((status == 0)) && break
        _desktop_end "$pid"
        _desktop_say "trayer: $(_desktop_why "$status") (attempt $try of $DESKTOP_TRIES)"
        if ((try >= DESKTOP_TRIES)); then
            _desktop_say "the tray host did not start; see $dir/trayer.log"
            desktop_stop
            return 1
        fi
    done
    DESKTOP_PIDS+=("$pid")
}

# Ends what desktop_start started, the last first.
desktop_stop() {
    local i
    for ((i = ${#DESKTOP_PIDS[@]} - 1; i >= 0; i--)); do _desktop_end "${DESKTOP_PIDS[i]}"; done
    DESKTOP_PIDS=()
}
