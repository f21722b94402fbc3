#!/usr/bin/env python3
"""Writes the reference corpus: archives that exercise every decoder path of
the engine, for comparing two builds of qextract output byte for output byte.

  make_corpus.py OUT_DIR [--legacy DIR] [--tool legacy_streams]

Deflate streams come from zlib (every level and strategy, small windows,
flushes), 7zz, bsdtar, gzip, pigz (with -11, zopfli), libdeflate-gzip (levels
1-12) and zopfli, wrapped into entries of our own archives; beside them
hand-made and damaged streams, entries at awkward sizes and offsets, forged
compressed sizes, the fuzz corpus and the legacy fixture archives. Tools that
are not installed are skipped and named in OUT_DIR/skipped.txt. Everything is
seeded, so the same tools give the same corpus.
"""
import argparse
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DOS_TIME, DOS_DATE = (12 << 11) | (30 << 5), ((2003 - 1980) << 9) | (7 << 5) | 14

# ---------------------------------------------------------------- archives


class Entry:
    def __init__(self, name, method, raw, data=None, crc=None, usize=None, csize=None, flags=0,
                 pad=0, external=0x20):
        self.name = name.encode() if isinstance(name, str) else name
        self.method, self.raw, self.flags, self.pad, self.external = method, raw, flags, pad, external
        self.crc = crc if crc is not None else zlib.crc32(data or b"")
        self.usize = usize if usize is not None else len(data or b"")
        self.csize = csize if csize is not None else len(raw)


def write_archive(path, entries, lead=b""):
    """Local headers, data, central directory and end record. `pad` puts an
    extra field of that many bytes into the local header, which moves the
    entry's data against the engine's 2048-byte input blocks."""
    local, central = bytearray(lead), bytearray()
    for e in entries:
        offset = len(local)
        extra = b""
        if e.pad:
            extra = struct.pack("<HH", 0x7777, max(e.pad - 4, 0)) + b"\0" * max(e.pad - 4, 0)
        head = struct.pack("<HHHHHIIIHH", 20, e.flags, e.method, DOS_TIME, DOS_DATE, e.crc, e.csize,
                           e.usize, len(e.name), len(extra))
        local += b"PK\x03\x04" + head + e.name + extra + e.raw
        central += (b"PK\x01\x02" + struct.pack("<H", 20) +
                    struct.pack("<HHHHHIIIHH", 20, e.flags, e.method, DOS_TIME, DOS_DATE, e.crc,
                                e.csize, e.usize, len(e.name), 0) +
                    struct.pack("<HHHII", 0, 0, 0, e.external, offset) + e.name)
    end = b"PK\x05\x06" + struct.pack("<HHHHIIH", 0, 0, len(entries), len(entries), len(central),
                                      len(local), 0)
    with open(path, "wb") as f:
        f.write(local + central + end)


def deflated(name, data, raw, **kw):
    return Entry(name, 8, raw, data, **kw)


def stored(name, data, **kw):
    return Entry(name, 0, data, data, **kw)


# ---------------------------------------------------------------- data


def text(rng, size):
    words = ["".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(1, 10)))
             for _ in range(800)]
    out, total = [], 0
    while total < size:
        line = " ".join(rng.choices(words, k=rng.randint(3, 14))) + rng.choice(["\n", "\r\n", "\r"])
        out.append(line)
        total += len(line)
    return "".join(out).encode()[:size]


def noise(rng, size):
    return bytes(rng.getrandbits(8) for _ in range(size))


