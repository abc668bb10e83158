"""The logged-in client in a world of its own, measured twice: idle (nothing waits), then with a
visitor waiting (its alert blinking). What tray.py and builds.py compare, each between two
kinds of client in turns.
"""

import json
import os
import time
from pathlib import Path

from orvanekf_test.helpdesk import Visitor

from . import machine, proctree
from .subjects import ClientSubject

RESULTS = Path(__file__).resolve().parent.parent / "results"
# Long enough for the poll to have seen the visitor (3 s) and the blinking to have begun.
ALERT_SECONDS = 6
SETTLE_SECONDS = 5


def window(pid, seconds):
    """The client's CPU and wakeups over a window of seconds, and its tree's memory at its end,
    with the load on the machine meanwhile."""
    load = os.getloadavg()[0]
    cpu = proctree.CpuWindow(pid)
    cpu.begin(time.monotonic())
    time.sleep(seconds)
    figures = cpu.end(time.monotonic())
    memory = proctree.memory(pid)
    return {"own_cpu_percent": figures["own_cpu_percent"],
            "tree_cpu_percent": figures["tree_cpu_percent"],
            "main_thread_wakeups_per_second": figures["main_thread_wakeups_per_second"],
            "all_threads_wakeups_per_second": figures["all_threads_wakeups_per_second"],
            "tree_pss_kib": memory.pss_kib, "tree_private_kib": memory.private_kib,
            "own_rss_kib": memory.rss_kib,
            "other_work_cores": figures["other_work_cores"],
            "load_average": load, "seconds": figures["seconds"]}


def measure(world, built, seconds, logged_in=None):
    """Starts the client built at `built` in the world, logs it in and measures it idle and
    blinking; logged_in() runs once the login is through (a tray host's registration, say)."""
    client = ClientSubject(world, built)
    try:
        started = time.monotonic()
        client.start()
        client.log_in(started)
        if logged_in is not None:
            logged_in()
        time.sleep(SETTLE_SECONDS)
        idle = window(client.pid, seconds)
        if Visitor(world.helpdesk, "张三").write("你好，在吗？") != 303:
            raise RuntimeError("the chat page did not take the message")
        time.sleep(ALERT_SECONDS)
        blinking = window(client.pid, seconds)
    finally:
        client.stop()
    return {"idle": idle, "blinking": blinking}


def add_arguments(parser, name):
    """The options of every run in turns: the help desk, the port the clients were built for,
    the rounds and windows, and where the figures (results/NAME.json) and logs go."""
    parser.add_argument("--helpdesk", required=True, type=Path)
    parser.add_argument("--port", required=True, type=int,
                        help="the help desk's port the clients were built for (on 127.0.0.1)")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=30,
                        help="the length of each window")
    parser.add_argument("--out", type=Path, default=RESULTS / f"{name}.json")
    parser.add_argument("--logs", type=Path, default=Path(f"build/bench-logs/{name}"))


def say(text):
    print(text, flush=True)


def in_turns(kinds, options, measure_once, own_network, **about):
    """options.rounds rounds of measure_once(kind, logs) for each kind, the order flipping
    every round so that neither kind always comes first. The figures, with the machine, the
    settings and `about`, are written to options.out after every round, so that a run cut
    short keeps what it measured. A measurement is tried once more when it fails: on a loaded
    machine a start now and then misses the login page's time limit. own_network: what
    network.isolate(), called first thing by the script, said."""
    results = {
        "when": time.strftime("%Y-%m-%d %H:%M:%S %Z"),
        "own_network_namespace": own_network,
        "machine": machine.describe(),
        "settings": {"rounds": options.rounds, "seconds": options.seconds},
        **about,
        "rounds": [],
    }
    options.out.parent.mkdir(parents=True, exist_ok=True)
    for number in range(options.rounds):
        order = kinds if number % 2 == 0 else tuple(reversed(kinds))
        figures = {}
        for kind in order:
            say(f"round {number + 1}: {kind}")
            logs = options.logs / f"{number}-{kind}"
            try:
                figures[kind] = measure_once(kind, logs)
            except Exception as failure:  # a failed start may fail the teardown as well
                say(f"  {failure}; once more")
                figures[kind] = measure_once(kind, logs.with_name(logs.name + "-again"))
            say(f"  idle {figures[kind]['idle']['own_cpu_percent']:.2f} %, blinking "
                f"{figures[kind]['blinking']['own_cpu_percent']:.2f} % of one core")
        results["rounds"].append(figures)
        options.out.write_text(json.dumps(results, indent=1, ensure_ascii=False) + "\n",
                               encoding="utf-8")
    say(f"figures in {options.out}")
