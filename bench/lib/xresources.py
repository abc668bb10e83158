"""What a program holds in the X server (windows, pixmaps, graphics contexts, fonts, ...), through
the X-Resource extension, which Xvfb has: the server knows each connection's process id, so the
program's connections are found by its pid.
"""

from Xlib import display
from Xlib.ext import res


class XResources:
    def __init__(self, display_name):
        self._display = display.Display(display_name)
        if not self._display.has_extension(res.extname):
            raise RuntimeError("the X server has no X-Resource extension")

    def of(self, pid):
        """{resource type name: count} over the program's connections, with "pixmap bytes";
        None when the program has no connection."""
        ids = self._display.res_query_client_ids(
            [{"client": 0, "mask": res.LocalClientPIDMask}]).ids
        clients = [value.spec.client for value in ids if value.value and value.value[0] == pid]
        if not clients:
            return None
        counts = {}
        pixmap_bytes = 0
        for client in clients:
            for kind in self._display.res_query_client_resources(client).types:
                name = self._display.get_atom_name(kind.resource_type)
                counts[name] = counts.get(name, 0) + kind.count
            reply = self._display.res_query_client_pixmap_bytes(client)
            pixmap_bytes += reply.bytes + (reply.bytes_overflow << 32)
        counts["pixmap bytes"] = pixmap_bytes
        return counts

    def close(self):
        self._display.close()
