#!/usr/bin/env python3
"""The test-support package's own pieces that need no desktop: the help desk's log lines, the
settings file, the probe's lines, the sound's runs and the waiting."""

import array
import itertools
import tempfile
import unittest
from pathlib import Path

from orvanekf_test.checks import Failure
from orvanekf_test.client import saved_position
from orvanekf_test.helpdesk import Request, parse_request
from orvanekf_test.sound import FRAME_SAMPLES, Sound, sounds_in
from orvanekf_test.waiting import Timeout, eventually, wait_for
from orvanekf_test.window_probe import parse_window
from orvanekf_test.wine_registry import parse_value


class RequestLineTest(unittest.TestCase):
    def test_lines(self):
        cases = [
            # What the help desk writes: the end-to-end tests and the benchmarks read the same
            # line, the benchmarks its wire bytes and connection as well.
            ("GET /Lumrek/l.asp?jsuserid= 200 0 sent=151 conn=7",
             Request("GET", "/Lumrek/l.asp?jsuserid=", 200, 0, 151, 7, 2.5)),
            ("POST /Lumrek/kflogin.asp 303 0 sent=220 conn=1",
             Request("POST", "/Lumrek/kflogin.asp", 303, 0, 220, 1, 2.5)),
            # A line of an older log without the wire figures.
            ("GET /Lumrek/main.asp 200 1834", Request("GET", "/Lumrek/main.asp", 200, 1834,
                                                       0, 0, 2.5)),
            ("listening on http://127.0.0.1:8088/Lumrek/", None),
            ("demo agent: demo / secret", None),
            ("", None),
        ]
        for line, expected in cases:
            with self.subTest(line=line):
                self.assertEqual(parse_request(line, 2.5), expected)


class SavedPositionTest(unittest.TestCase):
    def test_files(self):
        cases = [
            ("the client's own file", b"[Position]\r\nLeft=3000\r\nTop=2250\r\n", (3000, 2250)),
            ("with a byte order mark", b"\xef\xbb\xbf[Position]\nLeft=15\nTop=30\n", (15, 30)),
            ("twips with a fraction", b"[Position]\nLeft=3000.0\nTop=-15.5\n", (3000, -15)),
        ]
        with tempfile.TemporaryDirectory() as folder:
            path = Path(folder) / "Orvanekf.ini"
            self.assertIsNone(saved_position(path))
            for what, text, expected in cases:
                with self.subTest(what):
                    path.write_bytes(text)
                    self.assertEqual(saved_position(path), expected)


class ProbeLineTest(unittest.TestCase):
    def test_a_caption_keeps_its_spaces_and_signs(self):
        window = parse_window("window hwnd=0x1a visible=1 x=100 y=60 client=324x224 "
                              "caption=Orvane 登录 a=b")
        self.assertEqual(window, {"hwnd": "0x1a", "visible": "1", "x": "100", "y": "60",
                                  "client": "324x224", "caption": "Orvane 登录 a=b"})

    def test_an_empty_caption(self):
        self.assertEqual(parse_window("window hwnd=0x2 visible=0 caption=")["caption"], "")


class SoundsTest(unittest.TestCase):
    @staticmethod
    def recording(*frames):
        """16-bit samples, FRAME_SAMPLES a frame: a frame is loud (1) or silent (0)."""
        return array.array("h", itertools.chain.from_iterable(
            [4000 if loud else 0] * FRAME_SAMPLES for loud in frames))

    def test_runs(self):
        frame = FRAME_SAMPLES / 16000
        cases = [
            ("silence", (0, 0, 0), []),
            ("one sound", (0, 1, 1, 1, 0), [Sound(frame, 3 * frame)]),
            # 200 ms of quiet, the longest that stays inside one sound, and 20 ms more.
            ("the longest gap inside one sound", (1, 1) + (0,) * 10 + (1,),
             [Sound(0, 13 * frame)]),
            ("two sounds", (1,) + (0,) * 11 + (1, 1), [Sound(0, frame),
                                                       Sound(12 * frame, 2 * frame)]),
            ("a sound to the end", (0, 0, 1), [Sound(2 * frame, frame)]),
        ]
        for what, frames, expected in cases:
            with self.subTest(what):
                found = sounds_in(self.recording(*frames))
                self.assertEqual([(round(s.start, 6), round(s.length, 6)) for s in found],
                                 [(round(s.start, 6), round(s.length, 6)) for s in expected])


class WaitingTest(unittest.TestCase):
    def test_the_first_true_value_is_the_answer(self):
        values = iter([None, 0, "", "there", "later"])
        self.assertEqual(wait_for("a value", lambda: next(values), 5, interval=0), "there")

    def test_a_timeout_says_what_was_awaited_and_last_seen(self):
        with self.assertRaises(Timeout) as raised:
            wait_for("the tray icon", lambda: [], 0.05, interval=0.01)
        self.assertIn("the tray icon", str(raised.exception))
        self.assertIn("last seen: []", str(raised.exception))
        # A timeout is a failed check wherever a script catches those.
        self.assertIsInstance(raised.exception, Failure)
        self.assertIsInstance(raised.exception, AssertionError)

    def test_eventually_gives_the_last_value_when_the_time_runs_out(self):
        self.assertEqual(eventually(lambda: 0, 0.05, interval=0.01), 0)
        self.assertTrue(eventually(lambda: True, 0))


class RegistryAnswerTest(unittest.TestCase):
    def test_values(self):
        key = ("HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Main\\"
               "FeatureControl\\FEATURE_BROWSER_EMULATION")
        cases = [
            ("a DWORD", "\r\n%s\r\n    Orvanekf.exe    REG_DWORD    0x2af9\r\n\r\n" % key,
             "Orvanekf.exe", ("REG_DWORD", "0x2af9")),
            ("text with spaces", "%s\n    Orvanekf.exe    REG_SZ    edge mode 11\n" % key,
             "Orvanekf.exe", ("REG_SZ", "edge mode 11")),
            ("empty text", "%s\n    Orvanekf.exe    REG_SZ\n" % key, "Orvanekf.exe",
             ("REG_SZ", "")),
            ("another program's value", "%s\n    other.exe    REG_DWORD    0x2711\n" % key,
             "Orvanekf.exe", None),
            ("nothing", "", "Orvanekf.exe", None),
        ]
        for what, text, name, expected in cases:
            with self.subTest(what):
                self.assertEqual(parse_value(text, name), expected)


if __name__ == "__main__":
    unittest.main()
