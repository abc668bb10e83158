"""The user's hands: real pointer and keyboard events through the X test extension (xdotool)."""

import subprocess
import time

# A pause after a pointer move or a click, so that the toolkit sees the events as a person's
# (GTK tells a drag from a click, and a double click from two clicks, by their timing).
SETTLE_SECONDS = 0.15
# Comfortably inside GTK's double-click time (400 ms by default).
DOUBLE_CLICK_GAP_MS = 120
TYPE_DELAY_MS = 40
# xdotool's --sync waits for good; a window that never reacts fails the step instead.
COMMAND_SECONDS = 30


class Drive:
    def __init__(self, env):
        self.env = env

    def _xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=self.env, check=True,
                       timeout=COMMAND_SECONDS)

    def move(self, x, y):
        # No --sync: xdotool then waits for a motion event, and when the pointer is already
        # there none comes for many seconds. The X server handles the test extension's events
        # in order, so the click that follows lands at the new place all the same.
        self._xdotool("mousemove", x, y)
        time.sleep(SETTLE_SECONDS)

    def click(self, x, y, button=1):
        self.move(x, y)
        self._xdotool("click", button)
        time.sleep(SETTLE_SECONDS)

    def double_click(self, x, y):
        self.move(x, y)
        self._xdotool("click", "--repeat", 2, "--delay", DOUBLE_CLICK_GAP_MS, 1)
        time.sleep(SETTLE_SECONDS)

    def drag(self, start, end, steps=10):
        """Presses the left button at start, moves to end in steps and lets go."""
        self.move(*start)
        self._xdotool("mousedown", 1)
        for step in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * step // steps
            y = start[1] + (end[1] - start[1]) * step // steps
            self._xdotool("mousemove", x, y)
            time.sleep(0.03)
        time.sleep(SETTLE_SECONDS)
        self._xdotool("mouseup", 1)
        time.sleep(SETTLE_SECONDS)

    def type(self, text):
        """Types text into whatever has the keyboard focus.

        A character that is not on the keyboard map (Chinese, say) is typed by remapping a
        spare key for it, one character after another, and a client that reads a key press
        only after the next remap reads the next character: on a loaded desktop about one text
        in four lost characters that way. A test that checks what arrived types only what is
        on the map (ASCII)."""
        self._xdotool("type", "--delay", TYPE_DELAY_MS, "--", text)

    def key(self, *keys):
        self._xdotool("key", "--delay", TYPE_DELAY_MS, *keys)

    def activate(self, window):
        self._xdotool("windowactivate", "--sync", window)
        time.sleep(SETTLE_SECONDS)

    def minimise(self, window):
        """Asks the window manager to minimise the window (WM_CHANGE_STATE, as its button does)."""
        self._xdotool("windowminimize", window)
