#!/usr/bin/env python3
"""Draws the pictures the program loads from its resource folder and writes
them as 24-bit BMP files (bottom-up rows, no compression): the start-up
screen's progress bar, the skin's message-box icons and the rounded faces of
the controls ("Not_Found" is the face of a control without a picture of its
own).

The pictures are our own simple drawings. Black (0, 0, 0) is the transparent
colour of skin pictures: the corner analysis treats a black top-left pixel as
the see-through key, so rounded ends are drawn by leaving corner pixels black.

Run from the repository root:
    python3 tools/skin_pictures/make_skin_pictures.py [--check]
With --check nothing is written; the exit status says whether the committed
files match what the script draws. The build runs
    make_skin_pictures.py --probe-pictures FOLDER
to draw the probe dialogs' pictures into the folder it packs; those are
never committed.
"""
import math
import os
import struct
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
RES = os.path.join(ROOT, "data", "resources", "res")


def bmp24(width, height, pixel):
    """pixel(x, y) -> (r, g, b), y = 0 at the top."""
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (stride - len(row))
        rows.append(bytes(row))
    data = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    return head + info + data


def progress_back(x, y):
    # A dark groove with a lighter line along its top edge.
    if y == 0:
        return (0x5A, 0x64, 0x6E)
    return (0x1E, 0x23, 0x28)


# Transparent pixels per row, counted from each end, for the rounded ends of
# the progress bar (rows 0-2 and their mirror images at the bottom).
ROUND = [3, 1, 1]


def progress_front(width, height):
    def pixel(x, y):
        row = min(y, height - 1 - y)
        if row < len(ROUND) and (x < ROUND[row] or x >= width - ROUND[row]):
            return (0, 0, 0)
        shade = 0xDC - 6 * y
        return (0x28, shade, 0x50)
    return pixel


# --- the message-box icons: 30 x 30, a round or triangular badge with a
# white (or dark) mark, on the transparent black ---

ICON = 30
TRANSPARENT = (0, 0, 0)
WHITE = (0xF4, 0xF4, 0xF4)
DARK = (0x28, 0x28, 0x28)

# Marks drawn at twice their size: "#" is ink.
QUESTION = [
    ".###.",
    "#...#",
    "....#",
    "...#.",
    "..#..",
    ".....",
    "..#..",
]
EXCLAMATION = [
    "#",
    "#",
    "#",
    "#",
    "#",
    ".",
    "#",
]


def in_disc(x, y):
    cx = cy = (ICON - 1) / 2.0
    return (x - cx) ** 2 + (y - cy) ** 2 <= 13.5 ** 2


def in_triangle(x, y):
    # Apex at the top middle, base along row 27.
    if y < 2 or y > 27:
        return False
    half = (y - 2) * 14.5 / 25.0
    return abs(x - (ICON - 1) / 2.0) <= half


