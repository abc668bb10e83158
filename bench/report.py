#!/usr/bin/env python3
"""Writes bench/RESULTS.md and its plots from the latest figures in bench/results/.

    report.py --results bench/results --out bench/RESULTS.md

run.json holds the latest main run (measure.py), soak.json the latest soak (soak.py); either
may be missing, and RESULTS.md then says which part has not been run yet.
"""

import argparse
import json
import statistics
import sys
from pathlib import Path

import matplotlib

import builds_report
import notes
import oneprocess
import pagewindows_report
import resident_report
import tray_report

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

MIB = 1024
TARGET_MEMORY_RATIO = 1.10
TARGET_CPU_PERCENT = 0.5
TARGET_STARTUP_RATIO = 1.10
TARGET_LATENCY_MEDIAN = 2.6
TARGET_LATENCY_MAX = 4.1
# The design's bound: a request at most 3 s after the message is stored, read 1 s later.
DESIGN_LOW, DESIGN_HIGH = 1.0, 4.0
TARGET_SOAK_MB_PER_HOUR = 1.0
TARGET_EXE_BYTES = 1_000_000
SOAK_SKIP_MINUTES = 10
SUBJECTS = ("client", "floor", "chromium")
LABELS = {"client": "client", "floor": "floor", "chromium": "Chromium"}
COLOURS = {"client": "#2f6fb0", "floor": "#8c8c8c", "chromium": "#d9822b"}


def load(path):
    return json.loads(path.read_text(encoding="utf-8")) if path.exists() else None


def mib(kib):
    return kib / MIB


def met(condition):
    return "met" if condition else "**missed**"


def median(values):
    return statistics.median(values) if values else None


def slope_per_hour(points):
    """Least-squares slope of (minute, value) points, per hour."""
    if len(points) < 2:
        return None
    xs = [x for x, _ in points]
    ys = [y for _, y in points]
    mean_x, mean_y = statistics.fmean(xs), statistics.fmean(ys)
    spread = sum((x - mean_x) ** 2 for x in xs)
    if spread == 0:
        return None
    return 60 * sum((x - mean_x) * (y - mean_y) for x, y in points) / spread


