#pragma once
// Image areas the 2-D thread draws into: one of its own, or the screen's
// main layer.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "zivudid/application/UltraSys/Image/HScreenImageTarget.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgDisplayRenderer.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"

// Counts the pictures drawn into a target; a test waits for the pictures it
// wants. A safety net of 30 s only: the waits end as soon as they are there.
class PictureCount {
 public:
  void Drawn() {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      ++m_pictures;
    }
    m_drawn.notify_all();
  }
  int64_t Count() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_pictures;
  }
  // Waits until total pictures were drawn; false when they did not come.
  bool WaitUntil(int64_t total) {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_drawn.wait_for(lock, std::chrono::milliseconds(30000), [&] { return m_pictures >= total; });
  }
  // Waits for n more pictures.
  bool Wait(int32_t n) { return WaitUntil(Count() + n); }

 private:
  std::mutex m_lock;
  std::condition_variable m_drawn;
  int64_t m_pictures = 0;
};

// The image area alone, in a buffer of its own.
class ImageArea : public HImgDisplayTarget {
 public:
  int32_t Width() const override { return DSC_WIDTH; }
  int32_t Height() const override { return DSC_HEIGHT; }
  uint32_t* Lock(const HViewRect& rect, int32_t* pitch) override {
    m_lock.lock();
    *pitch = DSC_WIDTH;
    return m_pixels.data() + static_cast<size_t>(rect.top) * DSC_WIDTH + rect.left;
  }
  void Unlock(const HViewRect&) override {
    m_lock.unlock();
    m_count.Drawn();
  }
  // Waits for n more pictures and answers the last one (empty when they did
  // not come).
  std::vector<uint32_t> Next(int32_t n) {
    if (!m_count.Wait(n)) return {};
    std::lock_guard<std::mutex> lock(m_lock);
    return m_pixels;
  }
  // The pixels as they are now.
  std::vector<uint32_t> Pixels() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_pixels;
  }

 private:
  std::mutex m_lock;
  PictureCount m_count;
  std::vector<uint32_t> m_pixels = std::vector<uint32_t>(DSC_PIXELS, 0);
};

// The image area on the screen's main layer (display device 0, started by
// the test), where the time-line strips draw as well.
class ScreenArea : public HScreenImageTarget {
 public:
  void Unlock(const HViewRect& rect) override {
    HScreenImageTarget::Unlock(rect);
    m_count.Drawn();
  }
  // A live picture is handed back row by row.
  uint64_t UnlockRows(const HViewRect& rect, const int32_t* left, const int32_t* right) override {
    const uint64_t writes = HScreenImageTarget::UnlockRows(rect, left, right);
    m_count.Drawn();
    return writes;
  }
  PictureCount& Pictures() { return m_count; }
  // The main layer as it stands, whole.
  static std::vector<uint32_t> Layer() {
    HDisplayDevice* d = GetDisplayDevice(0);
    std::vector<uint32_t> pixels(static_cast<size_t>(d->GetWidth()) * d->GetHeight(), 0);
    d->ReadSurface(MainLayerHandle(), pixels.data(), d->GetWidth(), nullptr);
    return pixels;
  }
  // A whole screen's layer's pixels inside rect, row by row.
  template <class Rect>
  static std::vector<uint32_t> Cut(const std::vector<uint32_t>& layer, const Rect& rect) {
    const int32_t width = GetDisplayDevice(0)->GetWidth();
    std::vector<uint32_t> out;
    for (int32_t y = rect.top; y < rect.bottom; ++y)
      for (int32_t x = rect.left; x < rect.right; ++x) out.push_back(layer[static_cast<size_t>(y) * width + x]);
    return out;
  }
  // The main layer's pixels inside rect, row by row.
  static std::vector<uint32_t> Pixels(const HViewRect& rect) { return Cut(Layer(), rect); }
  // What the user interface draws over the picture (frame device 0), whole.
  static std::vector<uint32_t> UiLayer() {
    HDisplayDevice* d = GetDisplayDevice(0);
    std::vector<uint32_t> frame(static_cast<size_t>(d->GetWidth()) * d->GetHeight(), 0);
    HFrameDevice* device = GetFrameDeviceRegistry().Get(0);
    if (device) device->ReadBlockEx(0, 0, d->GetWidth(), d->GetHeight(), frame.data(), d->GetWidth());
    return frame;
  }

 private:
  PictureCount m_count;
};