def mark_at(pattern, x, y):
    """Whether the mark, doubled and centred, covers (x, y)."""
    w, h = len(pattern[0]) * 2, len(pattern) * 2
    left, top = (ICON - w) // 2, (ICON - h) // 2
    if x < left or y < top or x >= left + w or y >= top + h:
        return False
    return pattern[(y - top) // 2][(x - left) // 2] == "#"


def badge(shape, fill, pattern, ink):
    def pixel(x, y):
        if not shape(x, y):
            return TRANSPARENT
        return ink if mark_at(pattern, x, y) else fill
    return pixel


def error_icon(x, y):
    if not in_disc(x, y):
        return TRANSPARENT
    # A white cross of two diagonals, three pixels wide.
    u, v = x - 14.5, y - 14.5
    if max(abs(u), abs(v)) <= 7.5 and (abs(u - v) <= 1.5 or abs(u + v) <= 1.5):
        return WHITE
    return (0xC8, 0x28, 0x28)


def waiting_icon(x, y):
    if not in_disc(x, y):
        return TRANSPARENT
    # A clock face: a light disc with a dark rim, hands at twelve and three.
    cx = cy = 14.5
    r2 = (x - cx) ** 2 + (y - cy) ** 2
    if r2 >= 11.5 ** 2:
        return (0x30, 0x80, 0x78)
    if 14 <= x <= 15 and 5 <= y <= 15:
        return DARK
    if 14 <= y <= 15 and 14 <= x <= 22:
        return DARK
    return (0xE8, 0xF0, 0xEC)


# --- the control faces: rounded frames that the look stretches in nine
# parts, so their corners stay as drawn whatever the widget's size ---

# Transparent pixels per row, counted from each end, for a corner of radius 3.
CORNER = [3, 1, 1]


def frame(width, height, edge, top, bottom, rounded=True):
    """A one-pixel edge around a vertical gradient from top to bottom."""
    def pixel(x, y):
        row = min(y, height - 1 - y)
        if rounded and row < len(CORNER) and (x < CORNER[row] or x >= width - CORNER[row]):
            return TRANSPARENT
        if x in (0, width - 1) or y in (0, height - 1):
            return edge
        t = (y - 1) / max(1, height - 3)
        return tuple(int(a + (b - a) * t) for a, b in zip(top, bottom))
    return bmp24(width, height, pixel)


EDGE = (0x64, 0x6E, 0x8A)
FLOAT_EDGE = (0xA0, 0xB4, 0xD8)
FIELD = (0x16, 0x1C, 0x26)
FIELD_OFF = (0x2A, 0x2D, 0x33)
FACE_TOP, FACE_BOTTOM = (0x5A, 0x74, 0x96), (0x2E, 0x42, 0x5C)
TAB_ON, TAB_OFF = (0x3A, 0x59, 0x77), (0x24, 0x30, 0x3E)

FACES = {
    "Not_Found.bmp": frame(24, 24, EDGE, FACE_TOP, FACE_BOTTOM),
    "EditText_Normal.bmp": frame(20, 16, EDGE, FIELD, FIELD),
    "EditText_Disable.bmp": frame(20, 16, (0x44, 0x48, 0x50), FIELD_OFF, FIELD_OFF),
    "EditText_Float.bmp": frame(20, 16, FLOAT_EDGE, FIELD, FIELD),
    "EditBox_Normal.bmp": frame(20, 16, EDGE, FIELD, FIELD),
    "EditBox_Float.bmp": frame(20, 16, FLOAT_EDGE, FIELD, FIELD),
    "ComboBox_EditText_Normal.bmp": frame(20, 16, EDGE, FIELD, FIELD),
    "ComboBox_EditText_Disable.bmp": frame(20, 16, (0x44, 0x48, 0x50), FIELD_OFF, FIELD_OFF),
    "ComboBox_EditText_Float.bmp": frame(20, 16, FLOAT_EDGE, FIELD, FIELD),
    "PageTab_Active.bmp": frame(20, 16, FLOAT_EDGE, TAB_ON, TAB_ON),
    "PageTab_Not_Active.bmp": frame(20, 16, EDGE, TAB_OFF, TAB_OFF),
    "Main_PageTab_Active.bmp": frame(20, 16, FLOAT_EDGE, TAB_ON, TAB_ON),
    "Main_PageTab_Not_Active.bmp": frame(20, 16, EDGE, TAB_OFF, TAB_OFF),
    "Page_Normal.bmp": frame(32, 32, EDGE, TAB_ON, (0x1E, 0x2A, 0x38)),
    "GroupBox_Normal.bmp": frame(16, 16, EDGE, (0x26, 0x30, 0x3C), (0x26, 0x30, 0x3C)),
    "Progress_BackGround.bmp": frame(32, 16, EDGE, FIELD, FIELD),
    "Progress_FrontGround.bmp": frame(32, 16, FLOAT_EDGE, (0x28, 0xDC, 0x50), (0x28, 0x78, 0x50)),
}

# Scroll-bar grooves and slider tracks, in both directions. A groove is
# drawn with its start (15) and its foot under the arrows (60) unstretched,
# so it is longer than the two together: a shorter one left the bar's middle
# undrawn.
for stem in ("ScrollBar_Vertial", "ScrollBar_Vertial_Two_End"):
    FACES[stem + ".bmp"] = frame(12, 80, EDGE, TAB_OFF, TAB_OFF)
for stem in ("ScrollBar_Horizontal", "ScrollBar_Horizontal_Two_End"):
    FACES[stem + ".bmp"] = frame(80, 12, EDGE, TAB_OFF, TAB_OFF)
# The scroll bars' thumbs, a plain face lighter than the groove (pressed:
# the edge lit), stretched along the bar from their middle.
for stem in ("SlideBlock_Vertial", "ScrollBlock_Horizontal"):
    FACES[stem + ".bmp"] = frame(12, 12, EDGE, FACE_TOP, FACE_TOP, rounded=False)
    FACES[stem + "_Sink.bmp"] = frame(12, 12, FLOAT_EDGE, FACE_TOP, FACE_TOP, rounded=False)
# Soft-key faces by state, for the one-row bar, the measurement bar's two
# rows and the zoomed bar's lower keys.
KEY_FACES = {
    "Normal": (EDGE, FACE_TOP, FACE_BOTTOM),
    "Float": (FLOAT_EDGE, (0x6A, 0x86, 0xAA), (0x3A, 0x50, 0x6C)),
    "Sink": (FLOAT_EDGE, (0x2E, 0x42, 0x5C), (0x5A, 0x74, 0x96)),
    "Disable": ((0x44, 0x48, 0x50), FIELD_OFF, FIELD_OFF),
    "Modify": ((0xD8, 0xB4, 0x40), FACE_TOP, FACE_BOTTOM),
}
for state, (edge, top, bottom) in KEY_FACES.items():
    for suffix in ("", "_Meas", "_izoom1"):
        FACES["MainScreen_SoftKey_%s_Background%s.bmp" % (state, suffix)] = frame(24, 24, edge, top, bottom)
def key_rim(x, y, width, height):
    """The soft keys' rounded corners and edge, or None inside the face."""
    row = min(y, height - 1 - y)
    if row < len(CORNER) and (x < CORNER[row] or x >= width - CORNER[row]):
        return TRANSPARENT
    if x in (0, width - 1) or y in (0, height - 1):
        return EDGE
    return None


# The page key between the third and the fourth key column, 60 x 60: a
# face like the keys' with a dim arrow up and down for the rows it pages.
def navigation_face(width, height):
    def pixel(x, y):
        rim = key_rim(x, y, width, height)
        if rim is not None:
            return rim
        u, v = x - (width - 1) / 2.0, y - (height - 1) / 2.0
        for tip, sign in ((-height * 0.3, 1), (height * 0.3, -1)):
            w = (v - tip) * sign
            if 0 <= w <= 6 and abs(u) <= w:
                return (0x8C, 0xA0, 0xBC)
        t = (y - 1) / max(1, height - 3)
        return tuple(int(a + (b - a) * t) for a, b in zip(FACE_TOP, FACE_BOTTOM))
    return bmp24(width, height, pixel)


for suffix in ("", "_izoom1"):
    FACES["MainScreen_Navigation_BackGround%s.bmp" % suffix] = navigation_face(60, 60)
for stem in ("SliderBar", "Long_SliderBar"):
    FACES[stem + "_Horizontal.bmp"] = frame(40, 6, EDGE, FIELD, FIELD, rounded=False)
    FACES[stem + "_Horizontal_Sink.bmp"] = frame(40, 6, FLOAT_EDGE, FIELD, FIELD, rounded=False)
    FACES[stem + "_Vertical.bmp"] = frame(6, 40, EDGE, FIELD, FIELD, rounded=False)
    FACES[stem + "_Vertical_Sink.bmp"] = frame(6, 40, FLOAT_EDGE, FIELD, FIELD, rounded=False)


# --- the main screen's corner buttons (32 x 32) and the system tool bar's
# buttons (20 x 20, keyed by their top-left colour) ---

TOOL_KEY = (1, 1, 1)
GLYPH = (0xE6, 0xEC, 0xF4)
GLYPH_DIM = (0x8C, 0xA0, 0xBC)  # as the page key's arrows


def glyph(size, background, parts, height=None):
    """parts: a list of (inside(x, y), colour), the first that covers wins;
    x and y are measured from the picture's centre. Square unless a height
    is given."""
    height = height or size
    cx, cy = (size - 1) / 2.0, (height - 1) / 2.0

    def pixel(x, y):
        for inside, colour in parts:
            if inside(x - cx, y - cy):
                return colour
        return background
    return bmp24(size, height, pixel)


def ring(r_out, r_in):
    return lambda u, v: r_in ** 2 <= u * u + v * v <= r_out ** 2


def box(x0, y0, x1, y1):
    return lambda u, v: x0 <= u <= x1 and y0 <= v <= y1


def back_arrow(u, v):
    # A left-pointing arrow: a head of 45 degrees and a shaft to the right.
    head = u >= -10 and abs(v) <= u + 10 and u <= -1
    shaft = -1 <= u <= 10 and abs(v) <= 2.5
    return head or shaft


def power_mark(u, v):
    # A broken ring, open at the top, and a stroke through the opening.
    r2 = u * u + v * v
    arc = 7.5 ** 2 <= r2 <= 10.5 ** 2 and not (v < 0 and abs(u) < 5.5)
    stroke = abs(u) <= 1.5 and -12 <= v <= 0
    return arc or stroke


def question(u, v):
    r2 = u * u + (v + 3) ** 2
    hook = 2.5 ** 2 <= r2 <= 5 ** 2 and not (u < 0 and v > -3)
    stem = abs(u) <= 1.2 and 1 <= v <= 3.5
    dot = abs(u) <= 1.2 and 5.5 <= v <= 7.5
    return hook or stem or dot


def sliders(u, v):
    # Three rails with a knob each, at different places.
    for row, knob in ((-6, 3), (0, -4), (6, 1)):
        if abs(v - row) <= 0.6 and abs(u) <= 8.5:
            return True
        if abs(v - row) <= 2.2 and abs(u - knob) <= 1.6:
            return True
    return False


def task_list(u, v):
    # A sheet with three lines, each behind a small box.
    frame = (abs(u) <= 7.5 and abs(v) <= 8.5) and not (abs(u) <= 6.5 and abs(v) <= 7.5)
    lines = any(abs(v - row) <= 0.6 and -1 <= u <= 5 for row in (-4, 0, 4))
    boxes = any(abs(v - row) <= 1.2 and -4.5 <= u <= -2.5 for row in (-4, 0, 4))
    return frame or lines or boxes


def usb_plug(u, v):
    # A plug seen from its side: the metal shell with its two windows above
    # the grip.
    shell = abs(u) <= 5.5 and -9.5 <= v <= -1.5 and not (abs(u) <= 4.5 and -8.5 <= v <= -2.5)
    windows = abs(v + 6) <= 1 and 1 <= abs(u) <= 3
    grip = abs(u) <= 6.5 and -1.5 <= v <= 6.5
    cable = abs(u) <= 1.5 and 6.5 <= v <= 9.5
    return shell or windows or grip or cable


def battery_shell(u, v):
    # A battery on its side: the case's outline and the nub on the right.
    case = abs(u) <= 8 and abs(v) <= 5 and not (abs(u) <= 7 and abs(v) <= 4)
    nub = 8 < u <= 9.5 and abs(v) <= 2
    return case or nub


def battery_fill(percent):
    # The charge from the left, inside the case with a pixel of air.
    right = -6 + 12 * percent / 100.0
    return lambda u, v: -6 <= u <= right and abs(v) <= 3 and percent > 0


BATTERY_RED = (0xE0, 0x40, 0x38)
BATTERY_GREEN = (0x48, 0xC8, 0x60)


def optical_disc(u, v):
    # A disc seen from above: its rim and the ring round the centre hole.
    r = math.hypot(u, v)
    return 7.5 <= r <= 9 or 2 <= r <= 3.5


def wireless_waves(u, v):
    # A dot and three arcs above it, opening upwards: a wireless link.
    r = math.hypot(u, v - 6)
    upward = v - 6 < 0 and abs(u) <= -(v - 6) * 1.05
    return r <= 1.8 or (upward and any(abs(r - ring) <= 0.9 for ring in (5, 9, 13)))


def chevron(up):
    def inside(u, v):
        w = v if up else -v
        return abs(abs(u) * 0.8 - (w + 3)) <= 1.6 and abs(u) <= 6.5
    return inside


def key_with_mark(width, height, mark, ink, centre_y=None, top=None, bottom=None):
    """A whole button face, as the soft keys', with its mark: the buttons
    draw it over their own face without a key colour. The mark is centred
    on centre_y (the face's middle when None), scaled by 1.25."""
    top = top or FACE_TOP
    bottom = bottom or FACE_BOTTOM
    cx = (width - 1) / 2.0
    cy = (height - 1) / 2.0 if centre_y is None else centre_y

    def pixel(x, y):
        rim = key_rim(x, y, width, height)
        if rim is not None:
            return rim
        if mark((x - cx) * 1.25, (y - cy) * 1.25):
            return ink
        t = (y - 1) / (height - 3)
        return tuple(int(a + (b - a) * t) for a, b in zip(top, bottom))
    return bmp24(width, height, pixel)


def corner_button(mark, ink):
    return key_with_mark(32, 32, mark, ink)


def camera(u, v):
    # A camera body with its lens and the bump of the finder on top.
    body = abs(u) <= 12 and -6 <= v <= 9 and not (abs(u) <= 10.5 and -4.5 <= v <= 7.5)
    finder = -5 <= u <= 3 and -10 <= v <= -6
    r2 = u * u + (v - 1.5) ** 2
    lens = 3.5 ** 2 <= r2 <= 6 ** 2 or r2 <= 1.5 ** 2
    return body or finder or lens


CORNER_BUTTONS = {
    "GoBack.bmp": corner_button(back_arrow, GLYPH),
    "ExitApp.bmp": corner_button(power_mark, (0xFF, 0x96, 0x82)),
}

def keyboard(u, v):
    # A keyboard seen from above: its frame, two rows of keys and the space bar.
    frame = abs(u) <= 15 and abs(v) <= 8 and not (abs(u) <= 13.8 and abs(v) <= 6.8)
    keys = any(abs(v - row) <= 1.2 and (u + 12) % 4 <= 2.4 and abs(u) <= 12 for row in (-3.5, 0))
    space = abs(v - 4) <= 1.2 and abs(u) <= 7
    return frame or keys or space


# The icon of the touch keyboard's switch, over the button's own face and
# keyed by its top-left colour: bright while the keyboard may appear, dim
# while it may not.
TOUCH_SWITCH = {
    "touch_kb.bmp": glyph(32, TOOL_KEY, [(keyboard, GLYPH)], height=18),
    "touch_kb_disable.bmp": glyph(32, TOOL_KEY, [(keyboard, (0x5A, 0x60, 0x6A))], height=18),
}

def snowflake(u, v):
    # Three bars through the middle at 60 degrees, each with a small fork
    # near both ends.
    for k in range(3):
        a = math.pi * k / 3
        along = u * math.cos(a) + v * math.sin(a)
        across = -u * math.sin(a) + v * math.cos(a)
        if abs(along) <= 20 and abs(across) <= 1.8:
            return True
        for end in (-13, 13):
            d = along - end
            if 0 <= d * (1 if end > 0 else -1) <= 6 and abs(abs(across) - abs(d) * 0.9) <= 1.6:
                return True
    return False


def play_mark(u, v):
    # A triangle pointing right: the picture runs on.
    return -9 <= u <= 13 and abs(v) <= (13 - u) * 0.62


# The soft-key bar's freeze key, 80 x 80 beside the save key: a snowflake
# while live (a press freezes), a running mark while frozen.
FREEZE_KEY = {
    "single_freeze.bmp": key_with_mark(80, 80, snowflake, GLYPH),
    "single_unfreeze.bmp": key_with_mark(80, 80, play_mark, GLYPH),
}

# The freeze mark over the image layer while the picture stands: the key's
# snowflake, small and ice blue on the transparent black.
FREEZE_MARK_INK = (0x8C, 0xD2, 0xFF)
FREEZE_MARK = {
    "freeze_icon.bmp": glyph(20, TRANSPARENT, [(lambda u, v: snowflake(u * 2.2, v * 2.2), FREEZE_MARK_INK)]),
}

# The soft-key bar's save key, 50 x 50 at the bottom edge of the screen,
# which shows its upper 35 rows: the mark sits in the middle of those.
SAVE_KEY = {
    "save_img.bmp": key_with_mark(50, 50, camera, GLYPH, centre_y=17),
    "save_img_float.bmp": key_with_mark(50, 50, camera, (0xFF, 0xFF, 0xFF), centre_y=17,
                                        top=(0x6A, 0x86, 0xAA), bottom=(0x3A, 0x50, 0x6C)),
    "save_img_disable.bmp": key_with_mark(50, 50, camera, (0x5A, 0x60, 0x6A), centre_y=17,
                                          top=FIELD_OFF, bottom=FIELD_OFF),
}

def refresh_mark(u, v):
    # A ring open at the upper right, an arrowhead at its open end: the
    # other picture of a time-line display is brought up to date.
    r = math.hypot(u, v)
    a = math.atan2(-v, u)  # counter-clockwise from the right, y up
    ring = 8 <= r <= 11 and not (0.15 <= a <= 1.2)
    # The head at the ring's end just below the gap, pointing along it.
    hu, hv = u - 11.5, v + 1.5
    head = -5.5 <= hv <= 1.5 and abs(hu) <= (1.5 - hv) * 0.75
    return ring or head


# The update button of a time-line display (60 x 45, top right of the
# screen): it refreshes the other picture, as the panel's update key.
UPDATE_KEY = {
    "update.bmp": key_with_mark(60, 45, refresh_mark, GLYPH),
}

# The tool bar draws a button's icon by its name and the button's state.
TOOL_STATES = {
    "Normal": GLYPH,
    "Disable": (0x5A, 0x60, 0x6A),
    "Float": (0xFF, 0xFF, 0xFF),
    "Sink": (0xA8, 0xC8, 0xF0),
}


def tool_icon(parts):
    """parts: (inside, colour or None for the state's colour) pairs."""
    return {state: glyph(20, TOOL_KEY, [(inside, colour or ink) for inside, colour in parts])
            for state, ink in TOOL_STATES.items()}


def badge_at(r):
    """A disc of radius r in the icon's lower right corner."""
    return lambda u, v: (u - 5) ** 2 + (v - 5) ** 2 <= r * r


def badge_mark(u, v):
    # An exclamation mark in the badge.
    return abs(u - 5) <= 0.8 and (1.5 <= v <= 5.5 or 6.8 <= v <= 8)


TOOL_ICON_PARTS = {
    # The WLAN monitor's icon: joined to a wireless probe's network; not
    # joined (a red mark); fetching an address (a blue badge with a bar);
    # a link-local address only (an amber mark).
    "IconWirelessConnected": [(wireless_waves, None)],
    "IconWirelessDisconnect": [(badge_mark, (0xFF, 0xFF, 0xFF)), (badge_at(4.8), BATTERY_RED),
                               (wireless_waves, None)],
    "IconWirelessConnecting": [(lambda u, v: abs(v - 5) <= 0.9 and abs(u - 5) <= 2.8, (0xFF, 0xFF, 0xFF)),
                               (badge_at(4.8), (0x30, 0x70, 0xD0)), (wireless_waves, None)],
    "IconWirelessRestricted": [(badge_mark, (0x20, 0x20, 0x20)), (badge_at(4.8), (0xF0, 0xB0, 0x20)),
                               (wireless_waves, None)],
    "IconTaskManager": [(task_list, None)],
    # Sends under way: a green badge; an ended send failed: a red one.
    "IconTaskManagerNormal": [(badge_at(4.8), (0x38, 0xC0, 0x58)), (task_list, None)],
    "IconTaskManagerAbnormal": [(badge_mark, (0xFF, 0xFF, 0xFF)), (badge_at(4.8), (0xD8, 0x30, 0x30)),
                                (task_list, None)],
    "Preset": [(sliders, None)],
    "help": [(question, (0x20, 0x30, 0x48)), (lambda u, v: u * u + v * v <= 9.5 ** 2, None)],
    "usb": [(usb_plug, None)],
    "Expand_SysToolBar": [(chevron(True), None)],
    # The battery icon by level; a pack it cannot tell about shows a mark.
    "Battery_100": [(battery_shell, None), (battery_fill(100), BATTERY_GREEN)],
    "Battery_80": [(battery_shell, None), (battery_fill(80), BATTERY_GREEN)],
    "Battery_60": [(battery_shell, None), (battery_fill(60), BATTERY_GREEN)],
    "Battery_40": [(battery_shell, None), (battery_fill(40), BATTERY_GREEN)],
    "Battery_20": [(battery_shell, None), (battery_fill(20), BATTERY_RED)],
    "Battery_0": [(battery_shell, None)],
    "Battery_warn": [(battery_shell, None), (badge_mark, BATTERY_RED)],
    "Retract_SysToolBar": [(chevron(False), None)],
    # The disc button: a usable disc; an unusable one (red mark); a burn
    # (a red dot, as a recording lamp); an erase or other disc work (a blue
    # badge with a bar).
    "DiscExist": [(optical_disc, None)],
    "DiscAbnormal": [(badge_mark, (0xFF, 0xFF, 0xFF)), (badge_at(4.8), BATTERY_RED), (optical_disc, None)],
    "BurningDisc": [(badge_at(4.2), BATTERY_RED), (optical_disc, None)],
    "FMTDisc": [(lambda u, v: abs(v - 5) <= 0.9 and abs(u - 5) <= 2.8, (0xFF, 0xFF, 0xFF)),
                (badge_at(4.8), (0x30, 0x70, 0xD0)), (optical_disc, None)],
}
TOOL_ICONS = {}
for stem, parts in TOOL_ICON_PARTS.items():
    for state, data in tool_icon(parts).items():
        TOOL_ICONS["%s_%s.bmp" % (stem, state)] = data

STARTUP = {
    "StartupProgress_BackGround.bmp": bmp24(64, 18, progress_back),
    "StartupProgress_FrontGround.bmp": bmp24(64, 18, progress_front(64, 18)),
}

SKIN = {
    "IconConfirmDlg.bmp": bmp24(ICON, ICON, badge(in_disc, (0x30, 0x70, 0xD0), QUESTION, WHITE)),
    "IconWarningDlg.bmp": bmp24(ICON, ICON, badge(in_triangle, (0xF0, 0xC0, 0x20), EXCLAMATION, DARK)),
    "IconErrorDlg.bmp": bmp24(ICON, ICON, error_icon),
    "IconWaitingDlg.bmp": bmp24(ICON, ICON, waiting_icon),
}

# --- the check boxes' state pictures, 18 x 18: a framed square, with a
# tick while checked. The corners are the check boxes' see-through colour
# (colour role 384), since the label draws its icon keyed by it. ---

CHECK = 18
CHECK_KEY = (0x28, 0x28, 0x5A)
TICK = [(3, 9), (7, 13), (14, 4)]  # the two strokes' ends, x then y


def near_tick(x, y):
    """Whether (x, y) lies within 1.3 pixels of the tick's two strokes."""
    for (x0, y0), (x1, y1) in zip(TICK, TICK[1:]):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / float(dx * dx + dy * dy)))
        if (x - x0 - t * dx) ** 2 + (y - y0 - t * dy) ** 2 <= 1.3 ** 2:
            return True
    return False


