#!/usr/bin/env python3
"""Sessions with the engine as a version-2 xboard engine, through pipes: the
features, every command, bad set-up positions and moves, "ping" while the
engine thinks, thinks ahead and analyses, "?", analysis with moves, "undo"
and "exit", take-backs, the results it claims, and a second game in the same
process."""
import argparse
import os
import re
import sys
import time

from session_support import TIMEOUT, LineEngine

# The top of the Elo option, and the node budget of the 2400 level (as
# tests/unit/test_engine_level.cpp pins them).
TOP_ELO = 2450
BUDGET_2400 = 800000
FEATURES = [
    'feature myname="Tessaline 0.90" ping=1 setboard=1 usermove=1 playother=1 analyze=1 '
    'time=1 colors=0 sigint=0 sigterm=0 reuse=1 san=0 draw=1 name=1 memory=1 smp=1 '
    'variants="normal,fischerandom"',
    'feature option="Book -check 1"',
    'feature option="Limit strength -check 0"',
    'feature option="Elo -spin %d 800 %d"' % (TOP_ELO, TOP_ELO),
    'feature option="Search -combo Classic /// *Strong"',
    'feature option="EvalFile -file <built-in>"',
    'feature option="Evaluation -combo *Network /// Hand"',
    "feature done=1",
]
MOVE = r"[a-h][1-8][a-h][1-8][qrbn]?"
THINKING = re.compile(r"^(\d+) (-?\d+) (\d+) (\d+)((?: %s)*)$" % MOVE)
MOVE_LINE = re.compile(r"^move (%s|O-O-O|O-O)$" % MOVE)

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


class Engine(LineEngine):
    """One engine process started as xboard starts it, in its own folder."""

    def __init__(self, path, book):
        super().__init__(path, "tess-xb-", book)
        self.pings = 0

    def sync(self, *lines, timeout=TIMEOUT):
        """Sends lines and a ping; returns what came before the pong."""
        self.pings += 1
        pong = "pong %d" % self.pings
        self.send(*lines, "ping %d" % self.pings)
        return self.until(lambda l: l == pong, timeout)[:-1]

    def move(self, *lines):
        """Sends lines; returns (lines up to the move, the move)."""
        self.send(*lines)
        out = self.until(lambda l: l.startswith("move "))
        m = MOVE_LINE.match(out[-1])
        check(m is not None, "malformed move line %r" % out[-1])
        return out, m.group(1) if m else ""


def thinking(lines):
    """The thinking lines among lines; every other line is returned apart."""
    found = [THINKING.match(l) for l in lines]
    return [m for m in found if m], [l for l, m in zip(lines, found) if not m]


def start(path, book):
    e = Engine(path, book)
    e.send("xboard", "protover 2")
    check(e.until(lambda l: l == "feature done=1") == FEATURES, "feature lines differ")
    return e


def test_commands_and_errors(e):
    """Quiet commands say nothing; errors are exact; a bad FEN leaves no position."""
    out = e.sync("new", "random", "computer", "name Fairy-Max", "rating 2000 1800",
                 "accepted ping", "rejected pause", "memory 16", "cores 1", "option Book=0",
                 "easy", "nopost", "level 40 5 0", "level 0 2:30 1.5", "st 5", "sd 4",
                 "time 6000", "otim 6000", "variant normal", "")
    check(out == [], "quiet commands answered %r" % out)
    out = e.sync("foo", "usermove e2e5", "usermove e7e5", "usermove", "e1e2", "variant suicide")
    check(out == ["Error (unknown command): foo", "Illegal move: e2e5", "Illegal move: e7e5",
                  "Illegal move: ", "Illegal move: e1e2",
                  "Error (unsupported variant): suicide"], "errors: %r" % out)
    e.sync("force", "usermove d2d4")
    bad = ["", "garbage", "8/8/8/8/8/8/8/8 w - - 0 1",
           "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
           "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKKNR w KQkq - 0 1",
           "rnbqkbnP/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
           "4k3/8/8/8/8/8/4Q3/4K3 w - - 0 1",
           "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1"]
    for fen in bad:
        out = e.sync("setboard " + fen)
        check(out == ["tellusererror Illegal position"], "setboard %r: %r" % (fen, out))
    # No position to play until a good one: moves are refused and "go"
    # answers an error, never a move.
    out = e.sync("usermove d7d5", "go")
    check(out == ["Illegal move: d7d5", "Error (no position): more than 8 ranks"],
          "after a bad FEN: %r" % out)
    out = e.sync("force", "setboard rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1",
                 "usermove d7d5", "usermove e2e4")
    check(out == [], "a good FEN after a bad one: %r" % out)


