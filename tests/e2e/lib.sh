# Shared pieces of the end-to-end tests: a private X display with a window
# manager and a tray host, the program copied into a temporary folder, and the
# means to click it, look at it and read the files it writes.
#
# A test script sources this file and calls `e2e_init BINARY BUILD_DIR NAME`.
# Everything it starts is ended by the EXIT trap; the temporary folder is
# removed when the test passes and kept (its path printed) when it fails.

set -euo pipefail

# Size of the main window's client area below the menu bar.
readonly CLIENT_HEIGHT=313
readonly COMPACT_WIDTH=245
readonly FULL_WIDTH=489
readonly SCREEN_W=1280
readonly SCREEN_H=1024

E2E_PIDS=()
E2E_OK=0

log() { printf '[%s] %s\n' "$(date +%T.%3N)" "$*" >&2; }

fail() {
    log "FAIL: $*"
    if [ -n "${DISPLAY:-}" ] && [ -n "${SHOT_DIR:-}" ]; then
        import -window root "$SHOT_DIR/$E2E_NAME-failure.png" 2>/dev/null &&
            log "screen at the failure: $SHOT_DIR/$E2E_NAME-failure.png"
    fi
    exit 1
}

check() {  # check "what" command...
    local what=$1
    shift
    "$@" || fail "$what"
    log "ok: $what"
}

