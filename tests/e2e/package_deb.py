#!/usr/bin/env python3
"""Builds the Debian package from the build tree, unpacks it with dpkg-deb -x
into a temporary folder and runs the programs from there.

Reported as skipped (exit code 77) when cpack or dpkg-deb is not on the
machine.
"""
import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile

from installed_support import check_installed

SKIP = 77


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--engine", required=True)
    ap.add_argument("--tool")
    ap.add_argument("--source")
    args = ap.parse_args()
    build = os.path.dirname(os.path.abspath(args.engine))
    config = os.path.join(build, "CPackConfig.cmake")
    if not shutil.which("cpack") or not shutil.which("dpkg-deb") or not os.path.exists(config):
        print("SKIPPED: cpack or dpkg-deb is not on this machine")
        return SKIP
    failures = []
    with tempfile.TemporaryDirectory() as out:
        made = subprocess.run(["cpack", "-G", "DEB", "--config", config, "-B", out],
                              capture_output=True, text=True, timeout=600)
        debs = glob.glob(os.path.join(out, "*.deb"))
        if made.returncode != 0 or len(debs) != 1:
            print("FAIL: cpack made %r:\n%s%s" % (debs, made.stdout, made.stderr))
            return 1
        info = subprocess.run(["dpkg-deb", "-f", debs[0], "Package", "Version", "Depends",
                               "Section"], capture_output=True, text=True, check=True).stdout
        fields = dict(line.split(": ", 1) for line in info.splitlines() if ": " in line)
        if fields.get("Package") != "tessaline" or fields.get("Version") != "0.90":
            failures.append("package fields %r" % fields)
        depends = fields.get("Depends", "")
        for library in ("libc6", "libstdc++6"):
            if library not in depends:
                failures.append("Depends lacks %s: %r" % (library, depends))
        root = os.path.join(out, "root")
        subprocess.run(["dpkg-deb", "-x", debs[0], root], check=True)
        check_installed(root, "/usr", failures)
        print(os.path.basename(debs[0]), fields)
    for f in failures:
        print("FAIL:", f)
    print("package check:", "failed" if failures else "passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
