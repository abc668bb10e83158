#!/usr/bin/env python3
"""End-to-end test of the Linux power actions against a stand-in login manager.

Every case gets a private bus of its own (a system-type dbus-daemon on a socket in the case's
folder) and, where the case wants one, the stand-in login manager on it. The client runs with
DBUS_SYSTEM_BUS_ADDRESS pointing at that bus and with no display, and the test checks the calls
that the stand-in received, that the client ended within a generous bound and that it printed
nothing. The machine's own system bus is never used: every address handed to a process is
checked to be a socket inside the test's folder first.

  power_test.py --probe PATH     runs `PATH FLAGS` (the login-manager client on its own)
  power_test.py --client PATH    runs `PATH WORDS...` (the client's power mode); it also checks
                                 that no Orvanekf.ini appears beside the client
"""

import argparse
import importlib.util
import json
import os
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass
from pathlib import Path

from orvanekf_test import processes

HERE = Path(__file__).resolve().parent
FAKE_LOGIND = HERE / "fake_logind.py"
BUS_CONFIG_TEMPLATE = HERE / "private-system-bus.conf.in"

# Generous on purpose: the client gives the whole request a few seconds, and the bound only has
# to tell "ended on its own" from "kept alive by a bus that does not answer".
EXIT_BOUND_SECONDS = 10
START_BOUND_SECONDS = 10

MANAGER_PATH = "/org/freedesktop/login1"
MANAGER_INTERFACE = "org.freedesktop.login1.Manager"
SESSION_PATH = "/org/freedesktop/login1/session/c7"
SESSION_INTERFACE = "org.freedesktop.login1.Session"

ROOT_CHECK_INHIBITORS = 0x01
SKIP_INHIBITORS = 0x10
# The flags that logind of systemd 252 (Debian 12) knows: it has the *WithFlags methods but not
# SKIP_INHIBITORS.
FLAGS_OF_SYSTEMD_252 = "0x3"

# Stands for the client's process id in an expected call.
OWN_PID = "<pid of the client>"


def manager(method, *args):
    return (MANAGER_PATH, MANAGER_INTERFACE, method, list(args))


SESSION_END = [
    manager("GetSessionByPID", OWN_PID),
    (SESSION_PATH, SESSION_INTERFACE, "Terminate", []),
]


@dataclass(frozen=True)
class Case:
    name: str
    words: tuple  # the command line of the real client
    flags: int  # what the client's core hands to ExitWindowsEx for those words
    calls: list  # the calls the login manager must receive, in order
    accepted: bool
    # "logind": the stand-in runs with fake_options; "absent": a bus without a login manager;
    # "no-bus": nothing listens at the address; "silent": a socket that never speaks D-Bus.
    bus: str = "logind"
    fake_options: tuple = ()


REFUSAL = ("--refuse", "org.freedesktop.DBus.Error.InteractiveAuthorizationRequired")

