#!/usr/bin/env bash
# The whole test suite: native tests, the native tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the Windows tests
# (engine, installer and GUI scenarios) under wine on an X display.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh || exit 1
scripts/build.sh || exit 1
jobs=$(nproc)
status=0
run() { echo "== $*"; "$@" || status=1; }
# The skipped cases of every program, from ctest's report and, under wine
# (where a program is one ctest test), from GoogleTest's own.
reports=$PWD/out/test-reports
rm -rf "$reports" && mkdir -p "$reports/win-gtest"
skipped() { echo "== skipped cases: $1"; python3 scripts/lib/skipped_cases.py "$1" "$reports/$2" ${3:+"$3"} || status=1; }

run ctest --test-dir build/native -j"$jobs" --output-on-failure --output-junit "$reports/native.xml"
skipped build/native native.xml

cmake -S . -B build/asan -DQEL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null &&
  cmake --build build/asan -j"$jobs" || status=1
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run ctest --test-dir build/asan -j"$jobs" --output-on-failure --output-junit "$reports/asan.xml"
skipped build/asan asan.xml

GTEST_OUTPUT=xml:Z:$reports/win-gtest/ \
  run scripts/with-display.sh ctest --test-dir build/win --output-on-failure --output-junit "$reports/win.xml"
skipped build/win win.xml "$reports/win-gtest"

run scripts/fuzz.sh --smoke
exit $status
