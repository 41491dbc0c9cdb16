#!/usr/bin/env python3
"""Makes the manual's key table and the program's shipped help text.

The key table comes from the rows of kHostPanelKeys in the input capture
(each row ends with a comment naming the key); it replaces the block between
the key-table markers of docs/manual.md. The shipped help text
(data/resources/res/help/Manual_EN.txt, which the help key shows) is the
manual's first part (to its help-page marker) as plain text, the key table
first.

  make_manual.py          writes both files
  make_manual.py --check  fails when either differs from what it would write
"""
import argparse
import os
import re
import sys
import textwrap

TOP = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
CAPTURE = os.path.join(TOP, "zivudid", "framework", "simulator", "HInputCapture.cpp")
CAPTURE_HEADER = os.path.join(TOP, "zivudid", "framework", "simulator", "HInputCapture.h")
MANUAL = os.path.join(TOP, "docs", "manual.md")
SHIPPED = os.path.join(TOP, "data", "resources", "res", "help", "Manual_EN.txt")
BEGIN = "<!-- key table: made by tools/manual/make_manual.py from kHostPanelKeys; do not edit -->"
END = "<!-- end of key table -->"
# What the program's help page holds: the manual up to this line.
PAGE_END = "<!-- end of the program's help page -->"
WIDTH = 78

KEY_NAMES = {
    "RETURN": "Enter", "MINUS": "-", "EQUALS": "=", "COMMA": ",", "PERIOD": ".",
    "BACKSLASH": "\\", "QUOTE": "'", "SLASH": "/", "SEMICOLON": ";",
    "LEFTBRACKET": "[", "RIGHTBRACKET": "]", "PAUSE": "Pause",
    "SCROLLLOCK": "Scroll Lock", "PRINTSCREEN": "Print Screen",
    "KP_PERIOD": "Keypad .", "KP_DIVIDE": "Keypad /", "KP_MULTIPLY": "Keypad *",
    "KP_MINUS": "Keypad -", "KP_PLUS": "Keypad +",
}
MODS = {"kShift": "Shift", "kAlt": "Alt", "kCtrl": "Ctrl"}
MOD_ORDER = ["Ctrl", "Alt", "Shift"]


def key_name(sdl):
    name = sdl[len("SDLK_"):]
    if re.fullmatch(r"[a-z]", name):
        return name.upper()
    if re.fullmatch(r"F\d+", name):
        return name
    m = re.fullmatch(r"KP_(\d)", name)
    if m:
        return "Keypad " + m.group(1)
    if name in KEY_NAMES:
        return KEY_NAMES[name]
    raise SystemExit("make_manual: no name for %s: add it to KEY_NAMES" % sdl)


def mods_name(text):
    if text.strip() == "0":
        return []
    names = []
    for part in text.split("|"):
        part = part.strip()
        if part not in MODS:
            raise SystemExit("make_manual: unknown modifier %r" % part)
        names.append(MODS[part])
    return sorted(names, key=MOD_ORDER.index)


def constants():
    values = {}
    with open(CAPTURE_HEADER, encoding="ascii") as f:
        for m in re.finditer(r"constexpr\s+int32_t\s+(\w+)\s*=\s*(\d+)\s*;", f.read()):
            values[m.group(1)] = int(m.group(2))
    return values


def host_panel_keys():
    """The table's rows: (host key, panel key number, name)."""
    with open(CAPTURE, encoding="ascii") as f:
        source = f.read()
    m = re.search(r"kHostPanelKeys\[\]\s*=\s*\{(.*?)\n\};", source, re.S)
    if not m:
        raise SystemExit("make_manual: kHostPanelKeys not found in " + CAPTURE)
    known = constants()
    rows = []
    for line in m.group(1).splitlines():
        line = line.strip()
        if not line or line.startswith("//"):
            continue
        row = re.fullmatch(r"\{(SDLK_\w+),\s*([^,]+),\s*(\w+)\},\s*//\s*(.+)", line)
        if not row:
            raise SystemExit("make_manual: a row of kHostPanelKeys without its name comment: " + line)
        sdl, mods, panel, name = row.groups()
        panel = int(panel) if panel.isdigit() else known.get(panel)
        if panel is None:
            raise SystemExit("make_manual: no value for " + row.group(3))
        host = "+".join(mods_name(mods) + [key_name(sdl)])
        name = name.strip()
        rows.append((host, panel, name[0].upper() + name[1:]))
    return rows


