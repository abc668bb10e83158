"""Child processes of a test or a benchmark.

Every child is started through setpriv, which asks the kernel to send it SIGTERM when the run's
own process dies. A run that is killed outright (ctest's time-out, a Ctrl+C at the wrong moment)
therefore leaves no X server, window manager or sound server behind.
"""

import os
import select
import subprocess
import time

STOP_SECONDS = 5


def spawn(args, env, *, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
          stderr=subprocess.DEVNULL, **options):
    """Starts args in a session of its own; setpriv execs it, so the pid is the program's."""
    return subprocess.Popen(["setpriv", "--pdeathsig", "TERM", "--", *args], env=env,
                            stdin=stdin, stdout=stdout, stderr=stderr,
                            start_new_session=True, **options)


def stop(process, seconds=STOP_SECONDS):
    """Ends a child with SIGTERM, and with SIGKILL when it has not gone after a while."""
    if process is None:
        return
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(seconds)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def read_line(fd, seconds, what):
    """Reads the first line a child writes into a pipe, with a limit."""
    data = b""
    deadline = time.monotonic() + seconds
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise RuntimeError(f"{what} did not start within {seconds} s")
        chunk = os.read(fd, 256)
        if not chunk:
            raise RuntimeError(f"{what} ended before it was ready")
        data += chunk
    return data.decode().strip()
