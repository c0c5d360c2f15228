#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine, as root. Idempotent: quick when
# everything is there. The DejaVu and Liberation fonts are the only ones that Wine finds for the programs
# (tools/wine-fonts.conf names their folders). Wine's own fonts (fonts-wine, a recommendation that
# --no-install-recommends skips) give the run command's caption buttons their symbols (Marlett). xdotool
# gives the on-screen tests a person's mouse and keys through the virtual X server (XTEST). Also makes
# 32-bit x86 code runnable where the kernel cannot run it itself (machines whose kernel has no IA-32
# emulation): Wine's 32-bit loader then runs under qemu's user-mode emulator, registered with binfmt_misc.
set -euo pipefail

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

packages=(wine wine32:i386 wine64 g++-mingw-w64-i686-posix mingw-w64-i686-dev libz-mingw-w64-dev
          g++ cmake ninja-build xvfb xauth xdotool googletest fonts-dejavu-core fonts-dejavu-extra fonts-liberation
          fonts-wine)

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  dpkg --print-foreign-architectures | grep -qx i386 || as_root dpkg --add-architecture i386
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Can this kernel run 32-bit x86 programs? Wine's 32-bit loader tells.
if ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
  # qemu older than 8 mishandles the address-space reservation of Wine's loader (a minute per process
  # start); the backported qemu does not.
  if ! qemu-i386 --version 2>/dev/null | grep -qE 'version (8|9|[1-9][0-9])\.'; then
    src=/etc/apt/sources.list.d/bookworm-backports.sources
    if ! grep -rqs bookworm-backports /etc/apt/sources.list /etc/apt/sources.list.d/; then
      as_root tee "$src" >/dev/null <<'SRC'
Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm-backports
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    fi
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      -t bookworm-backports qemu-user-static >/dev/null
  fi
  qemu=$(command -v qemu-i386 || command -v qemu-i386-static)
  [ -d /proc/sys/fs/binfmt_misc ] || as_root mkdir -p /proc/sys/fs/binfmt_misc
  [ -e /proc/sys/fs/binfmt_misc/register ] || as_root mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  # Replace a registration that points at another emulator (or an old, replaced file).
  [ -e /proc/sys/fs/binfmt_misc/qemu-i386 ] && echo -1 | as_root tee /proc/sys/fs/binfmt_misc/qemu-i386 >/dev/null
  printf '%s' ":qemu-i386:M::\\x7fELF\\x01\\x01\\x01\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x02\\x00\\x03\\x00:\\xff\\xff\\xff\\xff\\xff\\xfe\\xfe\\x00\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xff\\xfe\\xff\\xff\\xff:${qemu}:F" \
    | as_root tee /proc/sys/fs/binfmt_misc/register >/dev/null
  /usr/lib/wine/wine --version >/dev/null 2>&1 || { echo "bootstrap: cannot run 32-bit x86 code" >&2; exit 1; }
fi
echo "bootstrap: ok"
