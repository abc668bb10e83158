#!/usr/bin/python3
"""What the tray costs the client: its process's CPU idle and blinking, XEmbed against SNI.

    PYTHONPATH=tests/support /usr/bin/python3 bench/tray.py --client PATH --helpdesk PATH
        --port PORT [--rounds N] [--seconds S] [--out FILE]

Each round starts a fresh desktop and help desk twice, once for each kind of tray, in turn:
XEmbed is jwm's tray, as in every other run; SNI is tests/support/sni_host.py as the session's
StatusNotifierWatcher and host, which reads the item's IconPixmap on every NewIcon as a panel
does. In each, the agent logs in; the client's own process (its web views left out: they are
the same in both) is measured idle over a window, then again with a visitor waiting, the icon
blinking. The machine is shared, so the two kinds alternate within one run, and the run notes
the load average and the CPU the rest of the machine used in each window.
"""

import argparse
import select
import subprocess
import sys
import time
from pathlib import Path

from lib import idleblink
from lib.world import World
from orvanekf_test import network

HERE = Path(__file__).resolve().parent
SNI_HOST = HERE.parent / "tests" / "support" / "sni_host.py"
HOST_SECONDS = 20


def arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--client", required=True, type=Path)
    idleblink.add_arguments(parser, "tray")
    return parser.parse_args()


class SniHost:
    """sni_host.py in the world's session, as its watcher and host."""

    def __init__(self, world):
        self.process = world.desktop.spawn(["/usr/bin/python3", str(SNI_HOST)],
                                           stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                           stderr=world.log("sni-host"), text=True)
        self.wait_for("ready")
        self.send("start")
        self.wait_for("started")

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def wait_for(self, prefix):
        deadline = time.monotonic() + HOST_SECONDS
        while time.monotonic() < deadline:
            if select.select([self.process.stdout], [], [], 0.2)[0]:
                line = self.process.stdout.readline()
                if not line:
                    break
                if line.startswith(prefix):
                    return line.strip()
        raise RuntimeError(f"sni_host.py did not say {prefix!r}")

    def stop(self):
        self.send("quit")
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def measure_once(options, mode, logs):
    with World(options.helpdesk, options.port, logs) as world:
        host = SniHost(world) if mode == "sni" else None
        try:
            # The item registers with the watcher once the tray icon is added at the login.
            return idleblink.measure(world, options.client, options.seconds,
                                     (lambda: host.wait_for("registered")) if host else None)
        finally:
            if host is not None:
                host.stop()


def main():
    options = arguments()
    own_network = network.isolate()
    idleblink.in_turns(("xembed", "sni"), options,
                       lambda mode, logs: measure_once(options, mode, logs), own_network)
    return 0


if __name__ == "__main__":
    sys.exit(main())
