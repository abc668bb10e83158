#!/usr/bin/env bash
# Runs the libFuzzer harnesses for as long as asked: builds the fuzz preset, then runs each
# harness for SECONDS (600 when not given) on one core, at most FUZZ_JOBS (6) at once.
# Usage: scripts/fuzz.sh [SECONDS] [HARNESS ...]   e.g. scripts/fuzz.sh 600, scripts/fuzz.sh 60 poll
# The harnesses: profile_file power_action text ansi poll helpdesk_request.
# Each harness grows its corpus in build/fuzz/fuzz/corpus/<harness> (starting from the seeds in
# fuzz/corpus/<harness>, which it only reads) and keeps a crashing input, with its log, in
# build/fuzz/fuzz/findings/<harness>/. The table at the end gives the executions per harness; the
# status is 1 when any harness found something.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=600
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
    seconds=$1
    shift
fi
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=(profile_file power_action text ansi poll helpdesk_request)
jobs=${FUZZ_JOBS:-6}

scripts/install-deps.sh sim linux fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" >/dev/null

out=build/fuzz/fuzz
run_one() {
    local name=$1 seconds=$2 out=$3
    local corpus=$out/corpus/$name findings=$out/findings/$name
    mkdir -p "$corpus" "$findings"
    rm -f "$findings"/crash-* "$findings"/leak-* "$findings"/timeout-* "$findings"/oom-*
    local status=0
    "$out/orvanekf_fuzz_$name" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
        -rss_limit_mb=2048 -artifact_prefix="$findings/" "$corpus" "fuzz/corpus/$name" \
        >"$findings/log" 2>&1 || status=$?
    echo "$status" >"$findings/status"
}
export -f run_one
printf '%s\n' "${harnesses[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$out"

failed=0
printf '%-18s %14s %10s %10s  %s\n' harness executions "exec/s" corpus result
for name in "${harnesses[@]}"; do
    findings=$out/findings/$name
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$findings/log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$findings/log" | tail -1)
    units=$(find "$out/corpus/$name" -type f | wc -l)
    result="nothing found"
    if [ "$(cat "$findings/status")" != 0 ]; then
        result="FOUND: $(ls "$findings" | grep -E '^(crash|leak|timeout|oom)-' | head -1) (see $findings/log)"
        failed=1
    fi
    printf '%-18s %14s %10s %10s  %s\n' "$name" "${executions:-?}" "${rate:-?}" "$units" "$result"
done
exit "$failed"
