#!/usr/bin/env python3
"""Thinking on the user's time: the guessed reply, the ponder hit, another
move, an illegal move, and "easy"."""
import os
import re
import time

from console_support import (BLACK_REPLIES, THINKING_LINE, WHITE_TAGS, Engine, Failure, WorkDir,
                             arguments, check, engine_move, prompt, reply, run_cases)

ARGS = arguments()


def start_white(work, *lines):
    engine = Engine(ARGS.engine, work)
    for line in lines:
        engine.send(line)
    engine.send("go")
    return engine


def guess_after_the_move(engine):
    """The prompt after an engine move that shows a guess: "Assumed X", an
    empty line, then the prompt naming X. Answers moves without a guess
    until one comes; returns the guess and the moves played meanwhile."""
    played = []
    for _ in range(6):
        assumed, shown, before = prompt(engine)
        if assumed is not None:
            check(before[-2:] == [f"Assumed {assumed}", ""] and shown == assumed,
                  f"prompt lines {before[-3:]!r} / {shown!r}")
            return assumed, played
        check(shown == "?", f"prompt without a guess names {shown!r}")
        for move in BLACK_REPLIES:
            engine.send(move)
            match, _ = engine.expect(r"Tess says: Illegal!!|g is \d+")
            if match.group(0) != "Tess says: Illegal!!":
                played.append(move)
                break
        engine_move(engine)
    raise Failure("the engine never showed a guess")


def ponder_hit_keeps_the_search():
    """The guessed move, typed or given as an empty line, is answered without
    a "g is" line; the count of engine moves still rises by one per move."""
    work = WorkDir()
    engine = start_white(work, "level 40 1")
    try:
        engine.expect(r"g is 1")
        _, first, _ = engine_move(engine)
        guess, played = guess_after_the_move(engine)
        check(not played, "the first move already has a guess without a book")
        engine.send(guess)
        engine.expect(r"0 0 0 0 \?", forbid=r"Tess says: Illegal!!|g is \d+")
        number, second, _ = engine_move(engine, forbid=r"g is \d+|Tess says: Illegal!!")
        check(number == 2, f"second engine move numbered {number}")

        guess2, _ = guess_after_the_move(engine)
        engine.send("")
        engine.expect(re.escape(f"You're playing {guess2}? Ok.."))
        engine.expect(r"0 0 0 0 \?", forbid=r"g is \d+")
        number, third, _ = engine_move(engine, forbid=r"g is \d+|Tess says: Illegal!!")
        check(number == 3, f"third engine move numbered {number}")

        # A move other than the guess: a normal engine turn, counted on.
        answer, hit = reply(engine, BLACK_REPLIES, use_guess=False)
        check(not hit, "another move is no ponder hit")
        check(engine.transcript[-1] == "g is 4\n", f"turn line {engine.transcript[-1]!r}")
        number, fourth, _ = engine_move(engine)
        check(number == 4, f"fourth engine move numbered {number}")
        engine.send("exit")
        _, code = engine.finish()
        check(code == 0, f"status {code}")
        expected = (WHITE_TAGS + f"1. {first} {guess}\n2. {second} {guess2}\n"
                    f"3. {third} {answer}\n4. {fourth} \n")
        check(work.read("chess.txt") == expected,
              f"record {work.read('chess.txt')!r}, expected {expected!r}")
    finally:
        engine.kill()
        work.cleanup()


def illegal_and_other_lines_while_pondering():
    work = WorkDir()
    engine = start_white(work, "level 40 1")
    try:
        engine_move(engine)
        guess, _ = guess_after_the_move(engine)
        engine.send("a7a2")
        engine.expect(r"Tess says: Illegal!!", forbid=r"g is \d+")
        engine.send("e2e4")  # a move of the engine's side
        engine.expect(r"Tess says: Illegal!!", forbid=r"g is \d+")
        engine.send("help")
        _, before = engine.expect(r"current game into a file, \"chess.txt\", then exit",
                                  forbid=r"Tess says: Illegal!!|g is \d+")
        engine.send("undo ")  # not a take-back: a move attempt
        engine.expect(r"Tess says: Illegal!!", forbid=r"g is \d+|couldn't undo.*")
        engine.send(guess)
        engine.expect(r"0 0 0 0 \?", forbid=r"Tess says: Illegal!!|g is \d+")
        engine_move(engine, forbid=r"g is \d+")
    finally:
        engine.kill()
        work.cleanup()


def cpu_seconds(engine):
    """CPU time the engine process has used so far, or None without /proc."""
    try:
        with open(f"/proc/{engine.proc.pid}/stat") as handle:
            fields = handle.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def easy_reads_the_line_at_once():
    """With "easy" the search on the user's time goes straight to reading the
    user's line: while the user thinks, the engine uses no processor time."""
    work = WorkDir()
    engine = start_white(work, "easy", "level 40 1")
    try:
        engine_move(engine)
        guess, _ = guess_after_the_move(engine)
        before = cpu_seconds(engine)
        time.sleep(2.0)  # the user thinks
        after = cpu_seconds(engine)
        if before is not None:
            check(after - before < 0.5, f"{after - before:.2f} s of processor time while "
                  "the user was to move")
        engine.send(guess)
        engine.expect(r"0 0 0 0 \?", forbid=r"g is \d+")
        engine_move(engine, forbid=r"g is \d+")
    finally:
        engine.kill()
        work.cleanup()


def late_ponder_hit_plays_at_once():
    """A guess confirmed after more whole seconds than the move's time: the
    engine plays its best move so far without another iteration."""
    work = WorkDir()
    engine = start_white(work, "level 40 1")
    try:
        engine_move(engine)
        guess, _ = guess_after_the_move(engine)
        time.sleep(2.5)  # more than one whole second past the move's time
        engine.send(guess)
        engine.expect(r"0 0 0 0 \?", forbid=r"g is \d+")
        _, move, between = engine_move(engine, forbid=r"g is \d+")
        check(move is not None and between == [],
              f"lines between the hit and the move: {between!r}")
    finally:
        engine.kill()
        work.cleanup()


run_cases([ponder_hit_keeps_the_search, illegal_and_other_lines_while_pondering,
           easy_reads_the_line_at_once, late_ponder_hit_plays_at_once])
