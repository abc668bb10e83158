"""The memory of the client's process tree against the floors' (two views, one view), measured in
turns in one run: floor, one-view floor, client, then client, one-view floor, floor, ... so that whatever else the machine does at the
time (other programs' builds, other WebKit processes that share the same libraries' pages and
so lower everyone's PSS) weighs on both alike. Each turn starts the program, logs it in, lets
it settle, samples its tree once and stops it.
"""

import time

from . import proctree

WEB_PROCESS = "WebKitWebProces"  # the kernel keeps 15 characters of a process's name
ATTEMPTS = 2


def _turns(kinds, rounds):
    """The kinds in their order, then in the reverse order, and so on, one round at a time."""
    for number in range(rounds):
        yield kinds if number % 2 == 0 else tuple(reversed(kinds))


def _sample(subject, settle_seconds):
    for attempt in range(1, ATTEMPTS + 1):
        started = time.monotonic()
        subject.start()
        try:
            subject.log_in(started)
            time.sleep(settle_seconds)
            memory = proctree.memory(subject.pid)
            break
        except (RuntimeError, TimeoutError):
            # Typing into a page that was not quite ready now and then misses the login;
            # the turn then starts over rather than ending the run.
            if attempt == ATTEMPTS:
                raise
        finally:
            subject.stop()
    processes = sorted(([command, pss] for command, pss in memory.processes.values()),
                       key=lambda item: -item[1])
    return {
        "tree_pss_kib": memory.pss_kib,
        "tree_private_kib": memory.private_kib,
        "own_rss_kib": memory.rss_kib,
        "web_processes": sum(1 for command, _ in processes if command == WEB_PROCESS),
        "processes": processes,
    }


def measure(subjects, rounds, settle_seconds):
    """subjects: {"floor": ..., "floor-one-view": ..., "client": ...} in the first round's
    order; returns each one's samples, in turn order."""
    figures = {"rounds": rounds, "settle_seconds": settle_seconds, "order": [],
               **{name: [] for name in subjects}}
    for order in _turns(tuple(subjects), rounds):
        for name in order:
            busy_before = proctree.machine_ticks()[0]
            began = time.monotonic()
            sample = _sample(subjects[name], settle_seconds)
            seconds = time.monotonic() - began
            sample["busy_cores"] = ((proctree.machine_ticks()[0] - busy_before)
                                    / proctree.TICKS_PER_SECOND / seconds)
            figures[name].append(sample)
            figures["order"].append(name)
    return figures
