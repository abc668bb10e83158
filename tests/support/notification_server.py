#!/usr/bin/python3
"""A desktop notification server of its own on the session bus, driven line by line.

It stands in for the desktop's org.freedesktop.Notifications: it records each Notify and
CloseNotification, numbers notifications as a server does (a replaced one keeps its number),
and sends the signals a user's clicks would. It needs no X server. Debian's python3 (with gi)
runs it.

Commands, one per line on standard input (arguments separated by single spaces):
  start [markup] [refuse] own the name (with "markup": say that the body may hold markup; with
                          "refuse": answer every Notify with an error, as a server that turns
                          notifications down)
  stop                    give the name up
  refuse                  answer every Notify from now on with an error
  action ID KEY [TOKEN]   the user chose an action: ActionInvoked(ID, KEY), after
                          ActivationToken(ID, TOKEN) where a token is given
  dismiss ID              the user closed it: NotificationClosed(ID, 2)
  quit
Lines written on standard output:
  ready | started | stopped
  notify JSON       a Notify call: id (the one given back), replaces, app, icon, summary, body,
                    actions, hints, expire
  close ID          a CloseNotification call
"""

import json
import os
import sys

from gi.repository import Gio, GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"

XML = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    <signal name="ActivationToken"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>
"""


def say(*words):
    print(" ".join(words), flush=True)


class Server:
    def __init__(self):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        self.node = Gio.DBusNodeInfo.new_for_xml(XML)
        self.owner = 0
        self.registration = 0
        self.markup = False
        self.refuse = False
        self.shown = set()
        self.last_id = 0

    def start(self, markup, refuse):
        self.markup = markup
        self.refuse = refuse
        self.registration = self.bus.register_object(
            PATH, self.node.interfaces[0], self.on_call, None, None)
        self.owner = Gio.bus_own_name_on_connection(
            self.bus, NAME, Gio.BusNameOwnerFlags.NONE, lambda *_: say("started"), None)

    def stop(self):
        if self.owner:
            Gio.bus_unown_name(self.owner)
            self.owner = 0
        if self.registration:
            self.bus.unregister_object(self.registration)
            self.registration = 0
        self.shown.clear()
        # The bus must have handled the release before the test looks at the client.
        self.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "GetId", None, None,
                           Gio.DBusCallFlags.NONE, -1, None)
        say("stopped")

    def emit(self, signal, signature, args):
        self.bus.emit_signal(None, PATH, NAME, signal, GLib.Variant(signature, args))

    def on_call(self, _bus, _sender, _path, _iface, method, params, invocation):
        if method == "GetCapabilities":
            capabilities = ["actions", "body"] + (["body-markup"] if self.markup else [])
            invocation.return_value(GLib.Variant("(as)", (capabilities,)))
        elif method == "GetServerInformation":
            invocation.return_value(GLib.Variant("(ssss)", ("test", "orvanekf", "1", "1.2")))
        elif method == "Notify" and self.refuse:
            invocation.return_dbus_error("org.freedesktop.Notifications.Error.Refused", "refused")
            say("refused")
        elif method == "Notify":
            app, replaces, icon, summary, body, actions, hints, expire = params.unpack()
            if replaces in self.shown:
                number = replaces
            else:
                self.last_id += 1
                number = self.last_id
            self.shown.add(number)
            invocation.return_value(GLib.Variant("(u)", (number,)))
            say("notify", json.dumps({
                "id": number, "replaces": replaces, "app": app, "icon": icon,
                "summary": summary, "body": body, "actions": actions,
                "hints": {k: v for k, v in sorted(hints.items())}, "expire": expire,
            }, ensure_ascii=False))
        elif method == "CloseNotification":
            (number,) = params.unpack()
            invocation.return_value(None)
            say("close", str(number))
            if number in self.shown:
                self.shown.discard(number)
                self.emit("NotificationClosed", "(uu)", (number, 3))
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)

    def on_line(self, channel, _condition):
        line = channel.readline()
        if not line:
            loop.quit()
            return False
        words = line.split()
        command = words[0] if words else ""
        if command == "start":
            self.start("markup" in words[1:], "refuse" in words[1:])
        elif command == "stop":
            self.stop()
        elif command == "refuse":
            self.refuse = True
        elif command == "action":
            if len(words) > 3:
                self.emit("ActivationToken", "(us)", (int(words[1]), words[3]))
            self.emit("ActionInvoked", "(us)", (int(words[1]), words[2]))
        elif command == "dismiss":
            number = int(words[1])
            self.shown.discard(number)
            self.emit("NotificationClosed", "(uu)", (number, 2))
        elif command == "quit":
            loop.quit()
            return False
        return True


if __name__ == "__main__":
    loop = GLib.MainLoop()
    server = Server()
    stdin = GLib.IOChannel.unix_new(sys.stdin.fileno())
    GLib.io_add_watch(stdin, GLib.PRIORITY_DEFAULT, GLib.IOCondition.IN | GLib.IOCondition.HUP,
                      server.on_line)
    say("ready", os.environ.get("DBUS_SESSION_BUS_ADDRESS", ""))
    loop.run()
