/*
 * Keeps a running byte sum of the newest resampled frame of each angle. Run takes the angle's
 * previous share out of the sum, resamples the new frame over it and adds the result, so
 * m_resampled must hold exactly what the sum contains for each angle marked in m_inSum. A change
 * of settings, area or table stamps empties everything first.
 */
#include "zivudid/application/UltraSys/Image/Algm/HSpatialCompounder.h"

#include <algorithm>
#include <cstring>

#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"

namespace {
constexpr size_t kGrid = static_cast<size_t>(HSpatialCompounder::kRows) * HSpatialCompounder::kCols;
}  // namespace

HSpatialCompounder::HSpatialCompounder() : m_sum(kGrid, 0) {
  for (auto& r : m_resampled) r.assign(kGrid, 0);
}

HSpatialCompounder::Cache HSpatialCompounder::Current(const HBSpatCompPara& p, int32_t area) const {
  Cache c;
  c.area = area;
  c.para = p;
  HBeImgParam* engine = HBeImgParam::GetInstance();
  HBeImgParamLock lock(engine);
  for (int32_t k = 0; k < kMaxAngles; ++k) c.stamps[static_cast<size_t>(k)] = engine->GetSpatCompTableStamp(area, k);
  return c;
}

bool HSpatialCompounder::WillRestart(const HBSpatCompPara& para, int32_t area) const {
  return !(Current(para, area) == m_cache);
}

void HSpatialCompounder::Clear() {
  for (auto& r : m_resampled) std::fill(r.begin(), r.end(), 0);
  std::fill(m_sum.begin(), m_sum.end(), 0);
  m_inSum.fill(false);
}

void HSpatialCompounder::Resample(const SpatCoefEntry* table, int32_t angle, const uint8_t* F, int32_t rows,
                                  int32_t cols) {
  uint8_t* out = m_resampled[static_cast<size_t>(angle)].data();
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < cols; ++c) {
      // The table always has 512 entries a row, while frame and output are packed at cols: with
      // 400 columns, row 1 starts at entry 512 but at byte 400.
      const SpatCoefEntry& e = table[static_cast<size_t>(r * kCols + c)];
      // The tables come from the area's geometry, which may be another
      // frame's than this one's: a source outside the frame adds nothing.
      if (e.line < 0 || e.line >= rows - 1 || e.sample < 0 || e.sample >= cols - 1) {
        out[r * cols + c] = 0;
        continue;
      }
      const uint8_t* f = F + e.line * cols + e.sample;
      // Weights are in 4096ths and the fraction is cut off: weights totalling 1365 over four
      // pixels of 90 give 122850 >> 12 = 29.
      const int32_t v = e.w00 * f[0] + e.w01 * f[1] + e.w10 * f[cols] + e.w11 * f[cols + 1];
      out[r * cols + c] = static_cast<uint8_t>(v >> 12);
    }
}

bool HSpatialCompounder::Run(uint8_t* frame, int32_t angle, int32_t counter, const HBSpatCompPara& para,
                             int32_t area) {
  const int32_t N = para.m_nScanAngleNum;
  const int32_t rows = para.m_LineCount, cols = para.m_DotPerLine;
  // Sizes past the tables, or an angle outside them, leave the frame alone.
  if (!frame || N < 1 || N > kMaxAngles || angle < 0 || angle >= N || rows < 2 || rows > kRows || cols < 2 ||
      cols > kCols || para.m_BeforeLineCount > rows)
    return false;
  if (WillRestart(para, area)) {
    m_cache = Current(para, area);
    Clear();
  }
  if (counter == 0) Clear();
  const size_t bytes = static_cast<size_t>(rows) * static_cast<size_t>(cols);
  uint8_t* mine = m_resampled[static_cast<size_t>(angle)].data();
  uint8_t* sum = m_sum.data();
  bool& held = m_inSum[static_cast<size_t>(angle)];
  {
    HBeImgParam* engine = HBeImgParam::GetInstance();
    HBeImgParamLock lock(engine);
    const SpatCoefEntry* table = engine->GetSpatCompTable(area, angle);
    // Leaving here keeps the angle's old share and its mark, so sum and buffer still agree.
    if (!table) return false;
    // This must come before Resample overwrites the old share. Bytes wrap modulo 256, so the order
    // of subtracting and adding does no harm: 10 - 20 + 30 passes through 246 and ends at 20.
    if (held)
      for (size_t i = 0; i < bytes; ++i) sum[i] = static_cast<uint8_t>(sum[i] - mine[i]);
    Resample(table, angle, frame, rows, cols);
  }
  for (size_t i = 0; i < bytes; ++i) sum[i] = static_cast<uint8_t>(sum[i] + mine[i]);
  held = true;
  // Both conditions are needed: the counter holds back the first N frames, and the marks cover a
  // sum restarted later, when the counter is already high. Until then the caller's frame stays
  // unchanged.
  if (counter < N || !std::all_of(m_inSum.begin(), m_inSum.begin() + N, [](bool in) { return in; })) return false;
  std::memcpy(frame, sum, bytes);
  return true;
}
