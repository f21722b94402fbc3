#!/usr/bin/env bash
# The one place that makes and readies the wine prefixes of this project.
#
#   prefix.sh make PREFIX                makes PREFIX completely, once
#   prefix.sh warm PREFIX PROGRAM...     starts and ends one program on it
#
# make: two wine processes that start together on a missing prefix both try
# to create it, and one of them fails ("chdir to" the server directory). So
# the prefix is made here, under a lock, by `wineboot -i` followed by waiting
# for its wineserver to end; only then is it marked complete, and every other
# caller waits for the lock and finds the mark. A prefix without the mark (an
# interrupted creation, or one made before this helper) or without syswow64
# (made while wine could not run 32-bit programs: "could not load
# kernel32.dll") is made again. Fails when wine cannot run 32-bit programs.
#
# warm: a long-lived wine client started while a fresh wineserver's desktop is
# still coming up can block for good; one short program started and ended
# first (each attempt bounded) lets the desktop come up undisturbed.
set -u
command=${1:-}
prefix=${2:-}
if [ -z "$prefix" ]; then
  echo "usage: $0 make|warm PREFIX [PROGRAM ARGUMENTS...]" >&2; exit 2
fi
case $prefix in /*) ;; *) prefix=$PWD/$prefix ;; esac
export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
mark=$prefix/.qel-prefix-complete

complete() { [ -f "$mark" ] && [ -d "$prefix/drive_c/windows/syswow64" ]; }

make_prefix() {
  complete && return 0
  mkdir -p "$(dirname "$prefix")" || return 1
  exec 9>"$prefix.lock" && flock 9 || return 1
  complete && return 0
  if [ -e "$prefix" ]; then
    echo "wine-prefix: making $prefix again (incomplete, or made before wine ran 32-bit programs)" >&2
    wineserver -k >/dev/null 2>&1
    wineserver -w >/dev/null 2>&1
    rm -rf "$prefix"
  else
    echo "wine-prefix: making $prefix" >&2
  fi
  timeout 600 wineboot -i </dev/null >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  # A 32-bit program must start: the programs under test are all 32-bit.
  if [ ! -d "$prefix/drive_c/windows/syswow64" ] ||
     ! timeout 300 wine 'C:\windows\syswow64\cmd.exe' /c exit </dev/null >/dev/null 2>&1; then
    echo "wine-prefix: wine cannot run 32-bit programs in $prefix (scripts/deps.sh installs wine32:i386)" >&2
    wineserver -k >/dev/null 2>&1
    return 1
  fi
  wineserver -w >/dev/null 2>&1
  touch "$mark"
  exec 9>&-
}

warm() {
  local attempt
  for attempt in 1 2 3; do
    timeout -k 5 60 wine "$@" </dev/null >/dev/null 2>&1 && return 0
    echo "wine-prefix: warm-up attempt $attempt on $prefix failed" >&2
  done
  return 1
}

case $command in
  make) make_prefix ;;
  warm) shift 2; make_prefix && warm "$@" ;;
  *) echo "usage: $0 make|warm PREFIX [PROGRAM ARGUMENTS...]" >&2; exit 2 ;;
esac
