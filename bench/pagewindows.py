#!/usr/bin/python3
"""What the client's page windows leave behind: a hundred of them opened one after the other from
a link of the help desk's conversation page and closed by their close box, with the memory of the
client's tree at the start, after every ten and at the end, in rounds, each in a desktop of its
own; with --against, an earlier build of the client in turns with this one.

    PYTHONPATH=tests/support /usr/bin/python3 bench/pagewindows.py --client PATH --helpdesk PATH
        --port PORT [--against PATH --against-label TEXT] [--rounds N] [--windows N] [--out FILE]

A turn writes a visitor's message and answers it from the agent's own HTTP session before the
client starts, so that nothing waits and no alert runs while it measures. The client logs in, and
in the console the agent opens the answered visitor's conversation from the list (a click on the
page's heading, then the keyboard, as an agent without a mouse would), whose page holds the link
that opens the conversation in a new window. After a settle the turn reads the tree (lib/proctree:
PSS and private memory of each process, with lib/smaps's families), then, for each window: the
console is activated, the link taken with the keyboard, the page window waited for on the X server
until it is mapped with the conversation's title, then asked to close as the window manager asks
for its close box (WM_DELETE_WINDOW) and waited for until it is destroyed. Every tenth window the
tree is read again, and once more after a last settle.

Memory is what this measures: on a busy machine its figures hold, its timings would not, so the
time each window took is kept only to show how the turn went.
"""

import argparse
import json
import os
import sys
import time
from pathlib import Path

from lib import machine, proctree, smaps
from lib.subjects import ClientSubject
from lib.windows import ask_to_close
from lib.world import World
from orvanekf_test import network
from orvanekf_test.agentdesk import AgentDesk
from orvanekf_test.client import CONSOLE_CAPTION
from orvanekf_test.drive import Drive
from orvanekf_test.helpdesk import Visitor
from orvanekf_test.screen import Screen
from orvanekf_test.waiting import Timeout

RESULTS = Path(__file__).resolve().parent / "results"
CONVERSATION = "/Lumrek/main.asp?visitor"
# The conversation page's title, before the visitor's name.
CONVERSATION_TITLE = "回复访客"
VISITOR = "张三"
# From the page's heading: the list's link, the conversation's reload, then the new window's.
KEYS_TO_NEW_WINDOW = ("Tab", "Tab", "Tab", "Return")
# From the list page's heading: the management page's link, then the answered visitor's.
KEYS_TO_CONVERSATION = ("Tab", "Tab", "Return")
# What each process and the tree are read for: the PSS, the pages no other process maps (clean
# and dirty), and the dirty ones alone. Other programs that map the same libraries (any other
# WebKit program on the machine) lower the first two as they start and raise them as they end;
# the private dirty pages are the process's own whatever else runs.
TREE_FIGURES = ("pss_kib", "private_kib", "private_dirty_kib")
SAMPLE_EVERY = 10
SETTLE_SECONDS = 15
END_SETTLE_SECONDS = 30
PAGE_SECONDS = 30
# The list page reloads itself every few seconds, which can take the keyboard focus away
# between two key presses; a key press can also reach a console that is not quite active yet.
ATTEMPTS = 3
TURN_ATTEMPTS = 2
# How long the agent looks at a window before closing it: its page has its title by then, and
# may still be laying itself out.
LOOK_SECONDS = 0.5


def arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--client", required=True, type=Path)
    parser.add_argument("--against", type=Path)
    parser.add_argument("--against-label", default="the earlier build")
    parser.add_argument("--client-label", default="this build")
    parser.add_argument("--helpdesk", required=True, type=Path)
    parser.add_argument("--port", required=True, type=int)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--windows", type=int, default=100)
    parser.add_argument("--out", type=Path, default=RESULTS / "pagewindows.json")
    parser.add_argument("--logs", type=Path, default=Path("build/bench-logs/pagewindows"))
    return parser.parse_args()


def sample(pid, opened, began):
    """The tree's memory now, with each process's share, threads, open files and families of
    mappings (lib/smaps.py)."""
    processes = []
    totals = dict.fromkeys(TREE_FIGURES, 0)
    for member in proctree.tree(pid):
        rollup = proctree.rollup_kib(member)
        if rollup is None:
            continue
        figures = {
            "pss_kib": rollup["Pss"],
            "private_kib": rollup.get("Private_Clean", 0) + rollup.get("Private_Dirty", 0),
            "private_dirty_kib": rollup.get("Private_Dirty", 0),
        }
        for key in TREE_FIGURES:
            totals[key] += figures[key]
        processes.append({
            "pid": member, "command": proctree.command(member), "own": member == pid,
            **figures, "threads": proctree.threads(member),
            "open_files": proctree.open_files(member),
            "families": smaps.by_family(smaps.read(member)),
        })
    return {"opened": opened, "seconds": time.monotonic() - began,
            "load_average": os.getloadavg()[0],
            **{f"tree_{key}": value for key, value in totals.items()}, "processes": processes}


