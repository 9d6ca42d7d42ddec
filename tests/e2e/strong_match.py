#!/usr/bin/env python3
"""The strong search as its users meet it.

- "tessaline bench" ends with "N nodes M nps", the same N on every run, and
  "tessaline-tool bench --strong" counts the same N;
- "tessaline-tool search --strong FEN DEPTH" prints its lines and a legal
  best move;
- under cutechess-cli (built as for the other matches), the engine with
  "Search Strong" through UCI on two threads, thinking on the opponent's
  time, plays itself with "Search Strong" through xboard on one, from book openings with both colours: the
  games must end normally (no loss on time, illegal move, stall or crash)
  and the client must not complain of either side's output.

Skipped (exit code 77) when the client cannot be built.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import uci_match  # noqa: E402  (the client build and PGN reading are shared)

SKIP = 77
START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
GAMES = 4
TC = "8+0.08"
# Two quiet openings, one per pair of games (each played with both colours).
OPENINGS = [
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "rnbqkb1r/ppp1pppp/5n2/3p4/3P4/5N2/PPP1PPPP/RNBQKB1R w KQkq - 2 3",
]


def check_bench(engine, tool):
    counts = []
    for _ in range(2):
        out = subprocess.run([engine, "bench"], stdout=subprocess.PIPE, text=True,
                             timeout=120).stdout.strip().splitlines()
        m = re.fullmatch(r"(\d+) nodes (\d+) nps", out[-1] if out else "")
        assert m, "tessaline bench must end with 'N nodes M nps', got %r" % out[-1:]
        counts.append(int(m.group(1)))
    assert counts[0] == counts[1], "bench counts differ between runs: %s" % counts
    out = subprocess.run([tool, "bench", "--strong"], stdout=subprocess.PIPE, text=True,
                         timeout=120).stdout
    m = re.search(r"^nodes (\d+)$", out, re.MULTILINE)
    assert m and int(m.group(1)) == counts[0], "the tool's strong bench counts %s, not %d" % (
        m.group(1) if m else "nothing", counts[0])
    print("bench: %d nodes, the same twice and in the tool" % counts[0])


def check_search(tool):
    proc = subprocess.run([tool, "search", "--strong", START, "6"], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, timeout=60)
    lines = proc.stdout.strip().splitlines()
    assert proc.returncode == 0, proc.stderr
    assert len(lines) == 7, "six iterations and the best move, got %r" % lines
    for depth, line in enumerate(lines[:-1], 1):
        assert line.startswith("%d " % depth), line
    assert re.fullmatch(r"bestmove [a-h][1-8][a-h][1-8]", lines[-1]), lines[-1]
    bad = subprocess.run([tool, "search", "--strong", "not a fen", "6"], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, text=True, timeout=60)
    assert bad.returncode == 2 and bad.stderr.startswith("error: bad FEN"), bad.stderr


def play(client, engine, source, work):
    pgn = os.path.join(work, "strong.pgn")
    log = os.path.join(work, "strong.log")
    book = os.path.join(work, "openings.epd")
    with open(book, "w") as f:
        f.write("".join(line + "\n" for line in OPENINGS))
    openings = ["-openings", "file=" + book, "format=epd", "order=sequential"]
    cmd = [client,
           "-engine", "name=Strong-UCI", "cmd=" + engine, "dir=" + work, "proto=uci",
           "option.Search=Strong", "option.Threads=2", "option.OwnBook=false",
           "option.Hash=16", "ponder",
           "-engine", "name=Strong-xboard", "cmd=" + engine, "dir=" + work, "proto=xboard",
           "option.Search=Strong", "option.Book=false",
           "-each", "tc=" + TC, "-games", str(GAMES), "-repeat", "-concurrency", "1",
           "-maxmoves", "150", "-pgnout", pgn, "-debug", "all"] + openings
    with open(log, "w") as out:
        proc = subprocess.run(cmd, cwd=work, stdout=out, stderr=subprocess.STDOUT,
                              timeout=GAMES * 60 + 120)
    assert proc.returncode == 0, "cutechess-cli exited with %d" % proc.returncode
    games = uci_match.parse_pgn(pgn)
    assert len(games) == GAMES, "%d games of %d in the PGN" % (len(games), GAMES)
    faults = []
    for game in games:
        for side in ("Strong-UCI", "Strong-xboard"):
            why = uci_match.bad_ending(game, side)
            if why:
                faults.append("%s: %s" % (side, why))
        print("  %s - %s %s {%s}" % (game["tags"].get("White"), game["tags"].get("Black"),
                                     game["tags"].get("Result"), game["ending"]))
    warnings = [line for line in open(log, errors="replace")
                if uci_match.ENGINE_WARNING.search(line)]
    assert not faults, "games not ended normally: %s" % faults
    assert not warnings, "the client complained: %s" % warnings[:5]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    engine = os.path.abspath(args.engine)
    check_bench(engine, os.path.abspath(args.tool))
    check_search(os.path.abspath(args.tool))
    with tempfile.TemporaryDirectory() as work:
        client, why = uci_match.build_client(
            args.source, os.path.join(os.path.dirname(engine), "cutechess"))
        if client is None:
            print("skipped: " + why)
            return SKIP
        play(client, engine, args.source, work)
    print("strong search: bench, tool search and %d games through UCI and xboard passed" % GAMES)
    return 0


if __name__ == "__main__":
    sys.exit(main())
