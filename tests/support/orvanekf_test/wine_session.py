"""Wine sessions for the Win32 tests: a prefix, a display and a virtual desktop of their own.

A base prefix is made once per test run (make_base_prefix): 32-bit, booted, with every program
shown in one virtual desktop with a taskbar, so windows and the notification area behave as on
Windows although Xvfb has no window manager. Each test then works in a copy of it
(WineSession): its files are hard links to the base's, except the registry and the user's
folders, which a test changes, so a test starts in no time and changes nothing for the next
one. A copy has its own wineserver, so a test's programs, its single-instance mutex and a
log-off in it stay inside the test.

Every helper fails with SkipTest when wine or Xvfb is missing; the scripts turn that into exit
status 77, which ctest reports as skipped.
"""
import contextlib
import fcntl
import os
import pathlib
import shutil
import subprocess
import tempfile

from orvanekf_test import processes, waiting, xvfb
from orvanekf_test.checks import SKIPPED

# Wine's ANSI code page follows the Unix locale: 936, the agents' own, needs zh_CN.
LOCALE = "zh_CN.UTF-8"
DESKTOP_SIZE = "1024x768"
# The X screen holds the virtual desktop with room to spare.
SCREEN = (1280, 1024)
READY_MARK = ".orvanekf-ready"

# The registry of a base prefix: one virtual desktop for every program, no crash dialog that
# would wait for a click nobody gives, and the desktop's programs that Wine hands the addresses
# ShellExecute opens to, by name alone. Wine's own list for mail starts with /usr/bin/open (on
# Debian an alternative for xdg-open, there once xdg-utils is installed) by its whole path, which
# the tests' stand-ins, first on the PATH, cannot stand in for.
PREFIX_SETTINGS = """REGEDIT4

[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]
"Desktop"="Default"

[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]
"Default"="%s"

[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_CURRENT_USER\\Software\\Wine\\WineBrowser]
"Browsers"="xdg-open"
"Mailers"="xdg-email"
""" % DESKTOP_SIZE


class SkipTest(Exception):
    pass


def require_tools():
    for tool in ("wine", "wineboot", "wineserver", "Xvfb"):
        if shutil.which(tool) is None:
            raise SkipTest("%s is not installed (tests/wine/install-wine.sh installs it)" % tool)


