#!/usr/bin/env python3
"""The soak: the logged-in client for an hour, with alerts coming and going every few minutes;
its memory, open files, threads and X resources sampled every minute, written as JSON.

    soak.py --client PATH --helpdesk PATH --port PORT --out FILE [--minutes 60]

A visitor writes every ALERT_EVERY seconds and the agent's own session answers ALERT_LASTS
seconds later, so the client spends about half of the hour blinking and chiming and half quiet,
and the pages of its two browsers reload themselves all along. bench/run.sh --soak calls this.
"""

import argparse
import json
import sys
import time
from pathlib import Path

from lib import machine, polling, proctree
from lib.subjects import ClientSubject
from lib.world import World
from lib.xresources import XResources
from orvanekf_test import network
from orvanekf_test.agentdesk import AgentDesk
from orvanekf_test.helpdesk import Visitor

ALERT_EVERY = 180
ALERT_LASTS = 90
SAMPLE_EVERY = 60


def arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--client", required=True, type=Path)
    parser.add_argument("--helpdesk", required=True, type=Path)
    parser.add_argument("--port", required=True, type=int)
    parser.add_argument("--out", required=True, type=Path)
    parser.add_argument("--logs", type=Path, default=Path("build/bench-soak-logs"))
    parser.add_argument("--minutes", type=float, default=60)
    return parser.parse_args()


def sample(client, resources, began):
    memory = proctree.memory(client.pid)
    held = resources.of(client.pid) or {}
    return {
        "minute": (time.monotonic() - began) / 60,
        "own_rss_kib": memory.rss_kib,
        "tree_pss_kib": memory.pss_kib,
        "open_files": proctree.open_files(client.pid),
        "threads": proctree.threads(client.pid),
        "x_resources": sum(count for kind, count in held.items() if kind != "pixmap bytes"),
        "x_pixmap_bytes": held.get("pixmap bytes", 0),
        "x_by_kind": held,
    }


def soak(options, results):
    with World(options.helpdesk, options.port, options.logs) as world:
        client = ClientSubject(world, options.client)
        started = time.monotonic()
        client.start()
        try:
            client.log_in(started)
            desk = AgentDesk(world.helpdesk.base, *world.agent)
            resources = XResources(world.desktop.env["DISPLAY"])
            began = time.monotonic()
            end = began + options.minutes * 60
            samples = [sample(client, resources, began)]
            alerts = 0
            next_alert = began + 30
            next_answer = None
            next_sample = began + SAMPLE_EVERY
            while time.monotonic() < end:
                now = time.monotonic()
                if now >= next_alert:
                    alerts += 1
                    Visitor(world.helpdesk, f"访客{alerts}").write("你好，在吗？")
                    next_answer = now + ALERT_LASTS
                    next_alert += ALERT_EVERY
                if next_answer is not None and now >= next_answer:
                    desk.answer_all()
                    next_answer = None
                if client.process.poll() is not None:
                    raise RuntimeError("the client ended during the soak")
                if now >= next_sample:
                    samples.append(sample(client, resources, began))
                    print(f"  minute {samples[-1]['minute']:.0f}: RSS "
                          f"{samples[-1]['own_rss_kib'] / 1024:.1f} MiB, "
                          f"{samples[-1]['open_files']} files, "
                          f"{samples[-1]['x_resources']} X resources", flush=True)
                    next_sample += SAMPLE_EVERY
                time.sleep(0.5)
            resources.close()
        finally:
            client.stop()
        results["samples"] = samples
        results["alerts"] = alerts
        results["polling"] = polling.measure(world.requests, None, options.port)


def main():
    options = arguments()
    own_network = network.isolate()
    results = {
        "when": time.strftime("%Y-%m-%d %H:%M:%S %Z"),
        "own_network_namespace": own_network,
        "machine": machine.describe(),
        "minutes": options.minutes,
        "alert_every_seconds": ALERT_EVERY,
        "alert_lasts_seconds": ALERT_LASTS,
    }
    soak(options, results)
    options.out.parent.mkdir(parents=True, exist_ok=True)
    options.out.write_text(json.dumps(results, indent=1, ensure_ascii=False) + "\n",
                           encoding="utf-8")
    print(f"soak done; figures in {options.out}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
