#!/usr/bin/env bash
# Installs, with apt-get, whatever the build, the tests and the demo need and
# this machine lacks. Safe to run again: it installs only what is missing.
# setup.exe is a 32-bit Windows program, so wine needs its 32-bit half
# (wine32 from the i386 architecture, which is added when it is missing).
set -euo pipefail
packages=(cmake make g++ googletest zlib1g-dev python3
          g++-mingw-w64-i686 binutils-mingw-w64-i686 libz-mingw-w64-dev
          wine wine64 wine32:i386 xvfb x11-apps imagemagick xdotool 7zip libarchive-tools
          clang libclang-rt-14-dev)
export DEBIAN_FRONTEND=noninteractive
updated=no
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "deps: adding the i386 architecture (for wine32)"
  dpkg --add-architecture i386
  apt-get update -qq
  updated=yes
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "deps: installing ${missing[*]}"
  [ $updated = yes ] || apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