def windows_path(path):
    """The path under the drive by which Wine shows the Unix root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def wine_env(prefix, display):
    env = dict(os.environ)
    env.update({
        "WINEPREFIX": prefix,
        "WINEARCH": "win32",
        "WINEDEBUG": "-all",
        "DISPLAY": display,
        "LANG": LOCALE,
        "LC_ALL": LOCALE,
    })
    # Wine must not ask to install its Mono or Gecko packages: there is no network to fetch
    # them, and a dialog would wait for ever.
    env["WINEDLLOVERRIDES"] = "mscoree="
    return env


class Display:
    """An Xvfb display of its own, on the first free display number."""

    def __init__(self):
        self.process, self.name = xvfb.start(SCREEN)

    def close(self):
        processes.stop(self.process, 10)


def _run_quietly(args, env, log, timeout):
    with open(log, "ab") as out:
        subprocess.run(args, env=env, stdout=out, stderr=subprocess.STDOUT, timeout=timeout,
                       check=False)


def make_base_prefix(prefix):
    """Makes a fresh base prefix: wineboot -i, then the settings, then wineserver -w."""
    require_tools()
    shutil.rmtree(prefix, ignore_errors=True)
    log = prefix + ".log"
    if os.path.exists(log):
        os.remove(log)
    display = Display()
    try:
        env = wine_env(prefix, display.name)
        env["WINEDLLOVERRIDES"] = "mscoree=;mshtml="
        _run_quietly(["wineboot", "-i"], env, log, 300)
        # Services are still shutting down when wineboot returns; the first program started
        # before they are done stalls for seconds.
        _run_quietly(["wineserver", "-w"], env, log, 300)
        settings = os.path.join(prefix, "orvanekf-settings.reg")
        with open(settings, "w", encoding="ascii") as out:
            out.write(PREFIX_SETTINGS)
        _run_quietly(["wine", "regedit", "/S", windows_path(settings)], env, log, 120)
        _run_quietly(["wineserver", "-w"], env, log, 300)
        os.remove(settings)
    finally:
        display.close()
    if not os.path.isfile(os.path.join(prefix, "system.reg")):
        raise RuntimeError("wineboot made no prefix in %s (see %s)" % (prefix, log))
    open(os.path.join(prefix, READY_MARK), "w").close()


@contextlib.contextmanager
def _prefix_lock(prefix):
    # Tests that run side by side must not make the same base prefix twice, nor copy one
    # that is being made.
    os.makedirs(os.path.dirname(os.path.abspath(prefix)), exist_ok=True)
    with open(prefix + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        yield


def fresh_base_prefix(prefix):
    """Makes the base prefix anew, as the fixture does at the start of every test run."""
    with _prefix_lock(prefix):
        make_base_prefix(prefix)


def ensure_base_prefix(prefix):
    """The base prefix, made first when no test run has made one yet."""
    with _prefix_lock(prefix):
        if not os.path.exists(os.path.join(prefix, READY_MARK)):
            make_base_prefix(prefix)


def _copy_prefix(base, target):
    # Hard links for the system's files, which no test writes; real copies of what Wine or a
    # test may change in place.
    subprocess.run(["cp", "-al", base, target], check=True)
    for name in os.listdir(target):
        if name.endswith(".reg"):
            path = os.path.join(target, name)
            os.remove(path)
            shutil.copy2(os.path.join(base, name), path)
    users = os.path.join(target, "drive_c", "users")
    shutil.rmtree(users)
    shutil.copytree(os.path.join(base, "drive_c", "users"), users, symlinks=True)


class WineSession:
    """A test's own copy of the base prefix, display and wineserver."""

    def __init__(self, base_prefix, name):
        require_tools()
        ensure_base_prefix(base_prefix)
        self.folder = tempfile.mkdtemp(prefix="orvanekf-wine-%s-" % name)
        self.prefix = os.path.join(self.folder, "prefix")
        _copy_prefix(base_prefix, self.prefix)
        self.display = Display()
        self.env = wine_env(self.prefix, self.display.name)
        self.log = os.path.join(self.folder, "wine.log")
        self.processes = []

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    SINK = "orvanekf_wine"

    def start_sound(self):
        """A PulseAudio server of the session's own with a null sink, which Wine's sound
        reaches (PULSE_SERVER in every program the session starts from now on); record its
        monitor with orvanekf_test.sound.Recorder(session, path)."""
        socket = os.path.join(self.folder, "pulse", "native")
        os.makedirs(os.path.dirname(socket))
        script = os.path.join(self.folder, "sound.pa")
        with open(script, "w") as out:
            out.write("load-module module-native-protocol-unix auth-anonymous=1 socket=%s\n"
                      "load-module module-null-sink sink_name=%s\n"
                      "set-default-sink %s\n" % (socket, self.SINK, self.SINK))
        self.env["PULSE_SERVER"] = "unix:" + socket
        self.env["PULSE_RUNTIME_PATH"] = os.path.dirname(socket)
        log = open(os.path.join(self.folder, "pulseaudio.log"), "ab")
        # -n: none of the system's default modules (no sound card, no session hooks).
        self.processes.append(subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--log-target=stderr",
             "-F", script], env=self.env, stdout=log, stderr=subprocess.STDOUT))

        def answers():
            # In English: the session's own locale is Chinese.
            probe = subprocess.run(["pactl", "info"], env=dict(self.env, LC_ALL="C", LANG="C"),
                                   capture_output=True, text=True)
            return probe.returncode == 0 and ("Default Sink: %s" % self.SINK) in probe.stdout

        if not waiting.eventually(answers, 30):
            raise RuntimeError("the session's PulseAudio did not answer")

    @property
    def sink_monitor(self):
        return self.SINK + ".monitor"

    def spawn(self, args, **options):
        """Starts a Unix program with the session's environment (the session stops it)."""
        process = subprocess.Popen(args, env=self.env, **options)
        self.processes.append(process)
        return process

    def start(self, exe, *args, extra_env=None, stdout=None):
        """Starts a Windows program in the session and returns its process."""
        env = dict(self.env)
        env.update(extra_env or {})
        out = stdout if stdout is not None else open(self.log, "ab")
        process = subprocess.Popen(["wine", exe, *args], env=env, stdout=out,
                                   stderr=subprocess.STDOUT if stdout is None else None)
        self.processes.append(process)
        return process

    def run(self, exe, *args, timeout=60):
        """Runs a Windows program to its end and returns its exit status."""
        process = self.start(exe, *args)
        return process.wait(timeout=timeout)

    def close(self):
        with contextlib.suppress(Exception):
            subprocess.run(["wineserver", "-k"], env=self.env, timeout=30,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for process in self.processes:
            with contextlib.suppress(Exception):
                process.kill()
                process.wait(timeout=10)
        with contextlib.suppress(Exception):
            subprocess.run(["wineserver", "-w"], env=self.env, timeout=30)
        self.display.close()
        if os.environ.get("ORVANEKF_KEEP_WINE_SESSION"):
            print("session kept in", self.folder)
        else:
            shutil.rmtree(self.folder, ignore_errors=True)


# The system's WebBrowser control, whose class id a session may give to the tests' stand-in.
WEB_BROWSER_CLSID = "{8856F961-340A-11D0-A96B-00C04FD705A2}"


def use_standin_browser(session, dll):
    """Registers the stand-in control (tests/wine/standin) under the WebBrowser control's class
    id in this session's prefix alone, in place of Wine's own, and returns the path of the
    journal it writes (ORVANEKF_STANDIN_JOURNAL in every program the session starts)."""
    key = r"HKLM\Software\Classes\CLSID\%s\InprocServer32" % WEB_BROWSER_CLSID
    for args in (["/ve", "/d", windows_path(dll)], ["/v", "ThreadingModel", "/d", "Apartment"]):
        result = subprocess.run(["wine", "reg", "add", key, *args, "/f"], env=session.env,
                                capture_output=True, timeout=60)
        if result.returncode != 0:
            raise RuntimeError("the stand-in browser cannot be registered: %r" % result.stderr)
    journal = os.path.join(session.folder, "standin-journal.txt")
    session.env["ORVANEKF_STANDIN_JOURNAL"] = windows_path(journal)
    return journal


def desktop_stand_ins(folder):
    """Writes stand-ins for the Linux desktop's xdg-open and xdg-email into folder, which Wine
    hands the addresses that ShellExecute opens to once folder is first on the Linux PATH, and
    gives the file they write: each appends its address to it, and nothing of the machine's own
    opens."""
    record = pathlib.Path(folder) / "desktop-opened"
    for name in ("xdg-open", "xdg-email"):
        script = pathlib.Path(folder) / name
        script.write_text("#!/bin/sh\nprintf '%%s\\n' \"$1\" >> '%s'\n" % record)
        script.chmod(0o755)
    return record


def use_desktop_stand_ins(session):
    """Puts the desktop's stand-ins first on the PATH of every program the session starts from
    now on; returns the file they write."""
    folder = os.path.join(session.folder, "desktop")
    os.makedirs(folder, exist_ok=True)
    record = desktop_stand_ins(folder)
    session.env["PATH"] = folder + os.pathsep + session.env.get("PATH", os.environ.get("PATH", ""))
    return record


def main_guard(body):
    """Runs a script's body, turning a missing Wine into ctest's skip status."""
    try:
        return body()
    except SkipTest as skip:
        print("SKIP:", skip)
        return SKIPPED
