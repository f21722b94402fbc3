#!/usr/bin/env python3
"""The one generator of this project's ZIP corpora. Everything is seeded, so
the same tools give the same files on every run, but for the times bsdtar
records of its input (when the reference corpus was written).

  corpus.py bench mixed|text ARCHIVE
      a benchmark corpus of bench/run.sh (described there), deflate level 6
  corpus.py product DIR
      the product tree of bench/install.sh: 249 files, about 100 MB of text,
      program-like binaries and random data, at the top and in every data
      folder, with fixed times
  corpus.py legacy-methods FIXTURES COPIES METHODS ARCHIVE
      COPIES entries of the given methods (comma-separated) for bench/legacy.sh,
      their raw data, headers and CRCs copied unchanged from the fixture archives
  corpus.py fuzz-seeds DIR [FIXTURES]
      the fuzzers' seeds: small archives for the archive targets and raw entry
      data for each decompressor target (see decoder_seed); raw data of the
      legacy methods is cut from the fixture archives
  corpus.py reference DIR [--legacy FIXTURES] [--tool legacy_streams]
      archives that exercise every decoder path of the engine, for comparing
      two builds of qextract output byte for output byte (scripts/reference.sh):
      deflate streams from zlib (every level and strategy, small windows,
      flushes), 7zz, bsdtar, gzip, pigz (with -11, zopfli), libdeflate-gzip
      (levels 1-12) and zopfli, wrapped into entries of our own archives;
      beside them hand-made and damaged streams, entries at awkward sizes and
      offsets, forged compressed sizes, the fuzz seeds and regressions, the
      legacy fixture archives and the test encoders' legacy streams. Tools
      that are not installed are skipped and named in DIR/skipped.txt.

FIXTURES is a folder of real-world archives of the legacy methods
(tests/fixtures/legacy).
"""
import argparse
import hashlib
import io
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DOS_TIME, DOS_DATE = (12 << 11) | (30 << 5), ((2003 - 1980) << 9) | (7 << 5) | 14

# ---------------------------------------------------------------- archives


class Entry:
    def __init__(self, name, method, raw, data=None, crc=None, usize=None, csize=None, flags=0,
                 pad=0, external=0x20, version=20, time=DOS_TIME, date=DOS_DATE):
        self.name = name.encode() if isinstance(name, str) else name
        self.method, self.raw, self.flags, self.pad, self.external = method, raw, flags, pad, external
        self.version, self.time, self.date = version, time, date
        self.crc = crc if crc is not None else zlib.crc32(data or b"")
        self.usize = usize if usize is not None else len(data or b"")
        self.csize = csize if csize is not None else len(raw)


def write_archive(path, entries, lead=b""):
    """Local headers, data, central directory and end record, written byte by
    byte so that any field can be forged. `pad` puts an extra field of that
    many bytes into the local header, which moves the entry's data against
    the engine's 2048-byte input blocks. Returns where the central directory
    starts."""
    local, central = bytearray(lead), bytearray()
    for e in entries:
        offset = len(local)
        extra = b""
        if e.pad:
            extra = struct.pack("<HH", 0x7777, max(e.pad - 4, 0)) + b"\0" * max(e.pad - 4, 0)
        head = struct.pack("<HHHHHIIIHH", e.version, e.flags, e.method, e.time, e.date, e.crc, e.csize,
                           e.usize, len(e.name), len(extra))
        local += b"PK\x03\x04" + head + e.name + extra + e.raw
        central += (b"PK\x01\x02" + struct.pack("<H", e.version) +
                    struct.pack("<HHHHHIIIHH", e.version, e.flags, e.method, e.time, e.date, e.crc,
                                e.csize, e.usize, len(e.name), 0) +
                    struct.pack("<HHHII", 0, 0, 0, e.external, offset) + e.name)
    end = b"PK\x05\x06" + struct.pack("<HHHHIIH", 0, 0, len(entries), len(entries), len(central),
                                      len(local), 0)
    with open(path, "wb") as f:
        f.write(local + central + end)
    return len(local)


def deflated(name, data, raw, **kw):
    return Entry(name, 8, raw, data, **kw)


