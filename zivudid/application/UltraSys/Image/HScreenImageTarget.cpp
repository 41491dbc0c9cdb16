/*
 * Lends the main layer's pixels to a renderer through Lock and takes them back through Unlock or
 * UnlockRows, which mark the device changed when the surface accepted the unlock. The display
 * device is looked up again on each call instead of being kept, so each method copes with there
 * being none.
 */
#include "zivudid/application/UltraSys/Image/HScreenImageTarget.h"

#include <algorithm>

#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"

namespace {
HRect ToScreenRect(const HViewRect& r) { return HRect(r.left, r.top, r.right, r.bottom); }
}  // namespace

int32_t HScreenImageTarget::Width() const {
  HDisplayDevice* d = GetDisplayDevice(0);
  return d && d->IsInited() ? d->GetWidth() : 0;
}

int32_t HScreenImageTarget::Height() const {
  HDisplayDevice* d = GetDisplayDevice(0);
  return d && d->IsInited() ? d->GetHeight() : 0;
}

// Null means nothing was lent: no initialised device, no main layer, or a refused surface lock.
// The caller must then not draw.
uint32_t* HScreenImageTarget::Lock(const HViewRect& rect, int32_t* pitch) {
  HDisplayDevice* d = GetDisplayDevice(0);
  if (!d || !d->IsInited() || MainLayerHandle() == SURFACE_HANDLE_NULL) return nullptr;
  const HRect r = ToScreenRect(rect);
  uint32_t* pixels = nullptr;
  if (!d->LockSurface(MainLayerHandle(), &pixels, pitch, &r, 0)) return nullptr;
  return pixels;
}

void HScreenImageTarget::Unlock(const HViewRect& rect) {
  HDisplayDevice* d = GetDisplayDevice(0);
  if (!d) return;
  const HRect r = ToScreenRect(rect);
  if (d->UnlockSurface(MainLayerHandle(), &r)) d->SetChanged();
}

uint64_t HScreenImageTarget::WritesSoFar() const {
  HDisplayDevice* d = GetDisplayDevice(0);
  HDisplaySurface* s = d && d->IsHandleValid(MainLayerHandle()) ? d->GetSurface(MainLayerHandle()) : nullptr;
  // Asked while the layer is lent, so under its lock.
  return s ? s->WriteCount() : 0;
}

// Both left and right need one entry for each row of rect: a height of 3 reads indices 0 to 2, and
// a negative height reads none. Returns 0 when there is no device, and a zero count does not mark
// the device changed. m_rows is a member so that its storage is reused from call to call.
uint64_t HScreenImageTarget::UnlockRows(const HViewRect& rect, const int32_t* left, const int32_t* right) {
  HDisplayDevice* d = GetDisplayDevice(0);
  if (!d) return 0;
  const auto n = static_cast<size_t>(std::max(rect.Height(), 0));
  m_rows.resize(n);
  for (size_t i = 0; i < n; ++i) m_rows[i] = HDirtyRow{left[i], right[i]};
  const uint64_t writes = d->UnlockSurfaceRows(MainLayerHandle(), ToScreenRect(rect), m_rows.data());
  if (writes) d->SetChanged();
  return writes;
}
