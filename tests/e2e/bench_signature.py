#!/usr/bin/env python3
"""Pins the search's signature: the node total of `tessaline-tool bench`.

A change that moves the total changes what the search does. Such a change
is made on purpose, says why, and updates EXPECTED_NODES here together with
the "Bench: N" line of its commit message. The node count does not depend on
the machine or the build type; the run's speed is not checked.
"""
import argparse
import re
import subprocess
import sys

EXPECTED_NODES = 6455616


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--engine", required=True)
    ap.add_argument("--tool", required=True)
    ap.add_argument("--source", required=True)
    args = ap.parse_args()
    run = subprocess.run([args.tool, "bench"], capture_output=True, text=True, timeout=600)
    if run.returncode != 0:
        print("bench exited with status %d:\n%s" % (run.returncode, run.stderr))
        return 1
    match = re.search(r"^nodes (\d+)$", run.stdout, re.MULTILINE)
    if match is None:
        print("bench printed no \"nodes N\" line:\n%s" % run.stdout)
        return 1
    nodes = int(match.group(1))
    if nodes != EXPECTED_NODES:
        print("bench node total %d, expected %d: the search's behaviour changed"
              % (nodes, EXPECTED_NODES))
        return 1
    print("nodes %d" % nodes)
    return 0


if __name__ == "__main__":
    sys.exit(main())
