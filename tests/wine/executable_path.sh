#!/usr/bin/env bash
# The executable's path has its links resolved: the probe, started through a
# linked folder, names the folder it really lies in.
# Usage: executable_path.sh PROBE.exe RUNNER [RUNNER ARGS...]
set -euo pipefail
probe=$1
shift
tmp=$(mktemp -d "${TMPDIR:-/tmp}/veltrum-exepath.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/real"
cp "$probe" "$tmp/real/probe.exe"
ln -s "$tmp/real" "$tmp/linked"
got=$("$@" "$tmp/linked/probe.exe" | tr -d '\r')
want="Z:${tmp//\//\\}\\real\\probe.exe"
echo "started as $tmp/linked/probe.exe, ExecutablePath() = $got"
[ "$got" = "$want" ] || { echo "FAIL: expected $want"; exit 1; }
echo "ok"
