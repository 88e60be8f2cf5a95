#!/usr/bin/env bash
# The setup under wine, on Xvfb with a window manager and a tray host, in a prefix
# of its own: a silent install makes the program's folder, the Start-menu and
# desktop shortcuts, the uninstall entry and the PATH entry; the program started
# from the shortcut's target shows its window and tray icon and counts a session
# into a new project; a second silent install while it counts closes it as its
# close box does (the session saved) and keeps the project; the report tool,
# called by name from a console, prints that session; a silent uninstall closes
# the copy started for the tray, removes the program, shortcuts, uninstall entry,
# PATH entry and Run value, and keeps the project, settings and options.
# Usage: e2e_install.sh SETUP.exe BUILD_DIR [VERSION]
source "$(dirname "$0")/lib.sh"
here=$(cd "$(dirname "$0")" && pwd)
setup=$(realpath "$1")
version=${3:-}
[ -f "$setup" ] || { log "FAIL: no setup at $1"; exit 1; }
wine_init "$2" wine_install

# The folders as Windows names them, and where they are on this side.
win_var() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
local_appdata=$(win_var LOCALAPPDATA)
programs_win="$(win_var APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs"
inst_win="$local_appdata\\Programs\\Veltrum"
inst=$(winepath -u "$inst_win" 2>/dev/null)
start_menu=$(winepath -u "$programs_win\\Veltrum" 2>/dev/null)
desktop=$(winepath -u "$(win_var USERPROFILE)\\Desktop" 2>/dev/null)
log "install folder $inst_win ($inst)"
exe_win="$inst_win\\veltrum.exe"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Veltrum'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'

reg_value() {  # reg_value KEY NAME: the value's data, status 1 when absent
    wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        awk -v n="$2" '$1 == n { $1 = ""; $2 = ""; sub(/^ +/, ""); print; found = 1 } END { exit !found }'
}
has_key() { wine reg query "$1" >/dev/null 2>&1; }
user_path_has_inst() {
    reg_value 'HKCU\Environment' Path | tr ';' '\n' | grep -qixF "$inst_win"
}
shortcut_has() {  # shortcut_has FILE.lnk LINE: the shortcut reads so
    local lines
    lines=$(python3 "$here/read_shortcut.py" "$1") && grep -qxF "$2" <<<"$lines"
}

run_setup() {  # run_setup LOGNAME args...: SETUP_PID
    start_bg "$1" wine "$setup" "${@:2}"
    SETUP_PID=$BG_PID
}
setup_ends_well() {  # setup_ends_well SECONDS: the setup ended with status 0
    wait_exit "$SETUP_PID" "$1" && [ "$EXIT_STATUS" -eq 0 ]
}
# Confirm box of the close, answered Yes as the user would; wine may swap its X
# window while it maps, so it is found again until it goes. Space on the focused
# Yes: the button acts on the key's release, so press and release both reach the
# box. (A Return acts on its press; its release, reaching no window of wine's, was
# seen held down when the next program took the focus, and answered that
# program's box at once.)
answer_confirm() {
    wait_titled Confirm 30 || fail "no \"Confirm\" box for the setup's close request"
    for _ in 1 2 3 4 5; do
        find_titled Confirm || break
        activate "$TITLED_WIN"
        sleep 0.5
        xdotool key space 2>/dev/null || true
        wait_until 2 eval '! find_titled Confirm' && break
    done
}

# The user's own PATH before the install: kept as it is, unexpanded, around ours.
user_path='C:\Tools;%USERPROFILE%\bin'
wine reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$user_path" /f >/dev/null 2>&1 ||
    fail "could not set the user's PATH"

# --- first install, silent, with the desktop shortcut -----------------------------
run_setup setup-1 /S /DESKTOP
check "the silent install ends with status 0" setup_ends_well 60
for f in veltrum.exe veltrum-report.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll \
    platforms/qwindows.dll styles/qwindowsvistastyle.dll libgcc_s_seh-1.dll libstdc++-6.dll \
    libwinpthread-1.dll LICENSE.txt THIRD-PARTY-NOTICES.txt uninstall.exe; do
    [ -f "$inst/$f" ] || fail "no $f in $inst"
