"""Locks that hold across every test run on this machine.

ctest's RESOURCE_LOCK orders the tests of one ctest run only. Two checkouts tested at the same
time (a developer's worktrees, or a CI run beside a developer) share what is the machine's alone:
the system's package database and the loopback port 80 that a client built for "localhost"
asks. A test that uses one of those takes its lock here first and waits for the other run, so
it neither skips nor trips over the other run's package or help desk.
"""

import contextlib
import fcntl

# Fixed, not the temporary folder of the run, so that every run finds the same file.
_FOLDER = "/tmp"


@contextlib.contextmanager
def machine_lock(name):
    """Holds the machine-wide lock NAME (the system's package database: "package"; the help
    desk's port on loopback: "helpdesk-port") while the block runs."""
    with open(f"{_FOLDER}/orvanekf-{name}.lock", "a") as handle:
        fcntl.flock(handle, fcntl.LOCK_EX)
        try:
            yield
        finally:
            fcntl.flock(handle, fcntl.LOCK_UN)
