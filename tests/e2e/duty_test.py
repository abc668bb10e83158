#!/usr/bin/env python3
"""End-to-end: the real Linux client says when it cannot alert the agent.

The session's panel is tests/support/sni_host.py, from which the test reads the tray icon's tip
and picture. The agent logs in; signs out inside the console, and the login window comes back on
top with the tray grey and a tip that says the agent is signed out; logs in again there, and a
visitor's message blinks the icon again. Then the help desk stops for 20 s: the tip says since
when the client cannot reach it, the icon stays grey although the visitor still waits; started
again, the help desk brings the tip and the blinking back. Each change is a line in the client's
standard error, and the support log under the state folder tells the same day.
"""

import re
import shutil
import sys
import time
from pathlib import Path

from orvanekf_test.helpdesk import ADMIN_MARKER, MAIN_PAGE, POLL, HelpDesk, Visitor
from orvanekf_test.sni import SniHost
from orvanekf_test.tray import COLOUR, GREY, assert_blinking
from orvanekf_test.waiting import holds, wait_for

import harness
from agent import log_in, sign_out
from steps import console, gone_from_screen, login_window, poll_answer, request_to, shown

# The tips in UTF-8, the Linux client's code page: the shorter English forms are the ones that fit.
SIGNED_OUT_TIP = "已退出登录，请重新登录 - Signed out: log in again"
OUT_OF_CONTACT_TIP = re.compile(r"^自 (\d\d:\d\d) 起无法连接客服系统 - No contact since \1$")
STOPPED_SECONDS = 20
# Out of contact after 15 s without an answer; a poll under way at the stop may take its bound.
OUT_OF_CONTACT_SECONDS = 20
STEADY_SECONDS = 3
# An answered poll after a start of the help desk: within a cycle or two.
BACK_SECONDS = 15


def on_duty_tip(panel):
    return ADMIN_MARKER in (panel.tip() or "")


def client_log(run, number=1):
    path = run.desktop.logs / f"client-{number}.log"
    return path.read_text(encoding="utf-8", errors="replace") if path.exists() else ""


def wait_for_line(run, what, pattern):
    return wait_for(f"the client's line {what}",
                    lambda: re.search(pattern, client_log(run), re.M), seconds=10)


