"""The session's StatusNotifierWatcher and host, tests/support/sni_host.py, as the panel of a
scenario: the client's tray icon is its item, and the tests read the icon's tip and look from it
(an XEmbed icon shows its tip only as a picture while the pointer rests on it).
"""

import json
import queue
import subprocess
import threading
from pathlib import Path

from orvanekf_test import processes

SNI_HOST = Path(__file__).resolve().parent.parent / "sni_host.py"
# Debian's python3, which has gi.
PYTHON = "/usr/bin/python3"
ANSWER_SECONDS = 10


class SniHost:
    def __init__(self, desktop, log_path):
        self._log = open(log_path, "w", encoding="utf-8")
        self.process = desktop.spawn([PYTHON, str(SNI_HOST)], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=self._log, text=True,
                                     bufsize=1)
        self._lines = queue.Queue()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self._expect("ready")
        self._send("start")
        self._expect("started")

    def _read(self):
        for line in self.process.stdout:
            self._log.write(line)
            self._log.flush()
            self._lines.put(line.rstrip("\n"))
        self._lines.put(None)

    def _send(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()

    def _expect(self, *prefixes):
        """The next line that starts with one of prefixes; the item's signals between are
        passed over."""
        while True:
            try:
                line = self._lines.get(timeout=ANSWER_SECONDS)
            except queue.Empty:
                raise AssertionError(f"sni_host.py said none of {prefixes} in time") from None
            if line is None:
                raise AssertionError("sni_host.py ended")
            if line.startswith(prefixes):
                return line

    def _ask(self, command):
        """The reply to a command, or None when there is no item (or it answered an error)."""
        self._send(command)
        line = self._expect("reply", "error")
        return json.loads(line[len("reply "):]) if line.startswith("reply") else None

    def tip(self):
        """The item's tooltip text, or None without an item."""
        reply = self._ask("get ToolTip")
        # Get answers (v); the tooltip is (icon name, icon pixmaps, title, text).
        return None if reply is None else reply[0][2]

    def look(self):
        """colour, grey, mixed, or nothing while there is no item; what tray.looks_over reads."""
        return self._ask("look") or "nothing"

    def stop(self):
        if self.process.poll() is None:
            try:
                self._send("quit")
                self.process.wait(5)
            except (OSError, subprocess.TimeoutExpired):
                processes.stop(self.process)
        # The reader writes the log until the host's output ends.
        self._reader.join(5)
        self._log.close()
