#pragma once
// Display devices and their surfaces. A device owns up to eight surfaces
// stacked as layers and a back buffer; producers write into surfaces from any
// thread and mark what changed; PresentFrame composes the changed rectangles
// of every layer, bottom to top (colour-keyed layers leave their key pixels
// out), into the back buffer and hands the whole source rectangle to the
// device's presenter, which puts it on the screen (a window or nothing).
//
// Composition runs at 50 Hz over a frame of a million pixels, so it works row
// by row and touches each pixel of a changed rectangle once: every surface
// keeps, per row, bounds of where its key-coloured pixels and its other
// pixels lie, so that a keyed layer with nothing in a stretch of a row is
// passed over and one without key pixels there is copied whole; only where a
// layer mixes both does a per-pixel select run. The back buffer is handed to
// the presenter in place, not copied.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "zivudid/framework/simulator/HLocks.h"
#include "zivudid/framework/simulator/HRegion.h"
#include "zivudid/framework/simulator/HZeroedPixels.h"

class HDisplayDevice;
class HPresenter;

constexpr int32_t MAX_SURFACES_PER_DEVICE = 8;
constexpr int32_t MAX_DISPLAY_DEVICE_NR = 4;
constexpr int32_t SURFACE_HANDLE_NULL = -1;
// Results of PresentFrame.
constexpr int32_t DISPLAY_OK = 0;
constexpr int32_t DISPLAY_NOT_INITED = 1;
constexpr int32_t DISPLAY_SURFACE_LOST = -2;

// What a surface knows of one of its rows: every pixel that is not the key
// colour lies in [inkLeft, inkRight), every key-coloured one in [keyLeft,
// keyRight); a span is empty when its left is not below its right. They are
// bounds, wider than the pixels when a row changes in its middle.
// Every pixel in [holeLeft, holeRight) is the key colour: one run of them
// (the widest a rewrite of the row found, narrower when a later one cuts into
// it), through which a keyed layer shows what lies beneath without being read.
struct HRowSpans {
  int32_t inkLeft, inkRight, keyLeft, keyRight, holeLeft, holeRight;
};

// The stretch [left, right) of one row that changed; empty when left is not
// below right.
struct HDirtyRow {
  int32_t left, right;
};

class HDisplaySurface {
 public:
  HDisplaySurface(HDisplayDevice* device, int32_t width, int32_t height);
  virtual ~HDisplaySurface();
  HDisplaySurface(const HDisplaySurface&) = delete;
  HDisplaySurface& operator=(const HDisplaySurface&) = delete;

  // rect null: the whole surface; pitch in pixels, below 1: the row width.
  virtual bool Write(const uint32_t* pixels, int32_t pitch, const HRect* rect, bool flag);
  virtual bool WriteStretched(const uint32_t* pixels, int32_t pitch, int32_t srcWidth, int32_t srcHeight,
                              const HRect* dstRect);
  virtual bool Read(uint32_t* pixels, int32_t pitch, const HRect* rect);
  // Takes the surface lock until Unlock.
  virtual bool Lock(uint32_t** pixels, int32_t* pitch, const HRect* rect, uint32_t flags);
  virtual void Unlock(const HRect* rect);
  // Unlock, told that only [rows[i].left, rows[i].right) of row rect.top + i
  // changed: the next present composes just those stretches of them (a
  // picture that fills a fan, not its rectangle). The pixels' write count
  // after it.
  uint64_t UnlockRows(const HRect& rect, const HDirtyRow* rows);
  virtual void Clear(const HRect* rect);
  virtual void Fill(uint32_t colour, const HRect* rect);
  // Appends the dirty rectangle (when not empty) to the list and resets it;
  // with rows (one per surface row), also what changed in each of its rows
  // (rows outside the rectangle are left as they are).
  virtual bool LoadDirtyRect(HRect* list, int32_t& count, HDirtyRow* rows = nullptr);

