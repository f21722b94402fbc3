#!/usr/bin/env bash
# Extraction benchmark: qextract against bsdtar, 7-Zip and Python's zipfile,
# extracting to files and decoding to a pipe (/dev/null), on two generated
# corpora (scripts/lib/corpus.py), deflate level 6:
#   mixed   60 files, about 165 MB: two thirds text, one third random data
#           followed by zero runs
#   text    text only, of several kinds (prose, source code, logs, tables)
# Each comparison runs the programs in turn, round after round, and prints
# best and median wall time, best CPU time, peak memory and the ratios of
# qextract's times to each other program's. With --baseline REF, qextract
# built from that git ref runs in the same rounds, so before and after come
# from one run under the same load.
# Decoding to a pipe also runs libdeflate (bench/libdeflate_pipe.c, built
# here against libdeflate-dev), the reference for the decoder's speed; its
# column is skipped when the library is not installed.
#
#   bench/run.sh [--baseline REF] [--runs N] [--only mixed|text] [--heap]
#
# --heap adds qextract's peak heap on the text corpus, measured by valgrind's
# massif (slow: about a minute).
#   QEXTRACT=path BENCH_DIR=dir bench/run.sh
set -euo pipefail

source "$(dirname "$0")/../scripts/lib/qextract.bash"
ROOT=$QEL_ROOT
ONLY=""
HEAP=0
bench_begin "--only ONLY mixed|text" "--heap HEAP=1" -- "$@"

# The libdeflate reference: decodes each entry in one call from the mapped archive.
LIBDEFLATE=$BENCH_DIR/libdeflate_pipe
if [[ ! -f /usr/include/libdeflate.h ]]; then
    echo "libdeflate column skipped: apt-get install libdeflate-dev"
    LIBDEFLATE=""
elif [[ ! -x $LIBDEFLATE || $ROOT/bench/libdeflate_pipe.c -nt $LIBDEFLATE ]]; then
    cc -O2 -Wall -o "$LIBDEFLATE" "$ROOT/bench/libdeflate_pipe.c" -ldeflate
fi

# Seeded corpora: every run builds the same files.
make_corpus() {  # kind archive
    python3 "$ROOT/scripts/lib/corpus.py" bench "$1" "$2"
}

PY_EXTRACT='import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])'
PY_PIPE='import shutil, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
for info in z.infolist():
    with z.open(info) as member:
        shutil.copyfileobj(member, sys.stdout.buffer, 65536)'

bench_archive() {  # kind
    local kind=$1 archive=$BENCH_DIR/$1.zip
    [[ -f $archive ]] || make_corpus "$kind" "$archive"
    local base_x=() base_p=() against=() reference_p=()
    if [[ -n $BASE_BIN ]]; then
        base_x=("baseline=$BASE_BIN -qq -o $archive -d @OUT@")
        base_p=("baseline=$BASE_BIN -qq -p $archive")
    fi
    if [[ -n $LIBDEFLATE ]]; then
        against=(--against libdeflate)
        reference_p=("libdeflate=$LIBDEFLATE $archive")
    fi
    echo
    echo "== $kind corpus ($(du -m "$archive" | cut -f1) MB archive), $RUNS rounds: extraction to files"
    python3 "$ROOT/bench/compare.py" --runs "$RUNS" --out "$BENCH_DIR/out" \
        "qextract=$QEXTRACT -qq -o $archive -d @OUT@" "${base_x[@]}" \
        "bsdtar=bsdtar -xf $archive -C @OUT@" \
        "7zz=7zz x -y -bd -bso0 -o@OUT@ $archive" \
        "zipfile=python3 -c '$PY_EXTRACT' $archive @OUT@"
    echo "== $kind corpus, $RUNS rounds: decoding to a pipe (/dev/null)"
    python3 "$ROOT/bench/compare.py" --runs "$RUNS" "${against[@]}" \
        "qextract=$QEXTRACT -qq -p $archive" "${base_p[@]}" "${reference_p[@]}" \
        "bsdtar=bsdtar -xOf $archive" \
        "7zz=7zz x -so -bd $archive" \
        "zipfile=python3 -c '$PY_PIPE' $archive"
}

for kind in mixed text; do
    [[ -z $ONLY || $ONLY == "$kind" ]] && bench_archive "$kind"
done

# Heap does not grow with the archive: peak memory on a one-entry archive
# against the large one above.
TINY=$BENCH_DIR/tiny.zip
[[ -f $TINY ]] || python3 -c "import zipfile; zipfile.ZipFile('$TINY', 'w', zipfile.ZIP_DEFLATED).writestr('a.txt', 'tiny ' * 100)"
echo
echo "peak RSS of qextract on a one-entry archive:" \
    "$(python3 "$ROOT/bench/compare.py" --runs 1 "tiny=$QEXTRACT -qq -p $TINY" | awk 'NR == 2 {print $5, $6}')"

if [[ $HEAP == 1 ]]; then
    [[ -f $BENCH_DIR/text.zip ]] || make_corpus text "$BENCH_DIR/text.zip"
    valgrind --tool=massif --massif-out-file="$BENCH_DIR/massif.out" "$QEXTRACT" -qq -t "$BENCH_DIR/text.zip" 2>/dev/null
    echo "peak heap of qextract -t on the text corpus:" \
        "$(awk -F= '/mem_heap_B/ {h = $2} /mem_heap_extra_B/ {if (h + $2 > m) m = h + $2} END {print m}' \
            "$BENCH_DIR/massif.out") bytes"
fi
