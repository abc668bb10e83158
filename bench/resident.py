#!/usr/bin/python3
"""Where the client's own process goes, per library and per kind of memory, idle before the
first alert and once the first alert's chime has played, beside an earlier build of the client
and the floor with two views and with one, all in turns, each in a desktop of its own.

    PYTHONPATH=tests/support /usr/bin/python3 bench/resident.py --client PATH --against PATH
        --against-label TEXT --floor PATH --helpdesk PATH --port PORT [--rounds N] [--out FILE]

Each turn starts the program, logs it in, lets it settle and reads /proc/PID/smaps of its own
process and smaps_rollup of its tree (lib/smaps.py, lib/proctree.py); a client then gets a
visitor, and once the chime was heard on the null sink's monitor and has had time to end, is
read again. Memory is what this measures: on a busy machine its figures hold, its timings would
not, so none are taken.
"""

import argparse
import json
import os
import statistics
import sys
import time
from pathlib import Path

from lib import machine, proctree, smaps
from lib.alerts import SoundWatch
from lib.subjects import ClientSubject, FloorSubject, OneViewFloorSubject
from lib.world import World
from orvanekf_test import network
from orvanekf_test.helpdesk import Visitor

RESULTS = Path(__file__).resolve().parent / "results"
KINDS = ("client", "against", "floor", "floor-one-view")
SETTLE_SECONDS = 10
# The poll sees the visitor within 3 s; the chime lasts under a second.
CHIME_SECONDS = 20
AFTER_CHIME_SECONDS = 5
ATTEMPTS = 3


def arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--client", required=True, type=Path)
    parser.add_argument("--against", required=True, type=Path)
    parser.add_argument("--against-label", required=True)
    parser.add_argument("--floor", required=True, type=Path)
    parser.add_argument("--helpdesk", required=True, type=Path)
    parser.add_argument("--port", required=True, type=int)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--out", type=Path, default=RESULTS / "resident.json")
    parser.add_argument("--logs", type=Path, default=Path("build/bench-logs/resident"))
    return parser.parse_args()


def sample(pid):
    own = smaps.read(pid)
    tree = proctree.memory(pid)
    return {"load_average": os.getloadavg()[0], "tree_pss_kib": tree.pss_kib,
            "tree_private_kib": tree.private_kib, "own": smaps.total(own),
            "families": smaps.by_family(own), "mappings": own}


def subject_of(kind, world, options):
    if kind in ("client", "against"):
        return ClientSubject(world, getattr(options, kind))
    if kind == "floor":
        return FloorSubject(world, options.floor)
    return OneViewFloorSubject(world, options.floor)


def measure_once(kind, world, options):
    subject = subject_of(kind, world, options)
    figures = {}
    try:
        started = time.monotonic()
        subject.start()
        subject.log_in(started)
        time.sleep(SETTLE_SECONDS)
        figures["idle"] = sample(subject.pid)
        if kind in ("client", "against"):
            sound = SoundWatch(world.desktop)
            try:
                written = time.monotonic()
                if Visitor(world.helpdesk, "张三").write("你好，在吗？") != 303:
                    raise RuntimeError("the chat page did not take the message")
                deadline = written + CHIME_SECONDS
                while sound.first_sound_after(written) is None:
                    if time.monotonic() > deadline:
                        raise RuntimeError("no chime was heard")
                    time.sleep(0.1)
            finally:
                sound.stop()
            time.sleep(AFTER_CHIME_SECONDS)
            figures["after_chime"] = sample(subject.pid)
    finally:
        subject.stop()
    return figures


def in_world(kind, options, logs):
    # A desktop and help desk of its own for each turn, as bench/builds.py does: no program
    # meets what the one before it left behind (its folder, its session's processes).
    with World(options.helpdesk, options.port, options.logs / logs) as world:
        return measure_once(kind, world, options)


def main():
    options = arguments()
    own_network = network.isolate()
    results = {"when": time.strftime("%Y-%m-%d %H:%M:%S %Z"), "own_network_namespace": own_network,
               "machine": machine.describe(), "against_label": options.against_label,
               "rounds": []}
    options.out.parent.mkdir(parents=True, exist_ok=True)
    for number in range(options.rounds):
        order = KINDS if number % 2 == 0 else tuple(reversed(KINDS))
        figures = {}
        for kind in order:
            print(f"round {number + 1}: {kind}", flush=True)
            # On a loaded machine typing into a page that was not quite ready now and then
            # misses the login; the turn then starts over rather than ending the run.
            for attempt in range(1, ATTEMPTS + 1):
                try:
                    figures[kind] = in_world(kind, options, f"{number}-{kind}-{attempt}")
                    break
                except Exception as failure:  # a failed start may fail the teardown as well
                    print(f"  {failure}", flush=True)
            if kind not in figures:
                # The round goes on without it; the report counts only complete turns.
                continue
            idle = figures[kind]["idle"]
            print(f"  tree {idle['tree_pss_kib'] / 1024:.1f} MiB, own PSS "
                  f"{idle['own']['Pss'] / 1024:.1f} MiB", flush=True)
        results["rounds"].append(figures)
        options.out.write_text(json.dumps(results, indent=1, ensure_ascii=False) + "\n",
                               encoding="utf-8")
    print(f"figures in {options.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
