#include "zivudid/framework/simulator/HDisplayDevice.h"

#include <algorithm>
#include <cstring>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <utility>

#include "pal/HAssert.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HPCInformation.h"
#include "zivudid/framework/simulator/HPresenter.h"

#define DISPLAY_LOG(text) GetSimulatorLog().Write(__FILE__, __LINE__, text)

namespace {
bool IsEmptyDirty(const HRect& r) { return !(r.left < r.right && r.top < r.bottom); }
const HRect kReset(0x7FFF, 0x7FFF, 0, 0);
constexpr uint32_t kRgbMask = 0x00FFFFFF;

void CopyRows(uint32_t* dst, int32_t dstPitch, const uint32_t* src, int32_t srcPitch, int32_t w, int32_t h) {
  for (int32_t y = 0; y < h; ++y)
    std::memcpy(dst + static_cast<intptr_t>(y) * dstPitch, src + static_cast<intptr_t>(y) * srcPitch,
                sizeof(uint32_t) * static_cast<size_t>(w));
}

// ------------------------------------------------------------ row spans

struct Span {
  int32_t left, right;
  bool Empty() const { return left >= right; }
};
constexpr Span kNone{0, 0};

Span Join(Span a, Span b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.left, b.left), std::max(a.right, b.right)};
}

// The bounds of a once [l, r) has been rewritten: what a held outside
// [l, r). A hole in its middle cannot be shown, so a stays as it was.
Span Outside(Span a, int32_t l, int32_t r) {
  if (a.Empty() || r <= a.left || l >= a.right) return a;
  if (l <= a.left && r >= a.right) return kNone;
  if (l <= a.left) return {r, a.right};
  if (r >= a.right) return {a.left, l};
  return a;
}

Span Wider(Span a, Span b) { return b.right - b.left > a.right - a.left ? b : a; }

// What is left of a run of key pixels once [l, r) has been rewritten: the
// part outside [l, r), the wider part when [l, r) cuts it in two.
Span Remaining(Span a, int32_t l, int32_t r) {
  if (a.Empty() || r <= a.left || l >= a.right) return a;
  if (l <= a.left && r >= a.right) return kNone;
  if (l <= a.left) return {r, a.right};
  if (r >= a.right) return {a.left, l};
  return Wider({a.left, l}, {r, a.right});
}

// [l, r) of the row now holds ink only in `ink` and key pixels only in
// `keys`, and nothing but key pixels in `hole`.
void Rewrite(HRowSpans& s, int32_t l, int32_t r, Span ink, Span keys, Span hole) {
  Span i = Join(Outside({s.inkLeft, s.inkRight}, l, r), ink);
  Span k = Join(Outside({s.keyLeft, s.keyRight}, l, r), keys);
  Span h = Remaining({s.holeLeft, s.holeRight}, l, r);
  // Runs that meet make one; of two apart the wider is kept.
  if (h.Empty()) h = hole;
  else if (!hole.Empty()) h = hole.left <= h.right && h.left <= hole.right ? Join(h, hole) : Wider(h, hole);
  s = HRowSpans{i.left, i.right, k.left, k.right, h.left, h.right};
}

// The first x in [a, b) whose pixel is (wantKey) or is not the key colour,
// b when none is; then the last such x, a - 1 when none. They look at blocks
// of 16 pixels with a test the compiler vectorises, and at single pixels only
// inside the block that holds the answer.
constexpr int32_t kBlock = 16;

// Whether a block of kBlock pixels holds a key pixel (wantKey) or another.
bool BlockHas(const uint32_t* p, uint32_t key, bool wantKey) {
#if defined(__SSE2__)
  const __m128i mask = _mm_set1_epi32(static_cast<int32_t>(kRgbMask));
  const __m128i k = _mm_set1_epi32(static_cast<int32_t>(key));
  __m128i any = _mm_setzero_si128(), all = _mm_set1_epi32(-1);
  for (int32_t i = 0; i < kBlock; i += 4) {
    __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), mask);
    __m128i eq = _mm_cmpeq_epi32(v, k);
    any = _mm_or_si128(any, eq);
    all = _mm_and_si128(all, eq);
  }
  return wantKey ? _mm_movemask_epi8(any) != 0 : _mm_movemask_epi8(all) != 0xFFFF;
