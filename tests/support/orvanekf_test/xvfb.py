"""A virtual X server (Xvfb) on a display of its own, as the end-to-end desktop and the Wine
sessions start it."""

import os
import subprocess

from orvanekf_test import processes
from orvanekf_test.waiting import PATIENCE_SECONDS

START_SECONDS = PATIENCE_SECONDS


def start(size, *, env=None, log=subprocess.DEVNULL):
    """Starts Xvfb with a screen of size (width, height) at 96 dpi; returns its process and the
    name of its display (":N"). The caller stops the process (processes.stop)."""
    # -displayfd lets Xvfb pick a free display and tell its number, so that several servers
    # run side by side; -noreset keeps the resources (Xft.dpi) when the last client
    # disconnects; -dpi 96 because Xvfb says 100.
    read_end, write_end = os.pipe()
    try:
        process = processes.spawn(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{size[0]}x{size[1]}x24",
             "-dpi", "96", "-noreset", "-nolisten", "tcp"],
            env, stdout=log, stderr=subprocess.STDOUT, pass_fds=(write_end,))
        os.close(write_end)
        write_end = None
        try:
            number = processes.read_line(read_end, START_SECONDS, "Xvfb")
        except BaseException:
            processes.stop(process)
            raise
    finally:
        os.close(read_end)
        if write_end is not None:
            os.close(write_end)
    return process, f":{number}"
