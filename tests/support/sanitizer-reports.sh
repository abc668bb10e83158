#!/bin/sh
# Runs a test of a sanitized build (linux-asan) with every sanitizer report of the programs it
# starts written to a file of its own in REPORTS, and fails when any report is there: a report
# of the client, of the help desk or of a test program fails the test even where the test itself
# would not notice (a leak report at exit, say, or an error in a process that the test stops).
# Usage: sanitizer-reports.sh REPORTS COMMAND [ARGUMENT ...]
reports=$1
shift
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}log_path=$reports/asan"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}log_path=$reports/ubsan"
"$@"
status=$?
if [ -n "$(ls -A "$reports")" ]; then
    for report in "$reports"/*; do
        echo "=== $report"
        cat "$report"
    done
    echo "sanitizer reports in $reports" >&2
    exit 1
fi
exit $status
