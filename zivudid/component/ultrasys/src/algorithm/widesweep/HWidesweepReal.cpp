#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWidesweepReal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace AuxImaging {

void HWidesweepDscPc::Convert(uint8_t* image, const uint8_t* lines) {
  const HAuxImagePara& p = HAuxImagePara::Instance();
  const int32_t w = p.View(0).width, h = p.View(0).height;
  const int32_t n = p.m_LineCount, dots = p.m_DotPerLine;
  const int32_t samples = std::clamp(m_samples, 1, dots);
  if (!image || !lines || n <= 0 || dots <= 0) return;
  for (int32_t y = 0; y < h; ++y) {
    const auto s = static_cast<int32_t>(static_cast<int64_t>(y) * samples / h);
    uint8_t* row = image + static_cast<size_t>(y) * w;
    for (int32_t x = 0; x < w; ++x) {
      const auto line = static_cast<int32_t>(static_cast<int64_t>(x) * n / w);
      // Gray levels take the picture's lower half: the codes above are colour's.
      row[x] = static_cast<uint8_t>(lines[static_cast<size_t>(line) * dots + s] >> 1);
    }
  }
}

void HWidesweepReal::Init(HWideCapBuf* capture) {
  m_capture = capture;
  const HAuxImagePara& p = HAuxImagePara::Instance();
  m_roiW = p.RoiWidth();
  m_roiH = p.RoiHeight();
  m_cache = std::make_unique<HMemoryBolck>(m_roiW * m_roiH, kBlocks, capture);
  // The sweep takes the frames that come after its start, not those the
  // cine held from before.
  m_next = capture ? capture->GetFirstFrame() + capture->GetFrameCount() : 0;
  m_origin = m_next;
  m_stitched = 0;
  m_width = m_height = 0;
  m_lastAt = 0;
  m_panorama.clear();
}

void HWidesweepReal::Paste(const uint8_t* block, int32_t at) {
  const int32_t width = at + m_roiW;
  if (width > kMaxPanoramaWidth) return;
  if (width > m_width) {
    std::vector<uint8_t> wider(static_cast<size_t>(width) * m_roiH, 0);
    for (int32_t r = 0; r < m_height; ++r)
      std::memcpy(wider.data() + static_cast<size_t>(r) * width, m_panorama.data() + static_cast<size_t>(r) * m_width,
                  static_cast<size_t>(m_width));
    m_panorama.swap(wider);
    m_width = width;
    m_height = m_roiH;
  }
  for (int32_t r = 0; r < m_roiH; ++r)
    std::memcpy(m_panorama.data() + static_cast<size_t>(r) * m_width + at, block + static_cast<size_t>(r) * m_roiW,
                static_cast<size_t>(m_roiW));
  m_lastAt = at;
}

bool HWidesweepReal::Step() {
  if (!m_capture || !m_cache) return false;
  const int32_t first = m_capture->GetFirstFrame(), end = first + m_capture->GetFrameCount();
  // Frames the cine let go before they were taken are gone.
  m_next = std::max(m_next, first);
  bool any = false;
  for (; m_next < end; ++m_next) {
    const auto* block = static_cast<const uint8_t*>(m_cache->GetBlock(m_next % kBlocks, m_next));
    if (!block) continue;
    // A frame's place is its number since the sweep began: frames lost on
    // the way leave their strip as it was rather than shift the rest.
    const int64_t at = static_cast<int64_t>(m_next - m_origin) * m_step;
    if (at + m_roiW > kMaxPanoramaWidth) break;
    Paste(block, static_cast<int32_t>(at));
    ++m_stitched;
    any = true;
  }
  return any;
}

void HWidesweepReal::GetResult(bool realTime, float scale) {
  HAuxImagePara& p = HAuxImagePara::Instance();
  if (m_panorama.empty()) return;
  if (!realTime) {
    p.SetImage(m_panorama.data(), m_width, m_height);
    p.SetZoom(p.FitZoom(0), 0);
    p.Pan(0, 0);
    return;
  }
  // The newest part: as much as view 0 shows, ending at the panorama's
  // right edge.
  const int32_t shown = static_cast<int32_t>(std::trunc(p.View(0).width / static_cast<double>(scale)));
  const int32_t offX = std::max(0, m_width - shown);
  p.SetImageWindow(m_panorama.data(), m_width, m_height, offX, 0, scale);
  const int32_t left = m_lastAt - offX, right = left + m_roiW - 1, bottom = m_roiH - 1;
  p.m_Corner[0] = {left, 0};
  p.m_Corner[1] = {right, 0};
  p.m_Corner[2] = {left, bottom};
  p.m_Corner[3] = {right, bottom};
  p.SetStatus(1);
  p.SetZoom(scale, 0);
  p.Pan(0, 0);
}

}  // namespace AuxImaging
