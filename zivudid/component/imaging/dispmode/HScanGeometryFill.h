#pragma once
// Filling a converter's geometry record from a B/colour image's read-only
// face. Owners refill it whenever the image changes.
#include <cstdint>

#include "zivudid/application/UltraSys/SysCtrl/HDscCoefParam.h"
#include "zivudid/component/imaging/dispmode/HCoordiConvert.h"

class HBCImgQueryProxy;
struct DscAreaParam;
struct HViewRect;

// The B scan of the image: from the image's record, or, while the record
// holds no geometry, from the scan-conversion area its picture is drawn
// through.
void FillScanGeometry(const HBCImgQueryProxy* proxy, HScanGeometry* geometry);
// The colour box: the colour lines' width, angle, count, steer and ranges;
// never trapezium.
void FillColorScanGeometry(const HBCImgQueryProxy* proxy, HScanGeometry* geometry);
// The B scan as a scan-conversion area draws it into the screen rectangle
// placed.
void FillScanGeometryFromArea(const DscAreaParam& area, const HViewRect& placed, HScanGeometry* geometry);
// How the image's picture is placed on the screen (its flips, quarter turns
// and sideways shift), for what is drawn over it or moved on it by hand.
void FillShownPlacement(const HBCImgQueryProxy* proxy, HScanGeometry* geometry);
// The B scan with the Doppler image's steer (pwSteerDeg); never trapezium.
void FillZivudidScanGeometry(const HBCImgQueryProxy* proxy, int32_t pwSteerDeg, HScanGeometry* geometry);

// The steer knob's direction on a picture lying on its side: the centre
// line's last sample straight and steered by -10 degrees (flag set, a step
// down) or +10 (flag clear), where the screen shows them; where the steer
// moves it more up or down than across, the step up is the one that moves
// it up the screen. Elsewhere, or for a record that cannot be converted,
// the flag stays.
bool AdjustDirectionFlag(bool flag, HScanGeometry geometry);
// The same over the image's B scan as the screen shows it.
bool AdjustDirectionFlag(bool flag, const HBCImgQueryProxy* proxy);
