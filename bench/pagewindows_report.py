"""The section of RESULTS.md on what the page windows leave behind, from results/pagewindows.json
(bench/pagewindows.py): the client's tree at the start, after every ten page windows opened and
closed, and at the end after a settle, per process, in rounds (with an earlier build in turns
when one was measured).

    /usr/bin/python3 bench/pagewindows_report.py [--results DIR]   # prints the section
"""

import argparse
import json
import statistics
import sys
from pathlib import Path

TARGET_MIB = 5.0
# The kernel keeps 15 characters of a process's name.
ROLES = (("own", "the client's own process"), ("WebKitWebProces", "the web process"),
         ("WebKitNetworkPr", "the network process"))


def _mib(kib):
    return kib / 1024


def _median(values):
    return statistics.median(values)


def _cell(values):
    if len(values) == 1:
        return f"{values[0]:+.1f}"
    return f"{_median(values):+.1f} ({min(values):+.1f} – {max(values):+.1f})"


def _role_of(process):
    return "own" if process["own"] else process["command"]


def _by_role(sample, key):
    """{role: KiB} of one sample; several processes of one role (a second web process) add up."""
    totals = {}
    for process in sample["processes"]:
        role = _role_of(process)
        totals[role] = totals.get(role, 0) + process[key]
    return totals


def _turns(run, kind):
    return [r[kind] for r in run["rounds"] if kind in r]


def _growth_table(turns, key, label):
    """Rows of the tree's growth from its start, after each tenth window and at the end."""
    points = [(s["opened"], s.get("settled", False)) for s in turns[0]["samples"]]
    lines = [f"| {label} | " + " | ".join(
        "start" if opened == 0 else (f"{opened}, settled" if settled else str(opened))
        for opened, settled in points) + " |",
        "|---|" + "---:|" * len(points)]
    start = [_mib(t["samples"][0][key]) for t in turns]
    lines.append("| tree at the start, MiB | " + " | ".join(
        f"{_median(start):.1f}" if i == 0 else "" for i in range(len(points))) + " |")
    cells = []
    for index in range(len(points)):
        cells.append(_cell([_mib(t["samples"][index][key] - t["samples"][0][key])
                            for t in turns]))
    lines.append("| growth of the tree, MiB | " + " | ".join(cells) + " |")
    private = key.removeprefix("tree_")
    for role, role_label in ROLES:
        cells = []
        for index in range(len(points)):
            values = [_mib(_by_role(t["samples"][index], private).get(role, 0) -
                           _by_role(t["samples"][0], private).get(role, 0)) for t in turns]
            cells.append(_cell(values))
        lines.append(f"| {role_label}, MiB | " + " | ".join(cells) + " |")
    return lines


def _families(turns, role, count=6):
    """The families of mappings of one process whose private dirty memory moved most from the
    start to the end."""
    def family_pss(sample, name):
        return sum(p["families"].get(name, {}).get("Private_Dirty", 0)
                   for p in sample["processes"] if _role_of(p) == role)

    names = set()
    for t in turns:
        for p in t["samples"][0]["processes"] + t["samples"][-1]["processes"]:
            if _role_of(p) == role:
                names |= set(p["families"])
    moved = {name: _median([_mib(family_pss(t["samples"][-1], name) -
                                 family_pss(t["samples"][0], name)) for t in turns])
             for name in names}
    return sorted(moved.items(), key=lambda item: -abs(item[1]))[:count]


