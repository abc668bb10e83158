"""Waiting for what a desktop does in its own time.

Everything the tests observe (a window appearing, a request in the help desk's log, the tray icon
changing colour) happens asynchronously, so each check is polled with a generous limit rather
than expected after a fixed delay.
"""

import time

from orvanekf_test.checks import Failure


# How long a test waits, unless it says otherwise, for what takes no time on an idle machine and
# long on a busy one: a program or a desktop starting, a page loading, a window coming. On a
# machine that runs the suites of several checkouts at once under the sanitizers, a first page
# took more than 20 s; a wait that ends as soon as its event comes costs nothing for being
# patient. What the client must do within a bound of its own is waited for with that bound.
PATIENCE_SECONDS = 90


class Timeout(Failure):
    pass


def eventually(probe, seconds, interval=0.05):
    """Calls probe until it returns a true value or seconds have passed; returns its last value,
    which is false when the time ran out."""
    deadline = time.monotonic() + seconds
    while True:
        value = probe()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(interval)


def wait_for(what, probe, seconds=PATIENCE_SECONDS, interval=0.1):
    """Calls probe until it returns a true value and returns that value.

    what names the awaited state for the failure message; the message also shows the last value
    the probe returned, which is usually the quickest clue to what went wrong.
    """
    value = eventually(probe, seconds, interval)
    if not value:
        raise Timeout(f"waited {seconds:g} s for {what}; last seen: {value!r}")
    return value


def holds(what, probe, expected, seconds, interval=0.2):
    """Checks that probe keeps returning expected for the whole period."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = probe()
        if value != expected:
            raise Failure(f"{what}: expected {expected!r} throughout, saw {value!r}")
        time.sleep(interval)
