#!/usr/bin/env python3
"""Plays Fairy-Max inside the real CECP client with the engine started as a
plain version-2 engine, as its plugin file starts it (no protocol flag, no
-xreuse): a two-game match, which one engine process must play through
(reuse=1), then one game from a set-up position (-lpf with a FEN file). The
engine must answer "protover 2" at once with features the client accepts, be
named in the PGN by its own name, and accept the position it is given."""
import argparse
import os
import re
import shutil
import sys
import tempfile

from xboard_support import arguments, check_games, finish, run_match

ENGINE_NAME = "Tessaline 0.90"
# Longer than any start-up of the engine, well below the client's feature
# timeout: a wait this long after "protover 2" means the reply went unheard.
FEATURE_WAIT_LIMIT_MS = 5000
FIRST = re.compile(r"^(\d+) ([<>])first : (.*)$")
# Features the client must not reject: without them it falls back to the
# old protocol (no set-up positions, no ping, a process per game).
NEEDED = ("myname", "ping", "setboard", "usermove", "playother", "analyze", "time", "reuse",
          "draw", "name", "memory", "done")
# The set-up game: Black to move, so that the engine (White) answers a move
# of Fairy-Max's from the position it was given.
SET_UP_FEN = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 5 4"


def first_engine_lines(log):
    """(time in ms, direction, text) of every line to or from the engine.

    The client logs the lines of one write to the engine under one time
    stamp, the later ones bare: "xboard" and "protover 2" come together."""
    lines = []
    previous = None
    for raw in log.splitlines():
        m = FIRST.match(raw)
        if m:
            lines.append((int(m.group(1)), m.group(2), m.group(3)))
            previous = lines[-1]
        elif previous and previous[1:] == (">", "xboard") and raw.startswith("protover"):
            lines.append((previous[0], ">", raw))
            previous = None
        else:
            previous = None
    return lines


def processes(lines):
    """The engine's lines split by process: each process starts with
    "xboard"."""
    chunks = []
    for line in lines:
        if line[1] == ">" and line[2] == "xboard":
            chunks.append([])
        if chunks:
            chunks[-1].append(line)
    return chunks


def check_process(chunk, failures):
    """One engine process: its feature reply, the client's wait after
    "protover 2", the features rejected and the engine's complaints."""
    protover = [i for i, (t, d, text) in enumerate(chunk)
                if d == ">" and text.startswith("protover")]
    features = [text for t, d, text in chunk if d == "<" and text.startswith("feature")]
    if not protover or not any("done=1" in f for f in features):
        failures.append("no feature reply with done=1 to protover: %r" % features)
    if protover:
        asked = chunk[protover[0]][0]
        sent = [t for t, d, text in chunk[protover[0] + 1:] if d == ">"]
        if sent and sent[0] - asked > FEATURE_WAIT_LIMIT_MS:
            failures.append("the client waited %d ms after protover" % (sent[0] - asked))
    rejected = [text for t, d, text in chunk if d == ">" and text.startswith("rejected")]
    for feature in NEEDED:
        if any(r.split()[1:2] == [feature] for r in rejected):
            failures.append("the client rejected " + feature)
    complaints = [text for t, d, text in chunk if d == "<" and
                  re.match(r"(Error|Illegal move|tellusererror)", text)]
    if complaints:
        failures.append("the engine complained: %r" % complaints[:5])


def played(chunk):
    return any(d == "<" and text.startswith("move ") for t, d, text in chunk)


def check_names(pgn, games, failures):
    names = re.findall(r'\[(?:White|Black) "([^"]*)"\]', pgn)
    if names.count(ENGINE_NAME) != games:
        failures.append("the PGN names the players %r" % names)


def match_of_two(args, failures):
    """The two-game match; returns (ok, folder) or a skip status."""
    status, work, pgn, log = run_match(args, [], ["-secondProtocolVersion", "1", "-xreuse2"])
    if status is not None:
        return status, work
    chunks = [c for c in processes(first_engine_lines(log)) if played(c)]
    if len(chunks) != 1:
        failures.append("%d engine processes played, expected one for the whole match"
                        % len(chunks))
    for chunk in processes(first_engine_lines(log)):
        check_process(chunk, failures)
        games = sum(1 for t, d, text in chunk if d == ">" and text.startswith("result"))
        print("engine process: %d games played" % games)
        if played(chunk) and games != args.games:
            failures.append("the engine process played %d games, expected %d"
                            % (games, args.games))
    check_names(pgn, args.games, failures)
    return check_games(pgn, args.games), work


def set_up_game(args, failures):
    """One game from SET_UP_FEN; returns (ok, folder) or a skip status."""
    one = argparse.Namespace(**vars(args))
    one.games = 1
    folder = tempfile.mkdtemp(prefix="tess-xboard-fen-")
    fen_file = os.path.join(folder, "start.fen")
    with open(fen_file, "w") as f:
        f.write(SET_UP_FEN + "\n")
    try:
        status, work, pgn, log = run_match(one, ["-lpf", fen_file],
                                           ["-secondProtocolVersion", "1", "-xreuse2"],
                                           clock=("0:20", "0.5"))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    if status is not None:
        return status, work
    lines = first_engine_lines(log)
    # The client writes its own move number into the FEN: the position is
    # the first four fields.
    position = " ".join(SET_UP_FEN.split()[:4])
    if not any(d == ">" and text.startswith("setboard " + position + " ")
               for t, d, text in lines):
        failures.append("the position was not set up with setboard")
    for chunk in processes(lines):
        check_process(chunk, failures)
    if '[FEN "%s ' % position not in pgn:
        failures.append("the PGN does not start from the position set up")
    check_names(pgn, 1, failures)
    return check_games(pgn, 1), work


def main():
    args = arguments()
    failures = []
    ok_match, work = match_of_two(args, failures)
    if work is None:
        return ok_match  # skipped
    ok_setup, work_setup = set_up_game(args, failures)
    if work_setup is None:
        return ok_setup
    for f in failures:
        print("FAIL:", f)
    ok = ok_match is True and ok_setup is True and not failures
    if not ok:
        print("the set-up game's files are in", work_setup)
    elif not args.keep:
        shutil.rmtree(work_setup, ignore_errors=True)
    return finish(ok, args, work, "xboard match and set-up game, protocol version 2")


if __name__ == "__main__":
    sys.exit(main())