def mixed(rng, size):
    """Text with stretches of noise, runs of zeros and structured records."""
    parts, total = [], 0
    while total < size:
        kind = rng.randrange(5)
        n = rng.randint(50, 20000)
        if kind < 2:
            chunk = text(rng, n)
        elif kind == 2:
            chunk = noise(rng, n // 4)
        elif kind == 3:
            chunk = b"\0" * n
        else:
            chunk = b"".join(struct.pack("<IHd", i, i % 77, i / 7.0) for i in range(n // 14))
        parts.append(chunk)
        total += len(chunk)
    return b"".join(parts)[:size]


def random_then_zeros(rng, size):
    half = size // 2
    return noise(rng, half) + b"\0" * (size - half)


def data_sets(rng):
    """Named inputs for the compressors."""
    repeat = noise(rng, 32768)
    long_far = noise(rng, 40000)
    return [
        ("empty", b""),
        ("one", b"Q"),
        ("two", b"ab"),
        ("258", b"x" * 258),
        ("text-5k", text(rng, 5000)),
        ("text-32768", text(rng, 32768)),
        ("mixed-65536", mixed(rng, 65536)),
        ("zeros-100k", b"\0" * 100000),
        ("random-zeros-200k", random_then_zeros(rng, 200000)),
        ("mixed-300k", mixed(rng, 300000)),
        # Matches of length 258 at distance 32768.
        ("repeat-32768", repeat + repeat + repeat[:5000]),
        ("far-matches", long_far + long_far[40000 - 32768:]),
        ("random-70k", noise(rng, 70000)),
    ]


# ---------------------------------------------------------------- compressors


def zlib_raw(data, level=6, wbits=15, mem=8, strategy=zlib.Z_DEFAULT_STRATEGY, flush_every=0,
             flush_mode=zlib.Z_SYNC_FLUSH):
    c = zlib.compressobj(level, zlib.DEFLATED, -wbits, mem, strategy)
    if not flush_every:
        return c.compress(data) + c.flush()
    out = bytearray()
    for at in range(0, len(data), flush_every):
        out += c.compress(data[at:at + flush_every]) + c.flush(flush_mode)
    return bytes(out + c.flush())


def gzip_member_body(blob):
    """The raw deflate stream inside a one-member gzip file."""
    if blob[:2] != b"\x1f\x8b" or blob[2] != 8:
        raise ValueError("not a gzip file")
    flags, at = blob[3], 10
    if flags & 4:
        at += 2 + struct.unpack("<H", blob[at:at + 2])[0]
    for bit in (8, 16):
        if flags & bit:
            at = blob.index(b"\0", at) + 1
    if flags & 2:
        at += 2
    return blob[at:-8]


def run_tool(cmd, data=None, cwd=None):
    return subprocess.run(cmd, input=data, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          check=True, cwd=cwd).stdout


def have(tool):
    return shutil.which(tool) is not None


# ---------------------------------------------------------------- hand-made streams


class BitWriter:
    def __init__(self):
        self.out, self.acc, self.n = bytearray(), 0, 0

    def put(self, value, count):
        for i in range(count):
            self.acc |= ((value >> i) & 1) << self.n
            self.n += 1
            if self.n == 8:
                self.out.append(self.acc)
                self.acc, self.n = 0, 0

    def code(self, code, length):  # Huffman codes go most significant bit first
        for i in range(length - 1, -1, -1):
            self.put((code >> i) & 1, 1)

    def align(self):
        if self.n:
            self.put(0, 8 - self.n)

    def finish(self):
        self.align()
        return bytes(self.out)


def canonical(lengths):
    count = [0] * 17
    for n in lengths:
        count[n] += 1
    count[0] = 0
    code, nxt = 0, [0] * 17
    for bits in range(1, 17):
        code = (code + count[bits - 1]) << 1
        nxt[bits] = code
    codes = [0] * len(lengths)
    for i, n in enumerate(lengths):
        if n:
            codes[i] = nxt[n]
            nxt[n] += 1
    return codes


LENGTH_START = [3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99,
                115, 131, 163, 195, 227, 258]
LENGTH_BITS = [0] * 8 + [1] * 4 + [2] * 4 + [3] * 4 + [4] * 4 + [5] * 4 + [0]
DIST_START = [1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769, 1025,
              1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577]
ORDER = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15]
FIXED_LIT = [8] * 144 + [9] * 112 + [7] * 24 + [8] * 8


class Codes:
    def __init__(self, lit, dist):
        self.lit, self.dist = lit, dist
        self.lc, self.dc = canonical(lit), canonical(dist)

    def literal(self, w, s):
        w.code(self.lc[s], self.lit[s])

    def distance(self, w, s):
        w.code(self.dc[s], self.dist[s])

    def match(self, w, length, dist):
        lc = max(i for i in range(29) if LENGTH_START[i] <= length)
        self.literal(w, 257 + lc)
        w.put(length - LENGTH_START[lc], LENGTH_BITS[lc])
        dc = max(i for i in range(30) if DIST_START[i] <= dist)
        self.distance(w, dc)
        w.put(dist - DIST_START[dc], 0 if dc < 4 else dc // 2 - 1)


FIXED = Codes(FIXED_LIT, [5] * 30)


def stored_block(data, last, bad=False):
    w = BitWriter()
    w.put(1 if last else 0, 1)
    w.put(0, 2)
    w.align()
    w.put(len(data), 16)
    w.put((~len(data) & 0xFFFF) ^ (1 if bad else 0), 16)
    return w.finish() + data


def fixed_block(literals, matches=(), last=True):
    w = BitWriter()
    w.put(1 if last else 0, 1)
    w.put(1, 2)
    for c in literals:
        FIXED.literal(w, c)
    for length, dist in matches:
        FIXED.match(w, length, dist)
    FIXED.literal(w, 256)
    return w.finish()


def dynamic_block(lit, dist, symbols, length_symbols=None, cl_lengths=None, end=True):
    if cl_lengths is None:
        cl_lengths = [4] * 19
        for i in range(6):
            cl_lengths[ORDER[i]] = 5
    clc = canonical(cl_lengths)
    w = BitWriter()
    w.put(1, 1)
    w.put(2, 2)
    w.put(len(lit) - 257, 5)
    w.put(len(dist) - 1, 5)
    w.put(15, 4)
    for i in range(19):
        w.put(cl_lengths[ORDER[i]], 3)
    if length_symbols is None:
        length_symbols = [(n, 0) for n in lit + dist]
    for s, extra in length_symbols:
        w.code(clc[s], cl_lengths[s])
        if s == 16:
            w.put(extra, 2)
        elif s == 17:
            w.put(extra, 3)
        elif s == 18:
            w.put(extra, 7)
    codes = Codes(lit, dist)
    i = 0
    while i < len(symbols):
        if symbols[i] == -1:
            codes.distance(w, symbols[i + 1])
            i += 2
        else:
            codes.literal(w, symbols[i])
            i += 1
    if end:
        codes.literal(w, 256)
    return w.finish()


def lengths_with(size, pairs):
    out = [0] * size
    for s, n in pairs:
        out[s] = n
    return out


def hand_made_streams(rng):
    """(name, stream) of the tests' hand-made cases and a few more."""
    full_lit = [8] * 224 + [9] * 64
    full_dist = [5] * 32
    complete = lengths_with(258, [(65, 2), (256, 2), (257, 1)])
    one_a = lengths_with(257, [(65, 1), (256, 1)])
    cases = [
        ("empty-stored", stored_block(b"", True)),
        ("stored-blocks", stored_block(b"abc", False) + stored_block(b"de", True)),
        ("stored-bad-complement", stored_block(b"abc", True, bad=True)),
        ("block-type-3", bytes([0b111]) + b"\0" * 4),
        ("len258-dist1", fixed_block(b"x", [(258, 1)])),
        ("overlap", fixed_block(b"ab", [(7, 2)])),
        ("before-first-byte", fixed_block(b"ab", [(3, 3)])),
        ("match-at-start", fixed_block(b"", [(3, 1)])),
        ("no-data", b""),
        ("ones", b"\xff" * 64),
        ("fixed-of-ones", b"\xfb" + b"\xff" * 63),
        ("cl16-first", dynamic_block(one_a, [0], [65, 65, 65],
                                     [(16, 0), (18, 51), (1, 0), (18, 127), (18, 41), (1, 0), (0, 0)])),
        ("288-32", dynamic_block(full_lit, full_dist, [97, 257, -1, 0])),
        ("lit-286", dynamic_block(full_lit, full_dist, [97, 286, -1, 0])),
        ("lit-287", dynamic_block(full_lit, full_dist, [97, 287, -1, 0])),
        ("dist-30", dynamic_block(full_lit, full_dist, [97, 257, -1, 30])),
        ("dist-31", dynamic_block(full_lit, full_dist, [97, 257, -1, 31])),
        ("oversubscribed-lit", dynamic_block(lengths_with(257, [(65, 1), (66, 1), (256, 1)]), [1], [65])),
        ("oversubscribed-dist", dynamic_block(one_a, [1, 1, 1], [65])),
        ("repeat-past-end", dynamic_block(one_a, [0], [65],
                                          [(n, 0) for n in one_a] + [(18, 127)])),
        ("incomplete-cl", dynamic_block(one_a, [0], [65], cl_lengths=lengths_with(19, [(0, 2), (1, 2)]))),
        ("no-cl", dynamic_block(one_a, [0], [65], cl_lengths=[0] * 19)),
        ("no-dist-literals", dynamic_block(lengths_with(258, [(65, 2), (256, 2), (257, 1)]), [0], [65, 65])),
        ("no-dist-match", dynamic_block(lengths_with(258, [(65, 2), (256, 2), (257, 1)]), [0], [65, 257])),
        ("incomplete-lit", dynamic_block(lengths_with(257, [(65, 2), (256, 2)]), [1], [65])),
        ("dist-one-2bit", dynamic_block(complete, [2], [65, 257, -1, 0])),
        ("dist-one-1bit", dynamic_block(complete, [1], [65, 257, -1, 0])),
        ("no-end-of-block", dynamic_block(complete, [1], [65, 65], end=False)),
        ("literal-15-bit-codes", dynamic_block([15] * 256 + [1], [1], [0, 255, 7])),
    ]
    # Long codes: a literal/length code that uses every length up to 15.
    lit = [0] * 286
    lengths = list(range(1, 16)) + [15]
    for i, n in enumerate(lengths):
        lit[[65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 256, 257, 270, 284, 285][i]] = n
    dist = [0] * 30
    for i, n in enumerate(list(range(1, 16)) + [15]):
        dist[i + 14] = n
    syms = []
    for _ in range(200):
        syms += [65 + rng.randrange(11)]
        if rng.random() < 0.3:
            syms += [257, -1, 14 + rng.randrange(3)]
    cases.append(("long-codes", dynamic_block(lit, dist, [65, 66, 67] + syms)))
    # Stored blocks that wrap the window, then a match across the wrap and
    # the farthest distance.
    head = noise(rng, 32778)
    cases.append(("wrap-match", stored_block(head[:30000], False) + stored_block(head[30000:], False) +
                  fixed_block(b"", [(30, 20)])))
    far = noise(rng, 40000)
    cases.append(("farthest", stored_block(far, False) + fixed_block(b"", [(258, 32768)])))
    big = mixed(rng, 200000)
    cases.append(("stored-65535-blocks", zlib_raw(big, 0)))
    return cases


def fixed_stream_of(data):
    return zlib_raw(data, 6, strategy=zlib.Z_FIXED)


# ---------------------------------------------------------------- fuzz corpus


def fuzz_entries(folder, method_of):
    entries = []
    if not os.path.isdir(folder):
        return entries
    for name in sorted(os.listdir(folder)):
        blob = open(os.path.join(folder, name), "rb").read()
        if len(blob) < 6:
            continue
        flags, stated = struct.unpack("<HI", blob[:6])
        raw = blob[6:]
        entries.append(Entry(name, method_of(blob), raw, crc=zlib.crc32(raw), usize=stated % (1 << 22),
                             flags=flags & ~1))
    return entries


# ---------------------------------------------------------------- main


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--legacy", default=os.path.join(ROOT, "tests", "fixtures", "legacy"))
    parser.add_argument("--tool", help="legacy_streams program (imploded, shrunk, reduced data)")
    args = parser.parse_args()
    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)
    rng = random.Random(20261214)
    skipped = []
    count = 0

    def archive(name, entries, lead=b""):
        nonlocal count
        write_archive(os.path.join(out, name + ".zip"), entries, lead)
        count += 1

    sets = data_sets(rng)
    small_sets = [s for s in sets if len(s[1]) <= 70000] + [("mixed-120k", mixed(rng, 120000))]

    # zlib: every level and strategy, windows of 512 bytes to 32 KB, memory levels.
    strategies = [("default", zlib.Z_DEFAULT_STRATEGY), ("filtered", zlib.Z_FILTERED),
                  ("huffman", zlib.Z_HUFFMAN_ONLY), ("rle", zlib.Z_RLE), ("fixed", zlib.Z_FIXED)]
    for sname, strategy in strategies:
        for wbits in (9, 10, 12, 15):
            entries = []
            for level in range(10):
                for dname, data in small_sets:
                    raw = zlib_raw(data, level, wbits, 8, strategy)
                    entries.append(deflated("l%d/%s" % (level, dname), data, raw))
            archive("zlib-%s-w%d" % (sname, wbits), entries)
    for mem in (1, 9):
        archive("zlib-mem%d" % mem, [deflated("%s" % d, data, zlib_raw(data, 9, 15, mem))
                                     for d, data in sets])
    for fname, mode in (("sync", zlib.Z_SYNC_FLUSH), ("full", zlib.Z_FULL_FLUSH),
                        ("partial", getattr(zlib, "Z_PARTIAL_FLUSH", zlib.Z_SYNC_FLUSH))):
        entries = []
        for every in (1, 97, 4096, 40000):
            for dname, data in sets[4:10]:
                if every == 1:
                    data = data[:3000]  # a flush after every byte
                raw = zlib_raw(data, 6, 15, 8, zlib.Z_DEFAULT_STRATEGY, every, mode)
                entries.append(deflated("e%d/%s" % (every, dname), data, raw))
        archive("zlib-flush-%s" % fname, entries)
    archive("zlib-big", [deflated("mixed-3m", d, zlib_raw(d, 6)) for d in [mixed(rng, 3000000)]] +
            [deflated("text-2m", d, zlib_raw(d, 1)) for d in [text(rng, 2000000)]] +
            [deflated("rz-1m", d, zlib_raw(d, 9)) for d in [random_then_zeros(rng, 1000000)]])

    # Every data set, stored and deflated, at each offset against the input blocks.
    for pad in (0, 1, 2, 3, 5, 8, 13, 100, 1000, 2000, 2040):
        entries = []
        for dname, data in small_sets:
            entries.append(stored("s-" + dname, data, pad=pad))
            entries.append(deflated("d-" + dname, data, zlib_raw(data, 6), pad=pad))
            entries.append(deflated("f-" + dname, data, fixed_stream_of(data), pad=pad))
        archive("offsets-%04d" % pad, entries, lead=b"\0" * (pad * 7 % 2048))

    with tempfile.TemporaryDirectory() as tmp:
        files = []
        for dname, data in sets:
            path = os.path.join(tmp, "in", dname)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
            os.utime(path, (1000000000, 1000000000))
            files.append((dname, path, data))

        def gzip_family(tool, levels, extra=(), limit=None):
            if not have(tool):
                skipped.append(tool)
                return
            for level in levels:
                entries = []
                for dname, path, data in files:
                    if limit and len(data) > limit:
                        continue
                    blob = run_tool([tool, "-c", "-n" if tool != "libdeflate-gzip" else "-c",
                                     "-%d" % level, *extra, path])
                    entries.append(deflated(dname, data, gzip_member_body(blob)))
                archive("%s-%d" % (tool, level), entries)

        gzip_family("gzip", range(1, 10))
        gzip_family("pigz", range(0, 10))
        gzip_family("pigz", [11], limit=300000)
        gzip_family("libdeflate-gzip", range(1, 13))
        if have("zopfli"):
            entries = []
            for dname, path, data in files:
                if len(data) <= 300000:
                    entries.append(deflated(dname, data, run_tool(["zopfli", "--deflate", "-c", path])))
            archive("zopfli", entries)
        else:
            skipped.append("zopfli")

        # Whole archives written by 7zz and bsdtar.
        src = os.path.join(tmp, "in")
        if have("7zz"):
            for level in (0, 1, 3, 5, 7, 9):
                target = os.path.join(out, "7zz-%d.zip" % level)
                run_tool(["7zz", "a", "-tzip", "-mtm=off", "-mx=%d" % level, target, "."], cwd=src)
                count += 1
            target = os.path.join(out, "7zz-max.zip")
            run_tool(["7zz", "a", "-tzip", "-mtm=off", "-mm=Deflate", "-mfb=258", "-mpass=15", target, "."],
                     cwd=src)
            count += 1
            target = os.path.join(out, "7zz-deflate64.zip")  # a method the engine does not know
            run_tool(["7zz", "a", "-tzip", "-mtm=off", "-mm=Deflate64", target, "one", "text-5k"], cwd=src)
            count += 1
        else:
            skipped.append("7zz")
        if have("bsdtar"):
            for level in (0, 1, 6, 9):
                target = os.path.join(out, "bsdtar-%d.zip" % level)
                run_tool(["bsdtar", "--format", "zip", "--options", "zip:compression-level=%d" % level,
                          "-cf", target, "."], cwd=src)
                count += 1
            target = os.path.join(out, "bsdtar-store.zip")
            run_tool(["bsdtar", "--format", "zip", "--options", "zip:compression=store", "-cf", target, "."],
                     cwd=src)
            count += 1
        else:
            skipped.append("bsdtar")

    # Hand-made and damaged streams.
    hand = hand_made_streams(rng)
    archive("hand-made", [Entry(n, 8, s, crc=zlib.crc32(s), usize=0) for n, s in hand])
    archive("hand-made-quiet", [Entry(n, 8, s, crc=0, usize=0) for n, s in hand[:12]])
    base = mixed(rng, 12000)
    for sname, stream in (("l9", zlib_raw(base, 9)), ("fixed", fixed_stream_of(base)),
                          ("huffman", zlib_raw(base, 6, strategy=zlib.Z_HUFFMAN_ONLY)),
                          ("stored", zlib_raw(base[:3000], 0))):
        step = 1 if len(stream) < 3000 else 3
        archive("cut-" + sname, [deflated("cut%05d" % cut, base, stream[:cut])
                                 for cut in range(0, len(stream), step)])
    flips = []
    good = zlib_raw(mixed(rng, 60000), 6)
    frng = random.Random(99)
    for trial in range(300):
        damaged = bytearray(good)
        for _ in range(1 + trial % 4):
            damaged[frng.randrange(len(damaged))] ^= 1 + frng.randrange(255)
        flips.append(Entry("flip%03d" % trial, 8, bytes(damaged), crc=zlib.crc32(good), usize=60000))
    archive("flips", flips)

    # Compressed sizes that disagree with the stream, in both directions, and
    # entries whose stated size runs past the archive's end.
    for sname, data, stream in (("dyn", base, zlib_raw(base, 6)), ("fixed", base, fixed_stream_of(base)),
                                ("stored", base, zlib_raw(base, 0)),
                                ("big", sets[9][1], zlib_raw(sets[9][1], 6))):
        entries = []
        for delta in list(range(-10, 11)) + [-2048, 2048, 100000]:
            csize = max(len(stream) + delta, 0)
            entries.append(deflated("size%+d" % delta, data, stream + b"\xa5" * 16, csize=csize))
        archive("csize-" + sname, entries)
        archive("past-end-" + sname, [deflated("last", data, stream[:len(stream) // 2],
                                               csize=100000000)])
    archive("past-end-ones", [deflated("ones", b"", b"\xfb" + b"\xff" * 63, csize=50000000)])
    archive("bad-crc", [deflated("d", base, zlib_raw(base, 6), crc=0x12345678),
                        stored("s", base, crc=0x87654321), stored("e", b"", crc=1)])
    # The right CRC, but a stated size the data does not have.
    archive("bad-size", [deflated("d-long", base, zlib_raw(base, 6), usize=len(base) + 1),
                         deflated("d-short", base, zlib_raw(base, 6), usize=len(base) - 1),
                         stored("s-long", base, usize=len(base) + 7)])

    # The fuzz corpus: archives as they are, decoder inputs wrapped into entries.
    fuzz = os.path.join(ROOT, "tests", "fuzz")
    for folder in (os.path.join(fuzz, "corpus", "archive"),
                   os.path.join(fuzz, "regressions", "archive_extract_fuzzer"),
                   os.path.join(fuzz, "regressions", "archive_test_fuzzer")):
        if os.path.isdir(folder):
            for name in sorted(os.listdir(folder)):
                shutil.copyfile(os.path.join(folder, name),
                                os.path.join(out, "fuzz-%s-%s.zip" % (os.path.basename(folder), name)))
                count += 1
    for target, method_of in (("inflate", lambda b: 8), ("explode", lambda b: 6), ("unshrink", lambda b: 1),
                              ("unreduce", lambda b: 2 + b[0] % 4)):
        entries = fuzz_entries(os.path.join(fuzz, "corpus", target), method_of)
        if entries:
            archive("fuzz-decoder-" + target, entries)

    # Legacy methods made by the test encoders.
    if args.tool:
        entries = []
        for dname, data in small_sets:
            if len(data) > 130000:
                continue
            for flags in (0, 2, 4, 6):
                raw = run_tool([args.tool, "implode", str(flags)], data)
                entries.append(Entry("i%d-%s" % (flags, dname), 6, raw, data, flags=flags))
            raw = run_tool([args.tool, "shrink"], data)
            entries.append(Entry("s-" + dname, 1, raw, data))
            raw = run_tool([args.tool, "shrink", "clear-when-full"], data)
            entries.append(Entry("sc-" + dname, 1, raw, data))
            for factor in (1, 2, 3, 4):
                raw = run_tool([args.tool, "reduce", str(factor)], data)
                entries.append(Entry("r%d-%s" % (factor, dname), 1 + factor, raw, data))
        archive("legacy-made", entries)
        # Imploded entries whose compressed size is a few bytes off.
        data = sets[6][1]
        raw = run_tool([args.tool, "implode", "6"], data)
        archive("legacy-csize", [Entry("size%+d" % d, 6, raw + b"\x5a" * 16, data, flags=6,
                                       csize=len(raw) + d) for d in range(-6, 7)])
    else:
        skipped.append("legacy_streams")

    # The legacy fixture archives as they are.
    if args.legacy and os.path.isdir(args.legacy):
        for name in sorted(os.listdir(args.legacy)):
            if name.lower().endswith(".zip"):
                shutil.copyfile(os.path.join(args.legacy, name), os.path.join(out, "legacy-fixture-" + name))
                count += 1
    else:
        skipped.append("legacy fixtures (%s)" % args.legacy)

    with open(os.path.join(out, "skipped.txt"), "w") as f:
        f.write("".join(s + "\n" for s in skipped))
    print("%d archives in %s%s" % (count, out, "; skipped: " + ", ".join(skipped) if skipped else ""))


if __name__ == "__main__":
    main()
