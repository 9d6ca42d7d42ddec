#!/usr/bin/env python3
"""tessaline-tool datagen's binary form, convert, and the lock on the file.

A binary run stopped after some games (with half a chunk written after them)
and resumed on two threads writes the same file as one run; it holds the same
positions as the text run with the same settings, and convert turns each form
into the other exactly, and the tuner reads either alike. A second run on a file that another holds is refused
with exit status 3 and leaves the file alone."""
import argparse
import fcntl
import os
import subprocess
import sys
import tempfile

LOCKED_EXIT = 3


def run(cmd, expect=0):
    proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          timeout=600)
    assert proc.returncode == expect, "%s: exit %d, %s" % (cmd, proc.returncode, proc.stderr)
    return proc


def datagen(tool, out, games, *extra, expect=0):
    return run([tool, "datagen", out, "--games", str(games), "--nodes", "300", "--seed", "5",
                "--book", "none", "--random-plies", "8", "--max-plies", "120", *extra], expect)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine")
    parser.add_argument("--tool", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        path = lambda name: os.path.join(work, name)
        datagen(args.tool, path("whole.bin"), 5)
        whole = open(path("whole.bin"), "rb").read()
        assert whole.startswith(b"TSLNDATA"), whole[:16]
        datagen(args.tool, path("lines.txt"), 5)
        text = open(path("lines.txt")).read()
        assert text.count("\n") > 20, text

        datagen(args.tool, path("resumed.bin"), 2)
        with open(path("resumed.bin"), "ab") as f:
            f.write(b"GAME\x40\x00\x00\x00\x01\x00\x00\x00")  # a chunk cut off half-way
        datagen(args.tool, path("resumed.bin"), 5, "--threads", "2")
        assert open(path("resumed.bin"), "rb").read() == whole, "the resumed run wrote another file"
        # The binary form is smaller by far.
        assert len(whole) * 6 < len(text), (len(whole), len(text))

        run([args.tool, "convert", path("whole.bin"), path("back.txt")])
        assert open(path("back.txt")).read() == text, "binary to text changed the positions"
        run([args.tool, "convert", path("lines.txt"), path("chained.bin")])
        run([args.tool, "convert", path("chained.bin"), path("again.txt")])
        assert open(path("again.txt")).read() == text, "text to binary and back changed the lines"
        refused = run([args.tool, "convert", path("lines.txt"), path("again.txt")], expect=2)
        assert "not written over" in refused.stderr, refused.stderr

        # The tuner reads either form alike.
        weights = os.path.join(args.source, "src", "strong", "weights.hpp")
        for data in ("lines.txt", "whole.bin"):
            run([args.tool, "tune", path(data), "--weights", weights, "--out", path(data + ".hpp"),
                 "--epochs", "3", "--report", "3", "--threads", "1"])
        assert open(path("lines.txt.hpp")).read() == open(path("whole.bin.hpp")).read(), \
            "tune fitted the binary data otherwise"

        bad = datagen(args.tool, path("bad.bin"), 1, "--format", "xml", expect=2)
        assert "--format must be text or binary" in bad.stderr, bad.stderr
        bad = datagen(args.tool, path("bad.bin"), 1, "--win-plies", "0", expect=2)
        assert "--win-plies must be from 1" in bad.stderr, bad.stderr
        assert not os.path.exists(path("bad.bin")), "a refused run left a file"

        # Another holder of the lock: datagen and convert are refused.
        with open(path("resumed.bin"), "rb+") as held:
            fcntl.flock(held, fcntl.LOCK_EX | fcntl.LOCK_NB)
            proc = datagen(args.tool, path("resumed.bin"), 7, expect=LOCKED_EXIT)
            assert "locked by another run" in proc.stderr, proc.stderr
        assert open(path("resumed.bin"), "rb").read() == whole, "a refused run changed the file"
        with open(path("fresh.bin"), "wb") as held:
            fcntl.flock(held, fcntl.LOCK_EX | fcntl.LOCK_NB)
            datagen(args.tool, path("fresh.bin"), 1, expect=LOCKED_EXIT)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
