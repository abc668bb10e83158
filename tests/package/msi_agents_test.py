#!/usr/bin/env python3
"""A managed office under Wine: the MSI installed per machine, then the client run by an agent.

    msi_agents_test.py --prefix BASE --msi ORVANEKF.msi --probe PROBE
    msi_agents_test.py --no-wixl

In a Wine session of its own (orvanekf_test.wine_session):
  1. "msiexec /i ORVANEKF.msi /qn ADDRESS=..." installs the client into Program Files and writes
     the address into the shared settings file beside it;
  2. the client runs as the agent, who cannot write Program Files: Wine keeps no permissions,
     so the session's server, which opens every file for its programs, runs in a mount
     namespace of its own in which the client's folder is mounted read-only. It asks the shared file's help desk for the login page; the position it
     saves when its window closes goes to %APPDATA%\\Orvanekf\\Orvanekf.ini, the shared file
     stays byte for byte, and the next start puts the window back there;
  3. an address in the agent's own file wins over the shared one, and Lock=1 in the shared
     file's [Server] wins over the agent's file;
  4. an Address policy set with "reg add" under HKLM\\Software\\Policies\\Orvanekf wins over both
     files.
Each help desk is a small HTTP server on a loopback port of its own that logs what it is asked.

Exit status: 0 passed, 1 failed, 77 skipped (no Wine, no wixl, not root for the mount).
"""
import argparse
import http.server
import os
import pathlib
import subprocess
import sys
import threading
import time

from orvanekf_test import wine_registry, wine_session
from orvanekf_test.checks import SKIPPED, Failure, check
from orvanekf_test.waiting import eventually
from orvanekf_test.window_probe import WINDOW_CLASS, WM_CLOSE, Watch

POLICY_KEY = r"HKLM\Software\Policies\Orvanekf"
LOGIN_PAGE = "/Lumrek/kflogin.asp"


class Desk:
    """A help desk that answers every request with a small page and logs its path."""

    def __init__(self):
        self.requests = []
        desk = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                desk.requests.append(self.path)
                body = b"<html><head><title>login</title></head><body></body></html>"
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.address = "127.0.0.1:%d" % self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def asked_for_login(self):
        return LOGIN_PAGE in self.requests

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Office:
    def __init__(self, args, session):
        self.args = args
        self.session = session
        session.env["WINEDLLOVERRIDES"] += ";winemenubuilder.exe=d"
        self.drive = pathlib.Path(session.prefix) / "drive_c"
        self.folder = self.drive / "Program Files" / "Orvanekf"
        self.shared = self.folder / "Orvanekf.ini"

    def msiexec(self, *arguments):
        log = os.path.join(self.session.folder, "msiexec.log")
        return self.session.run("msiexec", *arguments, "/qn", "/l*", log, timeout=180)

    def agent_file(self):
        """%APPDATA%\\Orvanekf\\Orvanekf.ini of the prefix's user, or None before it is made."""
        found = [path for path in self.drive.glob("users/*/AppData/Roaming/Orvanekf/Orvanekf.ini")]
        return found[0] if found else None

    def lock_program_files(self):
        """From now on the client's folder is read-only for every program of the session, as
        Program Files is for an agent. Wine's server opens the files for its programs, so the
        server runs in a mount namespace of its own in which the folder is mounted read-only."""
        subprocess.run(["wineserver", "-w"], env=self.session.env, timeout=60)
        folder = str(self.folder)
        script = ('mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && '
                  'exec wineserver -f -p')
        out = open(self.session.log, "ab")
        self.session.processes.append(subprocess.Popen(
            ["unshare", "-m", "--propagation", "private", "sh", "-c", script, "sh", folder],
            env=self.session.env, stdout=out, stderr=subprocess.STDOUT))
        # A program started before the server listens would start a server of its own, outside
        # the namespace: the server's socket for this prefix must be there first. Wine keeps it
        # in a folder of its own under the temporary folder, named after the prefix's device and
        # inode.
        prefix = os.stat(self.session.prefix)
        name = "server-%x-%x/socket" % (prefix.st_dev, prefix.st_ino)
        check(eventually(lambda: list(pathlib.Path("/tmp").glob("*wine*/" + name)), 30),
              "the read-only session's server did not start")

    def start_client(self):
        return self.session.start(str(self.folder / "Orvanekf.exe"))

    def probe(self, *arguments):
        status = self.session.run(self.args.probe, *arguments, timeout=60)
        check(status == 0, "the probe failed: %s" % " ".join(arguments))

    def run_once(self, desks, asked, move_to=None):
        """Starts the client, waits for `asked` to get the login page and no other desk, moves
        the window to `move_to` (pixels) when given, closes it and returns where it was shown."""
        for desk in desks:
            desk.requests.clear()
        watch = Watch(self.session, self.args.probe, name="watch-%d.txt" % time.monotonic_ns())
        client = self.start_client()
        shown = watch.first_visible()
        check(eventually(asked.asked_for_login, 30),
              "the login page was not asked of %s: %s" %
              (asked.address, {d.address: d.requests for d in desks}))
        for desk in desks:
            if desk is not asked:
                check(not desk.requests, "%s was asked: %s" % (desk.address, desk.requests))
        if move_to:
            self.probe("move", WINDOW_CLASS, str(move_to[0]), str(move_to[1]))
            check(eventually(lambda: (watch.latest(shown["hwnd"])["x"],
                                      watch.latest(shown["hwnd"])["y"]) ==
                             tuple(str(v) for v in move_to), 10), "the window did not move")
        self.probe("post", WINDOW_CLASS, str(WM_CLOSE), "0", "0")
        try:
            client.wait(timeout=30)
        except subprocess.TimeoutExpired:
            raise Failure("the client did not end when its window was closed")
        check(client.returncode == 0, "the client ended with %s" % client.returncode)
        return shown["x"], shown["y"]


