#!/usr/bin/env python3
"""The page's levels in a real browser: headless Chromium, driven by
playwright-core, compares the levels the page offers with the engine's own
UCI_Elo range and plays a whole game at the top of it, above 2000 when the
engine goes there (web/levels.cjs says what it checks). The screenshot is
kept in this test's output folder.

Builds the page with `make web`; installs emscripten, Node.js, npm and
Chromium when missing and run as root, else reports itself skipped (exit
code 77).
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_support  # noqa: E402


if __name__ == "__main__":
    sys.exit(web_support.page_test("levels.cjs", "web_levels"))