  void SetColorKey(uint32_t colour);
  void AddDirtyRect(const HRect* rect);
  bool IsTransparent() const { return m_transparent; }
  void SetTransparent(bool on) { m_transparent = on; }
  bool IsKeyInstalled() const { return m_keyInstalled; }
  uint32_t GetColorKey() const { return m_background; }
  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }
  HRect GetDirtyRect();
  // What changed in row y since the last present (empty: nothing).
  HDirtyRow GetDirtyRow(int32_t y);
  // The pixels and the spans of every row (composition reads them under
  // the surface lock).
  const uint32_t* Pixels() const { return m_pixels.get(); }
  const HRowSpans* RowSpans() const { return m_rows.data(); }
  // Every pixel is still 0 (nothing was drawn but fills with 0).
  bool IsAllZero() const { return m_allZero; }
  HLockBase& SurfaceLock() { return *m_lock; }
  // How many times the pixels were written so far (never 0); read under the
  // surface lock, as a holder of Lock does: one who finds the count it left
  // knows the pixels are as it left them.
  uint64_t WriteCount() const { return m_writes; }

 protected:
  HRect Whole() const { return HRect(0, 0, m_width, m_height); }
  void GrowDirty(const HRect& r);
  void FillLocked(uint32_t colour, const HRect& r);
  // After pixels of r changed: the spans of its rows follow what the rows now
  // hold there (read back when the layer is keyed, else taken as unknown).
  void PixelsChanged(const HRect& r);

  bool m_transparent = false;
  bool m_keyInstalled = false;
  uint32_t m_background = 0;
  int32_t m_width, m_height;
  HRect m_dirty{0x7FFF, 0x7FFF, 0, 0};
  std::unique_ptr<HLockBase> m_lock;
  HDisplayDevice* m_device;
  HZeroedPixels m_pixels;
  std::vector<HRowSpans> m_rows;
  // What changed in each row since the last load; empty outside m_dirty.
  std::vector<HDirtyRow> m_dirtyRows;
  uint64_t m_writes = 1;
  // Every pixel is 0 (a fill with 0 has nothing to write).
  bool m_allZero = true;
  HRect m_locked;  // the rectangle handed out by Lock
};

// A surface whose system-memory copy is the master: Clear zero-fills.
class HDisplaySurfaceBuffered : public HDisplaySurface {
 public:
  using HDisplaySurface::HDisplaySurface;
  void Clear(const HRect* rect) override;
};

class HDisplayDevice {
 public:
  explicit HDisplayDevice(int32_t index);
  ~HDisplayDevice();
  HDisplayDevice(const HDisplayDevice&) = delete;
  HDisplayDevice& operator=(const HDisplayDevice&) = delete;

  // The presenter is not owned; null presents into the back buffer only.
  bool InitDisplayDevice(HPresenter* presenter, bool windowed, int32_t width, int32_t height);
  void ReleaseDisplayDevice();
  bool IsInited() const { return m_inited; }

  int32_t CreateBufferedSurface(bool withKey, uint32_t keyColour);
  int32_t CreateFrameSurface(bool withKey, uint32_t keyColour);
  void DestroySurface(int32_t handle);
  bool AddLayer(int32_t handle, int32_t position);
  bool RemoveLayer(int32_t handle);
  int32_t FindLayer(int32_t handle);
  int32_t GetLayerOrder(int32_t* handles, int32_t max);
  int32_t LayerCount() const { return m_layerCount; }
  void SetLayerTransparent(int32_t handle, bool on, uint32_t keyColour);

  int32_t PresentFrame();
  // Clears the back buffer and presents it; the caller holds the render lock.
  void ClearAndPresent();
  void MarkAllDirty();
  bool SetSourceRect(const HRect* rect);
  void SetDestRect(const HRect* rect);
  // Simulates a lost device: presents fail until the surfaces are restored.
  void LoseSurfaces() { m_lastResult = DISPLAY_SURFACE_LOST; }

