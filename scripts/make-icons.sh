#!/usr/bin/env bash
# Draws the larger sizes of the two pictures, ui/icons/{idle,active}-N.png, from
# their scalable sources ui/icons/{idle,active}.svg. The 16 px ones are drawn by
# hand, pixel by pixel, as an outline scaled that far down is a grey smudge; they
# are left alone. Then packs the Windows program icon, ui/icons/veltrum.ico: the
# idle picture at 16 (the hand-drawn one), 24, 32, 48 and 256 px, the largest
# stored as PNG as Windows expects of that size. Run it after changing an SVG and
# commit what it writes: the build uses these files, so neither it nor the program
# needs an SVG renderer.
# Needs rsvg-convert (Debian: librsvg2-bin), ImageMagick's convert and icotool
# (icoutils).
set -euo pipefail
icons="$(cd "$(dirname "$0")/../ui/icons" && pwd)"
for tool in rsvg-convert:librsvg2-bin convert:imagemagick icotool:icoutils; do
    command -v "${tool%%:*}" >/dev/null ||
        { echo "make-icons.sh: needs ${tool%%:*} (apt-get install ${tool#*:})" >&2; exit 1; }
done
draw() {  # draw SVG SIZE PNG
    # Opaque, as the 16 px pictures: the white square is part of the picture.
    rsvg-convert -w "$2" -h "$2" -b white "$1" |
        convert - -alpha off -define png:color-type=2 "$3"
}
for name in idle active; do
    for size in 22 24 32 48 64; do
        draw "$icons/$name.svg" "$size" "$icons/$name-$size.png"
        echo "$icons/$name-$size.png"
    done
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
draw "$icons/idle.svg" 256 "$work/idle-256.png"
icotool -c -o "$icons/veltrum.ico" \
    "$icons/idle-16.png" "$icons/idle-24.png" "$icons/idle-32.png" "$icons/idle-48.png" \
    --raw="$work/idle-256.png"
echo "$icons/veltrum.ico"
