#!/usr/bin/env python3
"""End-to-end: the client started while the help desk is down logs the agent in once it is back.

The help desk is stopped before the client starts. The login window shows the client's own page
in the browser engine's place, its caption the page's title, and the client writes one line
that names the page and the reason. 20 s later the help desk starts again: without a touch of
the agent the login window asks for the login page again and shows it, and the agent's login
there completes as on any day: the login window goes and the console shows the main page.
"""

import re
import sys
import time

from orvanekf_test.helpdesk import LOGIN_PAGE, MAIN_PAGE, HelpDesk
from orvanekf_test.waiting import wait_for

import harness
from agent import log_in
from steps import console, gone_from_screen, login_window, request_to, support_log

FAILED_CAPTION = "无法打开页面 - Page not available"
STOPPED_SECONDS = 20
# The login window asks again 10 s after each failure; the page then needs its own time.
BACK_SECONDS = 30


def scenario(run):
    screen, drive = run.screen, run.drive
    # The demo agent is made by the help desk's first start only.
    agent = run.helpdesk.agent
    run.helpdesk.stop()
    stopped = time.monotonic()
    client = run.start_client()
    login = login_window(screen, client)

    with run.step("the help desk down: the login window shows the client's own page and the "
                  "client says which page failed and why, once"):
        wait_for("the failed page's caption", lambda: screen.name(login) == FAILED_CAPTION)
        # The support log's line, after its time stamp.
        line = re.compile(r"^\S+ \S+ [+-]\d\d:\d\d page not loaded: http://\S+" +
                          re.escape(LOGIN_PAGE) + r" \(cannot connect\); trying again every "
                          r"10 s$", re.M)
        wait_for("the client's line for the failed page", lambda: line.search(support_log(run)),
                 seconds=10)
        time.sleep(max(0.0, STOPPED_SECONDS - (time.monotonic() - stopped)))
        lines = line.findall(support_log(run))
        if len(lines) != 1:
            raise AssertionError(f"{len(lines)} lines for the failed page: {lines}")

    with run.step("the help desk started again: the login page comes back by itself and the "
                  "agent's login completes"):
        run.helpdesk = HelpDesk(run.arguments.helpdesk, run.folder / "helpdesk-data",
                                run.logs / "helpdesk-again.log", port=run.port,
                                env=run.desktop.env)
        run.helpdesk.wait_for_request("the login page asked for again",
                                      request_to(LOGIN_PAGE), seconds=BACK_SECONDS)
        wait_for("the login page's caption",
                 lambda: screen.name(login) not in ("", FAILED_CAPTION), BACK_SECONDS)
        since = run.helpdesk.mark()
        log_in(screen, drive, login, *agent)
        wait_for("the login window to leave the screen", lambda: gone_from_screen(screen, login))
        console(screen, client)
        run.helpdesk.wait_for_request("the console's main page", request_to(MAIN_PAGE), since)


if __name__ == "__main__":
    sys.exit(harness.main("late_helpdesk", __doc__, scenario))
