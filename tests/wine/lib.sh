# The set-up the end-to-end tests under wine share, over the Xvfb helpers of
# tests/e2e/lib.sh: that desktop and the test's own folders, a wine prefix of the
# test's own made before the program starts (its wine server ended with the test),
# veltrum.exe from the zip, and the program started under wine.
# Sourced by tests/wine/e2e_*.sh.
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

wine_cleanup() { [ -n "${E2E_WINE:-}" ] && wineserver -k 2>/dev/null; true; }

wine_init() {  # wine_init BUILD_DIR NAME: e2e_init's folders and desktop, and the prefix
    command -v wine >/dev/null || { log "FAIL: no wine"; exit 1; }
    # e2e_init wants a program to copy; the Windows one comes later, in its place.
    e2e_init "$(command -v wine)" "$1" "$2"
    rm -f "$APP_DIR/veltrum"

    export WINEPREFIX="$E2E_TMP/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    unset QT_QPA_PLATFORM
    mkdir -p "$WINEPREFIX"
    wineserver -p
    E2E_WINE=1
    # e2e_cleanup ends with the status the script had: hand it on past wine's clean-up.
    trap 'rc=$?; wine_cleanup; (exit "$rc"); e2e_cleanup' EXIT
    wineboot -i >/dev/null 2>&1 || fail "wineboot could not make the prefix"
}

wine_zip_init() {  # wine_zip_init ZIP BUILD_DIR NAME: wine_init, the zip's program in APP_DIR
    [ -f "$1" ] || { log "FAIL: no zip at $1"; exit 1; }
    wine_init "$2" "$3"
    unzip -q "$1" -d "$E2E_TMP/zip"
    cp -r "$E2E_TMP/zip/veltrum/." "$APP_DIR/"
}

# The program to start: the zip's, unless a test points it elsewhere (an install).
WINE_APP=""

start_app() {  # start_app [args...]: APP_PID of the program's wine process
    local exe=${WINE_APP:-$APP_DIR/veltrum.exe}
    APP_RUNS=$((${APP_RUNS:-0} + 1))
    start_bg "veltrum-$APP_RUNS" wine "$exe" "$@"
    APP_PID=$BG_PID
    log "started $exe $* under wine (pid $APP_PID)"
}
