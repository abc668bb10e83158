#!/usr/bin/env python3
"""The MSI under Wine, used silently as a deployment tool would.

    msi_test.py --prefix BASE --msi ORVANEKF.msi --next NEXT.msi --release DIR --version V
                --next-version V2
    msi_test.py --no-wixl

In a Wine session of its own (orvanekf_test.wine_session):
  1. the machine's settings file is there already, beside where the client goes, with lines of
     the administrator's own;
  2. "msiexec /i ORVANEKF.msi /qn ADDRESS=... AUTOSTART=1" installs the client and its two
     files into Program Files, adds the Start menu shortcut, writes [Server]
     Address into the settings file and keeps each of its other lines, and writes the Run
     value of the machine;
  3. "msiexec /i NEXT.msi /qn", a newer version without properties, replaces the installed one
     in place: one product registered, the newer one, with the address and the Run value kept;
  4. "msiexec /x NEXT.msi /qn" removes the files, the shortcut, the Run value and the
     registration; the settings file stays as it was;
  5. a second install without ADDRESS and AUTOSTART leaves the settings file alone and writes
     no Run value, and its uninstall leaves nothing but the settings file.

Exit status: 0 passed, 1 failed, 77 skipped (no Wine, no wixl).
"""
import argparse
import os
import pathlib
import sys
import time

from orvanekf_test import wine_registry, wine_session
from orvanekf_test.checks import SKIPPED, Failure, check
from orvanekf_test.client import LOGIN_CAPTION

RUN_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Run"
RUN_VALUE = "Orvanekf"
UNINSTALL_KEYS = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
INSTALLED = {"Orvanekf.exe", "msg.wav", "exit.jpg"}
ADDRESS = "https://desk.example/Lumrek/"
# The administrator's own lines, which the address must not disturb.
EXISTING_SETTINGS = ("; The help desk of the Shanghai office.\r\n"
                     "[Position]\r\n"
                     "Left=1500\r\n"
                     "Top=900\r\n"
                     "[Server]\r\n"
                     "Lock=1\r\n")


def files_under(root):
    found = set()
    for folder, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


class Machine:
    def __init__(self, args, session):
        self.args = args
        self.session = session
        # Wine must not turn the shortcut into a desktop file of the machine's own user.
        session.env["WINEDLLOVERRIDES"] += ";winemenubuilder.exe=d"
        self.drive = pathlib.Path(session.prefix) / "drive_c"
        self.folder = self.drive / "Program Files" / "Orvanekf"
        self.windows_folder = r"C:\Program Files\Orvanekf"
        self.ini = self.folder / "Orvanekf.ini"

    def msiexec(self, *arguments):
        log = os.path.join(self.session.folder, f"msiexec-{time.monotonic_ns()}.log")
        status = self.session.run("msiexec", *arguments, "/qn", "/l*", log, timeout=180)
        if status != 0 and os.path.exists(log):
            sys.stdout.write(pathlib.Path(log).read_bytes().decode("utf-16", "replace")[-3000:])
        return status

    def shortcuts(self):
        return sorted(str(path.relative_to(self.drive)) for path in self.drive.rglob("*.lnk")
                      if path.stem == LOGIN_CAPTION)

    def run_value(self):
        return wine_registry.value(self.session, RUN_KEY, RUN_VALUE)

    def products(self):
        """{product key: DisplayVersion} of every registered install of the client."""
        result = wine_registry.reg(self.session, "query", UNINSTALL_KEYS, "/s")
        products, key = {}, None
        for line in result.stdout.decode("gbk", "replace").splitlines():
            if line.startswith("HKEY_"):
                key = line.strip()
                continue
            name = wine_registry.parse_value(line, "DisplayName")
            if name and name[1] == LOGIN_CAPTION:
                products[key] = None
            version = wine_registry.parse_value(line, "DisplayVersion")
            if version and key in products:
                products[key] = version[1]
        return products

    def check_installed(self, version):
        present = {path.name for path in self.folder.iterdir()} - {"Orvanekf.ini"}
        check(present == INSTALLED, f"{self.folder} holds {sorted(present)}")
        for name in INSTALLED:
            check((self.folder / name).read_bytes() ==
                  (pathlib.Path(self.args.release) / name).read_bytes(),
                  f"the installed {name} is not the release's")
        # Windows resolves the package's ProgramMenuFolder to the menu of every user for a
        # per-machine install (ALLUSERS=1 in the package); Wine 8 to the installing user's.
        shortcuts = self.shortcuts()
        check(len(shortcuts) == 1 and "Start Menu/Programs/" in shortcuts[0],
              f"the Start menu shortcuts are {shortcuts}")
        products = self.products()
        check(list(products.values()) == [version],
              f"the registered installs of the client are {products}, not one of {version}")

    def check_removed(self):
        left = {path.name for path in self.folder.iterdir()} if self.folder.exists() else set()
        check(left <= {"Orvanekf.ini"}, f"the uninstall left {sorted(left)}")
        check(not self.shortcuts(), f"the uninstall left the shortcut {self.shortcuts()}")
        check(self.run_value() is None, f"the uninstall left the Run value {self.run_value()}")
        check(not self.products(), f"the uninstall left the registration {self.products()}")


