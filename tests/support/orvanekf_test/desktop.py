"""An isolated desktop for the end-to-end tests and the headless walk-through.

It brings up, in this order: fresh HOME and XDG folders; a virtual X server at 96 dpi (Xvfb) on a
free display; Xft.dpi, which GTK reads for its scale; the jwm window manager, whose only bar is
the system tray; a D-Bus session bus; and a PulseAudio server whose default sink is a null sink,
so that what the client plays can be recorded from the sink's monitor. Nothing of the user's own
desktop, bus or sound server is used, and stop() ends all of it, also after a failed start.
"""

import os
import shutil
import subprocess
from pathlib import Path

from orvanekf_test import processes, xvfb
from orvanekf_test.waiting import PATIENCE_SECONDS, wait_for

# The window manager's settings for this desktop; the file says what they are.
JWMRC = Path(__file__).resolve().with_name("desktop.jwmrc")
SCREEN = (1280, 800)
SINK = "orvanekf_test"
START_SECONDS = PATIENCE_SECONDS
# What a desktop and the tests' eyes and hands need (scripts/install-deps.sh e2e installs them).
PROGRAMS = ("Xvfb", "xrdb", "xsetroot", "jwm", "dbus-daemon", "pulseaudio", "pactl", "parec",
            "xdotool", "xprop", "xwininfo", "import", "setpriv")


def missing_programs():
    return [program for program in PROGRAMS if shutil.which(program) is None]


class Desktop:
    def __init__(self, folder, logs, *, background=None):
        """folder: an empty folder for the session's own files, with a short path (it holds
        sockets); logs: where the servers' logs go; background: a colour for the root window."""
        self.folder = Path(folder)
        self.logs = Path(logs)
        self.background = background
        self.env = None
        self._processes = []
        self._log_files = []

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *failure):
        self.stop()

    def start(self):
        try:
            self._make_folders()
            self._start_x()
            self._start_window_manager()
            self._start_bus()
            self._start_sound()
        except BaseException:
            self.stop()
            raise

    def stop(self):
        for process in reversed(self._processes):
            processes.stop(process)
        self._processes.clear()
        for log in self._log_files:
            log.close()
        self._log_files.clear()

    def spawn(self, args, **options):
        """Starts a program of the session (the caller stops it)."""
        return processes.spawn(args, self.env, **options)

    def run(self, args, **options):
        """Runs a short command in the session and returns its standard output."""
        return subprocess.run(args, env=self.env, check=True, capture_output=True, text=True,
                              **options).stdout

    def _log(self, name):
        log = open(self.logs / f"{name}.log", "wb")
        self._log_files.append(log)
        return log

    def _daemon(self, name, args, **options):
        process = self.spawn(args, stdout=self._log(name), stderr=subprocess.STDOUT, **options)
        self._processes.append(process)
        return process

    def _make_folders(self):
        home = self.folder / "home"
        runtime = self.folder / "runtime"
        for path in (home, home / ".config", home / ".local/share", home / ".cache", runtime):
            path.mkdir(parents=True, exist_ok=True)
        runtime.chmod(0o700)
        self.logs.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(JWMRC, home / ".jwmrc")

        # Nothing of the user's session reaches the desktop's programs, and no proxy: the help
        # desk is on this machine's loopback, and libcurl and WebKit would honour one.
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("XDG_", "DBUS_", "PULSE_", "WAYLAND_", "GDK_", "GTK_"))
               and key not in ("DISPLAY", "XAUTHORITY", "SESSION_MANAGER", "LANGUAGE")
               and not key.lower().endswith("_proxy")}
        # GStreamer's plug-in registry is a cache of what is installed; a fresh HOME would make
        # every run scan all plug-ins again, so the registry stays in the user's own cache.
        user_cache = Path(os.environ.get("HOME", "/tmp")) / ".cache" / "gstreamer-1.0"
        env.update({
            "HOME": str(home),
            "XDG_CONFIG_HOME": str(home / ".config"),
            "XDG_DATA_HOME": str(home / ".local/share"),
            "XDG_CACHE_HOME": str(home / ".cache"),
            "XDG_STATE_HOME": str(home / ".local/state"),
            "XDG_RUNTIME_DIR": str(runtime),
            "GST_REGISTRY": os.environ.get("GST_REGISTRY",
                                           str(user_cache / "orvanekf-e2e.bin")),
            # The tools' output (window names from xprop, for one) is read as UTF-8.
            "LC_ALL": "C.UTF-8",
        })
        self.env = env

    def _start_x(self):
        process, display = xvfb.start(SCREEN, env=self.env, log=self._log("xvfb"))
        self._processes.append(process)
        self.env["DISPLAY"] = display
        self.run(["xrdb", "-nocpp", "-merge"], input="Xft.dpi: 96\n")
        if self.background:
            self.run(["xsetroot", "-solid", self.background])

    def _start_window_manager(self):
        self._daemon("jwm", ["jwm"])
        # jwm has taken over once it has set its check window on the root; its tray is up then.
        wait_for("jwm to manage the screen",
                 lambda: "window id" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]),
                 START_SECONDS)

    def _start_bus(self):
        # What dbus-run-session does, with the daemon in the session's list of processes.
        read_end, write_end = os.pipe()
        try:
            self._daemon("dbus", ["dbus-daemon", "--session", "--nofork", "--nosyslog",
                                  f"--address=unix:path={self.folder / 'runtime' / 'bus'}",
                                  f"--print-address={write_end}"], pass_fds=(write_end,))
            os.close(write_end)
            write_end = None
            self.env["DBUS_SESSION_BUS_ADDRESS"] = processes.read_line(
                read_end, START_SECONDS, "dbus-daemon")
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)

    def _start_sound(self):
        socket = self.folder / "runtime" / "pulse" / "native"
        script = self.folder / "sound.pa"
        script.write_text(
            f"load-module module-native-protocol-unix auth-anonymous=1 socket={socket}\n"
            f"load-module module-null-sink sink_name={SINK}\n"
            f"set-default-sink {SINK}\n")
        # -n: none of the system's default modules (no real sound card, no session hooks).
        self._daemon("pulseaudio", ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                    "--log-target=stderr", "-F", str(script)])
        self.env["PULSE_SERVER"] = f"unix:{socket}"

        def answers():
            probe = subprocess.run(["pactl", "info"], env=self.env, capture_output=True,
                                   text=True)
            return probe.returncode == 0 and f"Default Sink: {SINK}" in probe.stdout

        wait_for("PulseAudio to answer", answers, START_SECONDS)

    @property
    def sink_monitor(self):
        return f"{SINK}.monitor"
