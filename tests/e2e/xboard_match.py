#!/usr/bin/env python3
"""Plays a two-game match against Fairy-Max inside the real CECP client, the
engine started as a version-1 engine with a fresh process per game
(-firstProtocolVersion 1 -xreuse)."""
import sys

from xboard_support import arguments, check_games, finish, run_match


def main():
    args = arguments()
    status, work, pgn, _ = run_match(args, ["-firstProtocolVersion", "1", "-xreuse"],
                                     ["-secondProtocolVersion", "1", "-xreuse2"])
    if status is not None:
        return status
    return finish(check_games(pgn, args.games), args, work, "xboard match")


if __name__ == "__main__":
    sys.exit(main())
