#!/usr/bin/env python3
"""Formats, known answers and refusals of tessaline-tool, end to end."""
import argparse
import re
import subprocess
import sys

START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
ITALIAN = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"
KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
ITERATION = re.compile(r"^(\d+) (-?\d+) (\d+) ((?:[a-h][1-8][a-h][1-8] )*)$")

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(tool, *words, timeout=120):
    return subprocess.run([tool] + list(words), capture_output=True, text=True, timeout=timeout)


def search_lines(tool, fen, depth):
    out = run(tool, "search", fen, str(depth))
    check(out.returncode == 0, "search %s %d exited %d" % (fen, depth, out.returncode))
    return out.stdout.splitlines()


def test_formats(tool):
    keys = run(tool, "keys", START).stdout
    check(re.fullmatch(r"384677552 \d+ \d+ \d+\n", keys) is not None, "keys of the start: %r" % keys)
    black = run(tool, "keys", START.replace(" w ", " b ")).stdout.split()
    check(black[0] == "955566337" and black[2:] == keys.split()[2:],
          "keys with Black to move: %r" % black)
    check(run(tool, "eval", START).stdout == "0 0 0\n", "eval of the start")
    moves = run(tool, "moves", START).stdout
    check(moves.endswith(" \n") and len(moves.split()) == 20, "moves of the start: %r" % moves)
    # The FEN may also come as one argument, and without the move counters.
    one = run(tool, "moves", "8/8/8/8/8/8/8/K6k w - -").stdout
    check(one.split() == sorted(one.split(), key=one.split().index) and len(one.split()) == 3,
          "moves of a bare king: %r" % one)
    lines = search_lines(tool, ITALIAN, 4)
    check(len(lines) == 5 and lines[-1].startswith("bestmove "), "search lines: %r" % lines)
    for k, line in enumerate(lines[:-1]):
        m = ITERATION.match(line)
        check(m is not None and int(m.group(1)) == k + 1, "iteration line %r" % line)
    check(lines[0].split()[2] == "0", "the static first iteration enters no node: %r" % lines[0])
    check(lines[-1] == "bestmove " + lines[-2].split()[3], "bestmove follows the last line")