#else
  for (int32_t i = 0; i < kBlock; ++i)
    if (((p[i] & kRgbMask) == key) == wantKey) return true;
  return false;
#endif
}

int32_t FirstOf(const uint32_t* row, int32_t a, int32_t b, uint32_t key, bool wantKey) {
  int32_t x = a;
  while (x + kBlock <= b && !BlockHas(row + x, key, wantKey)) x += kBlock;
  for (; x < b; ++x)
    if (((row[x] & kRgbMask) == key) == wantKey) return x;
  return b;
}

int32_t LastOf(const uint32_t* row, int32_t a, int32_t b, uint32_t key, bool wantKey) {
  int32_t x = b;
  while (x - kBlock >= a && !BlockHas(row + x - kBlock, key, wantKey)) x -= kBlock;
  for (--x; x >= a; --x)
    if (((row[x] & kRgbMask) == key) == wantKey) return x;
  return a - 1;
}

// Where the ink and the key pixels of row[l, r) lie.
void Classify(const uint32_t* row, int32_t l, int32_t r, uint32_t key, Span& ink, Span& keys) {
  int32_t a = FirstOf(row, l, r, key, false);
  ink = a < r ? Span{a, LastOf(row, a, r, key, false) + 1} : kNone;
  a = FirstOf(row, l, r, key, true);
  keys = a < r ? Span{a, LastOf(row, a, r, key, true) + 1} : kNone;
}

// The widest run of key pixels in row[l, r) (the first of equal ones).
Span WidestKeyRun(const uint32_t* row, int32_t l, int32_t r, uint32_t key) {
  Span widest = kNone;
  for (int32_t x = FirstOf(row, l, r, key, true); x < r;) {
    const int32_t end = FirstOf(row, x, r, key, false);
    widest = Wider(widest, {x, end});
    x = end < r ? FirstOf(row, end, r, key, true) : r;
  }
  return widest;
}

// Sorts a handful of values in place (the cuts and runs of one row).
template <typename T>
void SortFew(T* v, int32_t n) {
  for (int32_t i = 1; i < n; ++i)
    for (int32_t j = i; j > 0 && v[j] < v[j - 1]; --j) std::swap(v[j], v[j - 1]);
}

HRect Clipped(HRect r, int32_t width, int32_t height) {
  r.IntersectWith(HRect(0, 0, width, height));
  return r;
}
}  // namespace

// ---------------------------------------------------------------- surface

HDisplaySurface::HDisplaySurface(HDisplayDevice* device, int32_t width, int32_t height)
    : m_width(width),
      m_height(height),
      m_device(device),
      m_pixels(AllocateZeroedPixels(static_cast<size_t>(width) * static_cast<size_t>(height))),
      // All pixels are 0, the key colour until another is installed.
      m_rows(static_cast<size_t>(height), HRowSpans{0, 0, 0, width, 0, width}),
      m_dirtyRows(static_cast<size_t>(height), HDirtyRow{width, 0}) {
  if (!m_pixels) throw std::bad_alloc();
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
  const HRect c = Clipped(r, m_width, m_height);
  if (c.IsEmpty()) return;
  for (int32_t y = c.top; y < c.bottom; ++y) {
    HDirtyRow& d = m_dirtyRows[static_cast<size_t>(y)];
    d.left = std::min(d.left, c.left);
    d.right = std::max(d.right, c.right);
  }
}

void HDisplaySurface::AddDirtyRect(const HRect* rect) {
  HLockGuard g(m_lock.get());
  GrowDirty(rect ? *rect : Whole());
}

HRect HDisplaySurface::GetDirtyRect() {
  HLockGuard g(m_lock.get());
  return m_dirty;
}

HDirtyRow HDisplaySurface::GetDirtyRow(int32_t y) {
  HLockGuard g(m_lock.get());
  return y >= 0 && y < m_height ? m_dirtyRows[static_cast<size_t>(y)] : HDirtyRow{0, 0};
}