def check_box(edge, field, ink):
    """ink None draws the box empty."""
    def pixel(x, y):
        row = min(y, CHECK - 1 - y)
        if row < 1 and (x < 1 or x >= CHECK - 1):
            return CHECK_KEY
        if x in (0, CHECK - 1) or y in (0, CHECK - 1):
            return edge
        if ink is not None and near_tick(x, y):
            return ink
        return field
    return bmp24(CHECK, CHECK, pixel)


# The names the check box asks for by draw state, unchecked and checked.
CHECK_STATES = {
    "Normal": (EDGE, FIELD, GLYPH),
    "Float": (FLOAT_EDGE, (0x22, 0x2C, 0x3A), GLYPH),
    "Sink": (FLOAT_EDGE, (0x34, 0x48, 0x62), GLYPH),
    "Disable": ((0x44, 0x48, 0x50), FIELD_OFF, (0x6E, 0x72, 0x7A)),
}
CHECK_BOXES = {}
for state, (edge, field, ink) in CHECK_STATES.items():
    CHECK_BOXES["CheckBox_%s.bmp" % state] = check_box(edge, field, None)
    CHECK_BOXES["CheckBox_%s_Selected.bmp" % state] = check_box(edge, field, ink)


# --- the radio buttons' state pictures, 18 x 18: a ring on the see-through
# colour, with a dot while selected (the label keys its icon by the top-left
# pixel, as the check boxes' corners). ---


