#!/usr/bin/env bash
# What a command to the running copy costs: `veltrum status` against a running copy
# (median over 100 calls), beside starting the bare executable with --version, which
# answers without any channel; and the running copy's wake-ups while no command
# comes (the channel adds none: no timer, no polling) and per command; then, with a
# session counting, a note of 1000 characters set (each a new one, so each is saved)
# and the note asked for.
# Usage: bench/command_roundtrip.sh [BUILD_DIR]   (offscreen: needs no display)
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/veltrum-roundtrip.XXXXXX")
source "$here/measure.sh"
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    rm -rf "$E2E_TMP"
}
trap cleanup EXIT

mkdir -p "$E2E_TMP/app" "$E2E_TMP/runtime"
chmod 700 "$E2E_TMP/runtime"
cp "$build/veltrum" "$E2E_TMP/app/veltrum"
: >"$E2E_TMP/app/Alpha.velp"
export XDG_RUNTIME_DIR="$E2E_TMP/runtime" QT_QPA_PLATFORM=offscreen HOME="$E2E_TMP"
unset DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER
vel="$E2E_TMP/app/veltrum"

"$vel" tray >"$E2E_TMP/app.log" 2>&1 &
app_pid=$!
for _ in $(seq 200); do "$vel" status >/dev/null 2>&1 && break; sleep 0.05; done
"$vel" status >/dev/null || { echo "the copy did not start"; exit 1; }

read -r _ idle_wake _ <<<"$(measure "$app_pid" 5)"
echo "idle, no command coming: $idle_wake wake-ups/s of the running copy over 5 s"

python3 - "$vel" "$app_pid" <<'PY'
import statistics, subprocess, sys, time
vel, pid = sys.argv[1], sys.argv[2]

def switches():
    import glob
    total = 0
    for status in glob.glob(f"/proc/{pid}/task/*/status"):
        for line in open(status):
            if line.startswith("voluntary_ctxt_switches"):
                total += int(line.split()[1])
    return total

def times(args, n=100):
    out = []
    for i in range(n):
        start = time.perf_counter()
        subprocess.run([vel] + (args(i) if callable(args) else args), stdout=subprocess.DEVNULL,
                       check=True)
        out.append((time.perf_counter() - start) * 1000)
    return out

def line(name, ms):
    q = statistics.quantiles(ms, n=4)
    print(f"{name}: median {statistics.median(ms):.2f} ms, quartiles {q[0]:.2f} to {q[2]:.2f} ms, "
          f"min {min(ms):.2f}, max {max(ms):.2f} (100 calls)")

times(["--version"], 5)
version = times(["--version"])
before = switches()
status = times(["status"])
per_command = (switches() - before) / 100
line("veltrum --version (starts, answers, ends)", version)
line("veltrum status (the same, plus the round trip to the running copy)", status)
print(f"round trip over a bare start: {statistics.median(status) - statistics.median(version):.2f} ms "
      f"(median less median); the running copy woke {per_command:.1f} times a command")

subprocess.run([vel, "begin", "Alpha"], check=True)
# Nearly the longest line there is: 1000 characters, 995 of them of four bytes.
set_ms = times(lambda i: ["note", f"{i:04d}\n" + "\N{GRINNING FACE}" * 995])
ask_ms = times(["note"])
line("veltrum note TEXT, 1000 characters, a new note each call (each saved)", set_ms)
line("veltrum note (the note of 1000 characters printed)", ask_ms)
subprocess.run([vel, "end"], check=True)
PY
