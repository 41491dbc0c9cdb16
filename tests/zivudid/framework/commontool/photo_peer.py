#!/usr/bin/python3
"""Reads and writes pictures with PIL for the picture-file tests.

  photo_peer.py read PATH RAWOUT      -> prints "W H MODE FRAMES", RAWOUT gets the first frame's
                                         bytes (mode P: indices; palette and transparency printed)
  photo_peer.py write PATH MODE W H RAWIN [transparency]
      (MODE RGBA+bKGD: an RGBA PNG that also names a background colour)
"""
import sys
from PIL import Image

if sys.argv[1] == "read":
    im = Image.open(sys.argv[2])
    im.load()
    frames = getattr(im, "n_frames", 1)
    extra = ""
    if im.mode == "P":
        extra = " %s %s" % (bytes(im.getpalette()[:48]).hex(), im.info.get("transparency", -1))
    open(sys.argv[3], "wb").write(im.tobytes())
    print("%d %d %s %d%s" % (im.size[0], im.size[1], im.mode, frames, extra))
else:
    _, _, path, mode, w, h, raw = sys.argv[:7]
    data = open(raw, "rb").read()
    if mode.startswith("P"):
        im = Image.frombytes("P", (int(w), int(h)), data)
        im.putpalette([(i * 37) % 256 for i in range(768)])
        kw = {"transparency": int(sys.argv[7])} if len(sys.argv) > 7 else {}
        if mode == "P2":  # two frames
            im2 = Image.frombytes("P", (int(w), int(h)), bytes(255 - b for b in data))
            im2.putpalette([(i * 37) % 256 for i in range(768)])
            im.save(path, save_all=True, append_images=[im2], **kw)
        else:
            im.save(path, **kw)
    elif mode == "RGBA+bKGD":
        from PIL import PngImagePlugin
        info = PngImagePlugin.PngInfo()
        info.add(b"bKGD", bytes([0, 0x20, 0, 0x40, 0, 0x60]))
        Image.frombytes("RGBA", (int(w), int(h)), data).save(path, pnginfo=info)
    else:
        Image.frombytes(mode, (int(w), int(h)), data).save(path)
