"""The Win32 tests' probe (tests/wine/probe/WindowProbe.cpp) watching the client's windows.

The probe runs in the client's Wine desktop, where FindWindowA sees the client, and writes a
line into a file for every change of the client's windows ("window hwnd=... caption=..."), and
a line for each question of the system it receives itself ("queryendsession"). Its first line
is "ready".
"""
import os

from orvanekf_test import wine_session
from orvanekf_test.checks import check
from orvanekf_test.waiting import eventually

WINDOW_CLASS = "OrvanekfForm"
WM_CLOSE = 0x0010
WM_QUERYENDSESSION = 0x0011
WM_ENDSESSION = 0x0016
WM_KEYDOWN = 0x0100
WATCH_MS = 60000
APPEAR_TIMEOUT = 40


def parse_window(line):
    head, _, caption = line.partition(" caption=")
    fields = dict(part.split("=", 1) for part in head.split()[1:])
    fields["caption"] = caption
    return fields


class Watch:
    """The probe watching the client's windows, started before the client."""

    def __init__(self, session, probe, name="watch.txt"):
        """name: the probe's file in the session's folder, one per watch."""
        self.file = os.path.join(session.folder, name)
        self.process = session.start(probe, "watch", WINDOW_CLASS, str(WATCH_MS),
                                     wine_session.windows_path(self.file))
        check(eventually(lambda: self.lines()[:1] == ["ready"], APPEAR_TIMEOUT),
              "the probe did not start")

    def lines(self):
        try:
            with open(self.file, encoding="utf-8") as watch:
                return watch.read().splitlines()
        except FileNotFoundError:
            return []

    def windows(self):
        return [parse_window(line) for line in self.lines() if line.startswith("window ")]

    def first_visible(self, timeout=APPEAR_TIMEOUT):
        shown = eventually(lambda: [w for w in self.windows() if w["visible"] == "1"], timeout)
        check(shown, "no window of the client became visible")
        return shown[0]

    def latest(self, hwnd):
        states = [w for w in self.windows() if w["hwnd"] == hwnd]
        return states[-1] if states else None
