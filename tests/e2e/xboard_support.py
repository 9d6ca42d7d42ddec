#!/usr/bin/env python3
"""Matches against another engine inside the real CECP client, shared by the
xboard_*.py tests.

Installs the client, a virtual display and the opponent from the machine's
package registry when they are missing (and the test runs as root). When they
cannot be had, a test says so and is reported as skipped (exit code 77).

The tests run side by side: one installs while the others wait on a lock in
the build folder, and each picks its X display number and starts its server
under a lock of the machine's, so that no two take the same display.
"""
import argparse
import fcntl
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import packages_support

SKIP = 77
PACKAGES = ["xboard", "xvfb", "fairymax"]
PROGRAMS = ["xboard", "Xvfb", "fairymax"]
# Shared by every test that may start a virtual display, whatever its build.
DISPLAY_LOCK = os.path.join(tempfile.gettempdir(), "tess-xdisplay.lock")
BAD_ENDINGS = re.compile(r"illegal|false|forfeit|exited|crash|disconnect|unexpected|"
                         r"died|error|lost connection", re.IGNORECASE)


# Debian installs the client and the opponent under /usr/games.
os.environ["PATH"] = os.environ.get("PATH", "") + os.pathsep + "/usr/games"


def try_install(lock_dir):
    """True when the programs are there, installed if need be under the
    install lock in lock_dir."""
    return packages_support.install(PROGRAMS, PACKAGES, os.path.join(lock_dir, "xboard-apt.lock"))


def display_taken(n):
    return os.path.exists("/tmp/.X11-unix/X%d" % n) or os.path.exists("/tmp/.X%d-lock" % n)


def start_display():
    """(number, server) of a virtual display of our own, started and ready;
    (None, None) when none could be. The lock is held until the server's
    socket is there, so that a test started beside this one sees the number
    taken."""
    with open(DISPLAY_LOCK, "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        for n in range(90, 160):
            if display_taken(n):
                continue
            server = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", "1024x768x16",
                                       "-nolisten", "tcp"], stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL, start_new_session=True)
            for _ in range(100):
                if os.path.exists("/tmp/.X11-unix/X%d" % n) or server.poll() is not None:
                    break
                time.sleep(0.1)
            if server.poll() is None and os.path.exists("/tmp/.X11-unix/X%d" % n):
                return n, server
            stop(server)
    return None, None


def stop(proc):
    """Ends proc's process group (TERM, then KILL after 10 s)."""
    if proc is None or proc.poll() is not None:
        return
    try:
        os.killpg(proc.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()


def run_match(args, engine_options, opponent_options, clock=("0:30", "1")):
    """Plays args.games games, Tessaline as the first engine, in a fresh
    folder, at clock (minutes, increment in seconds); returns (status,
    folder, pgn text, debug log text). A status of None means the match ran;
    otherwise it is the test's exit code."""
    if not try_install(os.path.dirname(os.path.abspath(args.engine))):
        print("SKIPPED: xboard, Xvfb and fairymax are not on this machine and could not be "
              "installed from the package registry")
        return SKIP, None, "", ""

    work = tempfile.mkdtemp(prefix="tess-xboard-")
    engine_dir = os.path.join(work, "engine")
    os.mkdir(engine_dir)
    shutil.copy(os.path.join(args.source, "book.txt"), engine_dir)
    engine = os.path.abspath(args.engine)
    pgn = os.path.join(work, "match.pgn")
    debug = os.path.join(work, "xboard.debug")

    display, xvfb = start_display()
    if display is None:
        shutil.rmtree(work, ignore_errors=True)
        print("SKIPPED: no virtual X display could be started")
        return SKIP, None, "", ""
    xboard = None
    try:
        env = dict(os.environ, DISPLAY=":%d" % display)
        cmd = (["xboard", "-fcp", engine, "-fd", engine_dir] + engine_options +
               ["-scp", "fairymax", "-sd", work] + opponent_options +
               ["-mg", str(args.games), "-xexit", "-autoflag", "-tc", clock[0], "-inc", clock[1],
                "-debug", "-nameOfDebugFile", debug, "-sgf", pgn, "-xponder", "-noGUI"])
        xboard = subprocess.Popen(cmd, env=env, cwd=work, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            xboard.wait(timeout=900)
        except subprocess.TimeoutExpired:
            print("FAIL: the match did not finish in 15 minutes")
            return 1, work, "", ""
    finally:
        stop(xboard)
        stop(xvfb)

    log = open(debug, errors="replace").read() if os.path.exists(debug) else ""
    if not os.path.exists(pgn):
        print("FAIL: no PGN was saved; see", debug)
        return 1, work, "", log
    return None, work, open(pgn, errors="replace").read(), log


def check_games(text, games):
    """Prints each game; False when a game did not end properly or the count
    is wrong."""
    results = re.findall(r'\[Result "([^"]*)"\]', text)
    endings = re.findall(r"\{([^}]*)\}\s*(?:1-0|0-1|1/2-1/2|\*)\s*$", text, re.MULTILINE)
    whites = re.findall(r'\[White "([^"]*)"\]', text)
    blacks = re.findall(r'\[Black "([^"]*)"\]', text)
    ok = True
    for i, result in enumerate(results):
        ending = endings[i] if i < len(endings) else "(no comment)"
        w = whites[i] if i < len(whites) else "?"
        b = blacks[i] if i < len(blacks) else "?"
        print("game %d: %s - %s  %s  {%s}" % (i + 1, w, b, result, ending))
        if result not in ("1-0", "0-1", "1/2-1/2") or BAD_ENDINGS.search(ending):
            ok = False
    if len(results) != games:
        print("FAIL: expected %d games, the PGN holds %d" % (games, len(results)))
        ok = False
    return ok


def arguments():
    ap = argparse.ArgumentParser()
    ap.add_argument("--engine", required=True)
    ap.add_argument("--tool")
    ap.add_argument("--source", required=True)
    ap.add_argument("--games", type=int, default=2)
    ap.add_argument("--keep", action="store_true", help="keep the PGN and the debug log")
    return ap.parse_args()


def finish(ok, args, work, name):
    if not ok:
        print("FAIL: see the PGN and the debug log in", work)
        return 1
    print(name + ": passed")
    if args.keep:
        print("files kept in", work)
    else:
        shutil.rmtree(work, ignore_errors=True)
    return 0