def radio_button(edge, field, ink):
    """ink None draws the ring empty."""
    centre = (CHECK - 1) / 2.0

    def pixel(x, y):
        d = math.hypot(x - centre, y - centre)
        if d > centre + 0.2:
            return CHECK_KEY
        if d > centre - 1.2:
            return edge
        if ink is not None and d <= 4.2:
            return ink
        return field
    return bmp24(CHECK, CHECK, pixel)


RADIO_BUTTONS = {}
for state, (edge, field, ink) in CHECK_STATES.items():
    RADIO_BUTTONS["RadioButton_%s.bmp" % state] = radio_button(edge, field, None)
    RADIO_BUTTONS["RadioButton_%s_Selected.bmp" % state] = radio_button(edge, field, ink)


# --- the arrow buttons: the combo box's drop button (20 x 23, the combo
# row's usual height, so that it is drawn unstretched) and the step pairs'
# halves, a face like the keys' with a filled triangle pointing its way. ---


def arrow_button(width, height, edge, top, bottom, ink, direction):
    # Half the triangle's depth; its base is four times that.
    half = min(width, height) * 0.16

    def pixel(x, y):
        rim = key_rim(x, y, width, height)
        if rim is not None:
            return edge if rim == EDGE else rim
        u, v = x - (width - 1) / 2.0, y - (height - 1) / 2.0
        # Along the arrow's way (a) and across it (c).
        a, c = {"Down": (v, u), "Up": (-v, u), "Right": (u, v), "Left": (-u, v)}[direction]
        if -half <= a <= half and abs(c) <= half - a + 0.5:
            return ink
        t = (y - 1) / max(1, height - 3)
        return tuple(int(p + (q - p) * t) for p, q in zip(top, bottom))
    return bmp24(width, height, pixel)


