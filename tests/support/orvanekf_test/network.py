"""A network of the run's own: a fresh network namespace with nothing but its loopback.

The client is built for a fixed help desk address (localhost, port 80, in the linux preset), and
a run must not meet whatever else on the machine listens there, nor another run at the same
time. Inside a namespace of its own the run has 127.0.0.1 and every port to itself, and nothing
it starts can reach beyond the machine. Root gets one with unshare --net; other users through a
user namespace where the kernel allows it. Where neither works the run shares the machine's
network and says so.

The namespace also gets a folder of X sockets of its own (/tmp/.X11-unix). An X server finds a
free display by the abstract socket it can bind, and abstract sockets belong to the network
namespace, so every server started in a namespace of its own takes display :0. Its socket in
the shared folder would take the place of another's :0 socket: that of another run, or of the
machine's own desktop, whose path would then lead to the wrong server and be gone when this one
ends. A client that uses the path rather than the abstract socket (python3-xlib, for one)
would then reach another run's server and lose its connection when that run ends.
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


X11_SOCKETS = "/tmp/.X11-unix"
# Mounts an empty folder of X sockets over the shared one, then runs the command.
OWN_X11_SOCKETS = ["sh", "-c",
                   f'mount -t tmpfs -o mode=1777 x11-sockets {X11_SOCKETS} && exec "$@"', "sh"]


def _x11_folder_there():
    """Whether the shared folder of X sockets is there to mount over. Root makes it as the X
    servers would (sticky, writable by all); another user leaves it to them."""
    if not os.path.isdir(X11_SOCKETS) and os.geteuid() == 0:
        os.makedirs(X11_SOCKETS, exist_ok=True)
        os.chmod(X11_SOCKETS, 0o1777)
    return os.path.isdir(X11_SOCKETS)


def _unshare_command():
    """The command that runs a program in a network namespace of its own, with a folder of X
    sockets of its own where that can be had; None when no namespace can be had."""
    options = ["--net"] if os.geteuid() == 0 else ["--user", "--map-root-user", "--net"]
    candidates = [["unshare", *options, "--"]]
    if _x11_folder_there():
        candidates.insert(0, ["unshare", *options, "--mount", "--", *OWN_X11_SOCKETS])
    for command in candidates:
        if subprocess.run([*command, "true"], capture_output=True).returncode == 0:
            return command
    return None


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
