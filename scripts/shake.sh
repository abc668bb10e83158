#!/usr/bin/env bash
# Runs one preset's test suite again and again while the machine is loaded, and prints how often
# each test failed. A test that fails even once here will fail a CI run now and then: find its
# cause (a race, a fixed port, a time-out that assumes an idle machine, a wait on a sleep instead
# of on the event) and fix it there.
#
#   scripts/shake.sh PRESET [RUNS] [-- CTEST ARGS...]
#
# PRESET is one of ./test's presets (linux, linux-asan, win32, sim, asan). RUNS defaults to 10.
# SHAKE_LOAD busy loops run beside the suite (default: half the cores), SHAKE_JOBS is ctest's -j
# (default: the cores). Further arguments go to ctest, for example `-- -LE package` or
# `-- -R gtk.Transfer`. Each run's JUnit report and the log of every failed test are kept in
# build/PRESET/shake/. Exits 1 when any test failed in any run.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=${1:?usage: scripts/shake.sh PRESET [RUNS] [-- CTEST ARGS...]}
shift
runs=10
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
    runs=$1
    shift
fi
[ $# -gt 0 ] && [ "$1" = "--" ] && shift
cores=$(nproc)
load=${SHAKE_LOAD:-$((cores / 2))}
jobs=${SHAKE_JOBS:-$cores}

# The suite's own build and dependencies, as ./test makes them (without running it).
case "$preset" in
sim|asan) scripts/install-deps.sh sim ;;
linux|linux-asan) scripts/install-deps.sh linux e2e ;;
win32) scripts/install-deps.sh win32 && tests/wine/install-wine.sh ;;
*) echo "shake: unknown preset '$preset'" >&2; exit 2 ;;
esac
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs" >/dev/null

out="build/$preset/shake"
rm -rf "$out"
mkdir -p "$out"

hogs=()
stop_hogs() {
    [ ${#hogs[@]} -eq 0 ] || kill "${hogs[@]}" 2>/dev/null || true
}
trap stop_hogs EXIT
for _ in $(seq 1 "$load"); do
    sh -c 'while :; do :; done' &
    hogs+=($!)
done

echo "shaking $preset: $runs runs, -j $jobs, $load busy loops beside it"
for run in $(seq 1 "$runs"); do
    begun=$(date +%s)
    status=0
    ctest --preset "$preset" -j "$jobs" --output-junit "$PWD/$out/run-$run.xml" "$@" \
        >"$out/run-$run.log" 2>&1 || status=$?
    echo "run $run: status $status in $(( $(date +%s) - begun )) s"
done
stop_hogs
trap - EXIT

python3 - "$out" "$runs" <<'PY'
import pathlib, sys, xml.etree.ElementTree as ET
out, runs = pathlib.Path(sys.argv[1]), int(sys.argv[2])
failed, seen = {}, {}
for run in range(1, runs + 1):
    report = out / f"run-{run}.xml"
    if not report.exists():
        print(f"run {run}: no report (see {out}/run-{run}.log)")
        failed.setdefault("(the whole run)", []).append(run)
        continue
    for case in ET.parse(report).getroot().iter("testcase"):
        name = case.get("name")
        seen[name] = seen.get(name, 0) + 1
        if case.get("status") == "fail" or case.find("failure") is not None:
            failed.setdefault(name, []).append(run)
            text = case.findtext("system-out") or ""
            (out / f"failed-{run}-{name}.log").write_text(text)
print(f"{len(seen)} tests, {runs} runs")
if not failed:
    print("no test failed")
    sys.exit(0)
print("failures per test (runs):")
for name, which in sorted(failed.items(), key=lambda item: -len(item[1])):
    print(f"  {len(which)}/{runs}  {name}  (runs {', '.join(map(str, which))})")
print(f"their logs: {out}/failed-RUN-TEST.log")
sys.exit(1)
PY