void HDisplaySurface::PixelsChanged(const HRect& rect) {
  m_allZero = false;
  ++m_writes;
  HRect r = Clipped(rect, m_width, m_height);
  if (r.IsEmpty()) return;
  for (int32_t y = r.top; y < r.bottom; ++y) {
    Span ink{r.left, r.right}, keys{r.left, r.right}, hole = kNone;
    // Only a keyed layer's spans steer composition; an opaque one's are
    // left wide and its key run narrow (always safe) rather than read back.
    if (m_transparent) {
      const uint32_t* row = m_pixels.get() + static_cast<intptr_t>(y) * m_width;
      Classify(row, r.left, r.right, m_background, ink, keys);
      hole = ink.Empty() ? Span{r.left, r.right} : WidestKeyRun(row, r.left, r.right, m_background);
    }
    Rewrite(m_rows[static_cast<size_t>(y)], r.left, r.right, ink, keys, hole);
  }
}

bool HDisplaySurface::Write(const uint32_t* pixels, int32_t pitch, const HRect* rect, bool flag) {
  HRect r = rect ? *rect : Whole();
  if (pitch < 1) pitch = r.Width();
  HLockGuard g(m_lock.get());
  CopyRows(m_pixels.get() + r.left + static_cast<intptr_t>(r.top) * m_width, m_width, pixels, pitch, r.Width(),
           r.Height());
  PixelsChanged(r);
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
    uint32_t* drow = m_pixels.get() + d.left + static_cast<intptr_t>(d.top + y) * m_width;
    for (int32_t x = 0; x < d.Width(); ++x) drow[x] = srow[x * srcWidth / d.Width()];
  }
  PixelsChanged(d);
  GrowDirty(d);
  return true;
}

bool HDisplaySurface::Read(uint32_t* pixels, int32_t pitch, const HRect* rect) {
  HRect r = rect ? *rect : Whole();
  if (pitch < 1) pitch = r.Width();
  HLockGuard g(m_lock.get());
  CopyRows(pixels, pitch, m_pixels.get() + r.left + static_cast<intptr_t>(r.top) * m_width, m_width, r.Width(),
           r.Height());
  return true;
}

bool HDisplaySurface::Lock(uint32_t** pixels, int32_t* pitch, const HRect* rect, uint32_t flags) {
  HRect r = rect ? *rect : Whole();
  m_lock->Lock();
  m_locked = r;
  *pixels = m_pixels.get() + r.left + static_cast<intptr_t>(r.top) * m_width;
  *pitch = m_width;
  return true;
}

void HDisplaySurface::Unlock(const HRect* rect) {
  HRect r = rect ? *rect : Whole();
  // The holder may have written anywhere in what it locked.
  HRect changed = m_locked;
  changed.UnionWith(r);
  PixelsChanged(changed);
  GrowDirty(r);
  m_lock->Unlock();
}

uint64_t HDisplaySurface::UnlockRows(const HRect& rect, const HDirtyRow* rows) {
  // The spans as Unlock takes them (the holder may have written anywhere in
  // what it locked); the dirty marks row by row.
  HRect changed = m_locked;
  changed.UnionWith(rect);
  PixelsChanged(changed);
  const HRect c = Clipped(rect, m_width, m_height);
  for (int32_t y = c.top; y < c.bottom; ++y) {
    const HDirtyRow& in = rows[y - rect.top];
    const int32_t l = std::max(in.left, c.left), r = std::min(in.right, c.right);
    if (l >= r) continue;
    HDirtyRow& d = m_dirtyRows[static_cast<size_t>(y)];
    d.left = std::min(d.left, l);
    d.right = std::max(d.right, r);
    m_dirty.left = std::min(m_dirty.left, l);
    m_dirty.right = std::max(m_dirty.right, r);
    m_dirty.top = std::min(m_dirty.top, y);
    m_dirty.bottom = std::max(m_dirty.bottom, y + 1);
  }
  const uint64_t writes = m_writes;
  m_lock->Unlock();
  return writes;
}

