#!/usr/bin/env bash
# Runs two copies of one test program at the same time in the same Wine prefix (as a test program run by
# hand beside ctest does) and fails when either fails: the tests give each process its own named objects,
# registry keys and files, so the two runs must not disturb each other.
#   side-by-side.sh --prefix DIR program.exe [args...]
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/wine-run.sh" "$@" > >(sed 's/^/[first]  /') 2>&1 &
first=$!
"$root/tools/wine-run.sh" "$@" > >(sed 's/^/[second] /') 2>&1 &
second=$!
status=0
wait "$first" || { echo "side-by-side: the first run failed"; status=1; }
wait "$second" || { echo "side-by-side: the second run failed"; status=1; }
exit $status
