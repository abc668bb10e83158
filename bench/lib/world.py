"""What every measurement of a run shares: a desktop of its own (Xvfb, jwm and its tray, a D-Bus
session bus, PulseAudio with a null sink), the stand-in help desk on the port the client was
built for, a watch on the X server's windows and the help desk's request log.
"""

import shutil
import tempfile
from pathlib import Path

from orvanekf_test.desktop import Desktop
from orvanekf_test.helpdesk import HelpDesk, page_title

from .requestlog import RequestLog
from .windows import WindowWatch


class World:
    def __init__(self, helpdesk_binary, port, logs):
        self.logs = Path(logs)
        self._helpdesk_binary = helpdesk_binary
        self._port = port
        self._open_logs = []
        self.folder = None
        self.desktop = None
        self.helpdesk = None
        self.requests = None
        self.watch = None

    def __enter__(self):
        shutil.rmtree(self.logs, ignore_errors=True)
        self.logs.mkdir(parents=True)
        # Sockets live in here, and a socket's path must be short.
        self.folder = Path(tempfile.mkdtemp(prefix="orvanekf-bench-"))
        try:
            self.desktop = Desktop(self.folder / "desktop", self.logs)
            self.desktop.start()
            log = self.logs / "helpdesk.log"
            self.helpdesk = HelpDesk(self._helpdesk_binary, self.folder / "helpdesk-data", log,
                                     port=self._port, env=self.desktop.env)
            self.requests = RequestLog(log, from_start=True)
            self.watch = WindowWatch(self.desktop.env["DISPLAY"])
            self.login_title = page_title(self.helpdesk.address("kflogin.asp"))
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *failure):
        if self.watch is not None:
            self.watch.stop()
        if self.helpdesk is not None:
            self.helpdesk.stop()
        if self.requests is not None:
            self.requests.stop()
        if self.desktop is not None:
            self.desktop.stop()
        for log in self._open_logs:
            log.close()
        if self.folder is not None:
            shutil.rmtree(self.folder, ignore_errors=True)

    @property
    def agent(self):
        """(name, password) of the help desk's demo agent."""
        return self.helpdesk.agent

    def log(self, name):
        """A log file of the run for a program's output (appended to by each start)."""
        log = open(self.logs / f"{name}.log", "ab")
        self._open_logs.append(log)
        return log
