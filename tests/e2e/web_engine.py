#!/usr/bin/env python3
"""The WebAssembly engine of the page, run as a worker in Node.js, against
the native programs: one UCI session gives the native engine's transcript
line for line (times, speeds and the timed "currmove" lines aside: the
book, the searches, their node counts and lines), and each fixed-depth search counts the nodes that
`tessaline-tool search FEN DEPTH` counts at every iteration. Then the worker
must read "isready", "stop" and "ponderhit" while it searches
(web/listen_worker.cjs).

Builds the page with `make web`; installs emscripten, Node.js and npm when
missing and run as root, else reports itself skipped (exit code 77).
"""
import argparse
import os
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import book_opening  # noqa: E402
import web_support  # noqa: E402

DEPTH = 5
# Castling both ways for both sides, a crowded middlegame, a promotion race,
# a queen against a rook, a rook ending, a pawn ending.
POSITIONS = [
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1bq1rk1/pp1nbppp/2p1pn2/3p4/2PP4/2NBPN2/PP3PPP/R1BQK2R w KQ - 0 8",
    "k7/6P1/8/8/8/8/1p6/7K w - - 0 1",
    "8/8/4k3/8/2K5/8/3Q4/4r3 w - - 0 1",
    "8/5pk1/6p1/R7/5P2/6P1/r5K1/8 w - - 0 40",
    "8/pp3k2/2p5/3p4/3P4/2P5/PP3K2/8 w - - 0 30",
]
# With the book on: a book reply, then a game line with en passant and a
# castling that the search meets in a warm table.
GAME_LINES = [
    "position startpos moves e2e4",
    "position startpos moves e2e4 a7a6 e4e5 d7d5 e5d6 c7d6 g1f3 b8c6 f1e2",
    "position startpos moves e2e4 a7a6 e4e5 d7d5 e5d6 c7d6 g1f3 b8c6 f1e2 g8f6 e1g1",
]
INFO = re.compile(r"info depth (\d+) seldepth \d+ score \S+ -?\d+ time \d+ nodes (\d+) nps \d+ hashfull \d+(?: pv .*)?$")
TOOL_LINE = re.compile(r"(\d+) -?\d+ (\d+) ")

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def session():
    lines = ["uci", "isready", "setoption name Search value Classic", "setoption name OwnBook value false"]
    for fen in POSITIONS:
        lines += ["ucinewgame", "position fen " + fen, "go depth %d" % DEPTH]
    lines += ["setoption name OwnBook value true", "ucinewgame"]
    for line in GAME_LINES:
        lines += [line, "go depth %d" % DEPTH, "isready"]
    return lines


def masked(line):
    """A line with its time and speed fields, which differ run to run, left out."""
    return re.sub(r" (time|nps) \d+", "", line)


def book_move_agrees(web_line, native_line, previous, book, position_command):
    """Both engines answered a search from the book (a best move with no
    thinking line before it) with moves the book holds for the position.
    The book draws its move with a generator seeded by the clock, so the two
    runs may draw different ones."""
    if not (web_line.startswith("bestmove ") and native_line.startswith("bestmove ")):
        return False
    if previous is not None and previous.startswith("info "):
        return False
    if not position_command.startswith("position startpos"):
        return False
    pos = book_opening.Position()
    for move in position_command.split()[3:]:
        pos.play(book_opening.engine_text_to_book(move, pos))
    held = book.get(pos.key(), [])
    return all(book_opening.engine_text_to_book(line.split()[1], pos) in held
               for line in (web_line, native_line))


def native_transcript(engine, source, commands):
    """The native engine's answers to commands, waiting where the worker's
    driver waits (so that no command reaches a running search)."""
    folder = tempfile.mkdtemp(prefix="tess-web-native-")
    shutil.copy(os.path.join(source, "book.txt"), folder)
    proc = subprocess.Popen([engine], cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            text=True)
    lines = queue.Queue()
    threading.Thread(target=lambda: [lines.put(l.rstrip("\n")) for l in proc.stdout] + [lines.put(None)],
                     daemon=True).start()
    waits = {"uci": "uciok", "isready": "readyok", "go": "bestmove"}
    out = []
    try:
        for command in commands:
            proc.stdin.write(command + "\n")
            proc.stdin.flush()
            awaited = waits.get(command.split()[0])
            while awaited:
                line = lines.get(timeout=120)
                if line is None:
                    raise AssertionError("the native engine closed its output")
                out.append(line)
                if line.split(" ")[0] == awaited:
                    awaited = None
        proc.stdin.write("quit\n")
        proc.stdin.flush()
        proc.wait(timeout=60)
    finally:
        if proc.poll() is None:
            proc.kill()
        shutil.rmtree(folder, ignore_errors=True)
    return out