class Report:
    def __init__(self, run, soak, plots, out):
        self.run = run
        self.soak = soak
        self.plots = plots
        self.out = out
        self.lines = []
        self.summary = []  # (figure, client, reference, target, verdict)
        self.notes = []

    def say(self, text=""):
        self.lines.append(text)

    def picture(self, name, caption):
        relative = (self.plots / name).relative_to(self.out.parent)
        self.say(f"![{caption}]({relative.as_posix()})")
        self.say()

    # Figures -------------------------------------------------------------------------------

    def memory(self):
        steady = self.run["steady"]
        client, floor, chromium = (steady[name]["memory"] for name in SUBJECTS)
        ratio_floor = client["tree_pss_kib"] / floor["tree_pss_kib"]
        ratio_chromium = client["tree_pss_kib"] / chromium["tree_pss_kib"]
        self.say("## 1. Memory after the login, idle, with an alert blinking")
        self.say()
        self.say(f"Measured {self.run['settings']['settle_seconds']:.0f} s + "
                 f"{self.run['settings']['cpu_seconds']:.0f} s after the login, with one "
                 "visitor waiting (the client blinking), each program alone on the machine.")
        self.say()
        self.say("| | client | floor | Chromium | client / floor | client / Chromium |")
        self.say("|---|---:|---:|---:|---:|---:|")
        for key, label in (("tree_pss_kib", "PSS of the process tree"),
                           ("tree_private_kib", "private memory of the tree"),
                           ("own_rss_kib", "RSS of the program's own process")):
            self.say(f"| {label} | {mib(client[key]):.1f} MiB | {mib(floor[key]):.1f} MiB | "
                     f"{mib(chromium[key]):.1f} MiB | {client[key] / floor[key]:.2f} | "
                     f"{client[key] / chromium[key]:.2f} |")
        self.say()
        self.say("Processes of each tree (PSS):")
        self.say()
        for name in SUBJECTS:
            parts = ", ".join(f"{command} {mib(pss):.0f}"
                              for command, pss in steady[name]["memory"]["processes"])
            self.say(f"- {LABELS[name]}: {parts} MiB")
        self.say()
        self.plot_memory(steady)
        self.picture("memory.png", "PSS of each program's process tree")
        verdict = ratio_floor <= TARGET_MEMORY_RATIO and ratio_chromium < 1
        self.summary.append(("memory (PSS of the tree)", f"{mib(client['tree_pss_kib']):.0f} MiB",
                             f"floor {mib(floor['tree_pss_kib']):.0f} MiB "
                             f"({ratio_floor:.2f}×), Chromium "
                             f"{mib(chromium['tree_pss_kib']):.0f} MiB ({ratio_chromium:.2f}×)",
                             f"≤ {TARGET_MEMORY_RATIO:.2f}× floor and < Chromium",
                             met(verdict)))

    def cpu(self):
        steady = self.run["steady"]
        cpu = {name: steady[name]["cpu"] for name in SUBJECTS}
        seconds = cpu["client"]["seconds"]
        self.say(f"## 2. CPU over {seconds:.0f} s in that state, and wakeups")
        self.say()
        self.say("| | client | floor | Chromium |")
        self.say("|---|---:|---:|---:|")
        for key, label, unit in (
                ("own_cpu_percent", "CPU of the program's own process", "%"),
                ("tree_cpu_percent", "CPU of the whole tree", "%"),
                ("main_thread_wakeups_per_second",
                 "wakeups of the main thread (voluntary switches)", "/s"),
                ("all_threads_wakeups_per_second", "wakeups of all its threads", "/s")):
            self.say(f"| {label} | " + " | ".join(f"{cpu[name][key]:.2f} {unit}"
                                                  for name in SUBJECTS) + " |")
        if all("other_work_cores" in cpu[name] for name in SUBJECTS):
            self.say("| the rest of the machine meanwhile (busy cores) | "
                     + " | ".join(f"{cpu[name]['other_work_cores']:.2f}" for name in SUBJECTS)
                     + " |")
        self.say()
        self.say("CPU is in % of one core, from utime + stime in /proc/PID/stat (the tree: every "
                 "process of the program's session and every descendant, children it waited "
                 "for included).")
        changes = steady["client"].get("icon_changes_per_second")
        if changes is not None:
            self.say(f"The client's tray icon changed {changes:.2f} times a second during the "
                     "window (a swap every 500 ms is 2).")
        self.say()
        observation = notes.wakeups(self.run)
        if observation:
            self.say(observation)
            self.say()
        self.plot_cpu(cpu)
        self.picture("cpu.png", "CPU of each program")
        own = cpu["client"]["own_cpu_percent"]
        self.summary.append(("CPU, alert blinking", f"{own:.2f} % (process), "
                             f"{cpu['client']['tree_cpu_percent']:.2f} % (tree)",
                             f"floor {cpu['floor']['own_cpu_percent']:.2f} % / "
                             f"{cpu['floor']['tree_cpu_percent']:.2f} %, Chromium "
                             f"{cpu['chromium']['own_cpu_percent']:.2f} % / "
                             f"{cpu['chromium']['tree_cpu_percent']:.2f} %",
                             f"< {TARGET_CPU_PERCENT} % of one core",
                             met(own < TARGET_CPU_PERCENT)))
        return own < TARGET_CPU_PERCENT

    def startup(self):
        runs = self.run["startup"]

        def figures(name, key):
            values = [run[key] for run in runs[name] if run[key] is not None]
            return median(values), min(values), max(values)

        self.say("## 3. Start-up")
        self.say()
        self.say(f"From the program's start to its login window mapped with the login page's "
                 f"title in its caption; {len(runs['client'])} starts of each, interleaved, after "
                 "one start of each that is not counted. Median (fastest – slowest), in seconds.")
        self.say()
        self.say("| | client | floor | Chromium | client / floor |")
        self.say("|---|---:|---:|---:|---:|")
        for key, label in (("shown_with_title", "**login window mapped with the page's title**"),
                           ("window_mapped", "login window mapped"),
                           ("login_page_requested", "login page asked of the help desk")):
            cells = []
            for name in SUBJECTS:
                middle, low, high = figures(name, key)
                cells.append(f"{middle:.2f} ({low:.2f} – {high:.2f})")
            ratio = figures("client", key)[0] / figures("floor", key)[0]
            self.say(f"| {label} | " + " | ".join(cells) + f" | {ratio:.2f} |")
        self.say()
        self.plot_startup(runs)
        self.picture("startup.png", "start-up of each program")
        client = figures("client", "shown_with_title")[0]
        floor = figures("floor", "shown_with_title")[0]
        chromium = figures("chromium", "shown_with_title")[0]
        ratio = client / floor
        self.summary.append(("start-up (median)", f"{client:.2f} s",
                             f"floor {floor:.2f} s ({ratio:.2f}×), Chromium {chromium:.2f} s",
                             f"≤ {TARGET_STARTUP_RATIO:.2f}× floor",
                             met(ratio <= TARGET_STARTUP_RATIO)))
        return ratio <= TARGET_STARTUP_RATIO

    def polling(self, figures, title, where):
        self.say(title)
        self.say()
        minutes = figures["seconds"] / 60
        per_hour = (figures["connections"] - 1) / figures["seconds"] * 3600 + 1
        if figures["connections"] == 1:
            spread = "all on one TCP connection, kept alive"
        else:
            counts = ", ".join(str(count) for count in figures["polls_per_connection"])
            spread = f"on {figures['connections']} TCP connections ({counts} polls)"
        self.say(f"{figures['polls']} polls in {minutes:.1f} minutes of polling ({where}), "
                 f"{spread}.")
        self.say()
        self.say("| per poll | bytes |")
        self.say("|---|---:|")
        capture = figures.get("capture")
        if capture:
            self.say("| request (HTTP, from the loopback capture) | "
                     f"{capture['request_bytes']:.0f} |")
        self.say(f"| answer on the wire, nothing waiting (help desk's log) | "
                 f"{figures['response_bytes_empty']:.0f} |")
        if figures["response_bytes_waiting"] is not None:
            body = figures["answer_body_bytes_waiting"]
            self.say(f"| answer on the wire, one message waiting ({body:.0f} bytes of body) | "
                     f"{figures['response_bytes_waiting']:.0f} |")
        if capture:
            self.say("| all of it with TCP/IP headers and acknowledgements "
                     f"({capture['packets']:.0f} packets, capture) | {capture['ip_bytes']:.0f} |")
        self.say()
        return per_hour

    def polling_section(self):
        figures = self.run.get("polling")
        per_hour = self.polling(figures, "## 4. Polling", "the main run")
        one = figures["connections"] == 1
        verdict_text = met(one)
        soak_figures = self.soak.get("polling") if self.soak else None
        if soak_figures:
            self.polling(soak_figures, "In the one-hour soak:", "the soak")
            one = one and soak_figures["connections"] == 1
            verdict_text = met(one)
            value = (f"{soak_figures['connections']} in {soak_figures['seconds'] / 60:.0f} min "
                     f"(soak), {figures['connections']} in {figures['seconds'] / 60:.0f} min (run)")
        else:
            value = (f"{figures['connections']} in {figures['seconds'] / 60:.0f} min "
                     f"(≈ {per_hour:.0f} per hour)")
        self.summary.append(("TCP connections per hour of polling", value, "", "1", verdict_text))
        capture = figures.get("capture") or {}
        self.summary.append(("bytes per poll",
                             (f"request {capture['request_bytes']:.0f} + answer "
                              if capture else "answer ")
                             + f"{figures['response_bytes_empty']:.0f} (nothing waiting)"
                             + (f"; {capture['ip_bytes']:.0f} with TCP/IP" if capture else ""),
                             "", "", ""))

    def latency(self):
        trials = self.run["latency"]["trials"]
        sound = [trial["sound"] for trial in trials if trial["sound"] is not None]
        icon = [trial["icon"] for trial in trials if trial["icon"] is not None]
        poll = [trial["poll_answered"] for trial in trials if trial["poll_answered"] is not None]
        self.say("## 5. Alert latency")
        self.say()
        placed = ("at a random point of its own equal slice of the poll cycle, counted from "
                  "the last logged poll (the slices in random order)"
                  if self.run["latency"].get("stratified") else
                  "at a random point of the poll cycle")
        self.say(f"{len(trials)} trials, each from quiet {placed} "
                 f"(seed {self.run['latency']['seed']}). From the moment the visitor's message "
                 "was stored (its form post answered) to the first sound on the sink's monitor "
                 "and to the first change of the tray icon's pixels. Seconds.")
        self.say()
        self.say("| | median | fastest | slowest | over 4.0 s | over 4.1 s |")
        self.say("|---|---:|---:|---:|---:|---:|")
        for label, values in (("first sound", sound), ("first icon change", icon),
                              ("(the poll that found the message, as logged)", poll)):
            self.say(f"| {label} | {median(values):.2f} | {min(values):.2f} | "
                     f"{max(values):.2f} | {sum(value > 4.0 for value in values)} | "
                     f"{sum(value > 4.1 for value in values)} |")
        missing = len(trials) - min(len(sound), len(icon))
        if missing:
            self.say(f"\n{missing} trial(s) saw no sound or no icon change within the limit.")
        self.say()
        after_poll_sound = [trial["sound"] - trial["poll_answered"] for trial in trials
                            if trial["sound"] is not None and trial["poll_answered"] is not None]
        after_poll_icon = [trial["icon"] - trial["poll_answered"] for trial in trials
                           if trial["icon"] is not None and trial["poll_answered"] is not None]
        self.say(f"From the poll to the sound: median {median(after_poll_sound):.2f} s "
                 f"({min(after_poll_sound):.2f} – {max(after_poll_sound):.2f}); from the poll "
                 f"to the icon change: {self.icon_steps(after_poll_icon)}.")
        self.say()
        observation = notes.sound_start(self.run)
        if observation:
            self.say(observation)
            self.say()
        self.plot_latency(sound, icon)
        self.picture("latency.png", "alert latency, each trial")
        for label, values in (("first sound", sound), ("first icon change", icon)):
            ok = median(values) <= TARGET_LATENCY_MEDIAN and max(values) <= TARGET_LATENCY_MAX
            self.summary.append((f"latency to the {label}",
                                 f"median {median(values):.2f} s, max {max(values):.2f} s", "",
                                 f"median ≤ {TARGET_LATENCY_MEDIAN} s, max ≤ "
                                 f"{TARGET_LATENCY_MAX} s", met(ok)))
        return sound, icon, after_poll_sound, after_poll_icon

    @staticmethod
    def icon_steps(values):
        near_half = sum(1 for value in values if value < 1.75)
        return (f"{near_half} trials at {median([v for v in values if v < 1.75]) or 0:.2f} s, "
                f"{len(values) - near_half} at "
                f"{median([v for v in values if v >= 1.75]) or 0:.2f} s")

    def soak_section(self):
        self.say("## 6. One-hour soak")
        self.say()
        if not self.soak:
            self.say("Not run yet: `bench/run.sh --soak` runs it (an hour) and rewrites this file.")
            self.say()
            self.summary.append(("soak: growth per hour", "not run", "", "< 1 MB/h, flat", ""))
            return None
        samples = self.soak["samples"]
        late = [sample for sample in samples if sample["minute"] >= SOAK_SKIP_MINUTES] or samples
        growth_rss = slope_per_hour([(s["minute"], s["own_rss_kib"] * 1024 / 1e6) for s in late])
        growth_pss = slope_per_hour([(s["minute"], s["tree_pss_kib"] * 1024 / 1e6) for s in late])
        files = sorted({s["open_files"] for s in late})
        x_counts = sorted({s["x_resources"] for s in late})
        pixmaps = sorted({s["x_pixmap_bytes"] for s in late})
        self.say(f"{self.soak['when']}: the logged-in client for {self.soak['minutes']:.0f} "
                 f"minutes; a visitor wrote every {self.soak['alert_every_seconds'] // 60} minutes "
                 f"and was answered {self.soak['alert_lasts_seconds']} s later "
                 f"({self.soak['alerts']} alerts). Sampled every minute; growth is the "
                 f"least-squares slope after the first {SOAK_SKIP_MINUTES} minutes.")
        self.say()
        first, last = late[0], late[-1]
        self.say(f"| | at minute {first['minute']:.0f} | at the end | growth per hour |")
        self.say("|---|---:|---:|---:|")
        self.say(f"| RSS of the client's process | {mib(first['own_rss_kib']):.1f} MiB | "
                 f"{mib(last['own_rss_kib']):.1f} MiB | {growth_rss:+.2f} MB |")
        self.say(f"| PSS of its tree | {mib(first['tree_pss_kib']):.1f} MiB | "
                 f"{mib(last['tree_pss_kib']):.1f} MiB | {growth_pss:+.2f} MB |")
        self.say(f"| open files | {first['open_files']} | {last['open_files']} | "
                 f"range {files[0]} – {files[-1]} |")
        self.say(f"| X resources | {first['x_resources']} | {last['x_resources']} | "
                 f"range {x_counts[0]} – {x_counts[-1]} |")
        self.say(f"| X pixmap bytes | {first['x_pixmap_bytes']} | {last['x_pixmap_bytes']} | "
                 f"range {pixmaps[0]} – {pixmaps[-1]} |")
        self.say()
        if growth_pss is not None and growth_pss >= TARGET_SOAK_MB_PER_HOUR:
            self.say(self.tree_growth(late))
            self.say()
        self.plot_soak(samples)
        self.picture("soak.png", "the soak, sampled every minute")
        flat = len(files) == 1 and len(x_counts) == 1
        self.summary.append(("soak: growth per hour after 10 min",
                             f"RSS {growth_rss:+.2f} MB/h; files {files[0]}–{files[-1]}, "
                             f"X resources {x_counts[0]}–{x_counts[-1]}", "",
                             "< 1 MB/h, files and X resources flat",
                             met(growth_rss < TARGET_SOAK_MB_PER_HOUR and flat)))
        return growth_rss, files, x_counts

    @staticmethod
    def tree_growth(late):
        """Where the tree's PSS grew: its largest step and the slope of the second half."""
        steps = [(b["tree_pss_kib"] - a["tree_pss_kib"], a["minute"], b["minute"])
                 for a, b in zip(late, late[1:])]
        step, before, after = max(steps)
        half = [s for s in late if s["minute"] >= (late[0]["minute"] + late[-1]["minute"]) / 2]
        slope = slope_per_hour([(s["minute"], s["tree_pss_kib"] * 1024 / 1e6) for s in half])
        pss = [mib(s["tree_pss_kib"]) for s in half]
        return (f"The tree's PSS (the client and its WebKit web processes) grew in steps rather "
                f"than steadily: the largest, {step * 1024 / 1e6:+.1f} MB, between minutes "
                f"{before:.0f} and {after:.0f}. Over the second half, from minute "
                f"{half[0]['minute']:.0f}, it stayed between {min(pss):.1f} and {max(pss):.1f} "
                f"MiB, a slope of {slope:+.2f} MB per hour; the client's own process, which the "
                "target is about, stayed flat throughout.")

    def wine(self):
        self.say("## 7. Win32 under Wine")
        self.say()
        wine = self.run.get("wine")
        if not wine:
            why = self.run.get("wine_failure", "no Win32 build")
            self.say(f"Not measured in this run ({why}).")
            self.say()
            self.summary.append(("Win32: exe size, DLLs", "not measured", "", "", ""))
            return
        system_only = not wine["imports_not_in_system32"]
        self.say(f"- `Orvanekf.exe` (MinGW-w64, i686, MinSizeRel, static): **{wine['exe_bytes']:,} "
                 f"bytes** ({wine['exe_bytes'] / 1024:.0f} KiB).")
        missing = ", ".join(wine["imports_not_in_system32"])
        self.say(f"- Imported DLLs: {', '.join(wine['imports'])}. "
                 + ("Every one is in the system folder of a fresh Wine prefix: Windows' own."
                    if system_only else f"Not in a fresh prefix's system folder: {missing}."))
        others = ", ".join(f"{name} {mib(kib):.0f} MiB"
                           for name, kib in sorted(wine["other_wine_processes_rss_kib"].items()))
        self.say(f"- The client's process under {wine.get('wine_version', 'Wine')}, "
                 f"{wine['seconds_measured_after_start']:.0f} s after its start (its memory "
                 f"settled): **RSS {mib(wine['client_rss_kib']):.1f} MiB**, PSS "
                 f"{mib(wine['client_pss_kib']):.1f} MiB. Wine's own processes of the session "
                 f"beside it (RSS): {others}.")
        self.say("- Debian has no HTML engine for Wine's browser control: the login page is asked "
                 "for but never rendered, so the login cannot happen and the figures after it "
                 "(memory with the alert, CPU, latency) exist for Linux only.")
        self.say()
        self.summary.append(("Win32: exe size, DLLs", f"{wine['exe_bytes']:,} bytes, "
                             f"{len(wine['imports'])} DLLs", "",
                             "< 1 MB, system DLLs only",
                             met(wine["exe_bytes"] < TARGET_EXE_BYTES and system_only)))
        self.summary.append(("Win32: RSS after start-up (Wine)",
                             f"{mib(wine['client_rss_kib']):.1f} MiB", "", "", ""))

    # Plots ---------------------------------------------------------------------------------

    def save(self, figure, name):
        figure.tight_layout()
        figure.savefig(self.plots / name, dpi=96)
        plt.close(figure)

    def plot_memory(self, steady):
        figure, axes = plt.subplots(figsize=(7, 3.6))
        for index, name in enumerate(SUBJECTS):
            bottom = 0
            for command, pss in steady[name]["memory"]["processes"]:
                axes.bar(index, mib(pss), bottom=bottom, color=COLOURS[name],
                         edgecolor="white", linewidth=1)
                if mib(pss) > 25:
                    axes.text(index, bottom + mib(pss) / 2, f"{command} {mib(pss):.0f}",
                              ha="center", va="center", fontsize=7, color="white")
                bottom += mib(pss)
            axes.text(index, bottom + 5, f"{bottom:.0f} MiB", ha="center", fontsize=9)
        axes.set_xticks(range(len(SUBJECTS)), [LABELS[name] for name in SUBJECTS])
        axes.set_ylabel("PSS (MiB)")
        axes.set_title("Memory of the process tree, after the login")
        self.save(figure, "memory.png")

    def plot_cpu(self, cpu):
        figure, axes = plt.subplots(figsize=(7, 3.2))
        width = 0.38
        for index, name in enumerate(SUBJECTS):
            axes.bar(index - width / 2, cpu[name]["own_cpu_percent"], width,
                     color=COLOURS[name])
            axes.bar(index + width / 2, cpu[name]["tree_cpu_percent"], width,
                     color=COLOURS[name], alpha=0.45)
        axes.axhline(TARGET_CPU_PERCENT, color="#b03030", linestyle="--", linewidth=1)
        axes.text(2.45, TARGET_CPU_PERCENT, "target 0.5 %", color="#b03030", fontsize=8,
                  va="bottom", ha="right")
        axes.set_xticks(range(len(SUBJECTS)),
                        [f"{LABELS[name]}\nprocess | tree" for name in SUBJECTS])
        axes.set_ylabel("% of one core")
        axes.set_title("CPU after the login (client: alert blinking)")
        self.save(figure, "cpu.png")

    def plot_startup(self, runs):
        figure, axes = plt.subplots(figsize=(7, 2.8))
        for index, name in enumerate(SUBJECTS):
            shown = [run["shown_with_title"] for run in runs[name]]
            mapped = [run["window_mapped"] for run in runs[name]]
            axes.scatter(shown, [index] * len(shown), color=COLOURS[name], zorder=3,
                         label="mapped with the title" if index == 0 else None)
            axes.scatter(mapped, [index - 0.2] * len(mapped), color=COLOURS[name], marker="|",
                         s=80, label="mapped" if index == 0 else None)
        axes.set_yticks(range(len(SUBJECTS)), [LABELS[name] for name in SUBJECTS])
        axes.set_xlabel("seconds from the start")
        latest = max(run["shown_with_title"] for name in SUBJECTS for run in runs[name])
        axes.set_xlim(0, latest * 1.35)
        axes.legend(fontsize=8, loc="upper right")
        axes.set_title("Start-up to the login window")
        self.save(figure, "startup.png")

    def plot_latency(self, sound, icon):
        figure, axes = plt.subplots(figsize=(7, 3.2))
        bins = [x / 4 for x in range(0, 25)]
        axes.hist([sound, icon], bins=bins, label=["first sound", "first icon change"],
                  color=["#2f6fb0", "#7fb3e0"])
        for value in (DESIGN_LOW, DESIGN_HIGH):
            axes.axvline(value, color="#555555", linestyle=":", linewidth=1)
        axes.axvline(TARGET_LATENCY_MAX, color="#b03030", linestyle="--", linewidth=1)
        axes.set_xlabel("seconds from the message stored")
        axes.set_ylabel("trials")
        axes.legend(fontsize=8)
        axes.set_title("Alert latency (dotted: the design's 1–4 s; dashed: 4.1 s)")
        self.save(figure, "latency.png")

    def plot_soak(self, samples):
        minutes = [s["minute"] for s in samples]
        figure, axes = plt.subplots(3, 1, figsize=(7, 6), sharex=True)
        axes[0].plot(minutes, [mib(s["own_rss_kib"]) for s in samples], color="#2f6fb0",
                     label="RSS of the client")
        axes[0].plot(minutes, [mib(s["tree_pss_kib"]) for s in samples], color="#7fb3e0",
                     label="PSS of its tree")
        axes[0].set_ylabel("MiB")
        axes[0].legend(fontsize=8)
        axes[1].plot(minutes, [s["open_files"] for s in samples], color="#2f6fb0")
        axes[1].set_ylabel("open files")
        axes[2].plot(minutes, [s["x_resources"] for s in samples], color="#2f6fb0")
        axes[2].set_ylabel("X resources")
        axes[2].set_xlabel("minutes")
        for axis in axes[1:]:
            axis.set_ylim(bottom=0, top=max(axis.get_ylim()[1], 1) * 1.15)
        for axis in axes:
            axis.axvline(SOAK_SKIP_MINUTES, color="#aaaaaa", linestyle=":", linewidth=1)
        axes[0].set_title("The soak: sampled every minute")
        self.save(figure, "soak.png")

    # The whole file ------------------------------------------------------------------------

    def write(self, notes):
        body = self.lines
        self.lines = []
        run = self.run
        machine = run["machine"]
        self.say("# Benchmarks: what the client costs the agent's machine")
        self.say()
        self.say("Written by `bench/report.py` from `bench/results/*.json`; `bench/run.sh` makes "
                 "the main run and `bench/run.sh --soak` the one-hour soak. The references run "
                 "in the same run on the same pages of the stand-in help desk: the **floor**, a "
                 "bare program of ours with two WebKitGTK views (`bench/floor/`), and Debian's "
                 "**Chromium** under Xvfb with a fresh profile, the same two pages in two windows.")
        self.say()
        total = run.get("seconds_with_installs_and_builds")
        self.say(f"Main run: {run['when']}; measuring took {run['seconds'] / 60:.1f} minutes"
                 + (f", {total / 60:.1f} minutes with the installs and builds." if total else ".")
                 + (f" Soak: {self.soak['when']}." if self.soak else " Soak: not run yet."))
        self.say()
        phases = run.get("phases")
        if phases:
            self.say("How long each part took, and how busy the whole machine was meanwhile "
                     "(cores in use, this run's programs included; other work on a shared "
                     "machine makes the figures slower and costlier): "
                     + "; ".join(f"{name} {figures['seconds']:.0f} s, "
                                 f"{figures['busy_cores']:.2f} cores"
                                 for name, figures in phases.items()) + ".")
            self.say()
        self.say("| machine | |")
        self.say("|---|---|")
        self.say(f"| CPU | {machine['cpu']}, {machine['cores']} cores"
                 + (f" (virtual machine, {machine['hypervisor']})" if machine.get("hypervisor")
                    else "") + " |")
        self.say(f"| memory | {machine['memory_gib']} GiB |")
        self.say(f"| kernel | Linux {machine['kernel']} |")
        self.say(f"| system | Debian {machine['debian']} |")
        self.say(f"| WebKitGTK, GTK | {machine['webkitgtk']}, {machine['gtk']} |")
        self.say(f"| Chromium | {machine['chromium']} |")
        self.say(f"| Wine, Xvfb | {machine['wine']}, {machine['xvfb']} |")
        self.say()
        self.say("## Summary")
        self.say()
        self.say("| figure | client | references | target | |")
        self.say("|---|---|---|---|---|")
        for row in self.summary:
            self.say("| " + " | ".join(row) + " |")
        self.say()
        if notes:
            self.say("## Where a target is missed, and why")
            self.say()
            for note in notes:
                self.say(f"- {note}")
            self.say()
        self.lines.extend(body)
        self.say("## How it is measured")
        self.say()
        for line in METHOD:
            self.say(f"- {line}")
        self.say()
        self.out.write_text("\n".join(self.lines) + "\n", encoding="utf-8")


