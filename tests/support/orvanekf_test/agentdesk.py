"""The agent's side of the help desk over plain HTTP, for ending alerts between trials.

An alert lasts while a visitor waits for the agent; a reply takes the visitor off the waiting
list. The benchmarks answer from a session of their own (the same agent, logged in a second
time), so the client's pages and polls are left as they are. These requests never touch the
poll address, so every poll in the help desk's log is the client's.
"""

import re

from orvanekf_test.helpdesk import Browser, form_token

WAITING_SECTION = re.compile(r"<h2>等待回复.*?(?=<h2>)", re.S)
REPLY_LINK = re.compile(r'href="/Lumrek/main\.asp\?visitor=(\d+)">回复<')


class AgentDesk:
    def __init__(self, base, name, password):
        """base: the help desk's address, http://HOST:PORT/Lumrek/"""
        self._browser = Browser(base)
        status, page = self._browser.open("kflogin.asp")
        status, _ = self._browser.open("kflogin.asp", {"name": name, "password": password,
                                                       "csrf": form_token(page)})
        if status != 303:
            raise RuntimeError(f"the agent's login answered {status}")

    def waiting(self):
        """The ids of the visitors waiting for the agent."""
        status, page = self._browser.open("main.asp")
        if status != 200:
            raise RuntimeError(f"the main page answered {status}")
        section = WAITING_SECTION.search(page)
        return [int(found) for found in REPLY_LINK.findall(section.group(0))] if section else []

    def answer_all(self, text="您好，请稍等。"):
        """Answers every waiting visitor; returns how many there were."""
        visitors = self.waiting()
        for visitor in visitors:
            status, page = self._browser.open(f"main.asp?visitor={visitor}")
            token = form_token(page)
            if status != 200 or token is None:
                raise RuntimeError(f"the conversation page of visitor {visitor} answered "
                                   f"{status}")
            status, _ = self._browser.open("main.asp", {"csrf": token, "visitor": visitor,
                                                        "message": text})
            if status != 303:
                raise RuntimeError(f"the reply to visitor {visitor} answered {status}")
        return len(visitors)
