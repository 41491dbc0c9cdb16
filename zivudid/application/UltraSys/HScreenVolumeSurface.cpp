/*
 * Puts rendered volume pixels on the main layer of display 0, or clears them from it. Both
 * operations look the device up afresh and do nothing while it is missing, uninitialised or
 * without a layer.
 */
#include "zivudid/application/UltraSys/HScreenVolumeSurface.h"

#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"

namespace {
HDisplayDevice* MainDisplay() {
  HDisplayDevice* d = GetDisplayDevice(0);
  return d && d->IsInited() && MainLayerHandle() != SURFACE_HANDLE_NULL ? d : nullptr;
}
}  // namespace

void HScreenVolumeSurface::Write(const HVolumeRect& rect, const uint32_t* pixels) {
  HDisplayDevice* d = MainDisplay();
  // An empty or inverted rectangle ends here, before the display is touched or marked changed.
  if (!d || !pixels || rect.Width() <= 0 || rect.Height() <= 0) return;
  const HRect r(rect.left, rect.top, rect.right, rect.bottom);
  if (d->WriteSurface(MainLayerHandle(), pixels, rect.Width(), &r, true)) d->SetChanged();
}

void HScreenVolumeSurface::Clear(const HVolumeRect& rect) {
  HDisplayDevice* d = MainDisplay();
  if (!d || rect.Width() <= 0 || rect.Height() <= 0) return;
  const HRect r(rect.left, rect.top, rect.right, rect.bottom);
  if (d->ClearSurface(MainLayerHandle(), &r)) d->SetChanged();
}
