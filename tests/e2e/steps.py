"""Checks and moves that the scenarios and the walk-through share: the client's windows as the
window manager sees them, the help desk's requests that matter, and the tray menu."""

from pathlib import Path

from orvanekf_test.client import CONSOLE_CAPTION
from orvanekf_test.helpdesk import POLL
from orvanekf_test.waiting import wait_for

LOGIN_AREA = (324, 224)
CONSOLE_AREA = (904, 560)


def one(items, what):
    if len(items) != 1:
        raise AssertionError(f"expected one {what}, found {len(items)}")
    return items[0]


def request_to(path, status=200):
    return lambda request: request.path == path and request.status == status


def poll_answer(empty):
    """A poll that got an empty answer (nothing waits) or one with something in it."""
    return lambda request: request_to(POLL)(request) and (request.size == 0) == empty


def shown(screen, window):
    """On the screen, with a taskbar entry (the window manager lists it)."""
    geometry = screen.geometry(window)
    return bool(geometry and geometry.viewable and window in screen.managed_windows())


def gone_from_screen(screen, window):
    """Still there, but neither on the screen nor in the taskbar."""
    geometry = screen.geometry(window)
    return bool(geometry and not geometry.viewable and window not in screen.managed_windows())


def login_window(screen, client):
    """The client's one window after a start, as soon as the window manager lists it: its
    first caption stands for a second only."""
    return one(wait_for("the login window", lambda: screen.windows_of(client.pid),
                        interval=0.02), "window at the start")


def console(screen, client):
    """Waits for the client's console on the screen."""
    return wait_for("the console", lambda: next(
        (window for window in screen.windows_of(client.pid)
         if screen.name(window) == CONSOLE_CAPTION and shown(screen, window)), None))


def drag_title_bar(screen, drive, window, place):
    """Moves a window by its title bar, so that its frame's corner ends at place."""
    frame = screen.frame(window)
    grip = (frame.x + frame.width // 2, frame.y + 8)
    drive.drag(grip, (place[0] + grip[0] - frame.x, place[1] + grip[1] - frame.y))
    wait_for(f"the window at {place}",
             lambda: (screen.frame(window).x, screen.frame(window).y) == place)


def open_menu(drive, tray, client):
    """Opens the tray menu with the right button; returns its place and its four rows."""
    drive.click(*one(tray.icons(), "tray icon").centre, button=3)
    menu = one(wait_for("the tray menu", lambda: tray.menus(client.pid)), "tray menu")
    # The menu is drawn a moment after it is mapped.
    rows = wait_for("the tray menu's four items",
                    lambda: (rows := tray.menu_rows(menu)) and len(rows) == 4 and rows)
    return menu, rows


def support_log(run):
    """The text of the client's support log in the run's own state folder, "" before it
    exists."""
    path = Path(run.desktop.env["XDG_STATE_HOME"]) / "orvanekf" / "orvanekf.log"
    return path.read_text(encoding="utf-8", errors="replace") if path.exists() else ""
