"""The stand-in help desk of a run, its request log, and a visitor who writes to the agents.

The help desk prints the demo agent's password (first start only) and then the address it
listens on; it logs one line per request on its standard error, which is how the tests see what
the client's browsers and poll asked for.
"""

import html
import http.cookiejar
import re
import select
import ssl
import subprocess
import threading
import time
import urllib.error
import urllib.parse
import urllib.request
from dataclasses import dataclass

from orvanekf_test import processes
from orvanekf_test.waiting import PATIENCE_SECONDS, wait_for

START_SECONDS = PATIENCE_SECONDS
PASSWORD_LINE = re.compile(r"^demo agent: (\S+) / (\S+)$")
LISTENING_LINE = re.compile(r"^listening on (https?://\S+)$")
# A line of the request log: the body bytes, then the bytes sent on the wire for the whole
# response (sent=) and the number of the TCP connection the request came on (conn=).
REQUEST_LINE = re.compile(r"^(?P<method>[A-Z]+) (?P<path>\S+) (?P<status>\d{3}) (?P<size>\d+)"
                          r"(?: sent=(?P<sent>\d+))?(?: conn=(?P<conn>\d+))?")
# The pages the client asks for, as the log shows them (a query's parameters without their
# values), and what the titles of the agent's pages hold.
LOGIN_PAGE = "/Lumrek/kflogin.asp"
MAIN_PAGE = "/Lumrek/main.asp"
POLL = "/Lumrek/l.asp?jsuserid="
ADMIN_MARKER = "客服-管理端"  # the management page's title, before the agent's name
MAIN_TITLE = "客服工作台"  # the main page's title, before the agent's name


@dataclass(frozen=True)
class Request:
    method: str
    path: str  # with the names of the query parameters, without their values
    status: int
    size: int  # body bytes sent
    sent: int = 0  # response bytes on the wire
    conn: int = 0
    seen: float = 0.0  # time.monotonic() when the line was read


def parse_request(line, seen=0.0):
    """The request of one line of the help desk's log, or None for any other line."""
    match = REQUEST_LINE.match(line)
    if not match:
        return None
    return Request(match["method"], match["path"], int(match["status"]), int(match["size"]),
                   int(match["sent"] or 0), int(match["conn"] or 0), seen)


class HelpDesk:
    def __init__(self, binary, data, log_path, *, port, env=None, tls=None, listen="127.0.0.1"):
        """tls: (certificate, key) to serve HTTPS; None for plain HTTP. listen: the address."""
        self.agent = None  # (name, password), when this start created the demo agent
        self.base = None  # http://127.0.0.1:PORT/Lumrek/ (https:// with tls)
        self._requests = []
        self._lock = threading.Lock()
        self._log = open(log_path, "w", encoding="utf-8")
        tls_options = [] if tls is None else ["--tls-cert", str(tls[0]), "--tls-key", str(tls[1])]
        self._process = processes.spawn(
            [str(binary), "--listen", listen, "--port", str(port), "--data", str(data),
             *tls_options],
            env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            # Unbuffered, so that a line read never takes the next one with it, which would
            # hide that one from the select() of the next read.
            bufsize=0)
        self._errors = threading.Thread(target=self._read_log, daemon=True)
        self._errors.start()
        try:
            self._read_greeting()
        except BaseException:
            self.stop()
            raise

    def _read_greeting(self):
        deadline = time.monotonic() + START_SECONDS
        while (left := deadline - time.monotonic()) > 0:
            if not select.select([self._process.stdout], [], [], left)[0]:
                break
            raw = self._process.stdout.readline()
            if not raw:
                break
            line = raw.decode("utf-8").strip()
            if match := PASSWORD_LINE.match(line):
                self.agent = (match.group(1), match.group(2))
            elif match := LISTENING_LINE.match(line):
                self.base = match.group(1)
                return
        raise RuntimeError(f"the help desk did not start (exit status {self._process.poll()})")

    def _read_log(self):
        for raw in self._process.stderr:
            line = raw.decode("utf-8", "replace").rstrip("\n")
            self._log.write(line + "\n")
            self._log.flush()
            if request := parse_request(line, time.monotonic()):
                with self._lock:
                    self._requests.append(request)

    def address(self, page):
        return self.base + page

    def mark(self):
        """A point in the log; requests() and wait_for_request() can look only after it."""
        with self._lock:
            return len(self._requests)

    def requests(self, since=0):
        with self._lock:
            return list(self._requests[since:])

    def wait_for_request(self, what, matches, since=0, seconds=PATIENCE_SECONDS):
        """Waits for a logged request that matches and returns it."""
        return wait_for(what, lambda: next(
            (request for request in self.requests(since) if matches(request)), None), seconds)

    def stop(self):
        """Stops the server with SIGTERM and returns its exit status."""
        processes.stop(self._process)
        self._errors.join(5)
        self._log.close()
        return self._process.returncode


