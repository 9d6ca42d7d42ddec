#!/usr/bin/env python3
"""The page in a real browser: headless Chromium, driven by playwright-core,
opens the built page from a local web server and plays a whole game against
the engine by clicking (web/play_game.cjs says what it checks). The last
screenshot is kept in this test's output folder.

Builds the page with `make web`; installs emscripten, Node.js, npm and
Chromium when missing and run as root, else reports itself skipped (exit
code 77).
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_support  # noqa: E402


if __name__ == "__main__":
    sys.exit(web_support.page_test("play_game.cjs", "web_page"))
