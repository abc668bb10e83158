"""A desktop of its own with the stand-in help desk in it: what the end-to-end scenarios, the
walk-through and the benchmarks all start from.

The desktop's sockets and the help desk's data live in a temporary folder with a short path
(a socket's path must be short), which goes at the end; the logs go into a folder of the
caller's, which stays.
"""

import shutil
import tempfile
from pathlib import Path

from orvanekf_test.desktop import Desktop
from orvanekf_test.helpdesk import HelpDesk


class Stage:
    """Use it as a context manager; it stops everything, also after a failed start."""

    def __init__(self, helpdesk_binary, port, logs, *, data=None, background=None,
                 prefix="orvanekf-", tls=None):
        """port: the help desk's on 127.0.0.1; data: its data folder (default: a fresh one);
        background: a colour for the desktop's root window; prefix: the temporary folder's;
        tls: (certificate, key) for a help desk on HTTPS."""
        self.logs = Path(logs)
        self.folder = None
        self.desktop = None
        self.helpdesk = None
        self._helpdesk_binary = helpdesk_binary
        self._port = port
        self._data = data
        self._background = background
        self._prefix = prefix
        self._tls = tls

    def __enter__(self):
        self.logs.mkdir(parents=True, exist_ok=True)
        self.folder = Path(tempfile.mkdtemp(prefix=self._prefix))
        try:
            self.desktop = Desktop(self.folder / "desktop", self.logs,
                                   background=self._background)
            self.desktop.start()
            self.helpdesk = HelpDesk(self._helpdesk_binary,
                                     self._data or self.folder / "helpdesk-data",
                                     self.logs / "helpdesk.log", port=self._port,
                                     env=self.desktop.env, tls=self._tls)
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *failure):
        if self.helpdesk is not None:
            self.helpdesk.stop()
        if self.desktop is not None:
            self.desktop.stop()
        if self.folder is not None:
            shutil.rmtree(self.folder, ignore_errors=True)
