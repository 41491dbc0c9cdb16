#include "zivudid/framework/simulator/HDisplayDevice.h"

#include <algorithm>
#include <cstring>

#include "pal/HAssert.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HPCInformation.h"
#include "zivudid/framework/simulator/HPresenter.h"

#define DISPLAY_LOG(text) GetSimulatorLog().Write(__FILE__, __LINE__, text)

namespace {
bool IsEmptyDirty(const HRect& r) { return !(r.left < r.right && r.top < r.bottom); }
const HRect kReset(0x7FFF, 0x7FFF, 0, 0);

void CopyRows(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t srcPitch, int32_t w, int32_t h) {
  for (int32_t y = 0; y < h; ++y)
    std::memcpy(dst + static_cast<intptr_t>(y) * dstPitch, src + static_cast<intptr_t>(y) * srcPitch,
                sizeof(uint32_t) * static_cast<size_t>(w));
}
}  // namespace

// ---------------------------------------------------------------- surface

HDisplaySurface::HDisplaySurface(HDisplayDevice* device, int32_t width, int32_t height)
    : m_width(width),
      m_height(height),
      m_device(device),
      m_pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0u) {
  if (GetPCInformation().LogicalCpuCount() > 1) {
    m_lock.reset(new HSpinLock);
  } else {
    m_lock.reset(new HMutexLock);
  }
}

HDisplaySurface::~HDisplaySurface() = default;

void HDisplaySurface::GrowDirty(const HRect& r) {
  m_dirty.left = std::min(m_dirty.left, r.left);
  m_dirty.top = std::min(m_dirty.top, r.top);
  m_dirty.right = std::max(m_dirty.right, r.right);
  m_dirty.bottom = std::max(m_dirty.bottom, r.bottom);
}

void HDisplaySurface::AddDirtyRect(const HRect* rect) {
  HLockGuard g(m_lock.get());
  GrowDirty(rect ? *rect : Whole());
}

HRect HDisplaySurface::GetDirtyRect() {
  HLockGuard g(m_lock.get());
  return m_dirty;
}

bool HDisplaySurface::Write(const uint32_t* pixels, int32_t pitch, const HRect* rect, bool flag) {
  HRect r = rect ? *rect : Whole();
  if (pitch < 1) pitch = r.Width();
  HLockGuard g(m_lock.get());
  CopyRows(m_pixels.data() + r.left + static_cast<intptr_t>(r.top) * m_width, m_width, pixels, pitch, r.Width(),
           r.Height());
  GrowDirty(r);
  return true;
}

bool HDisplaySurface::WriteStretched(const uint32_t* pixels, int32_t pitch, int32_t srcWidth, int32_t srcHeight,
                                     const HRect* dstRect) {
  HASSERT_TEXT(dstRect != nullptr, "pRect");
  if (!dstRect || srcWidth < 1 || srcHeight < 1) return false;
  if (pitch < 1) pitch = srcWidth;
  const HRect& d = *dstRect;
  HLockGuard g(m_lock.get());
  for (int32_t y = 0; y < d.Height(); ++y) {
    const uint32_t* srow = pixels + static_cast<intptr_t>(y * srcHeight / d.Height()) * pitch;
    uint32_t* drow = m_pixels.data() + d.left + static_cast<intptr_t>(d.top + y) * m_width;
    for (int32_t x = 0; x < d.Width(); ++x) drow[x] = srow[x * srcWidth / d.Width()];
  }
  GrowDirty(d);
  return true;
}

bool HDisplaySurface::Read(uint32_t* pixels, int32_t pitch, const HRect* rect) {
  HRect r = rect ? *rect : Whole();
  if (pitch < 1) pitch = r.Width();
  HLockGuard g(m_lock.get());
  CopyRows(pixels, pitch, m_pixels.data() + r.left + static_cast<intptr_t>(r.top) * m_width, m_width, r.Width(),
           r.Height());
  return true;
}

bool HDisplaySurface::Lock(uint32_t** pixels, int32_t* pitch, const HRect* rect, uint32_t flags) {
  HRect r = rect ? *rect : Whole();
  m_lock->Lock();
  *pixels = m_pixels.data() + r.left + static_cast<intptr_t>(r.top) * m_width;
  *pitch = m_width;
  return true;
}

void HDisplaySurface::Unlock(const HRect* rect) {
  GrowDirty(rect ? *rect : Whole());
  m_lock->Unlock();
}

void HDisplaySurface::FillLocked(uint32_t colour, const HRect& r) {
  for (int32_t y = r.top; y < r.bottom; ++y)
    std::fill_n(m_pixels.data() + r.left + static_cast<intptr_t>(y) * m_width, r.Width(), colour);
  GrowDirty(r);
}

