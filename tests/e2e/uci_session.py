#!/usr/bin/env python3
"""UCI sessions with the engine through pipes: every command, searches that
run until told to stop, positions reached by castling, en passant and
under-promotion, repetitions, the book, and bad input."""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from session_support import TIMEOUT, LineEngine

# The top of UCI_Elo, the strong search's full strength, and the node budget
# of the 2400 level (as tests/unit/test_engine_level.cpp pins them).
TOP_ELO = 2450
BUDGET_2400 = 800000
START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
INFO = re.compile(r"info depth (\d+) seldepth \d+ score (cp -?\d+|mate -?\d+)(?: lowerbound)? time (\d+) nodes (\d+) "
                  r"nps (\d+) hashfull (\d+)(?: pv ((?:[a-h][1-8][a-h][1-8][qrbn]? ?)+))?$")
MULTIPV = re.compile(r"info depth (\d+) seldepth \d+ multipv (\d+) score (cp -?\d+|mate -?\d+)(?: lowerbound)? "
                     r"time \d+ nodes \d+ nps \d+ hashfull \d+ pv ((?:[a-h][1-8][a-h][1-8][qrbn]? ?)+)$")
WDL = re.compile(r" score (cp -?\d+|mate -?\d+) wdl (\d+) (\d+) (\d+)(?: lowerbound)? time ")
BESTMOVE = re.compile(r"bestmove (0000|[a-h][1-8][a-h][1-8][qrbn]?)(?: ponder ([a-h][1-8][a-h][1-8][qrbn]?))?$")
IDENTITY = [
    "id name Tessaline 0.90",
    "id author the Tessaline developers",
    "option name Ponder type check default false",
    "option name OwnBook type check default true",
    "option name BookFile type string default book.txt",
    "option name Move Overhead type spin default 30 min 0 max 5000",
    "option name Hash type spin default 8 min 1 max 65536",
    "option name Clear Hash type button",
    "option name Threads type spin default 1 min 1 max 256",
    "option name MultiPV type spin default 1 min 1 max 64",
    "option name UCI_Chess960 type check default false",
    "option name UCI_LimitStrength type check default false",
    "option name UCI_Elo type spin default %d min 800 max %d" % (TOP_ELO, TOP_ELO),
    "option name UCI_ShowWDL type check default false",
    "option name Search type combo default Strong var Classic var Strong",
    "option name EvalFile type string default <built-in>",
    "option name Evaluation type combo default Network var Network var Hand",
    "uciok",
]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


class Engine(LineEngine):
    """One UCI engine, greeted with "uci" unless first says otherwise, on the
    classic search (compared with the tool's) unless search names another."""

    def __init__(self, path, book=None, first="uci", memory=None, search="Classic"):
        super().__init__(path, "tess-uci-", book, memory)
        if first is not None:
            self.send(first)
            self.until(lambda l: l == "uciok")
            if search is not None:
                self.send("setoption name Search value " + search)

    def search(self, *lines):
        """Sends lines ending with a go; returns (info matches, bestmove match)."""
        self.send(*lines)
        out = self.until(lambda l: l.startswith("bestmove"))
        infos = [INFO.match(l) for l in out if l.startswith("info depth") and " currmove " not in l]
        check(all(infos), "malformed info line in %r" % out)
        best = BESTMOVE.match(out[-1])
        check(best is not None, "malformed bestmove line %r" % out[-1])
        return [m for m in infos if m], best

    def quiet(self, seconds=0.3):
        """Lines that arrive within a short while (none are expected)."""
        time.sleep(seconds)
        out = []
        while not self.lines.empty():
            out.append(self.lines.get())
        return out


def fresh(fen_or_moves, go="go depth 4"):
    """Lines for a search of a position from fresh tables with the book off."""
    return ["ucinewgame", "setoption name OwnBook value false", "position " + fen_or_moves, go]


def summary(infos, best):
    return [(m.group(1), m.group(4), m.group(7)) for m in infos], best.group(1) if best else None


def test_identity_and_ready(engine_path):
    eng = Engine(engine_path, first=None)
    eng.send("uci")
    check(eng.until(lambda l: l == "uciok") == IDENTITY, "uci answer")
    eng.send("isready")
    check(eng.next() == "readyok", "isready")
    # Unknown commands, stray "stop" and "ponderhit", blank lines: nothing.
    eng.send("xyzzy 1 2", "", "   \t ", "stop", "ponderhit", "debug on", "register later")
    check(eng.quiet() == [], "silent on unknown commands")
    # A "uci" line with a carriage return also opens the protocol.
    check(eng.close() == 0, "quit exits with 0")
    crlf = Engine(engine_path, first=None)
    crlf.send("uci\r")
    check(crlf.until(lambda l: l == "uciok") == IDENTITY, "uci with CR")
    crlf.close()


