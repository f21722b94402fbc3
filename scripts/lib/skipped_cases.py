#!/usr/bin/env python3
"""Prints the number of skipped cases of every test program of a ctest run.

    skipped_cases.py BUILD_DIR JUNIT_FILE [GTEST_XML_DIR]

BUILD_DIR is the tree ctest ran in, JUNIT_FILE its --output-junit report.
Natively each GoogleTest case is a ctest test of its own, so the report says
which were skipped. Under wine a whole program is one ctest test: its cases'
outcomes come from GoogleTest's own report, GTEST_XML_DIR/PROGRAM.xml
(GTEST_OUTPUT=xml:DIR/ during the run). A test that is no GoogleTest program
(a script, a GUI scenario) counts as a program of its own.
"""
import json
import os
import subprocess
import sys
import xml.etree.ElementTree as ElementTree


def program_of(test):
    for word in test.get("command", []):
        base = os.path.basename(word)
        if base.endswith("_tests") or base.endswith("_tests.exe"):
            return base[:-4] if base.endswith(".exe") else base
    return test["name"]


def ctest_skipped(junit_file):
    """Names of the ctest tests the report marks skipped."""
    skipped = set()
    for case in ElementTree.parse(junit_file).getroot().iter("testcase"):
        if case.get("status") == "skipped" or case.find("skipped") is not None:
            skipped.add(case.get("name"))
    return skipped


def gtest_skipped(xml_file):
    """Skipped cases in GoogleTest's report of one program; None without one."""
    if not os.path.isfile(xml_file):
        return None
    return sum(1 for case in ElementTree.parse(xml_file).getroot().iter("testcase")
               if case.get("result") == "skipped")


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    build, junit_file = sys.argv[1], sys.argv[2]
    gtest_dir = sys.argv[3] if len(sys.argv) == 4 else None
    listing = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"],
                             capture_output=True, text=True, check=True)
    skipped_tests = ctest_skipped(junit_file)
    counts = {}
    for test in json.loads(listing.stdout)["tests"]:
        program = program_of(test)
        counts[program] = counts.get(program, 0) + (test["name"] in skipped_tests)
    if gtest_dir:
        for program in counts:
            inner = gtest_skipped(os.path.join(gtest_dir, program + ".xml"))
            if inner is not None:
                counts[program] += inner
    width = max(map(len, counts), default=0)
    for program in sorted(counts):
        print(f"  {program:<{width}}  {counts[program]} skipped")
    print(f"skipped cases: {sum(counts.values())}")


if __name__ == "__main__":
    main()
