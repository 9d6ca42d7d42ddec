#!/usr/bin/env python3
"""The page in a real browser: headless Chromium, driven by playwright-core,
opens the built page from a local web server and plays a whole game against
the engine by clicking (web/play_game.cjs says what it checks). The last
screenshot is kept in this test's output folder.

Builds the page with `make web`; installs emscripten, Node.js, npm and
Chromium when missing and run as root, else reports itself skipped (exit
code 77).
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_support  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    parser.add_argument("--tool")
    parser.add_argument("--source", required=True)
    args = parser.parse_args()

    build_root = os.path.dirname(os.path.abspath(args.engine))
    web_support.ensure_tools(["emscripten", "nodejs", "npm", "chromium"], build_root)
    site, modules = web_support.build_page(args.source, build_root)
    output = os.path.join(build_root, "test-output", "web_page")
    os.makedirs(output, exist_ok=True)
    return 0 if web_support.run_page_driver("play_game.cjs", site, modules, output) == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
