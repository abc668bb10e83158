#!/usr/bin/env python3
"""The installed client as an agent runs it: started as `orvanekf` by an unprivileged user in a
desktop session (x-session.sh), it shows the login window, and a close (the window manager's
close box) ends it with the window's position saved in the user's own settings file, since the
application folder is not writable for the agent. The next start reads that file.

Exit status 0 when all of it holds; the reason and the client's output otherwise.
"""
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import time

from orvanekf_test.checks import Failure
from orvanekf_test.client import ICON_SIZES, LOGIN_CAPTION, TWIPS_PER_PIXEL, saved_position
from orvanekf_test.screen import Screen
from orvanekf_test.waiting import wait_for

APP_DIR = pathlib.Path("/opt/orvanekf")
START_SECONDS = 40
EXIT_SECONDS = 20
PLACED_AT = (200, 150)
# The desktop of x-session.sh, in which this script runs.
SCREEN = Screen(os.environ)


def login_window():
    return next((window for window in SCREEN.managed_windows()
                 if SCREEN.name(window) == LOGIN_CAPTION
                 and (geometry := SCREEN.geometry(window)) and geometry.viewable), None)


def frame_origin(window):
    """Where the window's frame is: its own area less the window manager's frame extents."""
    frame = SCREEN.frame(window)
    return None if frame is None else (frame.x, frame.y)


def icon_sizes(window):
    """The sizes of the pictures in the window's icon (_NET_WM_ICON)."""
    icon = SCREEN.property(window, "_NET_WM_ICON") or ""
    return tuple(sorted({int(size) for size in re.findall(r"Icon \((\d+) x \d+\)", icon)}))


class Client:
    def __init__(self, log):
        self.log = log
        with open(log, "ab") as out:
            self.process = subprocess.Popen(["orvanekf"], stdout=out, stderr=subprocess.STDOUT)

    def close_login_window(self):
        window = wait_for("the login window", login_window, START_SECONDS)
        # The icon's pictures are read from the client's own folder, which the client finds
        # through /proc/self/exe: started by the link in /usr/bin, it must still find
        # /opt/orvanekf.
        sizes = wait_for("the window's icon", lambda: icon_sizes(window), START_SECONDS)
        if sizes != ICON_SIZES:
            raise Failure(f"the login window's icon has the sizes {sizes}, not {ICON_SIZES}")
        # Settled: the same place twice, half a second apart.
        previous = None
        deadline = time.monotonic() + START_SECONDS
        while time.monotonic() < deadline:
            origin = frame_origin(window)
            if origin is not None and origin == previous:
                break
            previous = origin
            time.sleep(0.5)
        # _NET_CLOSE_WINDOW to the window manager, which asks the window to close
        # (WM_DELETE_WINDOW) as its close box does.
        subprocess.run(["wmctrl", "-i", "-c", hex(window)], check=True)
        try:
            status = self.process.wait(timeout=EXIT_SECONDS)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise Failure("the client did not end after its login window was closed")
        if status != 0:
            raise Failure(f"the client ended with {status}")
        return previous

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def scenario(log):
    if os.access(APP_DIR, os.W_OK):
        raise Failure(f"{APP_DIR} is writable for this user: the test would prove nothing")
    settings = pathlib.Path(os.environ["XDG_CONFIG_HOME"]) / "Orvanekf" / "Orvanekf.ini"
    if settings.exists():
        raise Failure(f"{settings} is there before the first start")

    client = Client(log)
    try:
        origin = client.close_login_window()
    finally:
        client.stop()
    if not settings.exists():
        raise Failure(f"no {settings} after Exit")
    expected = (origin[0] * TWIPS_PER_PIXEL, origin[1] * TWIPS_PER_PIXEL)
    if saved_position(settings) != expected:
        raise Failure(f"{settings} holds {saved_position(settings)}, not {expected} "
                      f"(the window was at {origin})")
    print(f"first start: the login window at {origin}, saved in {settings}")

    settings.write_text(f"[Position]\nLeft={PLACED_AT[0] * TWIPS_PER_PIXEL}\n"
                        f"Top={PLACED_AT[1] * TWIPS_PER_PIXEL}\n")
    client = Client(log)
    try:
        wait_for(f"the login window at {PLACED_AT}",
                 lambda: (window := login_window()) and frame_origin(window) == PLACED_AT,
                 START_SECONDS)
        client.close_login_window()
    finally:
        client.stop()
    print(f"second start: the login window where the user's settings put it, {PLACED_AT}")
    if (APP_DIR / "Orvanekf.ini").exists():
        raise Failure("the client wrote into its application folder")


def main():
    log = pathlib.Path(tempfile.gettempdir()) / "orvanekf-installed.log"
    try:
        scenario(log)
        return 0
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        if log.exists():
            print("--- the client's output", file=sys.stderr)
            print(log.read_text(errors="replace"), file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
