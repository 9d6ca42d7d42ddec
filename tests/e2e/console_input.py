#!/usr/bin/env python3
"""The user's lines in the game: what is ignored, what is a move, and the
game record written by "exit", "quit" and the end of input."""
import os

from console_support import (BLACK_REPLIES, BLACK_TAGS, WHITE_TAGS, Engine, WorkDir, arguments,
                             check, engine_move, prompt, reply, run_cases)

ARGS = arguments()

HELP = ("\nEnter moves in algebraic notation, e.g e2e4\n"
        "For kingside castling, enter O-O\n"
        "For queenside castling, enter O-O-O\n\n"
        "To quit game, enter exit. Tessaline will then write the\n"
        "current game into a file, \"chess.txt\", then exit\n")


def nothing_before_a_legal_first_move():
    """Engine as Black: junk, long and binary lines are dropped without a
    word until a legal move comes; the tail of a long line is no line."""
    work = WorkDir()
    engine = Engine(ARGS.engine, work)
    try:
        engine.send("time 300")
        engine.send("help")
        engine.send("e2e5")
        engine.send("undo")
        engine.send("undo ")
        engine.send("e7e5")                                  # a move of the engine's side
        engine.send("z" * 63 + "e2e4" + "z" * 133)           # 200 characters
        engine.send_bytes(b"\x00\xff\xfe\x80e2e4\x01\r\n")   # starts with a NUL
        engine.send_bytes(b"\xff" * 70 + b"\n")
        engine.send("")
        engine.send("e2")
        engine.send("O-O")                                   # not possible yet
        engine.send("e1g1")
        engine.send("help")
        engine.send("  e2e4")
        match, before = engine.expect(r"g is (\d+)")
        check("\n".join(before) + "\n" == HELP + HELP,
              "expected two help texts and nothing else before 'g is', got "
              f"{before!r}")
        check(match.group(1) == "1", f"first engine turn numbered {match.group(1)}")
        number, move, _ = engine_move(engine)
        check(number == 1 and move is not None, f"engine's first move line: {number} {move}")
        out, code = engine.finish()
        check(code == 0, f"status {code} at the end of input")
        record = work.read("chess.txt")
        check(record == BLACK_TAGS + f"1. e2e4 {move}\n", f"record {record!r}")
    finally:
        engine.kill()
        work.cleanup()


def exit_and_quit_before_the_first_move():
    for word in ("exit", "quit", "  exit please", "quitquit"):
        work = WorkDir()
        engine = Engine(ARGS.engine, work)
        try:
            engine.send("time 1")
            engine.send(word)
            out, code = engine.finish()
            check((out, code) == ("", 0), f"{word!r}: output {out!r}, status {code}")
            check(work.read("chess.txt") == BLACK_TAGS, f"{word!r}: {work.read('chess.txt')!r}")
        finally:
            engine.kill()
            work.cleanup()


def record_after_moves_engine_white():
    """exit after the engine's second move: the user's move of that pair is
    not yet made and shows as an empty text."""
    for leave in ("exit", "quit", None):
        work = WorkDir()
        engine = Engine(ARGS.engine, work)
        try:
            engine.send("go")
            _, first, _ = engine_move(engine)
            answer, _ = reply(engine, BLACK_REPLIES)
            _, second, _ = engine_move(engine)
            if leave is None:
                engine.close_input()
            else:
                engine.send(leave)
            out, code = engine.finish()
            check(code == 0, f"{leave}: status {code}")
            expected = WHITE_TAGS + f"1. {first} {answer}\n2. {second} \n"
            record = work.read("chess.txt")
            check(record == expected, f"{leave}: record {record!r}, expected {expected!r}")
        finally:
            engine.kill()
            work.cleanup()


