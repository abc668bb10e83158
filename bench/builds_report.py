"""The section of RESULTS.md on this build against an earlier one, from results/builds.json
(bench/builds.py): the client's CPU, wakeups and memory idle and blinking, both builds measured
in turns in one run."""

import json
import statistics

BUILDS = ("client", "against")
STATES = ("idle", "blinking")
# (key, label, unit, decimals, scale)
FIGURES = (
    ("own_cpu_percent", "CPU of the client's process", "%", 2, 1),
    ("tree_cpu_percent", "CPU of its tree", "%", 2, 1),
    ("main_thread_wakeups_per_second", "wakeups of the main thread", "/s", 1, 1),
    ("all_threads_wakeups_per_second", "wakeups of all its threads", "/s", 1, 1),
    ("tree_pss_kib", "PSS of its tree", "MiB", 1, 1 / 1024),
    ("tree_private_kib", "private memory of its tree", "MiB", 1, 1 / 1024),
    ("own_rss_kib", "RSS of the client's process", "MiB", 1, 1 / 1024),
)


def _cell(values, decimals, unit):
    middle = statistics.median(values)
    return (f"{middle:.{decimals}f} {unit} "
            f"({min(values):.{decimals}f} – {max(values):.{decimals}f})")


def section(results):
    """The section's lines; a line that says how to make it while there are no figures."""
    path = results / "builds.json"
    lines = ["## 9. This build against an earlier one, in turns", ""]
    if not path.exists():
        return lines + ["Not measured yet: `bench/run.sh --against REV` makes "
                        "`results/builds.json`.", ""]
    run = json.loads(path.read_text(encoding="utf-8"))
    rounds = run["rounds"]
    seconds = run["settings"]["seconds"]
    labels = run["labels"]
    lines += [
        f"The client of {labels['client']} and of {labels['against']}, measured {run['when']} "
        f"in {len(rounds)} rounds, each build in a fresh desktop and help desk, the order "
        f"flipping every round: logged in, idle over {seconds:.0f} s (nothing waits), then "
        f"with a visitor waiting (the alert blinking) over another {seconds:.0f} s; memory "
        "at the end of each window. Median of the rounds (lowest – highest).",
        "",
        f"| | state | {labels['client']} | {labels['against']} | difference of the medians |",
        "|---|---|---:|---:|---:|",
    ]
    for key, label, unit, decimals, scale in FIGURES:
        for state in STATES:
            values = {build: [r[build][state][key] * scale for r in rounds] for build in BUILDS}
            difference = (statistics.median(values["client"]) -
                          statistics.median(values["against"]))
            lines.append(f"| {label} | {state} | {_cell(values['client'], decimals, unit)} | "
                         f"{_cell(values['against'], decimals, unit)} | "
                         f"{difference:+.{decimals}f} {unit} |")
    loads = [r[build][state]["load_average"] for r in rounds for build in BUILDS
             for state in STATES]
    other = [r[build][state]["other_work_cores"] for r in rounds for build in BUILDS
             for state in STATES]
    # /proc counts CPU time in clock ticks of 10 ms.
    tick = 100.0 * 0.01 / seconds
    lines += [
        "",
        f"One clock tick of CPU time is {tick:.2f} % over a window, so a difference of a tick "
        f"or two is within the measurement. The machine meanwhile: load average "
        f"{min(loads):.1f} to {max(loads):.1f}, the rest of it using {min(other):.1f} to "
        f"{max(other):.1f} cores during the windows.",
        "",
    ]
    return lines
