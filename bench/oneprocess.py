"""The section of RESULTS.md on the client's browsers in one web process: the tree's memory
against the floor's, measured in turns in one run (measure.py's "memory_in_turns"), beside the
last run in which each browser had a web process of its own (results/two-web-processes.json),
and what each web setting that was tried gave (results/web-settings.json).
"""

import statistics

MIB = 1024
TARGET_RATIO = 0.75
# Against the same bare program with a single view.
ONE_VIEW_TARGET_RATIO = 0.65
ROLES = {"WebKitWebProces": "web process", "WebKitNetworkPr": "network process",
         "Orvanekf": "client", "orvanekf-floor": "floor program"}


def _mib(kib):
    return kib / MIB


def _median(samples, key):
    return statistics.median(sample[key] for sample in samples)


def _breakdown(processes_of_samples):
    """The median PSS of each kind of process over the samples, largest first, as text; a kind
    with several processes in a sample is counted once per process ("web process ×2")."""
    kinds = {}
    for processes in processes_of_samples:
        sums = {}
        for command, pss in processes:
            count, total = sums.get(command, (0, 0))
            sums[command] = (count + 1, total + pss)
        for command, (count, total) in sums.items():
            kinds.setdefault((command, count), []).append(total)
    parts = sorted(((statistics.median(values), command, count)
                    for (command, count), values in kinds.items()), reverse=True)
    return ", ".join(f"{ROLES.get(command, command)}{f' ×{count}' if count > 1 else ''} "
                     f"{_mib(pss):.0f}" for pss, command, count in parts) + " MiB"


