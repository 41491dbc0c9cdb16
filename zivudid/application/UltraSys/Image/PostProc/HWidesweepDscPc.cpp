#include "zivudid/application/UltraSys/Image/PostProc/HWidesweepDscPc.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "zivudid/application/UltraSys/Image/PostProc/HImgPostProcAlgm.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"

namespace {

constexpr int32_t kAreas = 8;

// The record of the B image the capture reads (area 0 when no active area
// shows it) and its area, with its enhancement values as they are now.
HBeImgRecord* CurrentRecord(std::array<uint8_t, ENH_BLOCK_BYTES>& block, int32_t& area) {
  const int32_t image = HBaseImgParam::GetInstance()->GetCurBcSn();
  HBeImgParam* engine = HBeImgParam::GetInstance();
  HBeImgParamLock lock(engine);
  HBeImgRecord* found = nullptr;
  for (area = 0; area < kAreas; ++area) {
    HBeImgRecord* r = engine->GetRecord(area);
    if (r && r->active && r->imageId == image) {
      found = r;
      break;
    }
  }
  if (!found) found = engine->GetRecord(area = 0);
  if (found) block = found->enhanceBlock;
  return found;
}

}  // namespace

HWidesweepDscPc::HWidesweepDscPc()
    : m_acquired(kFrameBytes, 0), m_enhanced(kFrameBytes, 0), m_picture(DSC_PIXELS, 0) {}

HWidesweepDscPc::HWidesweepDscPc(const HBEnhanceEntries& entries)
    : m_enhancer(entries), m_acquired(kFrameBytes, 0), m_enhanced(kFrameBytes, 0), m_picture(DSC_PIXELS, 0) {}

void HWidesweepDscPc::Convert(uint8_t* image, const uint8_t* lines) {
  const AuxImaging::HAuxImagePara& p = AuxImaging::HAuxImagePara::Instance();
  const int32_t w = p.View(0).width, h = p.View(0).height;
  // More lines or samples than the post-processing lays out are not read.
  const int32_t n = std::min(p.m_LineCount, DSC_MAX_LINES), dots = p.m_DotPerLine;
  const int32_t s = std::min(dots, DSC_LINE_PITCH);
  if (!image || !lines || n <= 0 || s <= 0 || w <= 0 || h <= 0) return;
  std::array<uint8_t, ENH_BLOCK_BYTES> block{};
  int32_t area = 0;
  HBeImgRecord* R = CurrentRecord(block, area);
  if (!R) return;
  // The lines 512 bytes apart, and nothing of an earlier frame's beyond
  // them: the table's last samples read one past a line's end.
  // A line's header (its number and the frame counter) stands where its
  // first samples would: those take the first sample after it, as a
  // counter that moves from frame to frame is no tissue to stitch by.
  const int32_t lead = p.ScanArea().set ? std::clamp(p.ScanArea().lineLead, 0, s - 1) : 0;
  std::fill(m_acquired.begin(), m_acquired.end(), uint8_t{0});
  for (int32_t l = 0; l < n; ++l) {
    uint8_t* line = m_acquired.data() + static_cast<size_t>(l) * DSC_LINE_PITCH;
    std::memcpy(line, lines + static_cast<size_t>(l) * dots, static_cast<size_t>(s));
    std::fill(line, line + lead, line[lead]);
  }
  m_enhanced = m_acquired;
  m_enhancer.EnhanceFrame(m_enhanced.data(), m_acquired.data(), n, 0, s - 1, DSC_LINE_PITCH, block.data());
  // The B lines only: the capture holds no colour lines behind them.
  m_dsc.ScanConvertB(m_picture.data(), m_enhanced.data(), R);
  // The frame is the picture as the B view shows it, pixel for pixel: the
  // capture's region and the scan's box are in the view's coordinates.
  const HZoomRect shown = ZoomRectangle(ZoomInputOf(*R, false));
  const int32_t zl = std::clamp(shown.left, 0, DSC_WIDTH), zt = std::clamp(shown.top, 0, DSC_HEIGHT);
  const int32_t zw = std::clamp(shown.right, zl, DSC_WIDTH) - zl, zh = std::clamp(shown.bottom, zt, DSC_HEIGHT) - zt;
  if (zw <= 0 || zh <= 0) {
    std::fill(image, image + static_cast<size_t>(w) * h, uint8_t{0});
    return;
  }
  m_columns.resize(static_cast<size_t>(w));
  for (int32_t x = 0; x < w; ++x)
    m_columns[static_cast<size_t>(x)] = zl + static_cast<int32_t>(static_cast<int64_t>(x) * zw / w);
  for (int32_t y = 0; y < h; ++y) {
    const int32_t from = zt + static_cast<int32_t>(static_cast<int64_t>(y) * zh / h);
    const uint8_t* source = m_picture.data() + static_cast<size_t>(from) * DSC_WIDTH;
    uint8_t* row = image + static_cast<size_t>(y) * w;
    for (int32_t x = 0; x < w; ++x) row[x] = static_cast<uint8_t>(source[m_columns[static_cast<size_t>(x)]] >> 1);
  }
}
