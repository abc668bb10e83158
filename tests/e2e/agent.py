"""What the agent does in the client's pages, the way a person does it: logging in inside the
login window and answering a visitor inside the console, with the pointer and the keyboard.

The pages' text fields are found on the screen as white boxes on the pages' light grey
background, so the steps do not depend on where the help desk happens to lay them out.
"""

from orvanekf_test.screen import Rect
from orvanekf_test.waiting import PATIENCE_SECONDS, Timeout, wait_for

WHITE = (255, 255, 255)
# A text field is a white box at least this wide, and of the height of one line to a few lines;
# a page that is still blank is one white box of the whole window and does not count.
FIELD_WIDTH = 100
FIELD_HEIGHTS = range(12, 121)
# The reply box holds several lines; the list's entries and the messages are white boxes too,
# but of two lines at most.
REPLY_BOX_HEIGHT = 50
PAGE_SECONDS = PATIENCE_SECONDS
ATTEMPTS = 3


def white_boxes(image, area):
    """The white boxes inside area, top to bottom, as wide as FIELD_WIDTH or wider."""
    boxes = []
    current = None  # [top, bottom, left, right]
    for y in range(area.y, area.y + area.height):
        longest = (0, 0)
        start = None
        for x in range(area.x, area.x + area.width + 1):
            white = x < area.x + area.width and image.pixel(x, y) == WHITE
            if white and start is None:
                start = x
            elif not white and start is not None:
                if x - start > longest[1] - longest[0]:
                    longest = (start, x)
                start = None
        if longest[1] - longest[0] >= FIELD_WIDTH:
            if current is None:
                current = [y, y, *longest]
            current[1] = y
        elif current is not None:
            boxes.append(current)
            current = None
    if current is not None:
        boxes.append(current)
    return [Rect(left, top, right - left, bottom - top + 1)
            for top, bottom, left, right in boxes if bottom - top + 1 in FIELD_HEIGHTS]


def _boxes(screen, window, what, pick):
    """Waits until pick finds what it wants among the white boxes the window shows."""
    area = screen.geometry(window).rect
    return wait_for(what, lambda: pick(white_boxes(screen.grab(), area)), PAGE_SECONDS,
                    interval=0.3)


def fill_in_login(screen, drive, window, name, password):
    """Types the name and the password into the login page's two fields."""
    name_field, password_field = _boxes(screen, window, "the login page's two fields",
                                        lambda boxes: boxes[:2] if len(boxes) >= 2 else None)
    drive.click(*name_field.centre)
    drive.type(name)
    drive.click(*password_field.centre)
    drive.type(password)


def log_in(screen, drive, window, name, password):
    fill_in_login(screen, drive, window, name, password)
    drive.key("Return")


def answer_first_waiting(screen, drive, helpdesk, console, text):
    """Opens the first waiting visitor from the console's list, types text into the reply box
    and sends it; returns the status of the form's post.

    On the list page the first link is the one to the management page and the second the first
    waiting visitor's reply link. The list page reloads itself every few seconds, which can take
    the keyboard focus away between two key presses, so the step is tried again when the
    conversation page was not asked for.
    """
    area = screen.geometry(console).rect
    for attempt in range(1, ATTEMPTS + 1):
        since = helpdesk.mark()
        # A click on the page's heading puts the start of keyboard navigation before the links.
        drive.click(area.x + 20, area.y + 15)
        drive.key("Tab", "Tab", "Return")
        try:
            helpdesk.wait_for_request(
                "the conversation page",
                lambda r: r.path.startswith("/Lumrek/main.asp?visitor") and r.status == 200,
                since, seconds=5)
            break
        except Timeout:
            if attempt == ATTEMPTS:
                raise
    reply_box = _boxes(screen, console, "the conversation page's reply box",
                       lambda boxes: next((box for box in boxes
                                           if box.height >= REPLY_BOX_HEIGHT), None))
    since = helpdesk.mark()
    drive.click(*reply_box.centre)
    drive.type(text)
    drive.key("Tab", "Return")
    return helpdesk.wait_for_request(
        "the reply's form post", lambda r: r.method == "POST" and r.path == "/Lumrek/main.asp",
        since).status


def sign_out(screen, drive, helpdesk, console):
    """Signs out inside the console: from the list page to the management page (its first
    link), then that page's sign-out button (after its two links); returns the status of the
    sign-out's post. Tried again when a reload of the list page took the keys."""
    area = screen.geometry(console).rect
    for attempt in range(1, ATTEMPTS + 1):
        since = helpdesk.mark()
        drive.click(area.x + 20, area.y + 15)
        drive.key("Tab", "Return")
        try:
            helpdesk.wait_for_request(
                "the management page",
                lambda r: r.path == "/Lumrek/kfadmin.asp" and r.status == 200, since, seconds=5)
            break
        except Timeout:
            if attempt == ATTEMPTS:
                raise
    # The management page does not reload itself.
    since = helpdesk.mark()
    drive.click(area.x + 20, area.y + 15)
    drive.key("Tab", "Tab", "Tab", "Return")
    return helpdesk.wait_for_request(
        "the sign-out's post", lambda r: r.method == "POST" and r.path == "/Lumrek/logout.asp",
        since).status
