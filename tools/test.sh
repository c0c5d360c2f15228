#!/usr/bin/env bash
# Bootstraps the machine, builds everything and runs every test under Wine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORB_BUILD_DIR:-$root/build}"

"$root/tools/bootstrap.sh"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j "$(nproc)"

# --- Native kernel benchmark (engine) ---
# The engine's mix and sample-format kernels, built from the program's own sources with the machine's
# native compiler in a project of their own (outside the cross build), and run on the real processor.
# It prints ratios against memcpy and shares of the real-time budget; it does not judge them.
native="$build/native-benchmarks"
cmake -S "$root/benchmarks/native" -B "$native" -G Ninja >/dev/null
cmake --build "$native" -j "$(nproc)"
"$native/kernel_benchmark" 0.05
# --- end of the native kernel benchmark ---

# Every prefix of the build folder (the shared one, the X11 one, the code-page ones) loses its server and
# Wine's background processes when the tests end.
stop_wine() {
  for p in "$build"/wineprefix*/; do
    [ -d "$p" ] && WINEPREFIX="${p%/}" wineserver -k >/dev/null 2>&1 || true
  done
}
trap stop_wine EXIT
cd "$build"
# One entry more than the machine has cores: the test programs wait on Wine part of their time.
ctest --output-on-failure -j "$(( $(nproc) + 1 ))" "$@"