def scenario(args, session):
    office = Office(args, session)
    shared_desk, agent_desk, policy_desk = Desk(), Desk(), Desk()
    desks = [shared_desk, agent_desk, policy_desk]
    try:
        status = office.msiexec("/i", wine_session.windows_path(args.msi),
                                "ADDRESS=%s" % shared_desk.address)
        check(status == 0, "msiexec /i with ADDRESS ended with %s" % status)
        shared = office.shared.read_bytes()
        check(("Address=%s" % shared_desk.address).encode() in shared,
              "the shared file has no address: %r" % shared)
        office.lock_program_files()

        office.run_once(desks, shared_desk, move_to=(200, 150))
        agent = office.agent_file()
        check(agent is not None, "no %APPDATA%\\Orvanekf\\Orvanekf.ini after the first exit")
        lines = [line.strip() for line in agent.read_text("ascii").splitlines() if line.strip()]
        check(lines == ["[Position]", "Left=3000", "Top=2250"],
              "the agent's file holds %r" % lines)
        check(office.shared.read_bytes() == shared, "the client changed the shared file")
        check(not list(office.folder.glob("*.tmp")), "the client left files in Program Files")
        print("the position went to %s; the shared file is untouched" % agent)

        shown = office.run_once(desks, shared_desk)
        check(shown == ("200", "150"), "the next start showed the window at %s,%s" % shown)
        print("the next start read the position back from the agent's file")

        with open(agent, "a", newline="\r\n") as text:
            text.write("[Server]\nAddress=%s\n" % agent_desk.address)
        office.run_once(desks, agent_desk)
        print("the agent's own address wins over the shared file's")

        office.shared.write_bytes(shared + b"[Server]\r\nLock=1\r\n"
                                  if b"[Server]" not in shared else
                                  shared.replace(b"[Server]\r\n", b"[Server]\r\nLock=1\r\n"))
        office.run_once(desks, shared_desk)
        print("Lock=1 in the shared file wins over the agent's file")

        wine_registry.set_value(session, POLICY_KEY, "Address", ("REG_SZ", policy_desk.address))
        office.run_once(desks, policy_desk)
        print("the policy's address wins over both files")
    finally:
        for desk in desks:
            desk.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--prefix")
    parser.add_argument("--msi")
    parser.add_argument("--probe")
    parser.add_argument("--no-wixl", action="store_true")
    args = parser.parse_args()
    if args.no_wixl:
        print("SKIP: wixl or msibuild was not found when the build was configured "
              "(scripts/install-deps.sh package installs them)")
        return SKIPPED
    if os.geteuid() != 0:
        print("SKIP: the read-only mount of the client's folder needs root")
        return SKIPPED

    def body():
        wine_session.require_tools()
        if not pathlib.Path(args.msi).is_file():
            print("FAILED: %s was not built" % args.msi)
            return 1
        with wine_session.WineSession(args.prefix, "msi-agents") as session:
            started = time.monotonic()
            try:
                scenario(args, session)
            except Failure as failure:
                print("FAILED: %s" % failure)
                with open(session.log, "rb") as log:
                    sys.stdout.write(log.read().decode("utf-8", "replace")[-4000:])
                return 1
            print("PASSED in %.1f s" % (time.monotonic() - started))
            return 0

    return wine_session.main_guard(body)


if __name__ == "__main__":
    sys.exit(main())
