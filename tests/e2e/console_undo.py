#!/usr/bin/env python3
"""Take-back with "undo" and "remove": at the start of the game, after a
few moves for either colour, twice in a row, and while the engine thinks on
the user's time."""
import re

from console_support import (BLACK_REPLIES, BLACK_TAGS, WHITE_REPLIES, WHITE_TAGS, Engine,
                             WorkDir, arguments, check, engine_move, prompt, reply, run_cases)

ARGS = arguments()

AT_START = "couldn't undo a move - at start of game"


def undo_at_the_start_engine_white():
    """The engine's first move cannot be taken back; the game goes on from
    the same position."""
    work = WorkDir()
    engine = Engine(ARGS.engine, work)
    try:
        engine.send("go")
        _, first, _ = engine_move(engine)
        assumed, _, _ = prompt(engine)
        engine.send("undo")  # read while the engine thinks on the user's time
        engine.expect(re.escape(AT_START), forbid=r"g is \d+")
        engine.send("REMOVE")  # now read by the user's turn itself
        engine.expect(re.escape(AT_START), forbid=r"g is \d+")
        engine.send("remove ")
        engine.send("g8f6")
        engine.expect(r"g is 2", forbid=r"Tess says: Illegal!!|" + re.escape(AT_START))
        number, second, _ = engine_move(engine)
        check(number == 2, f"move number {number}")
        engine.send("exit")
        _, code = engine.finish()
        check(code == 0, f"status {code}")
        expected = WHITE_TAGS + f"1. {first} g8f6\n2. {second} \n"
        check(work.read("chess.txt") == expected, f"record {work.read('chess.txt')!r}")
    finally:
        engine.kill()
        work.cleanup()


def undo_restores_the_position_after_the_first_move():
    """After the engine's second move, "undo" returns to the position after
    its first: the user's first reply is legal again (its piece is back).
    The printed move numbers run ahead, the record's pairs do not."""
    work = WorkDir()
    engine = Engine(ARGS.engine, work)
    try:
        engine.send("go")
        _, first, _ = engine_move(engine)
        # Not the engine's guess: a ponder hit would print no "g is" line.
        answer, hit = reply(engine, BLACK_REPLIES, use_guess=False)
        check(not hit, f"{answer} was taken as the guessed reply")
        engine_move(engine)
        prompt(engine)
        engine.send("undo")
        engine.send(answer)
        match, _ = engine.expect(r"g is (\d+)", forbid=r"Tess says: Illegal!!|" + re.escape(AT_START))
        check(match.group(1) == "2", f"turn after the take-back is {match.group(1)}")
        number, second, _ = engine_move(engine)
        check(number == 3, f"printed move number {number}, expected 3 (runs ahead)")
        engine.send("quit")
        _, code = engine.finish()
        check(code == 0, f"status {code}")
        expected = WHITE_TAGS + f"1. {first} {answer}\n2. {second} \n"
        check(work.read("chess.txt") == expected, f"record {work.read('chess.txt')!r}")
    finally:
        engine.kill()
        work.cleanup()


def undo_engine_black_returns_to_the_initial_position():
    work = WorkDir()
    engine = Engine(ARGS.engine, work)
    try:
        engine.send("time 100")
        engine.send("e2e4")
        engine.expect(r"g is 1")
        engine_move(engine)
        prompt(engine)
        engine.send("undo")
        engine.send("d2d4")  # from the initial position
        engine.expect(r"g is 1", forbid=r"Tess says: Illegal!!|" + re.escape(AT_START))
        number, move, _ = engine_move(engine)
        check(number == 2, f"printed move number {number}")
        prompt(engine)
        # The initial position is the oldest stored one: one more take-back
        # returns there, a second has nothing left.
        engine.send("undo")
        engine.send("undo")
        engine.expect(re.escape(AT_START), forbid=r"g is \d+")
        engine.send("e2e4")
        engine.expect(r"g is 1", forbid=r"Tess says: Illegal!!")
        _, reply_move, _ = engine_move(engine)
        engine.send("exit")
        _, code = engine.finish()
        check(code == 0, f"status {code}")
        expected = BLACK_TAGS + f"1. e2e4 {reply_move}\n"
        check(work.read("chess.txt") == expected, f"record {work.read('chess.txt')!r}")
    finally:
        engine.kill()
        work.cleanup()


def two_take_backs_in_a_row():
    """Two "undo" lines (the second after a dropped line) go back two pairs."""
    work = WorkDir()
    engine = Engine(ARGS.engine, work)
    try:
        engine.send("go")
        _, first, _ = engine_move(engine)
        moves = []
        for _ in range(2):
            answer, _ = reply(engine, BLACK_REPLIES, use_guess=False)
            moves.append(answer)
            engine_move(engine)
        prompt(engine)
        engine.send("undo")
        engine.send("not a move")
        engine.send("UNDO")
        engine.send(moves[0])  # legal again only after both take-backs
        match, _ = engine.expect(r"g is (\d+)", forbid=r"Tess says: Illegal!!|" + re.escape(AT_START))
        check(match.group(1) == "2", f"turn after two take-backs is {match.group(1)}")
        number, second, _ = engine_move(engine)
        check(number == 4, f"printed move number {number}")
        engine.close_input()
        _, code = engine.finish()
        check(code == 0, f"status {code}")
        expected = WHITE_TAGS + f"1. {first} {moves[0]}\n2. {second} \n"
        check(work.read("chess.txt") == expected, f"record {work.read('chess.txt')!r}")
    finally:
        engine.kill()
        work.cleanup()


run_cases([undo_at_the_start_engine_white, undo_restores_the_position_after_the_first_move,
           undo_engine_black_returns_to_the_initial_position, two_take_backs_in_a_row])
