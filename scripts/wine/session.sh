#!/usr/bin/env bash
# start BUILD: make the build tree's wine prefix (once, completely) and keep
# one wineserver running for the whole test run; stop BUILD: end that
# wineserver.
set -u
build=$2
helper=$(dirname "$0")/prefix.sh
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
case $1 in
  start)
    "$helper" make "$WINEPREFIX" || exit 1
    wineserver -p 900 </dev/null >/dev/null 2>&1
    # Start wine's background services now, detached from any test's output:
    # a service started by a test would hold that test's pipes open.
    wineboot </dev/null >/dev/null 2>&1 || true
    # One program started and ended before the tests: the desktop comes up now.
    driver=$build/tests/tools/uidriver.exe
    if [ -f "$driver" ]; then
      "$helper" warm "$WINEPREFIX" "$driver" list || exit 1
    fi
    exit 0 ;;
  stop)
    wineserver -k >/dev/null 2>&1 || true
    exit 0 ;;
esac
echo "usage: $0 start|stop BUILD" >&2; exit 2
