# What a running process costs over some seconds, from /proc: sourced by
# bench/process.sh and bench/side-by-side.sh (which set E2E_TMP).
# CPU time is the sum over the process's threads of /proc/PID/task/*/schedstat
# (run time in ns). Wake-ups are their voluntary context switches
# (/proc/PID/task/*/status): each is a thread that went to sleep (a poll, a wait
# for the disk or the X server) and had to be woken again. Their nonvoluntary
# switches are the scheduler taking the CPU from a thread that was running and
# stays runnable: they wake nothing, grow with the machine's load, and are shown
# beside as preemptions.

# "TID run-ns voluntary-switches nonvoluntary-switches name" for each thread of the process.
threads() {
    local t run
    for t in /proc/"$1"/task/*; do
        read -r run _ <"$t/schedstat" 2>/dev/null || continue
        awk -v tid="${t##*/}" -v run="$run" \
            '/^Name:/ { name = $2 } /^voluntary_ctxt_switches/ { v = $2 }
             /^nonvoluntary_ctxt_switches/ { n = $2 }
             END { print tid, run, v + 0, n + 0, name }' \
            "$t/status" 2>/dev/null || true
    done
}

# compare BEFORE AFTER SECONDS BY_THREAD: "CPU-ms-per-second wake-ups-per-second
# preemptions-per-second" between two thread listings; each thread's own
# wake-ups/preemptions per second go to BY_THREAD. Threads are compared one by
# one, so a pool thread that ends meanwhile takes nothing away; one that starts
# counts from zero.
compare() {
    awk -v s="$3" 'NR == FNR { vol[$1] = $3; inv[$1] = $4; next }
        { printf "%s%s %.3f/%.3f", sep, $5, ($3 - vol[$1]) / s, ($4 - inv[$1]) / s; sep = ", " }' \
        "$1" "$2" >"$4"
    awk -v s="$3" 'NR == FNR { run[$1] = $2; vol[$1] = $3; inv[$1] = $4; next }
        { c += $2 - run[$1]; w += $3 - vol[$1]; p += $4 - inv[$1] }
        END { printf "%.4f %.3f %.3f", c / 1e6 / s, w / s, p / s }' "$1" "$2"
}

# measure PID SECONDS: compare's line for the process over the next SECONDS;
# its threads' figures go to $E2E_TMP/by-thread.
measure() {
    threads "$1" >"$E2E_TMP/threads.before"
    sleep "$2"
    threads "$1" >"$E2E_TMP/threads.after"
    compare "$E2E_TMP/threads.before" "$E2E_TMP/threads.after" "$2" "$E2E_TMP/by-thread"
}

# measure_together SECONDS PID...: compare's line for each process, one a line,
# all over the same SECONDS; threads' figures go to $E2E_TMP/by-thread.PID.
measure_together() {
    local seconds=$1 pid
    shift
    for pid in "$@"; do threads "$pid" >"$E2E_TMP/threads.before.$pid"; done
    sleep "$seconds"
    for pid in "$@"; do threads "$pid" >"$E2E_TMP/threads.after.$pid"; done
    for pid in "$@"; do
        compare "$E2E_TMP/threads.before.$pid" "$E2E_TMP/threads.after.$pid" "$seconds" \
            "$E2E_TMP/by-thread.$pid"
        echo
    done
}
