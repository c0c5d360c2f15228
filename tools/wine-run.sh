#!/usr/bin/env bash
# Runs a 32-bit Windows program under Wine in a project-local prefix.
#   wine-run.sh [--prefix DIR] [--x11] program.exe [args...]
# The prefix is 32-bit (WINEARCH=win32) and made once; by default it uses Wine's null graphics driver so
# that programs need no display. --x11 selects a sibling prefix with the X11 driver (for Xvfb runs).
# One wineserver stays alive between programs so that process starts stay cheap; it ends by itself (with
# Wine's background processes) two minutes after the last program of the prefix has ended.
set -euo pipefail

prefix="$(realpath -m "${ORB_WINEPREFIX:-$(cd "$(dirname "$0")/.." && pwd)/build/wineprefix}")"
graphics=null
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix) prefix="$(realpath -m "$2")"; shift 2 ;;
    --x11) graphics=x11; shift ;;
    *) break ;;
  esac
done
[ "$graphics" = x11 ] && prefix="${prefix}-x11"

# The caller's DLL overrides (a test's stand-ins) come after the ones every program gets. Wine finds only
# the fonts that the project's fontconfig file names (those of the bootstrap's packages), whatever else the
# machine has: a font package must not change what the programs measure and draw.
fonts_conf="$(cd "$(dirname "$0")" && pwd)/wine-fonts.conf"
export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG="${WINEDEBUG:--all}" \
  WINEDLLOVERRIDES="mscoree,mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}" FONTCONFIG_FILE="$fonts_conf"

# Runs a command with no descriptor of ours: Wine's background processes (server, services, devices)
# that it may start must never hold the caller's pipes (ctest's among them) open.
detached() {
  (
    for fd in /proc/self/fd/*; do
      n="${fd##*/}"
      [ "$n" -gt 2 ] 2>/dev/null && eval "exec $n>&-" 2>/dev/null
    done
    exec "$@"
  ) </dev/null >/dev/null 2>&1
}

# Wine copies its own modules (some 550 MB) into every prefix it makes. The prefixes of one folder share
# one copy of each, by hard links to a store beside them: the modules are never written once the prefix
# is made. Registry and settings files stay each prefix's own (Wine writes a file with several links in
# place).
modules=( \( -iname '*.dll' -o -iname '*.exe' -o -iname '*.drv' -o -iname '*.sys' -o -iname '*.ocx' -o -iname '*.acm'
          -o -iname '*.cpl' -o -iname '*.nls' -o -iname '*.tlb' -o -iname '*.vxd' -o -iname '*.ax' \) )
share_wine_files() {
  local windows="$1/drive_c/windows" store; store="$(dirname "$prefix")/wine-shared-files"
  mkdir -p "$store"
  (cd "$windows" && find . -type f "${modules[@]}" -print0) |
  while IFS= read -r -d '' file; do
    file="${file#./}"
    if [ ! -e "$store/$file" ]; then
      mkdir -p "$(dirname "$store/$file")"
      ln "$windows/$file" "$store/$file" 2>/dev/null && continue
    fi
    if [ ! "$windows/$file" -ef "$store/$file" ] && cmp -s "$windows/$file" "$store/$file"; then
      ln -f "$store/$file" "$windows/$file" || true
    fi
  done
}

# Wine's first start in a prefix (wineboot) costs a minute or more of processor time, several under
# emulation. It runs once per build folder, in a template prefix made without a display in the C locale;
# every prefix starts as a copy of it (module files linked, every other file copied), which Wine takes as
# made: the graphics driver is set below, and the locale and the display are taken at each start.
template="$(dirname "$prefix")/wine-template"
make_template() {
  exec 8>"$template.lock"
  flock 8
  if [ "$(cat "$template/.orb-template" 2>/dev/null)" != "$fonts_mark" ]; then
    WINEPREFIX="$template" wineserver -k 2>/dev/null || true
    WINEPREFIX="$template" wineserver -w 2>/dev/null || true
    rm -rf "$template"
    WINEPREFIX="$template" LANG=C.UTF-8 LC_ALL=C.UTF-8 detached env -u DISPLAY wineboot --init
    WINEPREFIX="$template" wineserver -w
    share_wine_files "$template"
    echo "$fonts_mark" > "$template/.orb-template"
  fi
  flock -u 8
  exec 8>&-
}