def test_depth_matches_tool(engine_path, tool):
    positions = [
        START,
        "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
        "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 5 4",
        "r3k2r/ppp2ppp/2n1bn2/3pp3/3PP3/2N1BN2/PPP2PPP/R3K2R w KQkq - 0 8",
    ]
    eng = Engine(engine_path)
    for fen in positions:
        infos, best = eng.search(*fresh("fen " + fen, "go depth 5"))
        lines = subprocess.run([tool, "search", fen, "5"], capture_output=True, text=True,
                               timeout=TIMEOUT).stdout.splitlines()
        expected = [(w[0], w[2], " ".join(w[3:])) for w in (l.split() for l in lines[:-1])]
        got = [(d, n, (pv or "").strip()) for d, n, pv in summary(infos, best)[0]]
        check(got == expected, "go depth 5 differs from the tool for %s:\n%r\n%r" %
              (fen, got, expected))
        check(best.group(1) == lines[-1].split()[1], "best move differs from the tool for %s" % fen)
    eng.close()


def test_positions_by_moves(engine_path):
    """Moves played over castling, en passant and promotions give the same
    search as the resulting position written as FEN."""
    cases = [
        # White castles short, Black long.
        ("startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 d7d6 e1g1 c8g4 d2d3 d8d7 b1c3 e8c8",
         "2kr1bnr/pppq1ppp/2np4/4p3/2B1P1b1/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 3 7"),
        # White takes en passant.
        ("startpos moves e2e4 a7a6 e4e5 d7d5 e5d6",
         "rnbqkbnr/1pp1pppp/p2P4/8/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3"),
        # Black takes en passant.
        ("startpos moves a2a3 d7d5 a3a4 d5d4 e2e4 d4e3",
         "rnbqkbnr/ppp1pppp/8/8/P7/4p3/1PPP1PPP/RNBQKBNR w KQkq - 0 4"),
        # Under-promotions by either side, with capture.
        ("fen 1r5k/P7/8/8/8/8/7p/K5N1 w - - 0 1 moves a7b8n h2g1r",
         "1N5k/8/8/8/8/8/8/K5r1 w - - 0 2"),
        ("fen 1r5k/P7/8/8/8/8/7p/K5N1 w - - 0 1 moves a7a8b h2g1q",
         "Br5k/8/8/8/8/8/8/K5q1 w - - 0 2"),
        # A king move loses both rights; the rook that moved loses one.
        ("fen r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1 moves h1g1 a8b8 e2e3 e7e6",
         "1r2k2r/pppp1ppp/4p3/8/8/4P3/PPPP1PPP/R3K1R1 w Qk - 0 3"),
        # Double steps beside an enemy pawn (the engine's own pawns never
        # make them, the GUI's may).
        ("startpos moves e2e4 a7a6 e4e5 d7d5 g1f3 f7f5",
         "rnbqkbnr/1pp1p1pp/p7/3pPp2/8/5N2/PPPP1PPP/RNBQKB1R w KQkq f6 0 4"),
    ]
    eng = Engine(engine_path)
    # A game with an under-promotion goes to the strong search, whichever is
    # chosen: both forms are searched by it.
    strong = Engine(engine_path, search="Strong")
    for moves, fen in cases:
        under = re.search(r"\b[a-h][27][a-h][18][nbr]\b", moves) is not None
        by = strong if under else eng
        by_moves = summary(*by.search(*fresh(moves)))
        by_fen = summary(*by.search(*fresh("fen " + fen)))
        check(by_moves == by_fen, "position %s:\n%r\n%r" % (moves, by_moves, by_fen))
    strong.close()
    # The engine castles only where the game still has the right.
    fen = "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w %s - 0 5"
    infos, best = eng.search(*fresh("fen " + fen % "KQkq", "go depth 4 searchmoves e1g1 h2h3"))
    check(best.group(1) == "e1g1", "castling with its right: %s" % best.group(1))
    eng.send("position fen " + fen % "Qkq" + " moves e1g1")
    check(eng.next().startswith("info string illegal move e1g1"), "castling without its right")
    eng.close()


