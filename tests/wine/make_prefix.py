#!/usr/bin/env python3
"""Makes a fresh base prefix for the Wine tests (the ctest fixture that runs before them).

    make_prefix.py --prefix DIR
"""
import argparse
import sys
import time

from orvanekf_test import wine_session


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--prefix", required=True)
    args = parser.parse_args()

    def body():
        started = time.monotonic()
        wine_session.fresh_base_prefix(args.prefix)
        print("prefix %s made in %.1f s" % (args.prefix, time.monotonic() - started))
        return 0

    return wine_session.main_guard(body)


if __name__ == "__main__":
    sys.exit(main())
