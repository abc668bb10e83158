#!/usr/bin/env python3
"""End-to-end: an agent's session with the real Linux client against the real stand-in help desk.

The agent starts the client for the first time, moves the login window, logs in by typing into
the login page, gets a visitor's messages as a blinking tray icon and the chime, answers in the
console, minimises, reopens and closes the console, uses the tray menu and exits; the next start
puts the login window back where the agent left it. Everything is observed from the outside: X
properties and pixels, the help desk's request log, and a recording of the sound server.
"""

import sys

from orvanekf_test.client import LOGIN_CAPTION, TWIPS_PER_PIXEL
from orvanekf_test.helpdesk import (ADMIN_MARKER, LOGIN_PAGE, MAIN_PAGE, POLL, Visitor,
                                    page_title)
from orvanekf_test.screen import PropertyWatch
from orvanekf_test.sound import Recorder
from orvanekf_test.tray import COLOUR, NOTHING, assert_blinking
from orvanekf_test.waiting import holds, wait_for

import harness
from agent import answer_first_waiting, log_in
from steps import (CONSOLE_AREA, LOGIN_AREA, console, drag_title_bar, gone_from_screen,
                   login_window, one, open_menu, poll_answer, request_to, shown)

# Where the agent drags the login window by its title bar before logging in.
MOVED_TO = (240, 160)
# The chime is msg.wav, about 0.75 s of sound.
CHIME_LENGTHS = (0.5, 1.2)
CHIME_SECONDS = 10
EXIT_SECONDS = 10
QUIET_SECONDS = 3


def assert_login_window(screen, window, place):
    frame = screen.frame(window)
    area = screen.geometry(window).rect
    if (frame.x, frame.y) != place:
        raise AssertionError(f"the login window's frame is at {frame.x}, {frame.y}, not {place}")
    if (area.width, area.height) != LOGIN_AREA:
        raise AssertionError(f"the login window's client area is {area.width} x {area.height}")
    if "ABOVE" not in screen.net_state(window):
        raise AssertionError(f"the login window is not kept above: {screen.net_state(window)}")
    if not shown(screen, window):
        raise AssertionError("the login window is not on the screen with a taskbar entry")


def assert_untouched(client, tray):
    if not client.running():
        raise AssertionError("the client ended")
    if tray.look() != COLOUR:
        raise AssertionError(f"the tray icon changed: {tray.look()}")


