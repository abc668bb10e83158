"""Top-level windows as the X server reports them, with the moment of each change.

A watcher thread holds an X connection of its own and listens on the root window for windows
being created; on each new window it listens for its mapping and unmapping, for changes of its
name and for its end. Every event is stamped with time.monotonic() as it arrives, so a start-up
can be timed from the moment a program was started to the moment its window was mapped with a
given caption, and a window that was asked to close can be seen gone, without polling the server
with command-line tools.
"""

import select
import threading
import time
from dataclasses import dataclass, field

from Xlib import X, Xatom, display, error, protocol


@dataclass
class Window:
    id: int
    created: float
    mapped: float = None  # the first time it was mapped
    names: list = field(default_factory=list)  # (time, name) for each name it took
    unmapped: float = None  # the last time it was unmapped
    destroyed: float = None

    def shown_with(self, text):
        """The first moment the window was mapped and its name contained text, or None."""
        if self.mapped is None:
            return None
        for moment, name in self.names:
            if text in name:
                return max(moment, self.mapped)
        return None


class WindowWatch:
    def __init__(self, display_name):
        self._display = display.Display(display_name)
        # A window may go away between its event and the question about it; the answer is an
        # error that the watch has nothing to do with.
        self._display.set_error_handler(lambda *failure: None)
        self._root = self._display.screen().root
        self._net_wm_name = self._display.intern_atom("_NET_WM_NAME")
        self._utf8 = self._display.intern_atom("UTF8_STRING")
        self._windows = {}
        self._lock = threading.Lock()
        self._stopping = False
        self._root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self._display.sync()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def windows(self, since=0.0):
        """The windows created at or after since (a time.monotonic() value)."""
        with self._lock:
            return [Window(w.id, w.created, w.mapped, list(w.names), w.unmapped, w.destroyed)
                    for w in self._windows.values() if w.created >= since]

    def wait_shown_with(self, text, since, seconds):
        """Waits for a window created after since to be mapped with text in its name; returns
        (the moment that happened, the window's id), or None after seconds."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            shown = [(moment, window.id) for window in self.windows(since)
                     if (moment := window.shown_with(text)) is not None]
            if shown:
                return min(shown)
            time.sleep(0.02)
        return None

    def wait_destroyed(self, window_id, seconds):
        """Waits for the window to be destroyed; returns the moment it was, or None after
        seconds."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            with self._lock:
                record = self._windows.get(window_id)
                if record is not None and record.destroyed is not None:
                    return record.destroyed
            time.sleep(0.02)
        return None

    def stop(self):
        self._stopping = True
        self._thread.join(5)
        self._display.close()

    def _run(self):
        fd = self._display.fileno()
        while not self._stopping:
            if not self._display.pending_events():
                select.select([fd], [], [], 0.1)
                if not self._display.pending_events():
                    continue
            event = self._display.next_event()
            now = time.monotonic()
            try:
                self._handle(event, now)
            except (error.BadWindow, error.BadDrawable):
                pass  # the window went away between the event and the question about it

    def _handle(self, event, now):
        if event.type == X.CreateNotify and event.parent == self._root:
            window = self._display.create_resource_object("window", event.window.id)
            record = Window(window.id, now)
            with self._lock:
                self._windows[window.id] = record
            window.change_attributes(event_mask=X.StructureNotifyMask | X.PropertyChangeMask)
            # The window may have been mapped or named before the selection took hold.
            if window.get_attributes().map_state != X.IsUnmapped:
                record.mapped = now
            self._take_name(window, record, now)
        elif event.type == X.MapNotify:
            with self._lock:
                record = self._windows.get(event.window.id)
                if record is not None and record.mapped is None:
                    record.mapped = now
        elif event.type == X.UnmapNotify:
            with self._lock:
                record = self._windows.get(event.window.id)
                if record is not None:
                    record.unmapped = now
        elif event.type == X.DestroyNotify:
            # A window that is still the root's child is reported twice, once for each of the
            # two selections: the first report counts.
            with self._lock:
                record = self._windows.get(event.window.id)
                if record is not None and record.destroyed is None:
                    record.destroyed = now
        elif event.type == X.PropertyNotify and event.atom in (self._net_wm_name, Xatom.WM_NAME):
            with self._lock:
                record = self._windows.get(event.window.id)
            if record is not None:
                self._take_name(event.window, record, now)

    def _take_name(self, window, record, now):
        value = window.get_full_property(self._net_wm_name, self._utf8)
        if value is None:
            value = window.get_full_property(Xatom.WM_NAME, X.AnyPropertyType)
        if value is None:
            return
        name = value.value
        name = name.decode("utf-8", "replace") if isinstance(name, bytes) else str(name)
        with self._lock:
            if not record.names or record.names[-1][1] != name:
                record.names.append((now, name))


def ask_to_close(display_name, window_id):
    """Asks the window to close as a window manager does for its close box: a WM_DELETE_WINDOW
    message of the WM_PROTOCOLS kind, sent to the window itself."""
    connection = display.Display(display_name)
    try:
        window = connection.create_resource_object("window", window_id)
        protocols = connection.intern_atom("WM_PROTOCOLS")
        delete = connection.intern_atom("WM_DELETE_WINDOW")
        message = protocol.event.ClientMessage(window=window, client_type=protocols,
                                               data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=X.NoEventMask)
        connection.sync()
    finally:
        connection.close()
