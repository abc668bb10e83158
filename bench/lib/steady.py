"""The steady state after the login, with a visitor waiting (the client's alert blinking): the
memory of each program's process tree, and its CPU time and wakeups over a window of time.
"""

import time

from . import proctree


def measure(subject, settle_seconds, cpu_seconds, after_login=None, extra=None):
    """Starts and logs in the subject, lets it settle, then measures; the subject is left
    running. after_login(subject) runs once it is logged in; extra(subject) adds figures of its
    own at the end of the window."""
    started = time.monotonic()
    subject.start()
    subject.log_in(started)
    logged_in = time.monotonic()
    if after_login is not None:
        after_login(subject)
    time.sleep(settle_seconds)
    before = proctree.memory(subject.pid)
    window = proctree.CpuWindow(subject.pid)
    window.begin(time.monotonic())
    time.sleep(cpu_seconds)
    cpu = window.end(time.monotonic())
    after = proctree.memory(subject.pid)
    figures = {
        "seconds_to_log_in": logged_in - started,
        "memory_at_settle": _memory(before),
        "memory": _memory(after),
        "cpu": {key: value for key, value in cpu.items() if key != "processes"},
        "open_files": proctree.open_files(subject.pid),
        "threads": proctree.threads(subject.pid),
    }
    if extra is not None:
        figures.update(extra(subject))
    return figures


def _memory(memory):
    return {
        "tree_pss_kib": memory.pss_kib,
        "tree_private_kib": memory.private_kib,
        "own_rss_kib": memory.rss_kib,
        "processes": sorted(([command, pss] for command, pss in memory.processes.values()),
                            key=lambda item: -item[1]),
    }
