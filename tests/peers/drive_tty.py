#!/usr/bin/env python3
"""Runs a program on a pseudo-terminal and types into it on request, so tests
can drive an interactive terminal program (the Claude Code CLI) as a person
at a terminal would, at the moments the test chooses.

Usage: drive_tty.py INBOX -- PROGRAM [ARG...]

The test writes a file INBOX/N (N = 1, 2, ...) holding text to type; the
driver types it, waits until the program shows it (as a person looks before
pressing Enter: a busy program may still be starting), then types a carriage
return, and removes the file. A file whose
text is "\\x1b" sends the Escape key alone. The driver keeps reading the
program's output (so it never blocks), writes it to INBOX/screen, and ends
when the program does or after --lifetime seconds (default 120).
"""

import os
import pty
import re
import select
import signal
import sys
import time

ESCAPES = re.compile(rb"\x1b(\[[0-9;?<>=]*[ -/]*[@-~]|\][^\x07\x1b]*(\x07|\x1b\\)|.)")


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

    def pump(timeout):
        """Copies what the program wrote to the screen file; None at its end."""
        ready, _, _ = select.select([fd], [], [], timeout)
        if not ready:
            return b""
        try:
            data = os.read(fd, 65536)
        except OSError:
            return None
        if not data:
            return None
        screen.write(data)
        screen.flush()
        return data

    n = 1
    while time.time() < end:
        if pump(0.05) is None:
            break
        path = os.path.join(inbox, str(n))
        if os.path.exists(path):
            with open(path) as f:
                text = f.read()
            os.write(fd, text.encode())
            if text != "\x1b":
                # Enter only once the text is on the screen: text and Enter
                # read in one go, or typed before the program takes input,
                # is not the prompt the test meant.
                # Compared without blanks: a program may draw a blank as a
                # cursor move.
                shown = b""
                wanted = b"".join(text.encode().split(b"\n")[-1].split())
                deadline = time.time() + 20
                while wanted and time.time() < deadline:
                    data = pump(0.05)
                    if data is None:
                        break
                    shown += data
                    if wanted in b"".join(ESCAPES.sub(b"", shown).split()):
                        break
                # The terminal program reads typed text and the Enter key apart.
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