void HDisplaySurface::FillLocked(uint32_t colour, const HRect& rect) {
  HRect r = Clipped(rect, m_width, m_height);
  ++m_writes;
  if (!(colour == 0 && m_allZero)) {
    for (int32_t y = r.top; y < r.bottom; ++y)
      std::fill_n(m_pixels.get() + r.left + static_cast<intptr_t>(y) * m_width, r.Width(), colour);
    m_allZero = m_allZero && colour == 0;
  }
  if (!r.IsEmpty()) {
    const bool key = (colour & kRgbMask) == m_background;
    const Span all{r.left, r.right};
    for (int32_t y = r.top; y < r.bottom; ++y)
      Rewrite(m_rows[static_cast<size_t>(y)], r.left, r.right, key ? kNone : all, key ? all : kNone, key ? all : kNone);
  }
  GrowDirty(rect);
}

void HDisplaySurface::Clear(const HRect* rect) { Fill(m_background, rect); }

void HDisplaySurface::Fill(uint32_t colour, const HRect* rect) {
  HLockGuard g(m_lock.get());
  FillLocked(colour, rect ? *rect : Whole());
}

void HDisplaySurfaceBuffered::Clear(const HRect* rect) { Fill(0, rect); }

bool HDisplaySurface::LoadDirtyRect(HRect* list, int32_t& count, HDirtyRow* rows) {
  HLockGuard g(m_lock.get());
  if (IsEmptyDirty(m_dirty)) return true;
  list[count++] = m_dirty;
  const HRect c = Clipped(m_dirty, m_width, m_height);
  for (int32_t y = c.top; y < c.bottom; ++y) {
    HDirtyRow& d = m_dirtyRows[static_cast<size_t>(y)];
    if (rows) rows[y] = d;
    d = HDirtyRow{m_width, 0};
  }
  m_dirty = kReset;
  return true;
}

void HDisplaySurface::SetColorKey(uint32_t colour) {
  HLockGuard g(m_lock.get());
  const uint32_t key = colour & kRgbMask;
  // The spans were taken against the old key: with another they say nothing.
  if (key != m_background)
    for (HRowSpans& row : m_rows) row = HRowSpans{0, m_width, 0, m_width, 0, 0};
  m_background = key;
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
  m_backBuffer = AllocateZeroedPixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  if (!m_backBuffer) return false;
  m_backBufferZero = true;
  for (std::vector<HDirtyRow>& rows : m_dirtyRows) rows.assign(static_cast<size_t>(height), HDirtyRow{0, 0});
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
  // The presenter may be showing the back buffer in place: the buffer goes
  // to it, and with it the last frame.
  if (m_presenter && m_backBuffer)
    m_presenter->Withdraw(std::move(m_backBuffer), static_cast<size_t>(m_width) * static_cast<size_t>(m_height));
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

uint64_t HDisplayDevice::UnlockSurfaceRows(int32_t handle, const HRect& rect, const HDirtyRow* rows) {
  if (!IsHandleValid(handle) || !rows) return 0;
  const uint64_t writes = m_slots[handle - m_handleBase]->UnlockRows(rect, rows);
  m_changed.store(1);
  return writes;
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

namespace {
// One layer as composition reads it.
struct LayerRows {
  const uint32_t* pixels;
  const HRowSpans* rows;
  uint32_t key;
  bool keyed;
  bool zero;  // all pixels 0 and never touched: copied as a fill, not read
};

// What a stretch of a row takes: the layer copied whole (-1: none, the
// target keeps what it holds), then, bottom to top, the layers above it that
// mix key and other pixels there.
struct Plan {
  int32_t base;
  uint32_t mixed;  // bit i: layer i
  bool operator==(const Plan&) const = default;
};

Plan PlanFor(const LayerRows* layers, int32_t count, int32_t y, int32_t a, int32_t b) {
  Plan p{-1, 0};
  for (int32_t i = count - 1; i >= 0; --i) {
    const LayerRows& L = layers[i];
    if (!L.keyed) {
      p.base = i;
      break;
    }
    const HRowSpans& s = L.rows[y];
    if (s.holeLeft <= a && b <= s.holeRight) continue;  // all key colour here
    const bool ink = s.inkLeft < b && a < s.inkRight && s.inkLeft < s.inkRight;
    const bool keys = s.keyLeft < b && a < s.keyRight && s.keyLeft < s.keyRight;
    if (!ink) continue;  // all key colour here: the layer shows nothing
    if (!keys) {
      p.base = i;  // no key colour here: it hides everything beneath
      break;
    }
    p.mixed |= 1u << i;
  }
  return p;
}

// dst[x] = the source pixel, or `under`'s where the source holds the key
// colour, over [a, b); under may be dst itself. Four pixels a step where
// the processor has SSE2: GCC at -O2 leaves the plain loop scalar, and over
// the live image that loop was most of the composition's own work.
void SelectKeyed(uint32_t* dst, const uint32_t* src, const uint32_t* under, uint32_t key, int32_t a, int32_t b) {
  int32_t x = a;
#if defined(__SSE2__)
  const __m128i mask = _mm_set1_epi32(static_cast<int32_t>(kRgbMask));
  const __m128i k = _mm_set1_epi32(static_cast<int32_t>(key));
  for (; x + 4 <= b; x += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
    const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(under + x));
    const __m128i isKey = _mm_cmpeq_epi32(_mm_and_si128(s, mask), k);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x),
                     _mm_or_si128(_mm_and_si128(isKey, u), _mm_andnot_si128(isKey, s)));
  }
#endif
  for (; x < b; ++x) dst[x] = (src[x] & kRgbMask) != key ? src[x] : under[x];
}

