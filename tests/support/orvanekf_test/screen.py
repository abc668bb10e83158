"""What the X server shows, as the tests see it: windows and their properties (xprop, xwininfo)
and the screen's pixels (ImageMagick's import)."""

import re
import subprocess
import threading
from dataclasses import dataclass
from pathlib import Path

from orvanekf_test import processes


@dataclass(frozen=True)
class Rect:
    x: int
    y: int
    width: int
    height: int

    @property
    def centre(self):
        return (self.x + self.width // 2, self.y + self.height // 2)

    def grown(self, margin):
        return Rect(self.x - margin, self.y - margin, self.width + 2 * margin,
                    self.height + 2 * margin)


@dataclass(frozen=True)
class Geometry:
    """A window's place in root coordinates, without the window manager's frame."""
    rect: Rect
    viewable: bool


class Image:
    """A picture of the screen as 8-bit RGB triples, row by row."""

    def __init__(self, width, height, data):
        self.width = width
        self.height = height
        self.data = data

    def pixel(self, x, y):
        offset = (y * self.width + x) * 3
        return tuple(self.data[offset:offset + 3])

    def pixels(self, rect):
        for y in range(max(rect.y, 0), min(rect.y + rect.height, self.height)):
            for x in range(max(rect.x, 0), min(rect.x + rect.width, self.width)):
                yield x, y, self.pixel(x, y)


def saturated(rgb, spread=60):
    """True for a clearly coloured pixel; grey, black and white have no spread."""
    return max(rgb) - min(rgb) > spread


def luminance(rgb):
    red, green, blue = rgb
    return (299 * red + 587 * green + 114 * blue) // 1000


class Screen:
    def __init__(self, env):
        self.env = env

    def _tool(self, *args):
        result = subprocess.run(args, env=self.env, capture_output=True, text=True)
        return result.stdout if result.returncode == 0 else None

    # Windows -----------------------------------------------------------------------------

    def managed_windows(self):
        """The windows the window manager manages, as in a taskbar (_NET_CLIENT_LIST)."""
        return _window_ids(self._tool("xprop", "-root", "_NET_CLIENT_LIST") or "")

    def top_level_windows(self):
        """Every child of the root window, mapped or not, managed or not."""
        out = self._tool("xwininfo", "-root", "-children") or ""
        return [int(match, 16) for match in re.findall(r"^\s+(0x[0-9a-f]+)", out, re.M)]

    def children(self, window):
        out = self._tool("xwininfo", "-id", hex(window), "-children") or ""
        return [int(match, 16) for match in re.findall(r"^\s+(0x[0-9a-f]+)", out, re.M)]

    def exists(self, window):
        return self._tool("xwininfo", "-id", hex(window)) is not None

    def windows_of(self, pid):
        """The managed windows whose _NET_WM_PID is pid."""
        return [window for window in self.managed_windows() if self.pid(window) == pid]

    def property(self, window, name):
        """A property's value as xprop prints it, or None when the window does not have it."""
        out = self._tool("xprop", "-id", hex(window), "-notype", name)
        if out is None or "not found" in out or "no such atom" in out:
            return None
        return out.split("=", 1)[1].strip() if "=" in out else out.split(":", 1)[1].strip()

    def name(self, window):
        value = self.property(window, "_NET_WM_NAME")
        return None if value is None else _unquote(value)

    def pid(self, window):
        value = self.property(window, "_NET_WM_PID")
        return int(value) if value and value.isdigit() else None

    def net_state(self, window):
        """The atoms of _NET_WM_STATE (ABOVE, HIDDEN, FOCUSED ...) without their prefix."""
        value = self.property(window, "_NET_WM_STATE") or ""
        return {atom.strip().removeprefix("_NET_WM_STATE_") for atom in value.split(",")
                if atom.strip()}

    def window_types(self, window):
        value = self.property(window, "_NET_WM_WINDOW_TYPE") or ""
        return {atom.strip().removeprefix("_NET_WM_WINDOW_TYPE_") for atom in value.split(",")
                if atom.strip()}

    def wm_state(self, window):
        """ICCCM WM_STATE: "Normal", "Iconic", "Withdrawn", or None when the window manager has
        not set it."""
        value = self.property(window, "WM_STATE")
        match = re.search(r"window state: (\w+)", value or "")
        return match.group(1) if match else None

    def geometry(self, window):
        out = self._tool("xwininfo", "-id", hex(window))
        if out is None:
            return None

        def number(label):
            return int(re.search(rf"{label}:\s+(-?\d+)", out).group(1))

        rect = Rect(number("Absolute upper-left X"), number("Absolute upper-left Y"),
                    number("Width"), number("Height"))
        return Geometry(rect, "IsViewable" in out)

    def frame(self, window):
        """The window with the window manager's frame around it (_NET_FRAME_EXTENTS)."""
        geometry = self.geometry(window)
        extents = self.property(window, "_NET_FRAME_EXTENTS")
        if geometry is None or extents is None:
            return None
        left, right, top, bottom = (int(part) for part in extents.split(","))
        inner = geometry.rect
        return Rect(inner.x - left, inner.y - top, inner.width + left + right,
                    inner.height + top + bottom)

    # Pixels ------------------------------------------------------------------------------

    def grab(self):
        out = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"],
                             env=self.env, capture_output=True, check=True).stdout
        width, height = self.size()
        return Image(width, height, out)

    def size(self):
        out = self._tool("xwininfo", "-root")
        return (int(re.search(r"Width: (\d+)", out).group(1)),
                int(re.search(r"Height: (\d+)", out).group(1)))

    def save(self, path, rect=None):
        """Saves a picture of the screen, or of a part of it, as PNG."""
        args = ["import", "-window", "root"]
        if rect is not None:
            args += ["-crop", f"{rect.width}x{rect.height}+{max(rect.x, 0)}+{max(rect.y, 0)}",
                     "+repage"]
        Path(path).parent.mkdir(parents=True, exist_ok=True)
        subprocess.run([*args, str(path)], env=self.env, check=True)


class PropertyWatch:
    """Every value that one property of a window takes, from its value now on (xprop -spy).

    xprop reports each change as it happens, so a value that stands for a moment only (a
    caption that is replaced a second later) is not missed as it could be between two polls.
    """

    def __init__(self, env, window, name):
        self._values = []
        self._lock = threading.Lock()
        self._process = processes.spawn(["xprop", "-id", hex(window), "-spy", "-notype", name],
                                        env, stdout=subprocess.PIPE, text=True, bufsize=1)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for line in self._process.stdout:
            if "=" in line:
                with self._lock:
                    self._values.append(_unquote(line.split("=", 1)[1].strip()))

    def values(self):
        with self._lock:
            return list(self._values)

    def stop(self):
        processes.stop(self._process)
        self._reader.join(5)


def _window_ids(text):
    return [int(match, 16) for match in re.findall(r"0x[0-9a-f]+", text.split("#", 1)[-1])] \
        if "#" in text else []


def _unquote(value):
    """The text of an xprop string value: "..." with backslash escapes."""
    if not (value.startswith('"') and value.endswith('"')):
        return value
    return re.sub(r'\\(.)', r'\1', value[1:-1])
