#!/usr/bin/env bash
# Builds each probe: the *_own_probe ones must build, the *_above_probe ones must not.
# Usage: layers_hold.sh CMAKE BUILD_DIR PROBE...
set -uo pipefail
cmake=$1
build=$2
shift 2
failures=0
for probe in "$@"; do
    if "$cmake" --build "$build" --target "$probe" >/tmp/layers-$$.log 2>&1; then built=1; else built=0; fi
    case "$probe" in
    *_own_probe) want=1 ;;
    *) want=0 ;;
    esac
    if ((built == want)); then
        echo "ok: $probe $( ((built)) && echo builds || echo 'does not build')"
    else
        echo "FAIL: $probe $( ((built)) && echo 'builds: a layer reaches above itself' || echo 'does not build')"
        tail -n 5 /tmp/layers-$$.log
        failures=$((failures + 1))
    fi
done
rm -f /tmp/layers-$$.log
((failures == 0)) || { echo "$failures failed"; exit 1; }
echo PASS
