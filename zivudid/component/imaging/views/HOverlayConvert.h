#pragma once
// The few conversions the overlays over a B image make with the image's
// scan-geometry converter: scan (line, sample) and physical millimetres to
// screen points, and depths to samples.
#include <cstdint>

#include "zivudid/framework/commontool/HShape.h"

class HCoordiConvert;

struct HPhysPoint {
  double x = 0, y = 0;
};

// Screen points round as the converter rounds them (+0.5001, truncated).
HPoint ScanToScreen(HCoordiConvert& convert, double line, double sample);
HPhysPoint ScanToPhysical(HCoordiConvert& convert, double line, double sample);
HPhysPoint ScanToPhysicalInt(HCoordiConvert& convert, int32_t line, int32_t sample);
HPoint PhysicalToScreen(HCoordiConvert& convert, HPhysPoint p);
// A depth in millimetres as a sample of the scan.
double DepthToSample(HCoordiConvert& convert, double depthMm);
// A length in screen pixels in millimetres.
double ScreenToPhysicalLength(HCoordiConvert& convert, double pixels);