void HDisplaySurface::Clear(const HRect* rect) { Fill(m_background, rect); }

void HDisplaySurface::Fill(uint32_t colour, const HRect* rect) {
  HLockGuard g(m_lock.get());
  FillLocked(colour, rect ? *rect : Whole());
}

void HDisplaySurfaceBuffered::Clear(const HRect* rect) { Fill(0, rect); }

bool HDisplaySurface::LoadDirtyRect(HRect* list, int32_t& count) {
  HLockGuard g(m_lock.get());
  if (IsEmptyDirty(m_dirty)) return true;
  list[count++] = m_dirty;
  m_dirty = kReset;
  return true;
}

void HDisplaySurface::SetColorKey(uint32_t colour) {
  m_background = colour & 0x00FFFFFF;
  m_transparent = true;
  m_keyInstalled = true;
}

// ----------------------------------------------------------------- device

HDisplayDevice::HDisplayDevice(int32_t index) : m_index(index) {
  m_handleBase = index * MAX_SURFACES_PER_DEVICE;
  m_handleEnd = m_handleBase + MAX_SURFACES_PER_DEVICE;
  for (int32_t i = 0; i < MAX_SURFACES_PER_DEVICE; ++i) {
    m_freeList[i] = i + 1 < MAX_SURFACES_PER_DEVICE ? m_handleBase + i + 1 : -1;
    m_layerOrder[i] = -1;
  }
  m_firstFree = m_handleBase;
}

HDisplayDevice::~HDisplayDevice() { ReleaseDisplayDevice(); }

bool HDisplayDevice::InitDisplayDevice(HPresenter* presenter, bool windowed, int32_t width, int32_t height) {
  HASSERT_TEXT(!m_inited, "!m_Inited");
  if (m_inited || width < 1 || height < 1) return false;
  m_presenter = presenter;
  m_windowed = windowed;
  m_width = width;
  m_height = height;
  m_backBuffer.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
  m_srcRect = m_destRect = HRect(0, 0, width, height);
  m_released = false;
  m_lastResult = DISPLAY_OK;
  m_inited = true;
  return true;
}

void HDisplayDevice::ReleaseDisplayDevice() {
  HLockGuard g(&m_renderLock);
  m_inited = false;
  m_released = true;
  m_changed.store(0);
  m_dirtyCount = 0;
  for (int32_t i = 0; i < MAX_SURFACES_PER_DEVICE; ++i) {
    delete m_slots[i];
    m_slots[i] = nullptr;
    m_layerSurfaces[i] = nullptr;
    m_layerOrder[i] = -1;
    m_freeList[i] = i + 1 < MAX_SURFACES_PER_DEVICE ? m_handleBase + i + 1 : -1;
  }
  m_firstFree = m_handleBase;
  m_surfaceCount = 0;
  m_layerCount = 0;
  m_frameSurface = nullptr;
  m_presenter = nullptr;
  m_srcRect = m_destRect = HRect();
}

bool HDisplayDevice::IsHandleValid(int32_t handle) const {
  return handle >= m_handleBase && handle < m_handleEnd && m_slots[handle - m_handleBase] != nullptr;
}

bool HDisplayDevice::IsRectValid(const HRect* r) const {
  return r && 0 <= r->left && r->left < r->right && r->right <= m_width && 0 <= r->top && r->top < r->bottom &&
         r->bottom <= m_height;
}

int32_t HDisplayDevice::CreateSurface(std::unique_ptr<HDisplaySurface> surface, bool withKey, uint32_t keyColour) {
  if (m_surfaceCount >= MAX_SURFACES_PER_DEVICE || m_firstFree < 0) {
    HASSERT_TEXT(false, "m_TotalSurfaceCnt < MAX_SURFACES_PER_DEVICE");
    return SURFACE_HANDLE_NULL;
  }
  if (withKey) surface->SetColorKey(keyColour);
  surface->Clear(nullptr);
  int32_t handle = m_firstFree;
  m_firstFree = m_freeList[handle - m_handleBase];
  m_slots[handle - m_handleBase] = surface.release();
  ++m_surfaceCount;
  return handle;
}

int32_t HDisplayDevice::CreateBufferedSurface(bool withKey, uint32_t keyColour) {
  if (!m_inited) return SURFACE_HANDLE_NULL;
  return CreateSurface(std::make_unique<HDisplaySurfaceBuffered>(this, m_width, m_height), withKey, keyColour);
}

