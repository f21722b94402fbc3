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

source "$(dirname "$0")/lib/qextract.bash"
ROOT=$QEL_ROOT
OUT=$ROOT/out/reference
CORPUS=$OUT/corpus
REF=""
LEGACY=$ROOT/tests/fixtures/legacy
QEXTRACT=""
JOBS=2
REGENERATE=0
parse_options "--ref REF REF" "--legacy LEGACY DIR" "--qextract QEXTRACT PATH" "--jobs JOBS N" \
    "--regenerate REGENERATE=1" -- "$@"
[[ -n $REF ]] || REF=$(git -C "$ROOT" merge-base HEAD main)
SHA=$(git -C "$ROOT" rev-parse --verify "$REF^{commit}")
mkdir -p "$OUT"

# The corpus, with the legacy-method streams of the test encoders.
if [[ $REGENERATE == 1 || ! -f $CORPUS/skipped.txt || $ROOT/scripts/lib/corpus.py -nt $CORPUS/skipped.txt ]]; then
    g++ -O2 -std=c++20 -I"$ROOT" "$ROOT/tests/tools/reference/legacy_streams.cpp" \
        "$ROOT"/tests/support/{implode,shrink,reduce}_encoder.cpp -o "$OUT/legacy_streams"
    rm -rf "$CORPUS"
    python3 "$ROOT/scripts/lib/corpus.py" reference "$CORPUS" --legacy "$LEGACY" --tool "$OUT/legacy_streams"
fi

# The reference qextract, built once per commit.
REF_BIN=$(qextract_of_ref "$SHA")

if [[ -z $QEXTRACT ]]; then
    build_qextract "$ROOT" "$ROOT/build/native"
    QEXTRACT=$ROOT/build/native/tools/qextract
fi

REF_RECORD=$OUT/record-$SHA.txt
if [[ ! -f $REF_RECORD || $CORPUS/skipped.txt -nt $REF_RECORD || $ROOT/tests/tools/reference/record.py -nt $REF_RECORD ]]; then
    echo "recording the reference"
    python3 "$ROOT/tests/tools/reference/record.py" "$REF_BIN" "$CORPUS" "$REF_RECORD" --jobs "$JOBS"
fi
echo "recording $QEXTRACT"
python3 "$ROOT/tests/tools/reference/record.py" "$QEXTRACT" "$CORPUS" "$OUT/record-current.txt" --jobs "$JOBS"

size=$(du -sm "$CORPUS" | cut -f1)
if cmp -s "$REF_RECORD" "$OUT/record-current.txt"; then
    echo "identical to ${REF} (${SHA:0:12}): corpus of $size MB; skipped: $(paste -sd, "$CORPUS/skipped.txt")"
    exit 0
fi
echo "DIFFERENT from ${REF} (${SHA:0:12}); first differences:"
diff -u "$REF_RECORD" "$OUT/record-current.txt" | head -60 || true   # head ends diff early: not an error
exit 1
