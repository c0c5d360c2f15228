#!/usr/bin/env bash
# Checks the run script's one-shot: the program, started on a virtual display in a Wine prefix of its own
# and closed a few seconds after its screenshot, ends by itself (closed as a person closes it, not by
# force) and has written its settings at exit (the first start's mark and the driver it runs with), that
# its console holds only the script's own lines, that no window that closed held it waiting for a window
# manager and that no program of its prefix outlives it.
#   tools/check-run.sh BUILD_DIR
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:?build folder}")"
prefix="$build/wineprefix-runcheck"
fail() { echo "check-run.sh: $*" >&2; exit 1; }

# A first start: no settings of an earlier run.
rm -rf "$prefix-x11"/drive_c/users/*/AppData/Roaming/*/"Orbelune Standalone"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
# Wine tells its X driver's notes (and nothing else): among them each wait for a window manager to take a
# window off the screen that gave up.
ORB_BUILD_DIR="$build" ORB_WINEPREFIX="$prefix" WINEDEBUG=-all,fixme+event xvfb-run -a -s "-screen 0 1280x800x24" \
  "$root/tools/run.sh" --inside-display --screenshot "$work/screen.png" --exit-after 3 >"$work/out" 2>&1 ||
  status=$?
grep '^run\.sh:' "$work/out" || true
[ "$status" -eq 0 ] || fail "the run script failed ($status)"
# No window that closed held the program for a window manager that the virtual display does not have
# (meanwhile nothing is drawn and a click lands on the window that is going).
if grep 'wait_for_withdrawn_state.*timed out' "$work/out" >&2; then
  fail "a window that closed held the program, waiting for a window manager (above)"
fi
grep -v ':fixme:event:' "$work/out" >"$work/lines" || true
mv "$work/lines" "$work/out"
grep -q 'the program was closed and has ended' "$work/out" || fail "the program was not closed"
[ -s "$work/screen.png" ] || fail "no screenshot"
# The console holds the run script's own lines only (no sound library's complaints about a missing card,
# no Wine messages, none of Wine's processes telling that its X server has gone).
if grep -v '^run\.sh:' "$work/out" >"$work/others"; then
  cat "$work/others" >&2
  fail "the run printed lines other than its own (above)"
fi
# The script ended its prefix's programs before its X server: no Wine server of the prefix is left.
if WINEPREFIX="$prefix-x11" wineserver -k0 2>/dev/null; then
  fail "the run left the Wine server of its prefix running"
fi

settings=("$prefix-x11"/drive_c/users/*/AppData/Roaming/*/"Orbelune Standalone"/Defaults.xml)
[ -f "${settings[0]}" ] || fail "no settings file was written"
grep -q '<int name="First Start" value="1"/>' "${settings[0]}" || fail "the settings lack the first start's mark"
grep -q '<string name="Drex Driver" value="[^"]' "${settings[0]}" || fail "the settings lack the driver"
echo "check-run.sh: the program ended by itself and wrote ${settings[0]#"$prefix-x11/"}"
