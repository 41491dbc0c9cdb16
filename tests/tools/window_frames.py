#!/usr/bin/env python3
"""Counts the distinct pictures an X display shows in a rectangle.

The rectangle is read from the display (root window) as often as the host
allows; a read whose pixels differ from the one before is a new picture. The
count over the span, with the span and the number of reads, is printed as one
line: "pictures N seconds S reads R". Reads must come well faster than the
pictures for the count to be whole; the read rate is printed so that a run
can be judged.

usage: window_frames.py [--display :N] [--seconds S] X Y W H
"""
import argparse
import ctypes
import ctypes.util
import hashlib
import sys
import time

ALL_PLANES = 0xFFFFFFFFFFFFFFFF
Z_PIXMAP = 2


class XImage(ctypes.Structure):
    # The fields up to bytes_per_line, as Xlib lays them out.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int)]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--display", default=None)
    ap.add_argument("--seconds", type=float, default=10.0)
    ap.add_argument("rect", type=int, nargs=4)
    a = ap.parse_args()
    x, y, w, h = a.rect
    if w <= 0 or h <= 0:
        sys.exit("empty rectangle")
    lib = ctypes.util.find_library("X11")
    if not lib:
        sys.exit("libX11 not found")
    xl = ctypes.CDLL(lib)
    xl.XOpenDisplay.restype = ctypes.c_void_p
    xl.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xl.XDefaultRootWindow.restype = ctypes.c_ulong
    xl.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xl.XGetImage.restype = ctypes.POINTER(XImage)
    xl.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                             ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    xl.XGetSubImage.restype = ctypes.POINTER(XImage)
    xl.XGetSubImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_ulong, ctypes.c_int, ctypes.POINTER(XImage),
                                ctypes.c_int, ctypes.c_int]
    dpy = xl.XOpenDisplay(a.display.encode() if a.display else None)
    if not dpy:
        sys.exit("cannot open the display")
    root = xl.XDefaultRootWindow(dpy)
    # One image, filled again by every read (no image made and freed per read).
    image = xl.XGetImage(dpy, root, x, y, w, h, ALL_PLANES, Z_PIXMAP)
    if not image:
        sys.exit("the rectangle is not on the display")
    size = image.contents.bytes_per_line * h
    last = None
    pictures = reads = 0
    start = time.monotonic()
    while time.monotonic() - start < a.seconds:
        if not xl.XGetSubImage(dpy, root, x, y, w, h, ALL_PLANES, Z_PIXMAP, image, 0, 0):
            sys.exit("read failed")
        digest = hashlib.blake2b(ctypes.string_at(image.contents.data, size), digest_size=16).digest()
        reads += 1
        if last is not None and digest != last:
            pictures += 1
        last = digest
    seconds = time.monotonic() - start
    print(f"pictures {pictures} seconds {seconds:.2f} reads {reads}")


if __name__ == "__main__":
    main()
