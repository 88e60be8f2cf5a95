#!/usr/bin/env bash
# Draws the larger sizes of the two pictures, ui/icons/{idle,active}-N.png, from
# their scalable sources ui/icons/{idle,active}.svg. The 16 px ones are drawn by
# hand, pixel by pixel, as an outline scaled that far down is a grey smudge; they
# are left alone. Run it after changing an SVG and commit what it writes: the
# build uses the PNGs, so neither it nor the program needs an SVG renderer.
# Needs rsvg-convert (Debian: librsvg2-bin).
set -euo pipefail
icons="$(cd "$(dirname "$0")/../ui/icons" && pwd)"
command -v rsvg-convert >/dev/null ||
    { echo "make-icons.sh: needs rsvg-convert (apt-get install librsvg2-bin)" >&2; exit 1; }
for name in idle active; do
    for size in 22 24 32 48 64; do
        # Opaque, as the 16 px pictures: the white square is part of the picture.
        rsvg-convert -w "$size" -h "$size" -b white "$icons/$name.svg" |
            convert - -alpha off -define png:color-type=2 "$icons/$name-$size.png"
        echo "$icons/$name-$size.png"
    done
done