CASES = [
    # Without force the inhibitor locks are honoured, even for root.
    Case("shutdown", ("shutdown",), 1, [manager("PowerOffWithFlags", ROOT_CHECK_INHIBITORS)], True),
    Case("poweroff", ("poweroff",), 8, [manager("PowerOffWithFlags", ROOT_CHECK_INHIBITORS)], True),
    Case("reboot", ("reboot",), 2, [manager("RebootWithFlags", ROOT_CHECK_INHIBITORS)], True),
    Case("logoff", ("logoff",), 0, SESSION_END, True),
    # Either modifier asks the login manager to pass over the locks.
    Case(
        "shutdown force",
        ("shutdown", "force"),
        5,
        [manager("PowerOffWithFlags", SKIP_INHIBITORS)],
        True,
    ),
    Case(
        "shutdown forceifhung",
        ("shutdown", "forceifhung"),
        17,
        [manager("PowerOffWithFlags", SKIP_INHIBITORS)],
        True,
    ),
    Case(
        "poweroff force",
        ("poweroff", "force"),
        12,
        [manager("PowerOffWithFlags", SKIP_INHIBITORS)],
        True,
    ),
    Case(
        "reboot force",
        ("reboot", "force"),
        6,
        [manager("RebootWithFlags", SKIP_INHIBITORS)],
        True,
    ),
    Case(
        "reboot forceifhung",
        ("reboot", "forceifhung"),
        18,
        [manager("RebootWithFlags", SKIP_INHIBITORS)],
        True,
    ),
    Case("logoff forceifhung", ("logoff", "forceifhung"), 16, SESSION_END, True),
    # A login manager without the *WithFlags methods answers UnknownMethod, which the stand-in's
    # bus library sends without recording anything; the plain call follows.
    Case(
        "old login manager: shutdown force",
        ("shutdown", "force"),
        5,
        [manager("PowerOff", False)],
        True,
        fake_options=("--without-flags",),
    ),
    Case(
        "old login manager: reboot",
        ("reboot",),
        2,
        [manager("Reboot", False)],
        True,
        fake_options=("--without-flags",),
    ),
    # systemd 252 rejects SKIP_INHIBITORS with InvalidArgs but takes ROOT_CHECK_INHIBITORS.
    Case(
        "systemd 252: poweroff forceifhung",
        ("poweroff", "forceifhung"),
        24,
        [manager("PowerOffWithFlags", SKIP_INHIBITORS), manager("PowerOff", False)],
        True,
        fake_options=("--known-flags", FLAGS_OF_SYSTEMD_252),
    ),
    Case(
        "systemd 252: reboot force",
        ("reboot", "force"),
        6,
        [manager("RebootWithFlags", SKIP_INHIBITORS), manager("Reboot", False)],
        True,
        fake_options=("--known-flags", FLAGS_OF_SYSTEMD_252),
    ),
    Case(
        "systemd 252: shutdown",
        ("shutdown",),
        1,
        [manager("PowerOffWithFlags", ROOT_CHECK_INHIBITORS)],
        True,
        fake_options=("--known-flags", FLAGS_OF_SYSTEMD_252),
    ),
    # A refusal is final: no second try with the plain call.
    Case(
        "refused shutdown",
        ("shutdown",),
        1,
        [manager("PowerOffWithFlags", ROOT_CHECK_INHIBITORS)],
        False,
        fake_options=REFUSAL,
    ),
    Case(
        "refused reboot force",
        ("reboot", "force"),
        6,
        [manager("RebootWithFlags", SKIP_INHIBITORS)],
        False,
        fake_options=REFUSAL,
    ),
    Case("refused logoff", ("logoff",), 0, SESSION_END, False, fake_options=REFUSAL),
    Case(
        "logoff without a session",
        ("logoff",),
        0,
        [manager("GetSessionByPID", OWN_PID)],
        False,
        fake_options=("--no-session",),
    ),
    Case(
        "login manager that never answers",
        ("poweroff",),
        8,
        [manager("PowerOffWithFlags", ROOT_CHECK_INHIBITORS)],
        False,
        fake_options=("--hang",),
    ),
    Case("absent login manager", ("shutdown",), 1, [], False, bus="absent"),
    Case("absent login manager: logoff", ("logoff",), 0, [], False, bus="absent"),
    Case("no bus", ("reboot",), 2, [], False, bus="no-bus"),
    Case("bus that never speaks", ("shutdown", "force"), 5, [], False, bus="silent"),
]


class Refused(Exception):
    pass


def require_private(address, folder):
    """Gives the address back if it is a unix socket inside folder, and refuses it otherwise."""
    prefix = "unix:path="
    if not address.startswith(prefix):
        raise Refused(f"bus address {address!r} is not a unix socket path")
    socket_path = Path(address[len(prefix) :].split(",")[0]).resolve()
    if socket_path.parent != folder.resolve():
        raise Refused(f"bus address {address!r} lies outside the test's folder {folder}")
    return address


def read_line(process, seconds):
    ready, _, _ = select.select([process.stdout], [], [], seconds)
    return process.stdout.readline().strip() if ready else ""


def stop(process):
    processes.stop(process)
    if process.stdout:
        process.stdout.close()


class CaseFolder:
    """The folder of one case and the bus, stand-in or socket that the case asks for."""

    def __init__(self, folder, dbus_daemon):
        self.folder = folder
        self.dbus_daemon = dbus_daemon
        self.processes = []
        self.sockets = []
        self.record = folder / "calls.jsonl"
        self.fake_log = folder / "fake_logind.log"

    def __enter__(self):
        return self

    def __exit__(self, *_):
        for process in reversed(self.processes):
            stop(process)
        for listener in self.sockets:
            listener.close()

    def start_bus(self):
        socket_path = self.folder / "system_bus_socket"
        listen = f"unix:path={socket_path}"
        config = self.folder / "bus.conf"
        config.write_text(BUS_CONFIG_TEMPLATE.read_text().replace("@LISTEN_ADDRESS@", listen))
        with open(self.folder / "dbus-daemon.log", "w") as log:
            daemon = subprocess.Popen(
                [
                    self.dbus_daemon,
                    f"--config-file={config}",
                    "--nofork",
                    "--nosyslog",
                    "--nopidfile",
                    "--print-address=1",
                ],
                stdin=subprocess.DEVNULL,
                stdout=subprocess.PIPE,
                stderr=log,
                text=True,
            )
        self.processes.append(daemon)
        address = read_line(daemon, START_BOUND_SECONDS)
        if not address:
            raise Refused(f"the private bus did not start; see {self.folder / 'dbus-daemon.log'}")
        return require_private(address, self.folder)

    def start_logind(self, address, options):
        with open(self.fake_log, "w") as log:
            fake = subprocess.Popen(
                [
                    sys.executable,
                    str(FAKE_LOGIND),
                    "--address",
                    require_private(address, self.folder),
                    "--record",
                    str(self.record),
                    *options,
                ],
                stdin=subprocess.DEVNULL,
                stdout=subprocess.PIPE,
                stderr=log,
                text=True,
            )
        self.processes.append(fake)
        if read_line(fake, START_BOUND_SECONDS) != "ready":
            raise Refused(f"the stand-in did not start: {self.fake_log.read_text()}")

    def silent_socket(self):
        path = self.folder / "silent_socket"
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        listener.bind(str(path))
        # Connections wait in the backlog and are never accepted, so no byte ever comes back.
        listener.listen(8)
        self.sockets.append(listener)
        return f"unix:path={path}"

    def prepare(self, case):
        """Sets up what the case needs and gives the bus address for the client."""
        if case.bus == "no-bus":
            return f"unix:path={self.folder / 'no_bus_here'}"
        if case.bus == "silent":
            return self.silent_socket()
        address = self.start_bus()
        if case.bus == "logind":
            self.start_logind(address, case.fake_options)
        return address

    def received_calls(self):
        if not self.record.exists():
            return []
        with open(self.record, encoding="utf-8") as lines:
            return [json.loads(line) for line in lines]


