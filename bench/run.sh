#!/usr/bin/env bash
# Runs the benchmarks of what the client costs the agent's machine, beside the floor (two bare
# WebKitGTK views) and Debian's Chromium on the same pages, and writes bench/RESULTS.md with the
# figures and bench/results/*.png with the plots.
#
#     bench/run.sh            install what is missing, build, measure (about 10 minutes)
#     bench/run.sh --soak     the same builds, then the one-hour soak of the client alone
#     bench/run.sh --against REV
#                             the same builds and the client of commit REV, then both clients
#                             in turns, idle and blinking (about 10 minutes)
#     bench/run.sh --page-windows [--against REV]
#                             the same builds, then a hundred page windows opened and closed in
#                             the console, in rounds (with REV's client in turns), memory only
#                             (about 5 minutes a turn)
#
# Each writes its raw figures as JSON into bench/results/ (run.json, soak.json, builds.json)
# and then RESULTS.md from the latest of each, so a soak keeps the last run's figures and the
# other way round; --page-windows writes pagewindows.json (--rounds N sets its rounds). --soak-minutes N shortens the soak for a try; --trials N, --startup-runs N,
# --cpu-seconds N and --memory-rounds N change the main run (the defaults are the ones
# RESULTS.md is meant to hold).
# Everything runs in a desktop of its own under Xvfb and, where the system allows it, in a
# network namespace of its own with nothing but loopback.
set -euo pipefail
cd "$(dirname "$0")/.."

started=$(date +%s)
mode=run
soak_minutes=60
measure_options=()
page_window_options=()
while [ $# -gt 0 ]; do
    case "$1" in
    --soak) mode=soak ;;
    --soak-minutes) soak_minutes="$2"; shift ;;
    --page-windows) mode=page-windows ;;
    --rounds) page_window_options+=("$1" "$2"); shift ;;
    --against) against="$2"; shift ;;
    --trials|--startup-runs|--cpu-seconds|--settle-seconds|--seed|--memory-rounds)
        measure_options+=("$1" "$2"); shift ;;
    *) echo "usage: bench/run.sh [--soak [--soak-minutes N] | --against REV |" \
            "--page-windows [--against REV] [--rounds N]] [--trials N]" \
            "[--startup-runs N] [--cpu-seconds N] [--settle-seconds N] [--seed N]" \
            "[--memory-rounds N]" >&2; exit 2 ;;
    esac
    shift
done
if [ -n "${against:-}" ] && [ "$mode" = run ]; then
    mode=against
elif [ -n "${against:-}" ] && [ "$mode" = soak ]; then
    echo "run: the soak measures one client; --against goes with a main or page-window run" >&2
    exit 2
fi
if [ -n "${against:-}" ] && ! git rev-parse --quiet --verify "$against^{commit}" >/dev/null; then
    echo "run: $against names no commit of this repository" >&2
    exit 2
fi

# The client is built for a help desk on this port of 127.0.0.1; inside the run's own network
# namespace any port would do, and outside one this one is unlikely to be taken.
port=18088
jobs=$(nproc)
results=bench/results
# Debian's interpreter: python3-xlib and python3-matplotlib are installed for it, whatever
# other python3 comes first on the PATH.
python=/usr/bin/python3
# The scripts import the test-support package (tests/support/orvanekf_test) and their own
# bench/lib; no byte code is left in the source tree.
export PYTHONPATH="$PWD/tests/support${PYTHONPATH:+:$PYTHONPATH}"
export PYTHONDONTWRITEBYTECODE=1

client=build/bench-linux/src/main/Orvanekf
helpdesk=build/bench-linux/helpdesk/orvanekf-helpdesk
win32_exe=build/bench-win32/release/Orvanekf.exe
against_client=build/bench-against/src/main/Orvanekf

# Without the tests: they would want the desktop's programs (Xvfb), which are installed beside
# this build, not before it, and the bench needs only the client and the help desk.
build_linux() {
    cmake -S . -B build/bench-linux -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANEKF_WITH_GTK=ON \
        -DORVANEKF_WITH_HELPDESK=ON -DORVANEKF_WITH_TESTS=OFF "-DORVANEKF_HOST=127.0.0.1:$port" &&
    cmake --build build/bench-linux -j "$jobs" --target Orvanekf orvanekf-helpdesk &&
    cmake -S bench/floor -B build/bench-floor &&
    cmake --build build/bench-floor -j "$jobs"
}

