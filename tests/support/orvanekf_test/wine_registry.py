"""The registry of a Wine session, read and written with Wine's own "reg" as a script would.

The browser's document mode for the client is the value EMULATION_VALUE under EMULATION_KEY
in the user's hive: the client writes it at start-up where it is missing, and so does the
installer; the uninstaller removes it while it holds MODERN_MODE.
"""
import subprocess

from orvanekf_test.checks import check

EMULATION_KEY = (r"HKCU\Software\Microsoft\Internet Explorer\Main\FeatureControl"
                 r"\FEATURE_BROWSER_EMULATION")
EMULATION_VALUE = "Orvanekf.exe"
MODERN_MODE = 11001


def reg(session, *args):
    """Runs "reg ARGS..." in the session and returns the finished process."""
    return subprocess.run(["wine", "reg", *args], env=session.env, capture_output=True,
                          timeout=60)


def key_exists(session, key):
    return reg(session, "query", key).returncode == 0


def delete_key(session, key):
    reg(session, "delete", key, "/f")


def parse_value(text, name):
    """The type and data of the value `name` in what "reg query" printed, or None."""
    for line in text.splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) >= 2 and parts[0] == name and parts[1].startswith("REG_"):
            return parts[1], parts[2] if len(parts) == 3 else ""
    return None


def value(session, key, name):
    """The value's type and data as "reg query" shows them (a DWORD as 0x-hexadecimal:
    ("REG_DWORD", "0x2af9")), or None when there is no such value."""
    result = reg(session, "query", key, "/v", name)
    if result.returncode != 0:
        return None
    # "reg" writes in the session's code page, 936.
    return parse_value(result.stdout.decode("gbk", "replace"), name)


def set_value(session, key, name, new):
    """new: (type, data) as "reg add" takes them (("REG_DWORD", "10001")), or None to remove
    the value."""
    if new is None:
        reg(session, "delete", key, "/v", name, "/f")
        return
    kind, data = new
    result = reg(session, "add", key, "/v", name, "/t", kind, "/d", data, "/f")
    check(result.returncode == 0, "reg add %s /v %s failed: %r" % (key, name, result.stderr))


def browser_mode(session):
    return value(session, EMULATION_KEY, EMULATION_VALUE)


def set_browser_mode(session, new):
    set_value(session, EMULATION_KEY, EMULATION_VALUE, new)
