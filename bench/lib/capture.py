"""A loopback capture of the help desk's port (tcpdump), and the client's polls read out of it.

The help desk's log gives each response's bytes on the wire; the capture adds the requests'
bytes and the TCP and IP overhead around them. Only IPv4 on the loopback is read: that is all
the benchmark's programs use.
"""

import shutil
import struct
import subprocess
import time
from dataclasses import dataclass

POLL_REQUEST = b"GET /Lumrek/l.asp?jsuserid="
LINKTYPE_ETHERNET = 1
LINKTYPE_LINUX_SLL = 113
LINKTYPE_LINUX_SLL2 = 276


@dataclass
class Exchange:
    """One request on a connection and everything that went either way until the next one."""
    poll: bool
    request_bytes: int = 0  # HTTP bytes, client to server
    response_bytes: int = 0  # HTTP bytes, server to client
    packets: int = 0  # both ways, bare acknowledgements included
    ip_bytes: int = 0  # the same packets with their IP and TCP headers


class Capture:
    def __init__(self, path, port):
        self.path = path
        self.port = port
        self._process = None
        if shutil.which("tcpdump") is None:
            return
        # -U writes each packet as it comes, so that stopping loses nothing; -s 0 keeps whole
        # packets, whose payload lengths are what is counted.
        self._process = subprocess.Popen(
            ["tcpdump", "-i", "lo", "-U", "-s", "0", "-w", str(path), "tcp", "port", str(port)],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        # tcpdump says "listening on lo" once it captures.
        deadline = time.monotonic() + 10
        line = b""
        while time.monotonic() < deadline and b"listening" not in line:
            line = self._process.stderr.readline()
            if not line:
                break
        if b"listening" not in line:
            self.stop()
            self._process = None

    @property
    def running(self):
        return self._process is not None

    def stop(self):
        if self._process is not None:
            self._process.terminate()
            self._process.wait(10)


def _packets(path):
    with open(path, "rb") as capture:
        header = capture.read(24)
        if len(header) < 24:
            return
        magic = struct.unpack("<I", header[:4])[0]
        order = "<" if magic in (0xA1B2C3D4, 0xA1B23C4D) else ">"
        linktype = struct.unpack(order + "I", header[20:24])[0]
        while True:
            record = capture.read(16)
            if len(record) < 16:
                return
            _, _, included, _ = struct.unpack(order + "IIII", record)
            data = capture.read(included)
            if linktype == LINKTYPE_ETHERNET:
                yield data[14:] if data[12:14] == b"\x08\x00" else None
            elif linktype == LINKTYPE_LINUX_SLL:
                yield data[16:] if data[14:16] == b"\x08\x00" else None
            elif linktype == LINKTYPE_LINUX_SLL2:
                yield data[20:] if data[0:2] == b"\x08\x00" else None


def poll_exchanges(path, server_port):
    """The client's polls in the capture, as {client port: [Exchange]} for each connection that
    carried one, and the number of connections opened to the server (SYNs) in all."""
    connections = {}
    opened = 0
    for packet in _packets(path):
        if not packet or packet[0] >> 4 != 4 or packet[9] != 6:
            continue
        ip_length = struct.unpack("!H", packet[2:4])[0]
        ip_header = (packet[0] & 0x0F) * 4
        tcp = packet[ip_header:]
        source, destination = struct.unpack("!HH", tcp[:4])
        flags = tcp[13]
        payload = tcp[(tcp[12] >> 4) * 4:ip_length - ip_header]
        to_server = destination == server_port
        exchanges = connections.setdefault(source if to_server else destination, [])
        if to_server and flags & 0x02 and not flags & 0x10:  # SYN without ACK
            opened += 1
        if to_server and payload[:8] in (b"GET /Lum", b"POST /Lu"):
            exchanges.append(Exchange(poll=payload.startswith(POLL_REQUEST)))
        if not exchanges:
            continue
        exchange = exchanges[-1]
        if to_server:
            exchange.request_bytes += len(payload)
        else:
            exchange.response_bytes += len(payload)
        exchange.packets += 1
        exchange.ip_bytes += ip_length
    polls = {port: [exchange for exchange in exchanges if exchange.poll]
             for port, exchanges in connections.items()}
    return {port: exchanges for port, exchanges in polls.items() if exchanges}, opened
