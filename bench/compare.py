#!/usr/bin/env python3
"""Times several programs doing the same job, in rounds: each round runs
every program once, in turn, so that a changing load on the machine falls on
all of them alike. Prints per program the best and median wall time, the
best CPU time (user + system, less sensitive to other processes) and the
peak resident memory, and the ratios of the first program's times to the
others'. With --against NAME, a last line gives every program's best wall
time over that program's.

  compare.py --runs N [--out DIR] [--against NAME] NAME=COMMAND ...

COMMAND is split like a shell word list; @OUT@ in it becomes DIR, which is
emptied before every run (not timed). Standard output goes to /dev/null.
A program that fails stops the benchmark.
"""
import argparse
import os
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


# A child forked from this Python process inherits its peak memory as a
# starting point; GNU time forks from a small process, so its figure is the
# program's own.
GNU_TIME = "/usr/bin/time" if os.access("/usr/bin/time", os.X_OK) else None


def run_once(cmd, out, scratch):
    if out:
        shutil.rmtree(out, ignore_errors=True)
        os.makedirs(out)
    args = [c.replace("@OUT@", out or "") for c in cmd]
    report = os.path.join(scratch, "time.txt")
    launch = [GNU_TIME, "-f", "%M", "-o", report] + args if GNU_TIME else args
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        proc = subprocess.Popen(launch, stdout=null, stderr=subprocess.PIPE)
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.perf_counter() - start
        err = proc.stderr.read()
        proc.stderr.close()
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit("%s failed with %d: %s" % (" ".join(args), code, err.decode(errors="replace")[:500]))
    peak = usage.ru_maxrss
    if GNU_TIME:
        with open(report) as f:
            peak = int(f.read().split()[-1])
    return wall, usage.ru_utime + usage.ru_stime, peak


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--out", default="")
    parser.add_argument("--against", default="")
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    programs = []
    for spec in args.programs:
        name, _, command = spec.partition("=")
        programs.append((name, shlex.split(command)))

    results = {name: [] for name, _ in programs}
    with tempfile.TemporaryDirectory() as scratch:
        for _ in range(args.runs):
            for name, cmd in programs:
                results[name].append(run_once(cmd, args.out, scratch))
    if args.out:
        shutil.rmtree(args.out, ignore_errors=True)

    def best(name, i):
        return min(r[i] for r in results[name])

    first = programs[0][0]
    width = max(len(name) for name, _ in programs)
    print("  %-*s  %8s %8s %8s %9s   %s" % (width, "", "best s", "median", "cpu s", "peak RSS",
                                         "%s / this (wall, cpu)" % first))
    for name, _ in programs:
        wall = [r[0] for r in results[name]]
        line = "  %-*s  %8.3f %8.3f %8.3f %7d kB" % (width, name, min(wall), statistics.median(wall),
                                                     best(name, 1), max(r[2] for r in results[name]))
        if name != first:
            line += "   %.2f, %.2f" % (best(first, 0) / best(name, 0), best(first, 1) / best(name, 1))
        print(line)
    if args.against:
        print("  best wall / %s's: %s" % (args.against, ", ".join(
            "%s %.2f" % (name, best(name, 0) / best(args.against, 0))
            for name, _ in programs if name != args.against)))


if __name__ == "__main__":
    main()
