#pragma once
// The scan the converter's tests start from.
#include "zivudid/component/imaging/dispmode/HCoordiConvert.h"

// A 400 x 300 area at (100, 50), 0.2 mm per pixel, 129 lines, unzoomed.
inline HScanGeometry TestAreaGeometry() {
  HScanGeometry g;
  g.AreaLeft = 100;
  g.AreaTop = 50;
  g.AreaWidth = 400;
  g.AreaHeight = 300;
  g.Zoom = 1;
  g.ImageScale = 1;
  g.WidthExpansion = 1;
  g.PixelsPerSample = 1;
  g.SampleSpacing = 0.2;
  g.LineCount = 129;
  g.LineFirst = 0;
  g.LineLast = 128;
  g.SampleFirst = 0;
  g.SampleLast = 500;
  return g;
}