ARROW_STATES = {
    "Normal": (EDGE, FACE_TOP, FACE_BOTTOM, GLYPH),
    "Float": (FLOAT_EDGE, (0x6A, 0x86, 0xAA), (0x3A, 0x50, 0x6C), GLYPH),
    "Sink": (FLOAT_EDGE, (0x2E, 0x42, 0x5C), (0x5A, 0x74, 0x96), GLYPH),
    "Disable": ((0x44, 0x48, 0x50), FIELD_OFF, FIELD_OFF, (0x6E, 0x72, 0x7A)),
    "Selected": (FLOAT_EDGE, (0x2E, 0x42, 0x5C), (0x5A, 0x74, 0x96), GLYPH),
}
ARROW_BUTTONS = {}
for state, (edge, top, bottom, ink) in ARROW_STATES.items():
    if state != "Selected":
        ARROW_BUTTONS["ComboClick_%s.bmp" % state] = arrow_button(20, 23, edge, top, bottom, ink, "Down")
    for way in ("Up", "Down", "Left", "Right"):
        ARROW_BUTTONS["ClickNodeT_%s_%s.bmp" % (way, state)] = arrow_button(16, 12, edge, top, bottom, ink, way)


# --- the kind pictures of the measurement preset trees and item lists,
# 16 x 16: a study is a folder (opened while its node is expanded), a
# measurement a caliper line between two cross marks, a calculation a key
# with a plus and an equals sign. Each is drawn on the key colour its
# callers name: a study's 0x051428, the others' 0x010101. ---