def unwritable_record():
    work = WorkDir()
    engine = Engine(ARGS.engine, work)
    try:
        os.mkdir(work.file("chess.txt"))
        engine.send("time 1")
        engine.send("exit")
        out, code = engine.finish()
        check((out, code) == ("", 0), f"output {out!r}, status {code}")
        err = engine.stderr.decode("latin-1")
        check(err == "Couldn't open file \"chess.txt\" for writing!\n", f"stderr {err!r}")
    finally:
        engine.kill()
        work.cleanup()


START_DIAGRAM = [
    "  +-----------------+",
    "8 | r n b q k b n r |",
    "7 | p p p p p p p p |",
    "6 | . . . . . . . . |",
    "5 | . . . . . . . . |",
    "4 | . . . . . . . . |",
    "3 | . . . . . . . . |",
    "2 | P P P P P P P P |",
    "1 | R N B Q K B N R |",
    "  +-----------------+",
    "    a b c d e f g h",
    "White to move, move 1",
]


def placement(board):
    """FEN's placement field of a {square: letter} board."""
    ranks = []
    for rank in "87654321":
        text, empty = "", 0
        for file in "abcdefgh":
            letter = board.get(file + rank)
            if letter is None:
                empty += 1
                continue
            text += (str(empty) if empty else "") + letter
            empty = 0
        ranks.append(text + (str(empty) if empty else ""))
    return "/".join(ranks)


def board_command():
    """"board" on the user's turn draws the position from the user's side
    with its FEN, before the first move and while the engine thinks on the
    user's time (without the reply it guessed); it is no move."""
    start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR"
    board = {}
    for rank, row in zip("87654321", start.split("/")):
        for file, letter in zip("abcdefgh", row.replace("8", "........")):
            if letter != ".":
                board[file + rank] = letter
    work = WorkDir()
    engine = Engine(ARGS.engine, work)
    try:
        engine.send("time 300")
        engine.send("board")
        match, before = engine.expect(r"FEN: (.*)")
        check(before[-12:] == START_DIAGRAM, f"first diagram {before!r}")
        check(match.group(1) == start + " w KQkq - 0 1", f"first FEN {match.group(1)!r}")
        engine.send("e2e4")
        _, move, _ = engine_move(engine)
        prompt(engine)
        for a, b in (("e2", "e4"), (move[:2], move[2:4])):
            board[b] = board.pop(a)
        engine.send("board unicode")
        match, before = engine.expect(r"FEN: (.*)")
        symbols = "\u2659\u2654\u265f".encode("utf-8").decode("latin-1")
        check(all(s in "".join(before[-12:]) for s in symbols), f"unicode diagram {before!r}")
        check(before[-1] == "White to move, move 2", f"side and number {before[-1]!r}")
        check(match.group(1) == placement(board) + " w KQkq - 0 2",
              f"FEN after e2e4 {move}: {match.group(1)!r}, expected {placement(board)!r}")
        engine.send("quit")
        engine.finish()
        check(work.read("chess.txt") == BLACK_TAGS + f"1. e2e4 {move}\n",
              f"record {work.read('chess.txt')!r}")
    finally:
        engine.kill()
        work.cleanup()


def strength_level():
    """"elo 800" at start-up: the engine plays legal moves quickly, and its
    game goes on as ever."""
    work = WorkDir()
    engine = Engine(ARGS.engine, work)
    try:
        engine.send("elo 800")
        engine.send("level 40 5 0")
        engine.send("go")
        played = []
        for _ in range(4):
            _, move, _ = engine_move(engine)
            check(move is not None, "the level resigned")
            played.append(move)
            reply(engine, BLACK_REPLIES)
        out, code = engine.finish()
        check(code == 0, f"status {code}")
        record = work.read("chess.txt")
        check(all(m in record for m in played), f"record {record!r} lacks {played}")
    finally:
        engine.kill()
        work.cleanup()


run_cases([nothing_before_a_legal_first_move, exit_and_quit_before_the_first_move,
           record_after_moves_engine_white, unwritable_record, board_command, strength_level])
