#!/usr/bin/env python3
"""Console sessions with the engine through pipes, shared by console_*.py."""
import argparse
import os
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

# Generous: the sanitizer build searches slowly and the machine is shared.
TIMEOUT = 90

MOVE_LINE = re.compile(r"(\d+)\. \.\.\. ([a-h][1-8][a-h][1-8])")
THINKING_LINE = re.compile(r"(-?\d+) (-?\d+) (\d+) (\d+) ((?:[a-h][1-8][a-h][1-8] )*)")
PROMPT = re.compile(r"Please enter your move \(or just enter to play (\S+)\)")

WHITE_TAGS = ('[Event ""]\n[Site  ""]\n[Date ""]\n[White "Tessaline v0.90"]\n'
              '[Black ""]\n[Result ""]\n')
BLACK_TAGS = ('[Event ""]\n[Site  ""]\n[Date ""]\n[White ""]\n'
              '[Black "Tessaline v0.90"]\n[Result ""]\n')


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    parser.add_argument("--tool")
    parser.add_argument("--source")
    args = parser.parse_args()
    args.engine = os.path.abspath(args.engine)
    return args


class WorkDir:
    """A temporary working directory without book.txt (the book is off)."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="tess-e2e-")

    def file(self, name):
        return os.path.join(self.path, name)

    def read(self, name):
        with open(self.file(name), encoding="latin-1") as handle:
            return handle.read()

    def exists(self, name):
        return os.path.exists(self.file(name))

    def remove(self, name):
        if os.path.isdir(self.file(name)):
            shutil.rmtree(self.file(name))
        elif os.path.exists(self.file(name)):
            os.remove(self.file(name))

    def cleanup(self):
        shutil.rmtree(self.path, ignore_errors=True)


class Engine:
    """One engine process; its standard output is collected line by line."""

    def __init__(self, path, workdir, args=(), name="engine"):
        self.name = name
        self.proc = subprocess.Popen([path, *args], cwd=workdir.path, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.lines = queue.Queue()
        self.transcript = []
        self.stderr = b""
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.err_reader = threading.Thread(target=self._read_err, daemon=True)
        self.err_reader.start()

    def _read(self):
        for raw in self.proc.stdout:
            self.lines.put(raw.decode("latin-1"))
        self.lines.put(None)

    def _read_err(self):
        self.stderr = self.proc.stderr.read()

    def send(self, text):
        self.send_bytes((text + "\n").encode("latin-1"))

    def send_bytes(self, data):
        self.proc.stdin.write(data)
        self.proc.stdin.flush()

    def close_input(self):
        self.proc.stdin.close()

    def next_line(self, timeout=TIMEOUT):
        """The next output line with its line end, or None at the end."""
        try:
            line = self.lines.get(timeout=timeout)
        except queue.Empty:
            raise Failure(f"{self.name}: no output for {timeout} s; last lines:\n"
                          + "".join(self.transcript[-15:]))
        if line is not None:
            self.transcript.append(line)
        return line

    def expect(self, pattern, timeout=TIMEOUT, forbid=None):
        """Reads lines until one matches pattern as a whole; returns the match
        and the lines before it. A line matching forbid fails at once."""
        pattern = re.compile(pattern) if isinstance(pattern, str) else pattern
        skipped = []
        deadline = time.monotonic() + timeout
        while True:
            line = self.next_line(max(0.1, deadline - time.monotonic()))
            check(line is not None, f"{self.name}: output ended while waiting for "
                  f"{pattern.pattern!r}; last lines:\n" + "".join(self.transcript[-15:]))
            text = line.rstrip("\n")
            if forbid is not None and re.fullmatch(forbid, text):
                raise Failure(f"{self.name}: unexpected line {text!r}; last lines:\n"
                              + "".join(self.transcript[-15:]))
            match = pattern.fullmatch(text)
            if match:
                return match, skipped
            skipped.append(text)

    def rest(self, timeout=TIMEOUT):
        """All remaining output until the process closes it."""
        out = []
        while True:
            line = self.next_line(timeout)
            if line is None:
                return "".join(out)
            out.append(line)

    def wait(self, timeout=TIMEOUT):
        try:
            code = self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise Failure(f"{self.name}: did not end within {timeout} s")
        self.err_reader.join(timeout)
        return code

    def finish(self, timeout=TIMEOUT):
        """Closes the input and returns (remaining output, exit status)."""
        if not self.proc.stdin.closed:
            self.close_input()
        out = self.rest(timeout)
        return out, self.wait(timeout)

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def run_once(engine_path, workdir, stdin_bytes, args=(), timeout=TIMEOUT):
    """Runs the engine on a fixed input; returns (stdout, stderr, status)."""
    try:
        result = subprocess.run([engine_path, *args], cwd=workdir.path, input=stdin_bytes,
                                capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise Failure(f"engine did not end within {timeout} s on input {stdin_bytes[:80]!r}")
    return result.stdout.decode("latin-1"), result.stderr.decode("latin-1"), result.returncode


def engine_move(engine, forbid=r"Tess says: Illegal!!"):
    """Waits for the engine's next move line; returns (number, move, lines
    before it). A "resign" line gives (None, None, lines)."""
    match, skipped = engine.expect(r"(\d+)\. \.\.\. ([a-h][1-8][a-h][1-8])|resign",
                                   forbid=forbid)
    if match.group(0) == "resign":
        return None, None, skipped
    return int(match.group(1)), match.group(2), skipped


def prompt(engine):
    """Waits for the prompt after an engine move; returns (assumed move or
    None, prompt text, lines before the prompt)."""
    match, skipped = engine.expect(PROMPT)
    assumed = [line[len("Assumed "):] for line in skipped if line.startswith("Assumed ")]
    guess = assumed[-1] if assumed and assumed[-1] != "?" else None
    return guess, match.group(1), skipped


# Replies for the user playing Black that are legal on the first moves of
# almost any game; tried in order when the engine offers no guess.
BLACK_REPLIES = ["g8f6", "b8c6", "e7e6", "d7d6", "g7g6", "b7b6", "h7h6", "a7a6", "c7c6", "f7f6"]
WHITE_REPLIES = ["g1f3", "b1c3", "e2e3", "d2d3", "g2g3", "b2b3", "h2h3", "a2a3", "c2c3", "f2f3"]


def reply(engine, candidates, use_guess=True):
    """Answers the engine's last move while it thinks on the user's time:
    its guess when it shows one (and use_guess), else the first candidate
    that it does not call illegal. Returns the move played and whether the
    engine then reported a ponder hit."""
    assumed, _, _ = prompt(engine)
    if assumed is not None and use_guess:
        engine.send(assumed)
        match, _ = engine.expect(r"0 0 0 0 \?|g is \d+", forbid=r"Tess says: Illegal!!")
        return assumed, match.group(0) == "0 0 0 0 ?"
    for move in candidates:
        if move == assumed:
            continue
        engine.send(move)
        match, _ = engine.expect(r"Tess says: Illegal!!|0 0 0 0 \?|g is \d+")
        if match.group(0) != "Tess says: Illegal!!":
            return move, match.group(0) == "0 0 0 0 ?"
    raise Failure(f"{engine.name}: none of {candidates} was accepted")


def run_cases(cases):
    """Runs named test functions; prints each result; exits 1 on a failure."""
    failed = 0
    for case in cases:
        start = time.monotonic()
        try:
            case()
            print(f"ok   {case.__name__} ({time.monotonic() - start:.1f} s)")
        except Failure as error:
            failed += 1
            print(f"FAIL {case.__name__}: {error}")
    sys.exit(1 if failed else 0)
