"""The system tray of the desktop's bar, as the tests see it.

The tray icons are the windows that jwm embeds in its dock window (XEmbed), so their place comes
from the window tree. Whether an icon shows its colour or its grey picture is read from the
screen's pixels inside that place. The tray's popup menu is the mapped top-level window of the
client whose window type is a popup menu; its rows of text are found by their ink.
"""

import time
from dataclasses import dataclass

from orvanekf_test.screen import luminance, saturated

COLOUR = "colour"
GREY = "grey"
NOTHING = "nothing"
MIXED = "mixed"

# How often a look at an icon is taken while it is watched.
SAMPLE_SECONDS = 0.1
# The longest a blinking icon is watched for its pictures: far longer than the few seconds a
# blink takes, since a look itself takes long on a loaded machine.
BLINK_WITHIN_SECONDS = 30

# The pictures are 24 pixels square and about a third transparent: hundreds of pixels of ink.
# A few stray pixels either way are the edge of the bar or the swap caught half-way.
ENOUGH_PIXELS = 30
STRAY_PIXELS = 3
# Ink of text on a light menu: clearly darker than the menu's background.
INK_LUMINANCE = 200


@dataclass(frozen=True)
class MenuRow:
    top: int
    bottom: int
    darkest: int  # the luminance of the row's darkest pixel: low for text, higher when greyed

    @property
    def middle(self):
        return (self.top + self.bottom) // 2


class Tray:
    def __init__(self, screen):
        self.screen = screen
        self._dock = None

    def dock(self):
        if self._dock is None or not self.screen.exists(self._dock):
            self._dock = next((window for window in self.screen.top_level_windows()
                               if "DOCK" in self.screen.window_types(window)), None)
        return self._dock

    def icons(self):
        """The places of the icons that the tray shows now."""
        dock = self.dock()
        if dock is None:
            return []
        places = []
        for child in self.screen.children(dock):
            geometry = self.screen.geometry(child)
            if geometry and geometry.viewable and min(geometry.rect.width,
                                                      geometry.rect.height) >= 8:
                places.append(geometry.rect)
        return places

    def look(self, image=None):
        """COLOUR, GREY, NOTHING (no icon) or MIXED for the one icon of the tray."""
        icons = self.icons()
        if not icons:
            return NOTHING
        image = image or self.screen.grab()
        place = icons[0]
        background = image.pixel(place.x, place.y)
        coloured = 0
        grey = 0
        for _, _, rgb in image.pixels(place):
            if saturated(rgb):
                coloured += 1
            elif abs(luminance(rgb) - luminance(background)) > 40:
                grey += 1
        if coloured >= ENOUGH_PIXELS:
            return COLOUR
        if coloured <= STRAY_PIXELS and grey >= ENOUGH_PIXELS:
            return GREY
        return MIXED

    def menus(self, pid):
        """The places of the client's popup menus that are on the screen."""
        places = []
        for window in self.screen.top_level_windows():
            if "POPUP_MENU" not in self.screen.window_types(window):
                continue
            geometry = self.screen.geometry(window)
            if geometry and geometry.viewable and self.screen.pid(window) == pid:
                places.append(geometry.rect)
        return places

    def menu_rows(self, place, image=None):
        """The rows of text of a menu, top to bottom; separators have no ink and are left out."""
        image = image or self.screen.grab()
        rows = []
        current = None
        # The menu's own border is left out: it may be drawn darker than the text.
        for y in range(place.y + 3, place.y + place.height - 3):
            darkest = min(luminance(image.pixel(x, y))
                          for x in range(place.x + 3, place.x + place.width - 3))
            if darkest < INK_LUMINANCE:
                if current is None:
                    current = [y, y, darkest]
                current[1] = y
                current[2] = min(current[2], darkest)
            elif current is not None:
                rows.append(MenuRow(*current))
                current = None
        if current is not None:
            rows.append(MenuRow(*current))
        # A separator line drawn dark enough to pass for ink is one or two pixels high.
        return [row for row in rows if row.bottom - row.top >= 4]


def assert_blinking(icon, *, times=2, within=BLINK_WITHIN_SECONDS):
    """Fails unless the icon shows its colour and its grey picture, each at least `times` times,
    within `within` seconds.

    It watches until it has seen that, not for a fixed while: each look grabs the screen, which
    a loaded machine makes take a second or more, and a fixed window of a few seconds then held
    too few looks to see a 500 ms blink twice."""
    looks = []
    deadline = time.monotonic() + within
    while time.monotonic() < deadline:
        look = icon.look()
        if look in (COLOUR, GREY) and (not looks or looks[-1] != look):
            looks.append(look)
        if looks.count(GREY) >= times and looks.count(COLOUR) >= times:
            return
        time.sleep(SAMPLE_SECONDS)
    raise AssertionError(f"the tray icon does not blink between colour and grey within "
                         f"{within} s: {looks}")
