#!/usr/bin/env python3
"""Chess960 on the page in a real browser: headless Chromium, driven by
playwright-core, starts games from chosen start positions, castles by the
board's gestures in a game against the engine and on the analysis board,
reloads, and keeps screenshots of the desktop and a phone
(web/chess960.cjs says what it checks).

Builds the page with `make web`; installs emscripten, Node.js, npm and
Chromium when missing and run as root, else reports itself skipped (exit
code 77).
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_support  # noqa: E402


if __name__ == "__main__":
    sys.exit(web_support.page_test("chess960.cjs", "web_chess960"))
