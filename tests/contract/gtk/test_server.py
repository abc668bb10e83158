#!/usr/bin/env python3
"""The GTK platform tests' web server: cookies and connections, on loopback.

Prints its port on the first line of standard output, then serves until killed.
"""
import http.server
import socketserver
import sys


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, body, content_type="text/plain", headers=()):
        data = body.encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        if self.path == "/set":
            self.answer("<html><head><title>set</title></head><body>set</body></html>",
                        "text/html; charset=utf-8",
                        [("Set-Cookie", "session=s3cr3t; Path=/; HttpOnly"),
                         ("Set-Cookie", "lasting=1; Path=/; Max-Age=3600")])
        elif self.path == "/echo":
            self.answer(self.headers.get("Cookie", ""))
        elif self.path == "/peer":
            self.answer(str(self.client_address[1]))
        else:
            self.send_error(404)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
