#!/usr/bin/env python3
"""Matches against another engine inside the real CECP client, shared by the
xboard_*.py tests.

Installs the client, a virtual display and the opponent from the machine's
package registry when they are missing (and the test runs as root). When they
cannot be had, a test says so and is reported as skipped (exit code 77).
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
PACKAGES = ["xboard", "xvfb", "fairymax"]
PROGRAMS = ["xboard", "Xvfb", "fairymax"]
BAD_ENDINGS = re.compile(r"illegal|false|forfeit|exited|crash|disconnect|unexpected|"
                         r"died|error|lost connection", re.IGNORECASE)


# Debian installs the client and the opponent under /usr/games.
os.environ["PATH"] = os.environ.get("PATH", "") + os.pathsep + "/usr/games"


def have_programs():
    return all(shutil.which(p) for p in PROGRAMS)


def try_install():
    if have_programs():
        return True
    if os.geteuid() != 0 or not shutil.which("apt-get"):
        return False
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    for cmd in (["apt-get", "install", "-y", "-q"] + PACKAGES,
                ["apt-get", "update", "-q"],
                ["apt-get", "install", "-y", "-q"] + PACKAGES):
        try:
            subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=900)
        except (OSError, subprocess.TimeoutExpired):
            return False
        if have_programs():
            return True
    return have_programs()


def free_display():
    for n in range(90, 160):
        if not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n):
            return n
    return None


def run_match(args, engine_options, opponent_options, clock=("0:30", "1")):
    """Plays args.games games, Tessaline as the first engine, in a fresh
    folder, at clock (minutes, increment in seconds); returns (status,
    folder, pgn text, debug log text). A status of None means the match ran;
    otherwise it is the test's exit code."""
    if not try_install():
        print("SKIPPED: xboard, Xvfb and fairymax are not on this machine and could not be "
              "installed from the package registry")
        return SKIP, None, "", ""
    display = free_display()
    if display is None:
        print("SKIPPED: no free X display number")
        return SKIP, None, "", ""

    work = tempfile.mkdtemp(prefix="tess-xboard-")
    engine_dir = os.path.join(work, "engine")
    os.mkdir(engine_dir)
    shutil.copy(os.path.join(args.source, "book.txt"), engine_dir)
    engine = os.path.abspath(args.engine)
    pgn = os.path.join(work, "match.pgn")
    debug = os.path.join(work, "xboard.debug")

    xvfb = subprocess.Popen(["Xvfb", ":%d" % display, "-screen", "0", "1024x768x16",
                             "-nolisten", "tcp"], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)
    xboard = None
    try:
        for _ in range(100):
            if os.path.exists("/tmp/.X11-unix/X%d" % display):
                break
            time.sleep(0.1)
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
        for proc in (xboard, xvfb):
            if proc and proc.poll() is None:
                try:
                    os.killpg(proc.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
                try:
                    proc.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    os.killpg(proc.pid, signal.SIGKILL)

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
