"""The section of RESULTS.md on where the client's own process goes, from results/resident.json
(bench/resident.py): its memory per family of libraries and per kind, idle and after the first
chime, against an earlier build, with the trees of both beside the floor with two views and
with one, all measured in turns in one run.

    /usr/bin/python3 bench/resident_report.py [--results DIR]   # prints the section
"""

import argparse
import json
import statistics
import sys
from pathlib import Path

CLIENTS = ("client", "against")
FLOORS = ("floor", "floor-one-view")
STATES = (("idle", "idle"), ("after_chime", "after the first chime"))
# The kinds shown per family, (key in smaps, label).
KINDS = (("Pss", "PSS"), ("Private_Dirty", "private dirty"), ("Shared_Clean", "shared clean"))


def _mib(kib):
    return kib / 1024


def _median(values):
    return statistics.median(values) if values else 0.0


def _range(values):
    return (f"{_mib(_median(values)):.1f} ({_mib(min(values)):.1f} – "
            f"{_mib(max(values)):.1f})")


def _trees(run, labels):
    rounds = run["rounds"]
    one_view = [r["floor-one-view"]["idle"]["tree_pss_kib"] for r in rounds
                if "floor-one-view" in r]
    two_views = [r["floor"]["idle"]["tree_pss_kib"] for r in rounds if "floor" in r]
    lines = [
        "| | state | PSS of the tree, MiB | private memory of the tree, MiB | own process PSS, "
        "MiB | tree / one-view floor | tree / two-view floor |",
        "|---|---|---:|---:|---:|---:|---:|",
    ]
    for kind in (*CLIENTS, *FLOORS):
        for state, state_label in STATES:
            samples = [r[kind][state] for r in rounds if state in r.get(kind, {})]
            if not samples:
                continue
            pss = [s["tree_pss_kib"] for s in samples]
            lines.append(
                f"| {labels[kind]} | {state_label} | {_range(pss)} | "
                f"{_range([s['tree_private_kib'] for s in samples])} | "
                f"{_range([s['own']['Pss'] for s in samples])} | "
                f"{_median(pss) / _median(one_view):.2f} | "
                f"{_median(pss) / _median(two_views):.2f} |")
    return lines


def _families(run, labels):
    rounds = [r for r in run["rounds"] if all(kind in r for kind in CLIENTS)]
    columns = [(kind, state) for state, _ in STATES for kind in CLIENTS]
    names = set()
    for r in rounds:
        for kind, state in columns:
            names |= set(r[kind][state]["families"])

    def value(kind, state, name, key):
        return _median([r[kind][state]["families"].get(name, {}).get(key, 0) for r in rounds])

    order = sorted(names, key=lambda name: -value("against", "after_chime", name, "Pss"))
    header = " | ".join(f"{labels[kind]}, {label}" for kind, state in columns
                        for label in [dict(STATES)[state]])
    lines = []
    for key, kind_label in KINDS:
        lines += ["", f"{kind_label} of the client's own process, MiB (median of the rounds):",
                  "", f"| family | {header} |", "|---|" + "---:|" * len(columns)]
        for name in order:
            cells = [value(kind, state, name, key) for kind, state in columns]
            if max(cells) < 256:  # families under a quarter of a MiB everywhere
                continue
            lines.append(f"| {name} | " + " | ".join(f"{_mib(c):.1f}" for c in cells) + " |")
        totals = [_median([r[kind][state]["own"][key] for r in rounds]) for kind, state in columns]
        lines.append("| **all** | " + " | ".join(f"**{_mib(t):.1f}**" for t in totals) + " |")
    return lines


def _largest(run, labels, kind, state, count=12):
    """The mappings of one build that weigh most (PSS), with their kinds."""
    rounds = [r for r in run["rounds"] if kind in r]
    names = set().union(*(r[kind][state]["mappings"] for r in rounds))

    def value(name, key):
        return _median([r[kind][state]["mappings"].get(name, {}).get(key, 0) for r in rounds])

    order = sorted(names, key=lambda name: -value(name, "Pss"))[:count]
    lines = ["", f"The largest mappings of {labels[kind]}'s process, "
             f"{dict(STATES)[state]} (median KiB):", "",
             "| mapping | PSS | private dirty | shared clean |", "|---|---:|---:|---:|"]
    for name in order:
        shown = name if name.startswith("[") else name.rsplit("/", 1)[-1]
        lines.append(f"| {shown} | {value(name, 'Pss'):.0f} | {value(name, 'Private_Dirty'):.0f}"
                     f" | {value(name, 'Shared_Clean'):.0f} |")
    return lines


def section(results):
    """The section's lines; a line that says how to make it while there are no figures."""
    path = results / "resident.json"
    lines = ["## 10. Where the client's own process goes, idle and after the first chime", ""]
    if not path.exists():
        return lines + ["Not measured yet: `bench/resident.py` makes `results/resident.json`.",
                        ""]
    run = json.loads(path.read_text(encoding="utf-8"))
    rounds = run["rounds"]
    machine = run["machine"]
    labels = {"client": "this build", "against": run["against_label"],
              "floor": "floor, two views", "floor-one-view": "floor, one view"}
    loads = [s["load_average"] for r in rounds for figures in r.values() for s in figures.values()]
    lines += [
        f"Measured {run['when']} on {machine.get('cpu', 'this machine')}, kernel "
        f"{machine.get('kernel', '?')}, WebKitGTK {machine.get('webkitgtk', '?')}, by "
        f"`bench/resident.py`: this build's client, the client of {run['against_label']} (the "
        "chime through a GStreamer playbin, GStreamer initialised at start), the floor with two "
        "views and the floor with one view (`orvanekf-floor --one-view`: the login page, then "
        f"the console's page in the same view), in {len(rounds)} rounds, each program in a "
        "fresh desktop and help desk, the order flipping every round. Each is logged in and "
        "left 10 s; then its own process's /proc/PID/smaps and its tree's smaps_rollup are "
        "read (idle, nothing waiting). A client then gets a visitor; once its chime is heard on "
        "the null sink's monitor and 5 s more have passed, both are read again (after the "
        "first chime, the alert blinking). Median of the rounds (lowest – highest).",
        "",
        f"The machine was shared with other builds and tests meanwhile (load average "
        f"{min(loads):.1f} to {max(loads):.1f}): memory holds under load, so only memory was "
        "measured here, no CPU or time. Other WebKit processes on the machine share the "
        "libraries' pages and lower every program's PSS alike; the turns spread that over all "
        "four.",
        "",
    ]
    lines += _trees(run, labels)
    lines += _families(run, labels)
    lines += _largest(run, labels, "against", "after_chime")
    lines += _largest(run, labels, "client", "after_chime")
    return lines + [""]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--results", type=Path, default=Path(__file__).resolve().parent / "results")
    options = parser.parse_args()
    print("\n".join(section(options.results)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