make_prefix() {
  make_template
  mkdir -p "$prefix"
  cp -a --link "$template/." "$prefix/"
  rm -f "$prefix/.orb-template"
  (cd "$template" && find . -type f ! "${modules[@]}" ! -name .orb-template -print0) |
    while IFS= read -r -d '' file; do cp -a --remove-destination "$template/$file" "$prefix/$file"; done
  local reg; reg="$(mktemp --suffix=.reg)"
  cat > "$reg" <<REG
REGEDIT4

[HKEY_CURRENT_USER\\Software\\Wine\\Drivers]
"Graphics"="$graphics"

[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]
"Arial"="Liberation Sans"
"Courier New"="Liberation Mono"
"Times New Roman"="Liberation Serif"

[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]
"ShowCrashDialog"=dword:00000000
REG
  detached wine regedit /S "$(winepath -w "$reg" 2>/dev/null)"
  rm -f "$reg"
  wineserver -w
  share_wine_files "$prefix"
  touch -d @0 "$prefix/.orb-ready"  # older than any registry file of the build, so they are imported below
}

# A prefix keeps the fonts that Wine found in it (in its registry, by path) and loads them at every start,
# whatever fontconfig says later: a prefix made with another fontconfig file than the current one is
# made anew (its Wine server and programs ended first).
fonts_mark="$(cksum < "$fonts_conf")"
prefix_ready() { [ -e "$prefix/.orb-ready" ] && [ "$(cat "$prefix/.orb-fonts" 2>/dev/null)" = "$fonts_mark" ]; }
if ! prefix_ready; then
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  if ! prefix_ready; then
    if [ -e "$prefix/system.reg" ]; then
      wineserver -k 2>/dev/null || true
      wineserver -w 2>/dev/null || true
      rm -rf "$prefix"
    fi
    make_prefix
    echo "$fonts_mark" > "$prefix/.orb-fonts"
  fi
  flock -u 9
  exec 9>&-
fi

# One Wine server serves one X server: its desktop keeps helper windows on the X server of the prefix's
# first program, and a program on another X server that reaches them ends with an X error (BadWindow).
# So a server left over from an X server that has gone is stopped first, and a prefix whose server still
# serves another X server is not shared. An X server is its display and, for a local one, its process.
if [ "$graphics" = x11 ]; then
  x_server() {
    local display="${DISPLAY:-}" number pid=""
    if [ "${display:0:1}" = ":" ]; then
      number="${display#:}"
      pid="$(tr -dc 0-9 < "/tmp/.X${number%%.*}-lock" 2>/dev/null || true)"
    fi
    echo "$display $pid"
  }
  exec 9>"$prefix.lock"
  flock 9
  current="$(x_server)"
  recorded="$(cat "$prefix/.orb-x-server" 2>/dev/null || true)"
  if [ -n "$recorded" ] && [ "$recorded" != "$current" ] && wineserver -k0 2>/dev/null; then
    recorded_pid="${recorded##* }"
    # A process that has not ended (a zombie has).
    running() { [ -n "$1" ] && [ "$(cut -d ' ' -f 3 "/proc/$1/stat" 2>/dev/null || echo Z)" != Z ]; }
    # xvfb-run stops its X server without waiting for it: one whose run has just ended may take a while
    # to go on a loaded machine (minutes at most: only a hang takes longer).
    for _ in $(seq 1800); do
      running "$recorded_pid" || break
      sleep 0.1
    done
    if [ -z "$recorded_pid" ] || running "$recorded_pid"; then
      echo "wine-run.sh: the Wine server of $prefix serves the X display ${recorded%% *}; wait until its" \
        "programs have ended (it stops two minutes after the last) or give this program another prefix" >&2
      exit 1
    fi
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
  fi
  echo "$current" > "$prefix/.orb-x-server"
  flock -u 9
  exec 9>&-
fi

# A server that outlives each program by two minutes, and Wine's own background processes (services, devices) started by a first
# program with every descriptor closed, so that they never hold the caller's pipes open.
if ! wineserver -k0 2>/dev/null; then
  exec 9>"$prefix.lock"
  flock 9
  if ! wineserver -k0 2>/dev/null; then
    detached wineserver -p120 || true
    detached wine cmd /c exit || true
  fi
  flock -u 9
  exec 9>&-
fi
# Registry files the build writes (stand-in drivers and their settings) are imported when they change.
regdir="$(dirname "$prefix")/wine-registry"
if [ -d "$regdir" ] && [ -n "$(find "$regdir" -name '*.reg' -newer "$prefix/.orb-ready" 2>/dev/null | head -n 1)" ]; then
  exec 9>"$prefix.lock"
  flock 9
  for f in "$regdir"/*.reg; do
    [ "$f" -nt "$prefix/.orb-ready" ] && detached wine regedit /S "$(winepath -w "$f" 2>/dev/null)"
  done
  touch "$prefix/.orb-ready"
  flock -u 9
  exec 9>&-
fi

exec wine "$@"
