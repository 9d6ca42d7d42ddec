"""An engine process driven line by line through pipes, in a folder of its
own: what the UCI and xboard session tests share."""
import os
import queue
import resource
import shutil
import subprocess
import tempfile
import threading

# Generous: the sanitizer build searches slowly and the machine is shared.
TIMEOUT = 90


class LineEngine:
    """One engine process in its own folder; output collected line by line."""

    def __init__(self, path, prefix, book=None, memory=None):
        self.dir = tempfile.mkdtemp(prefix=prefix)
        if book:
            shutil.copy(book, os.path.join(self.dir, "book.txt"))
        limit = None
        if memory:
            limit = lambda: resource.setrlimit(resource.RLIMIT_AS, (memory, memory))
        self.proc = subprocess.Popen([path], cwd=self.dir, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     preexec_fn=limit)
        self.lines = queue.Queue()
        threading.Thread(target=self._pump, daemon=True).start()

    def _pump(self):
        for raw in self.proc.stdout:
            self.lines.put(raw.decode("latin-1").rstrip("\n"))
        self.lines.put(None)

    def send(self, *lines):
        for line in lines:
            self.proc.stdin.write((line + "\n").encode("latin-1"))
        self.proc.stdin.flush()

    def next(self, timeout=TIMEOUT):
        try:
            line = self.lines.get(timeout=timeout)
        except queue.Empty:
            raise AssertionError("no output within %ss" % timeout)
        if line is None:
            raise AssertionError("the engine closed its output")
        return line

    def until(self, done, timeout=TIMEOUT):
        """Lines up to and including the first for which done holds."""
        seen = []
        while True:
            seen.append(self.next(timeout))
            if done(seen[-1]):
                return seen

    def close(self):
        """Sends "quit"; returns the exit status (None when it had to be killed)."""
        try:
            self.send("quit")
        except BrokenPipeError:
            pass
        try:
            code = self.proc.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            code = None
        shutil.rmtree(self.dir, ignore_errors=True)
        return code
