#!/usr/bin/env bash
# Checks that every source (test sources too) and every header compiles on its own: the unity batches and
# the precompiled header of the real build can hide a missing include. Configures a second tree without
# both (only configured, never built), takes its compilation database, which names every source, and runs
# one syntax-only compile for each source and header (ninja: only what changed is checked again). Leaves
# that database as <build>/compile_commands.json for editors.
#   compile-alone.sh [build folder [jobs]]     (default: $ORB_BUILD_DIR, else build/; all cores)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-${ORB_BUILD_DIR:-$root/build}}")"
alone="$build/compile-alone"
mkdir -p "$alone/check"

cmake -S "$root" -B "$alone/tree" -G Ninja -DORB_UNITY_BUILD=OFF -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON \
      -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
cp "$alone/tree/compile_commands.json" "$build/compile_commands.json"
cmake -DROOT="$root" -DDATABASE="$alone/tree/compile_commands.json" -DOUT="$alone/check" -P "$root/tools/CompileAlone.cmake"
exec ninja -C "$alone/check" -k 0 -j "${2:-$(nproc)}" --quiet
