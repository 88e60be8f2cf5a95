#!/usr/bin/env bash
# veltrum-report.exe with a folder and a project whose names are not ASCII (nor in
# any ANSI code page), in its own folder, given by --dir, and deeper than MAX_PATH:
# the arguments arrive whole, the files are found, the output is UTF-8.
# Usage: report_tool.sh TOOL.exe RUNNER [RUNNER ARGS...]
set -euo pipefail
tool=$1
shift
# Wine takes the arguments and the paths of Linux in the locale's encoding.
export LC_ALL=C.UTF-8 LANG=C.UTF-8 TZ=UTC
tmp=$(mktemp -d "${TMPDIR:-/tmp}/veltrum-report-win.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

name='Café ☕ 東京'
folder="$tmp/Zeit Ünïcødé 時間"
long="$folder"
while [ ${#long} -lt 300 ]; do long="$long/ordner-überlang-$(( ${#long} % 97 ))"; done
mkdir -p "$folder" "$long"
# One session: 2026-12-21 09:00 for an hour and a half (little-endian doubles).
python3 - "$folder/$name.velp" "$long/$name.velp" <<'PY'
import struct, sys, datetime
day = (datetime.date(2026, 12, 21) - datetime.date(1899, 12, 30)).days
for path in sys.argv[1:]:
    with open(path, "wb") as f:
        f.write(struct.pack("<dd", day + 9 / 24, 1.5 / 24))
PY
cp "$tool" "$folder/veltrum-report.exe"
windows() { local p="Z:${1//\//\\}"; printf '%s' "$p"; }
# wine runs in UTC here: the offset is +00:00; no note, so the last field is empty.
want_csv="$name,2026-12-21T09:00:00+00:00,2026-12-21T10:30:00+00:00,5400,5400.000,1h 30m 0s,"
fail=0
check() {
    local what=$1 want=$2
    shift 2
    local got status=0
    got=$("$@" 2>"$tmp/err" | tr -d '\r') || status=$?
    if [ "$status" -ne 0 ] || ! grep -qxF -- "$want" <<<"$got"; then
        echo "FAIL $what: status $status, output:"
        printf '%s\n' "$got"
        cat "$tmp/err"
        fail=1
    else
        echo "ok   $what"
    fi
}
check "its own folder, no --dir" "Total 1h 30m 0s  $name" "$@" "$folder/veltrum-report.exe"
check "--dir and --project" "$want_csv" \
    "$@" "$tool" --dir "$(windows "$folder")" --project "$name" --sessions --format csv
check "--dir=, a folder of ${#long} characters" "$want_csv" \
    "$@" "$tool" "--dir=$(windows "$long")" "--project=$name" --sessions --format csv
# CSV ends its lines with CRLF itself: they reach a file as they are, never doubled.
"$@" "$tool" --dir "$(windows "$folder")" --sessions --format csv >"$tmp/out.csv" 2>/dev/null
if python3 -c 'import sys; b = open(sys.argv[1], "rb").read(); sys.exit(not (b.count(b"\r\n") == 2 and b.count(b"\r") == 2 and b.count(b"\n") == 2))' "$tmp/out.csv"; then
    echo "ok   CSV's CRLF line ends as written"
else
    echo "FAIL CSV's line ends:"
    od -c "$tmp/out.csv" | head
    fail=1
fi
# A folder that is not there: status 4, the folder named, the system's reason below.
status=0
"$@" "$tool" --dir "$(windows "$folder/fehlt")" >/dev/null 2>"$tmp/err" || status=$?
if [ "$status" -eq 4 ] && grep -qF "cannot read the folder" "$tmp/err" &&
    [ "$(wc -l <"$tmp/err")" -eq 2 ]; then
    echo "ok   a missing folder: $(tr -d '\r' <"$tmp/err" | tail -1)"
else
    echo "FAIL a missing folder: status $status"
    cat "$tmp/err"
    fail=1
fi
exit $fail
