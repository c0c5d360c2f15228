#!/usr/bin/env bash
# The on-screen tests of the test program on the current X server, in one Wine prefix: first those that
# share one process, then each case of OnScreenRealMouse in a process of its own (a program that a mouse
# through the X server drove leaves the process unable to run the next program).
#   screen-tests.sh WINE_RUN PREFIX PROGRAM
set -u
wine_run=$1 prefix=$2 program=$3
own='*OnScreenRealMouse*'
status=0
"$wine_run" --x11 --prefix "$prefix" "$program" --gtest_color=no "--gtest_filter=OnScreen*:-$own" || status=1
cases=$("$wine_run" --x11 --prefix "$prefix" "$program" --gtest_list_tests "--gtest_filter=$own" | tr -d '\r' |
        awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }')
[ -n "$cases" ] || { echo "screen-tests.sh: no case of $own listed" >&2; exit 1; }
for name in $cases; do
  "$wine_run" --x11 --prefix "$prefix" "$program" --gtest_color=no "--gtest_filter=$name" || status=1
done
exit $status
