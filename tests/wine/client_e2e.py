#!/usr/bin/env python3
"""End-to-end tests of Orvanekf.exe under Wine, against a small help desk on loopback.

    client_e2e.py --prefix BASE --client EXE --probe PROBE --host HOST[:PORT] CASE

Each case runs in a Wine session of its own (orvanekf_test.wine_session) with a fresh copy of the
release folder. The probe (probe/WindowProbe.cpp) runs in the same desktop and watches the
client's windows from outside or sends them messages; the help desk logs every request.

Wine's own browser renders no page on Debian (there is no HTML engine for it), so with it the
login cannot complete; its requests still go out through WinINet, which is how the cases before
the login see the address the client took from its settings file, and whether WinINet accepted
a help desk's certificate. The standin-* cases embed the tests' stand-in for the control
(tests/wine/standin), which loads the pages with WinINet and shows their titles, so the login
completes and the steps after it run here too.
"""
import argparse
import getpass
import http.server
import os
import pathlib
import re
import shutil
import socket
import ssl
import sys
import threading
import time

from orvanekf_test import sound, trust, wine_session
from orvanekf_test.machine import machine_lock
from orvanekf_test.checks import Failure, check
from orvanekf_test.client import CONSOLE_CAPTION, LOGIN_CAPTION, TWIPS_PER_PIXEL
from orvanekf_test import wine_registry
from orvanekf_test.waiting import PATIENCE_SECONDS, eventually
from orvanekf_test.window_probe import (WINDOW_CLASS, WM_CLOSE, WM_ENDSESSION, WM_KEYDOWN,
                                        WM_QUERYENDSESSION, Watch, parse_window)

WM_MOUSEMOVE = 0x0200
WM_LBUTTONDBLCLK = 0x0203
WM_RBUTTONDOWN = 0x0204
# The text of the balloon that the client shows when the help desk has signed the agent out.
SIGNED_OUT_BALLOON = "来访提醒已暂停，请在登录窗口重新登录。"
# The end of the balloon's text when the help desk has stopped answering.
OUT_OF_CONTACT_BALLOON = "no alerts until the help desk answers."
# The system's class of a popup menu's window.
POPUP_MENU_CLASS = "#32768"
VK_E = 0x45
VK_S = 0x53
WM_SYSCOMMAND = 0x0112
SC_MINIMIZE = 0xF020
# What the shell reports of a balloon, in place of the mouse message of the tray callback.
NIN_BALLOONSHOW = 0x0402
NIN_BALLOONHIDE = 0x0403
NIN_BALLOONTIMEOUT = 0x0404
NIN_BALLOONUSERCLICK = 0x0405
VK_TAB = 0x09
VK_RETURN = 0x0D
VK_C = 0x43
VK_F5 = 0x74
VK_R = 0x52


# --- the help desk ---------------------------------------------------------------------------

class HelpDesk:
    """The pages the client asks for before the login, on the host the client was built for."""

    PAGES = {
        "/Lumrek/kflogin.asp": "<html><head><title>Orvane 登录</title></head>"
                               "<body><form>login</form></body></html>",
        # Where the login form leads once the agent is signed in: its title marks the login.
        "/Lumrek/manage.asp": "<html><head><title>客服-管理端 agent</title></head>"
                              "<body>manage</body></html>",
        "/Lumrek/main.asp": "<html><head><title>Orvane main</title></head>"
                            "<body>main</body></html>",
        # A chat that the console opens in a window of its own.
        "/Lumrek/chat.asp": "<html><head><title>会话 chat 12</title></head>"
                            "<body>chat</body></html>",
        # A visitor's page, which the console opens with window.open and a size.
        "/Lumrek/visitor.asp": "<html><head><title>访客 visitor 7</title></head>"
                               "<body>visitor</body></html>",
    }
    # The login form's target: it signs the agent in with a session cookie and sends the
    # browser on to the manager's page.
    LOGIN = "/Lumrek/login.asp"
    SESSION_COOKIE = "ASPSESSIONID=agent7"
    POLL = "/Lumrek/l.asp"

    def __init__(self, host, tls=None):
        """tls: (certificate, key) to serve HTTPS; None for plain HTTP."""
        name, _, port = host.partition(":")
        self.port = int(port) if port else 80
        self.tls = tls
        # "localhost" may resolve to either loopback address; the help desk answers on both.
        addresses = ["127.0.0.1"]
        if name != "127.0.0.1" and socket.has_ipv6:
            addresses.append("::1")
        self.requests = []
        # (path, Cookie header, time) of every request, for the session and the poll's pace.
        self.log = []
        # What the poll gets: its status and its body (a visitor waiting is a longer body).
        self.poll_status = 200
        self.poll_body = b""
        self.stopped = False
        self.servers = []
        for address in addresses:
            try:
                self.servers.append(self._serve(address))
            except OSError as error:
                if address == "127.0.0.1":
                    raise wine_session.SkipTest(
                        "the help desk cannot listen on %s:%d (%s)" % (address, self.port, error))

    def _serve(self, address):
        desk = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_GET(self):
                if desk.stopped:
                    # A connection kept alive from before the stop ends without an answer.
                    self.close_connection = True
                    return
                desk.requests.append(self.path)
                desk.log.append((self.path, self.headers.get("Cookie", ""), time.monotonic()))
                path = self.path.split("?")[0]
                if path == desk.LOGIN:
                    self.send_response(302)
                    self.send_header("Set-Cookie", desk.SESSION_COOKIE + "; Path=/; HttpOnly")
                    self.send_header("Location", "/Lumrek/manage.asp")
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                status, body = 200, desk.PAGES.get(path, "").encode("utf-8")
                if path == desk.POLL:
                    status, body = desk.poll_status, desk.poll_body
                self.send_response(status)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)



        class Server(http.server.ThreadingHTTPServer):
            address_family = socket.AF_INET6 if ":" in address else socket.AF_INET
            daemon_threads = True

        server = Server((address, self.port), Handler)
        if self.tls is not None:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(*map(str, self.tls))
            # The handshake happens in the request's own thread, so a client that refuses the
            # certificate holds up nobody.
            server.socket = context.wrap_socket(server.socket, server_side=True,
                                                do_handshake_on_connect=False)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        return server

    def stop(self):
        """The help desk stops: nothing answers any more, on old connections or new ones."""
        self.stopped = True
        self.close()

    def close(self):
        for server in self.servers:
            server.shutdown()
            server.server_close()


