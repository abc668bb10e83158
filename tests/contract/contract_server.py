#!/usr/bin/env python3
"""The test HTTP server of the contract suite and the platform tests: a few endpoints with
known answers, on loopback (the endpoints are listed in ContractHarness.h).

The same endpoints are served over HTTPS on a second port, with a certificate from a throw-away
authority that nobody trusts (its key is gone as soon as it has signed): what a client must
refuse. Prints the two ports on the first line of standard output ("PORT TLSPORT"), then serves
until killed.
"""
import html as html_lib
import http.server
import io
import os
import pathlib
import select
import shutil
import socket
import socketserver
import ssl
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import wave

MAKE_CA = pathlib.Path(__file__).resolve().parents[2] / "helpdesk" / "scripts" / "make-test-ca.sh"

# The requests being answered at the moment, for the "open" endpoint. A connection that a client
# keeps alive for its next request is not among them; one that it gave up but left open is, since
# its fault is still waiting for the client.
busy = set()
busy_lock = threading.Lock()

# How long the faults that wait for the client wait at most: far beyond any time-out of the
# transfer control, short enough that no test is held up for long should a control not give up.
FAULT_HOLD_S = 30
# How long the endless body runs: the control stops reading within milliseconds, but WinINet
# under Wine reads the rest of a body when it closes a request, and a longer stream would keep
# that connection busy into the next tests.
ENDLESS_S = 2
# How often each title of a counted page was asked for ("page?title=T&count=1").
page_counts = {}
page_counts_lock = threading.Lock()
# The certificate of the HTTPS server's authority (PEM), for a test that trusts it inside a mount
# namespace of its own; its key is gone, so it vouches for that one certificate only.
authority = b""


def tone():
    """Three seconds of a quiet tone, as a WAV file: a sound a page may try to play."""
    rate = 8000
    frames = b"".join(struct.pack("<h", 2000 if i % 20 < 10 else -2000) for i in range(3 * rate))
    out = io.BytesIO()
    with wave.open(out, "wb") as wav:
        wav.setnchannels(1)
        wav.setsampwidth(2)
        wav.setframerate(rate)
        wav.writeframes(frames)
    return out.getvalue()