class _KeepRedirects(urllib.request.HTTPRedirectHandler):
    """Lets a 303 through as the answer, so that the caller sees the status the form got."""

    def redirect_request(self, *args, **kwargs):
        return None


class Browser:
    """A browser's side of the help desk, with a cookie jar of its own."""

    def __init__(self, base, cafile=None):
        """base: the help desk's address, http://HOST:PORT/Lumrek/ or https://...;
        cafile: the authority to trust for a help desk on HTTPS."""
        self.base = base
        # No proxy from the environment: the help desk is on this machine's loopback.
        handlers = [urllib.request.ProxyHandler({}),
                    urllib.request.HTTPCookieProcessor(http.cookiejar.CookieJar()),
                    _KeepRedirects()]
        if cafile is not None:
            handlers.append(urllib.request.HTTPSHandler(
                context=ssl.create_default_context(cafile=str(cafile))))
        self._opener = urllib.request.build_opener(*handlers)

    def open(self, page, form=None):
        """GETs the page, or POSTs the form to it; returns the status and the page's text."""
        body = None if form is None else urllib.parse.urlencode(form).encode()
        try:
            with self._opener.open(self.base + page, body, timeout=10) as answer:
                return answer.status, answer.read().decode("utf-8")
        except urllib.error.HTTPError as answer:
            return answer.code, answer.read().decode("utf-8", "replace")


def form_token(page):
    """The value of the page's form token, or None when the page has no form."""
    token = re.search(r'name="csrf" value="([^"]*)"', page)
    return None if token is None else html.unescape(token.group(1))


class Visitor:
    """A visitor of the help desk's chat page, with a cookie jar of its own."""

    def __init__(self, helpdesk, name, cafile=None):
        """cafile: the authority to trust for a help desk on HTTPS."""
        self.name = name
        self._browser = Browser(helpdesk.base, cafile)

    def _open(self, data=None):
        return self._browser.open("chat.asp", data)

    def conversation(self):
        """The chat page's text, as the visitor reads it."""
        status, page = self._open()
        if status != 200:
            raise AssertionError(f"the chat page answered {status}")
        return html.unescape(page)

    def write(self, message):
        """Sends a message the way the chat page's form does (GET for its token, then POST)
        and returns the status of the POST: 303 when the help desk took it."""
        status, page = self._open()
        if status != 200:
            raise AssertionError(f"the chat page answered {status}")
        token = form_token(page)
        if token is None:
            raise AssertionError("the chat page has no form token")
        status, _ = self._open({"name": self.name, "message": message, "csrf": token})
        return status


def page_title(address):
    """The title of a page as a browser would show it."""
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
    with opener.open(address, timeout=10) as answer:
        page = answer.read().decode("utf-8")
    match = re.search(r"<title>(.*?)</title>", page, re.S)
    return html.unescape(match.group(1).strip()) if match else ""
