"""What a program and the processes it started cost, read from /proc.

A program's tree is its process, every descendant of it, and every process of its session: each
measured program is started in a session of its own, so helpers that detach from their parent
(a browser's crash handler, say) still count. Memory is the proportional set size (PSS) from
smaps_rollup, which shares each shared page out among the processes that map it, so that the
sum over a tree is what the tree costs; the program's own resident set (RSS) is given beside it.
"""

import os
from dataclasses import dataclass

TICKS_PER_SECOND = os.sysconf("SC_CLK_TCK")


def _stat_fields(pid):
    """The fields of /proc/PID/stat after the command name (field 3 on), or None."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as stat:
            text = stat.read().decode("utf-8", "replace")
    except OSError:
        return None
    # The command name is in parentheses and may itself hold spaces and parentheses.
    return text[text.rindex(")") + 2:].split()


def _status(pid, task=None):
    path = f"/proc/{pid}/status" if task is None else f"/proc/{pid}/task/{task}/status"
    values = {}
    try:
        with open(path, encoding="utf-8", errors="replace") as status:
            for line in status:
                name, _, value = line.partition(":")
                values[name] = value.strip()
    except OSError:
        return None
    return values


def tree(pid):
    """The pids of the program's tree (see the module's comment), the program first."""
    parents = {}
    sessions = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            fields = _stat_fields(int(entry))
            if fields:
                parents[int(entry)] = int(fields[1])
                sessions[int(entry)] = int(fields[3])
    if pid not in parents:
        return []
    session = sessions[pid]
    members = {pid} | {other for other, sid in sessions.items() if sid == session}
    grew = True
    while grew:
        grew = False
        for other, parent in parents.items():
            if parent in members and other not in members:
                members.add(other)
                grew = True
    return [pid] + sorted(members - {pid})


def session_of(pid):
    fields = _stat_fields(pid)
    return int(fields[3]) if fields else None


def session_alive(session):
    """Whether any process of the session is still there."""
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            fields = _stat_fields(int(entry))
            if fields and int(fields[3]) == session:
                return True
    return False


def command(pid):
    """The process's name, with its role when it is one of a browser's helpers (--type=)."""
    # comm rather than the first word of cmdline: a browser's helpers write their own text
    # over the latter.
    try:
        with open(f"/proc/{pid}/comm", encoding="utf-8", errors="replace") as comm:
            name = comm.read().strip()
        with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
            words = cmdline.read().replace(b"\0", b" ").decode("utf-8", "replace").split()
    except OSError:
        return ""
    role = next((word.split("=", 1)[1] for word in words if word.startswith("--type=")), None)
    return f"{name} {role}" if role else name


def pss_kib(pid):
    """(PSS, private bytes) of one process in KiB from smaps_rollup, or None when it is gone."""
    values = {}
    try:
        with open(f"/proc/{pid}/smaps_rollup", encoding="ascii", errors="replace") as rollup:
            for line in rollup:
                name, _, value = line.partition(":")
                if name in ("Pss", "Private_Clean", "Private_Dirty"):
                    values[name] = int(value.split()[0])
    except OSError:
        return None
    if "Pss" not in values:
        return None
    return values["Pss"], values.get("Private_Clean", 0) + values.get("Private_Dirty", 0)


def rollup_kib(pid):
    """{field: KiB} of every field of the process's smaps_rollup (Pss, Private_Dirty,
    Anonymous, ...), or None when it is gone."""
    values = {}
    try:
        with open(f"/proc/{pid}/smaps_rollup", encoding="ascii", errors="replace") as rollup:
            for line in rollup:
                name, _, value = line.partition(":")
                if value.strip().endswith("kB"):
                    values[name] = int(value.split()[0])
    except OSError:
        return None
    return values if "Pss" in values else None


def rss_kib(pid):
    status = _status(pid)
    return int(status["VmRSS"].split()[0]) if status and "VmRSS" in status else None


def open_files(pid):
    try:
        return len(os.listdir(f"/proc/{pid}/fd"))
    except OSError:
        return None


def threads(pid):
    try:
        return len(os.listdir(f"/proc/{pid}/task"))
    except OSError:
        return None


@dataclass(frozen=True)
class Memory:
    pss_kib: int  # the whole tree
    private_kib: int  # the whole tree's pages that no other process maps
    rss_kib: int  # the program's own process
    processes: dict  # pid -> (command, PSS in KiB)


def memory(pid):
    members = {}
    total = private = 0
    for member in tree(pid):
        sizes = pss_kib(member)
        if sizes is None:
            continue
        members[member] = (command(member), sizes[0])
        total += sizes[0]
        private += sizes[1]
    return Memory(total, private, rss_kib(pid) or 0, members)


def cpu_ticks(pid):
    """CPU time of one process and of its children it has waited for, in clock ticks."""
    fields = _stat_fields(pid)
    if fields is None:
        return None
    # utime, stime, cutime, cstime: fields 14 to 17 of stat, 12 to 15 here.
    return sum(int(value) for value in fields[11:15])


def context_switches(pid):
    """(voluntary switches of the main thread, {thread id: its voluntary switches})."""
    main = _status(pid)
    if main is None:
        return None
    threads_now = {}
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return None
    for task in tasks:
        status = _status(pid, task)
        if status and "voluntary_ctxt_switches" in status:
            threads_now[int(task)] = int(status["voluntary_ctxt_switches"])
    return int(main["voluntary_ctxt_switches"]), threads_now


def machine_ticks():
    """(busy, all) clock ticks of every core together so far, from /proc/stat."""
    with open("/proc/stat", encoding="ascii") as stat:
        fields = [int(value) for value in stat.readline().split()[1:]]
    # user nice system idle iowait irq softirq steal; guest time is already in user.
    busy = sum(fields[0:3]) + sum(fields[5:8])
    return busy, busy + fields[3] + fields[4]


class CpuWindow:
    """CPU time and wakeups of a program's tree between begin() and end()."""

    def __init__(self, pid):
        self.pid = pid
        self._start = None

    def _sample(self):
        ticks = {member: cpu_ticks(member) for member in tree(self.pid)}
        return {member: value for member, value in ticks.items() if value is not None}

    def begin(self, now):
        self._start = (now, self._sample(), context_switches(self.pid), machine_ticks())

    def end(self, now):
        """The window's figures: CPU of the tree and of the program, in % of one core, and
        the program's voluntary context switches per second (main thread, all threads)."""
        began, ticks_before, switches_before, machine_before = self._start
        ticks_after = self._sample()
        switches_after = context_switches(self.pid)
        machine_after = machine_ticks()
        seconds = now - began
        tree_ticks = sum(after - ticks_before.get(member, 0)
                         for member, after in ticks_after.items())
        own_ticks = ticks_after.get(self.pid, 0) - ticks_before.get(self.pid, 0)

        def percent(ticks):
            return 100.0 * ticks / TICKS_PER_SECOND / seconds

        return {
            "seconds": seconds,
            "tree_cpu_percent": percent(tree_ticks),
            "own_cpu_percent": percent(own_ticks),
            "main_thread_wakeups_per_second":
                (switches_after[0] - switches_before[0]) / seconds,
            # Threads that ended inside the window take their switches with them; those
            # that began inside it count from zero.
            "all_threads_wakeups_per_second":
                sum(count - switches_before[1].get(thread, 0)
                    for thread, count in switches_after[1].items()) / seconds,
            # How busy the rest of the machine was meanwhile, in cores: other work on a shared
            # machine slows what is measured and makes its CPU time larger.
            "other_work_cores": ((machine_after[0] - machine_before[0]) - tree_ticks)
                                / TICKS_PER_SECOND / seconds,
            "processes": {member: command(member) for member in ticks_after},
        }
