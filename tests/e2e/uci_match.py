#!/usr/bin/env python3
"""Plays the UCI front end against another engine under a real match program.

Builds cutechess-cli once into the build tree (from the source kept in
tests/clients/), installs the opponent, Fairy-Max, from the machine's package
registry when it is missing and the test runs as root, then plays a few games
at a bullet control and a few at 40 moves in 20 seconds (pondering on), with
two search threads and a 64 MiB table at the bullet control. Fails on the
engine's loss on time, illegal move, stall, crash or disconnect (one of the
opponent's is only reported), and prints the results and the time each engine used per move. When the client cannot be
built or the opponent cannot be had, the test says so and is reported as
skipped (exit code 77).
"""
import argparse
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile

import packages_support

SKIP = 77
ENGINE = "Tessaline"
OPPONENT = "Fairy-Max"

# Each control: its name, the cutechess time control, extra options for our
# engine, and the adjudication that keeps the games short. The bullet games
# run to their natural end so that the clock gets low; the slower games are cut
# after move 100, and a side far behind or a dead-level ending is adjudicated,
# once the game has crossed the first time control at move 40.
CONTROLS = [
    {"name": "bullet", "tc": "10+0.1", "games": 4, "ponder": False,
     "options": ["option.Threads=2", "option.Hash=64"],
     "adjudicate": ["-maxmoves", "150"], "seconds_per_game": 60},
    {"name": "40/20", "tc": "40/20", "games": 2, "ponder": True,
     "adjudicate": ["-draw", "movenumber=50", "movecount=10", "score=10",
                    "-resign", "movecount=5", "score=900", "-maxmoves", "100"],
     "seconds_per_game": 240},
]

NORMAL_TERMINATIONS = {"", "adjudication"}
# How cutechess closes a game that was not played out to its end.
BAD_ENDING = re.compile(r"loses on time|illegal move|disconnects|connection stalls|"
                        r"invalid result claim|No result|Result error", re.IGNORECASE)


def bad_ending(game, engine):
    """Says why a game's ending counts against engine, or None.

    cutechess names the side at fault ("Black loses on time", "White makes an
    illegal move"); a fault of the opponent's, such as a forfeit on a loaded
    machine, says nothing about this engine and is only reported.
    """
    tags = game["tags"]
    result = tags.get("Result", "?")
    termination = tags.get("Termination", "")
    ending = game["ending"]
    if (result in ("1-0", "0-1", "1/2-1/2") and termination in NORMAL_TERMINATIONS
            and not BAD_ENDING.search(ending)):
        return None
    blamed = re.match(r"(White|Black)\b", ending)
    if blamed and result in ("1-0", "0-1"):
        side = tags.get(blamed.group(1), "?")
        if side != engine:
            print("  (the opponent's fault, not counted: %s {%s})" % (result, ending))
            return None
    return "%s {%s}" % (result, ending or termination)


# cutechess's warnings that point at a misbehaving engine.
ENGINE_WARNING = re.compile(r"Illegal PV move|Unexpected move|Premature bestmove|"
                            r"Invalid UCI option|no response to ping|not started in time|"
                            r"Writing to engine|tried to make a move|result claim|"
                            r"doesn't have option|Invalid value", re.IGNORECASE)

# Debian installs the opponent under /usr/games.
os.environ["PATH"] = os.environ.get("PATH", "") + os.pathsep + "/usr/games"


def build_client(source, dest):
    """Builds cutechess-cli into dest (once) and returns its path, or None with a reason."""
    script = os.path.join(source, "tests", "clients", "build-cutechess.sh")
    try:
        proc = subprocess.run([script, dest], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              text=True, timeout=3600)
    except (OSError, subprocess.TimeoutExpired) as e:
        return None, "the build script could not run: %s" % e
    lines = proc.stdout.strip().splitlines()
    path = lines[-1] if lines else ""
    if proc.returncode != 0 or not os.access(path, os.X_OK):
        why = proc.stderr.strip().splitlines()
        return None, "cutechess-cli could not be built (exit %d): %s" % (
            proc.returncode, why[-1] if why else "no message")
    return path, None


def have_opponent():
    return shutil.which("fairymax") is not None


def install_opponent():
    return packages_support.install(["fairymax"], ["fairymax"])


