#pragma once
// The image area alone, as the screen's main layer would hold it: the 2-D
// thread draws into it and a test waits for the pictures it wants.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HImgDisplayRenderer.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"

// A safety net of 30 s only: the waits end as soon as their pictures are there.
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
    ++m_pictures;
    m_lock.unlock();
    m_drawn.notify_all();
  }
  // Waits for n more pictures and answers the last one.
  std::vector<uint32_t> Next(int32_t n) {
    std::unique_lock<std::mutex> lock(m_lock);
    const int64_t want = m_pictures + n;
    if (!m_drawn.wait_for(lock, std::chrono::milliseconds(30000), [&] { return m_pictures >= want; })) return {};
    return m_pixels;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_drawn;
  int64_t m_pictures = 0;
  std::vector<uint32_t> m_pixels = std::vector<uint32_t>(DSC_PIXELS, 0);
};

