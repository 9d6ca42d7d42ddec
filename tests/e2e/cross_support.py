#!/usr/bin/env python3
"""The Windows and ARM builds for windows_wine.py and arm64_qemu.py: their
Debian packages (the cross compilers, Wine, qemu-user) installed when missing
and the test runs as root, then `make windows` or `make arm64` into a folder
of the test build.

A test that cannot have its tools says why and exits with 77 (skipped); a
build that fails is a failure.
"""
import argparse
import fcntl
import os
import re
import subprocess
import sys

import console_support
import packages_support

# The first start of Wine in a new prefix, or of a slow emulator.
START_TIMEOUT = 300
KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
INFO_NODES = re.compile(r"info depth (\d+) .*\bnodes (\d+)\b")


def arguments():
    """The scripts' arguments, with the programs' paths made absolute."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    args.engine = os.path.abspath(args.engine)
    args.tool = os.path.abspath(args.tool)
    return args


def skip(reason):
    packages_support.skip(reason)


def ensure(programs, packages, lock_dir):
    """Installs packages when any of programs is missing; skips the test when
    they cannot be had."""
    packages_support.ensure(programs, packages, os.path.join(lock_dir, "cross-apt.lock"))


def build(source, build_root, target):
    """Runs `make TARGET` with its build folder in build_root/cross and
    returns that folder."""
    base = os.path.join(build_root, "cross")
    os.makedirs(base, exist_ok=True)
    with open(os.path.join(base, target + ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        result = subprocess.run(["make", "-C", source, target, "BUILD=" + base],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        print(result.stdout[-6000:])
        print("FAIL: make %s failed" % target)
        sys.exit(1)
    return base


def version(source):
    """The project's version, as CMakeLists.txt gives it."""
    with open(os.path.join(source, "CMakeLists.txt")) as f:
        return re.search(r"project\(Tessaline VERSION ([0-9.]+)", f.read()).group(1)


def bench_nodes(output):
    """The node total of `tessaline-tool bench` ("nodes N" line) or of
    `tessaline bench` ("N nodes M nps"), or None."""
    for line in output.splitlines():
        words = line.split()
        if len(words) == 2 and words[0] == "nodes":
            return int(words[1])
        if len(words) == 4 and words[1] == "nodes" and words[3] == "nps":
            return int(words[0])
    return None


def bench_nps(output):
    for line in output.splitlines():
        words = line.split()
        if len(words) == 2 and words[0] == "nps":
            return int(words[1])
    return None


class Folder:
    def __init__(self, path):
        self.path = path


class Program(console_support.Engine):
    """An engine process whose output lines may end in CR LF (as Windows
    programs write them); the CR is dropped."""

    def _read(self):
        for raw in self.proc.stdout:
            self.lines.put(raw.decode("latin-1").replace("\r\n", "\n"))
        self.lines.put(None)


def searched_nodes(engine, end):
    """Sends two fixed-depth searches, one of each search; the (depth, nodes)
    of every iteration shown."""
    counts = []
    for setup, go in (("position startpos moves e2e4", "go depth 7"),
                      ("setoption name Search value Strong", None),
                      ("position fen " + KIWIPETE, "go depth 9"),
                      ("setoption name Search value Classic", None)):
        engine.send_bytes((setup + end).encode())
        if go is None:
            continue
        engine.send_bytes((go + end).encode())
        _, lines = engine.expect(r"bestmove \S+( ponder \S+)?")
        counts.append([tuple(int(g) for g in m.groups())
                       for m in map(INFO_NODES.match, lines) if m])
    return counts


def uci_session(cmd, cwd, end):
    """A UCI session; the node counts of its searches."""
    engine = Program(cmd[0], Folder(cwd), args=cmd[1:], name=" ".join(cmd[-1:]))
    try:
        engine.send_bytes(("uci" + end).encode())
        engine.expect("uciok", timeout=START_TIMEOUT)
        engine.send_bytes(("isready" + end).encode())
        engine.expect("readyok")
        counts = searched_nodes(engine, end)
        engine.send_bytes(("position startpos" + end + "go infinite" + end).encode())
        engine.expect(r"info depth 6 .*", forbid=r"bestmove.*")
        engine.send_bytes(("isready" + end).encode())
        engine.expect("readyok", timeout=10, forbid=r"bestmove.*")
        engine.send_bytes(("stop" + end).encode())
        engine.expect(r"bestmove \S+( ponder \S+)?", timeout=10)
        engine.send_bytes(("quit" + end).encode())
        code = engine.proc.wait(timeout=30)
        console_support.check(code == 0, "the engine ended with %d after quit" % code)
        return counts
    finally:
        if engine.proc.poll() is None:
            engine.proc.kill()
