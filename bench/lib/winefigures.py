"""The Win32 client's figures under Wine: the executable's size, the DLLs it imports (and whether
each is one that Windows itself provides), and what the running client costs after its start.

The client runs in a Wine session of its own, as in the Win32 tests (orvanekf_test.wine_session:
a copy of a base prefix, its own Xvfb and wineserver, a virtual desktop), with a help desk on
the port the executable was built for, so that its browser's first request is seen going out.
Debian has no HTML engine for Wine's browser control: the page does not render and the login
cannot happen, so only the start is measured.
"""

import os
import re
import subprocess
import time

from orvanekf_test import wine_session
from orvanekf_test.waiting import Timeout

from . import proctree

OBJDUMP = "i686-w64-mingw32-objdump"
SETTLE_SECONDS = 3  # RSS that moves less than a percent in this long counts as settled
MOST_SECONDS = 30


def imported_dlls(exe):
    out = subprocess.run([OBJDUMP, "-p", str(exe)], capture_output=True, text=True,
                         check=True).stdout
    return re.findall(r"DLL Name:\s*(\S+)", out)


def _processes_of(prefix):
    """{pid: command} of the processes that run in the Wine prefix."""
    found = {}
    marker = f"WINEPREFIX={prefix}".encode()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as environ:
                if marker not in environ.read().split(b"\0"):
                    continue
            with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
                found[int(entry)] = cmdline.read().replace(b"\0", b" ").decode(
                    "utf-8", "replace").strip()
        except OSError:
            continue
    return found


def _client_pid(prefix, exe_name):
    return next((pid for pid, command in _processes_of(prefix).items()
                 if exe_name.lower() in command.lower() and "explorer" not in command.lower()),
                None)


def measure(exe, base_prefix, requests):
    """requests: the request log of the help desk the executable's browser asks."""
    exe = os.path.abspath(exe)
    name = os.path.basename(exe)
    figures = {"exe_bytes": os.path.getsize(exe), "imports": imported_dlls(exe)}
    with wine_session.WineSession(base_prefix, "bench") as session:
        system32 = os.path.join(session.prefix, "drive_c", "windows", "system32")
        present = {entry.lower() for entry in os.listdir(system32)}
        figures["imports_not_in_system32"] = [dll for dll in figures["imports"]
                                              if dll.lower() not in present]
        started = time.monotonic()
        session.start(exe)
        pid = None
        deadline = started + MOST_SECONDS
        while pid is None and time.monotonic() < deadline:
            pid = _client_pid(session.prefix, name)
            time.sleep(0.05)
        if pid is None:
            raise RuntimeError("the Win32 client did not start under Wine")
        try:
            asked = requests.wait_for("the login page asked for by the Win32 client",
                                      lambda entry: entry.path.endswith("kflogin.asp"),
                                      started, MOST_SECONDS)
            figures["seconds_to_login_page_request"] = asked.seen - started
        except Timeout:
            figures["seconds_to_login_page_request"] = None
        history = []
        while time.monotonic() < deadline:
            history.append((time.monotonic(), proctree.rss_kib(pid) or 0))
            recent = [rss for moment, rss in history if moment >= history[-1][0] - SETTLE_SECONDS]
            if history[-1][0] - history[0][0] >= SETTLE_SECONDS and \
                    max(recent) - min(recent) <= max(recent) / 100:
                break
            time.sleep(0.25)
        figures["client_rss_kib"] = history[-1][1]
        figures["client_pss_kib"] = (proctree.pss_kib(pid) or (0, 0))[0]
        figures["seconds_measured_after_start"] = history[-1][0] - started
        others = {}
        for other, command in _processes_of(session.prefix).items():
            if other == pid:
                continue
            label = os.path.basename(command.split()[0].replace("\\", "/")) if command else "?"
            others[label] = others.get(label, 0) + (proctree.rss_kib(other) or 0)
        figures["other_wine_processes_rss_kib"] = others
    return figures


def wine_version():
    try:
        return subprocess.run(["wine", "--version"], capture_output=True, text=True,
                              timeout=60).stdout.strip()
    except (OSError, subprocess.SubprocessError):
        return ""