def worker_transcript(node, worker, commands):
    result = subprocess.run([node, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                "web", "drive_worker.cjs"), worker],
                            input="\n".join(commands) + "\n", capture_output=True, text=True,
                            timeout=600)
    check(result.returncode == 0,
          "the worker's session ended with status %d: %s" % (result.returncode, result.stderr[-2000:]))
    return result.stdout.splitlines()


def tool_iterations(tool, fen):
    out = subprocess.run([tool, "search", fen, str(DEPTH)], capture_output=True, text=True,
                         timeout=300).stdout.splitlines()
    iterations = [tuple(map(int, m.groups())) for m in map(TOOL_LINE.match, out) if m]
    best = next((l.split()[1] for l in out if l.startswith("bestmove ")), None)
    return iterations, best


def searches(transcript):
    """(iterations as (depth, nodes), best move) of each "go" in order."""
    found, current = [], []
    for line in transcript:
        m = INFO.match(line)
        if m:
            current.append(tuple(map(int, m.groups())))
        elif line.startswith("bestmove "):
            found.append((current, line.split()[1]))
            current = []
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    args.engine, args.tool = os.path.abspath(args.engine), os.path.abspath(args.tool)

    build_root = os.path.dirname(os.path.abspath(args.engine))
    web_support.ensure_tools(["emscripten", "nodejs", "npm"], build_root)
    site, modules = web_support.build_page(args.source, build_root)
    worker = os.path.join(site, "tessaline-worker.js")

    commands = session()
    web = worker_transcript(shutil.which("node"), worker, commands)
    native = native_transcript(args.engine, args.source, commands)
    # The move being searched is shown once a search has run a while: how
    # many such lines come depends on the machine's speed, not the search.
    web = [line for line in web if " currmove " not in line]
    native = [line for line in native if " currmove " not in line]
    check(len(web) == len(native),
          "the worker printed %d lines, the native engine %d" % (len(web), len(native)))
    book = book_opening.book_replies(os.path.join(args.source, "book.txt"))
    go_commands = [commands[i - 1] for i, command in enumerate(commands) if command.startswith("go ")]
    searches_done = 0
    for n, (w, c) in enumerate(zip(web, native), 1):
        previous = native[n - 2] if n > 1 else None
        if masked(w) != masked(c) and not book_move_agrees(
                w, c, previous, book, go_commands[min(searches_done, len(go_commands) - 1)]):
            check(False, "line %d: worker %r, native %r" % (n, w, c))
            break
        searches_done += c.startswith("bestmove ")

    web_searches = searches(web)
    check(len(web_searches) == len(POSITIONS) + len(GAME_LINES),
          "the worker answered %d of %d searches" % (len(web_searches),
                                                     len(POSITIONS) + len(GAME_LINES)))
    for fen, (iterations, best) in zip(POSITIONS, web_searches):
        tool_its, tool_best = tool_iterations(args.tool, fen)
        check(len(tool_its) == DEPTH, "%s: the tool printed %d iterations" % (fen, len(tool_its)))
        check(iterations == tool_its,
              "%s: worker (depth, nodes) %s, tool %s" % (fen, iterations, tool_its))
        # The tool writes a promotion without its piece; the engine always
        # promotes to a queen.
        check(best in (tool_best, "%sq" % tool_best),
              "%s: worker plays %s, the tool %s" % (fen, best, tool_best))

    listen = subprocess.run(
        ["node", os.path.join(os.path.dirname(os.path.abspath(__file__)), "web", "listen_worker.cjs"),
         worker], capture_output=True, text=True, timeout=900, env=dict(os.environ, NODE_PATH=modules))
    print(listen.stdout, end="")
    check(listen.returncode == 0, "the worker did not listen while it searched (status %d): %s"
          % (listen.returncode, listen.stderr[-2000:]))

    if failures:
        for f in failures:
            print("FAIL:", f)
        return 1
    print("worker and native engine agree on %d searches (%d transcript lines)"
          % (len(web_searches), len(web)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