def markdown_table(rows):
    lines = ["| Key | Panel key | What it is |", "|---|---|---|"]
    for host, panel, name in rows:
        shown = host.replace("\\", "\\\\").replace("|", "\\|")
        lines.append("| `%s` | %d | %s |" % (shown.replace("`", ""), panel, name.replace("|", "\\|")))
    return "\n".join(lines)


def with_key_table(manual, rows):
    if BEGIN not in manual or END not in manual:
        raise SystemExit("make_manual: docs/manual.md lacks the key-table markers")
    head, rest = manual.split(BEGIN, 1)
    _, tail = rest.split(END, 1)
    return head + BEGIN + "\n" + markdown_table(rows) + "\n" + END + tail


# ---------------------------------------------------------------- plain text

def inline(text):
    text = re.sub(r"!\[[^\]]*\]\([^)]*\)", "", text)
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)
    text = text.replace("\\\\", "\x00").replace("\\|", "|").replace("\x00", "\\")
    return text.replace("`", "").replace("**", "")


def table_text(rows):
    """A table as one line a row, "first: the rest": the program's page draws
    proportional type, in which padded columns do not line up."""
    cells = [[inline(c.strip()) for c in re.split(r"(?<!\\)\|", r.strip()[1:-1])] for r in rows]
    cells = [c for c in cells if not all(re.fullmatch(r":?-+:?", x) for x in c)]
    head, body = cells[0], cells[1:]
    out = []
    for r in body:
        rest = [c for h, c in zip(head[1:], r[1:]) if h != "Panel key"]
        line = r[0] + ": " + "; ".join(rest)
        if "Panel key" in head:
            line += " (panel key %s)" % r[head.index("Panel key")]
        out.extend(textwrap.wrap(line, WIDTH, subsequent_indent="    "))
    return out


def plain_text(manual):
    out = []
    para = []
    bullet = None
    table = []

    def flush():
        nonlocal para, bullet, table
        if para:
            out.extend(textwrap.wrap(inline(" ".join(para)), WIDTH))
            out.append("")
        if bullet is not None:
            out.extend(textwrap.wrap(inline(" ".join(bullet)), WIDTH, initial_indent="- ",
                                     subsequent_indent="  "))
        if table:
            out.extend(table_text(table))
            out.append("")
        para, bullet, table = [], None, []

    for line in re.sub(r"<!--.*?-->", "", manual, flags=re.S).splitlines():
        s = line.strip()
        if s.startswith("!["):
            continue
        if not s:
            if bullet is not None:
                flush()
                out.append("")
            flush()
            continue
        if s.startswith("#"):
            flush()
            level = len(s) - len(s.lstrip("#"))
            title = inline(s[level:].strip())
            out += [title, ("=" if level == 1 else "-") * len(title), ""]
        elif s.startswith("|"):
            if para or bullet is not None:
                flush()
            table.append(s)
        elif s.startswith("- "):
            if bullet is not None or para or table:
                flush()
            bullet = [s[2:]]
        elif bullet is not None:
            bullet.append(s)
        else:
            para.append(s)
    flush()
    while out and not out[-1]:
        out.pop()
    text = "\n".join(out) + "\n"
    text = re.sub(r"\n{3,}", "\n\n", text)
    try:
        text.encode("ascii")
    except UnicodeEncodeError as e:
        raise SystemExit("make_manual: the manual must be ASCII (the program's page reads bytes): %s" % e)
    # CR LF, as the program's other text files.
    return text.replace("\n", "\r\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="compare instead of writing")
    args = ap.parse_args()
    with open(MANUAL, encoding="utf-8") as f:
        manual = f.read()
    made = with_key_table(manual, host_panel_keys())
    if PAGE_END not in made:
        raise SystemExit("make_manual: docs/manual.md lacks the help page's end marker")
    shipped = plain_text(made.split(PAGE_END, 1)[0])
    if args.check:
        faults = []
        if made != manual:
            faults.append("docs/manual.md's key table is not kHostPanelKeys'")
        try:
            with open(SHIPPED, newline="", encoding="ascii") as f:
                current = f.read()
        except OSError:
            current = None
        if current != shipped:
            faults.append(os.path.relpath(SHIPPED, TOP) + " is not docs/manual.md as text")
        for fault in faults:
            print("make_manual: " + fault + "; run tools/manual/make_manual.py", file=sys.stderr)
        return 1 if faults else 0
    with open(MANUAL, "w", encoding="utf-8") as f:
        f.write(made)
    os.makedirs(os.path.dirname(SHIPPED), exist_ok=True)
    with open(SHIPPED, "w", newline="", encoding="ascii") as f:
        f.write(shipped)
    return 0


if __name__ == "__main__":
    sys.exit(main())
