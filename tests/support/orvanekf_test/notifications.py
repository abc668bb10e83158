"""The tests' own desktop notification server (tests/support/notification_server.py) in a run's
desktop, seen from a scenario: what the client asked of it, line by line, and the user's clicks
on its notifications.

The server needs Debian's python3 with gi, whatever python runs the scenario.
"""

import json
import queue
import subprocess
import threading
from pathlib import Path

from orvanekf_test import processes

SERVER = Path(__file__).resolve().parent.parent / "notification_server.py"
PYTHON_WITH_GI = "/usr/bin/python3"
START_SECONDS = 10


class NotificationServer:
    def __init__(self, desktop, log_path):
        self._log = open(log_path, "w", encoding="utf-8")
        self.process = desktop.spawn([PYTHON_WITH_GI, str(SERVER)], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=self._log)
        self._lines = queue.Queue()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.wait_for("ready", START_SECONDS)
        self.send("start")
        self.wait_for("started", START_SECONDS)

    def _read(self):
        for raw in self.process.stdout:
            line = raw.decode("utf-8", "replace").rstrip("\n")
            self._log.write(line + "\n")
            self._log.flush()
            self._lines.put(line)

    def send(self, command):
        self.process.stdin.write((command + "\n").encode())
        self.process.stdin.flush()

    def wait_for(self, prefix, seconds=20):
        """The next line that starts with prefix; lines before it are passed by."""
        try:
            while True:
                line = self._lines.get(timeout=seconds)
                if line.startswith(prefix):
                    return line
        except queue.Empty:
            raise AssertionError(f"the notification server saw no {prefix!r} within "
                                 f"{seconds} s") from None

    def notify(self, seconds=20):
        """The next Notify call, as a dict (id, replaces, app, icon, summary, body, actions,
        hints, expire)."""
        return json.loads(self.wait_for("notify ", seconds).split(" ", 1)[1])

    def close(self, seconds=20):
        """The id of the next CloseNotification call."""
        return int(self.wait_for("close ", seconds).split()[1])

    def pending(self):
        """The lines that came and were not waited for yet."""
        lines = []
        while not self._lines.empty():
            lines.append(self._lines.get_nowait())
        return lines

    def stop(self):
        if self.process.poll() is None:
            try:
                self.send("quit")
            except OSError:
                pass
        processes.stop(self.process)
        self._log.close()


def assert_client_notification(notification):
    """What every notification of the client carries."""
    if notification["app"] != "Orvane在线客服客户端":
        raise AssertionError(f"not the client's name: {notification}")
    # The installed client names its desktop entry and the entry's icon; one that is not
    # installed names its own icon file and no entry.
    icon = notification["icon"]
    if icon == "orvanekf":
        if notification["hints"].get("desktop-entry") != "orvanekf":
            raise AssertionError(f"no desktop-entry hint: {notification}")
    elif not (icon.startswith("/") and icon.endswith("/normal-48.png") and Path(icon).is_file()):
        raise AssertionError(f"not the client's icon: {notification}")
    elif "desktop-entry" in notification["hints"]:
        raise AssertionError(f"a desktop entry that is not installed: {notification}")
    if notification["actions"] != ["default", "打开控制台 - Open console"] or \
            notification["expire"] != 0:
        raise AssertionError(f"not the actions or the time-out of the client: {notification}")
    if not notification["summary"] or not notification["body"]:
        raise AssertionError(f"an empty text: {notification}")
