#!/usr/bin/env bash
# Runs a Windows program under wine with the build tree's own prefix, so test
# runs neither touch ~/.wine nor each other. The prefix lives beside the
# CMake cache of the Windows tree (QEL_WINEPREFIX overrides it); it is made
# completely (scripts/wine/prefix.sh) before the program starts.
set -u
prefix=${QEL_WINEPREFIX:-}
if [ -z "$prefix" ]; then
  dir=$PWD
  while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
  prefix=$dir/wineprefix
fi
"$(dirname "$0")/prefix.sh" make "$prefix" || exit 1
export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
exec wine "$@"