# REV's client, from its files as committed, built as this one is; the same port, so that one
# help desk serves both.
build_against() {
    rm -rf build/bench-against-src build/bench-against
    mkdir -p build/bench-against-src &&
    git archive "$against" | tar -x -C build/bench-against-src &&
    cmake -S build/bench-against-src -B build/bench-against -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DORVANEKF_WITH_GTK=ON -DORVANEKF_WITH_TESTS=OFF "-DORVANEKF_HOST=127.0.0.1:$port" &&
    cmake --build build/bench-against -j "$jobs" --target Orvanekf
}

# This build's client as the reports name it: its commit, and whether files outside bench/ were
# changed since.
client_label() {
    echo "$(git rev-parse --short HEAD)$(git diff --quiet HEAD -- . ':!bench' || echo ' with changes')"
}

# As the win32 preset builds it; a failure here leaves only the Win32 figures out.
build_win32() {
    rm -f "$win32_exe"
    cmake -S . -B build/bench-win32 --toolchain cmake/mingw-i686.cmake -DORVANEKF_WITH_WIN32=ON \
        -DORVANEKF_WITH_TESTS=OFF -DCMAKE_BUILD_TYPE=MinSizeRel &&
    cmake --build build/bench-win32 -j "$jobs" --target Orvanekf
}

echo "=== installing the compilers and libraries"
scripts/install-deps.sh linux win32
# The builds need nothing of what is installed next, so both go on side by side.
echo "=== building the client, the help desk, the floor and the Win32 client (logs in build/)"
mkdir -p build
{ build_linux > build/bench-build-linux.log 2>&1; echo $? > build/bench-build-linux.status; } &
linux_build=$!
{ build_win32 > build/bench-build-win32.log 2>&1 || true; } &
win32_build=$!
against_build=
if [ -n "${against:-}" ]; then
    { build_against > build/bench-build-against.log 2>&1
      echo $? > build/bench-build-against.status; } &
    against_build=$!
fi
echo "=== installing the desktop, the references and Wine"
scripts/install-deps.sh e2e bench
sh tests/wine/install-wine.sh >/dev/null
wait "$linux_build" "$win32_build" $against_build
for build in linux ${against_build:+against}; do
    if [ "$(cat "build/bench-build-$build.status")" != 0 ]; then
        tail -n 30 "build/bench-build-$build.log" >&2
        echo "run: the $build build failed (build/bench-build-$build.log)" >&2
        exit 1
    fi
done

mkdir -p "$results"
if [ "$mode" = soak ]; then
    echo "=== the soak: $soak_minutes minutes"
    "$python" bench/soak.py --client "$client" --helpdesk "$helpdesk" --port "$port" \
        --minutes "$soak_minutes" --out "$results/soak.json" --logs build/bench-soak-logs
elif [ "$mode" = page-windows ]; then
    echo "=== a hundred page windows, opened and closed"
    against_options=()
    if [ -n "${against:-}" ]; then
        against_options=(--against "$against_client" --against-label "$(git rev-parse --short "$against")")
    fi
    "$python" bench/pagewindows.py --client "$client" --client-label "$(client_label)" \
        --helpdesk "$helpdesk" --port "$port" --out "$results/pagewindows.json" \
        "${against_options[@]}" "${page_window_options[@]}"
elif [ "$mode" = against ]; then
    echo "=== this build against $against, in turns"
    "$python" bench/builds.py --client "$client" --against "$against_client" \
        --client-label "$(client_label)" \
        --against-label "$(git rev-parse --short "$against")" --helpdesk "$helpdesk" \
        --port "$port" --out "$results/builds.json"
else
    win32=()
    if [ -f "$win32_exe" ]; then
        win32=(--win32-exe "$win32_exe" --wine-prefix build/bench-wine/base)
    else
        echo "the Win32 build failed (build/bench-build-win32.log): its figures are left out" >&2
    fi
    echo "=== measuring"
    "$python" bench/measure.py --client "$client" --helpdesk "$helpdesk" \
        --floor build/bench-floor/orvanekf-floor --port "$port" --out "$results/run.json" \
        --logs build/bench-logs --started-at "$started" "${win32[@]}" "${measure_options[@]}"
fi

echo "=== writing bench/RESULTS.md"
"$python" bench/report.py --results "$results" --out bench/RESULTS.md
echo "=== done in $(( $(date +%s) - started )) s"
