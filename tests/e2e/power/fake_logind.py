#!/usr/bin/env python3
"""A stand-in for the system's login manager (org.freedesktop.login1) on a private bus.

It serves the few Manager and Session methods that the power actions use and appends every
call it receives, as one JSON object per line ({"path", "interface", "method", "args"}), to the
record file. A call is recorded before it is answered, so once a client has its answer the
record is on disk. When the name is owned it prints "ready" on stdout.

The options make it behave like the login managers a client meets in the field: one older than
the *WithFlags methods, one that rejects flag bits it does not know, one whose policy refuses,
one that never answers, and a process that has no session.
"""

import argparse
import json
import signal
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

BUS_NAME = "org.freedesktop.login1"
MANAGER_PATH = "/org/freedesktop/login1"
MANAGER_INTERFACE = "org.freedesktop.login1.Manager"
SESSION_INTERFACE = "org.freedesktop.login1.Session"
SESSION_ID = "c7"
SESSION_PATH = f"/org/freedesktop/login1/session/{SESSION_ID}"

PLAIN_METHODS = """
    <method name="PowerOff"><arg name="interactive" type="b" direction="in"/></method>
    <method name="Reboot"><arg name="interactive" type="b" direction="in"/></method>
"""
FLAG_METHODS = """
    <method name="PowerOffWithFlags"><arg name="flags" type="t" direction="in"/></method>
    <method name="RebootWithFlags"><arg name="flags" type="t" direction="in"/></method>
"""
SESSION_METHODS = """
    <method name="GetSessionByPID">
      <arg name="pid" type="u" direction="in"/>
      <arg name="object_path" type="o" direction="out"/>
    </method>
    <method name="TerminateSession"><arg name="session_id" type="s" direction="in"/></method>
"""

# Every public flag of systemd 257's shutdown methods; logind rejects any other bit.
ALL_KNOWN_FLAGS = 0x1F


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--address", required=True, help="the private bus to serve on")
    parser.add_argument("--record", required=True, help="file that receives the calls")
    parser.add_argument(
        "--without-flags",
        action="store_true",
        help="offer no *WithFlags methods, like logind before systemd 248",
    )
    parser.add_argument(
        "--known-flags",
        type=lambda text: int(text, 0),
        default=ALL_KNOWN_FLAGS,
        help="flag bits the *WithFlags methods accept; others give InvalidArgs",
    )
    parser.add_argument(
        "--refuse",
        metavar="ERROR_NAME",
        help="answer every power and session-end call with this D-Bus error",
    )
    parser.add_argument(
        "--no-session", action="store_true", help="GetSessionByPID finds no session"
    )
    parser.add_argument("--hang", action="store_true", help="never answer any call")
    return parser.parse_args()


class FakeLogind:
    def __init__(self, options, record):
        self.options = options
        self.record = record
        # Invocations that --hang leaves unanswered are kept, so that nothing answers them
        # when they are collected.
        self.unanswered = []

    def manager_xml(self):
        methods = PLAIN_METHODS + SESSION_METHODS
        if not self.options.without_flags:
            methods += FLAG_METHODS
        return f'<node><interface name="{MANAGER_INTERFACE}">{methods}</interface></node>'

    @staticmethod
    def session_xml():
        return (
            f'<node><interface name="{SESSION_INTERFACE}">'
            '<method name="Terminate"/></interface></node>'
        )

    def write(self, path, interface, method, args):
        entry = {"path": path, "interface": interface, "method": method, "args": args}
        self.record.write(json.dumps(entry) + "\n")
        self.record.flush()

    def on_call(self, _connection, _sender, path, interface, method, parameters, invocation):
        args = list(parameters.unpack())
        self.write(path, interface, method, args)
        if self.options.hang:
            self.unanswered.append(invocation)
            return
        if method == "GetSessionByPID":
            if self.options.no_session:
                invocation.return_dbus_error(
                    "org.freedesktop.login1.NoSessionForPID",
                    f"PID {args[0]} does not belong to any known session",
                )
            else:
                invocation.return_value(GLib.Variant("(o)", (SESSION_PATH,)))
            return
        if method == "TerminateSession" and args[0] != SESSION_ID:
            invocation.return_dbus_error(
                "org.freedesktop.login1.NoSuchSession", f"No session '{args[0]}' known"
            )
            return
        if method.endswith("WithFlags") and args[0] & ~self.options.known_flags:
            invocation.return_dbus_error(
                "org.freedesktop.DBus.Error.InvalidArgs", "Invalid flags parameter"
            )
            return
        if self.options.refuse:
            invocation.return_dbus_error(self.options.refuse, "Refused by the stand-in")
            return
        invocation.return_value(None)

    def register(self, connection):
        for path, xml in ((MANAGER_PATH, self.manager_xml()), (SESSION_PATH, self.session_xml())):
            interface = Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0]
            connection.register_object(path, interface, self.on_call, None, None)


def own_name(connection):
    do_not_queue = 4
    primary_owner = 1
    reply = connection.call_sync(
        "org.freedesktop.DBus",
        "/org/freedesktop/DBus",
        "org.freedesktop.DBus",
        "RequestName",
        GLib.Variant("(su)", (BUS_NAME, do_not_queue)),
        GLib.VariantType.new("(u)"),
        Gio.DBusCallFlags.NONE,
        -1,
        None,
    )
    return reply.unpack()[0] == primary_owner


def main():
    options = parse_arguments()
    connection = Gio.DBusConnection.new_for_address_sync(
        options.address,
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
        | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None,
        None,
    )
    with open(options.record, "a", encoding="utf-8") as record:
        logind = FakeLogind(options, record)
        logind.register(connection)
        if not own_name(connection):
            print(f"could not own {BUS_NAME}", file=sys.stderr)
            return 1
        print("ready", flush=True)
        loop = GLib.MainLoop()

        def stop():
            loop.quit()
            return GLib.SOURCE_REMOVE

        GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, stop)
        loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