def stored(name, data, **kw):
    return Entry(name, 0, data, data, **kw)


def zip_archive(target, files, method, date_time, level=None, external=None, comment=b""):
    """An archive written by Python's zipfile (a path or a file object)."""
    with zipfile.ZipFile(target, "w", method, compresslevel=level) as z:
        for name, data in files:
            info = zipfile.ZipInfo(name, date_time=date_time)
            info.compress_type = method
            if external is not None:
                info.external_attr = external
            z.writestr(info, data, compresslevel=level)
        z.comment = comment


def fixture_archives(folder):
    """(name, bytes) of the archives in a fixture folder, by name."""
    for name in sorted(os.listdir(folder)):
        if name.lower().endswith(".zip"):
            with open(os.path.join(folder, name), "rb") as f:
                yield name, f.read()


def local_entries(blob):
    """Entry of each local header in turn, its raw data as the header sizes it."""
    at = 0
    while blob[at:at + 4] == b"PK\x03\x04" and at + 30 <= len(blob):
        (version, flags, method, time, date, crc, csize, usize, nlen, xlen) = \
            struct.unpack("<HHHHHIIIHH", blob[at + 4:at + 30])
        start = at + 30 + nlen + xlen
        yield Entry(blob[at + 30:at + 30 + nlen], method, blob[start:start + csize], crc=crc, usize=usize,
                    flags=flags, version=version, time=time, date=date)
        at = start + csize


# ---------------------------------------------------------------- decoder seeds

# A decompressor target's input: two bytes of the entry's flags, four of its
# stated uncompressed size, then the raw data (tests/fuzz/decoder_common.h).
# The unreduce target takes its compression factor from the first byte.


def decoder_seed(flags, size, raw, first=None):
    head = struct.pack("<HI", flags, size)
    if first is not None:
        head = bytes([first]) + head[1:]
    return head + raw


def read_decoder_seed(blob):
    """(flags, stated size, raw data)."""
    flags, stated = struct.unpack("<HI", blob[:6])
    return flags, stated, blob[6:]


# ---------------------------------------------------------------- data

LETTERS = "abcdefghijklmnopqrstuvwxyz"


def vocabulary(rng, count, longest):
    return ["".join(rng.choice(LETTERS) for _ in range(rng.randint(1, longest))) for _ in range(count)]


def text(rng, size):
    """Lines of words of a fresh vocabulary, ending in LF, CRLF or CR."""
    words = vocabulary(rng, 800, 10)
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


# The benchmark's kinds of text, made a block at a time: its corpora are large.

def prose(rng, vocab, size):
    """LF-ended lines of words."""
    out, total = [], 0
    while total < size:
        words = rng.choices(vocab, k=20000)
        lines = [" ".join(words[i:i + rng.randint(5, 15)]) for i in range(0, 20000, 12)]
        block = "\n".join(lines) + "\n"
        out.append(block)
        total += len(block)
    return "".join(out).encode()[:size]


def source(rng, vocab, size):
    """Indented lines of a C-like language."""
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


def log(rng, vocab, size):
    """Time-stamped log lines."""
    out, total, t = [], 0, 1700000000
    while total < size:
        t += rng.randint(0, 5)
        line = "%d.%03d host%02d %s[%d]: %s %s=%d\n" % (t, rng.randint(0, 999), rng.randint(0, 40),
            rng.choice(vocab), rng.randint(100, 9999), " ".join(rng.choices(vocab, k=rng.randint(2, 8))),
            rng.choice(vocab), rng.randint(0, 100000))
        out.append(line)
        total += len(line)
    return "".join(out).encode()[:size]


def table(rng, vocab, size):
    """Comma-separated numbers and words."""
    out, total = [], 0
    while total < size:
        line = ",".join([str(rng.randint(0, 10 ** rng.randint(1, 7))) for _ in range(6)] +
                        rng.choices(vocab, k=2)) + "\n"
        out.append(line)
        total += len(line)
    return "".join(out).encode()[:size]


def data_sets(rng):
    """Named inputs for the compressors of the reference corpus."""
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


def fixed_stream_of(data):
    return zlib_raw(data, 6, strategy=zlib.Z_FIXED)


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


