"""A plain HTTP proxy that notes every request passing through it.

It takes requests in the proxy form ("GET http://host:port/path HTTP/1.1"), forwards each to its
server on a connection of its own, hands the answer back as it came (cookies, redirects and
all) and closes the connection after it. Anything that is not a proxy request gets 400. It
serves plain HTTP only: the scenario that uses it needs nothing else.
"""

import http.client
import http.server
import threading
import urllib.parse
from dataclasses import dataclass

HOP_BY_HOP = {"connection", "keep-alive", "proxy-connection", "proxy-authorization",
              "transfer-encoding", "te", "trailer", "upgrade", "content-length"}
FORWARD_SECONDS = 30


@dataclass
class Passed:
    method: str
    url: str
    status: int


class _Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        self._forward(None)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0") or 0)
        self._forward(self.rfile.read(length))

    def _forward(self, body):
        self.close_connection = True
        target = urllib.parse.urlsplit(self.path)
        if target.scheme != "http" or not target.hostname:
            self.send_error(400, "not a proxy request")
            return
        headers = {name: value for name, value in self.headers.items()
                   if name.lower() not in HOP_BY_HOP}
        path = target.path + (f"?{target.query}" if target.query else "")
        server = http.client.HTTPConnection(target.hostname, target.port or 80,
                                            timeout=FORWARD_SECONDS)
        try:
            server.request(self.command, path, body=body, headers=headers)
            answer = server.getresponse()
            content = answer.read()
        except OSError:
            self.server.proxy.note(self.command, self.path, 502)
            self.send_error(502)
            return
        finally:
            server.close()
        self.server.proxy.note(self.command, self.path, answer.status)
        self.send_response_only(answer.status, answer.reason)
        for name, value in answer.getheaders():
            if name.lower() not in HOP_BY_HOP:
                self.send_header(name, value)
        self.send_header("Content-Length", str(len(content)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(content)


class LoggingProxy:
    def __init__(self, address="127.0.0.1", port=0):
        self._passed = []
        self._lock = threading.Lock()
        self._server = http.server.ThreadingHTTPServer((address, port), _Handler)
        self._server.daemon_threads = True
        self._server.proxy = self
        self.port = self._server.server_address[1]
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)
        self._thread.start()

    def note(self, method, url, status):
        with self._lock:
            self._passed.append(Passed(method, url, status))

    def mark(self):
        with self._lock:
            return len(self._passed)

    def passed(self, since=0):
        with self._lock:
            return list(self._passed[since:])

    def stop(self):
        self._server.shutdown()
        self._server.server_close()
