#!/usr/bin/env bash
# Bootstraps the machine, builds everything and runs every test under Wine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORB_BUILD_DIR:-$root/build}"

"$root/tools/bootstrap.sh"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j "$(nproc)"

stop_wine() {
  for p in "$build/wineprefix" "$build/wineprefix-x11"; do
    [ -d "$p" ] && WINEPREFIX="$p" wineserver -k >/dev/null 2>&1 || true
  done
}
trap stop_wine EXIT
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