done
check "the program, the report tool, the DLLs and the licences are installed" true
menu_lnk="$start_menu/Veltrum.lnk"
check "a Start-menu shortcut Veltrum\\Veltrum.lnk" test -f "$menu_lnk"
check "it starts $exe_win" shortcut_has "$menu_lnk" "target: $exe_win"
check "with the program's own icon" eval 'shortcut_has "$menu_lnk" "icon: $exe_win" &&
    shortcut_has "$menu_lnk" "icon index: 0"'
check "a desktop shortcut to the same program (/DESKTOP)" \
    shortcut_has "$desktop/Veltrum.lnk" "target: $exe_win"
check "uninstall entry: display name" test "$(reg_value "$uninstall_key" DisplayName)" = Veltrum
if [ -n "$version" ]; then
    check "uninstall entry: version $version" \
        test "$(reg_value "$uninstall_key" DisplayVersion)" = "$version"
fi
check "uninstall entry: publisher" test -n "$(reg_value "$uninstall_key" Publisher)"
check "uninstall entry: icon" test "$(reg_value "$uninstall_key" DisplayIcon)" = "$exe_win,0"
size_kb=$(($(reg_value "$uninstall_key" EstimatedSize)))
files_kb=$(du -sk "$inst" | cut -f1)
check "uninstall entry: size $size_kb KB, about the folder's $files_kb KB" \
    eval '((size_kb > files_kb / 2 && size_kb <= files_kb))'
check "uninstall entry: silent uninstall command" \
    test "$(reg_value "$uninstall_key" QuietUninstallString)" = "\"$inst_win\\uninstall.exe\" /S"
check "the install folder is on the user's PATH" user_path_has_inst
check "after the user's own entries, which are kept unexpanded" \
    test "$(reg_value 'HKCU\Environment' Path)" = "$user_path;$inst_win"

# The Start-menu folder as wine's explorer shows it, for a look at the shortcut.
start_bg explorer wine explorer "$programs_win\\Veltrum"
explorer_pid=$BG_PID
if wait_until 15 eval 'xdotool search --onlyvisible --name "Veltrum" >/dev/null 2>&1'; then
    sleep 1
    import -window root "$SHOT_DIR/wine-start-menu.png"
else
    log "wine's explorer showed no window: no screenshot of the Start-menu folder"
fi
kill "$explorer_pid" 2>/dev/null || true
wait_exit "$explorer_pid" 10 || true
wait_until 10 eval '! xdotool search --onlyvisible --name "Veltrum" >/dev/null 2>&1' || true

# --- the program from the shortcut's target: window, tray, a project, a session ----
target=$(python3 "$here/read_shortcut.py" "$menu_lnk")
target=$(sed -n 's/^target: //p' <<<"$target")
WINE_APP=$target
start_app
wait_main_window "$APP_PID"
w=$MAIN_WIN
check "the tray icon docks in the tray host" wait_until 20 tray_icon
velp="$inst/Alpha.velp"
settings="$inst/settings"
activate "$w"
click_control "$w" $BUTTON_NEW
wait_titled "Project name" 10 || fail "no \"Project name\" dialog"
activate "$TITLED_WIN"
xdotool type --delay 30 Alpha
xdotool key Return
check "Alpha.velp created beside the installed program" \
    wait_until 10 eval '[ -f "$velp" ] && [ "$(file_size "$velp")" -eq 0 ]'
wait_until 5 eval '! find_titled "Project name"' || fail "name dialog still open"
click_client "$w" 40 26
check "Begin enabled once Alpha is open" \
    wait_until 5 eval 'lt $(darkest "$w" $(caption_of "$BUTTON_BEGIN_END")) 0.3'
click_control "$w" $BUTTON_BEGIN_END
check "Begin writes one 16-byte session" wait_until 5 eval '[ "$(file_size "$velp")" -eq 16 ]'
check "of length 0 until it is saved again" test "$(f64_at "$velp" 8)" = 0
import -window root "$SHOT_DIR/wine-installed-program.png"

