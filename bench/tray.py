#!/usr/bin/python3
"""What the tray costs the client: its process's CPU idle and blinking, XEmbed against SNI.

    PYTHONPATH=tests/support /usr/bin/python3 bench/tray.py --client PATH --helpdesk PATH
        --port PORT [--rounds N] [--seconds S] [--out FILE]

Each round starts a fresh desktop and help desk twice, once for each kind of tray, in turn:
XEmbed is jwm's tray, as in every other run; SNI is tests/support/sni_host.py as the session's
StatusNotifierWatcher and host, which reads the item's IconPixmap on every NewIcon as a panel
does. In each, the agent logs in; the client's own process (its web views left out: they are
the same in both) is measured idle over a window, then again with a visitor waiting, the icon
blinking. The machine is shared, so the two kinds alternate within one run, and the run notes
the load average and the CPU the rest of the machine used in each window.
"""

import argparse
import json
import os
import select
import subprocess
import sys
import time
from pathlib import Path

from lib import machine, proctree
from lib.subjects import ClientSubject
from lib.world import World
from orvanekf_test import network
from orvanekf_test.helpdesk import Visitor

HERE = Path(__file__).resolve().parent
SNI_HOST = HERE.parent / "tests" / "support" / "sni_host.py"
# Long enough for the poll to have seen the visitor (3 s) and the blinking to have begun.
ALERT_SECONDS = 6
SETTLE_SECONDS = 5
HOST_SECONDS = 20


def arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--client", required=True, type=Path)
    parser.add_argument("--helpdesk", required=True, type=Path)
    parser.add_argument("--port", required=True, type=int,
                        help="the help desk's port the client was built for (on 127.0.0.1)")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=30,
                        help="the length of each CPU window")
    parser.add_argument("--out", type=Path, default=HERE / "results" / "tray.json")
    parser.add_argument("--logs", type=Path, default=Path("build/bench-logs/tray"))
    return parser.parse_args()


def say(text):
    print(text, flush=True)


class SniHost:
    """sni_host.py in the world's session, as its watcher and host."""

    def __init__(self, world):
        self.process = world.desktop.spawn(["/usr/bin/python3", str(SNI_HOST)],
                                           stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                           stderr=world.log("sni-host"), text=True)
        self.wait_for("ready")
        self.send("start")
        self.wait_for("started")

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def wait_for(self, prefix):
        deadline = time.monotonic() + HOST_SECONDS
        while time.monotonic() < deadline:
            if select.select([self.process.stdout], [], [], 0.2)[0]:
                line = self.process.stdout.readline()
                if not line:
                    break
                if line.startswith(prefix):
                    return line.strip()
        raise RuntimeError(f"sni_host.py did not say {prefix!r}")

    def stop(self):
        self.send("quit")
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def window(pid, seconds):
    load = os.getloadavg()[0]
    cpu = proctree.CpuWindow(pid)
    cpu.begin(time.monotonic())
    time.sleep(seconds)
    figures = cpu.end(time.monotonic())
    return {"own_cpu_percent": figures["own_cpu_percent"],
            "main_thread_wakeups_per_second": figures["main_thread_wakeups_per_second"],
            "other_work_cores": figures["other_work_cores"],
            "load_average": load, "seconds": figures["seconds"]}


def measure_once(options, mode, logs):
    with World(options.helpdesk, options.port, logs) as world:
        host = SniHost(world) if mode == "sni" else None
        client = ClientSubject(world, options.client)
        try:
            started = time.monotonic()
            client.start()
            client.log_in(started)
            if host is not None:
                # The item registers with the watcher once the tray icon is added at the login.
                host.wait_for("registered")
            time.sleep(SETTLE_SECONDS)
            idle = window(client.pid, options.seconds)
            if Visitor(world.helpdesk, "张三").write("你好，在吗？") != 303:
                raise RuntimeError("the chat page did not take the message")
            time.sleep(ALERT_SECONDS)
            blinking = window(client.pid, options.seconds)
        finally:
            client.stop()
            if host is not None:
                host.stop()
    return {"idle": idle, "blinking": blinking}


def measure_with_retry(options, mode, logs):
    """One measurement, tried once more when the client did not get through its login: on a
    machine this loaded a start now and then misses the login page's time limit."""
    try:
        return measure_once(options, mode, logs)
    except Exception as failure:  # a failed start may fail the desktop's teardown as well
        say(f"  {failure}; once more")
        return measure_once(options, mode, logs.with_name(logs.name + "-again"))


def main():
    options = arguments()
    own_network = network.isolate()
    results = {
        "when": time.strftime("%Y-%m-%d %H:%M:%S %Z"),
        "own_network_namespace": own_network,
        "machine": machine.describe(),
        "settings": {"rounds": options.rounds, "seconds": options.seconds},
        "rounds": [],
    }
    options.out.parent.mkdir(parents=True, exist_ok=True)
    for number in range(options.rounds):
        # The order flips every round, so that neither kind always comes first.
        order = ("xembed", "sni") if number % 2 == 0 else ("sni", "xembed")
        figures = {}
        for mode in order:
            say(f"round {number + 1}: {mode}")
            figures[mode] = measure_with_retry(options, mode, options.logs / f"{number}-{mode}")
            say(f"  idle {figures[mode]['idle']['own_cpu_percent']:.2f} %, blinking "
                f"{figures[mode]['blinking']['own_cpu_percent']:.2f} % of one core")
        results["rounds"].append(figures)
        # Written after every round, so that a run cut short keeps what it measured.
        options.out.write_text(json.dumps(results, indent=1, ensure_ascii=False) + "\n",
                               encoding="utf-8")
    say(f"figures in {options.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