# ---------------------------------------------------------------- the benchmark's corpora


def bench_corpus(kind, archive):
    rng = random.Random(20261214)
    vocab = vocabulary(rng, 6000, 11)
    files = []
    if kind == "mixed":
        for i in range(60):
            size = rng.randint(2200000, 3300000)
            if i % 3 == 2:
                noisy = (size * 2) // 3
                files.append(("bin/data%02d.bin" % i, rng.randbytes(noisy) + bytes(size - noisy)))
            else:
                files.append(("text/doc%02d.txt" % i, prose(rng, vocab, size)))
    else:
        makers = [("txt", prose), ("c", source), ("log", log), ("csv", table)]
        for i in range(120):
            ext, make = makers[i % 4]
            size = rng.choice([3000, 40000, 300000, 1500000])
            files.append(("%s/f%03d.%s" % (ext, i, ext), make(rng, vocab, size)))
    zip_archive(archive, files, zipfile.ZIP_DEFLATED, (2024, 5, 1, 12, 0, 0), level=6, external=0o644 << 16)
    total = sum(len(data) for _, data in files)
    print("%s corpus: %d files, %.1f MB, archive %.1f MB" % (kind, len(files), total / 1e6,
          os.path.getsize(archive) / 1e6))


def program_like(rng, vocab, size):
    """Fixed-size records, tables of strings, random stretches and zero fill,
    as a program or a library mixes them."""
    parts, total = [], 0
    while total < size:
        kind = rng.randrange(4)
        n = rng.randint(4000, 60000)
        if kind == 0:
            base = rng.randrange(1 << 20)
            chunk = b"".join(struct.pack("<IHH", base + 16 * i, i % 300, rng.randrange(8)) for i in range(n // 8))
        elif kind == 1:
            chunk = b"\0".join(w.encode() for w in rng.choices(vocab, k=n // 7))
        elif kind == 2:
            chunk = rng.randbytes(n // 3)
        else:
            chunk = bytes(n // 4)
        parts.append(chunk)
        total += len(chunk)
    return b"".join(parts)[:size]


# Folders of the product, its files' count, kinds and sizes (bytes, chosen
# at random between the two).
PRODUCT_GROUPS = [
    ("", "QEL%02d.EXE", 1, "program", 8000000, 8000000),
    ("", "LIB%02d.DLL", 4, "program", 2500000, 4000000),
    ("", "HELP%02d.HLP", 6, "prose", 800000, 2000000),
    ("", "TABLE%02d.DAT", 2, "random", 3000000, 4000000),
    ("", "MISC%02d.TXT", 27, "prose", 2000, 60000),
    ("OPTIONS", "OPT%02d.QPA", 30, "table", 1000, 30000),
    ("OPTIONS", "KEYS%02d.BIN", 2, "random", 800000, 1200000),
    ("SCRIPT", "S%02d.QRX", 40, "source", 2000, 50000),
    ("SCRIPT/SAMPLES", "SAMPLE%02d.QRX", 40, "source", 2000, 50000),
    ("SCRIPT/SAMPLES/MODEM", "M%02d.QRX", 20, "source", 20000, 500000),
    ("LOG", "RUN%02d.LOG", 20, "log", 200000, 1200000),
    ("UPLOAD", "UP%02d.BIN", 20, "random", 100000, 1500000),
    ("DOWNLOAD", "DL%02d.BIN", 17, "program", 50000, 2000000),
    ("DOWNLOAD/IN", "IN%02d.DAT", 20, "random", 50000, 1000000),
]


def product_tree(folder):
    rng = random.Random(20240917)
    vocab = vocabulary(rng, 6000, 11)
    makers = {"program": lambda n: program_like(rng, vocab, n), "prose": lambda n: prose(rng, vocab, n),
              "random": rng.randbytes, "table": lambda n: table(rng, vocab, n),
              "source": lambda n: source(rng, vocab, n), "log": lambda n: log(rng, vocab, n)}
    count = total = 0
    for sub, pattern, files, kind, least, most in PRODUCT_GROUPS:
        os.makedirs(os.path.join(folder, sub), exist_ok=True)
        for i in range(files):
            data = makers[kind](rng.randint(least, most))
            path = os.path.join(folder, sub, pattern % i)
            with open(path, "wb") as f:
                f.write(data)
            os.utime(path, (1726000000, 1726000000))
            count += 1
            total += len(data)
    print("product: %d files, %.1f MB" % (count, total / 1e6))


def legacy_method_archive(fixtures, copies, methods, archive):
    """Copies of the fixture archives' entries of the given methods, under new
    names; no compressor is needed."""
    entries = [e for _, blob in fixture_archives(fixtures) for e in local_entries(blob)
               if e.method in methods]
    if not entries:
        sys.exit("no entries of methods %s in %s" % (sorted(methods), fixtures))
    copied = []
    for i in range(copies):
        e = entries[i % len(entries)]
        copied.append(Entry(b"d%02d/e%05d.dat" % (i % 20, i), e.method, e.raw, crc=e.crc, usize=e.usize,
                            flags=e.flags, version=e.version, time=e.time, date=e.date))
    entries_size = write_archive(archive, copied)
    print("%d entries of methods %s, %.1f MB compressed, %.1f MB uncompressed"
          % (copies, ",".join(str(m) for m in sorted(methods)), entries_size / 1048576.0,
             sum(e.usize for e in copied) / 1048576.0))


# ---------------------------------------------------------------- the fuzzers' seeds


def fuzz_seeds(corpus, fixtures):
    largest = 20000

    def put(group, data):
        if len(data) > largest:
            return
        folder = os.path.join(corpus, group)
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, hashlib.sha1(data).hexdigest()[:16])
        if not os.path.exists(path):
            with open(path, "wb") as f:
                f.write(data)

    def raw_seed(flags, size, raw, first=None):
        # A prefix of a large entry still seeds the decoder well.
        return decoder_seed(flags, size, raw[:largest - 6], first)

    def zip_bytes(entries, method, comment=b""):
        buffer = io.BytesIO()
        zip_archive(buffer, entries, method, (2002, 9, 1, 12, 0, 0), comment=comment)
        return buffer.getvalue()

    demo_text = b"".join(b"line %d of the QEL demo text, with some repetition\r\n" % i for i in range(60))
    pattern = bytes((i * 7 + (i >> 3)) & 0xFF for i in range(3000))
    put("archive", zip_bytes([], zipfile.ZIP_STORED))
    put("archive", zip_bytes([("README.DOC", demo_text)], zipfile.ZIP_STORED, b"demo comment"))
    put("archive", zip_bytes([("README.DOC", demo_text), ("BIN/DATA.BIN", pattern)], zipfile.ZIP_DEFLATED))
    put("archive", zip_bytes([("OPTIONS/STANDARD.QPA", demo_text[:300]), ("SCRIPT/A/B.QRX", b"x"),
                              ("LOG/", b"")], zipfile.ZIP_DEFLATED))
    for level in (0, 1, 6, 9):
        for data in (demo_text, pattern, b"", b"a"):
            put("inflate", raw_seed(0, len(data), zlib_raw(data, level)))
    put("inflate", raw_seed(0, len(demo_text), zlib_raw(demo_text, 6, 15, 9, zlib.Z_FIXED)))
    if fixtures:
        for _, blob in fixture_archives(fixtures):
            put("archive", blob)
            for e in local_entries(blob):
                if e.method == 6:
                    put("explode", raw_seed(e.flags, e.usize, e.raw))
                elif e.method == 1:
                    put("unshrink", raw_seed(e.flags, e.usize, e.raw))
                elif 2 <= e.method <= 5:
                    put("unreduce", raw_seed(e.flags, e.usize, e.raw, first=e.method - 2))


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


# ---------------------------------------------------------------- the reference corpus


def fuzz_entries(folder, method_of):
    """The decoder seeds of a folder as entries of that method."""
    entries = []
    if not os.path.isdir(folder):
        return entries
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            blob = f.read()
        if len(blob) < 6:
            continue
        flags, stated, raw = read_decoder_seed(blob)
        entries.append(Entry(name, method_of(blob), raw, crc=zlib.crc32(raw), usize=stated % (1 << 22),
                             flags=flags & ~1))
    return entries


def reference_corpus(out, legacy, tool):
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
    if tool:
        entries = []
        for dname, data in small_sets:
            if len(data) > 130000:
                continue
            for flags in (0, 2, 4, 6):
                raw = run_tool([tool, "implode", str(flags)], data)
                entries.append(Entry("i%d-%s" % (flags, dname), 6, raw, data, flags=flags))
            raw = run_tool([tool, "shrink"], data)
            entries.append(Entry("s-" + dname, 1, raw, data))
            raw = run_tool([tool, "shrink", "clear-when-full"], data)
            entries.append(Entry("sc-" + dname, 1, raw, data))
            for factor in (1, 2, 3, 4):
                raw = run_tool([tool, "reduce", str(factor)], data)
                entries.append(Entry("r%d-%s" % (factor, dname), 1 + factor, raw, data))
        archive("legacy-made", entries)
        # Imploded entries whose compressed size is a few bytes off.
        data = sets[6][1]
        raw = run_tool([tool, "implode", "6"], data)
        archive("legacy-csize", [Entry("size%+d" % d, 6, raw + b"\x5a" * 16, data, flags=6,
                                       csize=len(raw) + d) for d in range(-6, 7)])
    else:
        skipped.append("legacy_streams")

    # The legacy fixture archives as they are.
    if legacy and os.path.isdir(legacy):
        for name, blob in fixture_archives(legacy):
            with open(os.path.join(out, "legacy-fixture-" + name), "wb") as f:
                f.write(blob)
            count += 1
    else:
        skipped.append("legacy fixtures (%s)" % legacy)

    with open(os.path.join(out, "skipped.txt"), "w") as f:
        f.write("".join(s + "\n" for s in skipped))
    print("%d archives in %s%s" % (count, out, "; skipped: " + ", ".join(skipped) if skipped else ""))


# ---------------------------------------------------------------- main


def main():
    parser = argparse.ArgumentParser(description="Writes one of the project's ZIP corpora.")
    kinds = parser.add_subparsers(dest="kind", required=True)
    bench_kind = kinds.add_parser("bench", help="a benchmark corpus (bench/run.sh)")
    bench_kind.add_argument("corpus", choices=["mixed", "text"])
    bench_kind.add_argument("archive")
    product_kind = kinds.add_parser("product", help="the product tree of bench/install.sh")
    product_kind.add_argument("dir")
    methods_kind = kinds.add_parser("legacy-methods", help="copies of legacy-method entries (bench/legacy.sh)")
    methods_kind.add_argument("fixtures")
    methods_kind.add_argument("copies", type=int)
    methods_kind.add_argument("methods", help="comma-separated method numbers")
    methods_kind.add_argument("archive")
    seeds_kind = kinds.add_parser("fuzz-seeds", help="the fuzzers' seeds (scripts/fuzz.sh)")
    seeds_kind.add_argument("dir")
    seeds_kind.add_argument("fixtures", nargs="?")
    reference_kind = kinds.add_parser("reference", help="the reference corpus (scripts/reference.sh)")
    reference_kind.add_argument("dir")
    reference_kind.add_argument("--legacy", default=os.path.join(ROOT, "tests", "fixtures", "legacy"))
    reference_kind.add_argument("--tool", help="legacy_streams program (imploded, shrunk, reduced data)")
    args = parser.parse_args()
    if args.kind == "bench":
        bench_corpus(args.corpus, args.archive)
    elif args.kind == "product":
        product_tree(args.dir)
    elif args.kind == "legacy-methods":
        methods = {int(m) for m in args.methods.split(",")}
        legacy_method_archive(args.fixtures, args.copies, methods, args.archive)
    elif args.kind == "fuzz-seeds":
        if args.fixtures and not os.path.isdir(args.fixtures):  # the seeds would lack the legacy methods
            sys.exit("corpus.py: no fixture folder %s" % args.fixtures)
        fuzz_seeds(args.dir, args.fixtures)
    else:
        reference_corpus(os.path.abspath(args.dir), args.legacy, args.tool)


if __name__ == "__main__":
    main()
