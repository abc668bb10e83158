"""What every end-to-end scenario sets up: a network and a desktop of its own, the stand-in help
desk on the port the client was built for, and a fresh copy of the client; and the steps'
reporting, with a picture of the screen when a step fails.

A scenario runs as  SCRIPT --client PATH --helpdesk PATH --host HOST[:PORT] [--artifacts DIR]
and ends with status 0 when every step passed, 1 when one failed, and 77 (ctest's skip) when the
client was built for a help desk that is not on this machine.
"""

import argparse
import contextlib
import shutil
import sys
import time
import traceback
from pathlib import Path

from orvanekf_test import network
from orvanekf_test.checks import SKIPPED
from orvanekf_test.client import ClientFolder
from orvanekf_test.desktop import missing_programs
from orvanekf_test.drive import Drive
from orvanekf_test.screen import Screen
from orvanekf_test.stage import Stage
from orvanekf_test.tray import Tray

LOOPBACK_HOSTS = ("localhost", "127.0.0.1")


def parse_arguments(description):
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--client", required=True, type=Path, help="the built Orvanekf")
    parser.add_argument("--helpdesk", required=True, type=Path, help="orvanekf-helpdesk")
    parser.add_argument("--host", required=True,
                        help="the help desk address the client was built for, host[:port]")
    parser.add_argument("--artifacts", type=Path,
                        help="where logs, screenshots and recordings go (default: a folder "
                             "named after the scenario in the current folder)")
    return parser.parse_args()


def loopback_port(host):
    """The port of a host[:port] on this machine, or None for any other host."""
    name, _, port = host.rpartition(":") if ":" in host else (host, "", "80")
    return int(port) if name in LOOPBACK_HOSTS else None


class Run(Stage):
    """One scenario's world: the stage, the tests' eyes and hands on its desktop, and a copy of
    the client. Use it as a context manager; it tears everything down."""

    def __init__(self, arguments, artifacts, helpdesk_port=None):
        # The client's port, and the help desk's own unless something stands between them.
        self.port = loopback_port(arguments.host)
        super().__init__(arguments.helpdesk, helpdesk_port or self.port, artifacts / "logs",
                         prefix="orvanekf-e2e-")
        self.arguments = arguments
        self.artifacts = artifacts
        self.screen = None
        self._owned = []
        self._started = time.monotonic()

    def __enter__(self):
        shutil.rmtree(self.artifacts, ignore_errors=True)
        self.artifacts.mkdir(parents=True)
        super().__enter__()
        try:
            self.screen = Screen(self.desktop.env)
            self.drive = Drive(self.desktop.env)
            self.tray = Tray(self.screen)
            self.client_folder = ClientFolder(self.arguments.client, self.folder / "client")
        except BaseException:
            self.__exit__(*sys.exc_info())
            raise
        return self

    def __exit__(self, *failure):
        for thing in reversed(self._owned):
            thing.stop()
        super().__exit__(*failure)

    def scratch(self, name):
        """A path of the run's own folder, removed with it."""
        return self.folder / name

    def own(self, thing):
        """Hands the run something to stop at its end (a client, a recorder, a watch)."""
        self._owned.append(thing)
        return thing

    def start_client(self):
        return self.own(self.client_folder.start(self.desktop))

    @contextlib.contextmanager
    def step(self, title):
        """One step of the scenario: printed when it passes; on failure a picture of the
        screen is kept in the artifacts and the failure goes on up."""
        begun = time.monotonic()
        try:
            yield
        except BaseException:
            picture = self.artifacts / "failure.png"
            with contextlib.suppress(Exception):
                self.screen.save(picture)
            print(f"FAILED: {title}", flush=True)
            print(f"  the screen at the failure: {picture}", flush=True)
            raise
        print(f"ok   {title} ({time.monotonic() - begun:.1f} s)", flush=True)

    def elapsed(self):
        return time.monotonic() - self._started


def main(name, description, scenario, helpdesk_port=None):
    """Runs scenario(run) in a fresh world and turns its outcome into the exit status.
    helpdesk_port: where the help desk listens when not on the client's port."""
    arguments = parse_arguments(description)
    if loopback_port(arguments.host) is None:
        print(f"skipped: the client was built for {arguments.host}, which is not on this "
              "machine; build with -DORVANEKF_HOST=localhost[:port] or 127.0.0.1[:port]")
        return SKIPPED
    if missing := missing_programs():
        print(f"missing programs: {' '.join(missing)}; scripts/install-deps.sh e2e installs "
              "them", flush=True)
        return 1
    network.isolate()
    artifacts = (arguments.artifacts or Path.cwd() / name).resolve()
    try:
        with Run(arguments, artifacts, helpdesk_port) as run:
            scenario(run)
            print(f"passed: {name} in {run.elapsed():.0f} s", flush=True)
    except Exception:
        traceback.print_exc()
        print(f"logs, pictures and recordings: {artifacts}", flush=True)
        return 1
    return 0
