#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWidesweepReal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

namespace {
// Bands of rows summed into column profiles: enough that a layer lying
// across one band still leaves others to tell the shift by.
constexpr int32_t kRegistrationBands = 8;

void ColumnProfiles(const uint8_t* region, int32_t w, int32_t h, int32_t bands, std::vector<int32_t>& out) {
  out.assign(static_cast<size_t>(bands) * static_cast<size_t>(w), 0);
  for (int32_t y = 0; y < h; ++y) {
    int32_t* row = out.data() + static_cast<size_t>(y * bands / h) * static_cast<size_t>(w);
    const uint8_t* in = region + static_cast<size_t>(y) * static_cast<size_t>(w);
    for (int32_t x = 0; x < w; ++x) row[x] += in[x];
  }
}
}  // namespace

int32_t RegisterSweepShift(const uint8_t* prev, const uint8_t* next, int32_t w, int32_t h, int32_t maxShift,
                           int32_t hint, bool* sure) {
  if (sure) *sure = false;
  if (!prev || !next || w <= 1 || h <= 0) return 0;
  maxShift = std::clamp(maxShift, 0, w - 1);
  const int32_t bands = std::min(kRegistrationBands, h);
  std::vector<int32_t> before, after;
  ColumnProfiles(prev, w, h, bands, before);
  ColumnProfiles(next, w, h, bands, after);
  std::vector<double> means(static_cast<size_t>(maxShift) + 1);
  int32_t best = 0;
  int64_t bestSum = -1, bestOverlap = 1;
  for (int32_t s = 0; s <= maxShift; ++s) {
    const int32_t overlap = w - s;
    int64_t sum = 0;
    for (int32_t b = 0; b < bands; ++b) {
      const int32_t* p = before.data() + static_cast<size_t>(b) * static_cast<size_t>(w) + s;
      const int32_t* n = after.data() + static_cast<size_t>(b) * static_cast<size_t>(w);
      for (int32_t x = 0; x < overlap; ++x) sum += std::abs(p[x] - n[x]);
    }
    means[static_cast<size_t>(s)] = static_cast<double>(sum) / overlap;
    // Means compared without rounding: sum / overlap against the best's.
    const int64_t lhs = sum * bestOverlap, rhs = bestSum * overlap;
    if (bestSum < 0 || lhs < rhs || (lhs == rhs && std::abs(s - hint) < std::abs(best - hint))) {
      best = s;
      bestSum = sum;
      bestOverlap = overlap;
    }
  }
  if (sure && maxShift >= 2) {
    const double bestMean = means[static_cast<size_t>(best)];
    auto middle = means.begin() + static_cast<std::ptrdiff_t>(means.size() / 2);
    std::nth_element(means.begin(), middle, means.end());
    *sure = bestMean < 0.5 * *middle;
  }
  return best;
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
  m_stitched = 0;
  m_lastShift = 0;
  m_state = kFollowing;
  m_width = m_height = 0;
  m_lastAt = 0;
  m_panorama.clear();
  m_previous.clear();
  m_placements.clear();
  m_frames.clear();
}

void HWidesweepReal::Release() {
  m_cache.reset();
  m_capture = nullptr;
  m_previous.clear();
  m_previous.shrink_to_fit();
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
  // Frames the cine let go before they were taken are gone; the next one
  // is still found against the last one stitched.
  m_next = std::max(m_next, first);
  const size_t bytes = static_cast<size_t>(m_roiW) * static_cast<size_t>(m_roiH);
  bool any = false;
  for (; m_next < end; ++m_next) {
    const auto* block = static_cast<const uint8_t*>(m_cache->GetBlock(m_next % kBlocks, m_next));
    if (!block) continue;
    int32_t at = 0, shift = 0;
    if (!m_placements.empty()) {
      // At most half a region a frame, so that what is compared always
      // overlaps by half.
      bool sure = false;
      shift = RegisterSweepShift(m_previous.data(), block, m_roiW, m_roiH, m_roiW / 2, m_lastShift, &sure);
      if (!sure) {
        // A frame that fits nowhere is left out; the next is found
        // against the last one that did, once the hand slows down.
        m_state = kLost;
        any = true;
        continue;
      }
      m_state = shift == 0 ? kHeld : kFollowing;
      at = m_placements.back() + shift;
    }
    if (static_cast<int64_t>(at) + m_roiW > kMaxPanoramaWidth) {
      // Full: the rest of the sweep has nowhere to go.
      m_next = end;
      break;
    }
    Paste(block, at);
    m_previous.assign(block, block + bytes);
    m_placements.push_back(at);
    m_frames.push_back(m_next);
    m_lastShift = shift;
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
  p.SetStatus(m_state);
  p.SetZoom(scale, 0);
  p.Pan(0, 0);
}

}  // namespace AuxImaging
