#!/usr/bin/env python3
"""Installs the built programs into a temporary prefix and runs them there: the
engine started from an empty folder plays from the installed book."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

from installed_support import check_installed


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--engine", required=True)
    ap.add_argument("--tool", required=True)
    ap.add_argument("--source", required=True)
    args = ap.parse_args()
    build = os.path.dirname(os.path.abspath(args.engine))
    failures = []
    with tempfile.TemporaryDirectory() as prefix:
        subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        check_installed("", prefix, failures)
        engine = os.path.join(prefix, "bin", "tessaline")
        with tempfile.TemporaryDirectory() as work:
            run = subprocess.run([engine], input=b"quit\n", cwd=work, capture_output=True,
                                 timeout=30)
            if run.returncode != 0 or run.stdout or os.path.exists(os.path.join(work, "chess.txt")):
                failures.append("installed tessaline did not answer quit quietly: %r" % (run,))
        pages = [os.path.join(prefix, "share", "man", "man6", "tessaline.6"),
                 os.path.join(prefix, "share", "man", "man1", "tessaline-tool.1")]
        if shutil.which("groff"):
            for page in pages:
                r = subprocess.run(["groff", "-ww", "-z", "-man", page], capture_output=True,
                                   text=True)
                if r.returncode != 0 or r.stderr.strip():
                    failures.append("groff warns about %s: %s" % (page, r.stderr))
        else:
            print("groff is not on this machine: manual pages installed but not rendered")
    for f in failures:
        print("FAIL:", f)
    print("install check:", "failed" if failures else "passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