def _findings(run, labels):
    """What the figures say, in words, with what was looked into beside them."""
    settings = run["settings"]
    # The 10th window is the second sample; the last sample is after the settle.
    windows = settings["windows"] - settings["sample_every"]

    def dirty(sample, role):
        return _by_role(sample, "private_dirty_kib").get(role, 0)

    def figures(kind):
        turns = _turns(run, kind)
        if not turns or len(turns[0]["samples"]) < 3:
            return None
        return {
            "slope": _median([(dirty(t["samples"][-1], "own") - dirty(t["samples"][1], "own"))
                              / windows for t in turns]),
            "web_first": _mib(_median([dirty(t["samples"][1], "WebKitWebProces") -
                                       dirty(t["samples"][0], "WebKitWebProces")
                                       for t in turns])),
            "web_after": _mib(_median([dirty(t["samples"][-1], "WebKitWebProces") -
                                       dirty(t["samples"][1], "WebKitWebProces")
                                       for t in turns])),
        }

    client = figures("client")
    if client is None:
        return []

    def heap(sample):
        return sum(p["families"].get("heap", {}).get("Pss", 0) for p in sample["processes"])

    heaps = [heap(t["samples"][-1]) - heap(t["samples"][0])
             for kind in labels for t in _turns(run, kind)]
    against = figures("against")
    lines = [
        "The tree's PSS and its private memory (clean and dirty) jump by tens of MiB between two "
        "readings, and back, whenever other WebKit programs on the machine start or end (the "
        "machine runs other checkouts' GTK tests at times): they share the libraries' pages, which count as "
        "this tree's alone while nobody else maps them. The private dirty memory does not move "
        "with them, and it is what the page windows took; the PSS figure above holds only where "
        "no other WebKit program started or ended between the first reading and the last.",
        "",
        f"Where it goes, {labels['client']} (medians of the rounds): the web process took "
        f"{client['web_first']:+.1f} MiB of private dirty memory with the first ten windows and "
        f"moved by {client['web_after']:+.1f} MiB from the tenth to the end; the client's own "
        f"process grew by {client['slope']:.0f} KiB a window from the tenth on"
        + (f" ({labels['against']}'s by {against['slope']:.0f} KiB in the same rounds)"
           if against else "") + ".",
        "",
        "Looked into with heaptrack (10 windows against 100, the live allocations compared) and "
        "with weak references on a page window's widgets: every widget of a closed page window, "
        "its GtkWindow, its find bar and its web view, was finalized; what stayed live, about "
        "20 KiB a window, was allocated inside GTK and WebKit's own side of the view while "
        "WebKitWebView was constructed (signal closures, a text view and its buffer), in GTK's "
        "style lookups and, about 3.6 KiB a window, in GTK under the find bar's search field, "
        "none of it in an object of the client's. The web process's step is the heap of a "
        "second page in it, taken once and flat from the tenth window to the hundredth, not a "
        "leak per window; in every round, quiet or not, the heaps of the processes are what "
        f"grew ({_mib(min(heaps)):.1f} to {_mib(max(heaps)):.1f} MiB together), while the PSS of the libraries moved with the machine.",
        "",
        "Tried and not kept: "
        + (f"{labels['client']} made the find bar's widgets at its first Ctrl+F instead of with "
           f"each view, which took the search field's part away; it measured "
           f"{client['slope']:.0f} KiB a window against {labels['against']}'s "
           f"{against['slope']:.0f} KiB, and the same tree at the end, within the spread of the "
           "rounds, so it was taken back. " if against else "")
        + "WebKit's other cache models (document viewer, document browser), tried against the "
        "web-browser default over 30 windows each, left the web process and the client where "
        "they were, as did switching the accessibility bridge off (NO_AT_BRIDGE=1). The frames' "
        "rules as WebKit user scripts, which WebKit runs in every document, the top ones too "
        "(2027-01-04, two rounds): the web process kept about 0.5 MiB for every window after "
        "the twentieth, +48 MiB of private dirty memory after a hundred. The rules now come from "
        "the client's web process extension, which gives its scripts to the frames below the "
        "top alone; the conversation page has no frame, so its windows get nothing of it.",
        "",
    ]
    return lines


