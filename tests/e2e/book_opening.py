#!/usr/bin/env python3
"""The engine opens from the shipped book: compiled beside book.txt on first
use, several moves in book as White, book answers to 1.e4, 1.d4 and 1.c4 as
Black. A book move is one played without any thinking line in that turn."""
import argparse
import os
import random
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

MOVE_LINE = re.compile(r"^\d+\. \.\.\. (\S+)$")
THINKING_LINE = re.compile(r"^\d+ -?\d+ \d+ \d+ ")
TURN_LINE = re.compile(r"^g is \d+$")
READ_SECONDS = 60


class Position:
    """Piece placement only: enough to find the book's replies."""

    def __init__(self):
        back = "RNBQKBNR"
        self.board = {}
        for i, f in enumerate("abcdefgh"):
            self.board[f + "1"] = back[i]
            self.board[f + "2"] = "P"
            self.board[f + "7"] = "p"
            self.board[f + "8"] = back[i].lower()
        self.white = True

    def play(self, text):
        rank = "1" if self.white else "8"
        if text.startswith("O-O-O"):
            text = "e" + rank + "c" + rank
        elif text.startswith("O-O"):
            text = "e" + rank + "g" + rank
        frm, to = text[0:2], text[2:4]
        piece = self.board.pop(frm)
        self.board[to] = piece
        if piece in "Kk" and frm[0] == "e" and to[0] in "cg":
            rook_from, rook_to = ("h", "f") if to[0] == "g" else ("a", "d")
            self.board[rook_to + rank] = self.board.pop(rook_from + rank)
        self.white = not self.white

    def key(self):
        return (tuple(sorted(self.board.items())), self.white)


def book_replies(path):
    """Every move of the book's games, by position."""
    replies = {}
    pos = Position()
    with open(path) as book:
        for line in book:
            if line.startswith("!"):
                pos = Position()
                continue
            for move in line.split():
                replies.setdefault(pos.key(), []).append(move)
                pos.play(move)
    return replies


class Engine:
    def __init__(self, path, cwd):
        self.proc = subprocess.Popen([path], cwd=cwd, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.buffer = b""

    def send(self, line):
        self.proc.stdin.write((line + "\n").encode())
        self.proc.stdin.flush()

    def line(self):
        deadline = time.monotonic() + READ_SECONDS
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.proc.stdout], [], [], left)[0]:
                raise AssertionError("engine silent for %d s" % READ_SECONDS)
            chunk = os.read(self.proc.stdout.fileno(), 4096)
            if not chunk:
                raise AssertionError("engine ended; output so far: %r" % self.buffer)
            self.buffer += chunk
        text, self.buffer = self.buffer.split(b"\n", 1)
        return text.decode(errors="replace").rstrip("\r")

    def next_move(self):
        """The engine's next move and whether it came from the book; None
        for the move once the engine thinks in its own turn."""
        in_turn = False
        while True:
            text = self.line()
            if TURN_LINE.match(text):
                in_turn = True
            elif in_turn and THINKING_LINE.match(text):
                return None
            match = MOVE_LINE.match(text)
            if match:
                return match.group(1)

    def stop(self):
        self.proc.kill()
        self.proc.wait()


def engine_text_to_book(text, pos):
    """The engine prints castling as the king's move."""
    rank = "1" if pos.white else "8"
    king = pos.board.get("e" + rank)
    if king in ("K", "k") and text[0:2] == "e" + rank and text[2:4] in ("g" + rank, "c" + rank):
        return "O-O" if text[2] == "g" else "O-O-O"
    return text[0:4]


def play_in_book(engine, replies, pos, rng):
    """Alternates engine book moves and book replies; returns the number of
    engine moves played from the book."""
    book_moves = 0
    while True:
        move = engine.next_move()
        if move is None:
            return book_moves
        move = engine_text_to_book(move, pos)
        if move not in replies.get(pos.key(), []):
            raise AssertionError("engine move %s without thinking is not a book move" % move)
        pos.play(move)
        book_moves += 1
        answers = replies.get(pos.key())
        if not answers:
            return book_moves
        reply = rng.choice(answers)
        pos.play(reply)
        engine.send(reply)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    parser.add_argument("--tool")
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    engine_path = os.path.abspath(args.engine)
    rng = random.Random(5)
    failures = []
    work = tempfile.mkdtemp(prefix="tess-book-e2e-")
    try:
        shutil.copy(os.path.join(args.source, "book.txt"), work)
        replies = book_replies(os.path.join(work, "book.txt"))

        for game in range(3):
            engine = Engine(engine_path, work)
            try:
                for line in ("easy", "level 40 5", "go"):
                    engine.send(line)
                moves = play_in_book(engine, replies, Position(), rng)
            finally:
                engine.stop()
            print("engine as White, game %d: %d book moves" % (game + 1, moves))
            if moves < 4:
                failures.append("White left the book after %d moves" % moves)
        if not os.path.exists(os.path.join(work, "book.w")):
            failures.append("book.w was not written beside book.txt")

        for first in ("e2e4", "d2d4", "c2c4"):
            engine = Engine(engine_path, work)
            try:
                for line in ("easy", "level 40 5", "time", first):
                    engine.send(line)
                pos = Position()
                pos.play(first)
                moves = play_in_book(engine, replies, pos, rng)
            finally:
                engine.stop()
            print("engine as Black after 1. %s: %d book moves" % (first, moves))
            if moves < 1:
                failures.append("Black has no book answer to %s" % first)
        if not os.path.exists(os.path.join(work, "book.b")):
            failures.append("book.b was not written beside book.txt")
    except AssertionError as error:
        failures.append(str(error))
    finally:
        shutil.rmtree(work, ignore_errors=True)

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
