#!/usr/bin/env bash
# Legacy-method benchmark: archives of many imploded, shrunk and reduced
# entries, their raw data copied from the DOS-era fixture archives (both
# dictionary sizes, with and without a literal tree; every reduction
# factor), tested by qextract (-t: decode and check every CRC, no files)
# against `7zz t` on the same archive, in rounds (see bench/compare.py);
# where 7-Zip decodes the method (imploded, shrunk), extraction to files
# (-o) is timed against `7zz x` too. With --baseline REF, qextract built
# from that git ref runs in the same rounds.
#
#   bench/legacy.sh [--baseline REF] [--runs N] [--fixtures DIR]
#   QEXTRACT=path COPIES=3000 bench/legacy.sh
set -euo pipefail

source "$(dirname "$0")/../scripts/lib/qextract.bash"
ROOT=$QEL_ROOT
COPIES=${COPIES:-1500}
FIXTURES=${FIXTURES:-$ROOT/tests/fixtures/legacy}
bench_begin "--fixtures FIXTURES DIR" -- "$@"
if [[ ! -d $FIXTURES ]]; then
    echo "no legacy fixture archives in $FIXTURES: name their folder with --fixtures DIR" >&2
    exit 2
fi

for kind in imploded:6 shrunk:1 reduced:2,3,4,5; do
    label=${kind%%:*}
    methods=${kind#*:}
    archive=$BENCH_DIR/$label-$COPIES.zip
    [[ -f $archive ]] ||
        python3 "$ROOT/scripts/lib/corpus.py" legacy-methods "$FIXTURES" "$COPIES" "$methods" "$archive"
    programs=("qextract=$QEXTRACT -t -qq $archive")
    [[ -z $BASE_BIN ]] || programs+=("baseline=$BASE_BIN -t -qq $archive")
    extracting=()
    # 7-Zip decodes imploded and shrunk entries but not reduced ones; whether
    # it can is asked of 7zz itself, not assumed.
    if ! command -v 7zz >/dev/null; then
        echo "($label: 7zz not installed, no comparison)"
    elif 7zz t -bd "$archive" >/dev/null 2>&1; then
        programs+=("7zz=7zz t -bd -bso0 $archive")
        extracting=("qextract=$QEXTRACT -qq -o $archive -d @OUT@")
        [[ -z $BASE_BIN ]] || extracting+=("baseline=$BASE_BIN -qq -o $archive -d @OUT@")
        extracting+=("7zz=7zz x -y -bd -bso0 -o@OUT@ $archive")
    else
        echo "($label: 7zz does not decode these entries, no comparison)"
    fi
    echo "== $label entries, $RUNS rounds: testing (-t)"
    python3 "$ROOT/bench/compare.py" --runs "$RUNS" "${programs[@]}"
    if [[ ${#extracting[@]} -gt 0 ]]; then
        echo "== $label entries, $RUNS rounds: extraction to files (-o) against 7zz x"
        python3 "$ROOT/bench/compare.py" --runs "$RUNS" --out "$BENCH_DIR/out" "${extracting[@]}"
    fi
done
