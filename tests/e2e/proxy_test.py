#!/usr/bin/env python3
"""End-to-end: behind a proxy set in the desktop's settings, the polls go where the pages go.

The help desk listens on an address of the test's own network namespace that is not a loopback
one (so that no ignore list sends it direct), and the client's settings file names it. The
desktop is GNOME's as far as GLib can tell, with its settings in a key file of the test's own
(GSettings, org.gnome.system.proxy), and no proxy in the environment. A proxy of the test's own
notes what passes through it:
  - mode "manual" with the proxy: the login page, the login and the polls all pass through it,
    and a visitor's message reaches the poll and chimes;
  - mode "none": everything reaches the help desk, and nothing passes through the proxy.
"""

import sys
from pathlib import Path

from orvanekf_test import network
from orvanekf_test.checks import SKIPPED
from orvanekf_test.helpdesk import LOGIN_PAGE, MAIN_PAGE, POLL, HelpDesk, Visitor
from orvanekf_test.sound import Recorder
from orvanekf_test.waiting import wait_for

import harness
from agent import log_in
from logging_proxy import LoggingProxy
from steps import login_window, poll_answer, request_to

# Inside the test's own namespace only (network.add_address refuses anywhere else).
DESK_ADDRESS = "10.77.0.1"
DESK_PORT = 8092
CHAT_PAGE = "chat.asp"
CHIME_SECONDS = 10


def proxy_settings(mode, port):
    """GSettings' key file: the desktop's proxy, as GNOME's settings panel would set it."""
    return (f"[system/proxy]\nmode='{mode}'\n\n"
            f"[system/proxy/http]\nhost='127.0.0.1'\nport={port}\n")


def set_desktop_proxy(run, mode, port):
    keyfile = Path(run.desktop.env["XDG_CONFIG_HOME"]) / "glib-2.0" / "settings" / "keyfile"
    keyfile.parent.mkdir(parents=True, exist_ok=True)
    keyfile.write_text(proxy_settings(mode, port), encoding="utf-8")


def through(proxy, since, path):
    return [passed for passed in proxy.passed(since)
            if passed.url.startswith(f"http://{DESK_ADDRESS}:{DESK_PORT}{path}")]


def scenario(run):
    network.add_address(DESK_ADDRESS)
    desk = run.own(HelpDesk(run.arguments.helpdesk, run.scratch("desk-data"),
                            run.artifacts / "logs" / "helpdesk-proxied.log", port=DESK_PORT,
                            env=run.desktop.env, listen=DESK_ADDRESS))
    proxy = run.own(LoggingProxy())
    # GLib picks GNOME's proxy resolver on a GNOME desktop, and reads GSettings from the key
    # file under XDG_CONFIG_HOME; the desktop's environment names no proxy.
    run.desktop.env.update({"XDG_CURRENT_DESKTOP": "GNOME", "GSETTINGS_BACKEND": "keyfile"})
    run.client_folder.settings.write_text(
        f"[Server]\r\nAddress=http://{DESK_ADDRESS}:{DESK_PORT}/Lumrek/\r\n", encoding="utf-8")

    with run.step("mode manual: the login page, the login and the polls pass through the "
                  "desktop's proxy, and a visitor's message chimes"):
        set_desktop_proxy(run, "manual", proxy.port)
        recorder = run.own(Recorder(run.desktop, run.artifacts / "sound.s16le"))
        client = run.start_client()
        desk.wait_for_request("the login page", request_to(LOGIN_PAGE))
        log_in(run.screen, run.drive, login_window(run.screen, client), *desk.agent)
        desk.wait_for_request("the console's main page", request_to(MAIN_PAGE))
        desk.wait_for_request("an empty poll answer", poll_answer(empty=True))
        since = desk.mark()
        if Visitor(desk, "访客").write("你好，请问有人吗？") != 303:
            raise AssertionError("the help desk did not take the visitor's message")
        desk.wait_for_request("a poll answer with the message", poll_answer(empty=False), since)
        wait_for("the chime", lambda: len(recorder.sounds()) >= 1, CHIME_SECONDS)
        for page in (LOGIN_PAGE, MAIN_PAGE, POLL):
            if not through(proxy, 0, page):
                raise AssertionError(f"nothing for {page} passed through the proxy: "
                                     f"{proxy.passed()}")
        # Every request of the client's that the help desk saw came through the proxy (the
        # visitor's go to the help desk direct).
        seen = len([r for r in desk.requests() if CHAT_PAGE not in r.path])
        passed = len(through(proxy, 0, "/"))
        if passed < seen:
            raise AssertionError(f"the help desk saw {seen} requests of the client's, the proxy "
                                 f"passed {passed}")
        client.stop()

    with run.step("mode none: the pages and the polls reach the help desk direct, and nothing "
                  "passes through the proxy"):
        set_desktop_proxy(run, "none", proxy.port)
        proxy_since, desk_since = proxy.mark(), desk.mark()
        client = run.start_client()
        desk.wait_for_request("the login page", request_to(LOGIN_PAGE), desk_since)
        log_in(run.screen, run.drive, login_window(run.screen, client), *desk.agent)
        desk.wait_for_request("the console's main page", request_to(MAIN_PAGE), desk_since)
        # The visitor's message still waits for the agent.
        desk.wait_for_request("a poll answer", poll_answer(empty=False), desk_since)
        if proxy.passed(proxy_since):
            raise AssertionError(f"requests passed through the proxy: {proxy.passed(proxy_since)}")
        client.stop()


def isolated_or_skipped():
    """The scenario changes its network: only ever inside a namespace of its own."""
    if not network.isolate():
        print("skipped: no network namespace of the test's own for the help desk's address")
        return False
    return True


if __name__ == "__main__":
    if not isolated_or_skipped():
        sys.exit(SKIPPED)
    sys.exit(harness.main("proxy", __doc__, scenario))
