#!/usr/bin/env python3
"""The Windows installer under Wine, used silently as an administrator's script would.

    installer_test.py --prefix BASE --installer SETUP.EXE --release DIR --probe PROBE
    installer_test.py --no-makensis

In a Wine session of its own (orvanekf_test.wine_session):
  1. "SETUP.EXE /S" installs the client, its two files and the uninstaller into
     %LOCALAPPDATA%\\Programs\\Orvanekf, adds the Start menu shortcut and registers the
     uninstaller under HKCU;
  2. the installed client starts from that folder and shows its login window; while it runs,
     neither the installer nor the uninstaller changes anything; closed, it writes its
     position beside itself (the folder is the user's own);
  3. "Uninstall.exe /S" removes all of it but the settings file, which a silent uninstall
     keeps; a second install finds it again;
  4. "SETUP.EXE /S /ADDRESS=..." writes [Server] Address into the settings file and keeps its
     other lines; a second address replaces the first;
  5. "SETUP.EXE /S /AUTOSTART=1" writes the user's Run value for the installed client, a
     silent install without the option keeps it, /AUTOSTART=0 removes it (a plain /S never
     writes one);
  6. "Uninstall.exe /S /REMOVESETTINGS" removes the settings file, the Run value and the
     folder too, and
     after the system's restart (which deletes the uninstaller's own copy in %TEMP%) nothing
     the installer made is left.
Throughout, the browser's document mode for the client: the installer writes the modern mode
where the user has no value for Orvanekf.exe, and the uninstaller removes it while it still
holds that mode; a value of the user's own stands through both.

Exit status: 0 passed, 1 failed, 77 skipped (no Wine, no makensis).
"""
import argparse
import os
import pathlib
import subprocess
import sys
import time

from orvanekf_test import wine_registry, wine_session
from orvanekf_test.machine import machine_lock
from orvanekf_test.checks import SKIPPED, Failure, check
from orvanekf_test.client import LOGIN_CAPTION
from orvanekf_test.waiting import eventually
from orvanekf_test.window_probe import WINDOW_CLASS, WM_CLOSE, Watch

UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvanekf"
RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
RUN_VALUE = "Orvanekf"
INSTALLED = {"Orvanekf.exe", "msg.wav", "exit.jpg", "Uninstall.exe"}
# NSIS gives up with this status when its .onInit aborts.
ABORTED = 2
MODERN_MODE = ("REG_DWORD", hex(wine_registry.MODERN_MODE))
UNINSTALL_SECONDS = 60


def files_under(root):
    found = set()
    for folder, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


class Installation:
    def __init__(self, args, session):
        self.args = args
        self.session = session
        # Wine must not turn the Start menu shortcut into a desktop file of the machine's own
        # user (winemenubuilder), outside the test's prefix.
        session.env["WINEDLLOVERRIDES"] += ";winemenubuilder.exe=d"
        users = pathlib.Path(session.prefix) / "drive_c" / "users"
        user = next(path for path in users.iterdir() if path.name != "Public" and
                    not path.is_symlink())
        self.drive = pathlib.Path(session.prefix) / "drive_c"
        self.folder = user / "AppData" / "Local" / "Programs" / "Orvanekf"
        self.windows_folder = "C:\\" + str(self.folder.relative_to(self.drive)).replace("/", "\\")
        self.shortcut = (user / "AppData" / "Roaming" / "Microsoft" / "Windows" / "Start Menu" /
                         "Programs" / f"{LOGIN_CAPTION}.lnk")
        self.ini = self.folder / "Orvanekf.ini"

    def snapshot(self):
        return files_under(self.drive)

    def setup(self, *options):
        return self.session.run(self.args.installer, "/S", *options, timeout=120)

    def uninstall(self, *options):
        """Runs the uninstaller and waits for it: it copies itself to %TEMP% and the copy does
        the work after the first one has ended, so the end is when it has deleted itself."""
        uninstaller = self.folder / "Uninstall.exe"
        check(self.session.run(str(uninstaller), "/S", *options, timeout=60) == 0,
              "the uninstaller did not start")
        check(eventually(lambda: not uninstaller.exists(), UNINSTALL_SECONDS),
              "the uninstaller did not remove itself")
        # Its last steps come after deleting itself: the folder, the shortcut, the key.
        check(eventually(lambda: not self.registered() and not self.shortcut.exists(),
                         UNINSTALL_SECONDS),
              "the uninstaller left its shortcut or its registration")

    def registration(self):
        result = subprocess.run(["wine", "reg", "query", UNINSTALL_KEY], env=self.session.env,
                                capture_output=True, timeout=60)
        if result.returncode != 0:
            return None
        values = {}
        for line in result.stdout.decode("gbk", "replace").splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) == 3 and parts[1].startswith("REG_"):
                values[parts[0]] = parts[2]
        return values

    def registered(self):
        return self.registration() is not None

    def run_value(self):
        return wine_registry.value(self.session, RUN_KEY, RUN_VALUE)

    def browser_mode(self):
        return wine_registry.browser_mode(self.session)

    def set_browser_mode(self, value):
        wine_registry.set_browser_mode(self.session, value)

    def check_installed(self):
        check(self.folder.is_dir(), f"nothing installed in {self.folder}")
        present = {path.name for path in self.folder.iterdir()} - {"Orvanekf.ini"}
        check(present == INSTALLED, f"the folder holds {sorted(present)}")
        for name in ("Orvanekf.exe", "msg.wav", "exit.jpg"):
            check((self.folder / name).read_bytes() ==
                  (pathlib.Path(self.args.release) / name).read_bytes(),
                  f"the installed {name} is not the release's")
        check(self.shortcut.is_file(), f"no Start menu shortcut {self.shortcut}")
        values = self.registration() or {}
        expected = {
            "DisplayVersion": self.args.version,
            "InstallLocation": self.windows_folder,
            "UninstallString": f'"{self.windows_folder}\\Uninstall.exe"',
            "QuietUninstallString": f'"{self.windows_folder}\\Uninstall.exe" /S',
        }
        for name, value in expected.items():
            check(values.get(name) == value, f"{UNINSTALL_KEY} {name} is {values.get(name)!r}, "
                                             f"not {value!r}")


