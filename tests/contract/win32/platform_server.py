#!/usr/bin/env python3
"""The Win32 platform tests' HTTP server, on loopback.

Prints its port on the first line of standard output, then serves until killed:
    GET /set-cookie     a page that sets the cookie "orvanekf=agent42" for the whole site
    GET /echo-cookie    the Cookie header of the request as the body ("" without one)
    GET /slow?ms=M      "slow" after M milliseconds
"""
import http.server
import socketserver
import sys
import time
import urllib.parse


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, body, headers=()):
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        url = urllib.parse.urlparse(self.path)
        if url.path == "/set-cookie":
            self.answer(b"<html><head><title>cookie</title></head><body>set</body></html>",
                        [("Set-Cookie", "orvanekf=agent42; Path=/")])
        elif url.path == "/echo-cookie":
            self.answer(self.headers.get("Cookie", "").encode("ascii", "replace"))
        elif url.path == "/slow":
            query = urllib.parse.parse_qs(url.query)
            time.sleep(int(query.get("ms", ["1000"])[0]) / 1000.0)
            self.answer(b"slow")
        else:
            self.send_error(404)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
