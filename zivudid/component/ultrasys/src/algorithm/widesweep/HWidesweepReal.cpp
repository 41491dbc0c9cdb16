#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWidesweepReal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace AuxImaging {

void HWidesweepDscLines::Convert(uint8_t* image, const uint8_t* lines) {
  const HAuxImagePara& p = HAuxImagePara::Instance();
  const int32_t w = p.View(0).width, h = p.View(0).height;
  const int32_t n = p.m_LineCount, dots = p.m_DotPerLine;
  if (!image || !lines || n <= 0 || dots <= 0) return;
  // Gray levels take the picture's lower half: the codes above are colour's.
  const HAuxImagePara::HScanArea& a = p.ScanArea();
  if (!a.set) {
    const int32_t samples = std::clamp(m_samples, 1, dots);
    for (int32_t y = 0; y < h; ++y) {
      const auto s = static_cast<int32_t>(static_cast<int64_t>(y) * samples / h);
      uint8_t* row = image + static_cast<size_t>(y) * w;
      for (int32_t x = 0; x < w; ++x) {
        const auto line = static_cast<int32_t>(static_cast<int64_t>(x) * n / w);
        row[x] = static_cast<uint8_t>(lines[static_cast<size_t>(line) * dots + s] >> 1);
      }
    }
    return;
  }
  // The nearest line and sample of each pixel of the scan area; outside it
  // the picture is black, as the B picture's is.
  const double linesPerColumn = (a.lastLine - a.firstLine) / static_cast<double>(a.right - a.left);
  const double samplesPerRow = (a.lastSample - a.firstSample) / static_cast<double>(a.bottom - a.top);
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = image + static_cast<size_t>(y) * w;
    const auto s = static_cast<int32_t>(std::lround(a.firstSample + (y - a.top) * samplesPerRow)) + a.lineLead;
    if (y < a.top || y > a.bottom || s >= dots) {
      std::memset(row, 0, static_cast<size_t>(w));
      continue;
    }
    for (int32_t x = 0; x < w; ++x) {
      const auto line = static_cast<int32_t>(std::lround(a.firstLine + (x - a.left) * linesPerColumn));
      row[x] = x < a.left || x > a.right || line >= n
                   ? 0
                   : static_cast<uint8_t>(lines[static_cast<size_t>(line) * dots + s] >> 1);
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
  m_state = kFollowing;
  m_placements.clear();
  m_frames.clear();
  m_origin = 0;
  HWidesweepLibrary& library = HWidesweepLibrary::Instance();
  if (!library.Load() || !library.EnsureInstance()) return;
  // No reference picture is kept here: the stitching starts from the
  // sweep's first frame.
  if (auto initial = library.Get<HSweepInitial>(HWidesweepLibrary::kInitial))
    initial(library.GetHandle(), m_roiW, m_roiH, nullptr, 0, 0, 0.0F, p.View(0).width, p.View(0).height, 1.0F);
}

void HWidesweepReal::Release() {
  m_cache.reset();
  m_capture = nullptr;
  HWidesweepLibrary::Instance().DestroyInstance();
}

bool HWidesweepReal::Step() {
  HWidesweepLibrary& library = HWidesweepLibrary::Instance();
  const auto stitch = library.Get<HSweepStitch>(HWidesweepLibrary::kWidesweep);
  const auto info = library.Get<HSweepGetRealInfo>(HWidesweepLibrary::kGetRealInfo);
  const auto data = library.Get<HSweepGetData>(HWidesweepLibrary::kGetData);
  if (!m_capture || !m_cache || !stitch || library.GetHandle() == 0) return false;
  const int32_t first = m_capture->GetFirstFrame(), end = first + m_capture->GetFrameCount();
  // Frames the cine let go before they were taken are gone; the next one
  // is still found against the last one stitched.
  m_next = std::max(m_next, first);
  bool any = false;
  while (m_next < end) {
    const int32_t frame = m_next;
    const auto* block = static_cast<const uint8_t*>(m_cache->GetBlock(frame % kBlocks, frame));
    if (!block) {
      ++m_next;
      continue;
    }
    const int32_t taken = stitch(library.GetHandle(), &m_next, block, end);
    // The library moves the index on; one that does not would take this
    // frame for ever.
    if (m_next <= frame) m_next = frame + 1;
    any = true;
    int32_t left = 0, top = 0, right = 0, bottom = 0, state = 1;
    if (!info || !info(library.GetHandle(), &left, &top, &right, &bottom, &state)) continue;
    m_state = state;
    if (taken != 1) continue;
    // Kept from the sweep's first frame: a sweep towards -x widens the
    // panorama on its left and moves its columns.
    int32_t width = 0, height = 0, column = 0;
    if (data && data(library.GetHandle(), &width, &height, &column, &m_origin)) {
      m_placements.push_back(left - m_origin);
      m_frames.push_back(frame);
    }
  }
  return any;
}

void HWidesweepReal::GetResult(bool realTime, float scale) {
  HAuxImagePara& p = HAuxImagePara::Instance();
  HWidesweepLibrary& library = HWidesweepLibrary::Instance();
  const auto data = library.Get<HSweepGetData>(HWidesweepLibrary::kGetData);
  int32_t width = 0, height = 0, column = 0;
  const uint8_t* panorama = data ? data(library.GetHandle(), &width, &height, &column, &m_origin) : nullptr;
  if (!panorama || width <= 0 || height <= 0) return;
  if (!realTime) {
    p.SetImage(panorama, width, height);
    if (auto rulers = library.Get<HSweepGetScale>(HWidesweepLibrary::kGetScale)) {
      for (int32_t index = 0; index < 3; ++index) {
        const int16_t *x = nullptr, *y = nullptr;
        const int32_t* value = nullptr;
        int32_t count = 0;
        if (rulers(library.GetHandle(), &x, &y, &value, &count, index) && count > 0 && x && y && value)
          p.SetScale(index, count, x, y, value);
      }
    }
    p.SetZoom(p.FitZoom(0), 0);
    p.Pan(0, 0);
    return;
  }
  // The newest part: as much as view 0 shows, ending with the newest frame
  // (at the panorama's right edge while the probe slides towards +x, at its
  // left edge the other way).
  const int32_t shown = static_cast<int32_t>(std::trunc(p.View(0).width / static_cast<double>(scale)));
  const int32_t offX = std::clamp(column + m_roiW - shown, 0, std::max(0, width - shown));
  p.SetImageWindow(panorama, width, height, offX, 0, scale);
  const int32_t left = column - offX, right = left + m_roiW - 1, bottom = m_roiH - 1;
  p.m_Corner[0] = {left, 0};
  p.m_Corner[1] = {right, 0};
  p.m_Corner[2] = {left, bottom};
  p.m_Corner[3] = {right, bottom};
  p.SetStatus(m_state);
  p.SetZoom(scale, 0);
  p.Pan(0, 0);
}

}  // namespace AuxImaging
