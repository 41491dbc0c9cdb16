#!/usr/bin/python3
"""Model of a value row's line: caption, fill spaces, value, and the room
the unit keeps at the right end. Prints the cases of ValueItem's fill test
as C++ initialisers, measured in the test's font: every character 7 pixels
wide, a space 4.

Run: /usr/bin/python3 tools/value_rows/value_row_model.py
"""

SPACE = 4
CHAR = 7


def width(text):
    return sum(SPACE if c == " " else CHAR for c in text)


def compose(label, value, unit, row_width):
    caption = label.rstrip(" ")
    unit_room = width(" " + unit) if unit else 0
    room = row_width - unit_room - width(value)
    fill = int((room - width(caption)) / SPACE)  # toward zero
    if fill < 0:
        # the value is what is read: the caption gives way, whole characters
        while caption and width(caption) + SPACE > room:
            caption = caption[:-1]
        fill = 1 if caption else 0
    return caption + " " * fill + value


CASES = [
    ("Gain", "45", "", 100),       # 28 + 14 in 100: 14 spaces
    ("Gain", "46", "", 100),
    ("C ", "60", "%", 60),          # the caption's space is fill; unit room
    ("Gain", "45", "", 42),         # exactly full: no fill
    ("Gain", "45", "", 40),         # short by less than a space: none either
    ("FrameRate", "30", "", 70),    # short by a space: the caption gives way
    ("Gain", "123456789", "", 40),  # the caption goes entirely
    ("D\u00e9pth", "7.0", "cm", 57),  # cut after a two-byte character
    ("", "12", "", 40),
]


def cpp(text):
    return '"' + "".join(c if ord(c) < 128 else "".join("\\x%02x" % b for b in c.encode()) for c in text) + '"'


if __name__ == "__main__":
    for label, value, unit, row_width in CASES:
        print("      {%s, %s, %s, %d, %s}," % (cpp(label), cpp(value), cpp(unit), row_width,
                                           cpp(compose(label, value, unit, row_width))))