# --- the cases -------------------------------------------------------------------------------

class Case:
    def __init__(self, args, session):
        self.args = args
        self.session = session
        self.release = os.path.join(session.folder, "Orvanekf")
        os.makedirs(self.release)
        source = os.path.dirname(os.path.abspath(args.client))
        for name in ("Orvanekf.exe", "msg.wav", "exit.jpg"):
            shutil.copy2(os.path.join(source, name), self.release)
        self.exe = os.path.join(self.release, "Orvanekf.exe")
        self.ini = os.path.join(self.release, "Orvanekf.ini")

    def write_ini(self, left, top):
        with open(self.ini, "w", newline="\r\n") as ini:
            ini.write("[Position]\nLeft=%s\nTop=%s\n" % (left, top))

    def ini_text(self):
        with open(self.ini, "rb") as ini:
            return ini.read()

    def start_client(self, *args, extra_env=None):
        return self.session.start(self.exe, *args, extra_env=extra_env)

    def probe(self, *args):
        status = self.session.run(self.args.probe, *args, timeout=60)
        check(status == 0, "the probe failed: %s" % " ".join(args))

    def close_client(self, client):
        self.probe("post", WINDOW_CLASS, str(WM_CLOSE), "0", "0")
        check(self.ended(client), "the close did not end the client")

    def ended(self, client, timeout=30):
        try:
            client.wait(timeout=timeout)
            return True
        except Exception:
            return False


