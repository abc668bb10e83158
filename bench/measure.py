#!/usr/bin/env python3
"""Measures the Linux client beside its two references in one run and writes the figures as JSON.

    measure.py --client PATH --helpdesk PATH --floor PATH --port PORT --out FILE [options]

In order: start-up of the client, the floor and Chromium (interleaved); the memory of the
client and the floor after the login, in turns; the steady state after
the login with a visitor waiting, for the floor, then Chromium, then the client (one program at
a time, so that shared libraries are not shared out among them); with the client still running,
the alert latency trials; then the poll figures of that client's run; and, when a Win32
build is given, its figures under Wine. bench/run.sh builds everything and calls this.
"""

import argparse
import contextlib
import json
import shutil
import sys
import tempfile
import time
from pathlib import Path

from lib import alternating, latency, machine, polling, proctree, startup, steady, winefigures
from lib.alerts import IconWatch, SoundWatch
from lib.capture import Capture
from lib.requestlog import RequestLog
from lib.subjects import (ChromiumSubject, ClientSubject, FloorSubject, OneViewFloorSubject,
                          version_of_chromium)
from lib.world import World
from lib.xresources import XResources
from orvanekf_test import network
from orvanekf_test.helpdesk import HelpDesk, Visitor
from orvanekf_test.screen import Screen
from orvanekf_test.tray import Tray
from orvanekf_test.waiting import wait_for

# The port the Win32 build's default host (localhost) means.
WIN32_PORT = 80


def arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--client", required=True, type=Path)
    parser.add_argument("--helpdesk", required=True, type=Path)
    parser.add_argument("--floor", required=True, type=Path)
    parser.add_argument("--port", required=True, type=int,
                        help="the help desk's port the client was built for (on 127.0.0.1)")
    parser.add_argument("--out", required=True, type=Path)
    parser.add_argument("--logs", type=Path, default=Path("build/bench-logs"))
    parser.add_argument("--win32-exe", type=Path)
    parser.add_argument("--wine-prefix", type=Path, default=Path("build/bench-wine/base"))
    parser.add_argument("--startup-runs", type=int, default=7)
    parser.add_argument("--settle-seconds", type=float, default=15)
    parser.add_argument("--cpu-seconds", type=float, default=60)
    parser.add_argument("--trials", type=int, default=32)
    parser.add_argument("--memory-rounds", type=int, default=3,
                        help="pairs of turns of the client and the floor for the memory figure")
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--started-at", type=float, default=None,
                        help="when the whole run began (seconds since the epoch), so that the "
                             "figures can say how long it took with its installs and builds")
    return parser.parse_args()


def say(text):
    print(text, flush=True)


class Phases:
    """How long each part of the run took, and how busy the whole machine was meanwhile (in
    cores, the run's own programs included): a machine shared with other work gives slower and
    costlier figures, and this says when that was so."""

    def __init__(self):
        self.figures = {}

    @contextlib.contextmanager
    def phase(self, name):
        began = time.monotonic()
        busy_before = proctree.machine_ticks()[0]
        try:
            yield
        finally:
            seconds = time.monotonic() - began
            busy = proctree.machine_ticks()[0] - busy_before
            self.figures[name] = {"seconds": seconds,
                                  "busy_cores": busy / proctree.TICKS_PER_SECOND / seconds}


def client_extras(world, icon_holder):
    """The client's own extra figures at the end of its window: what it holds in the X server,
    and whether its tray icon blinked all along."""

    def extra(subject):
        figures = {}
        resources = XResources(world.desktop.env["DISPLAY"])
        try:
            figures["x_resources"] = resources.of(subject.pid)
        finally:
            resources.close()
        icon = icon_holder.get("watch")
        if icon is not None:
            window = time.monotonic() - icon_holder["since"]
            figures["icon_changes_per_second"] = len(
                icon.changes_between(icon_holder["since"], time.monotonic())) / window
        return figures

    return extra


