#!/usr/bin/env python3
"""Plays the engine as an xboard (version 2) engine under a real match
program: cutechess-cli with proto=xboard against Fairy-Max at 10 seconds
and 0.1 a move, four games from two set-up positions, each played with both
colours. Fails on the engine's loss on time, illegal move, bad result claim, stall,
crash, disconnect or warning about the engine. The client is built as the
UCI match builds it; when it or the opponent cannot be had, the test says so
and is reported as skipped (exit code 77)."""
import os
import signal
import subprocess
import sys

from uci_match import (ENGINE_WARNING, SKIP, bad_ending, finish_match, match_arguments,
                       match_setup, parse_pgn)

ENGINE = "Tessaline"
OPPONENT = "Fairy-Max"
GAMES = 4
# The openings, as EPD: an open game with White to move and a closed one
# with Black to move (the engine plays from each position with both colours).
OPENINGS = [
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -",
    "rnbqkb1r/ppp1pp1p/3p1np1/8/2PPP3/2N5/PP3PPP/R1BQKBNR b KQkq -",
]
# A game at this control lasts well under a minute; the rest is margin for
# a shared machine.
SECONDS_PER_GAME = 90


def main():
    args = match_arguments("keep the PGN file and the log")
    setup = match_setup(args, "tess-xboard-cutechess-")
    if setup is None:
        return SKIP
    client, engine, work, engine_dir = setup
    openings = os.path.join(work, "openings.epd")
    with open(openings, "w") as f:
        f.write("\n".join(OPENINGS) + "\n")
    pgn = os.path.join(work, "games.pgn")
    log = os.path.join(work, "cutechess.log")
    cmd = [client,
           "-engine", "name=" + ENGINE, "cmd=" + engine, "dir=" + engine_dir, "proto=xboard",
           "-engine", "name=" + OPPONENT, "cmd=fairymax", "dir=" + work, "proto=xboard",
           "-each", "tc=10+0.1",
           "-openings", "file=" + openings, "format=epd", "order=sequential",
           "-games", str(GAMES), "-repeat", "-concurrency", "1",
           "-event", "xboard match", "-pgnout", pgn, "-debug", "all"]
    failures = []
    with open(log, "w") as out:
        proc = subprocess.Popen(cmd, cwd=work, stdout=out, stderr=subprocess.STDOUT,
                                start_new_session=True)
        try:
            proc.wait(timeout=GAMES * SECONDS_PER_GAME + 60)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
            failures.append("the match did not finish in time (a stall?)")

    games = parse_pgn(pgn)
    for i, game in enumerate(games, 1):
        tags = game["tags"]
        result = tags.get("Result", "?")
        termination = tags.get("Termination", "")
        print("game %d: %s - %s  %s  {%s}  %d plies%s" % (
            i, tags.get("White", "?"), tags.get("Black", "?"), result, game["ending"],
            len(game["moves"]), ("  [" + termination + "]") if termination else ""))
        if "FEN" not in tags:
            failures.append("game %d did not start from a set-up position" % i)
        fault = bad_ending(game, ENGINE)
        if fault:
            failures.append("game %d ended badly: %s" % (i, fault))
    if len(games) != GAMES:
        failures.append("expected %d games, the PGN holds %d" % (GAMES, len(games)))
    text = open(log, errors="replace").read().splitlines()
    for line in text:
        if line.startswith("Score of"):
            print(line.strip())
        if ENGINE_WARNING.search(line) and ENGINE in line:
            failures.append("cutechess warns: " + line.strip())
        # The engine's own complaints about what it was sent.
        if "<%s(" % ENGINE in line and ("Error" in line or "Illegal" in line or
                                         "tellusererror" in line):
            failures.append("the engine complained: " + line.strip())

    return finish_match(failures, work, args.keep, "xboard match under cutechess-cli",
                        "the PGN file and the cutechess log")


if __name__ == "__main__":
    sys.exit(main())