def scenario(run):
    screen, drive = run.screen, run.drive
    panel = run.own(SniHost(run.desktop, run.artifacts / "logs" / "sni-host.log"))
    client = run.start_client()
    login = login_window(screen, client)

    with run.step("the agent logs in: the icon in colour, its tip the management page's title"):
        since = run.helpdesk.mark()
        log_in(screen, drive, login, *run.helpdesk.agent)
        wait_for("the login window to leave the screen", lambda: gone_from_screen(screen, login))
        first_console = console(screen, client)
        run.helpdesk.wait_for_request("an empty poll answer", poll_answer(empty=True), since)
        wait_for("the tip of the management page's title", lambda: on_duty_tip(panel))
        wait_for("the tray icon in colour", lambda: panel.look() == COLOUR)
        wait_for_line(run, "on duty", r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d Orvanekf: on duty "
                                      r"\(logged in\)$")

    with run.step("signing out inside the console: the login window back on top, the icon grey "
                  "with the signed-out tip"):
        since = run.helpdesk.mark()
        status = sign_out(screen, drive, run.helpdesk, first_console)
        if status != 303:
            raise AssertionError(f"the sign-out's post got {status}")
        run.helpdesk.wait_for_request("a poll answered 401", request_to(POLL, 401), since)
        wait_for("the login window on the screen", lambda: shown(screen, login))
        if "ABOVE" not in screen.net_state(login):
            raise AssertionError(f"the login window is not kept above: {screen.net_state(login)}")
        wait_for("the signed-out tip", lambda: panel.tip() == SIGNED_OUT_TIP)
        holds("the tray icon while signed out", panel.look, GREY, STEADY_SECONDS)
        wait_for_line(run, "signed out", r"Orvanekf: signed out \(answered 401\)$")

    visitor = Visitor(run.helpdesk, "张三")
    with run.step("logging in again in the login window: it goes, the console shows the main "
                  "page, and a visitor's message blinks the icon again"):
        since = run.helpdesk.mark()
        log_in(screen, drive, login, *run.helpdesk.agent)
        wait_for("the login window to leave the screen", lambda: gone_from_screen(screen, login))
        run.helpdesk.wait_for_request("the console's main page", request_to(MAIN_PAGE), since)
        wait_for("the tip of the management page's title", lambda: on_duty_tip(panel))
        # A poll sent before the login answers 401 for the ended session: no new sign-out.
        holds("the login window off the screen", lambda: gone_from_screen(screen, login), True,
              STEADY_SECONDS)
        since = run.helpdesk.mark()
        if visitor.write("你好，在吗？") != 303:
            raise AssertionError("the chat page did not take the message")
        run.helpdesk.wait_for_request("a poll answer with the message", poll_answer(empty=False),
                                      since)
        assert_blinking(panel)

    with run.step(f"the help desk stopped for {STOPPED_SECONDS} s: the tip says since when the "
                  "client cannot reach it, the icon stays grey while the visitor waits"):
        run.helpdesk.stop()
        stopped = time.monotonic()
        stopped_at = {time.strftime("%H:%M", time.localtime(time.time() - ago)) for ago in (0, 5)}
        tip = wait_for("the out-of-contact tip",
                       lambda: OUT_OF_CONTACT_TIP.match(panel.tip() or ""),
                       OUT_OF_CONTACT_SECONDS)
        if tip.group(1) not in stopped_at:
            raise AssertionError(f"the tip says {tip.group(1)}, the help desk stopped at "
                                 f"{sorted(stopped_at)}")
        holds("the tray icon while out of contact", panel.look, GREY, STEADY_SECONDS)
        wait_for_line(run, "out of contact",
                      r"Orvanekf: out of contact \(no answer for 15 s, the last poll ")
        time.sleep(max(0.0, STOPPED_SECONDS - (time.monotonic() - stopped)))

    with run.step("the help desk started again: the caption's tip and the blinking come back"):
        run.helpdesk = HelpDesk(run.arguments.helpdesk, run.folder / "helpdesk-data",
                                run.logs / "helpdesk-again.log", port=run.port,
                                env=run.desktop.env)
        wait_for("the tip of the management page's title", lambda: on_duty_tip(panel),
                 BACK_SECONDS)
        assert_blinking(panel)
        wait_for_line(run, "on duty again", r"Orvanekf: on duty \(answered 200\)$")

    with run.step("the support log under the state folder tells the same day, in order"):
        check_support_log(run)


# What the support log says of the scenario, in this order, among its other lines.
SUPPORT_LOG = [
    r"platform: Linux .*",
    r"start: Orvanekf [\d.]+, help desk https?://[^ ?]+/ \(.+\)",
    r"tray: StatusNotifierItem",
    r"on duty \(logged in\)",
    r"signed out \(answered 401\)",
    r"on duty \(logged in\)",
    r"poll failing \(.+\)",
    r"out of contact \(no answer for 15 s, the last poll .+\)",
    r"poll answered again \(answered 200\)",
    r"on duty \(answered 200\)",
]
STAMP = r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d [+-]\d\d:\d\d "


def check_support_log(run):
    path = Path(run.desktop.env["XDG_STATE_HOME"]) / "orvanekf" / "orvanekf.log"
    # Kept beside the run's other logs, for a look after a failure.
    shutil.copyfile(path, run.logs / "support.log")
    lines = path.read_text(encoding="utf-8").splitlines()
    expected = iter(SUPPORT_LOG)
    wanted = next(expected)
    for line in lines:
        if not re.fullmatch(STAMP + ".+", line):
            raise AssertionError(f"a line of the support log without its stamp: {line!r}")
        if wanted and re.fullmatch(STAMP + wanted, line):
            wanted = next(expected, None)
        # The poll's query value, the session's cookie and the visitor's words stay out of it.
        for secret in ("jsuserid", "?", "Cookie", "你好"):
            if secret in line:
                raise AssertionError(f"{secret!r} in the support log: {line!r}")
    if wanted:
        raise AssertionError(f"the support log lacks {wanted!r} in its place:\n" +
                             "\n".join(lines))


if __name__ == "__main__":
    sys.exit(harness.main("duty", __doc__, scenario))
