#!/usr/bin/env bash
# Builds qextract from a git ref in a temporary worktree, once per commit,
# and prints the binary's path (out/refs/qextract-COMMIT).
#
#   scripts/build-ref.sh main
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
[[ $# == 1 ]] || { echo "usage: $0 REF" >&2; exit 2; }
SHA=$(git -C "$ROOT" rev-parse --verify "$1^{commit}")
BIN=$ROOT/out/refs/qextract-$SHA
if [[ ! -x $BIN ]]; then
    echo "building qextract from $1 (${SHA:0:12})" >&2
    mkdir -p "$ROOT/out/refs"
    tmp=$(mktemp -d)
    trap 'git -C "$ROOT" worktree remove --force "$tmp/src" 2>/dev/null || true; rm -rf "$tmp"' EXIT
    git -C "$ROOT" worktree add --detach --quiet "$tmp/src" "$SHA"
    cmake -S "$tmp/src" -B "$tmp/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEL_TESTS=OFF >/dev/null
    cmake --build "$tmp/build" -j2 --target qextract >/dev/null
    cp "$tmp/build/tools/qextract" "$BIN.part"
    mv "$BIN.part" "$BIN"
fi
echo "$BIN"
