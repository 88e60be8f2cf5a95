#!/usr/bin/env bash
# Runs a Windows program of the build under wine: headless, quiet, with the given
# folders of DLLs (Qt, the mingw runtime) on its PATH.
#
#   run.sh [--dlls <dir>:<dir>...] <program.exe> [arguments]
#
# WINEPREFIX comes from the caller (scripts/test-windows.sh makes a fresh one per
# run); without one, a private prefix in the build folder is used so that ~/.wine
# is never touched.
set -euo pipefail
dlls=""
if [ "${1:-}" = "--dlls" ]; then
    dlls=$2
    shift 2
fi
program=$1
shift
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installer dialogs when a prefix is made.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [ -z "${WINEPREFIX:-}" ]; then
    export WINEPREFIX="${VEL_WINE_FALLBACK_PREFIX:-$(cd "$(dirname "$program")" && pwd)/wine-prefix}"
fi
winepath=""
IFS=: read -r -a dirs <<<"$dlls"
for d in "${dirs[@]}"; do
    [ -n "$d" ] || continue
    winepath+="${winepath:+;}Z:${d//\//\\}"
done
if [ -n "$winepath" ]; then
    export WINEPATH="$winepath${WINEPATH:+;$WINEPATH}"
fi
exec wine "$program" "$@"
