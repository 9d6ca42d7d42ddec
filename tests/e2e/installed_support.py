#!/usr/bin/env python3
"""Checks shared by the tests that run an installed (or unpacked) Tessaline."""
import os
import re
import stat
import subprocess
import tempfile

PLUGIN = "plugin spec 0.0\ntessaline\nnormal\n"
MOVE_LINE = re.compile(r"1\. \.\.\. ([a-h][1-8][a-h][1-8]|O-O)$")


def first_output(engine, work, env):
    """Starts the engine as White in work, leaves at once; its output lines."""
    run = subprocess.run([engine], input=b"go\nquit\n", cwd=work, env=env, capture_output=True,
                         timeout=120)
    return run.returncode, run.stdout.decode("latin-1").splitlines(), run.stderr


def check_installed(root, prefix, failures):
    """root + prefix is where the package's files are (root "" for an install).

    The engine started from an empty folder must play its first move from the
    installed book, keep the compiled book in a private cache folder of the
    user, and write nothing but the game record in the working directory.
    """
    base = root + prefix
    engine = os.path.join(base, "bin", "tessaline")
    tool = os.path.join(base, "bin", "tessaline-tool")
    for path in (engine, tool, os.path.join(base, "share", "tessaline", "book.txt"),
                 os.path.join(base, "share", "man", "man6", "tessaline.6"),
                 os.path.join(base, "share", "man", "man1", "tessaline-tool.1"),
                 os.path.join(base, "share", "games", "plugins", "xboard", "tessaline.eng")):
        if not os.path.exists(path):
            failures.append("not installed: " + path)
    plugin = os.path.join(base, "share", "games", "plugins", "xboard", "tessaline.eng")
    if os.path.exists(plugin) and open(plugin).read() != PLUGIN:
        failures.append("plugin file reads %r" % open(plugin).read())
    if failures:
        return
    with tempfile.TemporaryDirectory() as scratch:
        work = os.path.join(scratch, "work")
        home = os.path.join(scratch, "home")
        os.mkdir(work)
        os.mkdir(home)
        env = {k: v for k, v in os.environ.items() if k != "XDG_CACHE_HOME"}
        env["HOME"] = home
        code, lines, err = first_output(engine, work, env)
        if code != 0 or err or len(lines) < 2 or lines[0] != "g is 1" or not MOVE_LINE.match(lines[1]):
            failures.append("installed engine in an empty folder did not move from its book at "
                            "once: %r %r %r" % (code, lines[:4], err))
        if sorted(os.listdir(work)) != ["chess.txt"]:
            failures.append("working directory holds %r" % sorted(os.listdir(work)))
        cache = os.path.join(home, ".cache", "tessaline")
        if not os.path.isdir(cache):
            failures.append("no cache folder " + cache)
        else:
            mode = stat.S_IMODE(os.lstat(cache).st_mode)
            books = [n for n in os.listdir(cache) if n.endswith(".w")]
            if mode != 0o700 or len(books) != 1 or len(os.listdir(cache)) != 1:
                failures.append("cache folder mode %o holds %r" % (mode, os.listdir(cache)))
        # A second start uses the compiled book it finds; a relative
        # $XDG_CACHE_HOME is ignored.
        env["XDG_CACHE_HOME"] = "relative-cache"
        code, lines, err = first_output(engine, work, env)
        if code != 0 or len(lines) < 2 or not MOVE_LINE.match(lines[1]):
            failures.append("second start: %r %r" % (code, lines[:4]))
        if os.path.exists(os.path.join(work, "relative-cache")):
            failures.append("a relative XDG_CACHE_HOME was used")
        bench = subprocess.run([tool, "bench", "1"], cwd=work, capture_output=True, timeout=120,
                               text=True)
        if bench.returncode != 0 or "nodes " not in bench.stdout:
            failures.append("installed tessaline-tool bench 1 failed: %r" % (bench,))
