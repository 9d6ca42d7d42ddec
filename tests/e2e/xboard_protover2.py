#!/usr/bin/env python3
"""Plays two games against Fairy-Max inside the real CECP client with the
engine started as a plain version-2 engine, as its plugin file starts it: no
protocol flag and no -xreuse. The engine must answer "protover 2" at once (no
feature timeout), be named in the PGN by its own name, and get a fresh
process for every game."""
import re
import sys

from xboard_support import arguments, check_games, finish, run_match

ENGINE_NAME = "Tessaline 0.90"
# Longer than any start-up of the engine, well below the client's feature
# timeout: a wait this long after "protover 2" means the reply went unheard.
FEATURE_WAIT_LIMIT_MS = 5000
FIRST = re.compile(r"^(\d+) ([<>])first : (.*)$")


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
    "protover 2", the time from its start to its first move. Returns that
    time, or None when the process played no move."""
    start = chunk[0][0]
    protover = [i for i, (t, d, text) in enumerate(chunk)
                if d == ">" and text.startswith("protover")]
    features = [text for t, d, text in chunk if d == "<" and text.startswith("feature")]
    if protover and not any("done=1" in f for f in features):
        failures.append("no feature reply with done=1 to protover: %r" % features)
    if protover:
        asked = chunk[protover[0]][0]
        sent = [t for t, d, text in chunk[protover[0] + 1:] if d == ">"]
        if sent and sent[0] - asked > FEATURE_WAIT_LIMIT_MS:
            failures.append("the client waited %d ms after protover" % (sent[0] - asked))
    rejected = [text for t, d, text in chunk if d == ">" and text.startswith("rejected")]
    for feature in ("myname", "reuse", "done", "colors", "time"):
        if any(r.split()[1:2] == [feature] for r in rejected):
            failures.append("the client rejected " + feature)
    moves = [t for t, d, text in chunk if d == "<" and re.match(r"\d+\. \.\.\. ", text)]
    games = sum(1 for t, d, text in chunk if d == ">" and text.startswith("result"))
    if games > 1:
        failures.append("one engine process was given %d games" % games)
    return moves[0] - start if moves else None


def main():
    args = arguments()
    status, work, pgn, log = run_match(args, [], ["-secondProtocolVersion", "1", "-xreuse2"])
    if status is not None:
        return status
    failures = []
    chunks = [c for c in processes(first_engine_lines(log))
              if any(d == "<" and re.match(r"\d+\. \.\.\. ", text) for t, d, text in c)]
    if len(chunks) != args.games:
        failures.append("%d engine processes played, expected one per game (%d)"
                        % (len(chunks), args.games))
    for i, chunk in enumerate(processes(first_engine_lines(log))):
        first_move = check_process(chunk, failures)
        if first_move is not None:
            print("engine process %d: %d ms from start to its first move" % (i + 1, first_move))
    names = re.findall(r'\[(?:White|Black) "([^"]*)"\]', pgn)
    if names.count(ENGINE_NAME) != args.games:
        failures.append("the PGN names the players %r" % names)
    for f in failures:
        print("FAIL:", f)
    ok = check_games(pgn, args.games) and not failures
    return finish(ok, args, work, "xboard match, protocol version 2")


if __name__ == "__main__":
    sys.exit(main())
