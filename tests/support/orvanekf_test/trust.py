"""A throw-away certificate authority that this run's programs trust, and nothing else does.

libcurl and WebKitGTK (GnuTLS through glib-networking) both read the machine's bundle of trusted
authorities, /etc/ssl/certs/ca-certificates.crt. The run goes on in a private mount namespace in
which a copy of that bundle with the test authority added is mounted over it: inside, the client
trusts the help desk's certificate; outside, the machine's own store is never touched and never
trusts it.
"""

import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

MARK = "ORVANEKF_E2E_TRUSTED_FOLDER"
MACHINE_BUNDLE = Path("/etc/ssl/certs/ca-certificates.crt")
MAKE_CA = Path(__file__).resolve().parents[3] / "helpdesk" / "scripts" / "make-test-ca.sh"


def make_authority(folder):
    """Makes an authority and a loopback server certificate in folder (see make-test-ca.sh)."""
    subprocess.run([str(MAKE_CA), str(folder)], check=True)
    return folder


def folder():
    """Inside the namespace: the folder with the trusted authority ("trusted") and another
    authority that nobody trusts ("stranger")."""
    return Path(os.environ[MARK])


def run_trusting_test_authority():
    """Runs this program again inside a mount namespace of its own that trusts a fresh test
    authority, and returns its exit status; returns None inside it, where the caller goes on.
    Returns 77 (skipped) where no mount namespace can be had."""
    if MARK in os.environ:
        return None
    if os.geteuid() != 0:
        print("skipped: a mount namespace of the test's own needs root here", flush=True)
        return 77
    work = Path(tempfile.mkdtemp(prefix="orvanekf-trust-"))
    try:
        make_authority(work / "trusted")
        make_authority(work / "stranger")
        bundle = work / "bundle.crt"
        bundle.write_bytes(MACHINE_BUNDLE.read_bytes() + (work / "trusted" / "ca.pem").read_bytes())
        environment = dict(os.environ, **{MARK: str(work)})
        # --propagation private keeps the mount from reaching the machine's own namespace.
        command = ["unshare", "--mount", "--propagation", "private", "--", "sh", "-c",
                   'mount --bind "$1" "$2" && shift 2 && exec "$@"', "sh",
                   str(bundle), str(MACHINE_BUNDLE), sys.executable, *sys.argv]
        return subprocess.run(command, env=environment).returncode
    finally:
        shutil.rmtree(work, ignore_errors=True)
