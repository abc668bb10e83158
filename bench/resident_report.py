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

    # By weight, and alike weights by name, so that the report reads the same from one writing
    # to the next.
    order = sorted(names,
                   key=lambda name: (-value("against", "after_chime", name, "Pss"), name))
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

    order = sorted(names, key=lambda name: (-value(name, "Pss"), name))[:count]
    lines = ["", f"The largest mappings of {labels[kind]}'s process, "
             f"{dict(STATES)[state]} (median KiB):", "",
             "| mapping | PSS | private dirty | shared clean |", "|---|---:|---:|---:|"]
    for name in order:
        shown = name if name.startswith("[") else name.rsplit("/", 1)[-1]
        lines.append(f"| {shown} | {value(name, 'Pss'):.0f} | {value(name, 'Private_Dirty'):.0f}"
                     f" | {value(name, 'Shared_Clean'):.0f} |")
    return lines


def _findings(run, labels):
    """What the figures say about the chime and about the client against the one-view floor's
    program, in words."""
    rounds = [r for r in run["rounds"] if all(kind in r for kind in (*CLIENTS, "floor-one-view"))]
    if not rounds:
        return []

    def own(kind, state, key):
        return _mib(_median([r[kind][state]["own"][key] for r in rounds]))

    def tree_private(kind, state):
        return _mib(_median([r[kind][state]["tree_private_kib"] for r in rounds]))

    def fam(kind, state, name, key="Pss"):
        return _mib(_median([r[kind][state]["families"].get(name, {}).get(key, 0)
                             for r in rounds]))

    against = labels["against"]
    # Differences within each round, then their median: the other WebKit processes on the
    # machine move every PSS from round to round, the pair within a round alike.
    def paired(first, second, key):
        return _mib(_median([r[first[0]][first[1]]["own"][key] -
                             r[second[0]][second[1]]["own"][key] for r in rounds]))

    growth = {key: paired(("against", "after_chime"), ("against", "idle"), key)
              for key in ("Pss", "Private_Dirty")}
    saved = {key: paired(("against", "after_chime"), ("client", "after_chime"), key)
             for key in ("Pss", "Private_Dirty")}
    saved_idle = {key: paired(("against", "idle"), ("client", "idle"), key)
                  for key in ("Pss", "Private_Dirty")}
    return [
        "",
        f"The chime (medians of the differences within each round): after the first alert "
        f"{against}'s process grew by {growth['Private_Dirty']:.1f} MiB of private dirty memory "
        f"and {growth['Pss']:.1f} MiB of PSS (its GStreamer mappings from {fam('against', 'idle', 'GStreamer'):.1f} to "
        f"{fam('against', 'after_chime', 'GStreamer'):.1f} MiB, its anonymous memory from "
        f"{fam('against', 'idle', 'other anonymous'):.1f} to "
        f"{fam('against', 'after_chime', 'other anonymous'):.1f} MiB: the playbin's plug-ins and "
        "threads), and kept it. This build plays the chime through libpulse and drops the "
        "connection once the sound has played: after the first chime its process is "
        f"{saved['Private_Dirty']:.1f} MiB of private dirty memory and {saved['Pss']:.1f} MiB of "
        f"PSS below {against}'s; idle, {saved_idle['Private_Dirty']:.1f} MiB and "
        f"{saved_idle['Pss']:.1f} MiB below it (GStreamer is no longer initialised at start). Kept.",
        "",
        "Against the one-view floor's program (median of the same rounds, PSS): the client's "
        f"heap {fam('client', 'after_chime', 'heap'):.1f} MiB against "
        f"{fam('floor-one-view', 'idle', 'heap'):.1f}, its other anonymous memory "
        f"{fam('client', 'after_chime', 'other anonymous'):.1f} against "
        f"{fam('floor-one-view', 'idle', 'other anonymous'):.1f}; the libraries are the "
        "same WebKitGTK, GTK and Mesa (llvmpipe's libLLVM, loaded by WebKit in every UI process, "
        "is the largest single mapping of both). The heap is live: glibc's malloc_trim, "
        "called by hand in a logged-in client with its alert blinking, gave nothing back.",
        "",
        "The trees' PSS moves from round to round with whatever other WebKit processes the "
        "machine runs at the time (they share the libraries' pages); the trees' private memory "
        "does not: this build's tree after the first chime "
        f"{tree_private('client', 'after_chime'):.1f} MiB against the one-view floor's "
        f"{tree_private('floor-one-view', 'idle'):.1f} MiB "
        f"({tree_private('client', 'after_chime') / tree_private('floor-one-view', 'idle'):.2f}×)"
        f" and the two-view floor's {tree_private('floor', 'idle'):.1f} MiB "
        f"({tree_private('client', 'after_chime') / tree_private('floor', 'idle'):.2f}×).",
    ]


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
        "four. The CPU, wakeup and start-up figures of §2, §3 and §9 are those of earlier runs "
        "and were not measured again with this build: a start-up or CPU figure from a machine "
        "this busy would say more about the machine than about the client.",
        "",
    ]
    lines += _trees(run, labels)
    lines += _findings(run, labels)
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
