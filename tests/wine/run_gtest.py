#!/usr/bin/env python3
"""Runs a GoogleTest executable built with MinGW under Wine, in a session of its own.

    run_gtest.py --prefix BASE [--server SCRIPT VARIABLE] [--standin DLL] EXE [GTEST ARGS...]

With --server, the HTTP server SCRIPT (which prints its loopback port on its first line) runs
for the executable's time, and the environment variable VARIABLE names its base address. With
--standin, the session's prefix has the stand-in browser control (tests/wine/standin) in place of
Wine's own. The exit status is the executable's, or 77 (skipped)
when Wine is not installed.

Wine hands the addresses that ShellExecuteA opens to the Linux desktop's xdg-open and xdg-email.
Stand-ins of the run's own come first on the Linux PATH: each appends its address to a file that
ORVANEKF_DESKTOP_OPENED names, so that nothing of the machine's own opens.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

from orvanekf_test import wine_session


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--server", nargs=2, metavar=("SCRIPT", "VARIABLE"))
    parser.add_argument("--standin")
    parser.add_argument("exe")
    parser.add_argument("gtest_args", nargs=argparse.REMAINDER)
    args = parser.parse_args()

    def body():
        server = None
        extra_env = {}
        stand_ins = tempfile.mkdtemp(prefix="orvanekf-desktop-")
        try:
            extra_env["ORVANEKF_DESKTOP_OPENED"] = str(
                wine_session.desktop_stand_ins(stand_ins))
            if args.server:
                script, variable = args.server
                server = subprocess.Popen([sys.executable, script], stdout=subprocess.PIPE,
                                          text=True)
                # The server writes its ports, plain and TLS, as one line once both listen,
                # then closes its output; a line that does not come whole means it failed.
                line = server.stdout.readline()
                server.stdout.close()
                ports = line.split()
                if len(ports) != 2 or not all(port.isdigit() for port in ports):
                    raise RuntimeError("the test server %s gave no ports (its first line: %r; "
                                       "its exit status: %s)" % (script, line, server.poll()))
                extra_env[variable] = "http://127.0.0.1:%s/" % ports[0]
                # The second port serves HTTPS with a certificate nobody trusts.
                extra_env[variable + "_TLS"] = "https://127.0.0.1:%s/" % ports[1]
            with wine_session.WineSession(args.prefix, "gtest") as session:
                path = session.env.get("PATH", os.environ.get("PATH", ""))
                extra_env["PATH"] = stand_ins + os.pathsep + path
                if args.standin:
                    wine_session.use_standin_browser(session, args.standin)
                # The executable's own output is the test's: it goes straight to ours.
                process = session.start(args.exe, "--gtest_color=no", *args.gtest_args,
                                        extra_env=extra_env, stdout=sys.stdout)
                return process.wait(timeout=540)
        finally:
            shutil.rmtree(stand_ins, ignore_errors=True)
            if server:
                server.terminate()
                server.wait(timeout=10)

    return wine_session.main_guard(body)


if __name__ == "__main__":
    sys.exit(main())
