#!/usr/bin/env python3
"""Debian packages the tests need: installed with apt-get when a test runs as
root and their programs are missing. A test that cannot have them reports
itself skipped (exit code 77)."""
import fcntl
import os
import shutil
import subprocess
import sys

SKIP = 77


def skip(reason):
    print("skipped: %s" % reason)
    sys.exit(SKIP)


def missing(programs):
    return [p for p in programs if not shutil.which(p)]


def install(programs, packages, lock_path=None):
    """Installs packages when any of programs is missing (as root, with
    apt-get: install, else update and install again); True when every one of
    programs is then there. Tests that run side by side and install share
    lock_path: one installs while the others wait."""
    if not missing(programs):
        return True
    if os.geteuid() != 0 or not shutil.which("apt-get"):
        return False
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    apt = ["apt-get", "-o", "DPkg::Lock::Timeout=900", "-y", "-q"]
    with open(lock_path or os.devnull, "w") as lock:
        if lock_path:
            fcntl.flock(lock, fcntl.LOCK_EX)
        for cmd in (apt + ["install"] + packages, apt + ["update"], apt + ["install"] + packages):
            if not missing(programs):
                break
            try:
                subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=1800)
            except (OSError, subprocess.TimeoutExpired):
                break
    return not missing(programs)


def ensure(programs, packages, lock_path):
    """install, or skip the test saying what it needs."""
    if install(programs, packages, lock_path):
        return
    if os.geteuid() != 0 or not shutil.which("apt-get"):
        skip("needs %s (as root: apt-get install %s)" %
             (", ".join(missing(programs)), " ".join(packages)))
    skip("could not install %s" % " ".join(packages))
