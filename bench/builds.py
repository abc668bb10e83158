#!/usr/bin/python3
"""This build of the client against an earlier one: CPU, wakeups and memory, idle and blinking.

    PYTHONPATH=tests/support /usr/bin/python3 bench/builds.py --client PATH --against PATH
        --against-label TEXT --helpdesk PATH --port PORT [--rounds N] [--seconds S] [--out FILE]

A main run's figures can only be set beside those of an earlier run when nothing else changed
in between: a new kernel or new libraries move them by more than most changes of the client
do. So the two builds are measured here in one run, in turns, each round in the other order,
each in a fresh desktop and help desk: logged in, idle over a window, then with a visitor
waiting (the icon blinking) over another. bench/run.sh --against REV builds REV and calls this.
"""

import argparse
import sys
from pathlib import Path

from lib import idleblink
from lib.world import World
from orvanekf_test import network

BUILDS = ("client", "against")


def arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--client", required=True, type=Path, help="this build's client")
    parser.add_argument("--against", required=True, type=Path, help="the earlier build's client")
    parser.add_argument("--client-label", default="this build")
    parser.add_argument("--against-label", required=True,
                        help="what the earlier build is, as the report names it (a commit)")
    idleblink.add_arguments(parser, "builds")
    return parser.parse_args()


def measure_once(options, build, logs):
    with World(options.helpdesk, options.port, logs) as world:
        return idleblink.measure(world, getattr(options, build), options.seconds)


def main():
    options = arguments()
    own_network = network.isolate()
    idleblink.in_turns(BUILDS, options,
                       lambda build, logs: measure_once(options, build, logs), own_network,
                       labels={"client": options.client_label, "against": options.against_label})
    return 0


if __name__ == "__main__":
    sys.exit(main())
