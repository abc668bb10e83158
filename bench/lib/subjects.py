"""The three programs the benchmarks measure side by side, each started the same way (a session
of its own in the benchmark's desktop) and logged in the same way (typing into the login page,
as an agent does):

- the client;
- the floor (bench/floor): two WebKitGTK views on the login page and the main page, nothing else;
- the one-view floor: the same program with a single view, the login page and then the main page;
- Debian's Chromium with a fresh profile, the login page and the main page in two windows.
"""

import os
import shutil
import subprocess
import time

from orvanekf_test import processes
from orvanekf_test.client import CONSOLE_CAPTION, ClientFolder
from orvanekf_test.helpdesk import ADMIN_MARKER, MAIN_TITLE

from . import proctree

LOGIN_PAGE = "kflogin.asp"
MAIN_PAGE = "main.asp"
TYPE_DELAY_MS = 30
PAGE_SECONDS = 30
STOP_SECONDS = 10
# The flags that keep a fresh Chromium profile from reaching out to the network or opening
# first-run pages; the sandbox cannot run as root.
CHROMIUM_FLAGS = ("--disable-background-networking", "--disable-component-update",
                  "--disable-sync", "--no-first-run")


class Subject:
    name = ""
    label = ""

    def __init__(self, world):
        """world: the run's desktop, help desk, window watch and request log (see Run)."""
        self.world = world
        self.process = None
        self.session = None

    @property
    def pid(self):
        return self.process.pid

    def command(self):
        raise NotImplementedError

    def start(self):
        self.process = self.world.desktop.spawn(self.command(), stdout=self.world.log(self.name),
                                                stderr=subprocess.STDOUT)
        self.session = proctree.session_of(self.process.pid) or self.process.pid
        return self.process

    def stop(self):
        processes.stop(self.process, STOP_SECONDS)
        deadline = time.monotonic() + STOP_SECONDS
        while proctree.session_alive(self.session) and time.monotonic() < deadline:
            time.sleep(0.05)

    def log_in(self, started):
        """Types the agent's login into the login page and waits for the main page; returns
        once the program shows it."""
        world = self.world
        shown = world.watch.wait_shown_with(world.login_title, started, PAGE_SECONDS)
        if shown is None:
            raise RuntimeError(f"{self.label} showed no login page")
        name, password = world.agent
        world.desktop.run(["xdotool", "windowactivate", "--sync", str(shown[1])])
        since = time.monotonic()
        world.desktop.run(["xdotool", "type", "--delay", str(TYPE_DELAY_MS), name])
        world.desktop.run(["xdotool", "key", "Tab"])
        world.desktop.run(["xdotool", "type", "--delay", str(TYPE_DELAY_MS), password])
        world.desktop.run(["xdotool", "key", "Return"])
        world.requests.wait_for(
            "the login form's post",
            lambda entry: entry.method == "POST" and entry.path.endswith(LOGIN_PAGE)
            and entry.status == 303, since, PAGE_SECONDS)
        self.open_main_page(since)

    def open_main_page(self, since):
        if self.world.watch.wait_shown_with(MAIN_TITLE, since, PAGE_SECONDS) is None:
            raise RuntimeError(f"{self.label} did not show the main page")


class ClientSubject(Subject):
    name = "client"
    label = "client"

    def __init__(self, world, built):
        super().__init__(world)
        # The client keeps its settings beside its executable: it runs from a copy.
        self._folder = ClientFolder(built, world.folder / "client")

    def command(self):
        return [str(self._folder.executable)]

    def open_main_page(self, since):
        # The console keeps its own caption; its page is seen in the help desk's log.
        if self.world.watch.wait_shown_with(CONSOLE_CAPTION, since, PAGE_SECONDS) is None:
            raise RuntimeError("the client did not open its console")
        self.world.requests.wait_for(
            "the console's main page",
            lambda entry: entry.path.endswith(MAIN_PAGE) and entry.status == 200, since,
            PAGE_SECONDS)


class FloorSubject(Subject):
    name = "floor"
    label = "floor (two WebKitGTK views)"

    def __init__(self, world, built):
        super().__init__(world)
        self._built = built

    def command(self):
        helpdesk = self.world.helpdesk
        return [str(self._built), helpdesk.address(LOGIN_PAGE), helpdesk.address(MAIN_PAGE),
                ADMIN_MARKER]


class OneViewFloorSubject(FloorSubject):
    name = "floor-one-view"
    label = "floor (one WebKitGTK view)"

    def command(self):
        return [str(self._built), "--one-view", *super().command()[1:]]

    def open_main_page(self, since):
        # The login window goes on to the main page: no new window is mapped, so the page is
        # seen in the help desk's log, then its title in the window's name.
        self.world.requests.wait_for(
            "the main page",
            lambda entry: entry.path.endswith(MAIN_PAGE) and entry.status == 200, since,
            PAGE_SECONDS)


class ChromiumSubject(Subject):
    name = "chromium"
    label = "Chromium (two windows)"

    def __init__(self, world):
        super().__init__(world)
        self._profile = None
        self._starts = 0

    def flags(self):
        flags = [f"--user-data-dir={self._profile}", *CHROMIUM_FLAGS]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        return flags

    def command(self):
        # A fresh profile for every start.
        self._starts += 1
        self._profile = self.world.folder / f"chromium-profile-{self._starts}"
        return ["chromium", *self.flags(), self.world.helpdesk.address(LOGIN_PAGE)]

    def open_main_page(self, since):
        # The running browser takes the second window over from this command, which then ends.
        subprocess.run(["chromium", *self.flags(), "--new-window",
                        self.world.helpdesk.address(MAIN_PAGE)], env=self.world.desktop.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=PAGE_SECONDS)
        super().open_main_page(since)

    def stop(self):
        super().stop()
        if self._profile is not None:
            shutil.rmtree(self._profile, ignore_errors=True)


def version_of_chromium():
    try:
        out = subprocess.run(["chromium", "--version"], capture_output=True, text=True,
                             timeout=30).stdout
    except (OSError, subprocess.SubprocessError):
        return ""
    return next((line.strip() for line in out.splitlines() if line.startswith("Chromium")), "")