void Apply(uint32_t* dst, const LayerRows* layers, int32_t y, int32_t width, int32_t a, int32_t b, const Plan& p) {
  const intptr_t row = static_cast<intptr_t>(y) * width;
  uint32_t mixed = p.mixed;
  if (p.base >= 0 && !layers[p.base].zero && mixed && !(mixed & (mixed - 1))) {
    // One mixed layer over the base: both read, the target written once.
    const LayerRows& L = layers[__builtin_ctz(mixed)];
    SelectKeyed(dst, L.pixels + row, layers[p.base].pixels + row, L.key, a, b);
    return;
  }
  if (p.base >= 0) {
    if (layers[p.base].zero)
      std::memset(dst + a, 0, sizeof(uint32_t) * static_cast<size_t>(b - a));
    else
      std::memcpy(dst + a, layers[p.base].pixels + row + a, sizeof(uint32_t) * static_cast<size_t>(b - a));
  }
  for (uint32_t m = mixed; m; m &= m - 1) {
    const LayerRows& L = layers[__builtin_ctz(m)];
    SelectKeyed(dst, L.pixels + row, dst, L.key, a, b);
  }
}

// The stretches of one row's [l, r) with their plans: the row is cut where
// any keyed layer's spans begin or end, each stretch planned once and
// neighbours with the same plan joined. Rows that repeat the row above (the
// same spans in every layer over the same [l, r)) reuse its stretches.
struct RowPlan {
  static constexpr int32_t kMax = 6 * MAX_SURFACES_PER_DEVICE + 1;
  int32_t y = -1, l = 0, r = 0;
  int32_t count = 0;
  int32_t from[kMax], to[kMax];
  Plan plan[kMax];

  bool Repeats(const LayerRows* layers, int32_t n, int32_t row, int32_t left, int32_t right) const {
    if (y < 0 || left != l || right != r) return false;
    for (int32_t i = 0; i < n; ++i)
      if (layers[i].keyed && std::memcmp(&layers[i].rows[row], &layers[i].rows[y], sizeof(HRowSpans)) != 0)
        return false;
    return true;
  }

