#!/usr/bin/env python3
"""Makes (`create`) and throws away (`remove`) the Wine prefix that modscan's Wine tests share in
one test run. Environment: WINEPREFIX."""
import os
import shutil
import subprocess
import sys

from winelab import wine_env

# The first boot of a prefix takes most of a minute on a slow machine.
BOOT_SECONDS = 150


def main(action):
    prefix = os.environ["WINEPREFIX"]
    env = wine_env(None)
    subprocess.run(["wineserver", "-k"], env=env, timeout=30,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shutil.rmtree(prefix, ignore_errors=True)
    if action == "create":
        os.makedirs(os.path.dirname(prefix), exist_ok=True)
        subprocess.run(["wineboot", "-i"], env=env, timeout=BOOT_SECONDS, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=env, timeout=BOOT_SECONDS, check=True)
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2 or sys.argv[1] not in ("create", "remove"):
        sys.exit("usage: prefix.py create|remove")
    sys.exit(main(sys.argv[1]))
