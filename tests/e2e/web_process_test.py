#!/usr/bin/env python3
"""End-to-end: the client's two browsers share one web process, and outlive it.

The login window's browser lives for the whole run; the console's browser is made at each
opening after a close. Both show pages of the same help desk, so the console's browser joins the
login browser's WebKit web process instead of starting one of its own: one WebKitWebProcess
child after the login, and still one after the console was closed and opened anew.

When that web process dies (here: killed with a signal), the client goes on: both browsers load
their pages again in a new web process (the management page in the hidden login window, main.asp
in the console), the stderr log says so once, the poll and the alerts never stop, and the agent
answers the visitor in the reloaded console.
"""

import os
import signal
import sys

from orvanekf_test.helpdesk import LOGIN_PAGE, MAIN_PAGE, POLL, Visitor
from orvanekf_test.sound import Recorder
from orvanekf_test.tray import COLOUR, assert_blinking
from orvanekf_test.waiting import holds, wait_for

import harness
from agent import answer_first_waiting, log_in
from steps import console, login_window, one, open_menu, poll_answer, request_to

ADMIN_PAGE = "/Lumrek/kfadmin.asp"
WEB_PROCESS = "WebKitWebProces"  # the kernel keeps 15 characters of a process's name
# WebKit may start a helper a moment after a page is shown: the count must hold this long.
COUNT_HOLDS_SECONDS = 3
CHIME_SECONDS = 10
LOG_LINE = "the web process ended"


def web_processes(pid):
    """The client's children that are WebKit web processes."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as stat:
                text = stat.read().decode("utf-8", "replace")
        except OSError:
            continue
        name = text[text.index("(") + 1:text.rindex(")")]
        parent = int(text[text.rindex(")") + 2:].split()[1])
        if parent == pid and name == WEB_PROCESS:
            found.append(int(entry))
    return sorted(found)


def assert_one_web_process(client, when):
    wait_for(f"a web process {when}", lambda: web_processes(client.pid))
    holds(f"the number of web processes {when}", lambda: len(web_processes(client.pid)), 1,
          COUNT_HOLDS_SECONDS)
    return one(web_processes(client.pid), f"web process {when}")


def scenario(run):
    screen, drive, tray, helpdesk = run.screen, run.drive, run.tray, run.helpdesk
    client = run.start_client()

    with run.step("one web process for the login page"):
        login = login_window(screen, client)
        helpdesk.wait_for_request("the login page", request_to(LOGIN_PAGE))
        assert_one_web_process(client, "with the login page")

    with run.step("after the login, the console on main.asp shares the login window's web "
                  "process"):
        since = helpdesk.mark()
        before = web_processes(client.pid)
        log_in(screen, drive, login, *helpdesk.agent)
        first_console = console(screen, client)
        helpdesk.wait_for_request("the console's main page", request_to(MAIN_PAGE), since)
        wait_for("the tray icon in colour", lambda: tray.look() == COLOUR)
        if assert_one_web_process(client, "with the console open") != one(before, "process"):
            raise AssertionError("the login window's web process was replaced")

    with run.step("the console closed and opened anew from the tray menu: still one web "
                  "process"):
        drive.activate(first_console)
        drive.key("alt+F4")
        wait_for("the console window to be destroyed", lambda: not screen.exists(first_console))
        _, rows = open_menu(drive, tray, client)
        since = helpdesk.mark()
        menu = one(tray.menus(client.pid), "tray menu")
        drive.click(menu.x + menu.width // 2, rows[2].middle)
        new_console = console(screen, client)
        if new_console == first_console:
            raise AssertionError("the closed console came back instead of a new one")
        helpdesk.wait_for_request("the new console's main page", request_to(MAIN_PAGE), since)
        assert_one_web_process(client, "with the new console")

    recorder = run.own(Recorder(run.desktop, run.artifacts / "sound.s16le"))
    visitor = Visitor(helpdesk, "张三")
    with run.step("a visitor writes: the icon blinks and the chime plays"):
        since = helpdesk.mark()
        if visitor.write("你好，在吗？") != 303:
            raise AssertionError("the chat page did not take the message")
        first = helpdesk.wait_for_request("a poll answer with the message",
                                          poll_answer(empty=False), since)
        wait_for("the chime", lambda: len(recorder.sounds()) >= 1, CHIME_SECONDS)
        assert_blinking(tray, times=1)

    with run.step("the web process killed (SIGKILL): the client lives, both pages load again "
                  "in one new web process, the log says so once"):
        dead = one(web_processes(client.pid), "web process")
        since = helpdesk.mark()
        os.kill(dead, signal.SIGKILL)
        helpdesk.wait_for_request("main.asp again in the console", request_to(MAIN_PAGE), since)
        helpdesk.wait_for_request("the management page again in the login window",
                                  request_to(ADMIN_PAGE), since)
        if not client.running():
            raise AssertionError("the client ended with its web process")
        if assert_one_web_process(client, "after the crash") == dead:
            raise AssertionError("the dead web process is still counted")
        log = run.desktop.logs / "client-1.log"
        lines = [line for line in log.read_text(errors="replace").splitlines()
                 if LOG_LINE in line]
        if len(lines) != 1:
            raise AssertionError(f"expected one log line about the web process, found {lines}")

    with run.step("the poll and the alert went on: a second message chimes again, the icon "
                  "still blinks"):
        since = helpdesk.mark()
        if visitor.write("请问今天几点下班？") != 303:
            raise AssertionError("the chat page did not take the second message")
        helpdesk.wait_for_request(
            "a longer poll answer",
            lambda r: poll_answer(empty=False)(r) and r.size > first.size, since)
        wait_for("the second chime", lambda: len(recorder.sounds()) >= 2, CHIME_SECONDS)
        assert_blinking(tray, times=1)

    with run.step("the agent answers in the reloaded console: the alert ends"):
        if answer_first_waiting(screen, drive, helpdesk, new_console, "Hello!") != 303:
            raise AssertionError("the reply form's post failed")
        since = helpdesk.mark()
        helpdesk.wait_for_request("an empty poll answer", poll_answer(empty=True), since)
        wait_for("the tray icon in colour", lambda: tray.look() == COLOUR, seconds=5)
        helpdesk.wait_for_request("the poll going on", request_to(POLL), helpdesk.mark())
        if not client.running():
            raise AssertionError("the client ended")


if __name__ == "__main__":
    sys.exit(harness.main("web_process", __doc__, scenario))
