#!/usr/bin/env python3
"""End-to-end: one build for every help desk, through the settings file, over HTTP and HTTPS.

The client is built for the default help desk (on the port its build names) and is pointed at
others by [Server] Address in its settings file: a plain help desk on another port, a help desk
on HTTPS whose certificate a test authority vouches for, and one whose authority nobody trusts.
The test authority is trusted only inside this test (trust.py); the machine's store is never
touched. Every help desk logs what reached it, which is how the test sees where the client went.
"""

import sys
import time

from orvanekf_test import trust
from orvanekf_test.helpdesk import LOGIN_PAGE, MAIN_PAGE, POLL, HelpDesk, Visitor
from orvanekf_test.screen import PropertyWatch, luminance
from orvanekf_test.tray import COLOUR, GREY, NOTHING
from orvanekf_test.waiting import wait_for

import harness
from agent import log_in
from steps import login_window, poll_answer, request_to, support_log

PLAIN_PORT = 8091
TRUSTED_PORT = 8443
STRANGER_PORT = 8444
# Long enough for the login page and a few polls to have gone out, had the client sent any.
REFUSAL_SECONDS = 8
NOTICE_TITLE = "服务器地址有误 - Help desk address not valid"
FAILED_TITLE = "无法打开页面 - Page not available"
# A page with text on it has dark pixels; a blank or still loading view has none.
DARK = 100
TEXT_PIXELS = 20


def text_shown(screen, window):
    """How many dark pixels the window's client area shows."""
    area = screen.geometry(window).rect
    image = screen.grab()
    return sum(1 for x in range(area.x, area.x + area.width)
               for y in range(area.y, area.y + area.height) if luminance(image.pixel(x, y)) < DARK)


def desk(run, name, port, tls=None):
    return run.own(HelpDesk(run.arguments.helpdesk, run.scratch(f"{name}-data"),
                            run.artifacts / "logs" / f"helpdesk-{name}.log", port=port,
                            env=run.desktop.env, tls=tls))


def point_client_at(run, address):
    run.client_folder.settings.write_text(f"[Server]\r\nAddress={address}\r\n", encoding="utf-8")


def certificate(name):
    folder = trust.folder() / name
    return (folder / "server.pem", folder / "server-key.pem")


def log_in_and_poll(run, other, client):
    """Logs the agent in at the other help desk and waits for the polls that follow."""
    since = other.mark()
    log_in(run.screen, run.drive, login_window(run.screen, client), *other.agent)
    other.wait_for_request("the login form's post", request_to(LOGIN_PAGE, 303), since)
    other.wait_for_request("the console's main page", request_to(MAIN_PAGE), since)
    other.wait_for_request("an empty poll answer", poll_answer(empty=True), since)


def scenario(run):
    default_desk = run.helpdesk

    with run.step(f"a client built for the default help desk reaches one on port {PLAIN_PORT} "
                  "named in its settings file, and only that one"):
        plain = desk(run, "plain", PLAIN_PORT)
        point_client_at(run, f"127.0.0.1:{PLAIN_PORT}")
        client = run.start_client()
        plain.wait_for_request("the login page", request_to(LOGIN_PAGE))
        log_in_and_poll(run, plain, client)
        wait_for("the tray icon in colour", lambda: run.tray.look() == COLOUR)
        if default_desk.requests():
            raise AssertionError(f"the default help desk was asked: {default_desk.requests()}")
        client.stop()
        wait_for("the tray icon to go", lambda: run.tray.look() == NOTHING)

    with run.step("over HTTPS with a certificate the test authority vouches for: the pages, "
                  "and polls that carry the Secure session cookie"):
        secure = desk(run, "trusted", TRUSTED_PORT, tls=certificate("trusted"))
        if not secure.base.startswith("https://"):
            raise AssertionError(f"the help desk does not serve HTTPS: {secure.base}")
        point_client_at(run, f"https://localhost:{TRUSTED_PORT}/Lumrek/")
        client = run.start_client()
        secure.wait_for_request("the login page", request_to(LOGIN_PAGE))
        log_in_and_poll(run, secure, client)
        # A poll only sees what waits for the agent it knows by the session cookie: a non-empty
        # answer and the blinking show that the Secure cookie reached the poll.
        since = secure.mark()
        visitor = Visitor(secure, "访客", cafile=trust.folder() / "trusted" / "ca.pem")
        if visitor.write("你好，我想问一下") != 303:
            raise AssertionError("the help desk did not take the visitor's message")
        secure.wait_for_request("a poll answer with something in it",
                                poll_answer(empty=False), since)
        wait_for("the tray icon to blink", lambda: run.tray.look() == GREY)
        client.stop()
        wait_for("the tray icon to go", lambda: run.tray.look() == NOTHING)

    with run.step("a certificate from an authority nobody trusts: the client's own page for "
                  "it, no request reaches the help desk and no poll goes out"):
        stranger = desk(run, "stranger", STRANGER_PORT, tls=certificate("stranger"))
        point_client_at(run, f"https://127.0.0.1:{STRANGER_PORT}/Lumrek/")
        client = run.start_client()
        login = login_window(run.screen, client)
        captions = run.own(PropertyWatch(run.desktop.env, login, "_NET_WM_NAME"))
        time.sleep(REFUSAL_SECONDS)
        if stranger.requests():
            raise AssertionError(f"requests got through: {stranger.requests()}")
        if not client.running():
            raise AssertionError("the client ended")
        if run.tray.look() != NOTHING:
            raise AssertionError("a tray icon came without a login")
        # The client's page says the certificate is not trusted, and offers no way past it;
        # the login watch gives its title to the caption.
        run.screen.save(run.artifacts / "untrusted.png", run.screen.geometry(login).rect)
        if text_shown(run.screen, login) < TEXT_PIXELS:
            raise AssertionError("the login window shows no page")
        if captions.values()[-1] != FAILED_TITLE:
            raise AssertionError(f"the caption is not the failed page's: {captions.values()}")
        if "(the certificate is not trusted)" not in support_log(run):
            raise AssertionError("no line says the certificate is not trusted")
        client.stop()

    with run.step("an address that does not parse: the local page says what to fix, nothing "
                  "goes out, and closing the window writes nothing"):
        since = default_desk.mark()
        bad = b"[Server]\r\nAddress=ftp://127.0.0.1/Lumrek/\r\n[Position]\r\nLeft=0\r\n"
        run.client_folder.settings.write_bytes(bad)
        client = run.start_client()
        login = login_window(run.screen, client)
        wait_for("the local page's title in the caption",
                 lambda: run.screen.name(login) == NOTICE_TITLE)
        wait_for("the local page's text", lambda: text_shown(run.screen, login) >= TEXT_PIXELS)
        run.screen.save(run.artifacts / "bad-address.png", run.screen.geometry(login).rect)
        run.drive.activate(login)
        run.drive.key("alt+F4")
        client.wait_ended("the client to end on the close box", 10)
        if run.client_folder.settings.read_bytes() != bad:
            raise AssertionError("the settings file was changed")
        if default_desk.requests(since):
            raise AssertionError(f"requests went out: {default_desk.requests(since)}")

    with run.step("the default help desk saw nothing of it all"):
        polls = [request for request in default_desk.requests() if request.path == POLL]
        if default_desk.requests() or polls:
            raise AssertionError(f"the default help desk was asked: {default_desk.requests()}")


if __name__ == "__main__":
    status = trust.run_trusting_test_authority()
    sys.exit(status if status is not None else harness.main("address", __doc__, scenario))
