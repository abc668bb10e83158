"""What every measurement of a run shares: a desktop of its own (Xvfb, jwm and its tray, a D-Bus
session bus, PulseAudio with a null sink), the stand-in help desk on the port the client was
built for, a watch on the X server's windows and the help desk's request log.
"""

import shutil

from orvanekf_test.helpdesk import page_title
from orvanekf_test.stage import Stage

from .requestlog import RequestLog
from .windows import WindowWatch


class World(Stage):
    def __init__(self, helpdesk_binary, port, logs):
        super().__init__(helpdesk_binary, port, logs, prefix="orvanekf-bench-")
        self._open_logs = []
        self.requests = None
        self.watch = None

    def __enter__(self):
        shutil.rmtree(self.logs, ignore_errors=True)
        super().__enter__()
        try:
            self.requests = RequestLog(self.logs / "helpdesk.log", from_start=True)
            self.watch = WindowWatch(self.desktop.env["DISPLAY"])
            self.login_title = page_title(self.helpdesk.address("kflogin.asp"))
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *failure):
        if self.watch is not None:
            self.watch.stop()
        if self.requests is not None:
            self.requests.stop()
        for log in self._open_logs:
            log.close()
        super().__exit__(*failure)

    @property
    def agent(self):
        """(name, password) of the help desk's demo agent."""
        return self.helpdesk.agent

    def log(self, name):
        """A log file of the run for a program's output (appended to by each start)."""
        log = open(self.logs / f"{name}.log", "ab")
        self._open_logs.append(log)
        return log
