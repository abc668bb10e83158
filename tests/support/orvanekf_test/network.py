"""A network of the run's own: a fresh network namespace with nothing but its loopback.

The client is built for a fixed help desk address (localhost, port 80, in the linux preset), and
a run must not meet whatever else on the machine listens there, nor another run at the same
time. Inside a namespace of its own the run has 127.0.0.1 and every port to itself, and nothing
it starts can reach beyond the machine. Root gets one with unshare --net; other users through a
user namespace where the kernel allows it. Where neither works the run shares the machine's
network and says so.
"""

import fcntl
import os
import socket
import struct
import subprocess
import sys

MARK = "ORVANEKF_E2E_OWN_NETWORK"
SIOCGIFFLAGS = 0x8913
SIOCSIFFLAGS = 0x8914
SIOCSIFADDR = 0x8916
IFF_UP = 0x1


def _unshare_command():
    options = ["--net"] if os.geteuid() == 0 else ["--user", "--map-root-user", "--net"]
    probe = subprocess.run(["unshare", *options, "true"], capture_output=True)
    return ["unshare", *options, "--"] if probe.returncode == 0 else None


def _bring_up_loopback():
    # A new namespace's loopback is down; this is what `ip link set lo up` does, without
    # needing iproute2.
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        request = struct.pack("16sH14x", b"lo", 0)
        flags = struct.unpack("16sH14x", fcntl.ioctl(probe, SIOCGIFFLAGS, request))[1]
        fcntl.ioctl(probe, SIOCSIFFLAGS, struct.pack("16sH14x", b"lo", flags | IFF_UP))


def add_address(address):
    """Gives the run's own namespace an IPv4 address that is not a loopback one (as the alias
    lo:1 of its loopback device), for a server that must not look local to the client: proxy
    settings send loopback addresses direct. Refuses outside a namespace of the run's own, so
    that the machine's network is never changed."""
    if os.environ.get(MARK) != "1":
        raise RuntimeError("an address is added only inside a network namespace of the run's own")
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        request = struct.pack("16sH2s4s8x", b"lo:1", socket.AF_INET, b"", socket.inet_aton(address))
        fcntl.ioctl(probe, SIOCSIFADDR, request)


def isolate():
    """Runs the rest of this program in a network namespace of its own, when it can.

    The first call replaces the process with the same program under unshare; in there, the
    call brings the loopback up and returns. Returns True inside an own namespace.
    """
    if os.environ.get(MARK) == "1":
        _bring_up_loopback()
        return True
    command = _unshare_command()
    if command is None:
        print("note: no network namespace available; the run shares this machine's network",
              flush=True)
        return False
    os.environ[MARK] = "1"
    os.execvp(command[0], [*command, sys.executable, *sys.argv])
