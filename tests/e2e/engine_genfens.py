#!/usr/bin/env python3
"""The engine's genfens command, as a testing framework's data generation
starts it: `tessaline "genfens N seed S book None|FILE [extra]" quit`.

It prints exactly N lines "info string genfens FEN" and ends without reading
its input; every FEN is a position with a legal move; the same seed gives the
same lines (extra words or not), another seed others; a FEN or EPD book is
played from, and a book without a position, or a bad command, is an error."""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import threading

LINE = re.compile(r"info string genfens ([1-8pnbrqkPNBRQK/]+ [wb] (?:-|[KQkq]+) (?:-|[a-h][36]) \d+ \d+)")


def genfens(engine, command, expect=0):
    # The input stays open: the program must end on "quit", not on its input.
    proc = subprocess.Popen([engine, command, "quit"], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    watchdog = threading.Timer(120, proc.kill)
    watchdog.start()
    try:
        out, err = proc.stdout.read(), proc.stderr.read()
        proc.wait()
    finally:
        watchdog.cancel()
        proc.stdin.close()
    assert proc.returncode == expect, "%s: exit %d, %s" % (command, proc.returncode, err)
    return out, err


def fens(engine, command, count):
    out, _ = genfens(engine, command)
    lines = out.splitlines()
    assert len(lines) == count, "%s: %d lines, not %d:\n%s" % (command, len(lines), count, out)
    found = [LINE.fullmatch(line) for line in lines]
    assert all(found), "lines not in the form: %s" % [l for l, f in zip(lines, found) if not f]
    return [f.group(1) for f in found]


def check_playable(tool, positions):
    for fen in positions:
        proc = subprocess.run([tool, "perft", fen, "1"], capture_output=True, text=True, timeout=60)
        assert proc.returncode == 0, "%s: %s" % (fen, proc.stderr)
        nodes = re.search(r"^nodes (\d+)$", proc.stdout, re.MULTILINE)
        assert nodes and int(nodes.group(1)) > 0, "%s has no legal move" % fen


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--engine", required=True)
    ap.add_argument("--tool", required=True)
    ap.add_argument("--source", required=True)
    args = ap.parse_args()

    first = fens(args.engine, "genfens 24 seed 12345 book None", 24)
    assert len(set(first)) == len(first), "an opening given twice"
    check_playable(args.tool, first)
    assert fens(args.engine, "genfens 24 seed 12345 book None some extra words", 24) == first
    other = fens(args.engine, "genfens 24 seed %d book None" % ((7 << 32) + 3), 24)
    assert len(set(other) & set(first)) < 4, "another seed gave the same openings"
    # Eight or nine random plies: both sides are to move in some.
    assert {f.split()[1] for f in first} == {"w", "b"}, first
    assert fens(args.engine, "genfens 0 seed 1 book None", 0) == []

    with tempfile.TemporaryDirectory() as work:
        book = os.path.join(work, "book.epd")
        with open(book, "w") as f:
            f.write("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - bm Bb5; id \"a\";\n"
                    "this line holds no position\n\n"
                    "rnbqkb1r/pppppppp/5n2/8/3P4/8/PPP1PPPP/RNBQKBNR w KQkq - 1 2\n")
        from_book = fens(args.engine, "genfens 12 seed 3 book %s" % book, 12)
        check_playable(args.tool, from_book)
        assert from_book == fens(args.engine, "genfens 12 seed 3 book %s" % book, 12)
        # Two or three plies from a book position: the move number tells.
        assert all(int(f.split()[5]) <= 4 for f in from_book), from_book
        empty = os.path.join(work, "empty.epd")
        with open(empty, "w") as f:
            f.write("nothing here\n")
        _, err = genfens(args.engine, "genfens 3 seed 1 book %s" % empty, expect=1)
        assert "holds no position" in err, err
        _, err = genfens(args.engine, "genfens 3 seed 1 book %s" % os.path.join(work, "none.epd"),
                         expect=1)
        assert "cannot read" in err, err
    _, err = genfens(args.engine, "genfens three seed 1 book None", expect=1)
    assert "N must be" in err, err
    # Any 64-bit seed, none beyond.
    fens(args.engine, "genfens 1 seed 18446744073709551615 book None", 1)
    _, err = genfens(args.engine, "genfens 1 seed 18446744073709551616 book None", expect=1)
    assert "seed must be" in err, err
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
