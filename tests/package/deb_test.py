#!/usr/bin/env python3
"""Tests of the Debian package of the Linux client.

    deb_test.py contents --folder BUILD --version V --assets DIR
    deb_test.py lintian --folder BUILD --version V
    deb_test.py install --folder BUILD --version V --session X-SESSION.SH

The package is BUILD/orvanekf_V_ARCH.deb, ARCH being dpkg's architecture.

contents  what dpkg-deb shows of the package: its files, their modes and owner, the link, the
          control fields and conffiles, and what the files hold (the assets, the desktop
          entry and the autostart entry, both valid to desktop-file-validate, the icons).
lintian   lintian on the package, failing on an error or a warning.
install   installs the package with apt-get, runs the installed client as an unprivileged user
          in a desktop session of its own (installed_client.py), and removes the package again,
          also when something failed. It needs root and apt-get; without them it is skipped.

Exit status: 0 passed, 1 failed, 77 skipped.
"""
import argparse
import configparser
import os
import pathlib
import pwd
import re
import shutil
import struct
import subprocess
import sys
import tempfile

from orvanekf_test.checks import SKIPPED, Failure, check
from orvanekf_test.client import ASSETS, ICON_SIZES, LOGIN_CAPTION
from orvanekf_test.machine import machine_lock

PACKAGE = "orvanekf"
APP_DIR = "opt/orvanekf"
# The libraries the client links; dpkg-shlibdeps must have found each, with a version.
LINKED_PACKAGES = ("libc6", "libstdc++6", "libgtk-3-0", "libwebkit2gtk-4.1-0", "libcurl4",
                   "libpulse0", "libpulse-mainloop-glib0", "libglib2.0-0", "libsystemd0", "libx11-6")
# The agent the installed client runs as: the unprivileged user every Debian system has.
AGENT = "nobody"
SYSTEM_PATH = "/usr/local/bin:/usr/bin:/bin"
SYSTEM_PYTHON = "/usr/bin/python3"
# The machine's shared settings file and the entry that starts the client at sign-in: the
# package's conffiles.
SHARED_SETTINGS = "/etc/orvanekf/Orvanekf.ini"
AUTOSTART = "/etc/xdg/autostart/orvanekf.desktop"
CONFFILES = [SHARED_SETTINGS, AUTOSTART]
MENU_ENTRY = "usr/share/applications/orvanekf.desktop"


def run(*command, check=True, **kwargs):
    result = subprocess.run(command, capture_output=True, text=True, **kwargs)
    if check and result.returncode != 0:
        raise Failure(f"{' '.join(command)} ended with {result.returncode}:\n"
                      f"{result.stdout}{result.stderr}")
    return result


def expected_entries():
    """Every path of the package with its kind and mode (a link gives its target instead)."""
    entries = {}

    def folders(path):
        parts = path.split("/")
        for end in range(1, len(parts)):
            entries["/".join(parts[:end]) + "/"] = ("d", "rwxr-xr-x")

    def add(path, kind, mode):
        folders(path)
        entries[path] = (kind, mode)

    add(f"{APP_DIR}/Orvanekf", "-", "rwxr-xr-x")
    for name in ASSETS:
        add(f"{APP_DIR}/{name}", "-", "rw-r--r--")
    add(f"{APP_DIR}/web-process/liborvanekf-frames.so", "-", "rw-r--r--")
    add("usr/bin/orvanekf", "l", f"/{APP_DIR}/Orvanekf")
    add(MENU_ENTRY, "-", "rw-r--r--")
    for size in ICON_SIZES:
        add(f"usr/share/icons/hicolor/{size}x{size}/apps/orvanekf.png", "-", "rw-r--r--")
    add("usr/share/man/man1/orvanekf.1.gz", "-", "rw-r--r--")
    add("usr/share/doc/orvanekf/changelog.gz", "-", "rw-r--r--")
    add("usr/share/doc/orvanekf/copyright", "-", "rw-r--r--")
    add("usr/share/lintian/overrides/orvanekf", "-", "rw-r--r--")
    for conffile in CONFFILES:
        add(conffile[1:], "-", "rw-r--r--")
    return entries


