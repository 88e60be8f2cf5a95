#!/usr/bin/env bash
# How long a save on one machine takes to show in the other machine's report, through
# two real Syncthing instances on loopback (the default watcher delay of one second,
# no scan asked for): each round begins or ends a session on machine A with a click and
# polls B's veltrum-report until the session is there. Prints the median and the
# maximum over the rounds.
# Usage: bench/shared_folder.sh BUILD_DIR [ROUNDS (20)]
source "$(dirname "$0")/../tests/e2e/lib.sh"
build=$(cd "${1:?usage: shared_folder.sh BUILD_DIR [ROUNDS]}" && pwd)
rounds=${2:-20}
e2e_init "$build/veltrum" "$build" bench-shared
REPORT_BIN="$build/veltrum-report"
source "$(dirname "$0")/../tests/e2e/shared_lib.sh"
command -v syncthing >/dev/null || fail "no syncthing (scripts/setup.sh installs it with the tests)"

mkdir -p "$E2E_TMP/shareA" "$E2E_TMP/shareB"
pair up "$E2E_TMP/shareA" "$E2E_TMP/shareB" || fail "the two Syncthing instances did not start"
make_machine A aaaaaaaaaaaaaaaa office "$E2E_TMP/shareA" 10 Timed
make_machine B bbbbbbbbbbbbbbbb laptop "$E2E_TMP/shareB" 620 Other
start_machine A

# What B's report shows of A: the number of sessions and the last one's length.
seen() { sessions_of B | awk -F, '$2 == "office"' | sort | md5sum; }
times=()
before=$(seen)
for ((i = 1; i <= rounds; i++)); do
    sleep 1.5  # a click each time, never a double click
    start=$(date +%s%N)
    click_control "$WIN_A" $BUTTON_BEGIN_END
    until [ "$(seen)" != "$before" ]; do
        (($(date +%s%N) - start < 30000000000)) || fail "round $i: not in B's report after 30 s"
        sleep 0.02
    done
    before=$(seen)
    times+=($((($(date +%s%N) - start) / 1000000)))
    log "round $i: ${times[-1]} ms"
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
median=$(sed -n "$(((rounds + 1) / 2))p" <<<"$sorted")
echo "save on A to B's report, over $rounds rounds: median $median ms," \
    "min $(head -n 1 <<<"$sorted") ms, max $(tail -n 1 <<<"$sorted") ms"
pair down
e2e_pass
