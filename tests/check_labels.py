#!/usr/bin/env python3
"""Checks the labels of every test CTest knows in a build: each has at least one label that
says what it needs (unit, drive, net, window, web) and no label outside the known list, so
that `ctest -L unit -LE slow` (scripts/test --quick) and the other picks miss nothing.

Usage: check_labels.py CTEST BUILD_DIR
"""
import json
import subprocess
import sys

KINDS = {"unit", "drive", "net", "window", "web"}
KNOWN = KINDS | {"slow"}


def labels_of(test):
    for prop in test.get("properties", []):
        if prop.get("name") == "LABELS":
            return set(prop.get("value", []))
    return set()


def main():
    ctest, build = sys.argv[1], sys.argv[2]
    listing = subprocess.run([ctest, "--test-dir", build, "--show-only=json-v1"], check=True,
                             capture_output=True, text=True).stdout
    tests = json.loads(listing)["tests"]
    faults = []
    for test in tests:
        labels = labels_of(test)
        if not labels & KINDS:
            faults.append(f"{test['name']}: no label of what it needs (one of {', '.join(sorted(KINDS))});"
                          f" it has {', '.join(sorted(labels)) or 'none'}")
        for odd in sorted(labels - KNOWN):
            faults.append(f"{test['name']}: unknown label '{odd}' (known: {', '.join(sorted(KNOWN))})")
    for fault in faults:
        print(fault)
    if faults:
        print(f"check_labels: {len(faults)} fault(s) among {len(tests)} tests (labels are set in tests/**/CMakeLists.txt;"
              " a GoogleTest binary's cases take theirs when the build lists them again)")
        return 1
    print(f"check_labels: all {len(tests)} tests are labelled")
    return 0


if __name__ == "__main__":
    sys.exit(main())
