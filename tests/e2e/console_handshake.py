#!/usr/bin/env python3
"""Start-up: the command line, the colour each handshake sequence gives, the
clock message, leaving during the handshake, the feature reply to protocol
version 2 and the depth limit."""
import os
import re

from console_support import (BLACK_TAGS, MOVE_LINE, THINKING_LINE, WHITE_TAGS, WorkDir,
                             arguments, check, run_cases, run_once)

ARGS = arguments()

# Handshake lines, then the end of input; the engine's colour shows in the
# record it writes when the input ends during the game.
COLOUR_CASES = [
    ("white\ngo\n", "white"),
    ("black\ngo\n", "black"),
    ("go\n", "white"),
    ("time 30000\n", "black"),
    ("white\ntime 30000\n", "black"),
    ("black\ntime 300\n", "white"),
    ("black\nwhitey\ngo\n", "black"),     # "whitey" is not "white"
    ("go \ntime 1\n", "black"),           # "go " is not "go"
    ("timeout\n", "black"),               # a "time" prefix ends the handshake
    ("new\nxboard\nwhite\ngo\n", "white"),
    ("black\r\ngo\r\n", "black"),         # "\r\n" line ends
]


def dash_argument_ends_at_once():
    # "--help" prints the usage first; every other "-" argument is silent.
    for argument in ("-x", "-h", "-", "--help"):
        work = WorkDir()
        try:
            out, err, code = run_once(ARGS.engine, work, b"go\nquit\n", [argument])
            if argument == "--help":
                check(out.startswith("Usage: tessaline") and "go perft N" in out and
                      (err, code) == ("", 0),
                      f"--help: expected the usage and status 0, got {out!r} {err!r} {code}")
            else:
                check((out, err, code) == ("", "", 0),
                      f"{argument}: expected silence and status 0, got {out!r} {err!r} {code}")
            check(not os.listdir(work.path), f"{argument}: files written")
        finally:
            work.cleanup()


def other_argument_is_ignored():
    work = WorkDir()
    try:
        out, err, code = run_once(ARGS.engine, work, b"level 40 5 0\nquit\n", ["x", "-y"])
        check((out, code) == ("hmmm. standard clock? ok..\n", 0),
              f"expected the handshake to run, got {out!r} {code}")
    finally:
        work.cleanup()


def colours_from_the_handshake():
    for lines, colour in COLOUR_CASES:
        work = WorkDir()
        try:
            out, err, code = run_once(ARGS.engine, work, lines.encode())
            check(code == 0 and err == "", f"{lines!r}: status {code}, stderr {err!r}")
            record = work.read("chess.txt")
            if colour == "white":
                check(out.startswith("g is 1\n"), f"{lines!r}: output starts {out[:40]!r}")
                check(re.fullmatch(re.escape(WHITE_TAGS) + r"1\. [a-h][1-8][a-h][1-8] \n", record),
                      f"{lines!r}: record {record!r}")
            else:
                check(out == "", f"{lines!r}: engine as Black printed {out!r}")
                check(record == BLACK_TAGS, f"{lines!r}: record {record!r}")
        finally:
            work.cleanup()


def leaving_during_the_handshake():
    for lines in (b"quit\n", b"white\nquit\ngo\n", b"quitting\n", b"", b"white\nblack\n",
                  b"level 0 2 12\n"):
        work = WorkDir()
        try:
            out, err, code = run_once(ARGS.engine, work, lines)
            check((out, err, code) == ("", "", 0), f"{lines!r}: got {out!r} {err!r} {code}")
            check(not work.exists("chess.txt"), f"{lines!r}: chess.txt written")
        finally:
            work.cleanup()


def standard_clock_message():
    cases = [
        (b"level 40 5 0\nquit\n", "hmmm. standard clock? ok..\n"),
        (b"level 60 30\nlevel 1 5\nquit\n", "hmmm. standard clock? ok..\n" * 2),
        (b"level 0 2 12\nquit\n", ""),
        (b"levelling\nquit\n", "hmmm. standard clock? ok..\n"),
        (b"level\nquit\n", "hmmm. standard clock? ok..\n"),
    ]
    for lines, expected in cases:
        work = WorkDir()
        try:
            out, err, code = run_once(ARGS.engine, work, lines)
            check((out, code) == (expected, 0), f"{lines!r}: got {out!r} {code}")
        finally:
            work.cleanup()


# Version 2 hands the process to the xboard front end, which answers at once.
FEATURE_REPLY = (
    'feature myname="Tessaline 0.90" ping=1 setboard=1 usermove=1 playother=1 analyze=1 time=1 '
    'colors=0 sigint=0 sigterm=0 reuse=1 san=0 draw=1 name=1 memory=1 smp=1 variants="normal,fischerandom"\n'
    'feature option="Book -check 1"\n'
    'feature option="Limit strength -check 0"\n'
    'feature option="Elo -spin 2450 800 2450"\n'
    'feature option="Search -combo Classic /// *Strong"\n'
    'feature option="EvalFile -file <built-in>"\n'
    'feature option="Evaluation -combo *Network /// Hand"\n'
    "feature done=1\n")


def protocol_version_two_gets_the_features():
    cases = [
        (b"xboard\nprotover 2\naccepted myname\nrejected nps\nquit\n", FEATURE_REPLY),
        # After the hand-over "level" is version 2's, which says nothing;
        # before it the start-up reads it as ever.
        (b"xboard\nprotover 2\nlevel 40 0:30 0\nquit\n", FEATURE_REPLY),
        (b"xboard\nlevel 40 0:30 0\nprotover 2\nping 3\nquit\n",
         "hmmm. standard clock? ok..\n" + FEATURE_REPLY + "pong 3\n"),
        (b"xboard\nprotover 1\nquit\n", ""),
        (b"xboard\nnew\nrandom\nlevel 40 5 0\npost\nhard\nquit\n",
         "hmmm. standard clock? ok..\n"),
    ]
    for lines, expected in cases:
        work = WorkDir()
        try:
            out, err, code = run_once(ARGS.engine, work, lines)
            check((out, err, code) == (expected, "", 0), f"{lines!r}: got {out!r} {err!r} {code}")
        finally:
            work.cleanup()


def depth_limit_holds_for_every_search():
    work = WorkDir()
    try:
        out, err, code = run_once(ARGS.engine, work, b"level 40 5\nsd 3\ngo\n")
        check(code == 0 and err == "", f"status {code}, stderr {err!r}")
        depths = [int(m.group(1)) for m in map(THINKING_LINE.fullmatch, out.splitlines()) if m]
        check(depths and max(depths) == 3, f"thinking depths {depths}")
        check(MOVE_LINE.search(out), f"no move in {out!r}")
    finally:
        work.cleanup()


run_cases([dash_argument_ends_at_once, other_argument_is_ignored, colours_from_the_handshake,
           leaving_during_the_handshake, standard_clock_message,
           protocol_version_two_gets_the_features, depth_limit_holds_for_every_search])