def measure_linux(options, results, phases):
    with World(options.helpdesk, options.port, options.logs) as world:
        subjects = [ClientSubject(world, options.client), FloorSubject(world, options.floor),
                    ChromiumSubject(world)]
        client, floor, chromium = subjects
        capture = Capture(options.logs / "helpdesk-port.pcap", options.port)

        say(f"start-up: {options.startup_runs} counted starts of each program, interleaved")
        with phases.phase("startup"):
            results["startup"] = startup.measure(world, subjects, options.startup_runs)

        # One visitor waits from here on: the client's alert blinks while it is measured, and
        # every program's main page lists the same visitor.
        if Visitor(world.helpdesk, "张三").write("你好，在吗？") != 303:
            raise RuntimeError("the chat page did not take the first message")

        say(f"memory: client and both floors in turns, {options.memory_rounds} rounds")
        with phases.phase("memory in turns"):
            results["memory_in_turns"] = alternating.measure(
                {"floor": floor, "floor-one-view": OneViewFloorSubject(world, options.floor),
                 "client": client}, options.memory_rounds, options.settle_seconds)

        results["steady"] = {}
        for subject in (floor, chromium):
            say(f"steady state: {subject.label}")
            with phases.phase(f"steady {subject.name}"):
                results["steady"][subject.name] = steady.measure(
                    subject, options.settle_seconds, options.cpu_seconds)
            subject.stop()

        say("steady state: client, with its alert blinking")
        icon_holder = {}
        sound = SoundWatch(world.desktop)

        def watch_icon(_):
            tray = Tray(Screen(world.desktop.env))
            place = wait_for("the tray icon", lambda: tray.icons(), 20)[0]
            icon_holder["watch"] = IconWatch(world.desktop.env["DISPLAY"], place)
            icon_holder["since"] = time.monotonic()

        # The client's polls from here on are the run's poll figures: the turns above
        # started and stopped it too, each start with a connection of its own.
        polls_since = time.monotonic()
        try:
            with phases.phase("steady client"):
                results["steady"]["client"] = steady.measure(
                    client, options.settle_seconds, options.cpu_seconds, watch_icon,
                    client_extras(world, icon_holder))
            say(f"alert latency: {options.trials} trials")
            seed = options.seed if options.seed is not None else int(time.time())
            with phases.phase("latency"):
                results["latency"] = latency.measure(world, sound, icon_holder["watch"],
                                                     options.trials, seed)
        finally:
            if "watch" in icon_holder:
                icon_holder["watch"].stop()
            sound.stop()
            client.stop()
            capture.stop()
        results["polling"] = polling.measure(world.requests,
                                             capture.path if capture.running else None,
                                             options.port, polls_since)


def measure_wine(options, results, logs):
    """The Win32 figures, with a help desk on the port the executable's default host means, so
    that its browser's first request is seen going out."""
    say("Win32 under Wine")
    data = Path(tempfile.mkdtemp(prefix="orvanekf-bench-wine-desk-"))
    log = logs / "helpdesk-win32.log"
    desk = None
    try:
        desk = HelpDesk(options.helpdesk, data / "data", log, port=WIN32_PORT)
    except (RuntimeError, OSError) as failure:
        say(f"  no help desk on port {WIN32_PORT} for the Win32 client: {failure}")
        log.write_text("")
    requests = RequestLog(log, from_start=True)
    try:
        results["wine"] = winefigures.measure(options.win32_exe,
                                              str(options.wine_prefix.resolve()), requests)
        results["wine"]["wine_version"] = winefigures.wine_version()
    finally:
        requests.stop()
        if desk is not None:
            desk.stop()
        shutil.rmtree(data, ignore_errors=True)


def main():
    options = arguments()
    own_network = network.isolate()
    began = time.monotonic()
    results = {
        "when": time.strftime("%Y-%m-%d %H:%M:%S %Z"),
        "own_network_namespace": own_network,
        "machine": machine.describe(),
        "chromium_version": version_of_chromium(),
        "settings": {"startup_runs": options.startup_runs,
                     "settle_seconds": options.settle_seconds,
                     "cpu_seconds": options.cpu_seconds, "trials": options.trials,
                     "memory_rounds": options.memory_rounds,
                     "port": options.port},
    }
    phases = Phases()
    measure_linux(options, results, phases)
    if options.win32_exe is not None:
        try:
            with phases.phase("wine"):
                measure_wine(options, results, options.logs)
        except Exception as failure:  # the Linux figures stand without these
            say(f"  the Win32 figures failed: {failure}")
            results["wine_failure"] = str(failure)
    results["phases"] = phases.figures
    results["seconds"] = time.monotonic() - began
    if options.started_at is not None:
        results["seconds_with_installs_and_builds"] = time.time() - options.started_at
    options.out.parent.mkdir(parents=True, exist_ok=True)
    options.out.write_text(json.dumps(results, indent=1, ensure_ascii=False) + "\n",
                           encoding="utf-8")
    say(f"measured in {results['seconds']:.0f} s; figures in {options.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