int32_t HDisplayDevice::CreateFrameSurface(bool withKey, uint32_t keyColour) {
  if (!m_inited) return SURFACE_HANDLE_NULL;
  int32_t h = CreateSurface(std::make_unique<HDisplaySurface>(this, m_width, m_height), withKey, keyColour);
  if (h != SURFACE_HANDLE_NULL) m_frameSurface = m_slots[h - m_handleBase];
  return h;
}

void HDisplayDevice::DestroySurface(int32_t handle) {
  if (!IsHandleValid(handle)) return;
  RemoveLayer(handle);
  HLockGuard g(&m_renderLock);
  HDisplaySurface*& slot = m_slots[handle - m_handleBase];
  if (slot == m_frameSurface) m_frameSurface = nullptr;
  delete slot;
  slot = nullptr;
  m_freeList[handle - m_handleBase] = m_firstFree;
  m_firstFree = handle;
  --m_surfaceCount;
}

void HDisplayDevice::RebuildLayerSurfaces() {
  for (int32_t i = 0; i < MAX_SURFACES_PER_DEVICE; ++i)
    m_layerSurfaces[i] = i < m_layerCount ? m_slots[m_layerOrder[i] - m_handleBase] : nullptr;
}

bool HDisplayDevice::AddLayer(int32_t handle, int32_t position) {
  if (m_layerCount >= MAX_SURFACES_PER_DEVICE || !IsHandleValid(handle) || FindLayer(handle) >= 0) return false;
  HLockGuard g(&m_renderLock);
  if (position < 0 || position >= m_layerCount) {
    position = m_layerCount;
  } else {
    for (int32_t i = m_layerCount; i > position; --i) m_layerOrder[i] = m_layerOrder[i - 1];
  }
  m_layerOrder[position] = handle;
  ++m_layerCount;
  HDisplaySurface* s = m_slots[handle - m_handleBase];
  if (position != 0 && !s->IsTransparent()) {
    if (!s->IsKeyInstalled()) s->SetColorKey(0);
    s->SetTransparent(true);
  }
  RebuildLayerSurfaces();
  return true;
}

bool HDisplayDevice::RemoveLayer(int32_t handle) {
  if (m_layerCount == 0 || !IsHandleValid(handle)) return false;
  int32_t pos = FindLayer(handle);
  if (pos < 0) return false;
  HLockGuard g(&m_renderLock);
  for (int32_t i = pos; i + 1 < m_layerCount; ++i) m_layerOrder[i] = m_layerOrder[i + 1];
  m_layerOrder[--m_layerCount] = -1;
  RebuildLayerSurfaces();
  return true;
}

int32_t HDisplayDevice::FindLayer(int32_t handle) {
  HASSERT_TEXT(IsHandleValid(handle), "IsHandleValid( handle )");
  for (int32_t i = 0; i < m_layerCount; ++i)
    if (m_layerOrder[i] == handle) return i;
  return -1;
}

int32_t HDisplayDevice::GetLayerOrder(int32_t* handles, int32_t max) {
  int32_t n = std::min(max, m_layerCount);
  for (int32_t i = 0; i < n; ++i) handles[i] = m_layerOrder[i];
  return n;
}

void HDisplayDevice::SetLayerTransparent(int32_t handle, bool on, uint32_t keyColour) {
  if (!IsHandleValid(handle)) return;
  HDisplaySurface* s = m_slots[handle - m_handleBase];
  if (on) {
    if (!s->IsKeyInstalled()) s->SetColorKey(keyColour);
    s->SetTransparent(true);
  } else {
    s->SetTransparent(false);
  }
}

HDisplaySurface* HDisplayDevice::GetSurface(int32_t handle) {
  HASSERT_TEXT(IsHandleValid(handle), "IsHandleValid(handle)");
  return IsHandleValid(handle) ? m_slots[handle - m_handleBase] : nullptr;
}

bool HDisplayDevice::WriteSurface(int32_t handle, const uint32_t* pixels, int32_t pitch, const HRect* rect,
                                  bool flag) {
  if (!IsHandleValid(handle) || (rect && !IsRectValid(rect)) || !pixels) return false;
  bool ok = m_slots[handle - m_handleBase]->Write(pixels, pitch, rect, flag);
  m_changed.store(1);
  return ok;
}

bool HDisplayDevice::ReadSurface(int32_t handle, uint32_t* pixels, int32_t pitch, const HRect* rect) {
  if (!IsHandleValid(handle) || (rect && !IsRectValid(rect)) || !pixels) return false;
  return m_slots[handle - m_handleBase]->Read(pixels, pitch, rect);
}

