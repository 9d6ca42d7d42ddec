#!/usr/bin/env python3
"""tessaline-tool datagen and tune.

datagen: a run stopped after some games (with half a game written after
them) and resumed on two threads writes the same file as one run on one
thread; every line is "FEN | score | result"; a resumed file's settings must
match, and a file without its progress record is not written over.

tune, on that data: without an epoch it writes the source's weights.hpp back
unchanged; a few epochs lower the error it prints and change the weights, and
with --only only the weights of the groups named."""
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


def tune(tool, data, weights, out, epochs, *extra, expect=0):
    cmd = [tool, "tune", data, "--weights", weights, "--out", out, "--epochs", str(epochs),
           "--report", "10", "--threads", "2", *extra]
    proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          timeout=600)
    assert proc.returncode == expect, "%s: exit %d, %s" % (cmd, proc.returncode, proc.stderr)
    return proc.stdout if expect == 0 else proc.stderr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine")
    parser.add_argument("--tool", required=True)
    parser.add_argument("--source", required=True)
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
        weights = os.path.join(args.source, "src", "strong", "weights.hpp")
        same = os.path.join(work, "same.hpp")
        tune(args.tool, whole, weights, same, 0)
        assert open(same).read() == open(weights).read(), "tune changed weights it did not tune"
        tuned = os.path.join(work, "tuned.hpp")
        out = tune(args.tool, whole, weights, tuned, 30)
        errors = [float(e) for e in re.findall(r"error (\d+\.\d+)", out)]
        assert len(errors) >= 2 and errors[-1] < errors[0], "the error did not fall: %s" % out
        assert open(tuned).read() != open(weights).read(), "no weight changed"

        # Fitting only some groups leaves every other weight as it was.
        only = os.path.join(work, "only.hpp")
        tune(args.tool, whole, weights, only, 30, "--only", "Tempo,Hanging")
        changed = [old for old, new in zip(open(weights).read().splitlines(),
                                           open(only).read().splitlines()) if old != new]
        assert changed, "--only Tempo,Hanging changed nothing"
        assert all(" Tempo =" in line or " Hanging =" in line for line in changed), changed
        refused = tune(args.tool, whole, weights, only, 1, "--only", "Tempo,Nonsense", expect=2)
        assert "Nonsense" in refused, refused
    print("datagen: %d positions; stopped and resumed on two threads, the same file; tune: "
          "error %.5f to %.5f" % (len(lines), errors[0], errors[-1]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
