"""The two things an agent notices of an alert, each with the moment it happened: the sound, read
live from the monitor of the desktop's null sink, and the tray icon's pixels, sampled from the
X server many times a second.
"""

import array
import os
import subprocess
import threading
import time

from Xlib import X, display

from orvanekf_test.sound import RATE, loud, record

BYTES_PER_SECOND = RATE * 2  # 16-bit mono
FRAME_SAMPLES = RATE // 100  # 10 ms
ICON_INTERVAL = 0.005


class SoundWatch:
    """Records when each 10 ms frame with sound in it reached the sink's monitor.

    parec hands over what the sink played in small chunks as it plays it; the last sample of a
    chunk was played about when the chunk arrives, and each frame's moment is counted back from
    there.
    """

    def __init__(self, desktop):
        self._process = record(desktop, 10, subprocess.PIPE)
        self._loud = []  # the moments of loud frames
        self._lock = threading.Lock()
        self._thread = threading.Thread(target=self._read, daemon=True)
        self._thread.start()

    def _read(self):
        pending = b""
        frame_bytes = FRAME_SAMPLES * 2
        fd = self._process.stdout.fileno()
        while True:
            chunk = os.read(fd, 4096)
            if not chunk:
                return
            now = time.monotonic()
            pending += chunk
            whole = len(pending) - len(pending) % frame_bytes
            moments = []
            for offset in range(0, whole, frame_bytes):
                if loud(array.array("h", pending[offset:offset + frame_bytes])):
                    # The frame's first sample, counted back from the end of what has arrived.
                    moments.append(now - (len(pending) - offset) / BYTES_PER_SECOND)
            pending = pending[whole:]
            if moments:
                with self._lock:
                    self._loud.extend(moments)

    def first_sound_after(self, moment):
        with self._lock:
            return next((loud for loud in self._loud if loud >= moment), None)

    def stop(self):
        self._process.terminate()
        self._process.wait(5)
        self._thread.join(5)


class IconWatch:
    """Samples a small area of the screen (the tray icon) and keeps each change of its pixels."""

    def __init__(self, display_name, rect):
        self._display = display.Display(display_name)
        self._root = self._display.screen().root
        self._rect = rect
        self._changes = []  # (moment, pixels)
        self._lock = threading.Lock()
        self._stopping = False
        self._thread = threading.Thread(target=self._sample, daemon=True)
        self._thread.start()

    def grab(self):
        rect = self._rect
        return self._root.get_image(rect.x, rect.y, rect.width, rect.height, X.ZPixmap,
                                    0xFFFFFFFF).data

    def _sample(self):
        last = None
        while not self._stopping:
            pixels = self.grab()
            now = time.monotonic()
            if pixels != last:
                with self._lock:
                    self._changes.append((now, pixels))
                last = pixels
            time.sleep(ICON_INTERVAL)

    def now(self):
        with self._lock:
            return self._changes[-1][1] if self._changes else None

    def first_change_after(self, moment, quiet):
        """The first moment after moment at which the icon differed from the quiet picture."""
        with self._lock:
            changes = list(self._changes)
        return next((when for when, pixels in changes if when >= moment and pixels != quiet),
                    None)

    def changes_between(self, start, end):
        with self._lock:
            return [(when, pixels) for when, pixels in self._changes if start <= when <= end]

    def stop(self):
        self._stopping = True
        self._thread.join(5)
        self._display.close()