def run_client(install):
    """The installed client: its window, the installer refusing while it runs, and its Exit."""
    session = install.session
    watch = Watch(session, install.args.probe)
    client = session.start(str(install.folder / "Orvanekf.exe"))
    shown = watch.first_visible()
    check(shown["caption"] == LOGIN_CAPTION,
          f"the login window's caption is {shown['caption']!r}")

    before = {path.name: path.stat().st_mtime_ns for path in install.folder.iterdir()}
    check(install.setup() == ABORTED, "the installer went on with the client running")
    # "_?=" runs the uninstaller in place and to its end, so its status is its own.
    status = session.run(str(install.folder / "Uninstall.exe"), "/S",
                         f"_?={install.windows_folder}", timeout=60)
    check(status == ABORTED, f"the uninstaller went on with the client running ({status})")
    after = {path.name: path.stat().st_mtime_ns for path in install.folder.iterdir()}
    check(after == before, "the folder changed while the client ran")

    check(not install.ini.exists(), "the client wrote its settings at start-up")
    session.run(install.args.probe, "post", WINDOW_CLASS, str(WM_CLOSE),
                "0", "0", timeout=60)
    try:
        client.wait(timeout=30)
    except subprocess.TimeoutExpired:
        raise Failure("the client did not end after its login window was closed")
    check(install.ini.is_file(), "the installed client wrote no Orvanekf.ini beside itself")
    return install.ini.read_bytes()


def addresses(text):
    """The values of Address in the settings file's [Server] section."""
    found, section = [], None
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            section = line[1:-1].lower()
        elif section == "server" and line.lower().startswith("address="):
            found.append(line.split("=", 1)[1])
    return found


def write_address(install, settings):
    """The silent option writes the help desk's address and keeps every other line."""
    kept = [line for line in settings.decode("ascii").splitlines() if line.strip()]
    for address in ("https://desk.example:8443/Lumrek/", "http://127.0.0.1:8088/Lumrek/"):
        check(install.setup(f"/ADDRESS={address}") == 0, f"the install with {address} failed")
        install.check_installed()
        text = install.ini.read_bytes().decode("ascii")
        check(addresses(text) == [address], f"the settings file's addresses: {addresses(text)}")
        lines = [line for line in text.splitlines() if line.strip()]
        check(all(line in lines for line in kept),
              f"the install lost lines of the settings file: {text!r}")
    print(f"/ADDRESS= wrote the address and kept the rest: {text!r}")


