"""Checks what `imaging_sim --mode wide --out DIR` wrote against numpy:
the panorama is the frames the stitching read, converted and cut to the
capture region, each put where the stitching found it; neighbouring frames
show the same tissue moved by the hand's step (the probe really slid so
far), not by another, and the stitching found each move within a pixel;
view 0 is the renderer's fit of the panorama; the screen shows view 0 at
its rectangle through the grey ramp.

    /usr/bin/python3 imaging_wide.py DIR
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import wideview_model as model  # noqa: E402


def main(folder):
    g = model.read_pairs(os.path.join(folder, "geometry.txt"))
    n_lines, dots, samples = int(g["lines"][0]), int(g["dots"][0]), int(g["samples"][0])
    vw, vh = int(g["view_width"][0]), int(g["view_height"][0])
    left, top, right, bottom = (int(v) for v in g["roi"])
    step, frames = int(g["step"][0]), int(g["frames"][0])
    raw = np.fromfile(os.path.join(folder, "frames.bin"), np.uint8).reshape(frames, n_lines, dots)
    blocks = [model.convert(f, samples, vw, vh)[top:bottom + 1, left:right + 1] for f in raw]
    places = [int(v) for v in g["places"]]
    assert len(places) == frames and places[0] == 0, f"places {places}"
    expected = model.stitch(blocks, places)
    width, height = int(g["width"][0]), int(g["height"][0])
    pano = np.fromfile(os.path.join(folder, "panorama.bin"), np.uint8)
    assert (height, width) == expected.shape, f"panorama {width}x{height}, model {expected.shape[::-1]}"
    pano = pano.reshape(height, width)
    bad = np.count_nonzero(pano != expected)
    assert bad == 0, f"{bad} panorama pixels differ from the model"

    # The sweep's step is the tissue's move: frame k+1 shifted back by the
    # step matches frame k within the receiver's noise; by another shift
    # it does not. The probe slides a step at every frame it sends, so a
    # package lost on a busy machine leaves neighbours whole steps apart:
    # each pair takes the number of steps that fits it best, and most pairs
    # must be one step apart.
    def pair_mismatch(k, shift):
        return np.abs(blocks[k + 1][:, :-shift].astype(int) - blocks[k][:, shift:].astype(int)).mean()

    same = other = 0.0
    apart = []
    for k in range(len(blocks) - 1):
        steps = min((1, 2, 3), key=lambda n: pair_mismatch(k, n * step))
        apart.append(steps)
        same = max(same, pair_mismatch(k, steps * step))
        other = min(other, pair_mismatch(k, steps * step + 5)) if k else pair_mismatch(k, steps * step + 5)
    assert apart.count(1) * 2 > len(apart), f"neighbouring frames are {apart} steps apart"
    # The stitching found each move from the pictures alone: the hand's
    # travel within a pixel, and no nearby shift fits better.
    for k, steps in enumerate(apart):
        moved = places[k + 1] - places[k]
        assert abs(moved - steps * step) <= 1, f"frame {k + 1} placed {moved} on, the hand moved {steps * step}"
        near = range(max(1, moved - 5), moved + 6)
        best = min(near, key=lambda s: pair_mismatch(k, s))
        assert abs(best - moved) <= 1, f"frame {k + 1} placed {moved} on, {best} fits better"
    assert same <= 1.0, f"frames moved by the step differ by {same:.2f} levels on average"
    assert other >= 4 * max(same, 0.5), f"frames moved by another step differ by only {other:.2f}"

    zoom = float(g["zoom"][0])
    view, place = model.render_view(pano, zoom, 0, (0, 0), (vw, vh))
    got = np.fromfile(os.path.join(folder, "view0.bin"), np.uint8).reshape(vh, vw)
    bad = np.count_nonzero(got != view)
    assert bad == 0, f"{bad} view-0 pixels differ from the model"
    assert place == tuple(int(v) for v in g["place"]), f"placed at {g['place']}, model {place}"

    screen = np.fromfile(os.path.join(folder, "screen.bin"), "<u4").reshape(768, 1368)
    shown = screen[110:110 + vh, 256:256 + vw]
    assert np.array_equal(shown, view.astype(np.uint32) * 2 * 0x010101), "the screen does not show view 0"
    print(f"imaging_wide: ok ({frames} frames, {width}x{height}, step {step}, "
          f"noise {same:.2f} against {other:.2f} off the step)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
