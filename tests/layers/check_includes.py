#!/usr/bin/env python3
"""Checks that the source folders include each other one way only.

The layers, lowest first: board < eval < book < search < strong < engine <
front ends (driver, and the UCI and xboard front ends beside it) and the
training commands (self-play data, tuning) beside them < tool. A
file may include headers of its own folder and of folders below it. Front
ends never include each other, and reach the search only through the
engine: above the engine (and in the strong search beside the classic one)
no file includes the classic search's inside (its worker and threads), only
its request, result and report types. The protocol front ends (UCI and
xboard) speak standard chess with the engine: they include none of the
designed board's headers but its input seam (the byte reader, whole lines of
text) and the version. src/main.cpp, the
program's entry, may include any front end but not the tool. Every
`#include "..."` line of src/ is checked; each one that breaks these rules
is reported, and the exit status is 1 if there is any.
"""
import argparse
import pathlib
import re
import sys

# Folder -> rank; folders of equal rank are siblings that may not include
# each other.
RANKS = {"board": 0, "eval": 1, "book": 2, "search": 3, "strong": 4, "engine": 5,
         "driver": 6, "uci": 6, "xboard": 6, "training": 6, "tool": 7}
# The program's entry sits above the front ends and below the tool.
MAIN_RANK = 6.5
# The search's inside: only the search itself and the engine include these.
SEARCH_INSIDE = {"search/worker.hpp", "search/threads.hpp", "search/search_side.hpp"}

# Front ends that see positions only through the strong search's board, and
# the designed board's headers they may still include.
STANDARD_FRONT_ENDS = {"uci", "xboard"}
BOARD_SEAM = {"board/bytereader.hpp", "board/linetext.hpp", "board/version.hpp"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def rank_of(folder):
    return RANKS.get(folder)


def check(src):
    problems = []
    counts = {"same folder": 0, "downwards": 0, "upwards": 0, "sideways": 0}
    files = sorted(p for p in src.rglob("*") if p.suffix in (".cpp", ".hpp", ".h"))
    for path in files:
        rel = path.relative_to(src)
        if len(rel.parts) == 1:
            if rel.name != "main.cpp":
                problems.append(f"{rel}: only main.cpp may sit at the top of src/")
                continue
            here, here_rank = "main", MAIN_RANK
        else:
            here = rel.parts[0]
            here_rank = rank_of(here)
            if here_rank is None:
                problems.append(f"{rel}: folder '{here}' is not one of the known layers")
                continue
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            parts = target.split("/")
            if len(parts) < 2:
                problems.append(f"{rel}:{number}: \"{target}\" names no folder")
                continue
            there = parts[0]
            there_rank = rank_of(there)
            if there_rank is None:
                problems.append(f"{rel}:{number}: \"{target}\" is in no known layer")
                continue
            if target in SEARCH_INSIDE and (here_rank > RANKS["engine"] or here == "strong"):
                problems.append(f"{rel}:{number}: \"{target}\" is the search's inside; "
                                f"{here} reaches the search through the engine")
            if here in STANDARD_FRONT_ENDS and there == "board" and target not in BOARD_SEAM:
                problems.append(f"{rel}:{number}: \"{target}\" is the designed board; "
                                f"{here} speaks standard chess through the engine")
            if there == here:
                counts["same folder"] += 1
            elif there_rank < here_rank:
                counts["downwards"] += 1
            elif there_rank == here_rank:
                counts["sideways"] += 1
                problems.append(f"{rel}:{number}: sideways include of \"{target}\" "
                                f"({here} and {there} sit beside each other)")
            else:
                counts["upwards"] += 1
                problems.append(f"{rel}:{number}: upward include of \"{target}\" "
                                f"({here} sits below {there})")
    return problems, counts


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", default=pathlib.Path(__file__).resolve().parents[2],
                        type=pathlib.Path, help="repository root")
    parser.add_argument("--summary", action="store_true", help="print the include counts")
    args = parser.parse_args()
    problems, counts = check(args.source / "src")
    if args.summary:
        for kind, n in counts.items():
            print(f"{kind}: {n}")
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) break the layering", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
