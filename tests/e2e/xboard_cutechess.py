#!/usr/bin/env python3
"""Plays the engine as an xboard (version 2) engine under a real match
program: cutechess-cli with proto=xboard against Fairy-Max at 10 seconds
and 0.1 a move, four games from two set-up positions, each played with both
colours, then two games at 0.3 seconds a move, which cutechess-cli sends as
"st 0" with the time itself in "time" before each move. Fails on the
engine's loss on time, illegal move, bad result claim, stall, crash,
disconnect or warning about the engine, and when at 0.3 seconds a move the
engine's moves take less than a third of that (the median of the times in
the PGN's comments). The client is built as the UCI match builds it; when it
or the opponent cannot be had, the test says so and is reported as skipped
(exit code 77)."""
import os
import signal
import statistics
import subprocess
import sys

from uci_match import (ENGINE_WARNING, SKIP, bad_ending, finish_match, match_arguments,
                       match_setup, move_seconds, parse_pgn)

ENGINE = "Tessaline"
OPPONENT = "Fairy-Max"
# The openings, as EPD: an open game with White to move and a closed one
# with Black to move (the engine plays from each position with both colours).
OPENINGS = [
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -",
    "rnbqkb1r/ppp1pp1p/3p1np1/8/2PPP3/2N5/PP3PPP/R1BQKBNR b KQkq -",
]
# A game at these controls lasts well under a minute; the rest is margin for
# a shared machine.
SECONDS_PER_GAME = 90
# Each match: its name (also its files'), cutechess's time control, the
# games, and the least median time the engine's moves must take, in seconds
# (None: not checked). At 0.3 s a move the engine is told "st 0" and learns
# the time from "time": a move of a few milliseconds means it was missed.
MATCHES = [
    {"name": "tc", "control": "tc=10+0.1", "games": 4, "median_at_least": None},
    {"name": "st", "control": "st=0.3", "games": 2, "median_at_least": 0.1},
]


def play(client, engine, engine_dir, work, openings, match):
    """Plays one match and prints its games; returns the list of failures."""
    pgn = os.path.join(work, match["name"] + ".pgn")
    log = os.path.join(work, match["name"] + ".log")
    games_wanted = match["games"]
    cmd = [client,
           "-engine", "name=" + ENGINE, "cmd=" + engine, "dir=" + engine_dir, "proto=xboard",
           "-engine", "name=" + OPPONENT, "cmd=fairymax", "dir=" + work, "proto=xboard",
           "-each", match["control"],
           "-openings", "file=" + openings, "format=epd", "order=sequential",
           "-games", str(games_wanted), "-repeat", "-concurrency", "1",
           "-event", "xboard match", "-pgnout", pgn, "-debug", "all"]
    print("== %s ==" % match["control"])
    failures = []
    with open(log, "w") as out:
        proc = subprocess.Popen(cmd, cwd=work, stdout=out, stderr=subprocess.STDOUT,
                                start_new_session=True)
        try:
            proc.wait(timeout=games_wanted * SECONDS_PER_GAME + 60)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
            failures.append("the match did not finish in time (a stall?)")

    games = parse_pgn(pgn)
    seconds = []  # the engine's moves, as cutechess timed them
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
        # A book move or an instant one has no comment, and no time.
        for ply, (_san, comment) in enumerate(game["moves"]):
            side = tags.get("White") if ply % 2 == 0 else tags.get("Black")
            if side == ENGINE and move_seconds(comment) is not None:
                seconds.append(move_seconds(comment))
    if len(games) != games_wanted:
        failures.append("expected %d games, the PGN holds %d" % (games_wanted, len(games)))
    if seconds:
        print("%s: %d timed moves, median %.3fs, max %.3fs" % (
            ENGINE, len(seconds), statistics.median(seconds), max(seconds)))
    least = match["median_at_least"]
    median = statistics.median(seconds) if seconds else 0.0
    if least is not None and games and median < least:
        failures.append("the engine's median move took %.3fs, less than %.2fs" % (median, least))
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
    return ["%s: %s" % (match["control"], f) for f in failures]


def main():
    args = match_arguments("keep the PGN files and the logs")
    setup = match_setup(args, "tess-xboard-cutechess-")
    if setup is None:
        return SKIP
    client, engine, work, engine_dir = setup
    openings = os.path.join(work, "openings.epd")
    with open(openings, "w") as f:
        f.write("\n".join(OPENINGS) + "\n")
    failures = []
    for match in MATCHES:
        failures += play(client, engine, engine_dir, work, openings, match)
    return finish_match(failures, work, args.keep, "xboard matches under cutechess-cli",
                        "the PGN files and the cutechess logs")


if __name__ == "__main__":
    sys.exit(main())
