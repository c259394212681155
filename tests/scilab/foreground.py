# Makes the process group of PID's first child the foreground of this terminal (see timeout.sh).
import os
import signal
import subprocess
import sys
import time

parent = sys.argv[1]
for _ in range(200):
    children = subprocess.run(["pgrep", "-P", parent], capture_output=True, text=True).stdout.split()
    if children:
        signal.signal(signal.SIGTTOU, signal.SIG_IGN)
        tty = os.open("/dev/tty", os.O_RDWR)
        os.tcsetpgrp(tty, os.getpgid(int(children[0])))
        sys.exit(0)
    time.sleep(0.05)
sys.exit("no child of %s" % parent)
