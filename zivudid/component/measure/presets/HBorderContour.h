#pragma once
// The border of a cavity as the imaging side finds it: a fixed number of
// points round a centre, each with a flag saying whether an edge was found
// there. The calipers seed it and hand it over; the detection writes the
// points and the centre back into it.
#include <cstdint>
#include <functional>
#include <vector>

struct HBorderPoint {
  int32_t x = 0, y = 0;
  int32_t valid = 0;
};

struct HBorderContour {
  std::vector<HBorderPoint> points;
  int32_t centreX = 0, centreY = 0;
};

// The front end's settings of the border searches, single floats by index:
// 0 the contour's point count, 1 a band's height in pixels, 6 the shape
// mode, 7 the angle limit (0: 90 degrees), 8 the distance limit (0: 500).
struct HBorderDetectParams {
  static constexpr int32_t kCount = 16;
  float values[kCount] = {};
};

// The grey level (0 to 255) of a screen pixel; -1 off the image.
using HGreyAt = std::function<int32_t(int32_t x, int32_t y)>;

// The searches below are the ones the border library built into the
// program runs for the imaging side's post-processor.
//
// From the circle whose diameter runs from entry 0 to entry 1: one ray per
// entry, evenly round the circle's centre, each searched outwards for the
// first rise from the dark inside to the bright wall (half-way from the
// inside's mean to the wall's level: the median of the ray's levels beyond
// where they first stand clear of the inside). A ray without such a rise
// keeps the circle's radius and is marked not found; a lone outlier takes
// the median of its neighbours. False when fewer than half the rays found
// the wall (the contour then holds what was found), and with the contour
// untouched for fewer than three entries, a circle under three pixels
// across or no grey levels.
bool DetectBorderFromCircle(const HGreyAt& grey, HBorderContour& contour);

// Each entry becomes the weighted mean of itself and its two neighbours
// round the closed contour (1, 2, 1), rounded; the centre stays.
void SmoothBorderContour(HBorderContour& contour);
// Entry 2 becomes the apex offered for the annulus from entry 0 to entry 1:
// as far from the annulus's middle as the annulus is wide, towards the
// picture's top. False, the contour untouched, with fewer than three
// entries or an annulus of no width.
bool OfferApexAboveAnnulus(HBorderContour& contour);
