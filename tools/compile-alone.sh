#!/usr/bin/env bash
# Checks that every source (test sources too) and every header compiles on its own: the unity batches and
# the precompiled header of the real build can hide a missing include. Configures a second tree without
# both (only configured, never built), takes its compilation database, which names every source, and runs
# one syntax-only compile for each source and header (ninja: only what changed is checked again). Leaves
# that database as <build>/compile_commands.json for editors.
# Also checks that any grouping of a target's sources into unity batches compiles (so that a new source,
# which moves the batches' borders, never breaks the build of others): a third tree, with one batch a
# target (only configured), gives one syntax-only compile of all the target's sources in build order.
# The work falls into groups (tools/CompileAloneGroups.cmake), each a test entry of its own.
#   compile-alone.sh [build folder [jobs]]          the whole check (default: $ORB_BUILD_DIR, else build/;
#                                                   all cores)
#   compile-alone.sh --prepare [build folder]       configures the trees and writes the groups' ninja files
#   compile-alone.sh --group NAME [build folder]    one group's compiles, one at a time (after --prepare)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
mode=all group=""
case "${1:-}" in
  --prepare) mode=prepare; shift ;;
  --group) mode=group; group="$2"; shift 2 ;;
esac
build="$(realpath -m "${1:-${ORB_BUILD_DIR:-$root/build}}")"
alone="$build/compile-alone"
jobs="${2:-$(nproc)}"

prepare() {
  mkdir -p "$alone/check"
  # The two trees are configured at the same time.
  cmake -S "$root" -B "$alone/whole" -G Ninja -DORB_UNITY_BATCH_SIZE=0 -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
        >"$alone/whole.log" 2>&1 &
  local whole=$!
  cmake -S "$root" -B "$alone/tree" -G Ninja -DORB_UNITY_BUILD=OFF -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON \
        -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
  wait "$whole" || { cat "$alone/whole.log" >&2; exit 1; }
  cp "$alone/tree/compile_commands.json" "$build/compile_commands.json"
  # The build's batch size, where the build makes batches (its one-batch targets need no check of their own).
  local batch=0
  if grep -qx 'ORB_UNITY_BUILD:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
    batch="$(sed -n 's/^ORB_UNITY_BATCH_SIZE:STRING=//p' "$build/CMakeCache.txt")"
  fi
  cmake -DROOT="$root" -DDATABASE="$alone/tree/compile_commands.json" -DWHOLE_DATABASE="$alone/whole/compile_commands.json" \
        -DOUT="$alone/check" -DBATCH_SIZE="${batch:-0}" -P "$root/tools/CompileAlone.cmake"
  ninja -C "$alone/check/prelude" -j "$1" --quiet
}

case "$mode" in
  prepare)
    prepare 1
    # The build's entries (ORB_COMPILE_ALONE_GROUPS, given by ctest, separated by commas) must cover every
    # group.
    if [ -n "${ORB_COMPILE_ALONE_GROUPS:-}" ]; then
      for file in "$alone"/check/*/build.ninja; do
        name="$(basename "$(dirname "$file")")"
        [ "$name" = prelude ] || [[ ",$ORB_COMPILE_ALONE_GROUPS," == *",$name,"* ]] ||
          { echo "compile-alone: the group $name has no test entry: configure the build again" >&2; exit 1; }
      done
    fi ;;
  group)
    [ -f "$alone/check/$group/build.ninja" ] || { echo "compile-alone: no group $group (run --prepare first)" >&2; exit 1; }
    exec ninja -C "$alone/check/$group" -k 0 -j 1 --quiet ;;
  all)
    prepare "$jobs"
    failed=0
    for file in "$alone"/check/*/build.ninja; do
      dir="$(dirname "$file")"
      [ "$(basename "$dir")" = prelude ] && continue
      ninja -C "$dir" -k 0 -j "$jobs" --quiet || failed=1
    done
    exit "$failed" ;;
esac
