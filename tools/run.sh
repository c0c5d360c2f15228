#!/usr/bin/env bash
# Builds the program and runs it under Wine: on the current X display (a real window), or, where there is
# no display, on a private virtual X server, writing a screenshot of the screen once the editor window is
# up. The test instrument lies beside the program (Orbelune.dll) and the stand-in Drex driver is
# registered in the build's Wine prefix; its sound goes to Wine's sound output where the machine has one.
#
#   tools/run.sh [--screenshot FILE] [--exit-after SECONDS]
#     --screenshot FILE     write the screenshot (PNG) to FILE; also on a display (default without a
#                           display: <build>/orbelune-screenshot.png)
#     --exit-after SECONDS  a one-shot: that many seconds after the screenshot the program is closed as a
#                           person closes it (its window's close box, then "Quit"), so that it writes its
#                           settings; it is ended by force only when it has not ended three minutes later
#                           (default: it runs until it is quit, or until Ctrl-C)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORB_BUILD_DIR:-$root/build}"

screenshot=""
exit_after=""
while [ $# -gt 0 ]; do
  case "$1" in
    --screenshot) screenshot="$(realpath -m "$2")"; shift 2 ;;
    --exit-after) exit_after="$2"; shift 2 ;;
    --inside-display) inside=1; shift ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    *) echo "run.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
case "$exit_after" in ''|*[!0-9]*) [ -z "$exit_after" ] || { echo "run.sh: --exit-after takes whole seconds" >&2; exit 2; } ;; esac

if [ -z "${inside:-}" ]; then
  "$root/tools/bootstrap.sh"
  # The build speaks only when it fails.
  log="$build/run-build.log"
  mkdir -p "$build"
  if ! { cmake -S "$root" -B "$build" -G Ninja &&
         cmake --build "$build" -j "$(nproc)" --target Orbelune screen_grab close_program; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "run.sh: the build failed (its output is above and in $log)" >&2
    exit 1
  fi
  # Without a display: the same script again inside a virtual X server, with a screenshot.
  if [ -z "${DISPLAY:-}" ]; then
    [ -n "$screenshot" ] || screenshot="$build/orbelune-screenshot.png"
    args=(--inside-display --screenshot "$screenshot")
    [ -z "$exit_after" ] || args+=(--exit-after "$exit_after")
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "${args[@]}"
  fi
fi

prefix="${ORB_WINEPREFIX:-$build/wineprefix}"
wine_run=("$root/tools/wine-run.sh" --prefix "$prefix" --x11)

# On a virtual X server of its own the run ends every program of its prefix (the program, Wine's desktop
# and background processes, the Wine server) and waits for them before that X server ends with the
# script, so that none of them is left to report the lost connection on the console.
if [ -n "${inside:-}" ]; then
  end_prefix() {
    local server_prefix; server_prefix="$(realpath -m "$prefix")-x11"
    WINEPREFIX="$server_prefix" wineserver -k 2>/dev/null || true
    WINEPREFIX="$server_prefix" wineserver -w 2>/dev/null || true
  }
  trap end_prefix EXIT
fi

# A machine without a sound device: Wine's audio drivers stay unloaded, so that the sound libraries do not
# report the missing card on the console (there is no sound output either way).
has_sound() { compgen -G '/dev/snd/pcmC*' >/dev/null || [ -S "${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/pulse/native" ]; }
if ! has_sound; then
  export WINEDLLOVERRIDES="winealsa.drv,winepulse.drv=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
fi

# The build registers the stand-in DirectMusic in its prefixes for the tests, which alone load it (with a
# DLL override); in the run's prefix the class is Wine's own again.
dmusic_class='HKEY_CLASSES_ROOT\CLSID\{636B9F10-0C7D-11D1-95B2-0020AFDC7421}\InprocServer32'
if [ ! -f "$prefix-x11/system.reg" ] || grep -q 'dmusic-standin' "$prefix-x11/system.reg"; then
  "${wine_run[@]}" reg add "$dmusic_class" /ve /d dmusic.dll /f >/dev/null 2>&1 || true
fi
# On the virtual display Wine takes the windows on and off the screen itself (the build's prefixes ask for
# that: with no window manager there, each window that closes would hold the program for seconds while a
# click lands on it); on a desktop of the person's own, its window manager manages them.
managed=Y
[ -n "${inside:-}" ] && managed=N
"${wine_run[@]}" reg add 'HKEY_CURRENT_USER\Software\Wine\X11 Driver' /v Managed /d "$managed" /f >/dev/null 2>&1 || true
# This Wine loads no font from its own data folder, so its caption buttons would show letters: the symbol
# font that Debian's Wine fonts bring goes into the run's prefix.
fonts="$prefix-x11/drive_c/windows/Fonts"
if [ -f /usr/share/wine/fonts/marlett.ttf ] && [ -d "$fonts" ] && [ ! -f "$fonts/marlett.ttf" ]; then
  cp /usr/share/wine/fonts/marlett.ttf "$fonts/"
fi
"${wine_run[@]}" "$build/bin/Orbelune.exe" &
program=$!
stop() { kill "$program" 2>/dev/null || true; wait "$program" 2>/dev/null || true; }
trap 'stop; exit 130' INT TERM

if [ -n "$screenshot" ]; then
  mkdir -p "$(dirname "$screenshot")"
  # The Windows form of the path, on the drive that maps the file system's root.
  windows_path="Z:${screenshot//\//\\}"
  if "${wine_run[@]}" "$build/bin/screen_grab.exe" "$windows_path" --wait-child ZOLPluginWindow \
       --timeout 300000 --settle 3000; then
    echo "run.sh: screenshot written to $screenshot"
  else
    echo "run.sh: no screenshot (the editor window did not come up; see the program's messages)" >&2
  fi
fi

if [ -n "$exit_after" ]; then
  sleep "$exit_after"
  if ! kill -0 "$program" 2>/dev/null; then
    wait "$program" 2>/dev/null || true
    echo "run.sh: the program has ended by itself"
    exit 0
  fi
  closed=0
  "${wine_run[@]}" "$build/bin/close_program.exe" --window-child ZOLPluginWindow \
    --question-class RavelmontModalWindowClass --timeout 180000 || closed=$?
  if [ "$closed" -eq 0 ]; then
    wait "$program" 2>/dev/null || true
    echo "run.sh: the program was closed and has ended"
    exit 0
  fi
  [ "$closed" -eq 2 ] && reason="its window was not found" || reason="it did not end within three minutes"
  echo "run.sh: the program was ended by force, $reason (its settings are not written)" >&2
  stop
  exit 1
fi
[ -n "${inside:-}" ] && echo "run.sh: the program runs on a virtual display; Ctrl-C ends it"
wait "$program"
