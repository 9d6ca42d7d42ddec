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
import functools
import http.server
import os
import subprocess
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_support  # noqa: E402


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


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

    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(QuietHandler, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = "http://127.0.0.1:%d/index.html" % server.server_address[1]
    try:
        result = subprocess.run(
            ["node", os.path.join(os.path.dirname(os.path.abspath(__file__)), "web", "play_game.cjs"),
             url, output, os.path.join(os.path.abspath(site), "index.html")],
            env=dict(os.environ, NODE_PATH=modules), timeout=900)
    finally:
        server.shutdown()
    return 0 if result.returncode == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
