"""Start-up: from the moment a program is started to the moment its login window is mapped with
the login page's title in its caption, over several starts of each program in turn.

The starts of the three programs are interleaved, so that whatever else the machine does at a
given moment falls on all of them alike, and the first round, which fills the page cache and the
browsers' caches, is not counted.
"""

import time

SECONDS = 30


def measure(world, subjects, runs):
    results = {subject.name: [] for subject in subjects}
    for round_number in range(runs + 1):
        for subject in subjects:
            started = time.monotonic()
            subject.start()
            try:
                shown = world.watch.wait_shown_with(world.login_title, started, SECONDS)
                if shown is None:
                    raise RuntimeError(f"{subject.label} showed no login window within "
                                       f"{SECONDS} s")
                window = next(window for window in world.watch.windows(started)
                              if window.id == shown[1])
                asked = next((entry.seen for entry in world.requests.entries(started)
                              if entry.path.endswith("kflogin.asp")), None)
            finally:
                subject.stop()
            if round_number == 0:
                continue
            results[subject.name].append({
                "shown_with_title": shown[0] - started,
                "window_mapped": window.mapped - started,
                "login_page_requested": None if asked is None else asked - started,
            })
    return results
