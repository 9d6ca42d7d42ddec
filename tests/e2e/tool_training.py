#!/usr/bin/env python3
"""tessaline-tool datagen: a run stopped after some games (with half a game
written after them) and resumed on two threads writes the same file as one
run on one thread; every line is "FEN | score | result"; a resumed file's
settings must match, and a file without its progress record is not written
over."""
import argparse
import os
import re
import subprocess
import sys
import tempfile

LINE = re.compile(r"[1-8pnbrqkPNBRQK/]+ [wb] (-|[KQkq]+) (-|[a-h][36]) \d+ \d+ \| -?\d+ \| (1\.0|0\.5|0\.0)")


def datagen(tool, out, games, *extra, expect=0):
    cmd = [tool, "datagen", out, "--games", str(games), "--nodes", "300", "--seed", "11",
           "--book", "none", "--random-plies", "8", *extra]
    proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          timeout=600)
    assert proc.returncode == expect, "%s: exit %d, %s" % (cmd, proc.returncode, proc.stderr)
    return proc


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine")
    parser.add_argument("--tool", required=True)
    parser.add_argument("--source")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        whole = os.path.join(work, "whole.txt")
        datagen(args.tool, whole, 4)
        text = open(whole).read()
        lines = text.splitlines()
        assert lines, "no positions written"
        bad = [line for line in lines if not LINE.fullmatch(line)]
        assert not bad, "lines not in the format: %s" % bad[:3]

        resumed = os.path.join(work, "resumed.txt")
        datagen(args.tool, resumed, 2)
        with open(resumed, "a") as f:
            f.write("rnbqkbnr/pppp")  # a game cut off half-way
        datagen(args.tool, resumed, 4, "--threads", "2")
        assert open(resumed).read() == text, "the resumed run wrote another file"

        other = datagen(args.tool, resumed, 6, "--nodes", "301", expect=2)
        assert "was made with" in other.stderr, other.stderr
        assert open(resumed).read() == text, "a refused run changed the file"
        stray = os.path.join(work, "stray.txt")
        open(stray, "w").write("keep me\n")
        datagen(args.tool, stray, 1, expect=2)
        assert open(stray).read() == "keep me\n"
    print("datagen: %d positions; stopped and resumed on two threads, the same file" % len(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