def section(results):
    """The section's lines; a line that says how to make it while there are no figures."""
    path = results / "pagewindows.json"
    lines = ["## 11. Page windows: a hundred opened and closed", ""]
    if not path.exists():
        return lines + ["Not measured yet: `bench/run.sh --page-windows` makes "
                        "`results/pagewindows.json`.", ""]
    run = json.loads(path.read_text(encoding="utf-8"))
    settings = run["settings"]
    labels = run["labels"]
    machine = run["machine"]
    lines += [
        f"Measured {run['when']} on {machine['cpu']} ({machine['cores']} cores, "
        f"{machine['memory_gib']} GiB), WebKitGTK {machine['webkitgtk']}, in "
        f"{len(run['rounds'])} rounds, each in a fresh desktop and help desk"
        + (", the builds in turns, the order flipping every round" if len(labels) > 1 else "")
        + ". The client logged in, its console on a visitor's conversation page (the visitor "
        "answered, so nothing waits and no alert runs), settled for "
        f"{settings['settle_seconds']} s; then {settings['windows']} page windows one after the "
        "other, each opened from the page's link with target=_blank (the console activated, a "
        "click on the page's heading, Tab to the link and Return: the agent's own key press), "
        "waited for on the X server until it was mapped with the conversation's title, looked "
        f"at for {settings['look_seconds']} s, asked to close as the window manager does for its "
        "close box (WM_DELETE_WINDOW) and waited for until it was destroyed. The tree (the "
        "client's process, its web process and its network process; PSS, private memory and "
        f"the private dirty part of it from /proc/PID/smaps_rollup) was read at the start, after every "
        f"{settings['sample_every']}th window and once more {settings['end_settle_seconds']} s "
        "after the last. The figures are differences from the tree at the start of the same "
        "turn: median of the rounds (lowest – highest).",
        "",
    ]
    for kind, label in labels.items():
        turns = _turns(run, kind)
        if not turns:
            continue
        end_pss = [_mib(t["samples"][-1]["tree_pss_kib"] - t["samples"][0]["tree_pss_kib"])
                   for t in turns]
        end_dirty = [_mib(t["samples"][-1]["tree_private_dirty_kib"] -
                          t["samples"][0]["tree_private_dirty_kib"]) for t in turns]

        def verdict(values):
            return "met" if _median(values) <= TARGET_MIB else "**missed**"

        lines += [
            f"**{label}**: after {settings['windows']} page windows and the settle the tree's "
            f"PSS is {_cell(end_pss)} MiB from its start ({verdict(end_pss)} against the target "
            f"of at most {TARGET_MIB:.0f} MiB) and its private dirty memory {_cell(end_dirty)} "
            f"MiB ({verdict(end_dirty)}).",
            "",
        ]
        for key, what in (("tree_pss_kib", "PSS"), ("tree_private_dirty_kib", "private dirty memory"),
                          ("tree_private_kib", "private memory")):
            lines += _growth_table(turns, key, f"{label}: {what} after N windows")
            lines.append("")
        for role, role_label in ROLES:
            moved = ", ".join(f"{name} {value:+.1f}" for name, value in _families(turns, role)
                              if abs(value) >= 0.1)
            if moved:
                lines.append(f"- {role_label}, private dirty memory by family from the start "
                             f"to the end (MiB, median): {moved}")
        threads = [(p["command"], p["threads"]) for p in turns[0]["samples"][-1]["processes"]]
        files = [(p["command"], p["open_files"]) for p in turns[0]["samples"][-1]["processes"]]
        start_threads = [(p["command"], p["threads"])
                         for p in turns[0]["samples"][0]["processes"]]
        start_files = [(p["command"], p["open_files"])
                       for p in turns[0]["samples"][0]["processes"]]
        lines += [
            f"- threads at the start and the end (first round): "
            + ", ".join(f"{c} {a} → {b}" for (c, a), (_, b) in zip(start_threads, threads)),
            f"- open files at the start and the end (first round): "
            + ", ".join(f"{c} {a} → {b}" for (c, a), (_, b) in zip(start_files, files)),
            "",
        ]
    lines += _findings(run, labels)
    loads = [s["load_average"] for r in run["rounds"] for figures in r.values()
             for s in figures["samples"]]
    busy = [figures["busy_cores"] for r in run["rounds"] for figures in r.values()]
    shown = [t[0] for r in run["rounds"] for figures in r.values() for t in figures["timings"]]
    lines += [
        f"The machine meanwhile: load average {min(loads):.1f} to {max(loads):.1f}, "
        f"{min(busy):.1f} to {max(busy):.1f} cores busy on average over a turn (the run "
        "included). A page window was shown "
        f"{_median(shown):.2f} s after the key press (median; longest {max(shown):.2f} s), "
        "which includes the keyboard's steps; memory is what this measures, not time.",
        "",
    ]
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--results", type=Path, default=Path(__file__).resolve().parent / "results")
    options = parser.parse_args()
    print("\n".join(section(options.results)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
