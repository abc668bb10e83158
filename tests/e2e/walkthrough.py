#!/usr/bin/env python3
"""The run command's walk-through for a machine without a display.

It brings up a desktop of its own under Xvfb (with jwm and its tray), starts the stand-in help
desk on 127.0.0.1 at the given port and the client, and then plays one agent's session: the
agent logs in, a visitor writes, the tray icon blinks and the chime plays, the agent answers in
the console and the alert ends; the agent opens the tray menu and exits. On the way it saves
pictures of the login window, the console and the tray with its menu open, and in the end it
stops everything.

With --tls the help desk serves HTTPS with that certificate and key, and the client's settings
file points it there; the run command trusts the certificate's authority for the run alone.
"""

import argparse
import sys
import time
from pathlib import Path

from orvanekf_test.client import CONSOLE_CAPTION, ClientFolder
from orvanekf_test.desktop import missing_programs
from orvanekf_test.drive import Drive
from orvanekf_test.helpdesk import MAIN_PAGE, POLL, Visitor
from orvanekf_test.screen import Rect, Screen
from orvanekf_test.sound import Recorder
from orvanekf_test.stage import Stage
from orvanekf_test.tray import COLOUR, GREY, Tray
from orvanekf_test.waiting import wait_for

from agent import answer_first_waiting, fill_in_login
from steps import console, login_window, open_menu, poll_answer, request_to

BACKGROUND = "#3b6e8f"
MARGIN = 10
# Visitors left waiting by an earlier, interrupted walk-through are answered as well.
MOST_ANSWERS = 5


def arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--client", required=True, type=Path)
    parser.add_argument("--helpdesk", required=True, type=Path)
    parser.add_argument("--data", required=True, type=Path, help="the help desk's data folder")
    parser.add_argument("--port", required=True, type=int)
    parser.add_argument("--agent", required=True, help="the agent's name")
    parser.add_argument("--password", required=True, help="the agent's password")
    parser.add_argument("--screenshots", required=True, type=Path)
    parser.add_argument("--logs", required=True, type=Path)
    parser.add_argument("--tls", nargs=3, type=Path, metavar=("CERT", "KEY", "CA"),
                        help="serve HTTPS with CERT and KEY, whose authority CA is trusted")
    return parser.parse_args()


def say(text):
    print(text, flush=True)


def frame_picture(screen, window, path):
    screen.save(path, screen.frame(window).grown(MARGIN))
    say(f"  saved {path}")


def walk(options, stage):
    desktop, helpdesk = stage.desktop, stage.helpdesk
    screen = Screen(desktop.env)
    drive, tray = Drive(desktop.env), Tray(screen)
    say(f"Help desk:    {helpdesk.base}")
    say(f"Agent login:  {options.agent} / {options.password}")
    say(f"Visitor page: {helpdesk.address('chat.asp')}")
    client_folder = ClientFolder(options.client, stage.folder / "client")
    if options.tls:
        client_folder.settings.write_bytes(
            f"[Server]\r\nAddress={helpdesk.base}\r\n".encode("ascii"))
    client = client_folder.start(desktop)
    try:
        walk_session(options, desktop, screen, drive, tray, helpdesk, client)
    finally:
        client.stop()


def walk_session(options, desktop, screen, drive, tray, helpdesk, client):
    shots = options.screenshots
    say("The agent logs in inside the login window.")
    login = login_window(screen, client)
    fill_in_login(screen, drive, login, options.agent, options.password)
    frame_picture(screen, login, shots / "login-window.png")
    since = helpdesk.mark()
    drive.key("Return")
    agent_console = console(screen, client)
    helpdesk.wait_for_request("the console's main page", request_to(MAIN_PAGE), since)
    wait_for("the tray icon", lambda: tray.look() == COLOUR)
    say(f"  the login window is gone; the tray icon and the console \"{CONSOLE_CAPTION}\" "
        "are there")

    say("A visitor writes on the chat page.")
    recorder = Recorder(desktop, options.logs / "sound.s16le")
    try:
        since = helpdesk.mark()
        cafile = options.tls[2] if options.tls else None
        if Visitor(helpdesk, "张三", cafile=cafile).write("你好，我想咨询一下订单的发货时间。") != 303:
            raise RuntimeError("the chat page did not take the message")
        helpdesk.wait_for_request("the poll answer with the message", poll_answer(empty=False),
                                  since)
        wait_for("the tray icon in grey", lambda: tray.look() == GREY, seconds=10)
        wait_for("the chime", lambda: recorder.sounds(), seconds=10)
    finally:
        recorder.stop()
    say("  the tray icon blinks between colour and grey, and the chime played")
    # The console's list reloads itself every few seconds; it shows the visitor after the
    # next reload.
    since = helpdesk.mark()
    helpdesk.wait_for_request("the list reloaded", request_to(MAIN_PAGE), since)
    # A picture, not a check: a moment for the page to be drawn after its request.
    time.sleep(1)
    frame_picture(screen, agent_console, shots / "console.png")

    say("The agent answers in the console.")
    for _ in range(MOST_ANSWERS):
        if answer_first_waiting(screen, drive, helpdesk, agent_console,
                                "您好，今天下单，明天发货。") != 303:
            raise RuntimeError("the help desk did not take the answer")
        since = helpdesk.mark()
        if helpdesk.wait_for_request("the next poll", request_to(POLL), since).size == 0:
            break
    wait_for("the tray icon in colour", lambda: tray.look() == COLOUR, seconds=10)
    say("  the alert is over: the tray icon stays in colour")

    say("The agent opens the tray menu and chooses 退出 (Exit).")
    menu, _ = open_menu(drive, tray, client)
    icon = tray.icons()[0]
    top = menu.y - MARGIN
    screen.save(shots / "tray-menu.png",
                Rect(0, top, menu.x + menu.width + 4 * MARGIN, icon.y + icon.height + 1 - top))
    say(f"  saved {shots / 'tray-menu.png'}")
    drive.key("e")
    client.wait_ended("the client to end", 10)
    say("  the client has ended")


def main():
    options = arguments()
    if missing := missing_programs():
        say(f"Missing programs: {' '.join(missing)}; scripts/install-deps.sh e2e installs them.")
        return 1
    options.screenshots.mkdir(parents=True, exist_ok=True)
    say("Starting a desktop under Xvfb (with jwm and its tray).")
    try:
        with Stage(options.helpdesk, options.port, options.logs, data=options.data,
                   background=BACKGROUND, prefix="orvanekf-walk-",
                   tls=options.tls[:2] if options.tls else None) as stage:
            walk(options, stage)
    except Exception as failure:
        say(f"The walk-through stopped: {failure}")
        say(f"Logs: {options.logs}")
        return 1
    say(f"Done; everything is stopped. Screenshots: {options.screenshots}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
