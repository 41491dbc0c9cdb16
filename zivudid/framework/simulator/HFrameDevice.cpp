/*
 * Keeps a frame buffer in memory for drawing and copies its changed rectangle to a display surface
 * on Flush; the registry below holds such devices by index. Drawing only widens the dirty
 * rectangle, so nothing reaches the display device until Flush succeeds. A registry slot records
 * whether it owns its device, which decides who deletes it.
 */
#include "zivudid/framework/simulator/HFrameDevice.h"

#include <algorithm>
#include <new>

#include "pal/HAssert.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"

namespace {
bool g_flushInProgress = false;
}

HFrameDevice::HFrameDevice(int32_t displayIndex, HCursor* cursor) : m_displayIndex(displayIndex) {
  m_cursor = cursor;
  SetPointSink(new HGramDevExport(this));
  m_display = HDisplayDeviceManager::GetDisplayDevice(displayIndex);
  if (m_display && m_display->IsInited()) {
    m_surface = m_display->CreateFrameSurface(true, 0);
    if (m_surface == SURFACE_HANDLE_NULL) throw "Fatal Error : Display Device Error.";
    m_display->AddLayer(m_surface, -1);
    m_width = m_display->GetWidth();
    m_height = m_display->GetHeight();
  } else {
    m_display = nullptr;
  }
  // Allocated only now that the size is final: the display's own, or the default size when
  // detached.
  m_buffer = AllocateZeroedPixels(static_cast<size_t>(m_width) * static_cast<size_t>(m_height));
  if (!m_buffer) throw std::bad_alloc();
  Bind(m_buffer.get(), m_width);
}

HFrameDevice::~HFrameDevice() {
  m_display = nullptr;
  m_cursor = nullptr;
}

// A dirty rectangle survives a failed write, so the next Flush tries the same area again. A call
// made while any frame device is flushing returns true and leaves its rectangle pending.
bool HFrameDevice::Flush() {
  ++m_flushes;
  if (m_dirty.IsEmpty() || g_flushInProgress) return true;
  g_flushInProgress = true;
  HRect r = m_dirty;
  HASSERT_TEXT(r.bottom >= r.top && r.right >= r.left, "rect.bottom >= rect.top && rect.right >= rect.left");
  // Drawing may have marked pixels outside the frame, and PixelAddress needs a corner inside it.
  // On a 1368 wide frame, left -5 and right 1400 become 0 and 1368. A rectangle wholly outside
  // becomes empty and is simply forgotten.
  r.IntersectWith(HRect(0, 0, m_width, m_height));
  bool ok = true;
  if (m_display && !r.IsEmpty())
    ok = m_display->WriteSurface(m_surface, PixelAddress(r.left, r.top), m_width, &r, true);
  if (ok) m_dirty.Clear();
  g_flushInProgress = false;
  return ok;
}

void HFrameDevice::BindSurface(int32_t handle) {
  if (!HASSERT_TEXT(handle != SURFACE_HANDLE_NULL, "SURFACE_HANDLE_NULL != surface_handle")) return;
  if (m_display && m_surface != SURFACE_HANDLE_NULL) m_display->DestroySurface(m_surface);
  HDisplayDevice* d = HDisplayDeviceManager::GetDisplayDeviceOfHandle(handle);
  if (!d) return;
  m_display = d;
  m_surface = handle;
  // Only the pixel count decides on a new buffer: going from 1368x768 to 768x1368 keeps the old
  // one and changes just the stride, in Bind below. The 64-bit product cannot overflow.
  if (static_cast<int64_t>(d->GetWidth()) * d->GetHeight() != static_cast<int64_t>(m_width) * m_height) {
    HZeroedPixels buffer = AllocateZeroedPixels(static_cast<size_t>(d->GetWidth()) * static_cast<size_t>(d->GetHeight()));
    if (!buffer) throw std::bad_alloc();
    m_buffer = std::move(buffer);
  }
  m_width = d->GetWidth();
  m_height = d->GetHeight();
  Bind(m_buffer.get(), m_width);
}

HFrameDevice* RegisterMainFrameDevice() {
  auto* device = new HFrameDevice(0, nullptr);
  GetFrameDeviceRegistry().Set(device, 0);
  return device;
}

// ---------------------------------------------------------------- registry

HFrameDevice* HFrameDeviceRegistry::Get(int32_t index) const {
  return index >= 0 && index < m_count ? m_slots[static_cast<size_t>(index)].device : nullptr;
}

// A negative index appends at the current count. Replacing an owned device deletes it, but storing
// the same pointer again does not, so ownership can be changed in place.
void HFrameDeviceRegistry::Store(int32_t index, HFrameDevice* device, bool owned) {
  if (index < 0) index = m_count;
  if (static_cast<size_t>(index) >= m_slots.size())
    m_slots.resize(std::max<size_t>(m_slots.size() * 2, static_cast<size_t>(index) + 1));
  Slot& s = m_slots[static_cast<size_t>(index)];
  if (s.owned && s.device != device) delete s.device;
  s.device = device;
  s.owned = owned && device;
  if (index + 1 > m_count) m_count = index + 1;
}

void HFrameDeviceRegistry::Set(HFrameDevice* device, int32_t index) { Store(index, device, true); }

// The caller keeps ownership here, whereas Set hands it to the registry. A negative index is
// ignored instead of appended.
void HFrameDeviceRegistry::Register(int32_t index, HFrameDevice* device) {
  if (index >= 0) Store(index, device, false);
}

// The count stays as it is, so the other devices keep their indexes and Get returns null for the
// emptied slot.
void HFrameDeviceRegistry::Remove(int32_t index) {
  if (index < 0 || index >= m_count) return;
  Slot& s = m_slots[static_cast<size_t>(index)];
  if (s.owned) delete s.device;
  s = Slot{};
}

void HFrameDeviceRegistry::DeleteAll() {
  for (int32_t i = 0; i < m_count; ++i) Remove(i);
  m_count = 0;
}

HFrameDeviceRegistry& GetFrameDeviceRegistry() {
  static HFrameDeviceRegistry registry;
  return registry;
}
