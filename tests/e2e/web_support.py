#!/usr/bin/env python3
"""The browser build for the web_*.py tests: emscripten, Node.js with npm and
(for the page's test) Chromium, installed from the machine's package registry
when they are missing and the test runs as root; then one build of the page
per test build folder, shared by the tests that run side by side.

A test that cannot have its tools says why and exits with 77 (skipped); a
build that fails is a failure.
"""
import argparse
import fcntl
import functools
import http.server
import os
import subprocess
import sys
import threading

import packages_support

TOOLS = {
    "emscripten": ["emcmake", "em++"],
    "nodejs": ["node"],
    "npm": ["npm"],
    "chromium": ["chromium"],
}
# Debian's emcc finds its JavaScript modules (acorn) only through NODE_PATH.
os.environ["NODE_PATH"] = os.pathsep.join(
    p for p in (os.environ.get("NODE_PATH"), "/usr/share/nodejs") if p)


def ensure_tools(packages, lock_dir):
    """Installs the Debian packages among packages whose programs are
    missing; skips the test when they cannot be had."""
    need = [p for p in packages if packages_support.missing(TOOLS[p])]
    if need:
        packages_support.ensure([t for p in need for t in TOOLS[p]], need,
                                os.path.join(lock_dir, "web-apt.lock"))


def build_page(source, build_root):
    """Builds the page with `make web` into build_root/web-test/web (once for
    all the tests of this build folder) and returns the folders of the page
    and of its npm packages."""
    base = os.path.join(build_root, "web-test")
    os.makedirs(base, exist_ok=True)
    site = os.path.join(base, "web")
    modules = os.path.join(base, "web-build", "npm", "node_modules")
    with open(os.path.join(base, "build.lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        result = subprocess.run(["make", "-C", source, "web", "BUILD=" + base],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if result.returncode != 0 or not os.path.isfile(os.path.join(site, "index.html")):
            print(result.stdout[-6000:])
            print("FAIL: make web did not write the page")
            sys.exit(1)
    return site, modules


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def run_page_driver(driver, site, modules, output):
    """Serves site from a local web server and runs the browser driver
    web/DRIVER with the page's address, the output folder and the page's
    index.html (to open from its folder); returns the driver's exit code."""
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(QuietHandler, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = "http://127.0.0.1:%d/index.html" % server.server_address[1]
    try:
        result = subprocess.run(
            ["node", os.path.join(os.path.dirname(os.path.abspath(__file__)), "web", driver),
             url, output, os.path.join(os.path.abspath(site), "index.html")],
            env=dict(os.environ, NODE_PATH=modules), timeout=1500)
    finally:
        server.shutdown()
    return result.returncode


def page_test(driver, name):
    """A browser test's whole run: its tools, the page, and the driver
    web/DRIVER, with screenshots kept in the test build's test-output/NAME;
    the exit status."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    parser.add_argument("--tool")
    parser.add_argument("--source", required=True)
    args = parser.parse_args()

    build_root = os.path.dirname(os.path.abspath(args.engine))
    ensure_tools(["emscripten", "nodejs", "npm", "chromium"], build_root)
    site, modules = build_page(args.source, build_root)
    output = os.path.join(build_root, "test-output", name)
    os.makedirs(output, exist_ok=True)
    return 0 if run_page_driver(driver, site, modules, output) == 0 else 1