# --- an update while it counts: the setup closes it, the session is saved -------
sleep 2
run_setup setup-2 /S
answer_confirm
check "the running copy ends after Yes" wait_exit "$APP_PID" 20
check "the update ends with status 0" setup_ends_well 60
check "the project is kept, its session saved by the close (length > 0)" \
    eval '[ "$(file_size "$velp")" -eq 16 ] && gt $(f64_at "$velp" 8) 0'
check "the close wrote the 116-byte settings" test "$(file_size "$settings")" -eq 116
check "the program is in place again" test -f "$inst/veltrum.exe"
check "the PATH holds the folder once" \
    test "$(reg_value 'HKCU\Environment' Path | tr ';' '\n' | grep -cixF "$inst_win")" -eq 1
seconds=$(days_to_seconds "$(f64_at "$velp" 8)")

# --- the report tool by name, from a console elsewhere -----------------------------
report=$(wine cmd /c 'cd /d C:\ && veltrum-report --sessions --format csv' 2>"$E2E_TMP/report.err" |
    tr -d '\r') || true
log "veltrum-report printed: $report"
check "veltrum-report, called by name, prints the Alpha session" \
    eval 'grep -qE "^Alpha,[0-9T:+-]+,[0-9T:+-]+,[0-9]+,[0-9.]+," <<<"$report"'
# The exact seconds (the fifth field; the fourth is whole seconds).
reported=$(grep "^Alpha," <<<"$report" | cut -d, -f5)
check "with the length the close saved ($reported s, the file's $seconds s)" \
    between "$reported" "$(awk -v s="$seconds" 'BEGIN { print s - 0.01 }')" \
    "$(awk -v s="$seconds" 'BEGIN { print s + 0.01 }')"

# Its PDF writer, a module beside it that draws on Qt's offscreen platform.
wine cmd /c 'cd /d C:\ && veltrum-report --format pdf --output C:\timesheet.pdf' \
    >"$E2E_TMP/report-pdf.log" 2>&1 || true
pdf=$(winepath -u 'C:\timesheet.pdf' 2>/dev/null)
check "veltrum-report by name writes a timesheet PDF" \
    eval '[ -s "$pdf" ] && [ "$(head -c 5 "$pdf")" = "%PDF-" ]'

# --- a copy started for the tray, with autostart on, then the uninstall ------------
# "Run on startup" set as the settings dialog stores it: the close then writes the
# Run value, which the uninstall must take away after that close.
printf '\001' | dd of="$settings" bs=1 seek=114 conv=notrunc status=none
: >"$inst/options.ini"
# The closed copy's icon gone first, so that the one that docks is the new copy's.
wait_until 10 eval '! tray_icon' || fail "the closed copy's tray icon stays"
start_app tray
check "started for the tray: the icon docks, no window" wait_until 20 tray_icon
stays_false 2 visible_main_window "$APP_PID" || fail "a window showed for a start with tray"
start_bg uninstall wine "$inst/uninstall.exe" /S
answer_confirm
check "the copy in the tray ends after Yes" wait_exit "$APP_PID" 20
# The uninstaller goes on in a copy of itself: wait for what it removes.
check "the program's files are removed" wait_until 30 eval '[ ! -e "$inst/veltrum.exe" ] &&
    [ ! -e "$inst/uninstall.exe" ] && [ ! -e "$inst/Qt6Core.dll" ] && [ ! -e "$inst/platforms" ]'
check "the uninstall entry is removed" wait_until 10 eval '! has_key "$uninstall_key"'
check "the Start-menu folder and the desktop shortcut are removed" \
    eval '[ ! -e "$start_menu" ] && [ ! -e "$desktop/Veltrum.lnk" ]'
check "the Run value is removed" eval '! reg_value "$run_key" Veltrum >/dev/null'
check "the PATH entry is removed" eval '! user_path_has_inst'
check "and the user's PATH is as it was" test "$(reg_value 'HKCU\Environment' Path)" = "$user_path"
check "the project is kept, whole" eval '[ "$(file_size "$velp")" -eq 16 ] && gt $(f64_at "$velp" 8) 0'
check "settings and options.ini are kept" test -f "$settings" -a -f "$inst/options.ini"
check "and nothing else is left" test "$(listing "$inst")" = "Alpha.velp options.ini settings "
e2e_pass