  void Make(const LayerRows* layers, int32_t n, int32_t row, int32_t left, int32_t right) {
    int32_t cuts[6 * MAX_SURFACES_PER_DEVICE + 2];
    int32_t c = 0;
    cuts[c++] = left;
    cuts[c++] = right;
    for (int32_t i = 0; i < n; ++i) {
      if (!layers[i].keyed) continue;
      const HRowSpans& s = layers[i].rows[row];
      for (int32_t v : {s.inkLeft, s.inkRight, s.keyLeft, s.keyRight, s.holeLeft, s.holeRight})
        if (v > left && v < right) cuts[c++] = v;
    }
    SortFew(cuts, c);
    c = static_cast<int32_t>(std::unique(cuts, cuts + c) - cuts);
    count = 0;
    for (int32_t k = 0; k + 1 < c; ++k) {
      Plan p = PlanFor(layers, n, row, cuts[k], cuts[k + 1]);
      if (count > 0 && plan[count - 1] == p) {
        to[count - 1] = cuts[k + 1];
      } else {
        from[count] = cuts[k];
        to[count] = cuts[k + 1];
        plan[count++] = p;
      }
    }
    y = row;
    l = left;
    r = right;
  }
};

}  // namespace

void HDisplayDevice::ComposeInto(uint32_t* target, const HRect* rects, const HDirtyRow* const* rows, int32_t count,
                                 int32_t firstLayer, int32_t lastLayer) {
  lastLayer = std::min(lastLayer, m_layerCount - 1);
  if (firstLayer > lastLayer || count <= 0) return;
  LayerRows layers[MAX_SURFACES_PER_DEVICE];
  const int32_t n = lastLayer - firstLayer + 1;
  // Every layer stays locked for the whole composition (bottom to top, the
  // one order in which the present takes them).
  for (int32_t i = 0; i < n; ++i) {
    HDisplaySurface* s = m_layerSurfaces[firstLayer + i];
    s->SurfaceLock().Lock();
    layers[i] = LayerRows{s->Pixels(), s->RowSpans(), s->GetColorKey(), s->IsTransparent(), s->IsAllZero()};
  }
  HRect box(0x7FFFFFFF, 0x7FFFFFFF, 0, 0);
  for (int32_t k = 0; k < count; ++k) {
    box.left = std::min(box.left, rects[k].left);
    box.top = std::min(box.top, rects[k].top);
    box.right = std::max(box.right, rects[k].right);
    box.bottom = std::max(box.bottom, rects[k].bottom);
  }
  // One plan per run of a row; a row repeating the one above reuses them.
  RowPlan plans[MAX_SURFACES_PER_DEVICE + 1];
  for (int32_t y = box.top; y < box.bottom; ++y) {
    // The rectangles' stretches of this row, overlaps joined, so that no
    // pixel is composed twice.
    std::pair<int32_t, int32_t> runs[MAX_SURFACES_PER_DEVICE + 1];
    int32_t m = 0;
    for (int32_t k = 0; k < count && m < MAX_SURFACES_PER_DEVICE + 1; ++k) {
      if (y < rects[k].top || y >= rects[k].bottom) continue;
      if (rows && rows[k]) {
        // Only what changed in this row, within the rectangle.
        const int32_t l = std::max(rows[k][y].left, rects[k].left), r = std::min(rows[k][y].right, rects[k].right);
        if (l < r) runs[m++] = {l, r};
      } else {
        runs[m++] = {rects[k].left, rects[k].right};
      }
    }
    SortFew(runs, m);
    int32_t used = 0;
    for (int32_t k = 0; k < m;) {
      int32_t l = runs[k].first, r = runs[k].second;
      for (++k; k < m && runs[k].first <= r; ++k) r = std::max(r, runs[k].second);
      RowPlan& plan = plans[used++];
      if (!plan.Repeats(layers, n, y, l, r)) plan.Make(layers, n, y, l, r);
      uint32_t* dst = target + static_cast<intptr_t>(y) * m_width;
      for (int32_t i = 0; i < plan.count; ++i) Apply(dst, layers, y, m_width, plan.from[i], plan.to[i], plan.plan[i]);
    }
  }
  for (int32_t i = n - 1; i >= 0; --i) m_layerSurfaces[firstLayer + i]->SurfaceLock().Unlock();
}

