#!/usr/bin/env python3
"""Test-only: runs a command with a pseudo-terminal as its standard input.

    with_terminal.py PROGRAM [ARGUMENTS...]

A Windows program under wine has a console only when wine is started from a
terminal, and without a display wine can make it no other way; a test that
types into a console (suite/reproduction_e2e_windows_test.cc) runs under
this. Standard output and error stay the caller's, so the test's report
reads as usual. Nothing is ever typed into the terminal: what the console
echoes there is read and dropped. Exits with the command's status.
"""

import os
import pty
import subprocess
import sys
import threading


def main():
    if len(sys.argv) < 2:
        sys.stderr.write("usage: with_terminal.py PROGRAM [ARGUMENTS...]\n")
        return 2
    master, slave = pty.openpty()
    try:
        # A session of its own, so that the terminal is the command's
        # controlling one.
        child = subprocess.Popen(sys.argv[1:], stdin=slave, start_new_session=True)
    finally:
        os.close(slave)

    def drain():
        while True:
            try:
                if not os.read(master, 65536):
                    return
            except OSError:
                # EIO once no process holds the terminal any more.
                return

    threading.Thread(target=drain, daemon=True).start()
    status = child.wait()
    os.close(master)
    return status if status >= 0 else 128 - status


if __name__ == "__main__":
    sys.exit(main())