def listed_entries(deb):
    """The package's files as dpkg-deb -c lists them: {path: (kind, mode or link target)}."""
    entries = {}
    for line in run("dpkg-deb", "-c", deb).stdout.splitlines():
        fields = line.split(None, 5)
        mode, owner, name = fields[0], fields[1], fields[5]
        check(owner == "root/root", f"{name} belongs to {owner}, not root/root")
        name = name[2:] if name.startswith("./") else name
        if mode[0] == "l":
            name, target = name.split(" -> ")
            entries[name] = ("l", target)
        else:
            entries[name] = (mode[0], mode[1:])
    return entries


def png_size(data):
    check(data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG file")
    return struct.unpack(">II", data[16:24])


def check_contents(args):
    deb = args.deb
    listed = listed_entries(deb)
    expected = expected_entries()
    differences = [f"  {path}: {listed.get(path)} in the package, {expected.get(path)} expected"
                   for path in sorted(set(listed) | set(expected))
                   if listed.get(path) != expected.get(path)]
    check(not differences, "the package's files differ:\n" + "\n".join(differences))

    fields = {name: run("dpkg-deb", "-f", deb, name).stdout.strip()
              for name in ("Package", "Version", "Architecture", "Section", "Priority",
                           "Maintainer", "Depends", "Recommends", "Description")}
    architecture = run("dpkg", "--print-architecture").stdout.strip()
    for name, value in (("Package", PACKAGE), ("Version", args.version),
                        ("Architecture", architecture), ("Section", "net"),
                        ("Priority", "optional")):
        check(fields[name] == value, f"{name} is {fields[name]!r}, not {value!r}")
    check(re.fullmatch(r"[^<>]+ <[^<>@\s]+@[^<>@\s]+>", fields["Maintainer"]),
          f"Maintainer {fields['Maintainer']!r} is not a name and an address")
    depends = {part.split()[0]: part for part in fields["Depends"].split(", ")}
    for package in LINKED_PACKAGES:
        check(package in depends, f"Depends lacks {package}: {fields['Depends']}")
    check(any("(>= " in part for part in depends.values()),
          f"Depends has no versions from the libraries' symbols: {fields['Depends']}")
    check("hunspell-en-us" in fields["Recommends"], "Recommends lacks hunspell-en-us")
    check(LOGIN_CAPTION in fields["Description"], "the description does not name the client")

    control = run("dpkg-deb", "-I", deb).stdout
    check(re.search(r"\*\s+postrm\s+#!/bin/sh", control),
          f"postrm is missing, not executable or not a shell script:\n{control}")
    conffiles = run("dpkg-deb", "-I", deb, "conffiles", check=False).stdout.split()
    check(conffiles == CONFFILES, f"the package's conffiles are {conffiles}, not {CONFFILES}")

    with tempfile.TemporaryDirectory(prefix="orvanekf-deb.") as root:
        run("dpkg-deb", "-x", deb, root)
        root = pathlib.Path(root)
        assets = pathlib.Path(args.assets)
        for name in ASSETS:
            check((root / APP_DIR / name).read_bytes() == (assets / name).read_bytes(),
                  f"{APP_DIR}/{name} is not the asset")
        for size in ICON_SIZES:
            icon = (root / f"usr/share/icons/hicolor/{size}x{size}/apps/orvanekf.png").read_bytes()
            check(icon == (assets / f"normal-{size}.png").read_bytes(),
                  f"the {size}x{size} theme icon is not the normal icon")
            check(png_size(icon) == (size, size), f"the {size}x{size} icon is {png_size(icon)}")

        desktop = desktop_entry(root / MENU_ENTRY)
        for key, value in (("Type", "Application"), ("Name", LOGIN_CAPTION),
                           ("Exec", "orvanekf"), ("Icon", "orvanekf"),
                           ("Categories", "Network;"), ("Terminal", "false")):
            check(desktop.get(key) == value,
                  f"the desktop entry's {key} is {desktop.get(key)!r}, not {value!r}")
        # The session starts the same program as the menu, and starts it: an entry that is
        # hidden, limited to some desktops or switched off by a desktop's own key would not.
        autostart = desktop_entry(root / AUTOSTART[1:])
        for key in ("Type", "Name", "Exec", "Icon", "Terminal"):
            check(autostart.get(key) == desktop.get(key),
                  f"the autostart entry's {key} is {autostart.get(key)!r}, the menu entry's "
                  f"{desktop.get(key)!r}")
        for key in ("Hidden", "OnlyShowIn", "NotShowIn", "X-GNOME-Autostart-enabled"):
            check(key not in autostart, f"the autostart entry has {key}={autostart.get(key)}")
        # Once the package is removed but not purged, the entry stays and starts nothing.
        check(autostart.get("TryExec") == "orvanekf",
              f"the autostart entry's TryExec is {autostart.get('TryExec')!r}, not 'orvanekf'")
        check_valid_entries(root / MENU_ENTRY, root / AUTOSTART[1:])

        shared = (root / SHARED_SETTINGS[1:]).read_text(encoding="utf-8")
        lines = [line for line in shared.splitlines() if line and not line.startswith(";")]
        check(lines == ["[Server]"],
              f"the shared settings file is not a commented example: {lines}")

        sections = run("readelf", "-S", "-W", str(root / APP_DIR / "Orvanekf")).stdout
        for section in (".symtab", ".debug_info", ".comment"):
            check(f" {section} " not in sections, f"the client still has {section}")
    print(f"{deb}: {os.path.getsize(deb)} bytes, {len(listed)} entries, Depends: "
          f"{fields['Depends']}")


def desktop_entry(path):
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(path, encoding="utf-8")
    return entry["Desktop Entry"]


def check_valid_entries(*paths):
    """desktop-file-validate on each entry: no error and no warning (hints are advice)."""
    check(shutil.which("desktop-file-validate"),
          "desktop-file-validate is not installed (scripts/install-deps.sh package)")
    for path in paths:
        result = run("desktop-file-validate", str(path), check=False)
        output = result.stdout + result.stderr
        bad = [line for line in output.splitlines() if "error:" in line or "warning:" in line]
        check(result.returncode == 0 and not bad,
              f"desktop-file-validate finds fault with {path.name}:\n{output}")


def check_lintian(args):
    if not shutil.which("lintian"):
        print("lintian is not installed (scripts/install-deps.sh package): skipped")
        return SKIPPED
    # The package's overrides (usr/share/lintian/overrides/orvanekf) say why their tags do
    # not apply; lintian leaves those tags out.
    result = run("lintian", "--fail-on", "error,warning", "--display-info", args.deb,
                 check=False)
    output = result.stdout + result.stderr
    print(output, end="")
    bad = [line for line in output.splitlines() if re.match(r"[EW]: ", line)]
    check(not bad, "lintian reports errors or warnings:\n" + "\n".join(bad))
    check(result.returncode == 0, f"lintian ended with {result.returncode}")
    return 0


def status():
    """dpkg's status of the package, "" when dpkg knows nothing of it."""
    result = run("dpkg-query", "-W", "-f=${Status}", PACKAGE, check=False)
    return result.stdout.strip() if result.returncode == 0 else ""


def installed():
    return status() == "install ok installed"


def apt_get(*arguments):
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    return run("apt-get", "-o", "DPkg::Lock::Timeout=600", "-y", "-q", *arguments, env=env)


def check_install(args):
    # Only one run on the machine at a time installs and removes the package.
    with machine_lock("package"):
        return install_and_remove(args)


def install_and_remove(args):
    if os.geteuid() != 0 or not shutil.which("apt-get"):
        print("installing a package needs root and apt-get: skipped")
        return SKIPPED
    missing = [tool for tool in ("setpriv", "wmctrl", "xwininfo", "xprop")
               if not shutil.which(tool)]
    if missing:
        print(f"{', '.join(missing)} not installed (scripts/install-deps.sh e2e package): "
              "skipped")
        return SKIPPED
    if status():
        print(f"{PACKAGE} was on this machine before the test ({status()}); it is left alone: "
              "skipped")
        return SKIPPED
    agent = pwd.getpwnam(AGENT)
    home = tempfile.mkdtemp(prefix="orvanekf-agent.")
    try:
        apt_get("install", "--no-install-recommends", os.path.abspath(args.deb))
        check(installed(), f"{PACKAGE} is not installed after apt-get install")
        check(os.readlink("/usr/bin/orvanekf") == f"/{APP_DIR}/Orvanekf",
              "/usr/bin/orvanekf does not link to the client")

        # The agent runs the client with a home of its own, in a desktop of its own; the
        # session's XDG folders are fresh, so the settings go to a folder the test can see.
        os.chown(home, agent.pw_uid, agent.pw_gid)
        # The system's own PATH and Python: an interpreter under root's home (a version
        # manager's) is out of the agent's reach.
        env = dict(os.environ, HOME=home, USER=AGENT, LOGNAME=AGENT, TMPDIR=home,
                   PATH=SYSTEM_PATH, PYTHONDONTWRITEBYTECODE="1")
        env.pop("XDG_CONFIG_HOME", None)
        session = subprocess.run(
            ["setpriv", f"--reuid={agent.pw_uid}", f"--regid={agent.pw_gid}", "--clear-groups",
             args.session, SYSTEM_PYTHON,
             str(pathlib.Path(__file__).with_name("installed_client.py"))],
            env=env, cwd=home, timeout=240)
        check(session.returncode == 0, f"the installed client's session failed "
                                       f"({session.returncode})")
        check(not os.path.exists(f"/{APP_DIR}/Orvanekf.ini"),
              "the settings went into the application folder")
        # The administrator edits the machine's settings and turns the start at sign-in off; an
        # upgrade keeps both, without asking. The edit is a comment: every client on the
        # machine reads this file, the end-to-end scenarios' beside this test too, and an
        # address here sent them to a help desk that does not exist.
        edited = (pathlib.Path(SHARED_SETTINGS).read_text(encoding="utf-8") +
                  "; kept by the administrator\n")
        pathlib.Path(SHARED_SETTINGS).write_text(edited, encoding="utf-8")
        edited_autostart = pathlib.Path(AUTOSTART).read_text(encoding="utf-8") + "Hidden=true\n"
        pathlib.Path(AUTOSTART).write_text(edited_autostart, encoding="utf-8")
        apt_get("install", "--no-install-recommends", newer_version(args.deb, home))
        check(installed(), f"{PACKAGE} is not installed after the upgrade")
        check(pathlib.Path(SHARED_SETTINGS).read_text(encoding="utf-8") == edited,
              f"the upgrade did not keep the edited {SHARED_SETTINGS}")
        check(pathlib.Path(AUTOSTART).read_text(encoding="utf-8") == edited_autostart,
              f"the upgrade did not keep the edited {AUTOSTART}")

        apt_get("remove", PACKAGE)
        check(not installed(), f"{PACKAGE} is still installed after apt-get remove")
        for path in ("/usr/bin/orvanekf", f"/{APP_DIR}/Orvanekf", f"/{APP_DIR}"):
            check(not os.path.lexists(path), f"{path} is still there after apt-get remove")
        for conffile in CONFFILES:
            check(os.path.exists(conffile),
                  f"{conffile} went with apt-get remove; only a purge removes it")
        try_exec = desktop_entry(pathlib.Path(AUTOSTART)).get("TryExec")
        check(shutil.which(try_exec, path=SYSTEM_PATH) is None,
              f"the kept autostart entry's TryExec={try_exec} still finds a program after "
              "apt-get remove: the session would start it")
    finally:
        # Purging leaves nothing of the package on the machine, whatever failed before.
        if status():
            apt_get("purge", PACKAGE)
        shutil.rmtree(home, ignore_errors=True)
    check(not status(), f"dpkg still knows {PACKAGE} after apt-get purge: {status()}")
    for path in (*CONFFILES, os.path.dirname(SHARED_SETTINGS)):
        check(not os.path.lexists(path), f"{path} is still there after apt-get purge")
    return 0


def newer_version(deb, folder):
    """The same package with a higher version, as the next release would come."""
    tree = os.path.join(folder, "newer")
    run("dpkg-deb", "-R", deb, tree)
    control = pathlib.Path(tree, "DEBIAN", "control")
    text = control.read_text(encoding="utf-8")
    version = re.search(r"^Version: (\S+)$", text, re.M).group(1)
    control.write_text(text.replace(f"Version: {version}", f"Version: {version}+1"),
                       encoding="utf-8")
    newer = os.path.join(folder, "newer.deb")
    run("dpkg-deb", "--root-owner-group", "-b", tree, newer)
    return newer


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("check", choices=("contents", "lintian", "install"))
    parser.add_argument("--folder", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--assets")
    parser.add_argument("--session")
    args = parser.parse_args()
    architecture = run("dpkg", "--print-architecture").stdout.strip()
    args.deb = os.path.join(args.folder, f"{PACKAGE}_{args.version}_{architecture}.deb")
    if not os.path.exists(args.deb):
        print(f"{args.deb} is missing: the package was not built", file=sys.stderr)
        return 1
    try:
        if args.check == "contents":
            check_contents(args)
            return 0
        if args.check == "lintian":
            return check_lintian(args)
        return check_install(args)
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