def scenario(run):
    screen, drive, tray, helpdesk = run.screen, run.drive, run.tray, run.helpdesk
    agent_name, password = helpdesk.agent
    login_title = page_title(helpdesk.address("kflogin.asp"))
    client = run.start_client()

    with run.step("first start: the login window at 0, 0, 324 x 224, kept above, captioned "
                  f"{LOGIN_CAPTION}, then with the login page's title"):
        login = login_window(screen, client)
        captions = run.own(PropertyWatch(run.desktop.env, login, "_NET_WM_NAME"))
        assert_login_window(screen, login, (0, 0))
        wait_for(f"the caption {login_title!r}", lambda: login_title in captions.values())
        if captions.values()[0] != LOGIN_CAPTION:
            raise AssertionError(f"the first caption was {captions.values()[0]!r}")
        helpdesk.wait_for_request("the login page", request_to(LOGIN_PAGE))
        if run.client_folder.settings.exists():
            raise AssertionError("the first start created Orvanekf.ini")

    with run.step(f"the agent drags the login window to {MOVED_TO}"):
        drag_title_bar(screen, drive, login, MOVED_TO)
        assert_login_window(screen, login, MOVED_TO)

    with run.step("logging in by typing into the page: the login window goes, the tray icon "
                  "and the console on main.asp come"):
        since = helpdesk.mark()
        log_in(screen, drive, login, agent_name, password)
        helpdesk.wait_for_request("the login form's post", request_to(LOGIN_PAGE, 303), since)
        wait_for("the login window to leave the screen and the taskbar",
                 lambda: gone_from_screen(screen, login))
        # xprop reports the caption on a pipe of its own, so the login window can be seen gone
        # before the caption that made it go is read.
        wait_for(f"the management page's title ({ADMIN_MARKER}) as the last caption",
                 lambda: ADMIN_MARKER in captions.values()[-1])
        captions.stop()
        first_console = console(screen, client)
        area = screen.geometry(first_console).rect
        if (area.width, area.height) != CONSOLE_AREA:
            raise AssertionError(f"the console's client area is {area.width} x {area.height}")
        helpdesk.wait_for_request("the console's main page", request_to(MAIN_PAGE), since)
        wait_for("the tray icon in colour", lambda: tray.look() == COLOUR)
        one(tray.icons(), "tray icon")
        helpdesk.wait_for_request("an empty poll answer", poll_answer(empty=True), since)

    with run.step("a second copy ends at once and shows nothing"):
        windows = set(screen.managed_windows())
        second = run.start_client()
        second.wait_ended("the second copy to end", EXIT_SECONDS)
        if set(screen.managed_windows()) != windows or len(tray.icons()) != 1:
            raise AssertionError("the second copy changed the screen or the tray")
        assert_untouched(client, tray)

    recorder = run.own(Recorder(run.desktop, run.artifacts / "sound.s16le"))
    visitor = Visitor(helpdesk, "张三")
    with run.step("a visitor writes: the tray icon blinks between colour and grey, the chime "
                  "plays once"):
        since = helpdesk.mark()
        status = visitor.write("你好，在吗？")
        if status != 303:
            raise AssertionError(f"the chat page took the message with {status}")
        first = helpdesk.wait_for_request("a poll answer with the message",
                                          poll_answer(empty=False), since)
        assert_blinking(tray)
        wait_for("the chime", lambda: len(recorder.sounds()) >= 1, CHIME_SECONDS)

    with run.step("a second message makes the answer longer: the chime plays again"):
        since = helpdesk.mark()
        if visitor.write("请问今天几点下班？") != 303:
            raise AssertionError("the chat page did not take the second message")
        helpdesk.wait_for_request(
            "a longer poll answer",
            lambda r: poll_answer(empty=False)(r) and r.size > first.size, since)
        wait_for("the second chime", lambda: len(recorder.sounds()) >= 2, CHIME_SECONDS)
        assert_blinking(tray)

    with run.step("answering in the console ends the alert: the icon stays in colour, no more "
                  "chimes"):
        # Typed on the keyboard map's own keys: see Drive.type for why not in Chinese.
        reply = "Hello, how can I help you?"
        status = answer_first_waiting(screen, drive, helpdesk, first_console, reply)
        if status != 303:
            raise AssertionError(f"the reply form's post got {status}")
        since = helpdesk.mark()
        if reply not in visitor.conversation():
            raise AssertionError("the visitor does not see the reply")
        helpdesk.wait_for_request("an empty poll answer", poll_answer(empty=True), since)
        wait_for("the tray icon in colour", lambda: tray.look() == COLOUR, seconds=5)
        holds("the tray icon after the alert", tray.look, COLOUR, QUIET_SECONDS)
        sounds = recorder.sounds()
        recorder.stop()
        if len(sounds) != 2:
            raise AssertionError(f"expected two chimes, heard {len(sounds)}: {sounds}")
        for sound in sounds:
            if not CHIME_LENGTHS[0] <= sound.length <= CHIME_LENGTHS[1]:
                raise AssertionError(f"a chime of {sound.length:.2f} s: {sounds}")

    with run.step("a minimised console leaves the screen and the taskbar; the client goes on"):
        since = helpdesk.mark()
        drive.minimise(first_console)
        wait_for("the console to leave the screen and the taskbar",
                 lambda: gone_from_screen(screen, first_console))
        helpdesk.wait_for_request("the poll going on", request_to(POLL), since)
        assert_untouched(client, tray)

    with run.step("a double click on the tray icon brings the console back on main.asp"):
        since = helpdesk.mark()
        drive.double_click(*one(tray.icons(), "tray icon").centre)
        wait_for("the console on the screen", lambda: shown(screen, first_console))
        if screen.wm_state(first_console) != "Normal":
            raise AssertionError(f"the console came back {screen.wm_state(first_console)}")
        helpdesk.wait_for_request("the main page again", request_to(MAIN_PAGE), since)

    with run.step("closing the console (the window manager's close, Alt+F4) discards it and "
                  "nothing else"):
        since = helpdesk.mark()
        drive.activate(first_console)
        drive.key("alt+F4")
        wait_for("the console window to be destroyed", lambda: not screen.exists(first_console))
        helpdesk.wait_for_request("the poll going on", request_to(POLL), since)
        assert_untouched(client, tray)

    with run.step("the tray menu opens on the right button with Hide disabled; Open creates "
                  "the console anew"):
        menu, rows = open_menu(drive, tray, client)
        screen.save(run.artifacts / "tray-menu.png", menu.grown(8))
        hide, show, open_item, exit_item = rows
        enabled = max(show.darkest, open_item.darkest, exit_item.darkest)
        if hide.darkest < enabled + 50:
            raise AssertionError(f"Hide is not drawn disabled: its text is as dark as the "
                                 f"others' ({hide.darkest} against {enabled})")
        since = helpdesk.mark()
        drive.click(menu.x + menu.width // 2, open_item.middle)
        new_console = console(screen, client)
        if new_console == first_console:
            raise AssertionError("the closed console came back instead of a new one")
        helpdesk.wait_for_request("the new console's main page", request_to(MAIN_PAGE), since)
        if tray.menus(client.pid):
            raise AssertionError("the menu stayed open")

    with run.step("Exit (its access key E) in the tray menu ends the client, removes the icon "
                  "and writes the login window's position"):
        open_menu(drive, tray, client)
        drive.key("e")
        client.wait_ended("the client to end", EXIT_SECONDS)
        wait_for("the tray icon to go", lambda: tray.look() == NOTHING)
        expected = (MOVED_TO[0] * TWIPS_PER_PIXEL, MOVED_TO[1] * TWIPS_PER_PIXEL)
        if run.client_folder.position() != expected:
            raise AssertionError(f"Orvanekf.ini holds {run.client_folder.position()}, "
                                 f"not {expected}")

    with run.step("the next start puts the login window where the agent left it"):
        login = login_window(screen, run.start_client())
        wait_for("the login window placed",
                 lambda: (screen.frame(login).x, screen.frame(login).y) == MOVED_TO)
        assert_login_window(screen, login, MOVED_TO)


if __name__ == "__main__":
    sys.exit(harness.main("agent_session", __doc__, scenario))