bool HDisplayDevice::LockSurface(int32_t handle, uint32_t** pixels, int32_t* pitch, const HRect* rect,
                                 uint32_t flags) {
  if (!IsHandleValid(handle) || (rect && !IsRectValid(rect))) {
    *pixels = nullptr;
    *pitch = 0;
    return false;
  }
  return m_slots[handle - m_handleBase]->Lock(pixels, pitch, rect, flags);
}

bool HDisplayDevice::UnlockSurface(int32_t handle, const HRect* rect) {
  if (!IsHandleValid(handle)) return false;
  m_slots[handle - m_handleBase]->Unlock(rect);
  m_changed.store(1);
  return true;
}

bool HDisplayDevice::ClearSurface(int32_t handle, const HRect* rect) {
  bool ok = false;
  if (IsHandleValid(handle) && (!rect || IsRectValid(rect))) {
    m_slots[handle - m_handleBase]->Clear(rect);
    ok = true;
  }
  m_changed.store(1);
  return ok;
}

void HDisplayDevice::MarkAllDirty() {
  for (int32_t i = 0; i < m_layerCount; ++i) m_layerSurfaces[i]->AddDirtyRect(nullptr);
  m_changed.store(1);
}

bool HDisplayDevice::ComposeInto(std::vector<uint32_t>& target, const HRect& r, int32_t firstLayer,
                                 int32_t lastLayer) {
  for (int32_t i = firstLayer; i <= lastLayer && i < m_layerCount; ++i) {
    HDisplaySurface* s = m_layerSurfaces[i];
    HLockGuard g(&s->SurfaceLock());
    const uint32_t* src = s->Pixels();
    const bool keyed = s->IsTransparent();
    const uint32_t key = s->GetColorKey();
    for (int32_t y = r.top; y < r.bottom; ++y) {
      const uint32_t* srow = src + static_cast<intptr_t>(y) * m_width;
      uint32_t* drow = target.data() + static_cast<intptr_t>(y) * m_width;
      if (!keyed) {
        std::memcpy(drow + r.left, srow + r.left, sizeof(uint32_t) * static_cast<size_t>(r.Width()));
      } else {
        // A row without the key colour is a plain copy; otherwise a
        // branch-free select, which the compiler can vectorise.
        // A row that is all key colour leaves the target as it is.
        int32_t keys = 0;
        for (int32_t x = r.left; x < r.right; ++x) keys += (srow[x] & 0x00FFFFFF) == key;
        if (keys == r.Width()) continue;
        if (keys == 0) {
          std::memcpy(drow + r.left, srow + r.left, sizeof(uint32_t) * static_cast<size_t>(r.Width()));
        } else {
          for (int32_t x = r.left; x < r.right; ++x) drow[x] = (srow[x] & 0x00FFFFFF) != key ? srow[x] : drow[x];
        }
      }
    }
  }
  return true;
}

void HDisplayDevice::PresentBackBuffer() {
  HRect src;
  {
    HLockGuard g(&m_presentLock);
    src = m_srcRect;
  }
  if (m_presenter && !src.IsEmpty()) m_presenter->Present(m_backBuffer.data(), m_width, src);
}

int32_t HDisplayDevice::Restore() {
  {
    HLockGuard g(&m_renderLock);
    ClearAndPresent();
  }
  if (m_layerCount > 2) {
    if (HFrameDevice* fd = GetFrameDeviceRegistry().Get(m_index)) {
      fd->SetUpdateRect(0, 0, fd->GetWidth(), fd->GetHeight());
      fd->Flush();
    }
  }
  m_lastResult = DISPLAY_OK;
  return DISPLAY_OK;
}

int32_t HDisplayDevice::PresentFrame() {
  if (!m_inited) return DISPLAY_NOT_INITED;
  if (m_lastResult == DISPLAY_SURFACE_LOST) {
    DISPLAY_LOG("*********DDERR_SURFACELOST!!!*********\n");
    Restore();
    MarkAllDirty();
  }
  int32_t changed = m_changed.exchange(0);
  if (!m_released && changed) {
    HLockGuard g(&m_renderLock);
    m_dirtyCount = 0;
    for (int32_t i = 0; i < m_layerCount; ++i) m_layerSurfaces[i]->LoadDirtyRect(m_dirtyList, m_dirtyCount);
    // Every listed rectangle is composed from all layers, bottom to top, so a
    // change in one layer shows what lies beneath it.
    for (int32_t k = 0; k < m_dirtyCount; ++k) {
      HRect r = m_dirtyList[k];
      r.IntersectWith(HRect(0, 0, m_width, m_height));
      if (!r.IsEmpty()) ComposeInto(m_backBuffer, r, 0, m_layerCount - 1);
    }
  }
  PresentBackBuffer();
  m_lastResult = DISPLAY_OK;
  return DISPLAY_OK;
}

