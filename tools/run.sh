#!/usr/bin/env bash
# Builds the program and runs it under Wine on the current X display (or a private Xvfb when there is none).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORB_BUILD_DIR:-$root/build}"

"$root/tools/bootstrap.sh"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j "$(nproc)" --target Orbelune
exe="$build/bin/Orbelune.exe"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a "$root/tools/wine-run.sh" --prefix "$build/wineprefix" --x11 "$exe" "$@"
fi
exec "$root/tools/wine-run.sh" --prefix "$build/wineprefix" --x11 "$exe" "$@"
