#include "zivudid/application/UltraSys/Image/PostProc/HWidesweepDscPc.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "zivudid/application/UltraSys/SysCtrl/HDscCoefCtrl.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"

namespace {

constexpr int32_t kAreas = 8;

// The record of the B image the capture reads (area 0 when no active area
// shows it), with its enhancement values as they are now.
HBeImgRecord* CurrentRecord(std::array<uint8_t, ENH_BLOCK_BYTES>& block) {
  const int32_t image = HBaseImgParam::GetInstance()->GetCurBcSn();
  HBeImgParam* engine = HBeImgParam::GetInstance();
  HBeImgParamLock lock(engine);
  HBeImgRecord* found = nullptr;
  for (int32_t area = 0; area < kAreas && !found; ++area) {
    HBeImgRecord* r = engine->GetRecord(area);
    if (r && r->active && r->imageId == image) found = r;
  }
  if (!found) found = engine->GetRecord(0);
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
  HBeImgRecord* R = CurrentRecord(block);
  if (!R) return;
  // The lines 512 bytes apart, and nothing of an earlier frame's beyond
  // them: the table's last samples read one past a line's end.
  std::fill(m_acquired.begin(), m_acquired.end(), uint8_t{0});
  for (int32_t l = 0; l < n; ++l)
    std::memcpy(m_acquired.data() + static_cast<size_t>(l) * DSC_LINE_PITCH, lines + static_cast<size_t>(l) * dots,
                static_cast<size_t>(s));
  m_enhanced = m_acquired;
  m_enhancer.EnhanceFrame(m_enhanced.data(), m_acquired.data(), n, 0, s - 1, DSC_LINE_PITCH, block.data());
  // The B lines only: the capture holds no colour lines behind them.
  m_dsc.ScanConvertB(m_picture.data(), m_enhanced.data(), R);
  {
    HDscTableLock tables;
    if (R->bTableStamps[0] == 0 || R->bTableStamps[0] != m_stamp) {
      m_stamp = R->bTableStamps[0];
      m_columns = BLineColumns(R->bTables[0]);
    }
  }
  const int32_t left = m_columns.Valid() ? m_columns.left : 0;
  const int32_t rows = std::min(h, DSC_HEIGHT), columns = std::clamp(DSC_WIDTH - left, 0, w);
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = image + static_cast<size_t>(y) * w;
    int32_t x = 0;
    if (y < rows) {
      const uint8_t* from = m_picture.data() + static_cast<size_t>(y) * DSC_WIDTH + left;
      for (; x < columns; ++x) row[x] = static_cast<uint8_t>(from[x] >> 1);
    }
    std::fill(row + x, row + w, uint8_t{0});
  }
}
