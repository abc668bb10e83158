#!/usr/bin/env python3
"""The test HTTP server of the contract suite and the platform tests: a few endpoints with
known answers, on loopback (the endpoints are listed in ContractHarness.h).

Prints its port on the first line of standard output, then serves until killed.
"""
import http.server
import socketserver
import sys
import time
import urllib.parse


def payload(n):
    return (b"0123456789" * (n // 10 + 1))[:n]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, code, body, content_type="text/plain", headers=()):
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for header, value in headers:
            self.send_header(header, value)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        url = urllib.parse.urlparse(self.path)
        query = urllib.parse.parse_qs(url.query)
        n = int(query.get("n", ["0"])[0])
        name = url.path.rsplit("/", 1)[-1]
        if name == "empty":
            self.answer(200, b"")
        elif name == "body":
            self.answer(200, payload(n))
        elif name == "slow":
            time.sleep(int(query.get("ms", ["1000"])[0]) / 1000.0)
            self.answer(200, payload(n))
        elif name == "status":
            self.answer(int(query.get("code", ["500"])[0]), payload(n))
        elif name == "page":
            title = query.get("title", [""])[0]
            html = "<html><head><meta charset='utf-8'><title>%s</title></head><body>%s</body></html>"
            self.answer(200, (html % (title, title)).encode("utf-8"), "text/html; charset=utf-8")
        elif name == "set-cookie":
            self.answer(200, b"<html><head><title>set</title></head><body>set</body></html>",
                        "text/html; charset=utf-8",
                        [("Set-Cookie", "session=s3cr3t; Path=/; HttpOnly"),
                         ("Set-Cookie", "lasting=1; Path=/; Max-Age=3600")])
        elif name == "echo-cookie":
            self.answer(200, self.headers.get("Cookie", "").encode("ascii", "replace"))
        elif name == "peer":
            self.answer(200, str(self.client_address[1]).encode("ascii"))
        else:
            self.answer(404, b"not found")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
