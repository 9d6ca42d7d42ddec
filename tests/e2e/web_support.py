#!/usr/bin/env python3
"""The browser build for the web_*.py tests: emscripten, Node.js with npm and
(for the page's test) Chromium, installed from the machine's package registry
when they are missing and the test runs as root; then one build of the page
per test build folder, shared by the tests that run side by side.

A test that cannot have its tools says why and exits with 77 (skipped); a
build that fails is a failure.
"""
import fcntl
import functools
import http.server
import os
import shutil
import subprocess
import sys
import threading

SKIP = 77
TOOLS = {
    "emscripten": ["emcmake", "em++"],
    "nodejs": ["node"],
    "npm": ["npm"],
    "chromium": ["chromium"],
}
# Debian's emcc finds its JavaScript modules (acorn) only through NODE_PATH.
os.environ["NODE_PATH"] = os.pathsep.join(
    p for p in (os.environ.get("NODE_PATH"), "/usr/share/nodejs") if p)


def missing(packages):
    return [p for p in packages if not all(shutil.which(t) for t in TOOLS[p])]


def ensure_tools(packages, lock_dir):
    """Installs the Debian packages among packages whose programs are
    missing; exits with SKIP when they cannot be had."""
    need = missing(packages)
    if not need:
        return
    if os.geteuid() != 0 or not shutil.which("apt-get"):
        skip("needs %s (install as root: apt-get install %s)" % (", ".join(need), " ".join(need)))
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    apt = ["apt-get", "-o", "DPkg::Lock::Timeout=900", "-y", "-q"]
    # The web tests run side by side: one installs while the other waits.
    with open(os.path.join(lock_dir, "web-apt.lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        for cmd in (apt + ["install"] + need, apt + ["update"], apt + ["install"] + need):
            if not missing(need):
                break
            try:
                subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=1800)
            except (OSError, subprocess.TimeoutExpired):
                break
    still = missing(need)
    if still:
        skip("could not install %s" % ", ".join(still))


def skip(reason):
    print("skipped: %s" % reason)
    sys.exit(SKIP)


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