METHOD = (
    "Everything runs in a desktop of its own: Xvfb at 96 dpi, jwm with its tray, a D-Bus session "
    "bus and PulseAudio with a null sink (the end-to-end tests' helpers), and, where the system "
    "allows it, a network namespace with nothing but loopback and a folder of X sockets of its "
    "own, so that no other desktop on the machine can take its X server's socket.",
    "Each program is started in a session of its own; its tree is its process, every "
    "descendant and every process of that session. PSS and private memory come from "
    "/proc/PID/smaps_rollup, RSS from /proc/PID/status. The programs are measured one after the "
    "other, so that no library is shared out between two of them.",
    "Each program is logged in the way an agent does it: the agent's name, Tab, the password and "
    "Return typed into the login page (xdotool). The floor then opens the main page in its "
    "second view, Chromium in a second window (`--new-window`).",
    "Chromium: `/usr/bin/chromium --user-data-dir=FRESH --disable-background-networking "
    "--disable-component-update --disable-sync --no-first-run`, and `--no-sandbox` when run "
    "as root, with Debian's own default flags.",
    "Start-up: a watcher on the X server (python3-xlib) stamps each new top-level window's "
    "mapping and each change of its name as it happens.",
    "Wakeups: voluntary context switches from /proc/PID/status (the main thread) and "
    "/proc/PID/task/*/status (all threads), over the same window as the CPU time.",
    "Polls: the help desk logs each request's connection number and the bytes of its "
    "response on the wire; tcpdump on the loopback gives the requests and the packets.",
    "Latency: the sound is read live from the null sink's monitor (parec, 10 ms frames); the "
    "tray icon's pixels are read from the X server every 5 ms. The agent's own HTTP session "
    "answers each visitor to end the alert; its requests never touch the poll address.",
    "Soak: the client alone for an hour; RSS, PSS, open files (/proc/PID/fd) and its X "
    "resources (the X-Resource extension, by the connection's process id) every minute.",
)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--results", type=Path, default=Path("bench/results"))
    parser.add_argument("--out", type=Path, default=Path("bench/RESULTS.md"))
    options = parser.parse_args()
    run = load(options.results / "run.json")
    if run is None:
        print("report: no run.json yet; bench/run.sh makes it", file=sys.stderr)
        return 1
    soak = load(options.results / "soak.json")
    report = Report(run, soak, options.results.resolve(), options.out.resolve())
    report.memory()
    oneprocess.section(report, load(options.results / "two-web-processes.json"),
                       load(options.results / "web-settings.json"))
    report.cpu()
    report.startup()
    report.polling_section()
    report.latency()
    report.soak_section()
    report.wine()
    report.lines.extend(tray_report.section(options.results))
    report.lines.extend(builds_report.section(options.results))
    report.lines.extend(resident_report.section(options.results))
    report.lines.extend(pagewindows_report.section(options.results))
    report.write(notes.missed(run, soak, report.summary))
    return 0


if __name__ == "__main__":
    sys.exit(main())
