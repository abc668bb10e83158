#!/usr/bin/env python3
"""End-to-end: a desktop with no tray at all, as GNOME without its extension is.

The window manager runs without its tray and the session has no StatusNotifierWatcher, so no
notification area can show the icon; the session has a notification server (the tests' own).
The client says once, in a notification, that there is no tray; the agent logs in; a console
that is minimised stays in the taskbar, iconified, instead of leaving the screen; a visitor's
notification shows beside the no-tray notice and the console does not ask for attention, as a
desktop would turn that into a second notice; once the server turns the alert's notification
down (its reminder), the console asks for attention (its urgency hint); the window manager
showing the console takes the visitor's notification away and ends the request; a second start
shows the console and ends.
"""

import ctypes
import ctypes.util
import sys
from pathlib import Path

from orvanekf_test.helpdesk import MAIN_PAGE, Visitor
from orvanekf_test.notifications import NotificationServer, assert_client_notification
from orvanekf_test.waiting import wait_for

import harness
from agent import log_in
from steps import console, gone_from_screen, login_window, poll_answer, request_to, shown

# The desktop's window manager settings without the tray.
JWMRC = """<?xml version="1.0"?>
<JWM>
    <FocusModel>click</FocusModel>
    <SnapMode>none</SnapMode>
    <MoveMode>opaque</MoveMode>
</JWM>
"""
EXIT_SECONDS = 10
# [Alerts] Repeat: the alert's notification comes again this long after the chime.
REPEAT_SECONDS = 10
# The urgency flag of ICCCM's WM_HINTS.
URGENCY_HINT = 1 << 8


def urgent(run, window):
    """Whether the window's WM_HINTS carry the urgency flag."""
    out = run.desktop.run(["xprop", "-id", hex(window), "-notype", "-f", "WM_HINTS", "32i",
                           "=$0", "WM_HINTS"])
    value = out.split("=", 1)[1].strip() if "=" in out else ""
    return value.isdigit() and bool(int(value) & URGENCY_HINT)


def tray_selection_owner(run):
    """The X window that owns the screen's XEmbed tray selection, 0 for none (no command-line
    tool reads a selection's owner, so Xlib is asked directly)."""
    xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XGetSelectionOwner.restype = ctypes.c_ulong
    xlib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(run.desktop.env["DISPLAY"].encode())
    if not display:
        raise AssertionError("cannot open the desktop's display")
    try:
        atom = xlib.XInternAtom(display, b"_NET_SYSTEM_TRAY_S0", 0)
        return xlib.XGetSelectionOwner(display, atom)
    finally:
        xlib.XCloseDisplay(display)


def scenario(run):
    screen, drive, helpdesk = run.screen, run.drive, run.helpdesk
    agent_name, password = helpdesk.agent

    with run.step("the window manager goes on without its tray"):
        if tray_selection_owner(run) == 0:
            raise AssertionError("the desktop has no tray to begin with")
        Path(run.desktop.env["HOME"], ".jwmrc").write_text(JWMRC)
        run.desktop.run(["jwm", "-restart"])
        # The tray lets its selection go when jwm restarts, and the new settings have none.
        wait_for("the tray to go", lambda: tray_selection_owner(run) == 0)

    server = run.own(NotificationServer(run.desktop, run.artifacts / "logs" / "notifications.log"))
    # The reminder brings a Notify that the server can turn down while the alert lasts.
    run.client_folder.settings.write_text(f"[Alerts]\r\nRepeat={REPEAT_SECONDS}\r\n")
    client = run.start_client()

    with run.step("logging in: the console comes, and the client says once that no tray shows "
                  "its icon"):
        login = login_window(screen, client)
        since = helpdesk.mark()
        log_in(screen, drive, login, agent_name, password)
        wait_for("the login window to leave the screen", lambda: gone_from_screen(screen, login))
        first_console = console(screen, client)
        helpdesk.wait_for_request("the console's main page", request_to(MAIN_PAGE), since)
        said = server.notify()
        assert_client_notification(said)
        if "tray" not in said["body"]:
            raise AssertionError(f"the notification does not speak of the tray: {said}")
        helpdesk.wait_for_request("an empty poll answer", poll_answer(empty=True), since)
        if any(line.startswith("notify ") for line in server.pending()):
            raise AssertionError("it was said more than once")

    with run.step("a minimised console stays in the taskbar, iconified"):
        drive.minimise(first_console)
        wait_for("the console iconified", lambda: screen.wm_state(first_console) == "Iconic")
        if first_console not in screen.managed_windows():
            raise AssertionError("the console left the taskbar")

    visitor = Visitor(helpdesk, "张三")
    with run.step("a visitor writes: the notification shows, and so the console does not ask "
                  "for attention"):
        since = helpdesk.mark()
        if visitor.write("你好，在吗？") != 303:
            raise AssertionError("the chat page did not take the message")
        helpdesk.wait_for_request("a poll answer with the message", poll_answer(empty=False),
                                  since)
        said = server.notify()
        assert_client_notification(said)
        if "tray" in said["body"]:
            raise AssertionError(f"the no-tray notice was replaced: {said}")
        # A poll later the alert still lasts, and the desktop has its one notice of it.
        helpdesk.wait_for_request("the next poll answer", poll_answer(empty=False),
                                  helpdesk.mark())
        if urgent(run, first_console):
            raise AssertionError("the console asked for attention beside the notification")

    with run.step("the server turns the reminder down: the console asks for attention"):
        server.send("refuse")
        server.wait_for("refused", REPEAT_SECONDS + 10)
        wait_for("the console's urgency hint", lambda: urgent(run, first_console))
        if screen.wm_state(first_console) != "Iconic":
            raise AssertionError("asking for attention changed the console's state")

    with run.step("the window manager brings the console back, as a dock does: the visitor's "
                  "notification goes and the no-tray notice stays"):
        drive.activate(first_console)
        wait_for("the console on the screen", lambda: shown(screen, first_console)
                 and screen.wm_state(first_console) == "Normal")
        if server.close() != said["id"]:
            raise AssertionError("another notification was closed")
        wait_for("the urgency hint to go", lambda: not urgent(run, first_console))
        drive.minimise(first_console)
        wait_for("the console iconified", lambda: screen.wm_state(first_console) == "Iconic")
        if any(line.startswith("close ") for line in server.pending()):
            raise AssertionError("the no-tray notice was closed")

    with run.step("a second start shows the console and ends"):
        second = run.start_client()
        second.wait_ended("the second copy to end", EXIT_SECONDS)
        wait_for("the console on the screen", lambda: shown(screen, first_console)
                 and screen.wm_state(first_console) == "Normal")
        if not client.running():
            raise AssertionError("the first copy ended")


if __name__ == "__main__":
    sys.exit(harness.main("no_tray", __doc__.splitlines()[0], scenario))
