#!/usr/bin/env python3
"""Writes a file the way Claude Code writes ~/.claude.json, in a tight loop:
make the folder FILE.lock (waiting while it exists), read the file, write a
temporary file beside it, rename that over the file, remove the folder.

Usage: locking_writer.py FILE COUNT

Write number i puts "i, " right after the first '"theirs": [' in the file, so
that every write that survives shows there. Exits 0 after COUNT writes, 2 when
the lock stays taken for a minute (its holder hung).
"""

import os
import sys
import time

MARK = '"theirs": ['
PATIENCE_SECONDS = 60
WORK_SECONDS = 0.001


def take(lock):
    deadline = time.monotonic() + PATIENCE_SECONDS
    while True:
        try:
            os.mkdir(lock)
            return
        except FileExistsError:
            if time.monotonic() > deadline:
                sys.exit(2)
            time.sleep(0.0002)


def main():
    path, count = sys.argv[1], int(sys.argv[2])
    lock = path + ".lock"
    temporary = "%s.tmp.%d" % (path, os.getpid())
    for i in range(count):
        take(lock)
        try:
            with open(path, encoding="utf-8") as f:
                text = f.read()
            at = text.index(MARK) + len(MARK)
            with open(temporary, "w", encoding="utf-8") as f:
                f.write(text[:at] + "%d, " % i + text[at:])
            os.rename(temporary, path)
        finally:
            os.rmdir(lock)
        # A program does some work between its writes: 1 ms here, spent
        # busy, as so short a sleep oversleeps by milliseconds on a loaded
        # machine. Without any pause nobody else would find the lock free.
        until = time.perf_counter() + WORK_SECONDS
        while time.perf_counter() < until:
            pass


if __name__ == "__main__":
    main()
