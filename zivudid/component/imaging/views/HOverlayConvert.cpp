/*
 * Wraps the converter's calls so that overlay code gets points back by value rather than through
 * out parameters; nothing here keeps state or checks its input.
 */
#include "zivudid/component/imaging/views/HOverlayConvert.h"

#include "zivudid/component/imaging/dispmode/HCoordiConvert.h"

HPoint ScanToScreen(HCoordiConvert& convert, double line, double sample) {
  HPoint p;
  convert.ScanToScreenPoint(line, sample, &p);
  return p;
}

HPhysPoint ScanToPhysical(HCoordiConvert& convert, double line, double sample) {
  HPhysPoint p;
  convert.ScanToPhysical(line, sample, &p.x, &p.y);
  return p;
}

// Passes line and sample on as integers, so an integer overload of the converter, where it has
// one, is chosen over the floating-point one.
HPhysPoint ScanToPhysicalInt(HCoordiConvert& convert, int32_t line, int32_t sample) {
  HPhysPoint p;
  convert.ScanToPhysical(line, sample, &p.x, &p.y);
  return p;
}

HPoint PhysicalToScreen(HCoordiConvert& convert, HPhysPoint physical) {
  HPoint p;
  convert.PhysicalToScreenPoint(physical.x, physical.y, &p);
  return p;
}

double DepthToSample(HCoordiConvert& convert, double depthMm) { return convert.DepthToSample(depthMm); }

double ScreenToPhysicalLength(HCoordiConvert& convert, double pixels) { return convert.PixelsToDistance(pixels); }
