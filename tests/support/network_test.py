#!/usr/bin/env python3
"""A run in a network of its own keeps its X server's socket to itself.

Started there, the server takes display :0, since its abstract socket is free in a fresh
namespace; its socket in the machine's shared folder would take the place of another server's
:0, and a client that connects by that path would reach the wrong server.
"""

import os
import subprocess
import sys
import unittest

from orvanekf_test import network

CHILD = "--child"


def child():
    """In a network of its own: a server on a display of its choosing, and the device and inode
    of its socket as the run sees it, until told to end. isolate() starts this script again
    inside the namespace, with its arguments."""
    from orvanekf_test import processes, xvfb
    if not network.isolate():
        print("no-namespace", flush=True)
        return
    process, name = xvfb.start((320, 240))
    try:
        socket = os.stat(os.path.join(network.X11_SOCKETS, "X" + name.lstrip(":")))
        print("display", name, socket.st_dev, socket.st_ino, flush=True)
        sys.stdin.readline()
    finally:
        processes.stop(process)


class OwnXSocketsTest(unittest.TestCase):
    def test_a_server_in_a_network_of_its_own_leaves_the_shared_folder_alone(self):
        child = subprocess.Popen([sys.executable, os.path.abspath(__file__), CHILD],
                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        try:
            words = child.stdout.readline().split()
            if words == ["no-namespace"]:
                self.skipTest("no network namespace can be had here")
            self.assertEqual(words[:1], ["display"], f"the run said {words}")
            name, inside = words[1], (int(words[2]), int(words[3]))
            shared = os.path.join(network.X11_SOCKETS, "X" + name.lstrip(":"))
            # Another server of the machine may hold that display in the shared folder; it
            # must not be this run's.
            if os.path.exists(shared):
                outside = os.stat(shared)
                self.assertNotEqual((outside.st_dev, outside.st_ino), inside,
                                    f"the run's server put its socket {shared} into the "
                                    "machine's shared folder")
        finally:
            child.stdin.close()
            child.wait(30)
            child.stdout.close()


if __name__ == "__main__":
    if sys.argv[1:] == [CHILD]:
        child()
    else:
        unittest.main()