class Agent:
    """The agent's hands in the console."""

    def __init__(self, world, console):
        self.world = world
        self.console = console
        self.drive = Drive(world.desktop.env)
        self.area = Screen(world.desktop.env).geometry(console).rect

    def keys_from_heading(self, keys):
        self.drive.activate(self.console)
        # A click on the page's heading puts the start of keyboard navigation before the links.
        self.drive.click(self.area.x + 20, self.area.y + 15)
        self.drive.key(*keys)

    def open_conversation(self):
        for attempt in range(1, ATTEMPTS + 1):
            since = time.monotonic()
            self.keys_from_heading(KEYS_TO_CONVERSATION)
            try:
                self.world.requests.wait_for(
                    "the conversation page",
                    lambda entry: entry.path.startswith(CONVERSATION) and entry.status == 200,
                    since, 5)
                return
            except Timeout:
                if attempt == ATTEMPTS:
                    raise

    def open_and_close_window(self):
        """Opens a page window from the conversation's link and closes it by its close box;
        returns (seconds until it was shown, seconds until it was gone after the request)."""
        watch = self.world.watch
        for attempt in range(1, ATTEMPTS + 1):
            since = time.monotonic()
            self.keys_from_heading(KEYS_TO_NEW_WINDOW)
            shown = watch.wait_shown_with(CONVERSATION_TITLE, since, PAGE_SECONDS)
            if shown is not None:
                break
            if attempt == ATTEMPTS:
                raise RuntimeError("no page window was shown")
        moment, window = shown
        time.sleep(LOOK_SECONDS)
        asked = time.monotonic()
        ask_to_close(self.world.desktop.env["DISPLAY"], window)
        gone = watch.wait_destroyed(window, PAGE_SECONDS)
        if gone is None:
            raise RuntimeError("the page window did not close")
        return moment - since, gone - asked


def console_of(world, started):
    """The console's window: mapped since started, named with the console's caption alone (the
    login window's caption begins with it)."""
    deadline = time.monotonic() + PAGE_SECONDS
    while time.monotonic() < deadline:
        for window in world.watch.windows(started):
            if (window.mapped is not None and window.destroyed is None and window.names
                    and window.names[-1][1] == CONSOLE_CAPTION):
                return window.id
        time.sleep(0.05)
    raise RuntimeError("the console's window was not found")


def measure_once(world, built, windows):
    # An answered visitor: the list shows the conversation's link and nothing waits.
    if Visitor(world.helpdesk, VISITOR).write("你好，在吗？") != 303:
        raise RuntimeError("the chat page did not take the message")
    AgentDesk(world.helpdesk.base, *world.agent).answer_all()
    subject = ClientSubject(world, built)
    try:
        started = time.monotonic()
        subject.start()
        subject.log_in(started)
        agent = Agent(world, console_of(world, started))
        agent.open_conversation()
        time.sleep(SETTLE_SECONDS)
        busy_before = proctree.machine_ticks()[0]
        began = time.monotonic()
        samples = [sample(subject.pid, 0, began)]
        timings = []
        for opened in range(1, windows + 1):
            timings.append(agent.open_and_close_window())
            if opened % SAMPLE_EVERY == 0:
                samples.append(sample(subject.pid, opened, began))
                print(f"  {opened} windows: tree {samples[-1]['tree_pss_kib'] / 1024:.1f} MiB",
                      flush=True)
        time.sleep(END_SETTLE_SECONDS)
        samples.append(sample(subject.pid, windows, began))
        samples[-1]["settled"] = True
        seconds = time.monotonic() - began
        busy = (proctree.machine_ticks()[0] - busy_before) / proctree.TICKS_PER_SECOND / seconds
    finally:
        subject.stop()
    return {"samples": samples, "timings": timings, "busy_cores": busy}


def main():
    options = arguments()
    own_network = network.isolate()
    kinds = {"client": options.client}
    labels = {"client": options.client_label}
    if options.against is not None:
        kinds["against"] = options.against
        labels["against"] = options.against_label
    results = {"when": time.strftime("%Y-%m-%d %H:%M:%S %Z"), "own_network_namespace": own_network,
               "machine": machine.describe(), "labels": labels,
               "settings": {"windows": options.windows, "sample_every": SAMPLE_EVERY,
                            "settle_seconds": SETTLE_SECONDS,
                            "end_settle_seconds": END_SETTLE_SECONDS,
                            "look_seconds": LOOK_SECONDS},
               "rounds": []}
    options.out.parent.mkdir(parents=True, exist_ok=True)
    for number in range(options.rounds):
        order = tuple(kinds) if number % 2 == 0 else tuple(reversed(tuple(kinds)))
        figures = {}
        for kind in order:
            print(f"round {number + 1}: {kind}", flush=True)
            for attempt in range(1, TURN_ATTEMPTS + 1):
                try:
                    # A desktop and help desk of its own for each turn: no build meets what the
                    # one before it left behind.
                    logs = options.logs / f"{number}-{kind}-{attempt}"
                    with World(options.helpdesk, options.port, logs) as world:
                        figures[kind] = measure_once(world, kinds[kind], options.windows)
                    break
                except Exception as failure:  # a failed start may fail the teardown as well
                    print(f"  {failure}", flush=True)
            if kind in figures:
                first, last = figures[kind]["samples"][0], figures[kind]["samples"][-1]
                print(f"  tree {first['tree_pss_kib'] / 1024:.1f} -> "
                      f"{last['tree_pss_kib'] / 1024:.1f} MiB", flush=True)
        results["rounds"].append(figures)
        options.out.write_text(json.dumps(results, indent=1, ensure_ascii=False) + "\n",
                               encoding="utf-8")
    print(f"figures in {options.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
