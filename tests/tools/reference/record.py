#!/usr/bin/env python3
"""Runs one qextract over every archive of a reference corpus and writes what
a user can observe: for each archive and each way of running it (-t, -p,
extraction with -o -d, text extraction with -aa), the result code, standard
output, standard error, the bytes of the -p stream and of every extracted
file, with the file's size, permission bits and modification time.

  record.py QEXTRACT CORPUS_DIR RECORD_FILE [--jobs N]

Output and error texts are kept whole when short and as a hash otherwise, so
two records differ exactly where the runs differ. The archives are run from
the corpus folder under their bare names and into the same scratch folder
for every build, so the texts do not depend on where the corpus lies.
The size and number of the reads of the archive are not recorded: they are
not something a user sees, and the engine is free to read in larger blocks.
"""
import argparse
import concurrent.futures
import hashlib
import os
import shutil
import subprocess
import tempfile

MODES = [
    ("test", ["-t"], False),
    ("pipe", ["-p"], False),
    ("extract", ["-o"], True),
    ("text", ["-qq", "-o", "-aa"], True),
]
KEEP_TEXT = 65536  # bytes of output kept as text; longer output is hashed
TIMEOUT = 120


def digest(data):
    return hashlib.sha256(data).hexdigest()[:32]


def shown(data):
    if len(data) <= KEEP_TEXT:
        return repr(data)[2:-1]
    return "%d bytes sha256 %s" % (len(data), digest(data))


def tree(root):
    lines = []
    for folder, dirs, files in os.walk(root):
        dirs.sort()
        for name in sorted(dirs + files):
            path = os.path.join(folder, name)
            st = os.lstat(path)
            rel = os.path.relpath(path, root)
            if os.path.isdir(path) and not os.path.islink(path):
                lines.append("    dir  %s mode %o" % (rel, st.st_mode & 0o7777))
            else:
                with open(path, "rb") as f:
                    data = f.read()
                lines.append("    file %s size %d mode %o mtime %d sha256 %s" %
                             (rel, len(data), st.st_mode & 0o7777, int(st.st_mtime), digest(data)))
    return lines


def run_archive(qextract, corpus, scratch_root, name):
    lines = ["== " + name]
    for mode, options, extracts in MODES:
        target = os.path.join(scratch_root, name, mode)  # the same path for every build
        args = [qextract] + options + [name]
        if extracts:
            shutil.rmtree(target, ignore_errors=True)
            os.makedirs(target)
            args += ["-d", target]
        try:
            run = subprocess.run(args, cwd=corpus, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 stdin=subprocess.DEVNULL, timeout=TIMEOUT)
            code, out, err = run.returncode, run.stdout, run.stderr
        except subprocess.TimeoutExpired as e:
            code, out, err = "timeout", e.stdout or b"", e.stderr or b""
        out = out.replace(target.encode(), b"@DIR@")
        err = err.replace(target.encode(), b"@DIR@")
        lines.append("  %s rc %s" % (mode, code))
        if mode == "pipe":
            lines.append("    stdout %d bytes sha256 %s" % (len(out), digest(out)))
        else:
            lines.append("    stdout " + shown(out))
        lines.append("    stderr " + shown(err))
        if extracts:
            lines += tree(target)
            shutil.rmtree(target, ignore_errors=True)
    return lines


def stated_entries(path):
    """The entry count of an archive's end record, 0 without one."""
    with open(path, "rb") as f:
        blob = f.read()
    at = blob.rfind(b"PK\x05\x06")
    return int.from_bytes(blob[at + 10:at + 12], "little") if at >= 0 else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("qextract")
    parser.add_argument("corpus")
    parser.add_argument("record")
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--scratch", default=None,
                        help="folder for extraction (default: a fixed path under /tmp)")
    args = parser.parse_args()
    qextract = os.path.abspath(args.qextract)
    corpus = os.path.abspath(args.corpus)
    names = sorted(n for n in os.listdir(corpus) if n.endswith(".zip"))
    scratch = args.scratch or os.path.join(tempfile.gettempdir(), "qel-reference-scratch")
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(lambda n: run_archive(qextract, corpus, scratch, n), names))
    shutil.rmtree(scratch, ignore_errors=True)
    with open(args.record, "w", errors="surrogateescape") as f:
        for lines in results:
            f.write("\n".join(lines) + "\n")
    entries = sum(stated_entries(os.path.join(corpus, n)) for n in names)
    print("%d archives, %d entries, recorded in %s" % (len(names), entries, args.record))


if __name__ == "__main__":
    main()
