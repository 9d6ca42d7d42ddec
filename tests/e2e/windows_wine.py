#!/usr/bin/env python3
"""The Windows build under Wine: `make windows` (MinGW-w64 and Wine are
installed when missing and the test runs as root), then, from the zip
unpacked into an empty folder:

- the zip holds the two programs, the book and the text for users, and the
  programs load no library that a bare Windows lacks;
- `tessaline-tool.exe bench` and `tessaline.exe bench` count the native
  engine's nodes;
- a UCI session through a Linux pipe (which Wine cannot peek: the engine
  reads it with a thread) and one through a Windows pipe made by CreatePipe
  (as Windows GUIs start engines; peeked with PeekNamedPipe), with lines
  ending in CR LF: searches of both searches count the native node counts,
  `isready` is answered and `stop` obeyed during `go infinite`, and `quit`
  ends the program;
- the console game, typed with CR LF, plays the book and the native engine's
  moves and thinking, writes its record in the working folder and its
  compiled book in the user's local application data folder;
- cutechess-cli plays the `.exe` (run through Wine) against Fairy-Max, two
  games through UCI (two threads, 64 MiB table) and two through xboard,
  without a forfeit or a warning.

Skipped (exit code 77) where the tools cannot be had.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

import console_support
import cross_support
import uci_match

ZIP_FILES = {"tessaline.exe", "tessaline-tool.exe", "book.txt", "README.txt"}
CLASSIC_SIGNATURE = 6455616
SYSTEM_DLLS = {"kernel32.dll", "advapi32.dll", "msvcrt.dll"}
# Typed at the console: no thinking on the user's time, a fixed depth, then
# the engine plays White from its book.
CONSOLE_INPUT = "easy\r\nsd 5\r\ngo\r\ne7e5\r\ng8f6\r\nquit\r\n"


def wine_environment(base):
    prefix = os.path.join(base, "wineprefix")
    os.environ.update({
        "WINEPREFIX": prefix,
        "WINEDEBUG": "-all",
        # No Mono or Gecko: the prefix is made without asking for them.
        "WINEDLLOVERRIDES": "mscoree,mshtml=",
        "WINEARCH": "win64",
    })
    os.environ.pop("DISPLAY", None)
    # The prefix is made once per build folder; its first start takes a while.
    subprocess.run(["wine", "cmd", "/c", "exit"], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=cross_support.START_TIMEOUT)
    return prefix


def run(cmd, cwd=None, timeout=300):
    result = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            timeout=timeout)
    return result.returncode, result.stdout.decode("latin-1").replace("\r\n", "\n")


def check_zip(path, into):
    with zipfile.ZipFile(path) as z:
        names = set(z.namelist())
        console_support.check(names == ZIP_FILES, "the zip holds %s" % sorted(names))
        z.extractall(into)
    with open(os.path.join(into, "README.txt"), "rb") as f:
        console_support.check(b"\r\n" in f.read(), "README.txt should have Windows line ends")


def check_imports(pkg):
    """The programs load only the libraries every Windows has."""
    for program in ("tessaline.exe", "tessaline-tool.exe"):
        _, out = run(["x86_64-w64-mingw32-objdump", "-p", os.path.join(pkg, program)])
        dlls = {line.split(":", 1)[1].strip().lower() for line in out.splitlines()
                if "DLL Name:" in line}
        console_support.check(dlls and dlls <= SYSTEM_DLLS,
                              "%s loads %s" % (program, sorted(dlls - SYSTEM_DLLS) or "nothing"))


def check_bench(pkg, engine, tool):
    code, out = run(["wine", os.path.join(pkg, "tessaline-tool.exe"), "bench"], cwd=pkg)
    console_support.check(code == 0, "tessaline-tool.exe bench exited with %d" % code)
    nodes = cross_support.bench_nodes(out)
    console_support.check(nodes == CLASSIC_SIGNATURE,
                          "tessaline-tool.exe bench counted %s nodes, not %d" %
                          (nodes, CLASSIC_SIGNATURE))
    wine_nps = cross_support.bench_nps(out)
    _, native_out = run([tool, "bench"])
    print("  classic bench: %d nodes; %s nps under Wine, %s nps native" %
          (nodes, wine_nps, cross_support.bench_nps(native_out)))
    code, out = run(["wine", os.path.join(pkg, "tessaline.exe"), "bench"], cwd=pkg)
    _, native = run([engine, "bench"])
    console_support.check(code == 0 and cross_support.bench_nodes(out) ==
                          cross_support.bench_nodes(native),
                          "tessaline.exe bench said %r, the native engine %r" %
                          (out.strip(), native.strip()))
    print("  strong bench: %s (native: %s)" % (out.strip(), native.strip()))


def check_uci(pkg, engine, relay):
    native = cross_support.uci_session([engine], pkg, "\n")
    for name, cmd in (("a Linux pipe", ["wine", os.path.join(pkg, "tessaline.exe")]),
                      ("a Windows pipe", ["wine", relay, os.path.join(pkg, "tessaline.exe")])):
        counts = cross_support.uci_session(cmd, pkg, "\r\n")
        console_support.check(counts == native, "through %s the searches counted %s, the "
                              "native engine %s" % (name, counts, native))
        print("  UCI through %s: node counts as native, isready and stop during go infinite" %
              name)


def console_game(cmd, cwd):
    proc = subprocess.run(cmd, cwd=cwd, input=CONSOLE_INPUT.encode(), stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=120)
    return proc.stdout.decode("latin-1").replace("\r\n", "\n")


def check_console(pkg, engine, prefix, work):
    # Without a book (the program alone in its folder, an empty working
    # folder) the game is the same move for move as the native engine's.
    alone = os.path.join(work, "alone")
    play = os.path.join(work, "play")
    native_dir = os.path.join(work, "native")
    for folder in (alone, play, native_dir):
        os.mkdir(folder)
    shutil.copy(os.path.join(pkg, "tessaline.exe"), alone)
    wine_out = console_game(["wine", os.path.join(alone, "tessaline.exe")], play)
    native_out = console_game([engine], native_dir)
    console_support.check(wine_out == native_out, "the console game under Wine printed:\n%s\n"
                          "the native engine:\n%s" % (wine_out, native_out))
    console_support.check(os.path.isfile(os.path.join(play, "chess.txt")),
                          "no game record in the working folder")
    # From the unpacked zip the first move comes from the book beside the
    # program (at once, with no thinking shown), compiled into the user's
    # local application data folder.
    users = os.path.join(prefix, "drive_c", "users")
    homes = [n for n in os.listdir(users) if n != "Public"]
    console_support.check(len(homes) == 1, "Wine's users: %s" % homes)
    cache = os.path.join(users, homes[0], "AppData", "Local", "Tessaline")
    shutil.rmtree(cache, ignore_errors=True)
    book_out = console_game(["wine", os.path.join(pkg, "tessaline.exe")], play)
    console_support.check(re.match(r"g is 1\n1\. \.\.\. [a-h][1-8][a-h][1-8]\n", book_out),
                          "no book move:\n%s" % book_out[:300])
    compiled = [n for n in (os.listdir(cache) if os.path.isdir(cache) else [])
                if re.fullmatch(r"book-[0-9a-f]{16}\.w", n)]
    console_support.check(len(compiled) == 1, "no compiled book in %s" % cache)
    print("  console game: moves and thinking as native; the book played, compiled into %s" %
          os.path.relpath(cache, prefix))


def check_matches(source, engine, pkg, work):
    client, why = uci_match.build_client(source, os.path.join(os.path.dirname(engine),
                                                              "cutechess"))
    if client is None:
        cross_support.skip(why)
    if not uci_match.install_opponent():
        cross_support.skip("fairymax is not on this machine and could not be installed")
    failures = []
    for proto in ("uci", "xboard"):
        pgn = os.path.join(work, proto + ".pgn")
        log = os.path.join(work, proto + ".log")
        cmd = [client,
               "-engine", "name=Tessaline", "cmd=wine", "arg=" + os.path.join(pkg, "tessaline.exe"),
               "dir=" + pkg, "proto=" + proto, "timemargin=200"] + (
                   # Two threads and a larger table through UCI.
                   ["option.Threads=2", "option.Hash=64"] if proto == "uci" else []) + [
               "-engine", "name=Fairy-Max", "cmd=fairymax", "dir=" + work, "proto=xboard",
               "-each", "tc=6+0.1", "-games", "2", "-repeat", "-concurrency", "1",
               "-maxmoves", "120", "-pgnout", pgn, "-debug", "all"]
        with open(log, "w") as out:
            proc = subprocess.run(cmd, cwd=work, stdout=out, stderr=subprocess.STDOUT,
                                  timeout=600)
        games = uci_match.parse_pgn(pgn)
        if proc.returncode != 0:
            failures.append("%s: cutechess-cli exited with %d" % (proto, proc.returncode))
        if len(games) != 2:
            failures.append("%s: %d games of 2 in the PGN" % (proto, len(games)))
        for game in games:
            why = uci_match.bad_ending(game, "Tessaline")
            if why:
                failures.append("%s: %s" % (proto, why))
            print("  %s: %s - %s %s {%s}" % (proto, game["tags"].get("White"),
                                            game["tags"].get("Black"), game["tags"].get("Result"),
                                            game["ending"]))
        warnings = [line.strip() for line in open(log, errors="replace")
                    if uci_match.ENGINE_WARNING.search(line)]
        failures += ["%s: %s" % (proto, w) for w in warnings[:5]]
    console_support.check(not failures, "; ".join(failures) + " (files in %s)" % work)


def main():
    args = cross_support.arguments()
    engine, tool = args.engine, args.tool
    build_root = os.path.dirname(engine)
    cross_support.ensure(["x86_64-w64-mingw32-g++-posix", "wine"],
                         ["g++-mingw-w64-x86-64", "wine", "wine64"], build_root)
    started = time.monotonic()
    base = cross_support.build(args.source, build_root, "windows")
    print("  make windows: %.0f s" % (time.monotonic() - started))
    prefix = wine_environment(base)
    work = tempfile.mkdtemp(prefix="tess-wine-")
    try:
        pkg = os.path.join(work, "pkg")
        os.mkdir(pkg)
        check_zip(os.path.join(base, "windows", "tessaline-%s-windows-x86-64.zip" %
                               cross_support.version(args.source)), pkg)
        relay = os.path.join(work, "pipe_relay.exe")
        subprocess.run(["x86_64-w64-mingw32-g++-posix", "-static", "-O1", "-o", relay,
                        os.path.join(args.source, "tests", "e2e", "windows", "pipe_relay.cpp")],
                       check=True, timeout=300)
        check_imports(pkg)
        check_bench(pkg, engine, tool)
        check_uci(pkg, engine, relay)
        check_console(pkg, engine, prefix, work)
        check_matches(args.source, engine, pkg, work)
    except console_support.Failure as failure:
        print("FAIL:", failure)
        return 1
    shutil.rmtree(work, ignore_errors=True)
    print("the Windows build under Wine: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
