#!/usr/bin/env python3
"""The analysis board in a real browser: headless Chromium, driven by
playwright-core, opens the built page from a local web server and from its
folder, sets up a position and a game, and looks at the engine's lines and
the evaluation graph, on a desktop screen and a phone's
(web/study_board.cjs says what it checks). The screenshots are kept in this
test's output folder.

Builds the page with `make web`; installs emscripten, Node.js, npm and
Chromium when missing and run as root, else reports itself skipped (exit
code 77).
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_support  # noqa: E402


if __name__ == "__main__":
    sys.exit(web_support.page_test("study_board.cjs", "web_study"))