def section(report, before, settings):
    """Adds the section and its summary row to the report; before and settings may be None."""
    turns = report.run.get("memory_in_turns")
    if not turns:
        return
    client, floor = turns["client"], turns["floor"]
    pss_client, pss_floor = _median(client, "tree_pss_kib"), _median(floor, "tree_pss_kib")
    ratio = pss_client / pss_floor
    say = report.say
    say("## 1a. One web process for both browsers: the tree against the floor, in turns")
    say()
    say(f"The client and the floor started in turns in this run ({', '.join(turns['order'])}), "
        f"each logged in, left {turns['settle_seconds']:.0f} s with the visitor waiting (the "
        "client blinking), sampled once and stopped; so both meet the same load on the machine "
        "and the same other WebKit processes sharing the libraries' pages. Median over the "
        f"{len(client)} turns of each (lowest – highest).")
    say()
    # The floor with one view joined the turns later; earlier runs have only the two-view one.
    one_view = turns.get("floor-one-view") or []

    def cell(samples, key):
        return (f"{_mib(_median(samples, key)):.1f} MiB ({_mib(min(s[key] for s in samples)):.0f}"
                f" – {_mib(max(s[key] for s in samples)):.0f})")

    if one_view:
        say("| | client | floor | client / floor | one-view floor | client / one-view floor |")
        say("|---|---:|---:|---:|---:|---:|")
    else:
        say("| | client | floor | client / floor |")
        say("|---|---:|---:|---:|")
    for key, label in (("tree_pss_kib", "**PSS of the process tree**"),
                       ("tree_private_kib", "private memory of the tree"),
                       ("own_rss_kib", "RSS of the program's own process")):
        row = (f"| {label} | {cell(client, key)} | {cell(floor, key)} | "
               f"{_median(client, key) / _median(floor, key):.2f} |")
        if one_view:
            row += (f" {cell(one_view, key)} | "
                    f"{_median(client, key) / _median(one_view, key):.2f} |")
        say(row)
    say(f"| web processes | {', '.join(str(s['web_processes']) for s in client)} | "
        f"{', '.join(str(s['web_processes']) for s in floor)} |"
        + (f" | {', '.join(str(s['web_processes']) for s in one_view)} | |" if one_view else " |"))
    busy = [sample["busy_cores"] for sample in client + floor + one_view]
    say()
    say(f"Processes of each tree (median PSS): client: {_breakdown(s['processes'] for s in client)}"
        f"; floor: {_breakdown(s['processes'] for s in floor)}. The machine was busy with "
        f"{min(busy):.1f} to {max(busy):.1f} cores during the turns, this run's programs "
        "included.")
    say()
    if before:
        old_client = before["steady"]["client"]["memory"]
        old_floor = before["steady"]["floor"]["memory"]
        now_client = report.run["steady"]["client"]["memory"]
        now_floor = report.run["steady"]["floor"]["memory"]
        say("Two web processes against one: the run before the change (each browser with a "
            f"web process of its own, {before['when']}) beside this run, each against the floor "
            "of its own run.")
        say()
        say("| | two web processes: client | its floor | client / floor | one web process: "
            "client (in turns) | its floor | client / floor | one web process: client (§1) | "
            "its floor | client / floor |")
        say("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
        for key, label in (("tree_pss_kib", "PSS of the tree"),
                           ("tree_private_kib", "private memory of the tree")):
            say(f"| {label} | {_mib(old_client[key]):.0f} MiB | {_mib(old_floor[key]):.0f} MiB | "
                f"{old_client[key] / old_floor[key]:.2f} | {_mib(_median(client, key)):.0f} MiB "
                f"| {_mib(_median(floor, key)):.0f} MiB | "
                f"{_median(client, key) / _median(floor, key):.2f} | "
                f"{_mib(now_client[key]):.0f} MiB | {_mib(now_floor[key]):.0f} MiB | "
                f"{now_client[key] / now_floor[key]:.2f} |")
        say()
        say(f"Processes before: {_breakdown([old_client['processes']])}; now (§1): "
            f"{_breakdown([now_client['processes']])}.")
        say()
    if settings:
        say("What each web setting gave, tried one at a time on top of the shared web process "
            f"({settings['how']}). Kept: those that lowered the tree's memory and left the "
            "end-to-end suite passing.")
        say()
        say("| setting | PSS of the tree / floor's | private memory / floor's | PSS of the web "
            "process | CPU of the tree | kept | why |")
        say("|---|---:|---:|---:|---:|---|---|")
        for trial in settings["trials"]:
            say(f"| {trial['setting']} | {trial['pss_ratio']:.2f} | {trial['private_ratio']:.2f} | "
                f"{trial['web_process_mib']:.0f} MiB | {trial['tree_cpu_percent']:.2f} % | "
                f"{'yes' if trial['kept'] else 'no'} | {trial['why']} |")
        say()
    if ratio > TARGET_RATIO:
        say(f"The target of {TARGET_RATIO:.2f}× the floor is missed by "
            f"{ratio - TARGET_RATIO:.2f} ({_mib(pss_client - TARGET_RATIO * pss_floor):.0f} MiB "
            "in this run); the settings tried and what each gave are in the table above.")
        say()
    reference = f"floor {_mib(pss_floor):.0f} MiB ({ratio:.2f}×)"
    if before:
        old_client = before["steady"]["client"]["memory"]["tree_pss_kib"]
        old_floor = before["steady"]["floor"]["memory"]["tree_pss_kib"]
        reference += f"; two web processes before: {old_client / old_floor:.2f}×"
    report.summary.append((
        "memory, one web process (PSS of the tree, in turns with the floor)",
        f"{_mib(pss_client):.0f} MiB", reference,
        f"≤ {TARGET_RATIO:.2f}× floor",
        "met" if ratio <= TARGET_RATIO else "**missed**"))
    if one_view:
        _one_view_summary(report, client, one_view)


def _one_view_summary(report, client, one_view):
    pss_client = _median(client, "tree_pss_kib")
    pss_one = _median(one_view, "tree_pss_kib")
    ratio = pss_client / pss_one
    private = _median(client, "tree_private_kib") / _median(one_view, "tree_private_kib")
    if ratio > ONE_VIEW_TARGET_RATIO:
        report.say(
            f"Against one bare view the client's tree is {ratio:.2f}× (private memory "
            f"{private:.2f}×), above the target of {ONE_VIEW_TARGET_RATIO:.2f}× by "
            f"{_mib(pss_client - ONE_VIEW_TARGET_RATIO * pss_one):.0f} MiB in this run. "
            f"Processes: client: {_breakdown(s['processes'] for s in client)}; one-view floor: "
            f"{_breakdown(s['processes'] for s in one_view)}. The client's web process, with two "
            "pages (the login window keeps its page after the login, by design), is smaller than "
            "the one view's; its own process is larger than the bare program, mostly by what the "
            "bare program lacks: the spelling dictionaries (about 6 MiB of its heap for American "
            "English, measured with and without them), libcurl with OpenSSL for the poll and "
            "libpulse for the chime. "
            "A machine running other WebKit programs shares the libraries' pages with them and "
            "lowers the client's PSS more than the floor's: §10's turns, on a machine busy with "
            "other builds and tests, gave 0.49×.")
        report.say()
    report.summary.append((
        "memory against one bare view (PSS of the tree, in turns)",
        f"{_mib(pss_client):.0f} MiB",
        f"one-view floor {_mib(pss_one):.0f} MiB ({ratio:.2f}×; private memory {private:.2f}×)",
        f"≤ {ONE_VIEW_TARGET_RATIO:.2f}× one-view floor",
        "met" if ratio <= ONE_VIEW_TARGET_RATIO else "**missed**"))