  bool IsHandleValid(int32_t handle) const;
  bool IsRectValid(const HRect* rect) const;
  HDisplaySurface* GetSurface(int32_t handle);
  bool WriteSurface(int32_t handle, const uint32_t* pixels, int32_t pitch, const HRect* rect, bool flag);
  bool ReadSurface(int32_t handle, uint32_t* pixels, int32_t pitch, const HRect* rect);
  bool LockSurface(int32_t handle, uint32_t** pixels, int32_t* pitch, const HRect* rect, uint32_t flags);
  bool UnlockSurface(int32_t handle, const HRect* rect);
  // UnlockSurface with the changed stretch of each row (HDisplaySurface::
  // UnlockRows); the surface's write count after it, 0 when refused.
  uint64_t UnlockSurfaceRows(int32_t handle, const HRect& rect, const HDirtyRow* rows);
  bool ClearSurface(int32_t handle, const HRect* rect);
  // Reads the composed frame (the back buffer), or with lowerLayersOnly the
  // first two layers composed alone.
  bool CaptureScreen(bool lowerLayersOnly, uint32_t* dst, int32_t dstPitch, const HRect* rect);
  // Composes every layer of the area as it stands now, so that what was
  // drawn since the last present is in it (the back buffer waits for the
  // next present).
  bool ComposeScreen(uint32_t* dst, int32_t dstPitch, const HRect* rect);

  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }
  int32_t GetIndex() const { return m_index; }
  bool IsChanged() const { return m_changed.load() != 0; }
  void SetChanged() { m_changed.store(1); }
  HPresenter* GetPresenter() const { return m_presenter; }
  const uint32_t* BackBuffer() const { return m_backBuffer.get(); }

 private:
  int32_t CreateSurface(std::unique_ptr<HDisplaySurface> surface, bool withKey, uint32_t keyColour);
  void RebuildLayerSurfaces();
  // Composes the layers firstLayer..lastLayer, bottom to top, into target
  // (device-sized) over the rectangles, each pixel once however they overlap.
  // rows, when not null, holds for each rectangle null or what changed in
  // each device row (only those stretches of its rows are composed).
  void ComposeInto(uint32_t* target, const HRect* rects, const HDirtyRow* const* rows, int32_t count,
                   int32_t firstLayer, int32_t lastLayer);
  // The area composed from the layers up to lastLayer into dst; under the
  // render lock.
  bool ComposeArea(const HRect& r, int32_t lastLayer, uint32_t* dst, int32_t dstPitch);
  // The back buffer is written only under this guard (the presenter's frame
  // lock: it shows the buffer in place); empty without a presenter.
  std::unique_lock<std::mutex> LockBackBuffer();
  // Hands the back buffer to the presenter and lets the guard go; the caller
  // holds the render lock.
  // `changed`: the part of the back buffer written since the last present
  // (null: all of it).
  void PresentBackBuffer(std::unique_lock<std::mutex>& backBuffer, const HRect* changed);
  int32_t Restore();

  HDisplaySurface* m_frameSurface = nullptr;
  int32_t m_lastResult = DISPLAY_OK;
  HZeroedPixels m_backBuffer;
  bool m_backBufferZero = true;
  HPresenter* m_presenter = nullptr;
  HDisplaySurface* m_slots[MAX_SURFACES_PER_DEVICE] = {};
  HDisplaySurface* m_layerSurfaces[MAX_SURFACES_PER_DEVICE] = {};
  int32_t m_freeList[MAX_SURFACES_PER_DEVICE];
  int32_t m_layerOrder[MAX_SURFACES_PER_DEVICE];
  int32_t m_firstFree;
  int32_t m_surfaceCount = 0;
  int32_t m_layerCount = 0;
  int32_t m_handleBase, m_handleEnd;
  std::atomic<int32_t> m_changed{0};
  HRect m_dirtyList[MAX_SURFACES_PER_DEVICE + 1];
  std::vector<HDirtyRow> m_dirtyRows[MAX_SURFACES_PER_DEVICE + 1];  // each list entry's rows
  int32_t m_dirtyCount = 0;
  bool m_released = false;
  int32_t m_width = 0, m_height = 0;
  HRect m_destRect, m_srcRect;
  HSpinLock m_presentLock;
  HSpinLock m_renderLock;
  bool m_windowed = true;
  int32_t m_index;
  bool m_inited = false;
};

namespace HDisplayDeviceManager {
// Makes device objects up to deviceNeeded (1..4); the number of displays
// found (at least 1: the host always has one, real or not).
int32_t EnumDisplayDevices(int32_t deviceNeeded);
HDisplayDevice* GetDisplayDevice(int32_t index);
HDisplayDevice* GetDisplayDeviceOfHandle(int32_t handle);
void CloseAllDisplayDevices();
int32_t DevicesOpened();
}  // namespace HDisplayDeviceManager

inline HDisplayDevice* GetDisplayDevice(int32_t index) { return HDisplayDeviceManager::GetDisplayDevice(index); }
