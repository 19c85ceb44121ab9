# Runs COMMAND with its standard output on a pseudo-terminal (terminal), or on a pipe that does not
# block (O_NONBLOCK) whose reader reads nothing for its first 1.5 s (stalled-pipe), and copies all it
# writes there to this standard output; its standard error stays this one's, and its exit status
# (128 + the signal, if one ended it) is this one's. The terminal's one change to what is written, a
# line feed made a carriage return and a line feed, leaves any other byte as it is.
# Usage: python3 output_of.py terminal|stalled-pipe COMMAND [ARGUMENT...]
import fcntl
import os
import subprocess
import sys
import time

kind, command = sys.argv[1], sys.argv[2:]
if kind == "terminal":
    reader, writer = os.openpty()
else:
    reader, writer = os.pipe()
    fcntl.fcntl(writer, fcntl.F_SETFL, fcntl.fcntl(writer, fcntl.F_GETFL) | os.O_NONBLOCK)
child = subprocess.Popen(command, stdout=writer)
os.close(writer)
if kind == "stalled-pipe":
    time.sleep(1.5)
while True:
    try:
        data = os.read(reader, 65536)
    except OSError:  # EIO: the terminal's last writer has gone
        break
    if not data:
        break
    sys.stdout.buffer.write(data)
status = child.wait()
sys.exit(status if status >= 0 else 128 - status)
