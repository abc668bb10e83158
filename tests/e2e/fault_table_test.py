#!/usr/bin/env python3
"""End-to-end: the real Linux client through a table of help-desk faults.

A proxy on the client's port stands in front of the stand-in help desk (fault_desk.py) and, row
by row, gives the poll one fault: a refused connection, a reset, a server that hangs before its
answer or stalls in its middle, a body that drips, a huge or endless body, broken chunking, a
status line without a status, error statuses, a redirect loop. After each the help desk behaves
again, and the alert for the visitor who waits all along must chime and blink within one total
bound of a transfer and two poll cycles (a poll that hit a fault may still be running when the
help desk behaves again). A help desk that answers every poll only after some seconds still
brings the alert. Across the table the client's memory and open files must not grow.
"""

import os
import sys
import time

from orvanekf_test.helpdesk import Visitor
from orvanekf_test.sound import Recorder
from orvanekf_test.tray import COLOUR, GREY, assert_blinking
from orvanekf_test.waiting import wait_for

import harness
from agent import log_in
from fault_desk import FAULTS, SLOW_SECONDS, FaultDesk
from steps import console, login_window, poll_answer

CYCLE_SECONDS = 3
# The help desk's own port; the proxy has the one the client was built for.
HELPDESK_PORT = 8181
# The client's bounds (src/toolkit/TransferBounds.h: a transfer ends within 10 s) and a margin for
# a loaded machine.
TOTAL_BOUND_SECONDS = 10
GIVE_UP_SECONDS = TOTAL_BOUND_SECONDS + 1.5
# From the help desk behaving again to the alert: a poll that hit the fault runs out its bound,
# then the next request waits a cycle and its answer is collected in the next one.
ALERT_SECONDS = TOTAL_BOUND_SECONDS + 2 * CYCLE_SECONDS + 1
# Faults whose 200 answer has a body, which counts as something waiting; an error page does not.
ALERTING = {"huge", "endless"}
# What may come and go in the client process across the table: a few descriptors of the main
# loop and the browser; memory that WebKit's caches settle into.
FILES_SLACK = 4
# Longer than one blink step (500 ms), so that a blinking icon is seen changing.
NOT_BLINKING_SECONDS = 1.5
MEMORY_SLACK_KB = 16 * 1024


def usage(pid):
    """(resident memory in kB, open descriptors) of a process."""
    with open(f"/proc/{pid}/status", encoding="ascii") as status:
        rss = next(int(line.split()[1]) for line in status if line.startswith("VmRSS:"))
    return rss, len(os.listdir(f"/proc/{pid}/fd"))


def wait_for_polls(desk, mode, since, count):
    """Waits until the client has sent `count` polls in this mode and ended the last one."""
    def done():
        polls = desk.polls_in(mode, since)
        return len(polls) >= count and polls[-1].ended is not None and polls
    return wait_for(f"{count} polls answered with {mode}", done,
                    count * (CYCLE_SECONDS + GIVE_UP_SECONDS) + 5)


def end_alert(desk, tray):
    """Answers the polls empty until the alert has ended, so that the next one shows."""
    since = desk.mark()
    desk.set_mode("quiet")
    wait_for_polls(desk, "quiet", since, 1)
    wait_for("the blinking to stop", lambda: tray.look() == COLOUR, 2)


def assert_not_blinking(tray, seconds):
    """Fails when the icon blinks while nothing can be read. It is in colour while the client
    is on duty, and the steady grey picture once no poll has been answered for long enough
    (out of contact), which a faulty poll of several seconds can reach meanwhile: one change
    from colour to grey is the duty watch's, any other change a blink."""
    looks = []
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        look = tray.look()
        if not looks or looks[-1] != look:
            looks.append(look)
        time.sleep(0.1)
    if looks not in ([COLOUR], [GREY], [COLOUR, GREY]):
        raise AssertionError(f"the tray icon while nothing can be read: {looks}")