def run_match(client, engine, engine_dir, work, control):
    """Plays one control's games; returns (PGN path, log path, finished in time)."""
    tag = control["name"].replace("/", "-")
    pgn = os.path.join(work, tag + ".pgn")
    log = os.path.join(work, tag + ".log")
    ours = ["-engine", "name=" + ENGINE, "cmd=" + engine, "dir=" + engine_dir, "proto=uci"]
    if control["ponder"]:
        ours.append("ponder")
    ours += control.get("options", [])
    cmd = ([client] + ours +
           ["-engine", "name=" + OPPONENT, "cmd=fairymax", "dir=" + work, "proto=xboard",
            "-each", "tc=" + control["tc"],
            "-games", str(control["games"]), "-repeat", "-concurrency", "1",
            "-event", "UCI match " + control["name"],
            # The default PGN keeps a comment per move with the time it took.
            # This client wants a value after "-debug" ("all" also sends the
            # engines "debug on"); the log then holds every line both ways.
            "-pgnout", pgn, "-debug", "all"] + control["adjudicate"])
    timeout = control["games"] * control["seconds_per_game"] + 120
    with open(log, "w") as out:
        proc = subprocess.Popen(cmd, cwd=work, stdout=out, stderr=subprocess.STDOUT,
                                start_new_session=True)
        try:
            proc.wait(timeout=timeout)
            return pgn, log, True
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
            return pgn, log, False


def split_last_comment(comment):
    """cutechess appends how the game ended to the last move's comment:
    "+M1/3 0.21s, White mates". Returns (the move's own comment, the ending)."""
    head, sep, tail = comment.partition(", ")
    if sep and (head == "book" or re.fullmatch(r"\S*\d(?:\.\d+)?s", head.split(" ")[-1])):
        return head, tail
    return "", comment


def parse_pgn(path):
    """The games of a PGN file: tags, how each ended, and each move's comment."""
    if not os.path.exists(path):
        return []
    text = open(path, errors="replace").read()
    games = []
    for chunk in re.split(r"\n(?=\[Event )", text.strip()):
        tags = dict(re.findall(r'^\[(\w+) "([^"]*)"\]', chunk, re.MULTILINE))
        if not tags:
            continue
        body = re.sub(r"^\[.*\]\s*$", "", chunk, flags=re.MULTILINE)
        moves = []  # [SAN, comment]; the comment is empty when the engine said
        ending = ""  # nothing and moved in under half a second (a book move)
        for comment, result, word in re.findall(
                r"\{([^}]*)\}|(1-0|0-1|1/2-1/2|\*)|(\S+)", body):
            if result:
                break
            if word and not re.fullmatch(r"\d+\.+", word):
                moves.append([word, ""])
            elif comment:
                if moves:
                    moves[-1][1] = comment
                else:
                    ending = comment
        if moves:
            moves[-1][1], ending = split_last_comment(moves[-1][1])
        games.append({"tags": tags, "moves": moves, "ending": ending})
    return games


def move_seconds(comment):
    """Seconds a move took, from a comment such as "+0.35/8 0.52s"; None when unknown."""
    m = re.search(r"(\d+(?:\.\d+)?)s$", comment.strip())
    return float(m.group(1)) if m else None


def engine_timings(log):
    """Reads our engine's side of the client's log: the milliseconds each move
    took (from the "go", or from the "ponderhit" of a ponder that hit, to the
    "bestmove"; a ponder ended by "stop" is no move) and, per game, the
    smallest clock of its own it was given at a "go"."""
    line_re = re.compile(r"^(\d+) ([<>])%s\(\d+\): (.*)$" % re.escape(ENGINE))
    took, lows = [], []
    moves_played, start, low = 0, None, None
    for line in open(log, errors="replace"):
        if line.startswith("Started game"):
            if low is not None:
                lows.append(low)
            low, start = None, None
            continue
        m = line_re.match(line.rstrip("\n"))
        if not m:
            continue
        ms, way, words = int(m.group(1)), m.group(2), m.group(3).split()
        if not words:
            continue
        if way == ">" and words[0] == "position":
            moves_played = len(words) - words.index("moves") - 1 if "moves" in words else 0
        elif way == ">" and words[0] == "go":
            start = None if "ponder" in words else ms
            key = "wtime" if moves_played % 2 == 0 else "btime"
            if key in words and "ponder" not in words:
                left = int(words[words.index(key) + 1])
                low = left if low is None else min(low, left)
        elif way == ">" and words[0] == "ponderhit":
            start = ms
        elif way == "<" and words[0] == "bestmove":
            # After a ponder that missed, "stop" brings a best move that is
            # not played: no "go" or "ponderhit" started it.
            if start is not None:
                took.append(ms - start)
            start = None
    if low is not None:
        lows.append(low)
    return took, lows


def describe(seconds):
    return "mean %.3fs, median %.3fs, max %.3fs, total %.1fs" % (
        statistics.mean(seconds), statistics.median(seconds), max(seconds), sum(seconds))


