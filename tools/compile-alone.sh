#!/usr/bin/env bash
# Checks that every source (test sources too) and every header compiles on its own: the unity batches and
# the precompiled header of the real build can hide a missing include. Configures a second tree without
# both (only configured, never built), takes its compilation database, which names every source, and runs
# one syntax-only compile for each source and header (ninja: only what changed is checked again). Leaves
# that database as <build>/compile_commands.json for editors.
# Also checks that any grouping of a target's sources into unity batches compiles (so that a new source,
# which moves the batches' borders, never breaks the build of others): a third tree, with one batch a
# target (only configured), gives one syntax-only compile of all the target's sources in build order.
#   compile-alone.sh [build folder [jobs]]     (default: $ORB_BUILD_DIR, else build/; all cores)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-${ORB_BUILD_DIR:-$root/build}}")"
alone="$build/compile-alone"
mkdir -p "$alone/check"

# The two trees are configured at the same time.
cmake -S "$root" -B "$alone/whole" -G Ninja -DORB_UNITY_BATCH_SIZE=0 -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
      >"$alone/whole.log" 2>&1 &
whole=$!
cmake -S "$root" -B "$alone/tree" -G Ninja -DORB_UNITY_BUILD=OFF -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON \
      -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
wait "$whole" || { cat "$alone/whole.log" >&2; exit 1; }
cp "$alone/tree/compile_commands.json" "$build/compile_commands.json"
cmake -DROOT="$root" -DDATABASE="$alone/tree/compile_commands.json" -DWHOLE_DATABASE="$alone/whole/compile_commands.json" \
      -DOUT="$alone/check" -P "$root/tools/CompileAlone.cmake"
exec ninja -C "$alone/check" -k 0 -j "${2:-$(nproc)}" --quiet
