#!/usr/bin/env bash
# Legacy-method benchmark: archives of many imploded, shrunk and reduced
# entries, their raw data copied from the DOS-era fixture archives (both
# dictionary sizes, with and without a literal tree; every reduction
# factor), tested by qextract (-t: decode and check every CRC, no files)
# against `7zz t` on the same archive, in rounds (see bench/compare.py).
# With --baseline REF, qextract built from that git ref runs in the same
# rounds.
#
#   bench/legacy.sh [--baseline REF] [--runs N] [--fixtures DIR]
#   QEXTRACT=path COPIES=3000 bench/legacy.sh
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BENCH_DIR=${BENCH_DIR:-/tmp/qel-bench}
RUNS=${RUNS:-5}
COPIES=${COPIES:-1500}
FIXTURES=${FIXTURES:-$ROOT/tests/fixtures/legacy}
QEXTRACT=${QEXTRACT:-$ROOT/build/native/tools/qextract}
BASELINE=""
while [[ $# -gt 0 ]]; do
    case $1 in
    --baseline) BASELINE=$2; shift 2 ;;
    --runs) RUNS=$2; shift 2 ;;
    --fixtures) FIXTURES=$2; shift 2 ;;
    *) echo "usage: $0 [--baseline REF] [--runs N] [--fixtures DIR]" >&2; exit 2 ;;
    esac
done
if [[ ! -d $FIXTURES ]]; then
    echo "no legacy fixture archives in $FIXTURES: name their folder with --fixtures DIR" >&2
    exit 2
fi

if [[ ! -x $QEXTRACT ]]; then
    echo "building qextract in build/native"
    cmake -S "$ROOT" -B "$ROOT/build/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$ROOT/build/native" -j2 --target qextract >/dev/null
fi
BASE_BIN=""
[[ -z $BASELINE ]] || BASE_BIN=$("$ROOT/scripts/build-ref.sh" "$BASELINE")
mkdir -p "$BENCH_DIR"
# Copies the entries of the given methods, raw data, headers and CRCs
# unchanged, under new names, into one archive; no compressor is needed.
# 7-Zip decodes imploded and shrunk entries but not reduced ones; whether it
# can is asked of 7zz itself, not assumed.
build_method_archive() {  # methods (comma-separated) archive
    python3 - "$FIXTURES" "$COPIES" "$1" "$2" <<'PY'
import os, struct, sys
fixtures, copies, archive = sys.argv[1], int(sys.argv[2]), sys.argv[4]
methods = {int(m) for m in sys.argv[3].split(",")}
entries = []
for name in sorted(os.listdir(fixtures)):
    if not name.endswith((".zip", ".ZIP")):
        continue
    data, at = open(os.path.join(fixtures, name), "rb").read(), 0
    while data[at:at + 4] == b"PK\x03\x04":
        (ver, flags, method, time, date, crc, csize, usize, nlen, xlen) = \
            struct.unpack("<HHHHHIIIHH", data[at + 4:at + 30])
        start = at + 30 + nlen + xlen
        if method in methods:
            entries.append((ver, flags, method, time, date, crc, usize, data[start:start + csize]))
        at = start + csize
if not entries:
    sys.exit("no entries of methods %s in %s" % (sorted(methods), fixtures))
local, central, total = bytearray(), bytearray(), 0
for i in range(copies):
    ver, flags, method, time, date, crc, usize, raw = entries[i % len(entries)]
    name = b"d%02d/e%05d.dat" % (i % 20, i)
    offset = len(local)
    head = struct.pack("<HHHHHIIIHH", ver, flags, method, time, date, crc, len(raw), usize, len(name), 0)
    local += b"PK\x03\x04" + head + name + raw
    central += b"PK\x01\x02" + struct.pack("<H", ver) + head + struct.pack("<HHHII", 0, 0, 0, 0x20, offset) + name
    total += usize
end = b"PK\x05\x06" + struct.pack("<HHHHIIH", 0, 0, copies, copies, len(central), len(local), 0)
with open(archive, "wb") as f:
    f.write(local + central + end)
print("%d entries of methods %s, %.1f MB compressed, %.1f MB uncompressed"
      % (copies, ",".join(str(m) for m in sorted(methods)), len(local) / 1048576.0, total / 1048576.0))
PY
}

for kind in imploded:6 shrunk:1 reduced:2,3,4,5; do
    label=${kind%%:*}
    methods=${kind#*:}
    archive=$BENCH_DIR/$label-$COPIES.zip
    [[ -f $archive ]] || build_method_archive "$methods" "$archive"
    programs=("qextract=$QEXTRACT -t -qq $archive")
    [[ -z $BASE_BIN ]] || programs+=("baseline=$BASE_BIN -t -qq $archive")
    if ! command -v 7zz >/dev/null; then
        echo "($label: 7zz not installed, no comparison)"
    elif 7zz t -bd "$archive" >/dev/null 2>&1; then
        programs+=("7zz=7zz t -bd -bso0 $archive")
    else
        echo "($label: 7zz does not decode these entries, no comparison)"
    fi
    echo "== $label entries, $RUNS rounds: testing (-t)"
    python3 "$ROOT/bench/compare.py" --runs "$RUNS" "${programs[@]}"
done
