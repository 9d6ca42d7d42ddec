#!/usr/bin/env python3
"""`tessaline bench` as a testing framework reads it: the node count and the
speed from the last lines up (the last "N nodes" and "M nps"), the same
count on every run, and the exit status 0. The count itself is the strong
search's signature, which its own changes move; it is not pinned here."""
import argparse
import re
import subprocess
import sys


def parse(output):
    # The framework's reading: from the last line up, the first match wins.
    nodes = nps = None
    for line in reversed(output.strip().split("\n")):
        line = re.sub(r"[^a-zA-Z0-9 ]+", " ", line)
        found_nps = re.search(r"(\d+\s+nps)|(nps\s+\d+)", line, re.IGNORECASE)
        found_nodes = re.search(r"(\d+\s+nodes)|(nodes\s+\d+)", line, re.IGNORECASE)
        nps = nps or (found_nps and int(re.search(r"\d+", found_nps.group()).group()))
        nodes = nodes or (found_nodes and int(re.search(r"\d+", found_nodes.group()).group()))
    return nodes, nps


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--engine", required=True)
    ap.add_argument("--tool", required=True)
    ap.add_argument("--source", required=True)
    args = ap.parse_args()
    counts = []
    for command in ([args.engine, "bench"], [args.engine, "bench", "quit"]):
        run = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                             timeout=600)
        assert run.returncode == 0, "%s: exit %d, %s" % (command, run.returncode, run.stderr)
        nodes, nps = parse(run.stdout)
        assert nodes and nps is not None, "%s: no nodes and nps read from:\n%s" % (command, run.stdout)
        assert re.fullmatch(r"\d+ nodes \d+ nps", run.stdout.strip().split("\n")[-1]), run.stdout
        counts.append(nodes)
    assert counts[0] == counts[1], "bench is not deterministic: %s" % counts
    print("%d nodes" % counts[0])
    return 0


if __name__ == "__main__":
    sys.exit(main())
