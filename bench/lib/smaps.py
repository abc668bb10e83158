"""Where a process's memory goes, from /proc/PID/smaps: each mapping's resident kinds (PSS,
private dirty, private clean, shared clean, shared dirty, swap) summed per file it maps (a
library, a font, a cache) or per kind of anonymous memory (the heap, thread stacks, the rest),
and per family of libraries (WebKit, GTK, GStreamer, the sound server's client, ...).
"""

import os
import re

KINDS = ("Pss", "Private_Dirty", "Private_Clean", "Shared_Clean", "Shared_Dirty", "Swap")
_HEADER = re.compile(r"^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \d+\s*(.*)$")

# The first family whose pattern is found in a mapping's name takes it.
FAMILIES = (
    ("WebKit and JavaScriptCore", ("libwebkit2gtk", "libjavascriptcoregtk")),
    ("GStreamer", ("libgst", "/gstreamer-1.0/", "gstreamer-1.0/registry", "liborc")),
    ("sound server client", ("libpulse", "pulseaudio/", "memfd:pulseaudio")),
    ("GTK, GDK, cairo, pango", ("libgtk", "libgdk", "libcairo", "libpango", "libharfbuzz",
                                "libfreetype", "libfontconfig", "libpixman", "libepoxy",
                                "libatk", "libatspi")),
    ("GLib, GIO, GObject", ("libglib", "libgio", "libgobject", "libgmodule")),
    ("ICU", ("libicu",)),
    ("X11 and Mesa", ("libX", "libxcb", "libGL", "libEGL", "libgbm", "libdrm", "/dri/",
                      "libLLVM", "mesa")),
    ("libcurl, TLS", ("libcurl", "libssl", "libcrypto", "libgnutls", "libnettle",
                      "libhogweed", "libgmp", "libp11", "libtasn1", "libnghttp", "libssh",
                      "libidn", "libpsl", "libbrotli", "libzstd", "libldap", "libsasl",
                      "libkrb5", "libgssapi", "libk5crypto", "librtmp")),
    ("fonts", (".ttf", ".ttc", ".otf", "fontconfig/")),
    ("locale and icon caches", ("/locale/", "icon-theme.cache", "gdk-pixbuf", "/gconv/",
                                "mime.cache", "/mime/")),
    ("the program itself", ("Orvanekf", "orvanekf-floor")),
    ("heap", ("[heap]",)),
    ("thread stacks", ("[stack",)),
    ("other anonymous", ("[anon]",)),
)


# The programs measured and the folders a run makes for itself: where they lie says nothing of
# the memory, and a record keeps no path of the machine it ran on.
_PROGRAMS = ("Orvanekf", "orvanekf-floor")
_RUN_FOLDER = re.compile(r"^/tmp/orvanekf-bench-[^/]+/")


def _name(path):
    if not path:
        return "[anon]"
    if path.startswith("["):
        return "[stack]" if path.startswith("[stack") else path
    if os.path.basename(path) in _PROGRAMS:
        return os.path.basename(path)
    return _RUN_FOLDER.sub("(the run's folder)/", path)


def family(name):
    for label, patterns in FAMILIES:
        if any(pattern in name for pattern in patterns):
            return label
    if ".so" in os.path.basename(name):
        return "other libraries"
    if name.startswith("["):
        return "other anonymous"
    return "other files"


def read(pid):
    """{mapped name: {kind: KiB}} of the process, or {} when it is gone."""
    groups = {}
    current = None
    try:
        with open(f"/proc/{pid}/smaps", encoding="utf-8", errors="replace") as smaps:
            for line in smaps:
                header = _HEADER.match(line)
                if header:
                    current = groups.setdefault(_name(header.group(1).strip()),
                                                dict.fromkeys(KINDS, 0))
                    continue
                key, _, value = line.partition(":")
                if current is not None and key in current:
                    current[key] += int(value.split()[0])
    except OSError:
        return {}
    return groups


def by_family(groups):
    """The same figures summed per family (see FAMILIES)."""
    families = {}
    for name, figures in groups.items():
        total = families.setdefault(family(name), dict.fromkeys(KINDS, 0))
        for kind in KINDS:
            total[kind] += figures[kind]
    return families


def total(groups):
    return {kind: sum(figures[kind] for figures in groups.values()) for kind in KINDS}