def scenario(run):
    screen, drive, tray, helpdesk = run.screen, run.drive, run.tray, run.helpdesk
    desk = run.own(FaultDesk(run.port, HELPDESK_PORT))
    agent_name, password = helpdesk.agent
    client = run.start_client()

    with run.step("the agent logs in through the proxy; a visitor who waits makes the alert"):
        login = login_window(screen, client)
        since = helpdesk.mark()
        log_in(screen, drive, login, agent_name, password)
        console(screen, client)
        wait_for("the tray icon in colour", lambda: tray.look() == COLOUR)
        helpdesk.wait_for_request("an empty poll answer", poll_answer(empty=True), since)
        visitor = Visitor(helpdesk, "李四")
        if visitor.write("有人吗？") != 303:
            raise AssertionError("the chat page did not take the message")
        recorder = run.own(Recorder(run.desktop, run.artifacts / "sound.s16le"))
        wait_for("the chime", lambda: len(recorder.sounds()) >= 1, 10)
        assert_blinking(tray)
    before = usage(client.pid)

    for mode, what in FAULTS.items():
        with run.step(f"{mode}: the help desk's poll answer would {what}; then it behaves "
                      "and the alert comes within one bound and two poll cycles"):
            # The alert of the last row ends with an empty answer, so that this row's shows.
            end_alert(desk, tray)
            chimes = len(recorder.sounds())
            since = desk.mark()
            desk.set_mode(mode)
            if mode == "refuse":
                # Nothing reaches the desk; two cycles of refused polls.
                time.sleep(2 * CYCLE_SECONDS)
            else:
                polls = wait_for_polls(desk, mode, since, 2)
                took = ", ".join(f"{poll.took():.1f} s" for poll in polls)
                print(f"     the desk was done with the faulty polls after {took}", flush=True)
                for poll in polls:
                    if poll.took() > GIVE_UP_SECONDS:
                        raise AssertionError(f"the client held a poll open for {poll.took():.1f} s")
            if mode in ALERTING:
                # A 200 answer with a body is something waiting.
                wait_for("the chime for the answer with a body",
                         lambda: len(recorder.sounds()) > chimes, 1)
                desk.set_mode("quiet")
                since = desk.mark()
                wait_for_polls(desk, "quiet", since, 1)
            else:
                assert_not_blinking(tray, NOT_BLINKING_SECONDS)
                if len(recorder.sounds()) != chimes:
                    raise AssertionError("the client chimed for a failed poll or an error page")
            chimes = len(recorder.sounds())
            desk.set_mode("normal")
            begun = time.monotonic()
            wait_for("the chime", lambda: len(recorder.sounds()) > chimes, ALERT_SECONDS)
            print(f"     the alert came {time.monotonic() - begun:.1f} s after the help desk "
                  "behaved again", flush=True)
            assert_blinking(tray)

    with run.step(f"a help desk that answers every poll after {SLOW_SECONDS} s: the alert "
                  "still chimes and blinks"):
        end_alert(desk, tray)
        chimes = len(recorder.sounds())
        since = desk.mark()
        desk.set_mode("slow")
        wait_for("the chime", lambda: len(recorder.sounds()) > chimes, ALERT_SECONDS)
        assert_blinking(tray)
        for poll in wait_for_polls(desk, "slow", since, 2):
            if poll.took() < SLOW_SECONDS:
                raise AssertionError(f"a slow poll was answered after {poll.took():.1f} s")
        desk.set_mode("normal")

    with run.step("across the table the client's memory and open files did not grow"):
        after = usage(client.pid)
        print(f"     resident memory {before[0]} kB -> {after[0]} kB, open files "
              f"{before[1]} -> {after[1]}", flush=True)
        if after[1] > before[1] + FILES_SLACK:
            raise AssertionError(f"open files grew from {before[1]} to {after[1]}")
        # Under AddressSanitizer freed memory waits in its quarantine, so the resident size grows
        # by design there; the leak check at the client's end stands in for this limit.
        if after[0] > before[0] + MEMORY_SLACK_KB and "ASAN_OPTIONS" not in os.environ:
            raise AssertionError(f"resident memory grew from {before[0]} kB to {after[0]} kB")
        if not client.running():
            raise AssertionError("the client ended")


if __name__ == "__main__":
    sys.exit(harness.main("fault_table", __doc__, scenario, helpdesk_port=HELPDESK_PORT))
