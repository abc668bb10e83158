#!/usr/bin/env python3
"""End-to-end: the alert as a desktop notification, with a notification server of the tests'
own on the session's bus and the usual tray.

While the console is away, a visitor's message brings a notification with the client's name,
icon and desktop entry, which stays; a longer answer replaces it rather than adding another;
clicking it (the server's "default", its one action, which servers that show actions as buttons
show as one) opens the console and the notification is closed; and the client's Exit closes the
one that shows.
"""

import sys

from orvanekf_test.helpdesk import MAIN_PAGE, Visitor
from orvanekf_test.notifications import NotificationServer, assert_client_notification
from orvanekf_test.tray import COLOUR
from orvanekf_test.waiting import wait_for

import harness
from agent import log_in
from steps import (console, gone_from_screen, login_window, open_menu, poll_answer, request_to,
                   shown)

EXIT_SECONDS = 10


def scenario(run):
    screen, drive, tray, helpdesk = run.screen, run.drive, run.tray, run.helpdesk
    agent_name, password = helpdesk.agent
    server = run.own(NotificationServer(run.desktop, run.artifacts / "logs" / "notifications.log"))
    client = run.start_client()

    with run.step("logging in: the console and the tray icon come, and no notification"):
        login = login_window(screen, client)
        since = helpdesk.mark()
        log_in(screen, drive, login, agent_name, password)
        wait_for("the login window to leave the screen", lambda: gone_from_screen(screen, login))
        first_console = console(screen, client)
        wait_for("the tray icon in colour", lambda: tray.look() == COLOUR)
        helpdesk.wait_for_request("an empty poll answer", poll_answer(empty=True), since)
        if server.pending():
            raise AssertionError(f"the server was asked: {server.pending()}")

    def away():
        drive.minimise(first_console)
        wait_for("the console to leave the screen", lambda: gone_from_screen(screen, first_console))

    visitor = Visitor(helpdesk, "张三")
    with run.step("a visitor writes: a notification that stays"):
        away()
        since = helpdesk.mark()
        if visitor.write("你好，在吗？") != 303:
            raise AssertionError("the chat page did not take the message")
        first = helpdesk.wait_for_request("a poll answer with the message",
                                          poll_answer(empty=False), since)
        shown_first = server.notify()
        assert_client_notification(shown_first)
        if shown_first["replaces"] != 0:
            raise AssertionError(f"the first notification replaces one: {shown_first}")

    with run.step("more waits: the notification is replaced, not stacked"):
        since = helpdesk.mark()
        if visitor.write("请问今天几点下班？") != 303:
            raise AssertionError("the chat page did not take the second message")
        helpdesk.wait_for_request(
            "a longer poll answer",
            lambda r: poll_answer(empty=False)(r) and r.size > first.size, since)
        replaced = server.notify()
        assert_client_notification(replaced)
        if replaced["replaces"] != shown_first["id"]:
            raise AssertionError(f"not a replacement of {shown_first['id']}: {replaced}")

    with run.step("the notification's default action opens the console, which closes it"):
        since = helpdesk.mark()
        server.send(f"action {replaced['id']} default")
        wait_for("the console on the screen", lambda: shown(screen, first_console))
        helpdesk.wait_for_request("the main page again", request_to(MAIN_PAGE), since)
        if server.close() != replaced["id"]:
            raise AssertionError("another notification was closed")
        if not client.running():
            raise AssertionError("the client ended")

    with run.step("Exit in the tray menu while a notification shows closes it"):
        away()
        if visitor.write("再见") != 303:
            raise AssertionError("the chat page did not take the message")
        last = server.notify()
        open_menu(drive, tray, client)
        drive.key("e")
        client.wait_ended("the client to end", EXIT_SECONDS)
        if server.close() != last["id"]:
            raise AssertionError("another notification was closed")


if __name__ == "__main__":
    sys.exit(harness.main("notification", __doc__.splitlines()[0], scenario))