def test_known_answers(tool):
    # Mate in one: 10000 - 7 x 3, and the mate score ends the iterations.
    lines = search_lines(tool, "6k1/5ppp/8/8/8/8/8/K2R4 w - - 0 1", 6)
    check(lines[-2].split()[1] == "9979" and len(lines) < 7 and lines[-1] == "bestmove d1d8",
          "mate in one: %r" % lines)
    # Checkmated at the root: one line at -32000 with no moves, no best move.
    lines = search_lines(tool, "7k/6Q1/5K2/8/8/8/8/8 b - - 0 1", 5)
    check(lines == ["1 -32000 0 ", "bestmove ?"], "checkmated: %r" % lines)
    # Stalemated at the root: every iteration scores 0 with an empty line.
    lines = search_lines(tool, "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 3)
    check(lines == ["1 0 0 ", "2 0 0 ", "3 0 0 ", "bestmove ?"], "stalemate: %r" % lines)
    # An only move is played at once without an iteration line.
    lines = search_lines(tool, "7k/8/8/8/8/8/6q1/7K w - - 0 1", 5)
    check(lines == ["bestmove h1g2"], "only move: %r" % lines)
    # A hanging queen is taken, also with the engine playing Black.
    check(search_lines(tool, "3rk3/8/8/8/3Q4/8/8/4K3 b - - 0 1", 4)[-1] == "bestmove d8d4",
          "hanging queen")
    # Castling is offered at the root and printed in the user's notation.
    check("e8g8" in run(tool, "moves", "r3k2r/8/8/8/8/8/8/R3K2R b kq - 0 1").stdout.split(),
          "castling for Black")


def test_determinism(tool):
    first = run(tool, "search", ITALIAN, "5").stdout
    second = run(tool, "search", ITALIAN, "5").stdout
    check(first == second and first, "two identical searches differ")
    bench = [run(tool, "bench", "3", timeout=300) for _ in range(2)]
    for b in bench:
        check(b.returncode == 0, "bench 3 exited %d" % b.returncode)
        lines = b.stdout.splitlines()
        check(len(lines) >= 15, "bench prints a line per position and three totals")
        check(re.fullmatch(r"nodes \d+", lines[-3]) and re.fullmatch(r"nps \d+", lines[-2])
              and re.fullmatch(r"time_ms \d+", lines[-1]), "bench totals: %r" % lines[-3:])
    check(bench[0].stdout.splitlines()[:-2] == bench[1].stdout.splitlines()[:-2],
          "bench node totals differ between runs")


def test_perft(tool):
    # Published counts (chessprogramming wiki, "Perft Results"); the FEN may
    # also come spread over several arguments.
    for fen, depth, leaves in [(START, 3, 8902), (KIWIPETE, 2, 2039)]:
        out = run(tool, "perft", *fen.split(), str(depth))
        lines = out.stdout.splitlines()
        check(out.returncode == 0 and len(lines) >= 3, "perft %s %d: %r" % (fen, depth, out))
        if len(lines) < 3:
            continue
        check(lines[-3] == "nodes %d" % leaves, "perft %s %d: %r" % (fen, depth, lines[-3:]))
        check(re.fullmatch(r"nps \d+", lines[-2]) and re.fullmatch(r"time_ms \d+", lines[-1]),
              "perft totals: %r" % lines[-2:])
        split = [line.split() for line in lines[:-3]]
        check(all(len(w) == 2 and re.fullmatch(r"[a-h][1-8][a-h][1-8][nbrq]?", w[0]) for w in split)
              and sum(int(w[1]) for w in split) == leaves, "perft split by move: %r" % lines[:-3])
    # Chess960: Shredder-FEN and X-FEN castling fields (the first position of
    # the chessprogramming wiki's "Chess960 Perft Results", depth 3), and
    # castling written as the king taking its rook.
    for fen in ["bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
                "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w KQkq - 2 9"]:
        out = run(tool, "perft", fen, "3").stdout.splitlines()
        check("nodes 12189" in out, "Chess960 perft %s: %r" % (fen, out[-3:]))
    out = run(tool, "perft", "4k3/8/8/8/8/8/8/5KR1 w G - 0 1", "1").stdout.split()
    check("f1g1" in out and "nodes" in out, "Chess960 castling text: %r" % out)
    out = run(tool, "perft", "4k3/8/8/8/8/8/8/6KR w H - 0 1", "1").stdout.split()
    check("g1h1" in out, "castling of a king on its destination: %r" % out)
    # Promotions are written with their piece letter.
    out = run(tool, "perft", "8/1P6/8/8/8/8/8/k3K3 w - - 0 1", "1").stdout.split()
    check({"b7b8q", "b7b8r", "b7b8b", "b7b8n"} <= set(out) and "nodes" in out, "perft promotions")


def test_refusals(tool):
    refused = [
        ["search", START, "0"],
        ["search", START, "50"],
        ["search", START, "x"],
        ["search", START],
        ["bench", "0"],
        ["bench", "3", "4"],
        ["frobnicate", START],
        [],
        ["keys"],
        ["keys", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1"],
        ["keys", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1"],
        ["keys", "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"],
        ["keys", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1"],
        ["eval", "4k3/8/8/8/8/8/8/8 w - - 0 1"],
        ["eval", "4k3/8/8/8/8/8/8/2K1K3 w - - 0 1"],
        ["moves", "4k3/8/8/8/8/8/8/3PK3 w - - 0 1"],
        ["moves", "P3k3/8/8/8/8/8/8/4K3 w - - 0 1"],
        ["moves", "4k3/pppppppp/pppppppp/8/8/8/8/4K3 b - - 0 1"],
        ["moves", "4k3/4R3/8/8/8/8/8/4K3 w - - 0 1"],
        ["moves", "4k3/8/8/8/8/8/8/4K3 w - - 0 1 extra"],
        ["moves", "\x01\x02/8 w"],
        ["moves", "/" * 300 + " w"],
        ["perft", START, "0"],
        ["perft", START, "11"],
        ["perft", START, "3x"],
        ["perft", START],
        ["perft", "4k3/8/8/8/8/8/8/4K3 x - - 0 1", "2"],
        ["perft", "4k3/8/8/8/8/8/8/3PK3 w - - 0 1", "2"],
        ["perft", "4k3/4R3/8/8/8/8/8/4K3 w - - 0 1", "2"],
    ]
    for words in refused:
        out = run(tool, *words)
        check(out.returncode == 2 and out.stderr.startswith("error:") and out.stdout == "",
              "not refused cleanly: %r -> %d %r" % (words, out.returncode, out.stderr))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--engine", required=True)
    ap.add_argument("--tool", required=True)
    ap.add_argument("--source", required=True)
    args = ap.parse_args()
    tests = [test_formats, test_known_answers, test_determinism, test_perft, test_refusals]
    for test in tests:
        before = len(failures)
        test(args.tool)
        print("%s: %s" % (test.__name__, "ok" if len(failures) == before else "FAILED"))
    for f in failures:
        print("FAIL: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