def test_bad_input(engine_path):
    eng = Engine(engine_path)
    reference = summary(*eng.search(*fresh("startpos moves e2e4 e7e6")))
    bad = [
        ("startpos moves e2e4 e7e6 e4e6", "illegal move e4e6"),
        ("startpos moves e2e4 e7e6 e1g1", "illegal move e1g1"),
        ("startpos moves e2e4 e7e6 e2e4x", "illegal move e2e4x"),
        ("startpos moves e2e4 e7e6 d2d4q", "illegal move d2d4q"),
        ("startpos moves e2e4 e7e6 e4d5", "illegal move e4d5"),
    ]
    for moves, message in bad:
        eng.send("ucinewgame", "setoption name OwnBook value false", "position " + moves)
        line = eng.next()
        check(line.startswith("info string " + message), "%s: %r" % (moves, line))
        got = summary(*eng.search("go depth 4"))
        check(got == reference, "position after %s" % moves)
    # En passant only right after the double step.
    eng.send("position startpos moves e2e4 a7a6 e4e5 d7d5 a2a3 a6a5 e5d6")
    check(eng.next().startswith("info string illegal move e5d6"), "late en passant")
    # Malformed FEN: reported, and no position is left to search.
    eng.send("ucinewgame", "position startpos moves e2e4 e7e6")
    for fen in ["8/8/8/8/8/8/8/8 w - - 0 1", "rnbqkbnr/pppppppp/8/8 w KQkq - 0 1",
                "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
                "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNZ w KQkq - 0 1",
                "4k3/8/8/8/8/8/4R3/4K3 w - - 0 1", ""]:
        eng.send("position fen " + fen)
        check(eng.next().startswith("info string bad fen"), "bad fen %r" % fen)
        eng.send("go depth 2")
        check(eng.next().startswith("info string no position to search: bad fen"),
              "go after bad fen %r" % fen)
        check(eng.next() == "bestmove 0000", "no move after bad fen %r" % fen)
    eng.send("position", "position middle")
    check(eng.next().startswith("info string position needs"), "position without a start")
    eng.next()
    # A line longer than the reader holds is refused whole.
    eng.send("position startpos moves " + "g1f3 g8f6 f3g1 f6g8 " * 4000)
    check(eng.next().startswith("info string position line too long"), "too long a line")
    eng.send("go depth 2")
    check(eng.next().startswith("info string no position to search"), "go after a long line")
    check(eng.next() == "bestmove 0000", "no move after a long line")
    eng.send("position startpos moves e2e4 e7e6")
    got = summary(*eng.search("go depth 4"))
    check(got == reference, "position after bad FENs")
    # A go before any position searches the start position.
    first = Engine(engine_path)
    a = summary(*first.search("setoption name OwnBook value false", "go depth 4"))
    b = summary(*first.search(*fresh("startpos")))
    check(a == b, "go before any position")
    first.close()
    # Junk after go's words and a go with numbers in the wrong places.
    infos, best = eng.search("go depth x nodes -5 movetime depth 3 junk")
    check(best is not None, "go with junk words")
    eng.close()


def test_standard_chess(engine_path):
    """The strong search by default: every promotion, every legal move."""
    eng = Engine(engine_path, search=None)
    mate = "6nb/5Ppk/6pp/8/8/8/8/K7 w - - 0 1"
    infos, best = eng.search("position fen " + mate, "go depth 3")
    check(best and best.group(1) == "f7f8n", "under-promotion mate: %r" % (best and best.group(0)))
    check(infos and infos[-1].group(7).startswith("f7f8n"), "the line shows the knight")
    eng.send("setoption name MultiPV value 3")
    eng.send("position fen " + mate, "go depth 2")
    out = eng.until(lambda l: l.startswith("bestmove"))
    firsts = {l.split(" pv ")[1].split()[0] for l in out if " multipv " in l and " pv " in l}
    check(len(firsts) == 3, "three lines with three first moves: %r" % firsts)
    eng.send("setoption name MultiPV value 1")
    infos, best = eng.search("position fen " + mate, "go depth 3 searchmoves f7f8r f7f8b")
    check(best and best.group(1) in ("f7f8r", "f7f8b"), "searchmoves keeps the pieces")
    # 218 legal moves, every one of them accepted; searchmoves holds.
    crowded = "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1"
    for move in ("d2b2", "a3a2", "c1a2", "h8h5", "b6b2"):
        eng.send("position fen %s moves %s" % (crowded, move), "isready")
        check(eng.next() == "readyok", "move %s of 218 refused" % move)
    infos, best = eng.search("position fen " + crowded, "go depth 3 searchmoves c1a2 c1e2")
    check(best and best.group(1) in ("c1a2", "c1e2"), "searchmoves of 218: %r" % (best and best.group(0)))
    # A network file that cannot be used is refused, saying why; the
    # built-in network stays and searches.
    eng.send("setoption name EvalFile value /no/such/network.tsln")
    line = eng.next()
    check(line.startswith("info string EvalFile /no/such/network.tsln: ") and
          line.endswith("the network stays <built-in>"), "missing EvalFile: %r" % line)
    infos, best = eng.search("position startpos moves e2e4", "go depth 4")
    check(best is not None and len(infos) == 4, "a search after a refused EvalFile")
    # The classic search asked for an under-promotion hands it over, saying so.
    eng.send("setoption name Search value Classic", "position fen " + mate,
             "go depth 3 searchmoves f7f8n")
    out = eng.until(lambda l: l.startswith("bestmove"))
    check(sum(l.startswith("info string the classic search cannot take") for l in out) == 1,
          "one notice: %r" % out)
    check(out[-1] == "bestmove f7f8n", "the strong search answers: %r" % out[-1])
    eng.close()


def test_long_game_and_repetition(engine_path):
    eng = Engine(engine_path)
    # 600 plies of knights going out and back: a line of 3,000 characters.
    shuffle = " ".join(["g1f3 g8f6 f3g1 f6g8"] * 150)
    infos, best = eng.search("setoption name OwnBook value false",
                             "position startpos moves " + shuffle, "go depth 4")
    check(len(infos) == 4 and best.group(1) != "0000", "search after a long game")
    # Far behind, the engine goes for the repetition the game allows.
    fen = "7k/8/8/q7/8/8/8/6NK w - - 0 1"
    infos, best = eng.search(*fresh("fen %s moves g1f3 h8g8 f3g1 g8h8" % fen))
    check(best.group(1) == "g1f3" and infos[-1].group(2) == "cp 0",
          "repetition as a draw: %s %s" % (best.group(1), infos[-1].group(2)))
    infos, best = eng.search(*fresh("fen " + fen))
    check(int(infos[-1].group(2).split()[1]) < -500, "no history, no draw: %s" % infos[-1].group(2))
    eng.close()


