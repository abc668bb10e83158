"""The tray's section of RESULTS.md, from results/tray.json (bench/tray.py): the client's CPU
idle and blinking with its icon as a StatusNotifierItem against an XEmbed icon."""

import json
import statistics

MODES = (("xembed", "XEmbed (jwm's tray)"), ("sni", "StatusNotifierItem (sni_host.py)"))
STATES = (("idle", "idle"), ("blinking", "blinking"))


def section(results):
    """The section's lines; a line that says how to make it while there are no figures."""
    path = results / "tray.json"
    lines = ["## 8. The tray: StatusNotifierItem against XEmbed", ""]
    if not path.exists():
        return lines + ["Not measured yet: `bench/tray.py` makes `results/tray.json`.", ""]
    run = json.loads(path.read_text(encoding="utf-8"))
    rounds = run["rounds"]
    seconds = run["settings"]["seconds"]
    lines += [
        f"The client's own process (its web views left out), in % of one core over "
        f"{seconds:.0f} s windows, median of {len(rounds)} rounds; each round measures both "
        f"kinds of tray in turn, the order flipping every round. Measured {run['when']}.",
        "",
        "| tray | idle | blinking | main-thread wakeups/s, blinking |",
        "|---|---|---|---|",
    ]
    for mode, label in MODES:
        cells = []
        for state, _ in STATES:
            values = [r[mode][state]["own_cpu_percent"] for r in rounds]
            cells.append(f"{statistics.median(values):.2f} % "
                         f"({min(values):.2f} to {max(values):.2f})")
        wakeups = statistics.median(r[mode]["blinking"]["main_thread_wakeups_per_second"]
                                    for r in rounds)
        lines.append(f"| {label} | {cells[0]} | {cells[1]} | {wakeups:.1f} |")
    loads = [r[mode][state]["load_average"] for r in rounds for mode, _ in MODES
             for state, _ in STATES]
    other = [r[mode][state]["other_work_cores"] for r in rounds for mode, _ in MODES
             for state, _ in STATES]
    # /proc counts CPU time in clock ticks of 10 ms.
    tick = 100.0 * 0.01 / seconds
    means = {mode: statistics.mean(r[mode]["blinking"]["own_cpu_percent"] for r in rounds)
             for mode, _ in MODES}
    lines += [
        "",
        f"One clock tick of CPU time is {tick:.2f} % over a window, so a difference of a tick "
        f"or two is within the measurement. Blinking, the means of the rounds are "
        f"{means['xembed']:.2f} % (XEmbed) and {means['sni']:.2f} % (SNI).",
        "",
        f"The machine was shared with other builds and tests: load average "
        f"{min(loads):.1f} to {max(loads):.1f}, the rest of the machine using "
        f"{min(other):.1f} to {max(other):.1f} cores during the windows. Blinking swaps the "
        "icon every 500 ms; as an SNI item that is a NewIcon signal and the host's read of a "
        "cached IconPixmap, as an XEmbed icon a redraw of its window by the client.",
        "",
    ]
    return lines
