#!/usr/bin/env python3
"""A whole game between two engines, one White and one Black, each in its
own directory, their moves relayed through the pipes. Every relayed move
must be accepted, every engine turn must be counted once (a "g is" line or
a ponder hit), and the two game records must agree with the moves played."""
import re

from console_support import (BLACK_TAGS, WHITE_TAGS, Engine, WorkDir, arguments, check,
                             engine_move, run_cases)

ARGS = arguments()



def next_move(engine, moves_so_far):
    """The engine's next move; checks that its turn was counted once."""
    number, move, before = engine_move(engine)
    turns = [line for line in before if re.fullmatch(r"g is \d+", line)]
    hits = [line for line in before if line == "0 0 0 0 ?"]
    check(len(turns) + len(hits) == 1,
          f"{engine.name}: move {moves_so_far + 1} came after {turns} {hits}")
    if turns:
        check(turns[0] == f"g is {moves_so_far + 1}",
              f"{engine.name}: {turns[0]!r} before engine move {moves_so_far + 1}")
    if move is not None:
        check(number == moves_so_far + 1, f"{engine.name}: move line numbered {number}")
    return move


def play_game(level, game_length):
    """Relays moves until game_length engine moves (both sides together) or a
    resignation."""
    white_dir, black_dir = WorkDir(), WorkDir()
    white = Engine(ARGS.engine, white_dir, name="white")
    black = Engine(ARGS.engine, black_dir, name="black")
    try:
        white.send(level)
        white.send("go")
        black.send(level)
        black.send("black")
        black.send("go")
        white_moves, black_moves = [], []
        resigned = False
        while len(white_moves) + len(black_moves) < game_length:
            move = next_move(white, len(white_moves))
            if move is None:
                resigned = True
                break
            white_moves.append(move)
            black.send(move)
            move = next_move(black, len(black_moves))
            if move is None:
                resigned = True
                break
            black_moves.append(move)
            if len(white_moves) + len(black_moves) < game_length:
                white.send(move)

        # Black's last move is not relayed: both engines now think on the
        # user's time, and the end of input makes each write its record.
        white.close_input()
        black.close_input()
        for engine in (white, black):
            _, code = engine.finish()
            check(code == 0, f"{engine.name}: status {code}")
        if resigned:
            return
        pairs = list(zip(white_moves, black_moves))
        black_record = BLACK_TAGS + "".join(f"{i}. {w} {b}\n" for i, (w, b) in enumerate(pairs, 1))
        white_record = WHITE_TAGS + "".join(
            f"{i}. {w} {b if i < len(pairs) else ''}\n" for i, (w, b) in enumerate(pairs, 1))
        check(black_dir.read("chess.txt") == black_record,
              f"black's record:\n{black_dir.read('chess.txt')}\nexpected:\n{black_record}")
        check(white_dir.read("chess.txt") == white_record,
              f"white's record:\n{white_dir.read('chess.txt')}\nexpected:\n{white_record}")
    finally:
        white.kill()
        black.kill()
        white_dir.cleanup()
        black_dir.cleanup()


def fast_game():
    """No time per move: the searches stop after their first iterations, so a
    long game with promotions and endgames is played in seconds."""
    play_game("level 0 0 0", 160)


def game_with_time_per_move():
    """One second per move: deeper searches, and replies confirming the
    guess while the engine is still searching."""
    play_game("level 40 1", 24)


run_cases([fast_game, game_with_time_per_move])
