#!/usr/bin/env python3
"""End-to-end: the end of the desktop session ends the client at once and writes nothing.

SIGTERM and SIGHUP (what a session's end sends) reach the client as the system's question
whether the session may end, and the client ends there and then: no settings file is written
although the agent moved the login window, and the tray icon goes with the process. Each signal
gets a logged-in client of its own, in the same desktop, one after the other.
"""

import signal
import sys

from orvanekf_test.tray import COLOUR, NOTHING
from orvanekf_test.waiting import wait_for

import harness
from agent import log_in
from steps import drag_title_bar, login_window

SIGNALS = (signal.SIGTERM, signal.SIGHUP)
MOVED_TO = (300, 200)
# Ending "at once" against being kept alive: a generous bound, not a timing measurement.
END_SECONDS = 5


def scenario(run):
    screen, drive, tray = run.screen, run.drive, run.tray
    for number in SIGNALS:
        name = signal.Signals(number).name
        client = run.start_client()
        with run.step(f"{name}: a logged-in client whose login window was moved"):
            login = login_window(screen, client)
            drag_title_bar(screen, drive, login, MOVED_TO)
            log_in(screen, drive, login, *run.helpdesk.agent)
            wait_for("the tray icon in colour", lambda: tray.look() == COLOUR)

        with run.step(f"{name} ends the client at once, the icon goes, nothing is written"):
            client.send(number)
            client.wait_ended(f"the client to end on {name}", END_SECONDS)
            wait_for("the tray icon to go", lambda: tray.look() == NOTHING)
            if run.client_folder.settings.exists():
                raise AssertionError(f"Orvanekf.ini was written: "
                                     f"{run.client_folder.settings.read_text()!r}")


if __name__ == "__main__":
    sys.exit(harness.main("session_end", __doc__, scenario))