def server_lines(text):
    return [line for line in text.splitlines() if line.strip()]


def scenario(args, session):
    machine = Machine(args, session)
    before = files_under(machine.drive)
    machine.folder.mkdir(parents=True)
    machine.ini.write_bytes(EXISTING_SETTINGS.encode("ascii"))

    status = machine.msiexec("/i", wine_session.windows_path(args.msi), f"ADDRESS={ADDRESS}",
                             "AUTOSTART=1")
    check(status == 0, f"msiexec /i with ADDRESS and AUTOSTART ended with {status}")
    machine.check_installed(args.version)
    text = machine.ini.read_bytes().decode("ascii")
    lines = server_lines(text)
    check(f"Address={ADDRESS}" in lines, f"the settings file has no address: {text!r}")
    check(all(line in lines for line in server_lines(EXISTING_SETTINGS)),
          f"the install lost lines of the settings file: {text!r}")
    check(len(lines) == len(server_lines(EXISTING_SETTINGS)) + 1,
          f"the install wrote more than the address: {text!r}")
    expected_run = ("REG_SZ", f'"{machine.windows_folder}\\Orvanekf.exe"')
    check(machine.run_value() == expected_run,
          f"the Run value is {machine.run_value()}, not {expected_run}")
    settings = machine.ini.read_bytes()
    print(f"installed {args.version} with the address and the start at sign-in: {text!r}")

    status = machine.msiexec("/i", wine_session.windows_path(args.next))
    check(status == 0, f"msiexec /i of the newer MSI ended with {status}")
    machine.check_installed(args.next_version)
    check(machine.ini.read_bytes() == settings, "the upgrade changed the settings file")
    check(machine.run_value() == expected_run,
          f"the upgrade left the Run value at {machine.run_value()}")
    print(f"{args.next_version} replaced {args.version} and kept the address and the Run value")

    status = machine.msiexec("/x", wine_session.windows_path(args.next))
    check(status == 0, f"msiexec /x ended with {status}")
    machine.check_removed()
    check(machine.ini.read_bytes() == settings, "the uninstall changed the settings file")
    print("the uninstall removed the client and kept the settings file")

    status = machine.msiexec("/i", wine_session.windows_path(args.msi))
    check(status == 0, f"msiexec /i without properties ended with {status}")
    machine.check_installed(args.version)
    check(machine.ini.read_bytes() == settings, "an install without ADDRESS changed the file")
    check(machine.run_value() is None, f"an install without AUTOSTART wrote {machine.run_value()}")
    status = machine.msiexec("/x", wine_session.windows_path(args.msi))
    check(status == 0, f"the second msiexec /x ended with {status}")
    machine.check_removed()
    left = files_under(machine.drive) - before
    check(left == {str(machine.ini.relative_to(machine.drive))},
          "left behind: " + ", ".join(sorted(left)))
    print("without properties: nothing written, and nothing left but the settings file")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--prefix")
    parser.add_argument("--msi")
    parser.add_argument("--next")
    parser.add_argument("--release")
    parser.add_argument("--version")
    parser.add_argument("--next-version")
    parser.add_argument("--no-wixl", action="store_true")
    args = parser.parse_args()
    if args.no_wixl:
        print("SKIP: wixl or msibuild was not found when the build was configured "
              "(scripts/install-deps.sh package installs them)")
        return SKIPPED

    def body():
        wine_session.require_tools()
        for package in (args.msi, args.next):
            if not pathlib.Path(package).is_file():
                print(f"FAILED: {package} was not built")
                return 1
        with wine_session.WineSession(args.prefix, "msi") as session:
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
