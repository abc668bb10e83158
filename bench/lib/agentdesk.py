"""The agent's side of the help desk over plain HTTP, for ending alerts between trials.

An alert lasts while a visitor waits for the agent; a reply takes the visitor off the waiting
list. The benchmarks answer from a session of their own (the same agent, logged in a second
time), so the client's pages and polls are left as they are. These requests never touch the
poll address, so every poll in the help desk's log is the client's.
"""

import html
import http.cookiejar
import re
import urllib.error
import urllib.parse
import urllib.request

WAITING_SECTION = re.compile(r"<h2>等待回复.*?(?=<h2>)", re.S)
REPLY_LINK = re.compile(r'href="/Lumrek/main\.asp\?visitor=(\d+)">回复<')
CSRF = re.compile(r'name="csrf" value="([^"]*)"')


class _KeepRedirects(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args, **kwargs):
        return None


class AgentDesk:
    def __init__(self, base, name, password):
        """base: the help desk's address, http://HOST:PORT/Lumrek/"""
        self._base = base
        self._opener = urllib.request.build_opener(
            urllib.request.ProxyHandler({}),
            urllib.request.HTTPCookieProcessor(http.cookiejar.CookieJar()), _KeepRedirects())
        status, page = self._open("kflogin.asp")
        token = CSRF.search(page)
        status, _ = self._open("kflogin.asp", {"name": name, "password": password,
                                               "csrf": html.unescape(token.group(1))})
        if status != 303:
            raise RuntimeError(f"the agent's login answered {status}")

    def _open(self, page, form=None):
        body = None if form is None else urllib.parse.urlencode(form).encode()
        try:
            with self._opener.open(self._base + page, body, timeout=10) as answer:
                return answer.status, answer.read().decode("utf-8")
        except urllib.error.HTTPError as answer:
            return answer.code, answer.read().decode("utf-8", "replace")

    def waiting(self):
        """The ids of the visitors waiting for the agent."""
        status, page = self._open("main.asp")
        if status != 200:
            raise RuntimeError(f"the main page answered {status}")
        section = WAITING_SECTION.search(page)
        return [int(found) for found in REPLY_LINK.findall(section.group(0))] if section else []

    def answer_all(self, text="您好，请稍等。"):
        """Answers every waiting visitor; returns how many there were."""
        visitors = self.waiting()
        for visitor in visitors:
            status, page = self._open(f"main.asp?visitor={visitor}")
            token = CSRF.search(page)
            if status != 200 or token is None:
                raise RuntimeError(f"the conversation page of visitor {visitor} answered "
                                   f"{status}")
            status, _ = self._open("main.asp", {"csrf": html.unescape(token.group(1)),
                                                "visitor": visitor, "message": text})
            if status != 303:
                raise RuntimeError(f"the reply to visitor {visitor} answered {status}")
        return len(visitors)