def test_stop_isready_infinite(engine_path):
    eng = Engine(engine_path)
    eng.send("setoption name OwnBook value false", "position startpos", "go infinite")
    eng.until(lambda l: l.startswith("info depth 5"))
    eng.send("isready")
    out = eng.until(lambda l: l == "readyok")
    check(not any(l.startswith("bestmove") for l in out), "isready ended the search")
    eng.send("stop")
    out = eng.until(lambda l: l.startswith("bestmove"))
    check(BESTMOVE.match(out[-1]) is not None, "bestmove after stop")
    check(eng.quiet() == [], "one bestmove only")
    # An infinite search of a mate waits for stop.
    eng.send("position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "go infinite")
    out = eng.until(lambda l: "score mate 1" in l)
    check(not any(l.startswith("bestmove") for l in eng.quiet(0.5)), "infinite ended by itself")
    eng.send("stop")
    check(eng.next() == "bestmove a1a8", "mate in one")
    # The line ends with the mate: no move of the mated side follows.
    check(all(" pv a1a8" not in l or l.endswith(" pv a1a8") for l in out), "line after mate: %r" % out)
    # quit during a search ends the process.
    eng.send("position startpos", "go infinite")
    eng.until(lambda l: l.startswith("info depth 3"))
    eng.send("quit")
    try:
        code = eng.proc.wait(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        code = None
    check(code == 0, "quit during a search: %r" % code)
    eng.close()


def test_ponder(engine_path):
    eng = Engine(engine_path)
    eng.send("setoption name OwnBook value false", "setoption name Ponder value true")
    # A timed search names the expected answer.
    infos, best = eng.search("position startpos moves e2e4", "go movetime 300")
    check(best.group(2) is not None, "no ponder move: %r" % best.group(0))
    # go ponder runs until ponderhit, which turns it into the timed search.
    eng.send("position startpos moves e2e4 e7e5", "go ponder wtime 3000 btime 3000")
    eng.until(lambda l: l.startswith("info depth 4"))
    check(not any(l.startswith("bestmove") for l in eng.quiet(0.5)), "ponder ended by itself")
    eng.send("ponderhit")
    out = eng.until(lambda l: l.startswith("bestmove"))
    check(BESTMOVE.match(out[-1]) is not None, "bestmove after ponderhit")
    # stop ends a ponder search with a bestmove, too.
    eng.send("position startpos moves d2d4", "go ponder wtime 3000 btime 3000")
    eng.until(lambda l: l.startswith("info depth 3"))
    eng.send("stop")
    check(BESTMOVE.match(eng.until(lambda l: l.startswith("bestmove"))[-1]) is not None,
          "bestmove after stop while pondering")
    check(eng.quiet() == [], "one bestmove only")
    eng.close()


def test_limits(engine_path):
    eng = Engine(engine_path)
    eng.send("setoption name OwnBook value false", "position startpos moves e2e4 c7c5")
    # movetime: the search ends by itself, within the time.
    began = time.monotonic()
    infos, best = eng.search("go movetime 400")
    check(all(int(m.group(3)) <= 400 for m in infos), "info time beyond movetime")
    check(time.monotonic() - began < 400 / 1000 + 5, "movetime 400 took far too long")
    # nodes: no iteration is reported beyond the limit by more than one poll.
    infos, best = eng.search("go nodes 20000")
    check(max(int(m.group(4)) for m in infos) < 20000 + 5000, "nodes limit")
    # Searches cut short inside an iteration, where the best move so far
    # may differ from the last iteration's: the last line shown starts with
    # the move played.
    for go in ("go nodes 50", "go nodes 700", "go nodes 6000", "go movetime 150"):
        infos, best = eng.search(*fresh("startpos moves e2e4 e7e5 g1f3 b8c6", go))
        check(infos and (infos[-1].group(7) or "").split()[:1] == [best.group(1)],
              "%s: the last line %r, the move played %s" %
              (go, infos[-1].group(0) if infos else None, best.group(1)))
    eng.send("setoption name OwnBook value false", "position startpos moves e2e4 c7c5")
    # A clock: the move is made, and never with more than half the time left.
    infos, best = eng.search("go wtime 2000 btime 2000 winc 100 binc 100")
    check(all(int(m.group(3)) <= 1000 for m in infos), "clock of 2 s")
    infos, best = eng.search("go wtime 60000 btime 60000 movestogo 1")
    check(best.group(1) != "0000", "movestogo 1")
    # searchmoves keeps the search to the moves named.
    infos, best = eng.search("go depth 3 searchmoves a2a3 h2h4")
    check(best.group(1) in ("a2a3", "h2h4"), "searchmoves: %s" % best.group(1))
    # No legal move: checkmate and stalemate.
    for fen in ["R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"]:
        infos, best = eng.search("position fen " + fen, "go depth 3")
        check(best.group(1) == "0000", "no legal move in %s" % fen)
    # Move Overhead is accepted (and clamped), then used.
    eng.send("setoption name Move Overhead value 100000", "setoption name move overhead value x")
    infos, best = eng.search("position startpos", "go wtime 500 btime 500")
    check(best.group(1) != "0000", "huge move overhead")
    eng.close()


def test_book(engine_path, source):
    book = os.path.join(source, "book.txt")
    eng = Engine(engine_path, book=book)
    for position in ["startpos", "startpos moves e2e4", "startpos moves d2d4"]:
        infos, best = eng.search("ucinewgame", "position " + position, "go wtime 60000 btime 60000")
        check(infos == [] and best.group(1) != "0000",
              "book move for %s: %d info lines" % (position, len(infos)))
    check(os.path.exists(os.path.join(eng.dir, "book.w")) and
          os.path.exists(os.path.join(eng.dir, "book.b")), "books compiled for both colours")
    # OwnBook off searches.
    infos, best = eng.search("ucinewgame", "setoption name OwnBook value false",
                             "position startpos", "go depth 3")
    check(len(infos) == 3, "OwnBook false")
    # A named book file, compiled into the working folder, never beside it.
    os.mkdir(os.path.join(eng.dir, "my books"))
    named = os.path.join(eng.dir, "my books", "lines.txt")
    shutil.copy(book, named)
    infos, best = eng.search("setoption name BookFile value " + named,
                             "setoption name OwnBook value true", "ucinewgame",
                             "position startpos", "go wtime 60000 btime 60000")
    check(infos == [], "named book")
    check(os.listdir(os.path.join(eng.dir, "my books")) == ["lines.txt"], "wrote beside the book")
    check(any(re.fullmatch(r"book-[0-9a-f]{16}\.[wb]", f) for f in os.listdir(eng.dir)),
          "named book compiled")
    eng.close()


def test_first_line_rule(engine_path):
    """Only "uci" as the first line opens the protocol; the console game
    takes any other first line, and "uci" later means nothing to it."""
    folder = tempfile.mkdtemp(prefix="tess-uci-")
    out = subprocess.run([engine_path], input=b"go\nuci\nquit\n", capture_output=True,
                         timeout=TIMEOUT, cwd=folder)
    shutil.rmtree(folder, ignore_errors=True)
    text = out.stdout.decode("latin-1")
    check("uciok" not in text and "g is 1" in text, "console first line: %r" % text[:200])
    out = subprocess.run([engine_path, "-x"], input=b"uci\n", capture_output=True, timeout=TIMEOUT)
    check(out.stdout == b"" and out.returncode == 0, "command line rule before uci")

def test_hash_and_threads(engine_path):
    eng = Engine(engine_path)
    position = "startpos moves e2e4 c7c5 g1f3"
    reference = summary(*eng.search(*fresh(position, "go depth 6")))
    infos, best = eng.search(*fresh(position, "go depth 6"))
    check(0 < int(infos[-1].group(6)) <= 1000, "hashfull %s" % infos[-1].group(6))
    # The default size, Clear Hash, and spins clamped or refused leave the
    # search as it was, node for node.
    for lines in (["setoption name Hash value 8"],
                  ["setoption name Hash value 12", "setoption name Clear Hash"],
                  ["setoption name Threads value 0"],
                  ["setoption name Threads value -3", "setoption name Hash value 9"]):
        got = summary(*eng.search(*(lines + fresh(position, "go depth 6"))))
        check(got == reference, "search after %r" % lines)
    for option in ("Hash", "Threads"):
        eng.send("setoption name %s value many" % option)
        line = eng.next()
        check(line.startswith("info string %s" % option) and "not a number" in line,
              "%s refused: %r" % (option, line))
    got = summary(*eng.search(*fresh(position, "go depth 6")))
    check(got == reference, "search after refused values")
    # The same search fills a small table more than a large one.
    fill = {}
    for size in (1, 64):
        infos, best = eng.search("setoption name Hash value %d" % size,
                                 *fresh(position, "go depth 7"))
        check(len(infos) == 7 and best.group(1) != "0000", "search with Hash %d" % size)
        fill[size] = int(infos[-1].group(6))
    check(fill[1] > 4 * fill[64], "fill of Hash 1 and 64: %r" % fill)
    # Four threads on two cores: isready answers and stop ends the search
    # mid-way; then a search to a depth completes with a legal move, its
    # node count every thread's.
    eng.send("setoption name Threads value 4", "setoption name OwnBook value false",
             "position " + position, "go infinite")
    eng.until(lambda l: l.startswith("info depth 5"))
    eng.send("isready")
    out = eng.until(lambda l: l == "readyok")
    check(not any(l.startswith("bestmove") for l in out), "isready ended a threaded search")
    eng.send("stop")
    out = eng.until(lambda l: l.startswith("bestmove"))
    check(BESTMOVE.match(out[-1]) is not None, "bestmove after stop with 4 threads")
    check(eng.quiet() == [], "one bestmove only with 4 threads")
    for threads in (4, 2):
        infos, best = eng.search("setoption name Threads value %d" % threads,
                                 *fresh(position, "go depth 6"))
        check(len(infos) == 6 and best.group(1) != "0000", "Threads %d: %d infos" % (threads, len(infos)))
    infos, best = eng.search("go wtime 3000 btime 3000 winc 50 binc 50")
    check(best.group(1) != "0000", "Threads 2 on a clock")
    # Back to one thread: the search of today, node for node.
    got = summary(*eng.search("setoption name Threads value 1", "setoption name Hash value 8",
                              *fresh(position, "go depth 6")))
    check(got == reference, "one thread again")
    eng.close()
    # A table that cannot be had: one line says so and the old one stays.
    # (A sanitizer's runtime cannot start under a memory limit: then the
    # check is left out.)
    try:
        small = Engine(engine_path, memory=1 << 30)
    except AssertionError:
        return
    small.send("setoption name Hash value 4096")
    line = small.next()
    check(line == "info string Hash 4096 MiB cannot be had; the table keeps its 8 MiB",
          "failed Hash: %r" % line)
    got = summary(*small.search(*fresh(position, "go depth 6")))
    check(got == reference, "search after a failed Hash")
    small.close()


def legal_moves(tool, fen):
    """The legal moves of fen, as the tool lists them."""
    out = subprocess.run([tool, "moves", fen], capture_output=True, text=True,
                         timeout=TIMEOUT).stdout.split()
    check(out, "the tool lists no moves for %s" % fen)
    return set(out)


def test_multipv(engine_path, tool):
    """Several lines: one per first move, best first, the single line's move
    among them, fewer lines where there are fewer moves; with searchmoves,
    threads and a stop."""
    def lines(eng, *commands):
        """The last depth's lines as (multipv, score, first move), and the best move."""
        eng.send(*commands)
        out = eng.until(lambda l: l.startswith("bestmove"))
        found = [MULTIPV.match(l) for l in out if l.startswith("info depth") and " multipv " in l]
        check(found and all(found), "malformed multipv lines in %r" % out)
        deepest = max(int(m.group(1)) for m in found)
        last = [m for m in found if int(m.group(1)) == deepest]
        score = lambda m: int(m.group(3).split()[1]) * (100000 if m.group(3).startswith("mate") else 1)
        return [(int(m.group(2)), score(m), m.group(4).split()[0]) for m in last], out[-1]

    fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"
    moves = legal_moves(tool, fen)
    eng = Engine(engine_path)
    _, single = eng.search(*fresh("fen " + fen, "go depth 6"))
    got, best = lines(eng, "setoption name MultiPV value 4", *fresh("fen " + fen, "go depth 6"))
    check([k for k, _, _ in got] == [1, 2, 3, 4], "four lines numbered in order: %r" % got)
    firsts = [m for _, _, m in got]
    check(len(set(firsts)) == 4 and set(firsts) <= moves, "distinct legal first moves: %r" % got)
    scores = [s for _, s, _ in got]
    check(scores == sorted(scores, reverse=True), "scores best first: %r" % got)
    check(single.group(1) in firsts, "MultiPV 1's %s among %r" % (single.group(1), firsts))
    check(best == "bestmove " + firsts[0], "the best line's move is played: %r %r" % (best, got))
    # Five legal moves, ten lines asked for.
    few = "7k/8/8/8/8/8/7P/K7 w - - 0 1"
    got, _ = lines(eng, "setoption name MultiPV value 10", *fresh("fen " + few, "go depth 5"))
    check(sorted(m for _, _, m in got) == sorted(legal_moves(tool, few)), "one line per legal move: %r" % got)
    # searchmoves, with two threads.
    allowed = ["a2a3", "b2b3", "c2c4", "g1f3", "h2h4"]
    got, best = lines(eng, "setoption name Threads value 2", "setoption name MultiPV value 3",
                      *fresh("startpos", "go depth 5 searchmoves " + " ".join(allowed)))
    check(len(got) == 3 and {m for _, _, m in got} <= set(allowed) and best.split()[1] in allowed,
          "lines within searchmoves: %r %r" % (got, best))
    # An infinite analysis ends on stop with its move.
    eng.send("position startpos", "go infinite")
    eng.until(lambda l: l.startswith("info depth 4 ") and " multipv 3 " in l)
    eng.send("stop")
    out = eng.until(lambda l: l.startswith("bestmove"))
    check(BESTMOVE.match(out[-1]) is not None, "bestmove after an infinite MultiPV search")
    check(eng.close() == 0, "exit status")


def test_strength(engine_path, tool):
    """UCI_LimitStrength with UCI_Elo: legal moves, each well within its
    clock, varied at the lowest level; isready and stop answered at once;
    the full strength again when the limit is off."""
    fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"
    legal = legal_moves(tool, fen)
    eng = Engine(engine_path)
    reference = summary(*eng.search(*fresh("fen " + fen, "go depth 6")))
    eng.send("setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 100")
    played = []
    for _ in range(12):
        start = time.monotonic()
        _, best = eng.search(*fresh("fen " + fen, "go wtime 2000 btime 2000 winc 20 binc 20"))
        took = time.monotonic() - start
        check(best.group(1) in legal, "level move %s is not legal" % best.group(1))
        check(took < 2.0, "a level move took %.2f s on a 2 s clock" % took)
        played.append(best.group(1))
    check(len(set(played)) >= 2, "the lowest level always plays %r" % played)
    # A middle level: isready during the search, then stop.
    eng.send("setoption name UCI_Elo value 1400", "position fen " + fen, "go infinite", "isready")
    out = eng.until(lambda l: l == "readyok")
    eng.send("stop")
    out += eng.until(lambda l: l.startswith("bestmove"))
    best = BESTMOVE.match(out[-1])
    check(best is not None and best.group(1) in legal, "bestmove at 1400: %r" % out[-1])
    eng.send("setoption name UCI_LimitStrength value false")
    got = summary(*eng.search(*fresh("fen " + fen, "go depth 6")))
    check(got == reference, "full strength again")
    check(eng.close() == 0, "exit status")


def test_strong_levels(engine_path, tool):
    """Above 1900 the strong search plays, though the classic one is chosen:
    legal moves within the level's node budget, an under-promotion the
    classic search could not play, and full strength at the top."""
    eng = Engine(engine_path)
    reference = summary(*eng.search(*fresh("fen " + START, "go depth 6")))
    eng.send("setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 2400")
    for fen in [START, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
                "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 10"]:
        start = time.monotonic()
        infos, best = eng.search(*fresh("fen " + fen, "go wtime 60000 btime 60000"))
        took = time.monotonic() - start
        check(best.group(1) in legal_moves(tool, fen), "2400 level move %s is not legal" % best.group(1))
        check(infos and int(infos[-1].group(4)) <= BUDGET_2400 * 101 // 100,
              "the 2400 level searched past its budget: %r" % (infos[-1].group(0) if infos else None))
        check(took < 5.0, "a 2400 level move took %.2f s of a minute's clock" % took)
    # b8=N+ forks the king and the queen.
    _, best = eng.search(*fresh("fen 8/1P1k4/q7/8/8/8/6P1/7K w - - 0 1", "go wtime 60000 btime 60000"))
    check(best.group(1) == "b7b8n", "the 2400 level plays %s, not the fork b7b8n" % best.group(1))
    # The top is full strength: the search chosen, unhindered.
    eng.send("setoption name UCI_Elo value %d" % TOP_ELO)
    check(summary(*eng.search(*fresh("fen " + START, "go depth 6"))) == reference, "the top level")
    check(eng.close() == 0, "exit status")


def test_wdl(engine_path):
    """UCI_ShowWDL: every score followed by three shares of 1000 while it is
    on, a mate's certain, and none while it is off."""
    eng = Engine(engine_path)

    def scored(*commands):
        eng.send(*commands)
        return [l for l in eng.until(lambda l: l.startswith("bestmove")) if " score " in l]

    fen = "fen r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"
    off = scored(*fresh(fen))
    check(off and not any(" wdl " in l for l in off), "a wdl while UCI_ShowWDL is off: %r" % off)
    on = scored("setoption name UCI_ShowWDL value true", *fresh(fen))
    found = [WDL.search(l) for l in on]
    check(on and all(found) and all(sum(int(m.group(k)) for k in (2, 3, 4)) == 1000 for m in found),
          "a wdl summing to 1000 after every score: %r" % on)
    mate = WDL.search(scored(*fresh("fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1"))[-1])
    check(mate and mate.group(1) == "mate 1" and mate.group(2, 3, 4) == ("1000", "0", "0"),
          "a mate in one is a certain win: %r" % mate)
    check(eng.close() == 0, "exit status")


def test_always_a_score(engine_path):
    """In both searches every search shows a score before its bestmove (a
    root with no move, bare kings, an only move, one searchmoves move), "go
    mate N" ends on a mate in N or fewer, and "go nodes N" shows no
    iteration beyond N."""
    for search in ("Strong", "Classic"):
        eng = Engine(engine_path, search=search)
        cases = [
            ("fen R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", "go depth 3", "0000", "mate 0"),
            ("fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go depth 3", "0000", "cp 0"),
            ("fen 8/8/8/8/8/8/8/K1k5 w - - 0 1", "go movetime 1000", "a1a2", "cp 0"),
            ("fen 7k/8/8/8/8/8/6Q1/K7 b - - 0 1", "go wtime 1000 btime 1000", "h8h7", None),
            ("startpos", "go movetime 1000 searchmoves e2e4", "e2e4", None),
        ]
        for position, go, move, score in cases:
            infos, best = eng.search(*fresh(position, go))
            check(infos and best.group(1) == move,
                  "%s, %s %s: %r then %s" % (search, position, go, infos, best.group(0)))
            if infos and score is not None:
                check(infos[-1].group(2) == score,
                      "%s, %s: score %s" % (search, position, infos[-1].group(2)))
        # A mate in 8 exists; the first mate the strong search meets is one in 16.
        infos, best = eng.search(*fresh("fen 8/8/3k4/1Q6/8/8/8/7K w - - 2 2", "go mate 10"))
        shown = infos[-1].group(2).split() if infos else []
        check(shown[:1] == ["mate"] and 0 < int(shown[1]) <= 10,
              "%s: go mate 10 ended with %r" % (search, shown))
        for limit in (300, 1000, 5000):
            infos, best = eng.search(*fresh("startpos moves e2e4 c7c5", "go nodes %d" % limit))
            check(infos and max(int(m.group(4)) for m in infos) <= limit,
                  "%s: an iteration beyond go nodes %d: %r" % (search, limit,
                                                              [m.group(4) for m in infos]))
        check(eng.close() == 0, "exit status")


def test_prompt_commands(engine_path):
    """go perft, d, eval and bench at the UCI prompt."""
    eng = Engine(engine_path)
    # go perft: each move's count, a blank line, the total; no search.
    for position, depth, moves, total in [
            ("startpos", 3, 20, 8902),
            ("fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2, 48, 2039)]:
        eng.send("position " + position, "go perft %d" % depth, "isready")
        out = eng.until(lambda l: l == "readyok")
        counts = [l.split(": ") for l in out[:-3]]
        check(len(counts) == moves and all(len(c) == 2 for c in counts) and
              sum(int(c[1]) for c in counts) == total and out[-3:] ==
              ["", "Nodes searched: %d" % total, "readyok"], "go perft %d: %r" % (depth, out))
    eng.send("position startpos", "go perft 0", "isready")
    out = eng.until(lambda l: l == "readyok")
    check(len(out) == 2 and out[0].startswith("info string go perft needs a depth"), "perft 0: %r" % out)
    # d: the board from rank 8 down, the FEN, the key, the checkers.
    eng.send("position startpos moves e2e4 f7f6 d1h5", "d", "isready")
    out = [l for l in eng.until(lambda l: l == "readyok") if l]
    ranks = [l for l in out if l.startswith(" |")]
    check(len(ranks) == 8 and ranks[0] == " | r | n | b | q | k | b | n | r | 8" and
          ranks[3] == " |   |   |   |   |   |   |   | Q | 5", "d: board %r" % ranks)
    check("Fen: rnbqkbnr/ppppp1pp/5p2/7Q/4P3/8/PPPP1PPP/RNB1KBNR b KQkq - 1 2" in out, "d: %r" % out)
    check(any(re.fullmatch(r"Key: [0-9A-F]{16}", l) for l in out), "d: key %r" % out)
    check(any(l.strip() == "Checkers: h5" for l in out), "d: checkers %r" % out)
    # eval: the terms and the whole; none in check.
    eng.send("eval", "isready")
    out = eng.until(lambda l: l == "readyok")
    check(out[-2] == "Evaluation: none (the side to move is in check)", "eval in check: %r" % out)
    eng.send("position fen 4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "eval", "isready")
    out = eng.until(lambda l: l == "readyok")
    check(out[0].startswith("Term") and any(l.startswith("PieceValue") for l in out) and
          re.fullmatch(r"Evaluation \(network <built-in>\): \+\d+\.\d\d \(White's view\), "
                       r"\+\d+\.\d\d for White to move", out[-2]) is not None and
          out[-3].startswith("Hand-written evaluation: +"), "eval: %r" % out)
    eng.send("setoption name Evaluation value Hand", "eval", "isready")
    out = eng.until(lambda l: l == "readyok")
    check(re.fullmatch(r"Evaluation: \+\d+\.\d\d \(White's view\), \+\d+\.\d\d for White to move",
                       out[-2]) is not None, "eval by hand: %r" % out)
    # bench: as the program's argument prints it.
    eng.send("bench", "isready")
    out = eng.until(lambda l: l == "readyok")
    argument = subprocess.run([engine_path, "bench"], capture_output=True, text=True,
                              timeout=TIMEOUT).stdout.split()
    check(len(out) == 2 and out[0].split()[:2] == argument[:2], "bench: %r %r" % (out, argument))
    check(eng.close() == 0, "exit status")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    engine = os.path.abspath(args.engine)
    tests = [
        ("identity", lambda: test_identity_and_ready(engine)),
        ("depth", lambda: test_depth_matches_tool(engine, os.path.abspath(args.tool))),
        ("positions", lambda: test_positions_by_moves(engine)),
        ("bad input", lambda: test_bad_input(engine)),
        ("standard chess", lambda: test_standard_chess(engine)),
        ("long game", lambda: test_long_game_and_repetition(engine)),
        ("stop", lambda: test_stop_isready_infinite(engine)),
        ("ponder", lambda: test_ponder(engine)),
        ("limits", lambda: test_limits(engine)),
        ("hash and threads", lambda: test_hash_and_threads(engine)),
        ("multipv", lambda: test_multipv(engine, os.path.abspath(args.tool))),
        ("wdl", lambda: test_wdl(engine)),
        ("strength", lambda: test_strength(engine, os.path.abspath(args.tool))),
        ("strong levels", lambda: test_strong_levels(engine, os.path.abspath(args.tool))),
        ("book", lambda: test_book(engine, args.source)),
        ("first line", lambda: test_first_line_rule(engine)),
        ("always a score", lambda: test_always_a_score(engine)),
        ("prompt commands", lambda: test_prompt_commands(engine)),
    ]
    only = os.environ.get("UCI_SESSION_ONLY")
    for name, test in tests:
        if only and only != name:
            continue
        try:
            test()
        except AssertionError as error:
            failures.append("%s: %s" % (name, error))
    for failure in failures:
        print("FAIL:", failure)
    print("uci_session: %d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
