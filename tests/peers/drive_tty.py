#!/usr/bin/env python3
"""Runs a program on a pseudo-terminal and types into it on request, so tests
can drive an interactive terminal program (the Claude Code CLI) as a person
at a terminal would, at the moments the test chooses.

Usage: drive_tty.py INBOX -- PROGRAM [ARG...]

The test writes a file INBOX/N (N = 1, 2, ...) holding text to type; the
driver types it, then a carriage return, and removes the file. A file whose
text is "\\x1b" sends the Escape key alone. The driver keeps reading the
program's output (so it never blocks), writes it to INBOX/screen, and ends
when the program does or after --lifetime seconds (default 120).
"""

import os
import pty
import select
import signal
import sys
import time


def main():
    args = sys.argv[1:]
    lifetime = 120.0
    if args and args[0] == "--lifetime":
        lifetime = float(args[1])
        args = args[2:]
    inbox = args[0]
    argv = args[args.index("--") + 1:]
    pid, fd = pty.fork()
    if pid == 0:
        os.execvp(argv[0], argv)
    screen = open(os.path.join(inbox, "screen"), "wb")
    end = time.time() + lifetime
    n = 1
    while time.time() < end:
        ready, _, _ = select.select([fd], [], [], 0.05)
        if ready:
            try:
                data = os.read(fd, 65536)
            except OSError:
                break
            if not data:
                break
            screen.write(data)
            screen.flush()
        path = os.path.join(inbox, str(n))
        if os.path.exists(path):
            with open(path) as f:
                text = f.read()
            # The terminal program reads typed text and the Enter key apart.
            os.write(fd, text.encode())
            if text != "\x1b":
                time.sleep(0.3)
                os.write(fd, b"\r")
            os.remove(path)
            n += 1
        done, _ = os.waitpid(pid, os.WNOHANG)
        if done:
            return 0
    try:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
    except OSError:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
