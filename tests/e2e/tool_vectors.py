#!/usr/bin/env python3
"""Runs every case of the shared tool vectors and diffs the output byte for byte.

The vectors hold the exact output of `tessaline-tool keys|eval|moves|search`
for a set of positions, produced by an independent implementation.
"""
import argparse
import difflib
import os
import subprocess
import sys


def read_cases(path):
    """Yields (command words, expected output) for each "> " block."""
    cases = []
    with open(path, encoding="utf-8") as f:
        for line in f.read().split("\n"):
            if line.startswith("> "):
                cases.append((line[2:].split(), []))
            elif cases and line != "":
                cases[-1][1].append(line + "\n")
    return cases


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--engine", required=True)
    ap.add_argument("--tool", required=True)
    ap.add_argument("--source", required=True)
    args = ap.parse_args()
    path = os.path.join(os.path.abspath(args.source), "tests", "vectors", "tool-cases.txt")
    if not os.path.exists(path):
        print("vectors not found at %s" % path)
        return 1
    cases = read_cases(path)
    failed = 0
    for words, expected in cases:
        run = subprocess.run([args.tool] + words, capture_output=True, text=True, timeout=300)
        got = run.stdout
        if run.returncode != 0 or got != "".join(expected):
            failed += 1
            print("FAIL: %s (exit %d)" % (" ".join(words), run.returncode))
            sys.stdout.writelines(difflib.unified_diff(expected, got.splitlines(True),
                                                       "expected", "tessaline-tool"))
            if run.stderr:
                print(run.stderr)
    print("%d passed, %d failed" % (len(cases) - failed, failed))
    return 1 if failed or not cases else 0


if __name__ == "__main__":
    sys.exit(main())
