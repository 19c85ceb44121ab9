# Runs COMMAND with its standard output on a pseudo-terminal and copies all it writes there to this
# standard output; its standard error stays this one's, and its exit status (128 + the signal, if
# one ended it) is this one's. The terminal's one change to what is written, a line feed made a
# carriage return and a line feed, leaves any other byte as it is.
# Usage: python3 on_terminal.py COMMAND [ARGUMENT...]
import os
import subprocess
import sys

controller, terminal = os.openpty()
child = subprocess.Popen(sys.argv[1:], stdout=terminal)
os.close(terminal)
while True:
    try:
        data = os.read(controller, 65536)
    except OSError:  # EIO: the terminal's last writer has gone
        break
    if not data:
        break
    sys.stdout.buffer.write(data)
status = child.wait()
sys.exit(status if status >= 0 else 128 - status)