def summarise(control, games, log):
    """Prints one control's games and timings; returns the list of failures."""
    failures = []
    print("== %s (tc=%s%s) ==" % (control["name"], control["tc"],
                                   ", pondering" if control["ponder"] else ""))
    times = {ENGINE: [], OPPONENT: []}
    silent = {ENGINE: 0, OPPONENT: 0}
    for i, game in enumerate(games, 1):
        tags = game["tags"]
        white, black = tags.get("White", "?"), tags.get("Black", "?")
        result = tags.get("Result", "?")
        termination = tags.get("Termination", "")
        print("game %d: %s - %s  %s  {%s}  %d plies%s" % (
            i, white, black, result, game["ending"], len(game["moves"]),
            ("  [" + termination + "]") if termination else ""))
        fault = bad_ending(game, ENGINE)
        if fault:
            failures.append("%s game %d ended badly: %s" % (control["name"], i, fault))
        for ply, (_san, comment) in enumerate(game["moves"]):
            player = white if ply % 2 == 0 else black
            if player not in times:
                continue
            seconds = move_seconds(comment)
            if seconds is None:
                silent[player] += 1
            else:
                times[player].append(seconds)
    # cutechess's own measure, as written into the PGN.
    for player in (ENGINE, OPPONENT):
        t = times[player]
        print("  %-10s PGN: %3d timed moves%s; %d without a comment (no search output and "
              "under 0.5 s)" % (player, len(t), (": " + describe(t)) if t else "",
                                silent[player]))
    took, lows = engine_timings(log)
    if took:
        seconds = [ms / 1000 for ms in took]
        print("  %-10s log: %3d moves, go/ponderhit to bestmove: %s; %d under 10 ms" % (
            ENGINE, len(seconds), describe(seconds), sum(1 for ms in took if ms < 10)))
    if lows:
        print("  %-10s lowest clock of its own at a go, per game: %s" % (
            ENGINE, ", ".join("%.2fs" % (ms / 1000) for ms in lows)))
    score = ""
    warnings = {}  # each warning about our engine, with how often it came
    lines = open(log, errors="replace").read().splitlines()
    for i, line in enumerate(lines):
        if line.startswith("Score of"):
            score = line.strip()
        if ENGINE_WARNING.search(line) and ENGINE in line:
            # An illegal PV move is followed by the PV that led to it.
            if i + 1 < len(lines) and lines[i + 1].startswith("Warning: PV:"):
                line += " (" + lines[i + 1][len("Warning: "):].strip() + ")"
            warnings[line.strip()] = warnings.get(line.strip(), 0) + 1
    if score:
        print("  " + score)
    for warning, count in warnings.items():
        failures.append("%s: cutechess warns%s: %s" % (
            control["name"], (" %d times" % count) if count > 1 else "", warning))
    if len(games) != control["games"]:
        failures.append("%s: expected %d games, the PGN holds %d" % (
            control["name"], control["games"], len(games)))
    return failures


def match_arguments(keep_help):
    ap = argparse.ArgumentParser()
    ap.add_argument("--engine", required=True)
    ap.add_argument("--tool")
    ap.add_argument("--source", required=True)
    ap.add_argument("--keep", action="store_true", help=keep_help)
    return ap.parse_args()


def match_setup(args, prefix):
    """The client (built once, beside the engine in its build tree), the
    engine's path, a work folder and the engine's folder in it with the book;
    None, after saying why, when the match cannot be played here."""
    engine = os.path.abspath(args.engine)
    client, why = build_client(args.source, os.path.join(os.path.dirname(engine), "cutechess"))
    if client is None:
        print("SKIPPED:", why)
        return None
    if not install_opponent():
        print("SKIPPED: fairymax is not on this machine and could not be installed "
              "from the package registry")
        return None
    work = tempfile.mkdtemp(prefix=prefix)
    engine_dir = os.path.join(work, "engine")
    os.mkdir(engine_dir)
    shutil.copy(os.path.join(args.source, "book.txt"), engine_dir)
    return client, engine, work, engine_dir


def finish_match(failures, work, keep, title, files):
    """Prints the failures (where files are kept for a look) or that title
    passed; the exit status."""
    if failures:
        for f in failures[:20]:
            print("FAIL:", f)
        if len(failures) > 20:
            print("... and %d more" % (len(failures) - 20))
        print(files, "are in", work)
        return 1
    print(title + ": passed")
    if keep:
        print("files kept in", work)
    else:
        shutil.rmtree(work, ignore_errors=True)
    return 0


def main():
    args = match_arguments("keep the PGN files and the logs")
    setup = match_setup(args, "tess-uci-match-")
    if setup is None:
        return SKIP
    client, engine, work, engine_dir = setup

    failures = []
    for control in CONTROLS:
        pgn, log, finished = run_match(client, engine, engine_dir, work, control)
        if not finished:
            failures.append("%s: the match did not finish in time (a stall?)" % control["name"])
        games = parse_pgn(pgn)
        failures += summarise(control, games, log)
        if not games:
            break  # the engine never got going: the other controls would only wait again

    return finish_match(failures, work, args.keep, "UCI match",
                        "PGN files and cutechess logs (with the engines' input and output)")


if __name__ == "__main__":
    sys.exit(main())
