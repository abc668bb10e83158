"""The help desk's request log, read as it grows, each line stamped with the moment it was seen.

The help desk writes one line per request on its standard error (orvanekf_test.helpdesk copies it
into a file, line by line); a line holds the body bytes, the bytes sent on the wire for the
whole response (sent=) and the number of the TCP connection the request came on (conn=).
"""

import threading
import time

from orvanekf_test.helpdesk import POLL, parse_request
from orvanekf_test.waiting import wait_for


class RequestLog:
    """Follows a log file from its current end (or from its start) in a thread."""

    INTERVAL = 0.005

    def __init__(self, path, from_start=False):
        self._file = open(path, encoding="utf-8", errors="replace")
        if not from_start:
            self._file.seek(0, 2)
        self._entries = []
        self._lock = threading.Lock()
        self._stopping = False
        self._partial = ""
        self._thread = threading.Thread(target=self._follow, daemon=True)
        self._thread.start()

    def _follow(self):
        while not self._stopping:
            chunk = self._file.read()
            if not chunk:
                time.sleep(self.INTERVAL)
                continue
            now = time.monotonic()
            lines = (self._partial + chunk).split("\n")
            self._partial = lines.pop()
            parsed = [entry for line in lines if (entry := parse_request(line, now))]
            with self._lock:
                self._entries.extend(parsed)

    def entries(self, since=0.0):
        with self._lock:
            return [entry for entry in self._entries if entry.seen >= since]

    def polls(self, since=0.0):
        return [entry for entry in self.entries(since) if entry.path == POLL]

    def wait_for(self, what, matches, since, seconds):
        return wait_for(what, lambda: next(
            (entry for entry in self.entries(since) if matches(entry)), None), seconds,
            interval=0.01)

    def stop(self):
        self._stopping = True
        self._thread.join(5)
        self._file.close()
