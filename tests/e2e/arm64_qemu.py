#!/usr/bin/env python3
"""The 64-bit ARM build under emulation: `make arm64` (the cross compiler and
qemu-user are installed when missing and the test runs as root), then, run
by qemu-aarch64:

- the programs are static aarch64 executables;
- `tessaline-tool bench` and `tessaline bench` count the native engine's
  nodes;
- a UCI session searches with the native node counts in both searches,
  answers `isready` and obeys `stop` during `go infinite`, and ends on `quit`.

Skipped (exit code 77) where the tools cannot be had.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

import console_support
import cross_support

CLASSIC_SIGNATURE = 6455616
EM_AARCH64 = 183
PT_INTERP = 3


def elf_facts(path):
    """(machine, has an interpreter) from an ELF file's headers."""
    with open(path, "rb") as f:
        data = f.read(1 << 16)
    console_support.check(data[:4] == b"\x7fELF" and data[4] == 2 and data[5] == 1,
                          "%s is not a 64-bit little-endian ELF file" % path)
    machine = struct.unpack_from("<H", data, 18)[0]
    phoff, = struct.unpack_from("<Q", data, 32)
    phentsize, phnum = struct.unpack_from("<HH", data, 54)
    kinds = [struct.unpack_from("<I", data, phoff + i * phentsize)[0] for i in range(phnum)]
    return machine, PT_INTERP in kinds


def run(cmd, cwd=None):
    result = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True, timeout=600)
    return result.returncode, result.stdout


def main():
    args = cross_support.arguments()
    engine, tool = args.engine, args.tool
    build_root = os.path.dirname(engine)
    cross_support.ensure(["aarch64-linux-gnu-g++", "qemu-aarch64"],
                         ["g++-aarch64-linux-gnu", "qemu-user"], build_root)
    started = time.monotonic()
    base = cross_support.build(args.source, build_root, "arm64")
    print("  make arm64: %.0f s" % (time.monotonic() - started))
    arm_engine = os.path.join(base, "arm64", "tessaline")
    arm_tool = os.path.join(base, "arm64", "tessaline-tool")
    work = tempfile.mkdtemp(prefix="tess-arm64-")
    try:
        for program in (arm_engine, arm_tool):
            machine, dynamic = elf_facts(program)
            console_support.check(machine == EM_AARCH64 and not dynamic,
                                  "%s: machine %d, %s" % (program, machine,
                                                          "dynamic" if dynamic else "static"))
        code, out = run(["qemu-aarch64", arm_tool, "bench"])
        nodes = cross_support.bench_nodes(out)
        console_support.check(code == 0 and nodes == CLASSIC_SIGNATURE,
                              "the ARM tool's bench counted %s nodes, not %d" %
                              (nodes, CLASSIC_SIGNATURE))
        _, native_out = run([tool, "bench"])
        print("  classic bench: %d nodes; %s nps emulated, %s nps native" %
              (nodes, cross_support.bench_nps(out), cross_support.bench_nps(native_out)))
        code, out = run(["qemu-aarch64", arm_engine, "bench"])
        _, native = run([engine, "bench"])
        console_support.check(code == 0 and cross_support.bench_nodes(out) ==
                              cross_support.bench_nodes(native),
                              "the ARM engine's bench said %r, the native engine's %r" %
                              (out.strip(), native.strip()))
        print("  strong bench: %s (native: %s)" % (out.strip(), native.strip()))
        shutil.copy(os.path.join(args.source, "book.txt"), work)
        expected = cross_support.uci_session([engine], work, "\n")
        counts = cross_support.uci_session(["qemu-aarch64", arm_engine], work, "\n")
        console_support.check(counts == expected, "the ARM engine's searches counted %s, the "
                              "native engine's %s" % (counts, expected))
        print("  UCI: node counts as native, isready and stop during go infinite")
    except console_support.Failure as failure:
        print("FAIL:", failure)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("the ARM build under qemu: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