def case_login_window(case, desk):
    """At the stored position, topmost, with its caption, and the login page requested."""
    case.write_ini(1500, 900)
    stored = case.ini_text()
    watch = Watch(case.session, case.args.probe)
    client = case.start_client()
    shown = watch.first_visible()
    check(shown["caption"] == LOGIN_CAPTION, "caption when shown: %r" % shown["caption"])
    check((shown["x"], shown["y"]) == ("100", "60"),
          "shown at %s,%s instead of the stored 100,60" % (shown["x"], shown["y"]))
    check(shown["topmost"] == "1", "the login window is not topmost")
    check(shown["client"] == "%dx%d" % (4860 // TWIPS_PER_PIXEL, 3360 // TWIPS_PER_PIXEL),
          "client area %s" % shown["client"])
    check(shown["maximizebox"] == "0" and shown["minimizebox"] == "1" and
          shown["thickframe"] == "0", "not a fixed window with a minimise box: %s" % shown)
    check(eventually(lambda: "/Lumrek/kflogin.asp" in desk.requests, 30),
          "the login page was not requested: %s" % desk.requests)
    # The login watch copies the browser's title into the caption once a second; Wine's
    # browser shows no page, so the title it copies is empty.
    check(eventually(lambda: watch.latest(shown["hwnd"])["caption"] == "", 10),
          "the login watch did not take over the caption: %r"
          % watch.latest(shown["hwnd"])["caption"])
    check(client.poll() is None, "the client ended by itself")
    check(case.ini_text() == stored, "the settings file changed while the client ran")


def case_second_copy(case, desk):
    """A second copy ends at once and shows nothing; the first one goes on."""
    watch = Watch(case.session, case.args.probe)
    first = case.start_client()
    shown = watch.first_visible()
    second = case.start_client("logoff")
    check(case.ended(second), "the second copy did not end")
    check(second.returncode == 0, "the second copy ended with %s" % second.returncode)
    time.sleep(1)
    handles = {w["hwnd"] for w in watch.windows()}
    check(handles == {shown["hwnd"]}, "the second copy made windows: %s" % handles)
    check(first.poll() is None, "the first copy ended")
    check(not os.path.exists(case.ini), "a settings file was written")


def case_second_start(case, desk):
    """A second start brings the running copy's login window back from the taskbar, in front,
    and ends; the running copy opens nothing else."""
    watch = Watch(case.session, case.args.probe)
    first = case.start_client()
    shown = watch.first_visible()
    case.probe("post", WINDOW_CLASS, str(WM_SYSCOMMAND), str(SC_MINIMIZE), "0")
    check(eventually(lambda: watch.latest(shown["hwnd"])["iconic"] == "1", 20),
          "the login window was not minimised: %s" % watch.latest(shown["hwnd"]))
    second = case.start_client()
    check(case.ended(second), "the second copy did not end")
    check(second.returncode == 0, "the second copy ended with %s" % second.returncode)

    def back():
        latest = watch.latest(shown["hwnd"])
        return (latest["iconic"], latest["visible"], latest["foreground"]) == ("0", "1", "1")

    check(eventually(back, 20),
          "the running copy's login window did not come back in front: %s"
          % watch.latest(shown["hwnd"]))
    check(watch.latest(shown["hwnd"])["topmost"] == "1", "the login window is no longer topmost")
    handles = {w["hwnd"] for w in watch.windows()}
    check(handles == {shown["hwnd"]}, "windows other than the login window: %s" % handles)
    check(first.poll() is None, "the first copy ended")


def case_balloon_click(case, desk):
    """The shell's report of a click on the balloon opens the console on the main page, as a
    double click on the tray icon does; its other reports of the balloon open nothing.

    Without a login there is no alert and so no balloon of the client's own: the probe sends
    the report as the shell sends it, through the icon's callback to the login window."""
    watch = Watch(case.session, case.args.probe)
    client = case.start_client()
    shown = watch.first_visible()
    for report in (NIN_BALLOONSHOW, NIN_BALLOONHIDE, NIN_BALLOONTIMEOUT):
        case.probe("post", WINDOW_CLASS, str(WM_MOUSEMOVE), "1", str(report))
    time.sleep(2)
    check({w["hwnd"] for w in watch.windows()} == {shown["hwnd"]},
          "a report other than the click opened a window: %s" % watch.windows())
    check("/Lumrek/main.asp" not in desk.requests, "the main page was asked for too early")

    case.probe("post", WINDOW_CLASS, str(WM_MOUSEMOVE), "1", str(NIN_BALLOONUSERCLICK))

    def console():
        return [w for w in watch.windows()
                if w["caption"] == CONSOLE_CAPTION and w["visible"] == "1"]

    check(eventually(console, 30), "the console did not open: %s" % watch.windows())
    check(eventually(lambda: "/Lumrek/main.asp" in desk.requests, 30),
          "the console did not ask for the main page: %s" % desk.requests)
    check(client.poll() is None, "the client ended")


def case_query_end_session(case, desk):
    """The end of the Windows session ends the client at once, with nothing written."""
    case.write_ini(3000, 1500)
    stored = case.ini_text()
    stamp = os.stat(case.ini).st_mtime_ns
    watch = Watch(case.session, case.args.probe)
    client = case.start_client()
    watch.first_visible()
    # A session that goes on is no reason to end.
    case.probe("post", WINDOW_CLASS, str(WM_ENDSESSION), "0", "0")
    time.sleep(1.5)
    check(client.poll() is None, "WM_ENDSESSION with wParam 0 ended the client")
    case.probe("send", WINDOW_CLASS, str(WM_QUERYENDSESSION), "0", "0")
    check(case.ended(client), "WM_QUERYENDSESSION did not end the client")
    check(case.ini_text() == stored and os.stat(case.ini).st_mtime_ns == stamp,
          "the settings file was written at the end of the session")


def case_support_log(case, desk):
    """The support log lands in the user's local application data folder: the platform's line,
    the start with the built-in address, the end of the session."""
    watch = Watch(case.session, case.args.probe)
    client = case.start_client()
    watch.first_visible()
    case.probe("send", WINDOW_CLASS, str(WM_QUERYENDSESSION), "0", "0")
    check(case.ended(client), "WM_QUERYENDSESSION did not end the client")
    drive = os.path.join(case.session.prefix, "drive_c")
    log = os.path.join(drive, "users", getpass.getuser(), "AppData", "Local", "Orvanekf",
                       "Orvanekf.log")
    if not os.path.isfile(log):
        found = [os.path.join(folder, name) for folder, _, names in os.walk(drive)
                 for name in names if name.lower().startswith("orvanekf.log")]
        raise Failure("no log at %s; logs found: %s" % (log, found or "none"))
    with open(log, "rb") as file:
        lines = file.read().decode("utf-8").splitlines()
    stamp = r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d [+-]\d\d:\d\d "
    address = "http://%s/Lumrek/" % case.args.host
    check(len(lines) >= 3, "the log: %r" % lines)
    check(re.fullmatch(stamp + r"platform: Windows \d+\.\d+\.\d+", lines[0]),
          "the platform's line: %r" % lines[0])
    check(re.fullmatch(stamp + r"start: Orvanekf [\d.]+, help desk " + re.escape(address) +
                       r" \(built in\)", lines[1]), "the start line: %r" % lines[1])
    check(re.fullmatch(stamp + r"end \(the session ends\)", lines[-1]),
          "the last line: %r" % lines[-1])
    check(not any(name.lower().endswith(".log") for name in os.listdir(case.release)),
          "a log beside the client: %r" % os.listdir(case.release))


def case_close_before_login(case, desk):
    """A close before the login ends the client and saves the window's position."""
    watch = Watch(case.session, case.args.probe)
    client = case.start_client()
    shown = watch.first_visible()
    check((shown["x"], shown["y"]) == ("0", "0"),
          "without a settings file the window is at %s,%s" % (shown["x"], shown["y"]))
    check(not os.path.exists(case.ini), "start-up created the settings file")
    case.probe("move", WINDOW_CLASS, "200", "150")
    check(eventually(
        lambda: (watch.latest(shown["hwnd"])["x"], watch.latest(shown["hwnd"])["y"]) ==
        ("200", "150"), 10), "the window did not move")
    case.probe("post", WINDOW_CLASS, str(WM_CLOSE), "0", "0")
    check(case.ended(client), "the close did not end the client")
    text = case.ini_text().decode("ascii")
    lines = [line.strip() for line in text.splitlines() if line.strip()]
    check(lines == ["[Position]", "Left=3000", "Top=2250"], "settings file: %r" % text)


def case_logoff(case, desk):
    """"logoff" on the command line opens no window and ends; in this test's own prefix."""
    watch = Watch(case.session, case.args.probe)
    client = case.start_client("logoff")
    check(case.ended(client, timeout=60), "the power action did not end the program")
    time.sleep(1)
    check(watch.windows() == [], "the power action made windows: %s" % watch.windows())
    check(not os.path.exists(case.ini), "the power action wrote a settings file")
    check(desk.requests == [], "the power action sent requests: %s" % desk.requests)
    # The log-off reached the session: the system asked every program, the probe too, whether
    # the session may end. Wine sends that question from its own process, so it can reach the
    # probe after the client has already gone.
    asked = eventually(lambda: "queryendsession" in watch.lines(), 30)
    check(asked, "the session was not asked to end: %s" % watch.lines())


def case_browser_mode(case, desk):
    """The modern mode where the user has no value yet; a value that is there stands. The
    client starts either way."""
    session = case.session
    modern = ("REG_DWORD", hex(wine_registry.MODERN_MODE))
    rows = [
        # A new user's profile has no emulation key at all: the client makes it.
        ("no key", "no key", modern),
        ("no value", None, modern),
        ("another mode", ("REG_DWORD", "10001"), ("REG_DWORD", hex(10001))),
        ("the same mode", ("REG_DWORD", str(wine_registry.MODERN_MODE)), modern),
        ("a text value", ("REG_SZ", "10001"), ("REG_SZ", "10001")),
    ]
    for number, (what, before, after) in enumerate(rows):
        if before == "no key":
            wine_registry.delete_key(session, wine_registry.EMULATION_KEY)
            check(not wine_registry.key_exists(session, wine_registry.EMULATION_KEY),
                  "%s: the emulation key is still there" % what)
        else:
            wine_registry.set_browser_mode(session, before)
        watch = Watch(session, case.args.probe, "watch-%d.txt" % number)
        requests = len(desk.requests)
        client = case.start_client()
        shown = watch.first_visible()
        check(shown["caption"] == LOGIN_CAPTION, "%s: caption %r" % (what, shown["caption"]))
        check(eventually(lambda: "/Lumrek/kflogin.asp" in desk.requests[requests:], 30),
              "%s: the login page was not requested" % what)
        mode = wine_registry.browser_mode(session)
        check(mode == after, "%s: the value is %r, not %r" % (what, mode, after))
        case.close_client(client)
        print("%s: %s %s, and the client started" % (what, *after))


def case_keys(case, desk):
    """The shown login window gives the keyboard focus to its browser; keystrokes there reach
    the control's TranslateAccelerator in the message loop; keystrokes for the form's own
    window do not."""
    watch = Watch(case.session, case.args.probe)
    # Wine's browser notes each call of its TranslateAccelerator in its debug channel.
    client = case.start_client(extra_env={"WINEDEBUG": "-all,+ieframe"})
    watch.first_visible()
    check(eventually(lambda: "/Lumrek/kflogin.asp" in desk.requests, 30),
          "the login page was not requested")

    def translated():
        with open(case.session.log, "rb") as log:
            return log.read().count(b"InPlaceActiveObject_TranslateAccelerator")

    case.probe("post", WINDOW_CLASS, str(WM_KEYDOWN), str(VK_TAB), "0")
    time.sleep(1.5)
    check(translated() == 0, "a keystroke for the form went to the browser")
    keys = (VK_TAB, VK_RETURN, VK_C)
    for key in keys:
        case.probe("key", WINDOW_CLASS, str(key))
    # Each key's press and release at least (a character that the press makes, too).
    check(eventually(lambda: translated() >= 2 * len(keys), 10),
          "the browser's TranslateAccelerator saw %d messages for %d keys" %
          (translated(), len(keys)))
    check(client.poll() is None, "the client ended")


def settings_address(case, address):
    with open(case.ini, "w", newline="\r\n") as ini:
        ini.write("[Server]\nAddress=%s\n" % address)


def login_page_at(desk, case, address, seconds=PATIENCE_SECONDS):
    """Starts the client with the address in its settings file; true when the desk got the
    login page's request. The wait for a request that must come is the tests' patience: on a
    busy machine Wine's start and the TLS handshake took longer than 30 s."""
    settings_address(case, address)
    client = case.start_client()
    reached = eventually(lambda: "/Lumrek/kflogin.asp" in desk.requests, seconds)
    check(client.poll() is None, "the client ended by itself")
    return client, reached


def free_port():
    """A loopback port that nothing listens on now: these cases share the machine's network
    with whatever else runs, so their help desks take no fixed port."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def case_settings_address(case, desk):
    """The help desk named in the settings file gets the requests, not the built-in one."""
    port = free_port()
    other = HelpDesk("127.0.0.1:%d" % port)
    try:
        client, reached = login_page_at(other, case, "127.0.0.1:%d" % port)
        check(reached, "the login page was not requested at the settings file's address: %s"
              % other.requests)
        time.sleep(2)
        check(desk.requests == [], "the built-in help desk was asked: %s" % desk.requests)
        client.kill()
    finally:
        other.close()


def case_https_address(case, desk):
    """HTTPS through WinINet: a certificate that the test authority vouches for (trusted only
    in this test's mount namespace, trust.py) is accepted; one from an authority nobody trusts
    is refused and nothing reaches that help desk."""
    folder = trust.folder()
    trusted_port, stranger_port = free_port(), free_port()
    trusted = HelpDesk("localhost:%d" % trusted_port,
                       tls=(folder / "trusted" / "server.pem", folder / "trusted" / "server-key.pem"))
    stranger = HelpDesk("127.0.0.1:%d" % stranger_port,
                        tls=(folder / "stranger" / "server.pem",
                             folder / "stranger" / "server-key.pem"))
    try:
        client, reached = login_page_at(trusted, case,
                                        "https://localhost:%d/Lumrek/" % trusted_port)
        check(reached, "the login page was not requested over HTTPS: %s" % trusted.requests)
        client.kill()
        client.wait(timeout=30)
        client, reached = login_page_at(stranger, case,
                                        "https://127.0.0.1:%d/Lumrek/" % stranger_port, 10)
        check(not reached and stranger.requests == [],
              "a request got through a certificate nobody vouches for: %s" % stranger.requests)
        client.kill()
    finally:
        trusted.close()
        stranger.close()


# --- through the stand-in browser control ---------------------------------------------------

class StandInCase:
    """A case whose client embeds the tests' stand-in for the WebBrowser control
    (tests/wine/standin), which loads the help desk's pages with WinINet and shows their titles,
    so the login completes under Wine. The test plays the agent through the stand-in's pipe."""

    def __init__(self, case, desk):
        self.case = case
        self.desk = desk
        self.journal = wine_session.use_standin_browser(case.session, case.args.standin)
        self.watch = Watch(case.session, case.args.probe)

    def journal_lines(self):
        try:
            with open(self.journal, encoding="utf-8") as journal:
                return journal.read().splitlines()
        except FileNotFoundError:
            return []

    def tell(self, control, line):
        self.case.probe("standin", WINDOW_CLASS, "%d %s" % (control, line))

    def windows_titled(self, caption, visible="1"):
        """The windows that exist now with that caption, each in its latest state."""
        latest = {}
        for line in self.watch.lines():
            if line.startswith("window "):
                window = parse_window(line)
                latest[window["hwnd"]] = window
            elif line.startswith("gone hwnd="):
                latest.pop(line.split("=", 1)[1], None)
        return [w for w in latest.values() if w["caption"] == caption and w["visible"] == visible]

    def polls(self):
        return [entry for entry in self.desk.log if entry[0].startswith(self.desk.POLL)]

    def log_in(self):
        """Starts the client and signs the agent in from the login page; returns the client
        and the login window's handle once the console is up. The login page's browser is the
        stand-in's control 1, the console's control 2."""
        client = self.case.start_client()
        shown = self.watch.first_visible()
        check(eventually(lambda: any(line.startswith("1 loaded ") and "kflogin.asp" in line
                                     for line in self.journal_lines()), 30),
              "the stand-in did not show the login page: %s" % self.journal_lines())
        check(self.watch.latest(shown["hwnd"])["visible"] == "1", "the login window hid early")
        # The agent sends the login form; its answer leads the page on by itself.
        self.tell(1, "script http://%s%s" % (self.case.args.host, self.desk.LOGIN))
        check(eventually(lambda: self.watch.latest(shown["hwnd"])["visible"] == "0", 30),
              "the login window stayed after the login: %s" % self.watch.latest(shown["hwnd"]))
        check(eventually(lambda: self.windows_titled(CONSOLE_CAPTION), 30),
              "the console did not open: %s" % self.watch.windows())
        return client, shown["hwnd"]


def case_standin_login(case, desk):
    """The login detected from the page's title: the login window hides, the console opens on
    the main page, and the poll goes out every 3 s with the session's cookie."""
    standin = StandInCase(case, desk)
    client, _ = standin.log_in()
    check(eventually(lambda: any(path.startswith("/Lumrek/main.asp") and
                                 desk.SESSION_COOKIE in cookie
                                 for path, cookie, _ in desk.log), 30),
          "the console did not ask for the main page in the session: %s" % desk.log)
    check(eventually(lambda: len(standin.polls()) >= 4, 30),
          "the poll did not go out: %s" % desk.log)
    polls = standin.polls()
    for path, cookie, _ in polls:
        check(desk.SESSION_COOKIE in cookie, "a poll without the session: %r" % cookie)
    # The request and collect steps make a cycle of 3 s; a loaded machine stretches it, but
    # the cycle is never shorter and never twice as long.
    gaps = [later[2] - earlier[2] for earlier, later in zip(polls, polls[1:])]
    check(all(2.5 <= gap <= 6.0 for gap in gaps), "the poll's gaps: %s" % gaps)
    check(client.poll() is None, "the client ended")


def case_standin_console(case, desk):
    """Minimising the console hides it and the tray's double click brings it back; closing it
    ends that window, and the next double click makes the console anew on the main page; the
    tray menu's Show brings it back too, and its Exit ends the client and writes the position."""
    standin = StandInCase(case, desk)
    client, login = standin.log_in()
    console = standin.windows_titled(CONSOLE_CAPTION)[0]["hwnd"]
    case.probe("post", console, str(WM_SYSCOMMAND), str(SC_MINIMIZE), "0")
    check(eventually(lambda: not standin.windows_titled(CONSOLE_CAPTION), 20),
          "the minimised console is still shown: %s" % standin.watch.latest(console))
    # The tray icon's double click, as the shell reports it to the login window.
    case.probe("post", login, str(WM_MOUSEMOVE), "1", str(WM_LBUTTONDBLCLK))
    check(eventually(lambda: standin.windows_titled(CONSOLE_CAPTION), 20),
          "the double click did not bring the console back")
    main_pages = sum(1 for path in desk.requests if path.startswith("/Lumrek/main.asp"))
    case.probe("post", console, str(WM_CLOSE), "0", "0")
    # Closed, not only hidden: its window goes.
    check(eventually(lambda: not any(w["hwnd"] == console for visible in ("0", "1")
                                     for w in standin.windows_titled(CONSOLE_CAPTION, visible)),
                     20),
          "the closed console is still there: %s" % standin.watch.latest(console))
    check(client.poll() is None, "closing the console ended the client")
    case.probe("post", login, str(WM_MOUSEMOVE), "1", str(WM_LBUTTONDBLCLK))
    check(eventually(lambda: standin.windows_titled(CONSOLE_CAPTION), 20),
          "the double click did not open the console again")
    check(standin.windows_titled(CONSOLE_CAPTION)[0]["hwnd"] != console,
          "the console after the close is the same window")
    check(eventually(lambda: sum(1 for path in desk.requests
                                 if path.startswith("/Lumrek/main.asp")) > main_pages, 30),
          "the console did not load the main page again: %s" % desk.requests)

    # The tray's menu: Show brings the hidden console back, Exit ends the client and writes
    # the login window's position.
    console = standin.windows_titled(CONSOLE_CAPTION)[0]["hwnd"]
    case.probe("post", console, str(WM_SYSCOMMAND), str(SC_MINIMIZE), "0")
    check(eventually(lambda: not standin.windows_titled(CONSOLE_CAPTION), 20),
          "the minimised console is still shown")
    choose_from_tray_menu(case, login, VK_S)
    check(eventually(lambda: standin.windows_titled(CONSOLE_CAPTION), 20),
          "the menu's Show did not bring the console back")
    choose_from_tray_menu(case, login, VK_E)
    check(case.ended(client), "the menu's Exit did not end the client")
    text = case.ini_text().decode("ascii")
    lines = [line.strip() for line in text.splitlines() if line.strip()]
    check(lines == ["[Position]", "Left=0", "Top=0"], "settings file: %r" % text)


def support_log_lines(case):
    log = os.path.join(case.session.prefix, "drive_c", "users", getpass.getuser(), "AppData",
                       "Local", "Orvanekf", "Orvanekf.log")
    try:
        with open(log, "rb") as file:
            return file.read().decode("utf-8").splitlines()
    except FileNotFoundError:
        return []


def case_standin_links(case, desk):
    """The agent's clicks in the console: a help desk link with a target opens a page window of
    the client's own, captioned with the page's title, in the session; another site's link goes
    to the desktop's browser (ShellExecute, which Wine hands to the Linux desktop's handler) and
    the console stays on its page; a file: link opens nothing and is written to the support
    log."""
    opened = wine_session.use_desktop_stand_ins(case.session)
    standin = StandInCase(case, desk)
    client, _ = standin.log_in()
    check(eventually(lambda: any(line.startswith("2 loaded ") and "main.asp" in line
                                 for line in standin.journal_lines()), 30),
          "the console did not show the main page: %s" % standin.journal_lines())
    base = "http://%s/Lumrek/" % case.args.host

    standin.tell(2, "click %schat.asp _blank" % base)
    check(eventually(lambda: standin.windows_titled("会话 chat 12"), 30),
          "no page window for the chat: %s" % standin.watch.windows())
    check(any(path.startswith("/Lumrek/chat.asp") and desk.SESSION_COOKIE in cookie
              for path, cookie, _ in desk.log),
          "the page window's request is outside the session: %s" % desk.log)
    check(standin.windows_titled(CONSOLE_CAPTION), "the console went with the page window")

    # window.open from a click with a size: the control tells the new window's browser the size
    # after the request, and the page window's client area takes it, its browser over all of it.
    standin.tell(2, "open %svisitor.asp click 420 380" % base)

    def sized():
        return [w for w in standin.windows_titled("访客 visitor 7")
                if (w["client"], w["browser"], w["page"]) == ("420x380",) * 3]

    check(eventually(sized, 30),
          "no page window of 420x380 for the visitor: %s" % standin.windows_titled("访客 visitor 7"))
    check(standin.windows_titled("会话 chat 12")[0]["client"] == "800x600",
          "the page window opened without a size is not 800x600: %s"
          % standin.windows_titled("会话 chat 12"))
    console = standin.windows_titled(CONSOLE_CAPTION)[0]
    check(console["client"] == "%dx%d" % (13560 // TWIPS_PER_PIXEL, 8400 // TWIPS_PER_PIXEL),
          "the console's size changed: %s" % console)

    def desktop():
        return opened.read_text().splitlines() if opened.exists() else []

    # Another origin on loopback: the stand-in handler only writes the address down.
    elsewhere = "http://127.0.0.2:9/orders/42"
    standin.tell(2, "click %s" % elsewhere)
    check(eventually(lambda: desktop() == [elsewhere], 30),
          "the other site did not go to the desktop: %s" % desktop())
    check(any(line == "2 BeforeNavigate2 %s cancel=1" % elsewhere
              for line in standin.journal_lines()),
          "the console did not stay on its page: %s" % standin.journal_lines())

    standin.tell(2, "click file:///C:/windows/win.ini")
    check(eventually(lambda: any("refused to open a link to file:" in line
                                 for line in support_log_lines(case)), 30),
          "no support-log line for the refused link: %s" % support_log_lines(case))
    refused = [line for line in support_log_lines(case) if "refused to open a link" in line]
    check(len(refused) == 1, "the refused link's lines: %s" % refused)
    check(desktop() == [elsewhere], "the refused link opened something: %s" % desktop())
    check(not any("navigate file:" in line or "loaded file:///C:/windows" in line
                  for line in standin.journal_lines()),
          "the refused link was loaded: %s" % standin.journal_lines())
    check(client.poll() is None, "the client ended")


def case_standin_failed_page(case, desk):
    """A console page that cannot load gives the client's own page in its place; its retry
    brings the page back once it loads, and then stops. On a page that loaded, F5 and Ctrl+R
    reload it (the control's own reload); on the client's own page for a failed one, they ask
    for the failed address again at once, not at the next retry. The keys are typed into the
    console as the keyboard types them, through the client's message loop."""
    standin = StandInCase(case, desk)
    client, _ = standin.log_in()
    main = "http://%s/Lumrek/main.asp" % case.args.host
    check(eventually(lambda: any(line.startswith("2 loaded " + main)
                                 for line in standin.journal_lines()), 30),
          "the console did not show the main page: %s" % standin.journal_lines())
    console = standin.windows_titled(CONSOLE_CAPTION)[0]["hwnd"]

    def main_requests(since=0):
        return [index for index, (path, _, _) in enumerate(desk.log)
                if index >= since and path.startswith("/Lumrek/main.asp")]

    keys = (("F5", "0x%x" % VK_F5), ("Ctrl+R", "ctrl+0x%x" % VK_R))
    for name, key in keys:
        refreshes = standin.journal_lines().count("2 refresh " + main)
        since = len(desk.log)
        case.probe("press", console, key)
        check(eventually(lambda: standin.journal_lines().count("2 refresh " + main) > refreshes
                         and main_requests(since), 30),
              "%s did not reload the page: %s" % (name, standin.journal_lines()[-6:]))

    own_page = "title=无法打开页面 - Page not available"
    for name, key in ((None, None),) + keys:
        # The agent follows a link to the main page, whose load fails (INET_E_CANNOT_CONNECT)
        # before any request goes out.
        shown = len(standin.journal_lines())
        standin.tell(2, "fail 0x800C0004")
        standin.tell(2, "click %s" % main)
        check(eventually(lambda: any(line.startswith("2 loaded ") and line.endswith(own_page)
                                     for line in standin.journal_lines()[shown:]), 30),
              "the client's own page did not come: %s" % standin.journal_lines()[shown:])
        failed = len(desk.log)
        shown = len(standin.journal_lines())
        if key is not None:
            case.probe("press", console, key)
            check(eventually(lambda: main_requests(failed), 30),
                  "%s did not ask for the page again: %s" % (name, desk.requests[-6:]))
            # The retry would come 10 s after the failure, past three polls of the poll's 3 s
            # cycle; the key's request comes before the next poll but one.
            polls = [path for path, _, _ in desk.log[failed:main_requests(failed)[0]]
                     if path.startswith(desk.POLL)]
            check(len(polls) <= 1, "%s asked for the page only after %d polls, as the retry "
                  "does" % (name, len(polls)))
        check(eventually(lambda: any(line.startswith("2 loaded " + main)
                                     for line in standin.journal_lines()[shown:]), 40),
              "the page did not come back: %s" % standin.journal_lines()[shown:])
        # The control's own reload would have fetched the client's own page again.
        check(not any(line.startswith("2 refresh ") for line in standin.journal_lines()[shown:]),
              "the key went to the control: %s" % standin.journal_lines()[shown:])
    # Once the page is back nothing asks for it again: past the next retry's time, counted by
    # the poll's 3 s cycle.
    mains = len(main_requests())
    polls = len(standin.polls())
    check(eventually(lambda: len(standin.polls()) >= polls + 5, 40), "the poll stopped")
    check(len(main_requests()) == mains,
          "the page was asked for again after it came back: %s" % desk.requests)
    check(client.poll() is None, "the client ended")


def choose_from_tray_menu(case, login, key):
    """Opens the tray icon's menu as a right click does and picks the item by its key."""
    case.probe("post", login, str(WM_MOUSEMOVE), "1", str(WM_RBUTTONDOWN))
    check(eventually(lambda: case.session.run(case.args.probe, "post", POPUP_MENU_CLASS,
                                              str(WM_KEYDOWN), str(key), "0") == 0, 20),
          "the tray's menu did not open")


class TrayWatch:
    """The probe watching the pixels of the taskbar's notification area."""

    def __init__(self, session, probe):
        self.file = os.path.join(session.folder, "tray.txt")
        session.start(probe, "tray", "120000", wine_session.windows_path(self.file))
        check(eventually(lambda: self.lines()[:1] == ["ready"], 40), "the tray probe did not start")

    def lines(self):
        try:
            with open(self.file, encoding="utf-8") as out:
                return out.read().splitlines()
        except FileNotFoundError:
            return []

    def changes(self):
        """(milliseconds, checksum) of each change of the area's picture."""
        return [(int(line.split()[1]), line.split()[2]) for line in self.lines()
                if line.startswith("tray ")]


def blinking(changes):
    """True when the latest changes go back and forth between two pictures every half second
    (what the probe sees of the icon's record swapped at each tick of the blink timer)."""
    if len(changes) < 6:
        return False
    last = changes[-6:]
    pictures = {picture for _, picture in last}
    gaps = [later[0] - earlier[0] for earlier, later in zip(last, last[1:])]
    return len(pictures) == 2 and all(350 <= gap <= 900 for gap in gaps)


def case_standin_alert(case, desk):
    """A visitor waiting: the tray icon swaps its picture every 500 ms and the chime plays
    (Wine's sound, recorded from the session's null sink); more visitors chime again; an empty
    answer ends the blinking."""
    case.session.start_sound()
    recording = sound.Recorder(case.session, pathlib.Path(case.session.folder) / "sound.raw")
    try:
        tray = TrayWatch(case.session, case.args.probe)
        standin = StandInCase(case, desk)
        client, _ = standin.log_in()
        check(eventually(lambda: standin.polls(), 30), "the poll did not go out")
        time.sleep(2)
        check(not blinking(tray.changes()), "the icon blinks with nobody waiting")
        check(recording.sounds() == [], "a sound with nobody waiting: %s" % recording.sounds())

        desk.poll_body = b"visitor 1"
        check(eventually(lambda: blinking(tray.changes()), 30),
              "the icon did not blink: %s" % tray.changes()[-8:])
        check(eventually(lambda: len(recording.sounds()) >= 1, 30), "the chime did not play")
        # A longer answer is one more visitor: the chime again.
        chimes = len(recording.sounds())
        desk.poll_body = b"visitor 1visitor 2"
        check(eventually(lambda: len(recording.sounds()) > chimes, 30),
              "more visitors did not chime again: %s" % recording.sounds())

        desk.poll_body = b""

        polls = len(standin.polls())
        check(eventually(lambda: len(standin.polls()) >= polls + 2, 30), "the poll stopped")
        before = len(tray.changes())
        time.sleep(2)
        check(len(tray.changes()) - before <= 1,
              "the icon goes on blinking after the visitors left: %s" % tray.changes()[-6:])
        check(client.poll() is None, "the client ended")
    finally:
        recording.stop()


def case_standin_out_of_contact(case, desk):
    """The help desk stopped: after its last answer the balloon says since when it has not
    answered and that the alerts wait for it."""
    tray = TrayWatch(case.session, case.args.probe)
    standin = StandInCase(case, desk)
    client, _ = standin.log_in()
    check(eventually(lambda: len(standin.polls()) >= 2, 30), "the poll did not go out")
    desk.stop()
    check(eventually(lambda: any(line.startswith("tips ") and OUT_OF_CONTACT_BALLOON in line
                                 for line in tray.lines()), 60),
          "no out-of-contact balloon: %s" % [l for l in tray.lines() if l.startswith("tips ")])
    check(client.poll() is None, "the client ended")


def case_standin_signed_out(case, desk):
    """A 401 to the poll brings the login window back on the login page, with the balloon
    that says the alerts stopped."""
    tray = TrayWatch(case.session, case.args.probe)
    standin = StandInCase(case, desk)
    client, login = standin.log_in()
    check(eventually(lambda: standin.polls(), 30), "the poll did not go out")
    logins = desk.requests.count("/Lumrek/kflogin.asp")
    desk.poll_status = 401
    check(eventually(lambda: standin.watch.latest(login)["visible"] == "1", 30),
          "the login window did not come back: %s" % standin.watch.latest(login))
    check(eventually(lambda: desk.requests.count("/Lumrek/kflogin.asp") > logins, 30),
          "the login page was not asked for again: %s" % desk.requests)
    # The balloon beside the icon says why the alerts stopped.
    check(eventually(lambda: any(line.startswith("tips ") and SIGNED_OUT_BALLOON in line
                                 for line in tray.lines()), 30),
          "no signed-out balloon: %s" % [l for l in tray.lines() if l.startswith("tips ")])
    check(client.poll() is None, "the client ended")


CASES = {
    "login-window": case_login_window,
    "second-copy": case_second_copy,
    "second-start": case_second_start,
    "balloon-click": case_balloon_click,
    "query-end-session": case_query_end_session,
    "close-before-login": case_close_before_login,
    "support-log": case_support_log,
    "logoff": case_logoff,
    "browser-mode": case_browser_mode,
    "keys": case_keys,
    "settings-address": case_settings_address,
    "https-address": case_https_address,
    "standin-login": case_standin_login,
    "standin-console": case_standin_console,
    "standin-signed-out": case_standin_signed_out,
    "standin-alert": case_standin_alert,
    "standin-out-of-contact": case_standin_out_of_contact,
    "standin-links": case_standin_links,
    "standin-failed-page": case_standin_failed_page,
}


def main():
    # The HTTPS case trusts its test authority in a mount namespace of its own.
    if "https-address" in sys.argv[1:]:
        status = trust.run_trusting_test_authority()
        if status is not None:
            return status
    parser = argparse.ArgumentParser()
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--client", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--host", required=True)
    parser.add_argument("--standin", help="the stand-in browser control's DLL")
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()

    def body():
        wine_session.require_tools()
        # The help desk listens on the port of the host the client was built for, which no other
        # run on the machine may hold meanwhile.
        with machine_lock("helpdesk-port"):
            return run_case()

    def run_case():
        desk = HelpDesk(args.host)
        try:
            with wine_session.WineSession(args.prefix, args.case) as session:
                started = time.monotonic()
                try:
                    CASES[args.case](Case(args, session), desk)
                except Failure as failure:
                    print("FAILED %s: %s" % (args.case, failure))
                    with open(session.log, "rb") as log:
                        sys.stdout.write(log.read().decode("utf-8", "replace")[-4000:])
                    return 1
                print("PASSED %s in %.1f s" % (args.case, time.monotonic() - started))
                return 0
        finally:
            desk.close()

    return wine_session.main_guard(body)


if __name__ == "__main__":
    sys.exit(main())