def payload(n):
    return (b"0123456789" * (n // 10 + 1))[:n]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        with busy_lock:
            busy.add(self)
        try:
            self.serve()
        finally:
            with busy_lock:
                busy.discard(self)

    def hold(self, seconds=FAULT_HOLD_S):
        """Waits until the client closes the connection or the time is up; True when the
        client closed it."""
        self.close_connection = True
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            ready, _, _ = select.select([self.connection], [], [], 0.05)
            if ready:
                try:
                    if not self.connection.recv(4096):
                        return True
                except OSError:
                    return True
        return False

    def send_head(self, length=None, chunked=False):
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        elif length is not None:
            self.send_header("Content-Length", str(length))
        self.end_headers()
        self.wfile.flush()

    def fault(self, name, query):
        """The endpoints of a misbehaving server; True when `name` was one of them."""
        n = int(query.get("n", ["100"])[0])
        if name == "hang":
            self.hold()
        elif name == "stall":
            self.send_head(2 * n)
            self.wfile.write(payload(n))
            self.wfile.flush()
            self.hold()
        elif name == "reset":
            self.send_head(2 * n)
            self.wfile.write(payload(n))
            self.wfile.flush()
            # A zero linger time makes the close a reset instead of an orderly end.
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                       struct.pack("ii", 1, 0))
            self.connection.close()
            self.close_connection = True
        elif name == "drip":
            self.send_head(n)
            try:
                for i in range(n):
                    self.wfile.write(payload(i + 1)[-1:])
                    self.wfile.flush()
                    if self.hold(int(query.get("ms", ["200"])[0]) / 1000.0):
                        break
            except OSError:
                pass
        elif name == "endless":
            self.send_head(chunked=True)
            block = payload(8192)
            chunk = b"%x\r\n%s\r\n" % (len(block), block)
            end = time.monotonic() + ENDLESS_S
            try:
                while time.monotonic() < end:
                    self.wfile.write(chunk)
            except OSError:
                pass
            self.close_connection = True
        elif name == "badchunk":
            self.send_head(chunked=True)
            self.wfile.write(b"5\r\n01234\r\nzz-not-a-size\r\n0123456789\r\n0\r\n\r\n")
            self.wfile.flush()
            self.hold(2)
        elif name == "malformed":
            self.wfile.write(b"HTTP/1.1 OK\r\nContent-Length: 5\r\n\r\n01234")
            self.wfile.flush()
            self.close_connection = True
        elif name == "loop":
            self.send_response(302)
            self.send_header("Location", self.path)
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif name == "redirect":
            self.send_response(302)
            self.send_header("Location", "redirect?n=%d" % (n - 1) if n > 1 else "body?n=10")
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif name == "open":
            # The client has closed what it gave up by now: a closed socket is seen at once on
            # loopback, and the server's handlers look every 50 ms.
            time.sleep(0.2)
            with busy_lock:
                count = len(busy)
            self.answer(200, str(count).encode("ascii"))
        else:
            return False
        return True

    def answer(self, code, body, content_type="text/plain", headers=()):
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for header, value in headers:
            self.send_header(header, value)
        self.end_headers()
        self.wfile.write(body)

    def attachment(self, query, n):
        # A file to save: an attachment named as asked (any text, control characters and
        # folders included, sent as RFC 5987's UTF-8 form), or with "type" an answer of that
        # type with no name. With "cut" it promises twice the bytes it sends and closes.
        self.send_response(200)
        if "type" in query:
            self.send_header("Content-Type", query["type"][0])
        else:
            self.send_header("Content-Type", "application/octet-stream")
            name = urllib.parse.quote(query.get("name", [""])[0], safe="")
            self.send_header("Content-Disposition", "attachment; filename*=UTF-8''" + name)
        cut = "cut" in query
        self.send_header("Content-Length", str(2 * n if cut else n))
        self.end_headers()
        self.wfile.write(payload(n))
        if cut:
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)

    def serve(self):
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
            headers = []
            if "count" in query:
                # A page that tells each load from the last: no cache may answer for it.
                with page_counts_lock:
                    page_counts[title] = page_counts.get(title, 0) + 1
                    title = "%s #%d" % (title, page_counts[title])
                headers.append(("Cache-Control", "no-store"))
            # With "tell", a page in a frame tells its title to the page that holds the frame.
            tell = ("<script>parent.postMessage(document.title, '*');</script>"
                    if "tell" in query else "")
            html = ("<html><head><meta charset='utf-8'><title>%s</title></head><body>%s%s"
                    "</body></html>")
            self.answer(200, (html % (title, title, tell)).encode("utf-8"),
                        "text/html; charset=utf-8", headers)
        elif name == "set-cookie":
            self.answer(200, b"<html><head><title>set</title></head><body>set</body></html>",
                        "text/html; charset=utf-8",
                        [("Set-Cookie", "session=s3cr3t; Path=/; HttpOnly"),
                         ("Set-Cookie", "lasting=1; Path=/; Max-Age=3600")])
        elif name == "click":
            # A page that is one link over the whole view, so that a click anywhere on it is the
            # agent's click on the link: to=U, how=plain (in place), blank (target=_blank), open
            # (window.open from the click, 420 x 380), script (window.open at load, no click) or
            # location (a script that sets location at load), or, for a link in a frame, top
            # (target=_top), forge (target=_top, with a click handler that tries to tell the
            # client that the link navigates its frame: by the name of the client's own function
            # in its script world, and through WebKit's script message handlers) or untrusted (target=_top, with a click handler that first clicks, by script,
            # a hidden link to the same address for the frame itself, whose navigation it
            # stops). In a frame, it tells the page that holds it its title at load.
            to = html_lib.escape(query.get("to", [""])[0], quote=True)
            how = query.get("how", ["plain"])[0]
            cover = "position:fixed;left:0;top:0;right:0;bottom:0;display:block"
            # Just after the click the page is titled "clicked": the browser's messages for the
            # click reach the client before that title does.
            clicked = "setTimeout(function () { document.title = 'clicked'; }, 0);"
            script = ""
            if how == "open":
                link = ("<a id='l' href='#' style='%s' onclick=\"%s window.open('%s', 'w', "
                        "'width=420,height=380'); return false;\">open</a>" % (cover, clicked, to))
            elif how == "script":
                link = "<p>script</p>"
                script = ("const w = window.open('%s'); "
                          "document.title = w ? 'opened' : 'blocked';" % to)
            elif how == "location":
                link = "<p>location</p>"
                script = "location.href = '%s';" % to
            else:
                target = {"blank": " target='_blank'", "top": " target='_top'",
                          "forge": " target='_top'", "untrusted": " target='_top'"}.get(how, "")
                if how == "forge":
                    clicked += ("try { orvanekfTell('click', this.href, 'forged'); } catch (e) {}"
                                "try { window.webkit.messageHandlers.frameLink.postMessage("
                                "{click: this.href, id: 'forged'}); } catch (e) {}")
                elif how == "untrusted":
                    clicked += "document.getElementById('h').click();"
                link = "<a id='l' href='%s'%s style='%s' onclick=\"%s\">link</a>" % (
                    to, target, cover, clicked)
                if how == "untrusted":
                    link += ("<a id='h' href='%s' style='display:none'"
                             " onclick='return false;'>hidden</a>" % to)
            script += "if (parent !== window) parent.postMessage(document.title, '*');"
            html = ("<html><head><meta charset='utf-8'><title>click</title></head>"
                    "<body>%s<script>%s</script></body></html>" % (link, script))
            self.answer(200, html.encode("utf-8"), "text/html; charset=utf-8",
                        [("Cache-Control", "no-store")])
        elif name == "closes":
            html = ("<html><head><title>closing</title></head><body><script>"
                    "setTimeout(function () { window.close(); }, 0);</script></body></html>")
            self.answer(200, html.encode("utf-8"), "text/html; charset=utf-8",
                        [("Cache-Control", "no-store")])
        elif name == "cookie-title":
            cookie = html_lib.escape(self.headers.get("Cookie", ""))
            html = "<html><head><title>cookie: %s</title></head><body></body></html>" % cookie
            self.answer(200, html.encode("utf-8"), "text/html; charset=utf-8",
                        [("Cache-Control", "no-store")])
        elif name == "notify":
            # Asks for the Notification API and shows one notification where it is granted; its
            # title says what the request got. With frame=U, the same from a frame at U instead,
            # which reports its answer to this page.
            frame = query.get("frame", [""])[0]
            if frame:
                body = ("<iframe src='%s'></iframe><script>addEventListener('message', "
                        "e => { document.title = 'frame ' + e.data; });</script>"
                        % html_lib.escape(frame, quote=True))
            else:
                # As a help desk page asks: the standing permission first, a request only where
                # there is none yet (WebKit answers a request that no click made with "denied").
                body = ("<script>(Notification.permission === 'default'"
                        " ? Notification.requestPermission()"
                        " : Promise.resolve(Notification.permission)).then(p => {"
                        " if (p === 'granted') new Notification('From the page',"
                        " {body: 'A visitor waits'});"
                        " document.title = 'permission ' + p;"
                        " if (parent !== window) parent.postMessage(p, '*'); });</script>")
            html = "<html><head><title>notify</title></head><body>%s</body></html>" % body
            self.answer(200, html.encode("utf-8"), "text/html; charset=utf-8",
                        [("Cache-Control", "no-store")])
        elif name == "frame":
            # A page that is one frame at src over the whole view, titled "frame" and then with
            # each message that the frame's pages send it.
            src = html_lib.escape(query.get("src", [""])[0], quote=True)
            html = ("<html><head><title>frame</title></head><body style='margin:0'>"
                    "<iframe src='%s' style='position:fixed;left:0;top:0;width:100%%;"
                    "height:100%%;border:0'></iframe><script>addEventListener('message', "
                    "e => { document.title = e.data; });</script></body></html>" % src)
            self.answer(200, html.encode("utf-8"), "text/html; charset=utf-8",
                        [("Cache-Control", "no-store")])
        elif name == "sound":
            self.answer(200, tone(), "audio/wav")
        elif name == "chime":
            # Tries to make a sound as a page does, at load or, with "click", on a click anywhere
            # on the page: way=play (new Audio().play(), the default), tag (<audio autoplay> in
            # the page), unmute (plays muted, then turns the sound on), context (Web Audio) or
            # realm (play() of a fresh frame's own, on an element of this page).
            # Titled "sound " and "played" once the sound has run for a while, or "refused " and
            # why (the error's name, or "pause"), which it tells a page holding it too; one that
            # waits for a click tells that page its title "chime" at load.
            way = query.get("way", ["play"])[0]
            watch = ("function watch(a) { a.addEventListener('timeupdate', () => {"
                     " if (a.currentTime > 0.3 && !a.paused && !a.muted) tell('played'); });"
                     " a.addEventListener('pause', () => tell('refused pause')); }")
            sounds = {
                "play": "const a = new Audio('sound'); watch(a);"
                        " a.play().catch(e => tell('refused ' + e.name));",
                "tag": "const a = document.createElement('audio'); a.src = 'sound';"
                       " a.autoplay = true; watch(a); document.body.appendChild(a);",
                "unmute": "const a = new Audio('sound'); a.muted = true;"
                          " a.play().then(() => { watch(a); a.muted = false; },"
                          " e => tell('refused ' + e.name));",
                "realm": "const f = document.createElement('iframe'); document.body.appendChild(f);"
                         " const a = new Audio('sound'); watch(a);"
                         " f.contentWindow.HTMLMediaElement.prototype.play.call(a)"
                         ".catch(e => tell('refused ' + e.name));",
                "context": "const c = new AudioContext(); const o = c.createOscillator();"
                           " o.connect(c.destination); o.start(); c.resume().then(() =>"
                           " setInterval(() => { if (c.currentTime > 0.3 && c.state === 'running')"
                           " tell('played'); }, 50), e => tell('refused ' + e.name));",
            }
            script = ("let told = false; function tell(what) { if (told) return; told = true;"
                      " document.title = 'sound ' + what;"
                      " parent.postMessage(document.title, '*'); }"
                      "%s function chime() { %s }%s" % (
                          watch, sounds[way],
                          "addEventListener('click', chime);"
                          " parent.postMessage(document.title, '*');" if "click" in query else
                          "chime();"))
            html = ("<html><head><title>chime</title></head><body style='margin:0'>"
                    "<div style='position:fixed;left:0;top:0;right:0;bottom:0'>chime</div>"
                    "<script>%s</script></body></html>" % script)
            self.answer(200, html.encode("utf-8"), "text/html; charset=utf-8",
                        [("Cache-Control", "no-store")])
        elif name == "echo-cookie":
            self.answer(200, self.headers.get("Cookie", "").encode("ascii", "replace"))
        elif name == "goto":
            time.sleep(int(query.get("ms", ["0"])[0]) / 1000.0)
            self.send_response(302)
            self.send_header("Location", query.get("to", [""])[0])
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif name == "attachment":
            self.attachment(query, n)
        elif name == "authority":
            self.answer(200, authority, "application/x-pem-file")
        elif name == "peer":
            self.answer(200, str(self.client_address[1]).encode("ascii"))
        elif self.fault(name, query):
            pass
        else:
            self.answer(404, b"not found")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def untrusted_server():
    global authority
    folder = tempfile.mkdtemp(prefix="orvanekf-contract-tls-")
    try:
        subprocess.run([str(MAKE_CA), folder], check=True)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(f"{folder}/server.pem", f"{folder}/server-key.pem")
        authority = pathlib.Path(f"{folder}/ca.pem").read_bytes()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    server = Server(("127.0.0.1", 0), Handler)
    # The handshake happens in each request's own thread, so a client that refuses the
    # certificate holds up nobody.
    server.socket = context.wrap_socket(server.socket, server_side=True,
                                        do_handshake_on_connect=False)
    return server


def announce(port, tls_port):
    """Tells the harness both ports in one write, then lets go of standard output.

    With PYTHONUNBUFFERED set, print() writes each of its pieces on its own; a harness that
    had read the first number and closed the pipe then made the next piece fail with a broken
    pipe, and the server died. One write puts the whole line in the pipe at once, and since
    nothing is written after it, the harness may close its end whenever it likes.
    """
    os.write(sys.stdout.fileno(), f"{port} {tls_port}\n".encode("ascii"))
    devnull = os.open(os.devnull, os.O_WRONLY)
    os.dup2(devnull, sys.stdout.fileno())
    os.close(devnull)


def main():
    server = Server(("127.0.0.1", 0), Handler)
    tls = untrusted_server()
    threading.Thread(target=tls.serve_forever, daemon=True).start()
    announce(server.server_address[1], tls.server_address[1])
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