std::unique_lock<std::mutex> HDisplayDevice::LockBackBuffer() {
  return m_presenter ? m_presenter->LockFrame() : std::unique_lock<std::mutex>();
}

void HDisplayDevice::PresentBackBuffer(std::unique_lock<std::mutex>& backBuffer, const HRect* changed) {
  HRect src;
  {
    HLockGuard g(&m_presentLock);
    src = m_srcRect;
  }
  if (m_presenter && !src.IsEmpty())
    m_presenter->PresentInPlace(backBuffer, m_backBuffer.get(), m_width, src, changed);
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
  HLockGuard g(&m_renderLock);
  std::unique_lock<std::mutex> backBuffer = LockBackBuffer();
  // What this present wrote into the back buffer; a window shows only that
  // part anew.
  HRect composed;
  if (!m_released && changed) {
    m_dirtyCount = 0;
    for (int32_t i = 0; i < m_layerCount; ++i)
      m_layerSurfaces[i]->LoadDirtyRect(m_dirtyList, m_dirtyCount, m_dirtyRows[m_dirtyCount].data());
    // Every listed rectangle is composed from all layers, bottom to top, so a
    // change in one layer shows what lies beneath it.
    HRect rects[MAX_SURFACES_PER_DEVICE + 1];
    const HDirtyRow* rows[MAX_SURFACES_PER_DEVICE + 1];
    int32_t n = 0;
    for (int32_t k = 0; k < m_dirtyCount; ++k) {
      HRect r = m_dirtyList[k];
      r.IntersectWith(HRect(0, 0, m_width, m_height));
      if (r.left < r.right && r.top < r.bottom) {
        rows[n] = m_dirtyRows[k].data();
        rects[n++] = r;
      }
    }
    if (n > 0) {
      ComposeInto(m_backBuffer.get(), rects, rows, n, 0, m_layerCount - 1);
      m_backBufferZero = false;
      for (int32_t k = 0; k < n; ++k) composed.UnionWith(rects[k]);
    }
  }
  PresentBackBuffer(backBuffer, &composed);
  m_lastResult = DISPLAY_OK;
  return DISPLAY_OK;
}

void HDisplayDevice::ClearAndPresent() {
  std::unique_lock<std::mutex> backBuffer = LockBackBuffer();
  const HRect nothing;
  const HRect* changed = &nothing;
  if (!m_backBufferZero) {
    std::fill_n(m_backBuffer.get(), static_cast<size_t>(m_width) * static_cast<size_t>(m_height), 0u);
    m_backBufferZero = true;
    changed = nullptr;
  }
  PresentBackBuffer(backBuffer, changed);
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
    return ComposeArea(r, 1, dst, dstPitch);
  }
  // Lent to the presenter between frames: nothing to copy from.
  if (!m_backBuffer) return false;
  CopyRows(dst, dstPitch, m_backBuffer.get() + r.left + static_cast<intptr_t>(r.top) * m_width, m_width, r.Width(),
           r.Height());
  return true;
}

bool HDisplayDevice::ComposeScreen(uint32_t* dst, int32_t dstPitch, const HRect* rect) {
  if (!m_inited || !dst) return false;
  HRect r = rect ? *rect : HRect(0, 0, m_width, m_height);
  if (!IsRectValid(&r)) return false;
  if (dstPitch < 1) dstPitch = r.Width();
  HLockGuard g(&m_renderLock);
  return ComposeArea(r, m_layerCount - 1, dst, dstPitch);
}

bool HDisplayDevice::ComposeArea(const HRect& r, int32_t lastLayer, uint32_t* dst, int32_t dstPitch) {
  HZeroedPixels tmp = AllocateZeroedPixels(static_cast<size_t>(m_width) * static_cast<size_t>(m_height));
  if (!tmp) return false;
  ComposeInto(tmp.get(), &r, nullptr, 1, 0, lastLayer);
  CopyRows(dst, dstPitch, tmp.get() + r.left + static_cast<intptr_t>(r.top) * m_width, m_width, r.Width(),
           r.Height());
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
