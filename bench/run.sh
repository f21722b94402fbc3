#!/usr/bin/env bash
# Extraction benchmark: qextract against bsdtar, 7-Zip and Python's zipfile,
# extracting to files and decoding to a pipe (/dev/null), on two generated
# corpora, deflate level 6:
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

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BENCH_DIR=${BENCH_DIR:-/tmp/qel-bench}
RUNS=${RUNS:-5}
QEXTRACT=${QEXTRACT:-$ROOT/build/native/tools/qextract}
BASELINE=""
ONLY=""
HEAP=0
while [[ $# -gt 0 ]]; do
    case $1 in
    --baseline) BASELINE=$2; shift 2 ;;
    --runs) RUNS=$2; shift 2 ;;
    --only) ONLY=$2; shift 2 ;;
    --heap) HEAP=1; shift ;;
    *) echo "usage: $0 [--baseline REF] [--runs N] [--only mixed|text] [--heap]" >&2; exit 2 ;;
    esac
done

if [[ ! -x $QEXTRACT ]]; then
    echo "building qextract in build/native"
    cmake -S "$ROOT" -B "$ROOT/build/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$ROOT/build/native" -j2 --target qextract >/dev/null
fi
BASE_BIN=""
[[ -z $BASELINE ]] || BASE_BIN=$("$ROOT/scripts/build-ref.sh" "$BASELINE")
mkdir -p "$BENCH_DIR"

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
    python3 - "$1" "$2" "$BENCH_DIR/corpus-$1" <<'PY'
import os, random, shutil, sys, zipfile
kind, archive, root = sys.argv[1], sys.argv[2], sys.argv[3]
rng = random.Random(20261214)
shutil.rmtree(root, ignore_errors=True)
vocab = ["".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(1, 11)))
         for _ in range(6000)]
def prose(size):
    out, total = [], 0
    while total < size:
        words = rng.choices(vocab, k=20000)
        lines = [" ".join(words[i:i + rng.randint(5, 15)]) for i in range(0, 20000, 12)]
        block = "\n".join(lines) + "\n"
        out.append(block)
        total += len(block)
    return "".join(out).encode()[:size]
def source(size):
    names = rng.sample(vocab, 300)
    out, total, depth = [], 0, 0
    while total < size:
        a, b, c = rng.choices(names, k=3)
        line = "    " * depth + rng.choice([
            "int %s = %s(%s, %d);" % (a, b, c, rng.randint(0, 999)),
            "if (%s > %s) {" % (a, b), "}", "return %s->%s;" % (a, c),
            "// %s %s %s" % (a, b, c), "for (i = 0; i < %s; i++)" % a])
        depth = max(0, min(6, depth + (line.endswith("{") - line.endswith("}"))))
        out.append(line + "\n")
        total += len(line) + 1
    return "".join(out).encode()[:size]
def log(size):
    out, total, t = [], 0, 1700000000
    while total < size:
        t += rng.randint(0, 5)
        line = "%d.%03d host%02d %s[%d]: %s %s=%d\n" % (t, rng.randint(0, 999), rng.randint(0, 40),
            rng.choice(vocab), rng.randint(100, 9999), " ".join(rng.choices(vocab, k=rng.randint(2, 8))),
            rng.choice(vocab), rng.randint(0, 100000))
        out.append(line)
        total += len(line)
    return "".join(out).encode()[:size]
def table(size):
    out, total = [], 0
    while total < size:
        line = ",".join([str(rng.randint(0, 10 ** rng.randint(1, 7))) for _ in range(6)] +
                        rng.choices(vocab, k=2)) + "\n"
        out.append(line)
        total += len(line)
    return "".join(out).encode()[:size]
def random_then_zeros(size):
    noise = (size * 2) // 3
    return rng.randbytes(noise) + bytes(size - noise)
files = []
if kind == "mixed":
    for i in range(60):
        size = rng.randint(2200000, 3300000)
        if i % 3 == 2:
            files.append(("bin/data%02d.bin" % i, random_then_zeros(size)))
        else:
            files.append(("text/doc%02d.txt" % i, prose(size)))
else:
    makers = [("txt", prose), ("c", source), ("log", log), ("csv", table)]
    for i in range(120):
        ext, make = makers[i % 4]
        size = rng.choice([3000, 40000, 300000, 1500000])
        files.append(("%s/f%03d.%s" % (ext, i, ext), make(size)))
total = 0
with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED, compresslevel=6) as z:
    for name, data in files:
        info = zipfile.ZipInfo(name, date_time=(2024, 5, 1, 12, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        info.external_attr = 0o644 << 16
        z.writestr(info, data, compresslevel=6)
        total += len(data)
print("%s corpus: %d files, %.1f MB, archive %.1f MB" % (kind, len(files), total / 1e6,
      os.path.getsize(archive) / 1e6))
PY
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
