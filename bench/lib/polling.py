"""Polling: what each poll costs on the wire and how many TCP connections the polls opened,
from the help desk's log (each response's bytes, each request's connection) and, where tcpdump
could run, a loopback capture (the requests' bytes and the packets around them).
"""

import statistics

from orvanekf_test.helpdesk import POLL

from . import capture


def measure(requests, capture_path, port, since=0.0):
    """The figures of the polls logged since that moment (time.monotonic())."""
    polls = [entry for entry in requests.entries(since) if entry.path == POLL]
    if len(polls) < 2:
        return None
    seconds = polls[-1].seen - polls[0].seen
    connections = sorted({entry.conn for entry in polls})
    figures = {
        "polls": len(polls),
        "seconds": seconds,
        "connections": len(connections),
        "polls_per_connection": [sum(1 for entry in polls if entry.conn == conn)
                                 for conn in connections],
        "response_bytes_empty": _median([entry.sent for entry in polls if entry.size == 0]),
        "response_bytes_waiting": _median([entry.sent for entry in polls if entry.size > 0]),
        "answer_body_bytes_waiting": _median([entry.size for entry in polls if entry.size > 0]),
    }
    if capture_path is not None and capture_path.exists():
        flows, opened = capture.poll_exchanges(capture_path, port)
        exchanges = [exchange for flow in flows.values() for exchange in flow]
        figures["capture"] = {
            "polls": len(exchanges),
            "poll_connections": len(flows),
            "connections_opened_to_helpdesk": opened,
            "request_bytes": _median([exchange.request_bytes for exchange in exchanges]),
            "response_bytes": _median([exchange.response_bytes for exchange in exchanges]),
            "packets": _median([exchange.packets for exchange in exchanges]),
            "ip_bytes": _median([exchange.ip_bytes for exchange in exchanges]),
        }
    return figures


def _median(values):
    return statistics.median(values) if values else None