KIND = 16
STUDY_KEY = (0x05, 0x14, 0x28)
ITEM_KEY = (0x01, 0x01, 0x01)
FOLDER = (0xE8, 0xC0, 0x50)
FOLDER_DARK = (0xB0, 0x88, 0x28)
CALIPER = (0x60, 0xD8, 0xE8)


def folder(opened):
    def pixel(x, y):
        if not opened:
            if 2 <= y <= 3 and 1 <= x <= 6:
                return FOLDER_DARK  # the tab
            if 4 <= y <= 13 and 1 <= x <= 14:
                return FOLDER_DARK if y in (4, 13) or x in (1, 14) else FOLDER
            return STUDY_KEY
        if 2 <= y <= 3 and 1 <= x <= 6:
            return FOLDER_DARK
        if 4 <= y <= 13 and 1 <= x <= 12 and (y < 7 or x <= 2):
            return FOLDER_DARK  # the back wall, seen inside
        # The front flap leans back: its left edge moves right as it rises.
        if 7 <= y <= 13 and 1 + (13 - y) // 2 <= x <= 14 - (13 - y) // 3:
            return FOLDER_DARK if y in (7, 13) else FOLDER
        return STUDY_KEY
    return bmp24(KIND, KIND, pixel)


def caliper(x, y):
    near_cross = any(abs(x - cx) + abs(y - cy) <= 2 and (x == cx or y == cy) for cx, cy in ((3, 12), (12, 3)))
    if near_cross:
        return WHITE
    # Dotted along the diagonal between the marks, as a caliper's line.
    if 5 <= x <= 10 and abs((x + y) - 15) == 0 and x % 2 == 1:
        return CALIPER
    return ITEM_KEY


