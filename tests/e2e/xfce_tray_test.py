#!/usr/bin/env python3
"""End-to-end: the tray icon on a real StatusNotifierItem host, XFCE's panel (4.18).

The desktop is the usual one (jwm, whose own tray stays up as the XEmbed host) with an XFCE
panel along the top whose notification area is the session's StatusNotifierWatcher and host.
The client must pick the SNI item: the icon appears in XFCE's panel and not in jwm's tray. The
agent logs in, a visitor writes and the icon blinks in the panel, with a notification beside it
(the tests' own notification server's); the right button opens the item's menu, drawn by the
panel, with Hide disabled as the client's opening step sets it; Open brings the console; a
double click opens the console once; Exit ends the client and the icon leaves the panel.
"""

import shutil
import subprocess
import sys
import time
from collections import Counter
from pathlib import Path

from orvanekf_test import processes
from orvanekf_test.helpdesk import MAIN_PAGE, Visitor
from orvanekf_test.notifications import NotificationServer, assert_client_notification
from orvanekf_test.screen import Rect, luminance, saturated
from orvanekf_test.tray import (COLOUR, ENOUGH_PIXELS, GREY, NOTHING, STRAY_PIXELS,
                                 assert_blinking)
from orvanekf_test.waiting import PATIENCE_SECONDS, wait_for

import harness
from agent import log_in
from steps import gone_from_screen, login_window, one, poll_answer, request_to

HERE = Path(__file__).resolve().parent
PANEL_SECONDS = PATIENCE_SECONDS
EXIT_SECONDS = 10
# After a double click, long enough for any second console opening to show in the help desk's
# log.
SECOND_OPENING_SECONDS = 3
WATCHER = "org.kde.StatusNotifierWatcher"
# The panel's frame: a line along its edges.
BORDER = 3


class Panel:
    """xfce4-panel in the run's desktop, with its settings from xfce4-panel.xml."""

    def __init__(self, run):
        if missing := [p for p in ("xfce4-panel", "gdbus") if shutil.which(p) is None]:
            raise AssertionError(f"missing programs: {' '.join(missing)}; "
                                 "scripts/install-deps.sh e2e installs them")
        env = run.desktop.env
        settings = Path(env["XDG_CONFIG_HOME"]) / "xfce4" / "xfconf" / "xfce-perchannel-xml"
        settings.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(HERE / "xfce4-panel.xml", settings / "xfce4-panel.xml")
        self._log = open(run.artifacts / "logs" / "xfce4-panel.log", "wb")
        self.process = run.desktop.spawn(["xfce4-panel", "--disable-wm-check"],
                                         stdout=self._log, stderr=subprocess.STDOUT)
        self.desktop = run.desktop
        self.screen = run.screen

    def stop(self):
        processes.stop(self.process)
        self._log.close()

    def watcher(self, name):
        """A property of the session's StatusNotifierWatcher, as gdbus prints it; "" while
        there is none."""
        probe = subprocess.run(
            ["gdbus", "call", "--session", "--dest", WATCHER, "--object-path",
             "/StatusNotifierWatcher", "--method", "org.freedesktop.DBus.Properties.Get",
             WATCHER, name], env=self.desktop.env, capture_output=True, text=True)
        return probe.stdout.strip() if probe.returncode == 0 else ""

    def place(self):
        """The panel's window on the screen."""
        for window in self.screen.top_level_windows():
            if self.screen.pid(window) == self.process.pid \
                    and "DOCK" in self.screen.window_types(window):
                geometry = self.screen.geometry(window)
                if geometry and geometry.viewable and geometry.rect.width > 100:
                    return geometry.rect
        return None

    def _ink(self, image=None):
        """The panel's pixels that are not its background, as (x, y, rgb)."""
        place = self.place()
        if place is None:
            return []
        image = image or self.screen.grab()
        # The panel's border lines are left out; its background is its commonest colour.
        inside = place.grown(-BORDER)
        pixels = list(image.pixels(inside))
        background = Counter(rgb for _, _, rgb in pixels).most_common(1)[0][0]
        return [(x, y, rgb) for x, y, rgb in pixels
                if saturated(rgb) or abs(luminance(rgb) - luminance(background)) > 40]

    def look(self):
        """COLOUR, GREY, NOTHING or MIXED for what the panel's notification area shows."""
        ink = self._ink()
        coloured = sum(1 for _, _, rgb in ink if saturated(rgb))
        if coloured >= ENOUGH_PIXELS:
            return COLOUR
        if coloured <= STRAY_PIXELS and len(ink) >= ENOUGH_PIXELS:
            return GREY
        return NOTHING if len(ink) <= STRAY_PIXELS else "mixed"

    def icon(self):
        """Where the icon is drawn in the panel."""
        ink = self._ink()
        if len(ink) < ENOUGH_PIXELS:
            return None
        xs = [x for x, _, _ in ink]
        ys = [y for _, y, _ in ink]
        return Rect(min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)

    def menus(self):
        """The popup menus on the screen: the panel draws the item's menu itself."""
        places = []
        for window in self.screen.top_level_windows():
            if "POPUP_MENU" in self.screen.window_types(window):
                geometry = self.screen.geometry(window)
                if geometry and geometry.viewable:
                    places.append(geometry.rect)
        return places


