#!/usr/bin/python3
"""A StatusNotifierWatcher and host of its own on the session bus, driven line by line.

It stands in for a desktop panel that shows StatusNotifierItems: it owns
org.kde.StatusNotifierWatcher, registers itself as the host, records the items that register,
and calls them as a panel would. It needs no X server. Debian's python3 (with gi) runs it.

Commands, one per line on standard input (arguments separated by single spaces):
  start [refuse]             own the watcher name and register the host (with "refuse": a
                             watcher that answers every item's registration with an error)
  stop                       give the name up (the watcher and its host vanish)
  get PROPERTY               read an item property (Get on the item)
  getall                     GetAll of the item's properties (the property names)
  item METHOD SIG JSON-ARGS  call a method of the item ("-" for no arguments; a variant's
                             value is written {"v": [SIGNATURE, VALUE]})
  menu METHOD SIG JSON-ARGS  call a method of the item's menu
  look                       whether the item's largest IconPixmap shows colour or grey, as a
                             person sees it: reply "colour", "grey" or "mixed"
  quit
Lines written on standard output:
  ready | started | stopped
  registered SERVICE | unregistered SERVICE | refused SERVICE
  signal NAME JSON-ARGS           a signal of the item or of its menu
  reply JSON | error DBUS-ERROR-NAME
Byte arrays are written as {"bytes": N, "head": first four bytes in hex}.
"""

import json
import os
import sys

from gi.repository import Gio, GLib

WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
ITEM_PATH = "/StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
# A look at the icon, with the rule the tests apply to the tray's pixels: a clearly coloured
# pixel has a spread between its channels; the grey picture has none.
LOOK_OPAQUE = 128
LOOK_SPREAD = 60
LOOK_ENOUGH = 30
LOOK_STRAY = 3

WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
    <signal name="StatusNotifierHostUnregistered"/>
  </interface>
