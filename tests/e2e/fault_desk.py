"""A help desk that misbehaves on demand: a proxy on the port the client was built for, in front
of the real stand-in help desk.

Everything but the poll passes through unchanged, so the client's pages keep working; the poll
gets what the mode says: the real answer ("normal"), an empty one ("quiet"), or one of the
faults below. The mode can change at any time and applies from the next request on. For each
poll it serves, the desk notes when it was done with it, so that a test can tell a request the
client gave up and closed from one it merely stopped reading: a fault that waits for the client
ends when the client closes the connection.
"""

import http.client
import http.server
import select
import socket
import socketserver
import struct
import threading
import time
from dataclasses import dataclass

POLL_PATH = "/Lumrek/l.asp"
# The faults that wait for the client wait at most this long: far beyond the client's own
# bounds, short enough that a scenario is not held up for long by a client that never gives up.
HOLD_SECONDS = 30
HOP_BY_HOP = {"connection", "keep-alive", "proxy-connection", "transfer-encoding", "te",
              "trailer", "upgrade", "content-length"}
# A help desk at peak load: every poll answered, whole, this long after it came.
SLOW_SECONDS = 4
ERROR_PAGE = b"<html><head><title>Server Error</title></head><body>Server Error</body></html>"

# What each fault does to the poll (refuse: nothing listens on the port at all).
FAULTS = {
    "refuse": "refuse the connection",
    "reset": "reset the connection in the middle of the body",
    "hang": "read the request and never answer",
    "stall": "stop in the middle of the body",
    "drip": "send the body a byte every 200 ms",
    "huge": "send a body of 20 MB",
    "endless": "send a chunked body without end",
    "badchunk": "send a chunk size that is no number",
    "malformed": "send a status line without a status",
    "status500": "answer 500 with an error page",
    "status500empty": "answer 500 with an empty body",
    "status404": "answer 404 with an error page",
    "loop": "redirect to itself",
}


@dataclass
class Poll:
    mode: str
    started: float
    # When the desk was done with it: it had answered, or the client had gone away from a
    # fault that holds on until it does.
    ended: float = None

    def took(self):
        return None if self.ended is None else self.ended - self.started


class _Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        self._serve(None)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0") or 0)
        self._serve(self.rfile.read(length))

    def _serve(self, body):
        desk = self.server.desk
        mode = desk.mode
        if not self.path.startswith(POLL_PATH) or mode == "normal":
            self._forward(body)
            return
        if mode == "slow":
            # The real answer, late: not a fault but a busy help desk, which the client must
            # still hear.
            self._poll = desk.note_poll(mode)
            time.sleep(SLOW_SECONDS)
            self._forward(body)
            self._poll.ended = time.monotonic()
            return
        self._poll = desk.note_poll(mode)
        try:
            if mode == "quiet":
                self._answer(200, b"")
            else:
                getattr(self, "_" + mode)()
        except OSError:
            self.close_connection = True
        self._poll.ended = time.monotonic()

    def _forward(self, body):
        upstream = http.client.HTTPConnection("127.0.0.1", self.server.desk.upstream_port,
                                              timeout=30)
        headers = {name: value for name, value in self.headers.items()
                   if name.lower() not in HOP_BY_HOP}
        try:
            upstream.request(self.command, self.path, body=body, headers=headers)
            answer = upstream.getresponse()
            content = answer.read()
        except OSError:
            self._answer(502, b"")
            return
        finally:
            upstream.close()
        self.send_response_only(answer.status, answer.reason)
        for name, value in answer.getheaders():
            if name.lower() not in HOP_BY_HOP and name.lower() not in ("date", "server"):
                self.send_header(name, value)
        self.send_header("Content-Length", str(len(content)))
        self.end_headers()
        self.wfile.write(content)

    def _answer(self, status, content, headers=()):
        self.send_response(status)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(content)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(content)

    def _head(self, length=None, chunked=False):
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        elif length is not None:
            self.send_header("Content-Length", str(length))
        self.end_headers()
        self.wfile.flush()

    def _client_closed(self, seconds):
        """Waits until the client closes the connection or the time is up; True when it did."""
        self.close_connection = True
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if select.select([self.connection], [], [], 0.05)[0]:
                try:
                    if not self.connection.recv(4096):
                        return True
                except OSError:
                    return True
        return False

    def _hold(self, seconds=HOLD_SECONDS):
        self._client_closed(seconds)

    def _send_until_closed(self, piece, count=None):
        self.close_connection = True
        sent = 0
        try:
            while count is None or sent < count:
                self.wfile.write(piece)
                sent += 1
        except OSError:
            pass

    def _refuse(self):
        # The port is closed, but a connection the client kept alive from before still reaches
        # here: it is dropped unanswered, which the client sees as a refused poll would be.
        self.close_connection = True

    def _reset(self):
        self._head(200)
        self.wfile.write(b"x" * 100)
        self.wfile.flush()
        # A zero linger time makes the close a reset instead of an orderly end.
        self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.connection.close()
        self.close_connection = True

    def _hang(self):
        self._hold()

    def _stall(self):
        self._head(200)
        self.wfile.write(b"x" * 100)
        self.wfile.flush()
        self._hold()

    def _drip(self):
        self._head(200)
        try:
            for _ in range(200):
                self.wfile.write(b"x")
                self.wfile.flush()
                if self._client_closed(0.2):
                    return
        except OSError:
            pass

    def _huge(self):
        self._head(20 * 1024 * 1024)
        self._send_until_closed(b"x" * 65536, 20 * 16)

    def _endless(self):
        self._head(chunked=True)
        block = b"x" * 8192
        self._send_until_closed(b"%x\r\n%s\r\n" % (len(block), block))

    def _badchunk(self):
        self._head(chunked=True)
        self.wfile.write(b"5\r\nxxxxx\r\nzz-not-a-size\r\nxxxxxxxxxx\r\n0\r\n\r\n")
        self.wfile.flush()
        self._hold(3)

    def _malformed(self):
        self.wfile.write(b"HTTP/1.1 OK\r\nContent-Length: 5\r\n\r\nxxxxx")
        self.wfile.flush()
        self._hold(3)

    def _status500(self):
        self._answer(500, ERROR_PAGE)

    def _status500empty(self):
        self._answer(500, b"")

    def _status404(self):
        self._answer(404, ERROR_PAGE)

    def _loop(self):
        self._answer(302, b"", [("Location", self.path)])


class _Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


class FaultDesk:
    def __init__(self, port, upstream_port):
        self.port = port
        self.upstream_port = upstream_port
        self.mode = "normal"
        self.polls = []
        self._lock = threading.Lock()
        self._server = None
        self._thread = None
        self._listen()

    def _listen(self):
        self._server = _Server(("127.0.0.1", self.port), _Handler)
        self._server.desk = self
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)
        self._thread.start()

    def _close(self):
        self._server.shutdown()
        self._server.server_close()
        self._thread.join(5)
        self._server = None

    def set_mode(self, mode):
        """Changes what the poll gets from the next request on; "refuse" closes the port."""
        if mode == "refuse" and self._server is not None:
            self._close()
        elif mode != "refuse" and self._server is None:
            self._listen()
        self.mode = mode

    def note_poll(self, mode):
        poll = Poll(mode, time.monotonic())
        with self._lock:
            self.polls.append(poll)
        return poll

    def polls_in(self, mode, since=0):
        with self._lock:
            return [poll for poll in self.polls[since:] if poll.mode == mode]

    def mark(self):
        with self._lock:
            return len(self.polls)

    def stop(self):
        if self._server is not None:
            self._close()
