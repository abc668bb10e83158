"""The client under test: a copy of the built client in a folder of the run's own, and its
process.

The client's application folder is the folder of its executable: it reads its icons, its chime
and its picture there and writes Orvanekf.ini there when it exits. Each run therefore copies the
executable and those files into a fresh folder, which keeps the build folder clean and gives every
run a first start without a settings file.
"""

import configparser
import shutil
import subprocess
from pathlib import Path

from orvanekf_test import processes
from orvanekf_test.waiting import wait_for

# The login window's caption before the login page's title replaces it, and the console's.
LOGIN_CAPTION = "Orvane在线客服客户端"
CONSOLE_CAPTION = "Orvane在线客服"
ICON_SIZES = (16, 24, 32, 48)
ASSETS = ("msg.wav", "exit.jpg",
          *(f"{kind}-{size}.png" for kind in ("normal", "alternate") for size in ICON_SIZES))
TWIPS_PER_PIXEL = 15  # at 96 dpi


def saved_position(settings):
    """(Left, Top) in twips from a settings file (Orvanekf.ini), or None without one."""
    if not Path(settings).exists():
        return None
    parser = configparser.ConfigParser(interpolation=None, strict=False)
    parser.optionxform = str
    # utf-8-sig reads a file with a byte order mark as well as one without.
    parser.read(settings, encoding="utf-8-sig")
    return (int(float(parser["Position"]["Left"])), int(float(parser["Position"]["Top"])))


class ClientFolder:
    def __init__(self, built, folder):
        """built: the client's executable in the build tree; folder: where the copy goes."""
        built = Path(built)
        self.folder = Path(folder)
        self.folder.mkdir(parents=True)
        self.executable = self.folder / built.name
        shutil.copy2(built, self.executable)
        for asset in ASSETS:
            shutil.copy2(built.parent / asset, self.folder / asset)
        self._starts = 0

    @property
    def settings(self):
        return self.folder / "Orvanekf.ini"

    def position(self):
        """(Left, Top) in twips from the settings file, or None without one."""
        return saved_position(self.settings)

    def start(self, desktop):
        self._starts += 1
        return Client(desktop, [str(self.executable)], desktop.logs / f"client-{self._starts}.log")


class Client:
    def __init__(self, desktop, command, log_path):
        self.log_path = Path(log_path)
        self._log = open(log_path, "wb")
        self.process = desktop.spawn(command, stdout=self._log, stderr=subprocess.STDOUT)
        self.pid = self.process.pid

    def running(self):
        return self.process.poll() is None

    def wait_ended(self, what, seconds):
        """Waits for the process to end and returns its exit status."""
        wait_for(what, lambda: not self.running(), seconds, interval=0.05)
        self._log.close()
        return self.process.returncode

    def send(self, signal_number):
        self.process.send_signal(signal_number)

    def stop(self):
        processes.stop(self.process)
        self._log.close()