e2e_cleanup() {
    local rc=$?
    local i
    for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
        kill "${E2E_PIDS[i]}" 2>/dev/null || true
    done
    for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
        wait "${E2E_PIDS[i]}" 2>/dev/null || true
    done
    if [ -n "${E2E_TMP:-}" ]; then
        for f in "$E2E_TMP"/*.log; do
            [ -s "$f" ] || continue
            if ((E2E_OK == 0)); then
                log "--- $(basename "$f")"
                tail -n 30 "$f" >&2
            fi
        done
        if ((E2E_OK)); then
            rm -rf "$E2E_TMP"
        else
            log "files kept in $E2E_TMP"
        fi
    fi
    exit "$rc"
}

e2e_pass() {
    E2E_OK=1
    log "PASS: $E2E_NAME"
}

# Polls a command until it succeeds or the time (seconds) runs out.
wait_until() {  # wait_until SECONDS command...
    local limit=$1
    shift
    local deadline=$(($(date +%s%N) + limit * 1000000000))
    until "$@"; do
        (($(date +%s%N) < deadline)) || return 1
        sleep 0.1
    done
}

# True when the command stays false for the whole time given.
stays_false() {  # stays_false SECONDS command...
    local limit=$1
    shift
    local deadline=$(($(date +%s%N) + limit * 1000000000))
    while (($(date +%s%N) < deadline)); do
        if "$@"; then return 1; fi
        sleep 0.1
    done
}

require_tools() {
    local missing=()
    local t
    for t in Xvfb xdpyinfo openbox wmctrl trayer xdotool xwininfo xprop import convert od stat cmp awk; do
        command -v "$t" >/dev/null || missing+=("$t")
    done
    ((${#missing[@]} == 0)) || fail "missing tools: ${missing[*]} (scripts/setup.sh installs them)"
}

start_bg() {  # start_bg LOGNAME command...: runs in the background, pid in BG_PID
    local name=$1
    shift
    "$@" >"$E2E_TMP/$name.log" 2>&1 &
    BG_PID=$!
    E2E_PIDS+=("$BG_PID")
}

# The virtual desktop, started the same way as by scripts/run.sh.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/desktop.sh"

# Starts Xvfb on a free display (it picks the number itself), the window
# manager and the tray host, each once the one before is ready.
start_desktop() {
    DESKTOP_SCREEN="${SCREEN_W}x${SCREEN_H}x24" desktop_start "$E2E_TMP" "$E2E_BUILD/vel-desktop-ready" ||
        fail "the virtual desktop did not start"
    E2E_PIDS+=("${DESKTOP_PIDS[@]}")
    log "display $DISPLAY"
}

tray_host_window() {
    xdotool search --onlyvisible --class trayer 2>/dev/null | head -n 1 | grep .
}

e2e_init() {  # e2e_init BINARY BUILD_DIR NAME [nodesktop]
    local bin=$1
    E2E_BUILD=$2
    E2E_NAME=$3
    [ -x "$bin" ] || { log "FAIL: no program at $bin"; exit 1; }
    SHOT_DIR="$E2E_BUILD/screenshots"
    mkdir -p "$SHOT_DIR"
    E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/veltrum-e2e.XXXXXX")
    trap e2e_cleanup EXIT
    trap 'exit 130' INT TERM
    require_tools

    APP_DIR="$E2E_TMP/app"
    mkdir -p "$APP_DIR" "$E2E_TMP/runtime" "$E2E_TMP/config" "$E2E_TMP/home"
    chmod 700 "$E2E_TMP/runtime"
    cp "$bin" "$APP_DIR/veltrum"

    # The program sees only this test's folders; without a session bus Qt's tray
    # icon embeds itself in the XEmbed tray host.
    export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
    export XDG_CONFIG_HOME="$E2E_TMP/config"
    export HOME="$E2E_TMP/home"
    export QT_QPA_PLATFORM=xcb
    export LC_ALL=C.UTF-8
    unset DBUS_SESSION_BUS_ADDRESS QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS \
        QT_FONT_DPI QT_STYLE_OVERRIDE SESSION_MANAGER

    [ "${4:-}" = nodesktop ] || start_desktop
}

# --- the program ------------------------------------------------------------

start_app() {  # start_app [args...]: APP_PID; each start gets its own log
    APP_RUNS=$((${APP_RUNS:-0} + 1))
    start_bg "veltrum-$APP_RUNS" "$APP_DIR/veltrum" "$@"
    APP_PID=$BG_PID
    log "started veltrum $* (pid $APP_PID)"
}

alive() { kill -0 "$1" 2>/dev/null; }

# Waits for the process to end; its exit status goes to EXIT_STATUS.
wait_exit() {  # wait_exit PID SECONDS
    local pid=$1
    wait_until "$2" eval '! alive '"$pid" || return 1
    EXIT_STATUS=0
    wait "$pid" 2>/dev/null || EXIT_STATUS=$?
}

# The program's visible main window: titled exactly "Veltrum", owned by the
# process, at least the compact width (the tray icon's window is small).
main_window_of() {  # main_window_of PID
    local id
    for id in $(xdotool search --all --onlyvisible --pid "$1" --name '^Veltrum$' 2>/dev/null); do
        win_geometry "$id" 2>/dev/null || continue
        [ "$WIN_TITLE" = "Veltrum" ] && ((WIN_W >= 200)) && { echo "$id"; return 0; }
    done
    return 1
}

# True once two looks in a row find the window in the same place and size.
geometry_settled() {
    win_geometry "$MAIN_WIN" || return 1
    local now="$FRAME_X,$FRAME_Y,$WIN_W,$WIN_H"
    [ "$now" = "$SETTLE_LAST" ] && return 0
    SETTLE_LAST=$now
    return 1
}

wait_main_window() {  # wait_main_window PID: MAIN_WIN
    wait_until 20 main_window_of "$1" >/dev/null || fail "no main window of pid $1"
    MAIN_WIN=$(main_window_of "$1")
    # Let the window manager finish placing it before anything is measured.
    SETTLE_LAST=""
    wait_until 5 geometry_settled || true
    win_geometry "$MAIN_WIN"
}

# Geometry of a client window: WIN_X/WIN_Y (absolute, client area), WIN_W/WIN_H,
# and FRAME_X/FRAME_Y/FRAME_W/FRAME_H of the window manager's frame around it.
win_geometry() {  # win_geometry WINDOW
    local info
    info=$(xwininfo -id "$1") || return 1
    WIN_TITLE=$(sed -n 's/^xwininfo: Window id: [^ ]* "\(.*\)"$/\1/p' <<<"$info")
    WIN_X=$(awk -F: '/Absolute upper-left X/ {print $2+0}' <<<"$info")
    WIN_Y=$(awk -F: '/Absolute upper-left Y/ {print $2+0}' <<<"$info")
    WIN_W=$(awk -F: '/^ *Width:/ {print $2+0}' <<<"$info")
    WIN_H=$(awk -F: '/^ *Height:/ {print $2+0}' <<<"$info")
    local ext
    ext=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ' ')
    local l=0 r=0 t=0 b=0
    [ -n "$ext" ] && IFS=, read -r l r t b <<<"$ext"
    FRAME_X=$((WIN_X - l))
    FRAME_Y=$((WIN_Y - t))
    FRAME_W=$((WIN_W + l + r))
    FRAME_H=$((WIN_H + t + b))
}

# Height of the menu bar above the client area.
menu_height() {  # menu_height WINDOW
    win_geometry "$1"
    echo $((WIN_H - CLIENT_HEIGHT))
}

# Clicks at a point given in client pixels (below the menu bar).
click_client() {  # click_client WINDOW X Y
    local off
    off=$(menu_height "$1")
    xdotool mousemove --window "$1" "$2" $(($3 + off)) click 1
}

# Clicks the middle of a control given by its client rectangle.
click_control() {  # click_control WINDOW LEFT TOP WIDTH HEIGHT
    click_client "$1" $(($2 + $4 / 2)) $(($3 + $5 / 2))
}

activate() { timeout 10 xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true; }

# The first visible window with this exact title (xdotool matches without
# regard to case, so the title is compared again).
find_titled() {  # find_titled TITLE: TITLED_WIN
    local id
    for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
        win_geometry "$id" 2>/dev/null || continue
        [ "$WIN_TITLE" = "$1" ] && { TITLED_WIN=$id; return 0; }
    done
    return 1
}

wait_titled() { wait_until "$2" find_titled "$1"; }  # wait_titled TITLE SECONDS

visible_main_window() { main_window_of "$1" >/dev/null; }

# Asks the window manager to close the window, as its close box does, and
# answers the "Confirm" box with Enter (its default button is Yes).
close_and_confirm() {  # close_and_confirm WINDOW
    wmctrl -i -c "$1"
    wait_titled Confirm 10 || fail "no \"Confirm\" box after closing"
    activate "$TITLED_WIN"
    xdotool key Return
}

# --- the tray icon ----------------------------------------------------------

# The client window embedded in the tray host: the only one with a WM_CLASS
# below trayer's windows. ICON_WIN, ICON_W, ICON_H.
tray_icon() {
    local host line
    for host in $(xdotool search --class trayer 2>/dev/null); do
        line=$(xwininfo -tree -id "$host" 2>/dev/null | grep -E '^ +0x[0-9a-f]+ .*: \("' | head -n 1) ||
            continue
        [ -n "$line" ] || continue
        ICON_WIN=$(awk '{print $1}' <<<"$line")
        local size
        size=$(grep -oE '[0-9]+x[0-9]+\+' <<<"$line" | head -n 1 | tr -d +)
        ICON_W=${size%x*}
        ICON_H=${size#*x}
        return 0
    done
    return 1
}

# Two clicks closer than the double-click time make a double click, which the
# icon ignores, so a click follows the one before it by at least a second.
click_tray_icon() {
    wait_until 20 tray_icon || fail "no tray icon in the tray host"
    local gap=$(($(date +%s%N) - ${LAST_TRAY_CLICK:-0}))
    ((gap >= 1000000000)) || sleep "0.$(printf '%09d' $((1000000000 - gap)))"
    LAST_TRAY_CLICK=$(date +%s%N)
    xdotool mousemove --window "$ICON_WIN" $((ICON_W / 2)) $((ICON_H / 2)) click 1
}

# --- looking at the window --------------------------------------------------

# Grabs the window's client area to a file.
grab() {  # grab WINDOW FILE
    import -window "$1" "$2"
}

# A client rectangle of a grab, in the grab's pixels (menu bar added).
crop_arg() {  # crop_arg WINDOW LEFT TOP WIDTH HEIGHT
    local off
    off=$(menu_height "$1")
    echo "${4}x${5}+${2}+$(($3 + off))"
}

# Darkest grey level (0 black .. 1 white) inside a client rectangle: text drawn
# enabled is black, disabled text is a light grey.
darkest() {  # darkest WINDOW LEFT TOP WIDTH HEIGHT
    local f="$E2E_TMP/grab.png"
    grab "$1" "$f"
    convert "$f" -crop "$(crop_arg "$@")" +repage -colorspace gray -format '%[fx:minima]' info:
}

# Mean colour saturation inside a client rectangle: a selected list row is
# filled with the highlight colour, an unselected one is black on white.
saturation() {  # saturation WINDOW LEFT TOP WIDTH HEIGHT
    local f="$E2E_TMP/grab.png"
    grab "$1" "$f"
    convert "$f" -crop "$(crop_arg "$@")" +repage -colorspace HSL -channel G -separate \
        -format '%[fx:mean]' info:
}

lt() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
gt() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
between() { awk -v a="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(a >= lo && a <= hi) }'; }

# --- files ------------------------------------------------------------------

file_size() { stat -c %s "$1"; }
# Identity of a file's content on disk: inode, size and change time.
file_stamp() { stat -c '%i %s %z' "$1"; }

u8_at() { od -A n -t u1 -j "$2" -N 1 "$1" | tr -d ' '; }
i32_at() { od -A n -t d4 --endian=little -j "$2" -N 4 "$1" | tr -d ' '; }
f64_at() { od -A n -t f8 --endian=little -j "$2" -N 8 "$1" | tr -d ' '; }
chars_at() { dd if="$1" bs=1 skip="$2" count="$3" status=none; }

# The local wall clock as days since 1899-12-30, like the project files.
now_days() {
    local local_as_utc
    local_as_utc=$(date -u -d "$(date '+%Y-%m-%d %H:%M:%S')" +%s)
    awk -v s="$local_as_utc" -v ns="$(date +%N)" 'BEGIN { printf "%.9f", (s + ns / 1e9) / 86400 + 25569 }'
}

days_to_seconds() { awk -v d="$1" 'BEGIN { printf "%.3f", d * 86400 }'; }

listing() { (cd "$1" && ls -A | sort | tr '\n' ' '); }

# Client rectangles of the main window's controls.
readonly PROJECT_ROW0="8 23 200 8"   # inside the first row of ProjectList
readonly PROJECT_LIST_INNER="8 24 229 109"
readonly BUTTON_NEW="4 144 77 25"
readonly BUTTON_BEGIN_END="4 184 117 25"
readonly BUTTON_PAUSE="124 184 117 25"
readonly BUTTON_MORE_LESS="124 284 117 25"

# The caption area of a button: the rectangle less its border.
caption_of() {  # caption_of "L T W H"
    local l t w h
    read -r l t w h <<<"$1"
    echo "$((l + 4)) $((t + 4)) $((w - 8)) $((h - 8))"
}
