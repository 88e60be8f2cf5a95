#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the layout the program
# and the desktop rely on: the executable in a folder of its own with a link in
# bin/, the desktop entry, and both pictures in the icon theme at every drawn
# size and as scalable images, under the name the entry gives.
# Usage: install_layout.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
src=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/veltrum-install.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/prefix with space"

failures=0
check() {  # check "what" command...
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}

cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 ||
    { cat "$tmp/install.log"; echo "FAIL: cmake --install"; exit 1; }

app="$prefix/share/veltrum/veltrum"
entry="$prefix/share/applications/veltrum.desktop"
check "the executable" test -x "$app"
check "the link in bin/ leads to it" test "$(readlink -f "$prefix/bin/veltrum")" = "$(readlink -f "$app")"
check "the desktop entry" test -f "$entry"

# The launcher's and the taskbar's actions, each a command to the running copy.
check "the entry lists its actions" grep -qx 'Actions=Begin;Pause;End;Report;' "$entry"
for pair in Begin:begin Pause:pause End:end Report:report; do
    exec_line=$(awk -v section="[Desktop Action ${pair%%:*}]" \
        '$0 == section { inside = 1; next } /^\[/ { inside = 0 } inside && /^Exec=/' "$entry")
    check "the ${pair%%:*} action runs veltrum ${pair#*:}" \
        test "$exec_line" = "Exec=\"$app\" ${pair#*:}"
done
if command -v desktop-file-validate >/dev/null; then
    check "the entry is a valid desktop entry" desktop-file-validate "$entry"
fi

icon=$(sed -n 's/^Icon=//p' "$entry")
check "the entry names an icon by theme name, not a path" \
    eval '[ -n "$icon" ] && [ "${icon#*/}" = "$icon" ]'
theme="$prefix/share/icons/hicolor"
for size in 16 22 24 32 48 64; do
    for pair in "idle:$icon" "active:$icon-active"; do
        picture=${pair%%:*}
        name=${pair#*:}
        check "$name at ${size} px is the drawn $picture picture" \
            cmp -s "$src/ui/icons/$picture-$size.png" "$theme/${size}x${size}/apps/$name.png"
    done
done
check "$icon as a scalable image" cmp -s "$src/ui/icons/idle.svg" "$theme/scalable/apps/$icon.svg"
check "$icon-active as a scalable image" \
    cmp -s "$src/ui/icons/active.svg" "$theme/scalable/apps/$icon-active.svg"
check "nothing but PNGs in the sized folders, SVGs in the scalable one" \
    test -z "$(find "$theme" -type f ! -path '*/scalable/*' ! -name '*.png' -o -type f -path '*/scalable/*' ! -name '*.svg')"

((failures == 0)) || { echo "$failures failed"; exit 1; }
echo "PASS"