def start_at_sign_in(install):
    """/AUTOSTART=1 writes the Run value, a plain silent install keeps it, =0 removes it."""
    expected = ("REG_SZ", f'"{install.windows_folder}\\Orvanekf.exe"')
    check(install.setup("/AUTOSTART=1") == 0, "the install with /AUTOSTART=1 failed")
    check(install.run_value() == expected,
          f"the Run value is {install.run_value()}, not {expected}")
    check(install.setup() == 0, "the silent upgrade failed")
    check(install.run_value() == expected,
          f"a silent install without /AUTOSTART= changed the Run value to {install.run_value()}")
    check(install.setup("/AUTOSTART=0") == 0, "the install with /AUTOSTART=0 failed")
    check(install.run_value() is None, f"/AUTOSTART=0 left the Run value {install.run_value()}")
    check(install.setup("/AUTOSTART=1") == 0, "the second install with /AUTOSTART=1 failed")
    check(install.run_value() == expected, "the second /AUTOSTART=1 wrote no Run value")
    print(f"/AUTOSTART= wrote and removed the Run value {expected[1]}")


def scenario(args, session):
    install = Installation(args, session)
    before = install.snapshot()
    # A new user's profile: no emulation key at all.
    wine_registry.delete_key(session, wine_registry.EMULATION_KEY)

    check(install.setup() == 0, "the silent install failed")
    install.check_installed()
    check(install.run_value() is None, f"a plain silent install wrote {install.run_value()}")
    check(install.browser_mode() == MODERN_MODE,
          f"the installer left the browser's mode at {install.browser_mode()!r}")
    installed = install.snapshot() - before
    print(f"installed {len(installed)} files into {install.windows_folder}")

    settings = run_client(install)
    made_by_client = install.snapshot() - before - installed
    made_by_client.discard(str(install.ini.relative_to(install.drive)))
    print(f"the installed client ran and saved {settings!r}")

    install.uninstall()
    check(install.browser_mode() is None,
          f"the uninstaller left the browser's mode {install.browser_mode()!r}")
    check(not wine_registry.key_exists(session, wine_registry.EMULATION_KEY),
          "the uninstaller left the empty emulation key")
    left = {path.name for path in install.folder.iterdir()} if install.folder.exists() else set()
    check(left == {"Orvanekf.ini"}, f"a silent uninstall left {sorted(left)}, not the "
                                    f"settings file alone")
    check(install.ini.read_bytes() == settings, "the kept settings file changed")
    print("a silent uninstall kept the settings file alone")

    # The user's own choice of mode stands through an install and an uninstall.
    own_mode = ("REG_DWORD", hex(10001))
    install.set_browser_mode(("REG_DWORD", "10001"))
    check(install.setup() == 0, "the second install failed")
    install.check_installed()
    check(install.ini.read_bytes() == settings, "the second install changed the settings file")
    check(install.browser_mode() == own_mode,
          f"the installer changed the user's browser mode to {install.browser_mode()!r}")

    write_address(install, settings)
    start_at_sign_in(install)

    install.uninstall("/REMOVESETTINGS")
    check(install.run_value() is None, f"the uninstaller left the Run value {install.run_value()}")
    check(install.browser_mode() == own_mode,
          f"the uninstaller changed the user's browser mode to {install.browser_mode()!r}")
    install.set_browser_mode(None)
    check(not install.folder.exists(), f"{install.folder} is still there after /REMOVESETTINGS")
    # The system's restart deletes what was left to it: the uninstaller's copy in %TEMP%.
    subprocess.run(["wineboot", "-r"], env=session.env, capture_output=True, timeout=120,
                   check=True)
    left = install.snapshot() - before - made_by_client
    check(not left, "left behind: " + ", ".join(sorted(left)))
    print("the uninstall with /REMOVESETTINGS left nothing behind")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--prefix")
    parser.add_argument("--installer")
    parser.add_argument("--release")
    parser.add_argument("--probe")
    parser.add_argument("--version")
    parser.add_argument("--no-makensis", action="store_true")
    args = parser.parse_args()
    if args.no_makensis:
        print("SKIP: makensis was not found when the build was configured "
              "(scripts/install-deps.sh package installs it)")
        return SKIPPED

    def body():
        wine_session.require_tools()
        check_file = pathlib.Path(args.installer)
        if not check_file.is_file():
            print(f"FAILED: {check_file} was not built")
            return 1
        # The installed client asks for its login page on the help desk's port of the Wine
        # cases, which no other run on the machine may use meanwhile.
        with machine_lock("helpdesk-port"), \
                wine_session.WineSession(args.prefix, "installer") as session:
            started = time.monotonic()
            try:
                scenario(args, session)
            except Failure as failure:
                print(f"FAILED: {failure}")
                with open(session.log, "rb") as log:
                    sys.stdout.write(log.read().decode("utf-8", "replace")[-4000:])
                return 1
            print(f"PASSED in {time.monotonic() - started:.1f} s")
            return 0

    return wine_session.main_guard(body)


if __name__ == "__main__":
    sys.exit(main())