void HDisplayDevice::ClearAndPresent() {
  std::fill(m_backBuffer.begin(), m_backBuffer.end(), 0u);
  PresentBackBuffer();
}

bool HDisplayDevice::SetSourceRect(const HRect* rect) {
  {
    HLockGuard g(&m_presentLock);
    if (!rect) {
      m_srcRect = HRect(0, 0, m_width, m_height);
    } else if (rect->left >= 0 && rect->right <= m_width && rect->top >= 0 && rect->bottom <= m_height &&
               !rect->IsEmpty()) {
      m_srcRect = *rect;
    } else {
      return false;
    }
  }
  // The back buffer is cleared while no frame is being composed into it.
  HLockGuard g(&m_renderLock);
  ClearAndPresent();
  return true;
}

void HDisplayDevice::SetDestRect(const HRect* rect) {
  if (!m_inited) return;
  HLockGuard g(&m_presentLock);
  m_destRect = rect && m_windowed ? *rect : HRect(0, 0, m_width, m_height);
}

bool HDisplayDevice::CaptureScreen(bool lowerLayersOnly, uint32_t* dst, int32_t dstPitch, const HRect* rect) {
  if (!m_inited || !dst) return false;
  HRect r = rect ? *rect : HRect(0, 0, m_width, m_height);
  if (!IsRectValid(&r)) return false;
  if (dstPitch < 1) dstPitch = r.Width();
  HLockGuard g(&m_renderLock);
  if (lowerLayersOnly) {
    HASSERT_TEXT(m_index == 0, "m_DevIdx == 0");
    std::vector<uint32_t> tmp(m_backBuffer.size(), 0u);
    ComposeInto(tmp, r, 0, 1);
    CopyRows(dst, dstPitch, tmp.data() + r.left + static_cast<intptr_t>(r.top) * m_width, m_width, r.Width(),
             r.Height());
  } else {
    CopyRows(dst, dstPitch, m_backBuffer.data() + r.left + static_cast<intptr_t>(r.top) * m_width, m_width,
             r.Width(), r.Height());
  }
  return true;
}

// ---------------------------------------------------------------- manager

namespace {
struct Manager {
  HMutexLock lock;
  HDisplayDevice* devices[MAX_DISPLAY_DEVICE_NR] = {};
  int32_t opened = 0;
  int32_t enumerated = 0;
};
Manager& Mgr() {
  static Manager m;
  return m;
}
}  // namespace

namespace HDisplayDeviceManager {
int32_t EnumDisplayDevices(int32_t deviceNeeded) {
  Manager& m = Mgr();
  HLockGuard g(&m.lock);
  HASSERT_TEXT(deviceNeeded > 0 && deviceNeeded <= MAX_DISPLAY_DEVICE_NR,
               "device_needed > 0 && device_needed <= MAX_DISPLAY_DEVICE_NR");
  if (deviceNeeded < 1 || deviceNeeded > MAX_DISPLAY_DEVICE_NR) return 0;
  if (m.opened >= deviceNeeded) return m.enumerated;
  if (m.enumerated < 1) m.enumerated = 1;  // the host's one display (or none: presented headless)
  for (int32_t i = m.opened; i < deviceNeeded; ++i) m.devices[i] = new HDisplayDevice(i);
  m.opened = deviceNeeded;
  return m.enumerated;
}

HDisplayDevice* GetDisplayDevice(int32_t index) {
  Manager& m = Mgr();
  return index >= 0 && index < m.opened ? m.devices[index] : nullptr;
}

HDisplayDevice* GetDisplayDeviceOfHandle(int32_t handle) {
  int32_t idx = handle < 0 ? -1 : handle / MAX_SURFACES_PER_DEVICE;
  HASSERT_TEXT(idx >= 0 && idx < Mgr().opened, "idx >= 0 && idx < s_DeviceOpened");
  return GetDisplayDevice(idx);
}

void CloseAllDisplayDevices() {
  Manager& m = Mgr();
  HLockGuard g(&m.lock);
  for (int32_t i = 0; i < m.opened; ++i) {
    delete m.devices[i];
    m.devices[i] = nullptr;
  }
  m.opened = 0;
}

int32_t DevicesOpened() { return Mgr().opened; }
}  // namespace HDisplayDeviceManager
