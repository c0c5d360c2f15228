#!/usr/bin/env bash
# Checks that a run of a test program fails when it ran no test (a filter that matches nothing, as after a
# suite was renamed), and only then: a table of runs of the program, each with its arguments, the exit it
# must have and, for a failure, the line that must tell why.
#   tools/check-no-test-ran.sh --prefix DIR program.exe
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
[ "${1:-}" = --prefix ] && [ $# -eq 3 ] || { echo "usage: check-no-test-ran.sh --prefix DIR program.exe" >&2; exit 2; }
prefix="$2"
program="$3"
told='no test ran: the filter'
status=0

# check WANT WHAT ARGS...: WANT is "passes" or "fails".
check() {
  local want="$1" what="$2" out code=0
  shift 2
  out="$("$root/tools/wine-run.sh" --prefix "$prefix" "$program" --gtest_color=no "$@" 2>&1)" || code=$?
  if [ "$want" = passes ] && { [ "$code" -ne 0 ] || grep -q "$told" <<<"$out"; }; then
    echo "check-no-test-ran.sh: $what: the run failed ($code), it should pass:"; echo "$out"; status=1
  elif [ "$want" = fails ] && { [ "$code" -eq 0 ] || ! grep -q "$told" <<<"$out"; }; then
    echo "check-no-test-ran.sh: $what: the run passed ($code) or did not tell why, it should fail telling:"
    echo "$out"; status=1
  else
    echo "check-no-test-ran.sh: $what: $want"
  fi
}

check passes "a filter that selects a test" '--gtest_filter=CmTestWaitUntil.AWaitEndsTrue*'
check fails "a filter that matches no test" '--gtest_filter=NoSuchSuite.*'
check fails "a filter that leaves every test out" '--gtest_filter=-*'
check passes "the list of a filter that matches no test" '--gtest_filter=NoSuchSuite.*' --gtest_list_tests
exit $status