def test_take_backs(e):
    e.sync("new", "force", "usermove e2e4", "usermove e7e5", "usermove g1f3")
    # undo: one move; remove: two, and nothing when there are fewer.
    out = e.sync("undo", "usermove g1f3", "remove", "remove", "usermove e2e4", "undo", "undo",
                 "usermove e7e5")
    check(out == ["Illegal move: e2e4", "Illegal move: e7e5"], "take-backs: %r" % out)
    out = e.sync("usermove a2a3")
    check(out == [], "not back at the start after take-backs: %r" % out)


def test_claims(e):
    """The results the engine claims, after its own move and the user's."""
    out, move = e.move("new", "option Book=0", "force",
                       "setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "sd 2", "go")
    check(move == "d1d8", "mate in one not played: %r" % out)
    check(e.sync() == ["1-0 {White mates}"], "mate not claimed")
    cases = [
        ("7k/8/8/5Q2/8/8/8/K7 w - - 0 1", ["f5g6"], "1/2-1/2 {Stalemate}"),
        ("k7/8/8/8/8/8/1r6/K7 w - - 0 1", ["a1b2"], "1/2-1/2 {Insufficient material}"),
        ("k7/8/8/8/8/8/8/KR6 w - - 99 80", ["b1b2"], "1/2-1/2 {Draw by fifty move rule}"),
        ("k7/8/8/8/8/8/8/KR6 w - - 0 1", ["b1b2", "a8a7", "b2b1", "a7a8", "b1b2", "a8a7",
                                          "b2b1", "a7a8"], "1/2-1/2 {Draw by repetition}"),
        ("4k3/8/8/8/8/8/8/3QK3 w - - 0 1", ["d1d7", "e8d7"], "1/2-1/2 {Insufficient material}"),
    ]
    for fen, moves, claim in cases:
        check(e.sync("new", "force", "setboard " + fen) == [], "setboard " + fen)
        e.sync(*["usermove " + m for m in moves[:-1]])
        # The engine takes the side the last move leaves on move; the game
        # is over, so it claims instead of thinking.
        out = e.sync("playother", "usermove " + moves[-1])
        check(out == [claim], "%s %s: %r" % (fen, moves, out))


def test_thinking(e):
    """Thinking lines, "?", "ping" during the engine's own search, hint, draw."""
    out, move = e.move("new", "option Book=0", "post", "sd 4", "go")
    lines, other = thinking(out[:-1])
    check(other == [], "unexpected lines while thinking: %r" % other)
    check([int(m.group(1)) for m in lines][-1:] == [4], "depth not limited to 4: %r" % out)
    check(all(m.group(5).startswith(" " + move) for m in lines[-1:]),
          "the move is not the last line's first: %r" % out)
    out = e.sync("hint")
    check(len(out) == 1 and re.match(r"^Hint: %s$" % MOVE, out[0]), "hint: %r" % out)
    # A search without a limit ends on "?" with a move; a "ping" sent during
    # it is answered after the move.
    e.send("force", "new", "option Book=0", "nopost", "st 1000", "go")
    time.sleep(1.0)
    e.send("ping 100", "?")
    out = e.until(lambda l: l == "pong 100", timeout=20)
    check(len(out) == 2 and MOVE_LINE.match(out[0]), "? and ping: %r" % out)
    # Cut short by "?" inside an iteration, the search's last thinking line
    # starts with the move played, even when the cut iteration changed it.
    e.send("force", "new", "option Book=0", "post", "st 1000", "go")
    time.sleep(0.5)
    e.send("?")
    out = e.until(lambda l: MOVE_LINE.match(l) is not None, timeout=20)
    lines, _ = thinking(out[:-1])
    move = MOVE_LINE.match(out[-1]).group(1)
    check(lines and lines[-1].group(5).startswith(" " + move),
          "after ?, the move %s is not the last line's first: %r" % (move, out[-3:]))
    e.sync("nopost")
    # A lost position: a draw offer is taken; an even one is declined.
    out, _ = e.move("new", "force", "option Book=0", "setboard 4k3/8/8/8/8/8/8/QQ4K1 b - - 0 1",
                    "sd 3", "go")
    check(e.sync("draw") == ["offer draw"], "draw declined when lost")
    e.move("new", "force", "sd 3", "option Book=0", "go")
    check(e.sync("draw") == [], "draw taken in the opening")


def test_clock(e):
    """The time the GUI reports decides the move's time."""
    e.sync("new", "force", "option Book=0", "level 0 5 0", "time 100", "otim 30000")
    started = time.monotonic()
    e.move("go")
    took = time.monotonic() - started
    check(took < 5, "one second left, but the move took %.1f s" % took)


def test_pondering(e):
    """After its move the engine thinks on the expected reply ("hard");
    "ping" is answered at once; the expected reply is answered from that
    search, another move ends it."""
    e.move("new", "force", "option Book=0", "hard", "st 2", "usermove e2e4", "go")
    hint = e.sync("hint")
    if not check(len(hint) == 1 and hint[0].startswith("Hint: "), "no hint to ponder: %r" % hint):
        return
    expected = hint[0].split()[1]
    started = time.monotonic()
    check(e.sync(timeout=10) == [], "ping while pondering")
    check(time.monotonic() - started < 1.5, "pong waited while thinking ahead")
    out, move = e.move("time 6000", "otim 6000", "usermove " + expected)
    check(move != "", "no answer to the predicted move")
    # A search stopped inside an iteration may leave no reply to expect.
    hint = e.sync("hint")
    other = "a2a3" if hint != ["Hint: a2a3"] else "h2h3"
    out, move = e.move("usermove " + other)
    check(move != "", "no answer to another move")
    e.sync("easy", "force")


def test_analysis(e):
    """Analysis: thinking lines, "." and ping at once, moves, undo, new, exit."""
    e.send("new", "force", "post", "analyze")
    e.until(lambda l: THINKING.match(l) is not None)
    started = time.monotonic()
    out = e.sync(".")
    check(time.monotonic() - started < 5, "ping waited during analysis")
    _, other = thinking(out)
    check(len(other) == 1 and re.match(r"^stat01: \d+ \d+ \d+ 0 20$", other[0]),
          "status line: %r" % out)
    e.send("usermove e2e4", "usermove e7e5", "usermove e1e3")
    out = e.until(lambda l: l.startswith("Illegal move"))
    check(out[-1] == "Illegal move: e1e3", "illegal move in analysis: %r" % out)
    e.send("undo", "setboard 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1")
    out = e.until(lambda l: THINKING.match(l) and " d1d8" in l and int(l.split()[1]) > 100000)
    check(THINKING.match(out[-1]).group(5).startswith(" d1d8"), "mate not found: %r" % out)
    check(thinking(e.sync("hint"))[1] == ["Hint: d1d8"], "hint in analysis")
    e.send("usermove d1d8")
    time.sleep(0.5)
    e.sync(".", "exit")
    check(e.sync(timeout=5) == [], "lines after exit")
    # A mated position is not searched; new keeps analysing.
    e.send("analyze", "new")
    e.until(lambda l: THINKING.match(l) is not None)
    e.sync("exit")
    time.sleep(0.5)
    check(e.sync() == [], "analysis went on after exit")


def test_second_game(e):
    """A whole short game after all the above: moves in the same process."""
    e.sync("new", "option Book=1", "easy", "nopost", "level 40 0:30 0")
    _, first = e.move("time 3000", "otim 3000", "usermove e2e4")
    check(first != "", "no reply in the second game")
    _, second = e.move("time 2900", "otim 2900", "usermove d2d4")
    check(second != "", "no second reply")
    out = e.sync("result 1-0 {White resigns}", "usermove g1f3")
    check(out == [], "the engine moved after the result: %r" % out)


def test_standard_chess(e):
    """Under-promotions played as chosen; Chess960 castling as O-O / O-O-O."""
    out, move = e.move("new", "option Book=0", "force", "setboard 6nb/5Ppk/6pp/8/8/8/8/K7 w - - 0 1",
                       "sd 3", "go")
    check(move == "f7f8n", "the knight's mate: %r" % out)
    check(e.sync() == ["1-0 {White mates}"], "the knight's mate claimed")
    out = e.sync("new", "variant fischerandom", "force",
                 "setboard 1r2k1r1/8/8/8/8/8/8/R3K1R1 w AGbg - 0 1",
                 "usermove O-O-O", "usermove e8g8", "usermove e8b8", "usermove e8f8")
    # Black's castlings are both barred: g8 by the rook on g1, d8 by the rook
    # that castled to d1.
    check(out == ["Illegal move: e8g8", "Illegal move: e8b8"], "Chess960 moves: %r" % out)
    # The long castling (king b1 to c1, rook a1 to d1) is the only mate.
    out, move = e.move("new", "variant fischerandom", "force",
                       "setboard 2rkr3/2p1p3/8/8/8/8/8/RK6 w A - 0 1", "sd 4", "go")
    check(move == "O-O-O", "the mate by castling: %r" % out)
    e.sync("variant normal")


def test_strength_and_cores(e):
    """Two threads and the lowest level: quiet options, legal moves on the
    clock, nothing thought on the opponent's time even when hard; then
    the full strength and one thread again."""
    out = e.sync("new", "option Book=0", "cores 2", "option Limit strength=1", "option Elo=100",
                 "hard", "post", "level 40 0:30 0")
    check(out == [], "options answered %r" % out)
    lines, first = e.move("time 3000", "otim 3000", "usermove e2e4")
    check(first != "", "no reply at the lowest level")
    out = e.sync()
    check(thinking(out)[0] == [], "thought on the opponent's time at a level: %r" % out)
    _, second = e.move("time 2900", "otim 2900", "usermove d2d4")
    check(second != "", "no second reply at the lowest level")
    # Above the classic levels the strong search plays within the level's
    # node budget, and not on the opponent's time either.
    e.sync("option Elo=2400", "force",
           "setboard r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3")
    lines, third = e.move("time 2800", "otim 2800", "go")
    found = thinking(lines)[0]
    check(third != "" and found and int(found[-1].group(4)) <= BUDGET_2400 * 101 // 100,
          "the 2400 level's move and budget: %r" % lines)
    out = e.sync()
    check(thinking(out)[0] == [], "thought on the opponent's time at 2400: %r" % out)
    e.sync("option Limit strength=0", "cores 1", "easy", "nopost", "option Book=1")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--engine", required=True)
    ap.add_argument("--tool")
    ap.add_argument("--source", required=True)
    args = ap.parse_args()
    book = os.path.join(args.source, "book.txt")
    tests = [test_commands_and_errors, test_take_backs, test_claims, test_thinking, test_clock,
             test_pondering, test_analysis, test_strength_and_cores, test_second_game,
             test_standard_chess]
    e = start(args.engine, book)
    try:
        for test in tests:
            before = len(failures)
            try:
                test(e)
            except AssertionError as err:
                failures.append("%s: %s" % (test.__name__, err))
                e.close()
                e = start(args.engine, book)
            print("%s: %s" % (test.__name__, "ok" if len(failures) == before else "FAILED"))
    finally:
        code = e.close()
    check(code == 0, "exit status %r after quit" % code)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
