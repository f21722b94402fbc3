#!/usr/bin/env bash
# Proof that a change to the engine altered nothing a user can observe:
# builds qextract from a git ref (in a temporary worktree) and from this
# tree, runs both over the reference corpus with -t, -p, extraction and text
# extraction, and compares result codes, standard output and error, and every
# output byte, file time and permission.
#
#   scripts/reference.sh                     reference: the merge base with main
#   scripts/reference.sh --ref v1.2          reference: any commit, tag or branch
#   scripts/reference.sh --legacy DIR        legacy fixture archives from DIR
#                                            (default tests/fixtures/legacy)
#   scripts/reference.sh --qextract PATH     compare this binary instead of build/native's
#   scripts/reference.sh --regenerate        write the corpus anew
#
# The corpus and the records live in out/reference/, the reference binaries in
# out/refs/ (not under version control); a reference is built once per commit.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=$ROOT/out/reference
CORPUS=$OUT/corpus
REF=""
LEGACY=$ROOT/tests/fixtures/legacy
QEXTRACT=""
JOBS=2
REGENERATE=0
while [[ $# -gt 0 ]]; do
    case $1 in
    --ref) REF=$2; shift 2 ;;
    --legacy) LEGACY=$2; shift 2 ;;
    --qextract) QEXTRACT=$2; shift 2 ;;
    --jobs) JOBS=$2; shift 2 ;;
    --regenerate) REGENERATE=1; shift ;;
    *) echo "usage: $0 [--ref REF] [--legacy DIR] [--qextract PATH] [--jobs N] [--regenerate]" >&2; exit 2 ;;
    esac
done
[[ -n $REF ]] || REF=$(git -C "$ROOT" merge-base HEAD main)
SHA=$(git -C "$ROOT" rev-parse --verify "$REF^{commit}")
mkdir -p "$OUT"

# The corpus, with the legacy-method streams of the test encoders.
if [[ $REGENERATE == 1 || ! -f $CORPUS/skipped.txt ]]; then
    g++ -O2 -std=c++20 -I"$ROOT" "$ROOT/tools/reference/legacy_streams.cpp" \
        "$ROOT"/tests/support/{implode,shrink,reduce}_encoder.cpp -o "$OUT/legacy_streams"
    rm -rf "$CORPUS"
    python3 "$ROOT/tools/reference/make_corpus.py" "$CORPUS" --legacy "$LEGACY" --tool "$OUT/legacy_streams"
fi

# The reference qextract, built once per commit.
REF_BIN=$("$ROOT/scripts/build-ref.sh" "$SHA")

if [[ -z $QEXTRACT ]]; then
    cmake -S "$ROOT" -B "$ROOT/build/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$ROOT/build/native" -j2 --target qextract >/dev/null
    QEXTRACT=$ROOT/build/native/tools/qextract
fi

REF_RECORD=$OUT/record-$SHA.txt
if [[ ! -f $REF_RECORD || $CORPUS/skipped.txt -nt $REF_RECORD || $ROOT/tools/reference/record.py -nt $REF_RECORD ]]; then
    echo "recording the reference"
    python3 "$ROOT/tools/reference/record.py" "$REF_BIN" "$CORPUS" "$REF_RECORD" --jobs "$JOBS"
fi
echo "recording $QEXTRACT"
python3 "$ROOT/tools/reference/record.py" "$QEXTRACT" "$CORPUS" "$OUT/record-current.txt" --jobs "$JOBS"

size=$(du -sm "$CORPUS" | cut -f1)
if cmp -s "$REF_RECORD" "$OUT/record-current.txt"; then
    echo "identical to ${REF} (${SHA:0:12}): corpus of $size MB; skipped: $(paste -sd, "$CORPUS/skipped.txt")"
    exit 0
fi
echo "DIFFERENT from ${REF} (${SHA:0:12}); first differences:"
diff -u "$REF_RECORD" "$OUT/record-current.txt" | head -60
exit 1
