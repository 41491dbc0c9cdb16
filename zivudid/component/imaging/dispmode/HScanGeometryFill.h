#pragma once
// Filling a converter's geometry record from a B/colour image's read-only
// face. Owners refill it whenever the image changes.
#include <cstdint>

#include "zivudid/component/imaging/dispmode/HCoordiConvert.h"

class HBCImgQueryProxy;

// The B scan of the image.
void FillScanGeometry(const HBCImgQueryProxy* proxy, HScanGeometry* geometry);
// The colour box: the colour lines' width, angle, count, steer and ranges;
// never trapezium.
void FillColorScanGeometry(const HBCImgQueryProxy* proxy, HScanGeometry* geometry);
// The B scan with the Doppler image's steer (pwSteerDeg); never trapezium.
void FillZivudidScanGeometry(const HBCImgQueryProxy* proxy, int32_t pwSteerDeg, HScanGeometry* geometry);
