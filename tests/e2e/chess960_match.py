#!/usr/bin/env python3
"""Chess960 and Double Chess960 games under a real match program: the engine
through UCI (UCI_Chess960, castling as the king taking its rook) against
itself through xboard (variant fischerandom, castling as O-O / O-O-O), at a
fast control from a Chess960 and a Double Chess960 start position, each
played with both colours. Fails on an illegal move, a stall, a loss on time
or a disconnect of either side (both are this engine). Skipped (exit 77)
when the client cannot be built.
"""
import os
import re
import signal
import subprocess
import sys

import uci_match

SKIP = 77
# A Chess960 start (rooks on b and h, king on c) and a Double Chess960 one
# (each side its own arrangement), in X-FEN and Shredder-FEN.
OPENINGS = [
    "qrkbnnbr/pppppppp/8/8/8/8/PPPPPPPP/QRKBNNBR w KQkq - 0 1",
    "rbknbnqr/pppppppp/8/8/8/8/PPPPPPPP/QNNRKRBB w FDha - 0 1",
]
TC = "5+0.05"
SECONDS_PER_GAME = 40


def main():
    args = uci_match.match_arguments("keep the PGN file and the log")
    engine = os.path.abspath(args.engine)
    client, why = uci_match.build_client(args.source,
                                         os.path.join(os.path.dirname(engine), "cutechess"))
    if client is None:
        print("SKIPPED:", why)
        return SKIP
    import tempfile
    work = tempfile.mkdtemp(prefix="tess-960-")
    book = os.path.join(work, "openings.epd")
    with open(book, "w") as f:
        f.write("".join(line + "\n" for line in OPENINGS))
    pgn = os.path.join(work, "960.pgn")
    log = os.path.join(work, "960.log")
    games = 2 * len(OPENINGS)
    cmd = [client, "-variant", "fischerandom",
           "-engine", "name=UCI", "cmd=" + engine, "dir=" + work, "proto=uci",
           "option.OwnBook=false",
           "-engine", "name=xboard", "cmd=" + engine, "dir=" + work, "proto=xboard",
           "option.Book=false",
           "-each", "tc=" + TC, "-openings", "file=" + book, "format=epd", "order=sequential",
           "-repeat", "-rounds", str(len(OPENINGS)), "-games", "2", "-concurrency", "1",
           "-maxmoves", "120", "-pgnout", pgn]
    with open(log, "w") as out:
        proc = subprocess.Popen(cmd, cwd=work, stdout=out, stderr=subprocess.STDOUT,
                                start_new_session=True)
        try:
            proc.wait(timeout=games * SECONDS_PER_GAME + 120)
            finished = True
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
            finished = False
    failures = [] if finished else ["the match did not finish in time (a stall?)"]
    played = uci_match.parse_pgn(pgn)
    if len(played) != games:
        failures.append("expected %d games, the PGN holds %d" % (games, len(played)))
    castled = 0
    for i, game in enumerate(played, 1):
        tags = game["tags"]
        sans = [san for san, _ in game["moves"]]
        castled += sum(1 for san in sans if san.startswith("O-O"))
        print("game %d: %s - %s  %s  {%s}  %d plies, castlings %s" % (
            i, tags.get("White"), tags.get("Black"), tags.get("Result"), game["ending"],
            len(sans), [s for s in sans if s.startswith("O-O")]))
        for side in ("UCI", "xboard"):
            fault = uci_match.bad_ending(game, side)
            if fault and tags.get("Termination", "") != "adjudication":
                failures.append("game %d ended badly for %s: %s" % (i, side, fault))
    warnings = [l.strip() for l in open(log, errors="replace")
                if uci_match.ENGINE_WARNING.search(l)]
    failures += ["cutechess warns: " + w for w in warnings[:5]]
    # The engine against itself may repeat its way to a draw before either
    # side castles; castling itself is pinned by the unit and session tests.
    print("castlings played: %d" % castled)
    return uci_match.finish_match(failures, work, args.keep, "Chess960 match",
                                  "the PGN and the cutechess log")


if __name__ == "__main__":
    sys.exit(main())
