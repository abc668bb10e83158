#!/usr/bin/python3
"""An HTTP proxy on loopback that plays a hung help desk behind it, driven line by line.

It answers every CONNECT at once with "200 Connection established", as a quick proxy does, and
then plays the help desk itself on that tunnel: it takes the TLS handshake with a certificate
from a throw-away authority of its own (valid for the names given on the command line), after
DELAY milliseconds (a help desk slow to take connections), and reads the request, but never
answers it. Nothing leaves loopback: the host named in the CONNECT is never looked up or reached.

  connect_proxy.py DELAY NAME...

Commands, one per line on standard input:
  quit
Lines written on standard output:
  ready
  listening PORT CA   the proxy's port on 127.0.0.1 and the authority's certificate (PEM file)
  connect TARGET      a CONNECT for TARGET (host:port), answered with 200
  handshake           the TLS handshake inside the tunnel is done
  request LINE        the request line the client sent inside the tunnel, left unanswered
"""

import os
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

MAKE_CA = Path(__file__).resolve().parents[2] / "helpdesk" / "scripts" / "make-test-ca.sh"

lock = threading.Lock()


def say(line):
    with lock:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


def read_head(stream):
    """The bytes up to the end of a request's head, or None when the peer ends first."""
    head = b""
    while b"\r\n\r\n" not in head:
        chunk = stream.recv(4096)
        if not chunk:
            return None
        head += chunk
    return head


def tunnel(connection, context, delay_ms):
    with connection:
        head = read_head(connection)
        if head is None:
            return
        request = head.split(b"\r\n", 1)[0].decode("latin-1").split(" ")
        if len(request) < 2 or request[0] != "CONNECT":
            connection.sendall(b"HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n")
            return
        say(f"connect {request[1]}")
        connection.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
        time.sleep(delay_ms / 1000)
        try:
            with context.wrap_socket(connection, server_side=True) as secure:
                say("handshake")
                inner = read_head(secure)
                if inner is None:
                    return
                say("request " + inner.split(b"\r\n", 1)[0].decode("latin-1"))
                # Hung: the request stays unanswered until the client gives up and closes.
                while secure.recv(4096):
                    pass
        except (ssl.SSLError, OSError):
            pass


def serve(listener, context, delay_ms):
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=tunnel, args=(connection, context, delay_ms), daemon=True).start()


def main():
    delay_ms = int(sys.argv[1])
    folder = tempfile.mkdtemp(prefix="orvanekf-connect-proxy-")
    try:
        subprocess.run([str(MAKE_CA), folder, *sys.argv[2:]], check=True)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(f"{folder}/server.pem", f"{folder}/server-key.pem")
        listener = socket.create_server(("127.0.0.1", 0))
        threading.Thread(target=serve, args=(listener, context, delay_ms), daemon=True).start()
        say("ready")
        say(f"listening {listener.getsockname()[1]} {folder}/ca.pem")
        for line in sys.stdin:
            if line.strip() == "quit":
                break
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    # The tunnels' threads may still hold a connection; they end with the process.
    os._exit(0)


if __name__ == "__main__":
    main()