</node>
"""


def plain(value):
    """A JSON-friendly form of an unpacked GVariant."""
    if isinstance(value, (bytes, bytearray)):
        return {"bytes": len(value), "head": bytes(value[:4]).hex()}
    if isinstance(value, (list, tuple)):
        if value and all(isinstance(v, int) for v in value) and len(value) > 16:
            data = bytes(v & 0xFF for v in value)
            return {"bytes": len(data), "head": data[:4].hex()}
        return [plain(v) for v in value]
    if isinstance(value, dict):
        return {k: plain(v) for k, v in sorted(value.items())}
    if isinstance(value, GLib.Variant):
        return plain(value.unpack())
    return value


def variantize(value):
    """JSON arguments with {"v": [SIGNATURE, VALUE]} for each value of a D-Bus variant."""
    if isinstance(value, dict) and set(value) == {"v"}:
        signature, inner = value["v"]
        return GLib.Variant(signature, inner)
    if isinstance(value, list):
        return tuple(variantize(v) for v in value)
    return value


def say(*words):
    print(" ".join(words), flush=True)


class Host:
    def __init__(self):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        self.node = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML)
        self.owner = 0
        self.registration = 0
        self.items = []  # (service, path) in the order they registered
        self.watches = {}
        self.signal_subscriptions = []
        self.refuse = False

    # --- the watcher --------------------------------------------------------------------------
    def start(self, refuse=False):
        self.refuse = refuse
        self.registration = self.bus.register_object(
            WATCHER_PATH, self.node.interfaces[0], self.on_call, self.on_get, None)
        self.owner = Gio.bus_own_name_on_connection(
            self.bus, WATCHER, Gio.BusNameOwnerFlags.NONE, self.on_acquired, None)

    def on_acquired(self, _bus, _name):
        # The host registers with its own watcher, as a panel that is both does.
        self.bus.emit_signal(None, WATCHER_PATH, WATCHER, "StatusNotifierHostRegistered", None)
        say("started")

    def stop(self):
        if self.owner:
            Gio.bus_unown_name(self.owner)
            self.owner = 0
        if self.registration:
            self.bus.unregister_object(self.registration)
            self.registration = 0
        for watch in self.watches.values():
            Gio.bus_unwatch_name(watch)
        self.watches.clear()
        for sub in self.signal_subscriptions:
            self.bus.signal_unsubscribe(sub)
        self.signal_subscriptions.clear()
        self.items.clear()
        # The bus must have handled the release before the test looks at the client.
        self.sync_with_bus()
        say("stopped")

    def sync_with_bus(self):
        self.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "GetId", None, None,
                           Gio.DBusCallFlags.NONE, -1, None)

    def on_call(self, _bus, sender, _path, _iface, method, params, invocation):
        if method == "RegisterStatusNotifierItem" and self.refuse:
            say("refused", params.unpack()[0])
            invocation.return_dbus_error("org.freedesktop.DBus.Error.AccessDenied", "refused")
        elif method == "RegisterStatusNotifierItem":
            service = params.unpack()[0]
            path = ITEM_PATH
            if service.startswith("/"):
                service, path = sender, service
            invocation.return_value(None)
            self.add_item(service, path)
        elif method == "RegisterStatusNotifierHost":
            invocation.return_value(None)
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)

    def on_get(self, _bus, _sender, _path, _iface, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", [s for s, _ in self.items])
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        if name == "ProtocolVersion":
            return GLib.Variant("i", 0)
        return None

    def add_item(self, service, path):
        self.items.append((service, path))
        self.watches[service] = Gio.bus_watch_name_on_connection(
            self.bus, service, Gio.BusNameWatcherFlags.NONE, None, self.on_item_gone)
        for iface in (ITEM, MENU):
            self.signal_subscriptions.append(self.bus.signal_subscribe(
                service, iface, None, None, None, Gio.DBusSignalFlags.NONE, self.on_signal))
        # The bus takes the subscriptions' match rules without an answer; a call answered after
        # them makes sure that no signal the item sends from now on is lost.
        self.sync_with_bus()
        self.bus.emit_signal(None, WATCHER_PATH, WATCHER, "StatusNotifierItemRegistered",
                             GLib.Variant("(s)", (service,)))
        say("registered", service)

    def on_item_gone(self, _bus, service):
        self.items = [(s, p) for s, p in self.items if s != service]
        watch = self.watches.pop(service, 0)
        if watch:
            Gio.bus_unwatch_name(watch)
        say("unregistered", service)

    def on_signal(self, _bus, sender, path, _iface, name, params):
        say("signal", name, json.dumps(plain(params.unpack()), ensure_ascii=False))
        # A panel reads the new picture or tip at once; so does this host, so that what the
        # item costs includes its answers.
        changed = {"NewIcon": "IconPixmap", "NewToolTip": "ToolTip"}.get(name)
        if changed:
            self.bus.call(sender, path, "org.freedesktop.DBus.Properties", "Get",
                          GLib.Variant("(ss)", (ITEM, changed)), None, Gio.DBusCallFlags.NONE,
                          5000, None, self.on_read, None)

    def on_read(self, bus, result, _data):
        try:
            bus.call_finish(result)
        except GLib.Error:
            pass  # an item that went meanwhile

    # --- calls on the item ----------------------------------------------------------------------
    def call(self, iface, method, signature, args):
        if not self.items:
            say("error", "no-item")
            return
        service, path = self.items[-1]
        if iface == MENU:
            path = self.item_property(service, path, "Menu")
        params = None if signature == "-" else GLib.Variant(signature, variantize(args))
        try:
            reply = self.bus.call_sync(service, path, iface, method, params, None,
                                       Gio.DBusCallFlags.NONE, 5000, None)
        except GLib.Error as error:
            say("error", Gio.DBusError.get_remote_error(error) or error.message)
            return
        say("reply", json.dumps(plain(reply.unpack()) if reply else None, ensure_ascii=False))

    def item_property(self, service, path, name):
        reply = self.bus.call_sync(service, path, "org.freedesktop.DBus.Properties", "Get",
                                   GLib.Variant("(ss)", (ITEM, name)), None,
                                   Gio.DBusCallFlags.NONE, 5000, None)
        return reply.unpack()[0]

    def get(self, name):
        if not self.items:
            say("error", "no-item")
            return
        self.call("org.freedesktop.DBus.Properties", "Get", "(ss)", [ITEM, name])

    def look(self):
        if not self.items:
            say("error", "no-item")
            return
        service, path = self.items[-1]
        try:
            pixmaps = self.item_property(service, path, "IconPixmap")
        except GLib.Error as error:
            say("error", Gio.DBusError.get_remote_error(error) or error.message)
            return
        if not pixmaps:
            say("reply", json.dumps("nothing"))
            return
        _, _, data = max(pixmaps, key=lambda pixmap: pixmap[0] * pixmap[1])
        data = bytes(data)
        coloured = grey = 0
        # ARGB32 in network byte order; the transparent part is no picture.
        for i in range(0, len(data) - 3, 4):
            alpha, red, green, blue = data[i:i + 4]
            if alpha < LOOK_OPAQUE:
                continue
            if max(red, green, blue) - min(red, green, blue) > LOOK_SPREAD:
                coloured += 1
            else:
                grey += 1
        if coloured >= LOOK_ENOUGH:
            look = "colour"
        elif coloured <= LOOK_STRAY and grey >= LOOK_ENOUGH:
            look = "grey"
        else:
            look = "mixed"
        say("reply", json.dumps(look))

    def getall(self):
        if not self.items:
            say("error", "no-item")
            return
        service, path = self.items[-1]
        reply = self.bus.call_sync(service, path, "org.freedesktop.DBus.Properties", "GetAll",
                                   GLib.Variant("(s)", (ITEM,)), None,
                                   Gio.DBusCallFlags.NONE, 5000, None)
        say("reply", json.dumps(sorted(reply.unpack()[0].keys())))

    # --- the command channel --------------------------------------------------------------------
    def on_line(self, channel, _condition):
        line = channel.readline()
        if not line:
            loop.quit()
            return False
        words = line.rstrip("\n").split(" ", 3)
        command = words[0]
        if command == "start":
            self.start(words[1:] == ["refuse"])
        elif command == "stop":
            self.stop()
        elif command == "get":
            self.get(words[1])
        elif command == "getall":
            self.getall()
        elif command == "look":
            self.look()
        elif command in ("item", "menu"):
            args = json.loads(words[3]) if len(words) > 3 else []
            self.call(ITEM if command == "item" else MENU, words[1], words[2], args)
        elif command == "quit":
            loop.quit()
            return False
        return True


if __name__ == "__main__":
    loop = GLib.MainLoop()
    host = Host()
    stdin = GLib.IOChannel.unix_new(sys.stdin.fileno())
    GLib.io_add_watch(stdin, GLib.PRIORITY_DEFAULT, GLib.IOCondition.IN | GLib.IOCondition.HUP,
                      host.on_line)
    say("ready", os.environ.get("DBUS_SESSION_BUS_ADDRESS", ""))
    loop.run()