def calculation(x, y):
    if x in (1, 14) and 1 <= y <= 14 or y in (1, 14) and 1 <= x <= 14:
        return EDGE
    if not (2 <= x <= 13 and 2 <= y <= 13):
        return ITEM_KEY
    if (y == 5 and 3 <= x <= 7) or (x == 5 and 3 <= y <= 7):
        return GLYPH  # plus
    if y in (9, 11) and 8 <= x <= 12:
        return GLYPH  # equals
    return FIELD


KIND_PICTURES = {
    "studyiconclosed.bmp": folder(False),
    "studyiconopn.bmp": folder(True),
    "measicon.bmp": bmp24(KIND, KIND, caliper),
    "calcicon.bmp": bmp24(KIND, KIND, calculation),
}

PICTURES = {os.path.join("startup", n): d for n, d in STARTUP.items()}
PICTURES.update({os.path.join("skin", n): d for n, d in SKIN.items()})
PICTURES.update({os.path.join("skin", n): d for n, d in FACES.items()})
PICTURES.update({os.path.join("skin", n): d for n, d in CORNER_BUTTONS.items()})
PICTURES.update({os.path.join("skin", n): d for n, d in SAVE_KEY.items()})
PICTURES.update({os.path.join("skin", n): d for n, d in FREEZE_KEY.items()})
PICTURES.update({os.path.join("skin", n): d for n, d in FREEZE_MARK.items()})
PICTURES.update({os.path.join("skin", n): d for n, d in TOUCH_SWITCH.items()})
PICTURES.update({os.path.join("skin", n): d for n, d in UPDATE_KEY.items()})
PICTURES.update({os.path.join("skin", n): d for n, d in TOOL_ICONS.items()})
PICTURES.update({os.path.join("skin", n): d for n, d in CHECK_BOXES.items()})
PICTURES.update({os.path.join("skin", n): d for n, d in RADIO_BUTTONS.items()})
PICTURES.update({os.path.join("skin", n): d for n, d in ARROW_BUTTONS.items()})
PICTURES.update({os.path.join("skin", n): d for n, d in KIND_PICTURES.items()})


# --- the probe pictures of the probe dialogs, drawn at build time into the
# resource folder that is packed (never committed): one per probe model of
# the probe code table (named by the model, its family by the model's first
# letter), the two wireless families' "ConProbe" and "LineProbe", the empty
# "NoneProbe", and the four signal-quality pictures of the wireless list. ---