def client_environment(folder, address):
    env = {
        name: value
        for name, value in os.environ.items()
        if name not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS")
    }
    env["DBUS_SYSTEM_BUS_ADDRESS"] = require_private(address, folder)
    for name in ("XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "HOME"):
        path = folder / name.lower()
        path.mkdir(mode=0o700)
        env[name] = str(path)
    return env


def settings_file_state(path):
    return (path.stat().st_mtime_ns, path.read_bytes()) if path.exists() else None


def expected_calls(case, pid):
    return [
        {
            "path": path,
            "interface": interface,
            "method": method,
            "args": [pid if arg == OWN_PID else arg for arg in args],
        }
        for path, interface, method, args in case.calls
    ]


def run_case(case, folder, options):
    """Runs one case and gives the list of what went wrong."""
    problems = []
    with CaseFolder(folder, options.dbus_daemon) as setup:
        address = setup.prepare(case)
        env = client_environment(folder, address)
        if options.probe:
            command = [options.probe, str(case.flags)]
        else:
            command = [options.client, *case.words]
        started = time.monotonic()
        client = subprocess.Popen(
            command,
            cwd=folder,
            env=env,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
        )
        try:
            out, err = client.communicate(timeout=EXIT_BOUND_SECONDS)
        except subprocess.TimeoutExpired:
            client.kill()
            out, err = client.communicate()
            problems.append(f"still running after {EXIT_BOUND_SECONDS} s")
        elapsed = time.monotonic() - started
        if out or err:
            problems.append(f"printed something: stdout {out!r}, stderr {err!r}")
        if options.probe:
            wanted = 0 if case.accepted else 1
            if client.returncode != wanted:
                problems.append(f"exit code {client.returncode}, expected {wanted}")
        # Stop the stand-in before reading its record, so nothing is written while it is read.
        for process in reversed(setup.processes):
            stop(process)
        calls = setup.received_calls()
        wanted_calls = expected_calls(case, client.pid)
        if calls != wanted_calls:
            problems.append(f"login manager received {calls}, expected {wanted_calls}")
        if setup.fake_log.exists() and setup.fake_log.read_text():
            problems.append(f"the stand-in reported: {setup.fake_log.read_text()}")
    return problems, elapsed


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    which = parser.add_mutually_exclusive_group(required=True)
    which.add_argument("--probe", help="the login-manager probe, run as PATH FLAGS")
    which.add_argument("--client", help="the client, run as PATH WORDS...")
    parser.add_argument("--dbus-daemon", default=shutil.which("dbus-daemon"))
    parser.add_argument("--keep", action="store_true", help="keep the test's folder")
    return parser.parse_args()


def main():
    options = parse_arguments()
    if not options.dbus_daemon:
        print("power test: dbus-daemon not found (package dbus-daemon)", file=sys.stderr)
        return 1
    if importlib.util.find_spec("gi") is None:
        print(
            f"power test: {sys.executable} has no GObject bindings (package python3-gi)",
            file=sys.stderr,
        )
        return 1

    client_settings = None
    if options.client:
        options.client = str(Path(options.client).resolve())
        client_settings = Path(options.client).parent / "Orvanekf.ini"
    settings_before = settings_file_state(client_settings) if client_settings else None

    root = Path(tempfile.mkdtemp(prefix="orvanekf-power-"))
    failures = 0
    try:
        for number, case in enumerate(CASES, start=1):
            folder = root / f"case{number:02d}"
            folder.mkdir()
            try:
                problems, elapsed = run_case(case, folder, options)
            except Refused as refusal:
                print(f"power test: refusing to go on: {refusal}", file=sys.stderr)
                return 1
            if client_settings and settings_file_state(client_settings) != settings_before:
                problems.append(f"{client_settings} was written")
            if (folder / "Orvanekf.ini").exists():
                problems.append("Orvanekf.ini appeared in the working folder")
            if problems:
                failures += 1
                print(f"FAIL {case.name} ({elapsed:.1f} s)")
                for problem in problems:
                    print(f"     {problem}")
            else:
                print(f"ok   {case.name} ({elapsed:.1f} s)")
    finally:
        if options.keep:
            print(f"power test: folder kept at {root}")
        else:
            shutil.rmtree(root, ignore_errors=True)
    print(f"power test: {len(CASES) - failures} of {len(CASES)} cases passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