def open_menu(run, panel, icon):
    run.drive.click(*icon.centre, button=3)
    menu = one(wait_for("the item's menu", panel.menus), "menu")
    rows = wait_for("the menu's four items",
                    lambda: (rows := run.tray.menu_rows(menu)) and len(rows) == 4 and rows)
    return menu, rows


def xembed_icon_shown(run):
    found = subprocess.run(["xdotool", "search", "--name", "^Orvanekf tray icon$"],
                           env=run.desktop.env, capture_output=True, text=True)
    return bool(found.stdout.strip())


def scenario(run):
    screen, drive, helpdesk = run.screen, run.drive, run.helpdesk
    panel = run.own(Panel(run))

    with run.step("XFCE's panel is up, with its notification area as the session's "
                  "StatusNotifierWatcher and host"):
        wait_for("the panel on the screen", panel.place, PANEL_SECONDS)
        wait_for("a host registered with the watcher",
                 lambda: panel.watcher("IsStatusNotifierHostRegistered") == "(<true>,)",
                 PANEL_SECONDS)
        if panel.look() != NOTHING:
            raise AssertionError(f"the panel shows something already: {panel.look()}")

    notifications = run.own(NotificationServer(run.desktop,
                                               run.artifacts / "logs" / "notifications.log"))
    client = run.start_client()
    with run.step("logging in: the icon is a StatusNotifierItem in XFCE's panel, in colour, "
                  "and not an XEmbed icon in jwm's tray"):
        login = login_window(screen, client)
        since = helpdesk.mark()
        log_in(screen, drive, login, *helpdesk.agent)
        wait_for("the login window to leave the screen", lambda: gone_from_screen(screen, login))
        helpdesk.wait_for_request("the console's main page", request_to(MAIN_PAGE), since)
        wait_for("the client's item registered with the watcher",
                 lambda: f"StatusNotifierItem-{client.pid}-" in
                 panel.watcher("RegisteredStatusNotifierItems"))
        wait_for("the icon in colour in the panel", lambda: panel.look() == COLOUR)
        if xembed_icon_shown(run):
            raise AssertionError("the client shows an XEmbed icon as well")
        screen.save(run.artifacts / "xfce-panel.png", panel.place())

    with run.step("a visitor writes: the icon blinks between colour and grey in the panel, "
                  "and a notification comes beside it"):
        since = helpdesk.mark()
        if Visitor(helpdesk, "张三").write("你好，在吗？") != 303:
            raise AssertionError("the chat page did not take the message")
        helpdesk.wait_for_request("a poll answer with the message", poll_answer(empty=False),
                                  since)
        assert_client_notification(notifications.notify())
        assert_blinking(panel)

    icon = wait_for("the icon's place", panel.icon)
    with run.step("the right button opens the item's menu with Hide disabled; Open brings the "
                  "console on main.asp"):
        menu, rows = open_menu(run, panel, icon)
        screen.save(run.artifacts / "xfce-menu.png", menu.grown(8))
        hide, show, open_item, exit_item = rows
        enabled = max(show.darkest, open_item.darkest, exit_item.darkest)
        if hide.darkest < enabled + 50:
            raise AssertionError(f"Hide is not drawn disabled ({hide.darkest} against "
                                 f"{enabled})")
        since = helpdesk.mark()
        drive.click(menu.x + menu.width // 2, open_item.middle)
        helpdesk.wait_for_request("the main page", request_to(MAIN_PAGE), since)
        wait_for("the menu to close", lambda: not panel.menus())

    with run.step("a double click on the icon opens the console once"):
        # Well past the menu's click, so that the double click stands alone.
        time.sleep(1)
        since = helpdesk.mark()
        drive.double_click(*icon.centre)
        helpdesk.wait_for_request("the main page", request_to(MAIN_PAGE), since)
        time.sleep(SECOND_OPENING_SECONDS)
        openings = [r for r in helpdesk.requests(since) if request_to(MAIN_PAGE)(r)]
        if len(openings) != 1:
            raise AssertionError(f"the console opened {len(openings)} times")

    with run.step("Exit in the item's menu ends the client and the icon leaves the panel"):
        menu, rows = open_menu(run, panel, icon)
        drive.click(menu.x + menu.width // 2, rows[3].middle)
        client.wait_ended("the client to end", EXIT_SECONDS)
        wait_for("the icon to leave the panel", lambda: panel.look() == NOTHING)


if __name__ == "__main__":
    sys.exit(harness.main("xfce_tray", __doc__, scenario))