# Drawn on a 100 x 110 grid and sampled at 0.56 of it, in the top of a
# picture as tall as the dialogs' probe buttons (which centre it): the
# probe stands above the model name the button writes across its middle.
PROBE_GRID_W, PROBE_GRID_H = 100, 110
PROBE_SCALE = 0.56
PROBE_TOP = 4
PROBE_W, PROBE_H = int(PROBE_GRID_W * PROBE_SCALE), 150
PROBE_DRAWN_H = int(PROBE_GRID_H * PROBE_SCALE)
HANDLE = (0x9A, 0xA4, 0xB0)
HANDLE_DARK = (0x5E, 0x68, 0x74)
CABLE = (0x3C, 0x42, 0x4A)
LENS = (0x50, 0xB4, 0xE6)
NONE_INK = (0x6E, 0x72, 0x7A)
CODE_TABLE = os.path.join(ROOT, "zivudid", "application", "periapp", "usbprobe", "HProbeCodeTable.cpp")


def probe_models():
    """The model names of the probe code table, in table order."""
    import re
    with open(CODE_TABLE, encoding="ascii") as f:
        text = f.read()
    names = []
    for name in re.findall(r'\{\s*\d+,\s*\d+,\s*\d+,\s*"([A-Z]+-[0-9A-Z]+)"', text):
        if name not in names:
            names.append(name)
    return names


def probe_picture(family, outline_only=False):
    """A probe seen from the side, its head down: the cable on top, the
    handle, and the head of the family (convex arc, linear bar, small
    phased face, long endocavity shaft, micro-convex, volume bulb)."""
    cx = PROBE_GRID_W // 2

    def head(x, y):
        u = x - cx
        if family == "L":
            return 78 <= y <= 96 and abs(u) <= 34, y >= 92
        if family == "P":
            return 78 <= y <= 96 and abs(u) <= 14, y >= 92
        if family == "E":
            return 60 <= y <= 104 and abs(u) <= 6 + (3 if y >= 98 else 0), y >= 100
        if family == "M":
            d = math.hypot(u, y - 74)
            return y >= 74 and d <= 16, y >= 74 and d >= 13
        if family == "V":
            d = math.hypot(u, y - 80)
            return y >= 70 and d <= 24, y >= 80 and d >= 20
        # Convex: a wide arc under the handle.
        d = math.hypot(u, y - 64)
        return y >= 74 and d <= 36 and abs(u) <= 32, y >= 74 and d >= 32

    def grid_pixel(x, y):
        u = x - cx
        ink = NONE_INK if outline_only else None
        if y < 14 and abs(u) <= 3:
            return ink or CABLE
        in_handle = 14 <= y <= 78 and abs(u) <= 12 + (y - 14) // 8
        body, lens = head(x, y)
        if in_handle or body:
            if outline_only:
                return ink
            if lens and body:
                return LENS
            return HANDLE_DARK if abs(u) >= 10 + max(0, y - 14) // 8 else HANDLE
        return TRANSPARENT

    def sampled(x, y):
        y -= PROBE_TOP
        if not (0 <= x < PROBE_W and 0 <= y < PROBE_DRAWN_H):
            return TRANSPARENT
        return grid_pixel(int((x + 0.5) / PROBE_SCALE), int((y + 0.5) / PROBE_SCALE))

    def pixel(x, y):
        here = sampled(x, y)
        if not outline_only or here == TRANSPARENT:
            return here
        # Only the edge: a pixel of the shape beside one outside it.
        around = (sampled(x + 1, y), sampled(x - 1, y), sampled(x, y + 1), sampled(x, y - 1))
        return here if TRANSPARENT in around else TRANSPARENT
    return bmp24(PROBE_W, PROBE_H, pixel)


SIGNAL_W, SIGNAL_H = 20, 16
SIGNAL_ON = (0x5A, 0xD2, 0x6E)
SIGNAL_OFF = (0x44, 0x48, 0x50)
SIGNAL_CROSS = (0xE0, 0x50, 0x46)


def signal_picture(bars):
    """Four rising bars, the first `bars` of them lit; 0 adds a cross."""
    def pixel(x, y):
        if bars == 0 and (abs(x - y - 2) <= 0 or abs(x + y - 17) <= 0) and 2 <= x <= 16:
            return SIGNAL_CROSS
        i, r = divmod(x - 1, 5)
        if 0 <= i < 4 and r < 3 and y >= SIGNAL_H - 4 - 3 * i:
            return SIGNAL_ON if i < bars else SIGNAL_OFF
        return TRANSPARENT
    return bmp24(SIGNAL_W, SIGNAL_H, pixel)


def probe_pictures():
    pictures = {"%s.bmp" % m: probe_picture(m[0]) for m in probe_models()}
    pictures["ConProbe.bmp"] = probe_picture("C")
    pictures["LineProbe.bmp"] = probe_picture("L")
    pictures["NoneProbe.bmp"] = probe_picture("C", outline_only=True)
    for q in range(4):
        pictures["Wireless_probe_signal_quality_%d.bmp" % q] = signal_picture(q if q else 0)
    return pictures


def write_probe_pictures(folder):
    os.makedirs(folder, exist_ok=True)
    for name, data in probe_pictures().items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    return 0


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--probe-pictures":
        return write_probe_pictures(sys.argv[2])
    check = "--check" in sys.argv[1:]
    stale = []
    for name, data in PICTURES.items():
        path = os.path.join(RES, name)
        if check:
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        stale.append(name)
            except OSError:
                stale.append(name)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
    if stale:
        print("out of date: " + ", ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
