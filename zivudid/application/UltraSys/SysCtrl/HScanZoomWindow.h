#pragma once
// Where the scan zoom's box lies on the scan image, and the window of the
// picture's proportions around it that the live picture shows. The imaging
// start-up gives the engine the window; the B image's display zoom reads
// how much of that window the box fills, to fit the box to its area.
#include <cstdint>

struct DscAreaParam;

struct HScanZoomPlace {
  // The box's outline and the window, each left, top, right, bottom in
  // scan image units; all 0 when the box has no place.
  int32_t box[4] = {};
  int32_t window[4] = {};
  bool IsPlaced() const { return window[2] > window[0] && window[3] > window[1]; }
};

// The probe's shape: type 0 linear, 1 convex, 2 phased; span is the array's
// width in millimetres (linear) or its angle in radians; radiusMm the
// convex face's radius.
struct HScanZoomShape {
  int32_t type = 0;
  float span = 0, radiusMm = 0;
};

// The box is lines last << 16 | first in sixteenths and display points of
// 480 over depthMm; pixel is millimetres per scan image unit, lines the line
// count, arcMm the convex face's depth from its edges to its middle,
// headerMm what lies before the face on each line. The window holds the
// whole box at the picture's proportions, at most four times enlarged.
HScanZoomPlace PlaceScanZoomBox(const HScanZoomShape& shape, float pixel, int32_t lines, float arcMm, float headerMm,
                                float depthMm, uint32_t boxLines, uint32_t boxPoints);

// The same for an area of the engine as the imaging start-up set it up:
// its shape, pixel size, lines, face and header; the depth shown is the
// front end's.
HScanZoomPlace PlaceScanZoomBoxOn(const DscAreaParam& area, float depthMm, uint32_t boxLines, uint32_t boxPoints);
