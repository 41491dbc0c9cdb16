/*
 * Turns M lines, taken one at a time from a buffer of 500, into columns of display pixels.
 * LineToColumn first picks up the current line length, grey map and colour record, then resamples
 * the line to the area's height and maps the result to pixels. The resampling tables are built
 * only when needed: m_rows holds the height they fit, and setting it to 0 forces a rebuild at the
 * next line that has to be resampled.
 */
#include "zivudid/application/UltraSys/Image/Algm/HMImgAlgm.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/tools/HImgTools.h"

HMImgAlgm::HMImgAlgm() : m_storage(static_cast<size_t>(kLines) * kLineBytes) {
  for (int32_t i = 0; i < kLines; ++i) std::memset(m_storage.data() + static_cast<size_t>(i) * kLineBytes, 0, kHeaderBytes);
  m_lineSource.Attach(m_storage.data(), static_cast<int32_t>(m_storage.size()), kLineBytes);
  // A grey ramp until a record brings its own map: entry 128 is 0x808080. Both copies start equal,
  // so a record holding this same ramp counts as unchanged.
  for (int32_t i = 0; i < 256; ++i) m_display.map[i] = m_recordMap[i] = static_cast<uint32_t>(i * 0x010101);
}

// The line source belongs to the base and outlives m_storage, so it has to let go of the buffer
// first.
HMImgAlgm::~HMImgAlgm() { m_lineSource.Attach(nullptr, 0, 0); }

void HMImgAlgm::Start(int32_t speedDiv) {
  m_speedDiv = speedDiv;
  ResetLineSource();
  HFeImgParam::GetInstance().m_M.LineUpCount = 0;
  m_sweepColumn = 0;
}

bool HMImgAlgm::TakeLine(uint8_t* destination, int32_t) {
  m_lineSource.Lock();
  const bool got = m_lineSource.Read(destination, 1);
  m_lineSource.Unlock();
  if (got) HFeImgParam::GetInstance().m_M.LineUpCount = 0;
  return got;
}

void HMImgAlgm::BuildResampleTables(int32_t rows, int32_t) {
  // The three tables hold kMaxRows entries, so a taller area gets tables for its first 600 rows
  // only.
  m_rows = std::clamp(rows, 0, kMaxRows);
  const int32_t length = std::clamp(m_display.lineLength, 1, kSamples);
  HImgTools::PositionTable(m_fraction, m_index, static_cast<float>(length), m_rows);
  // Weights are kept in 1024ths for integer blending: a fraction of 0.25 becomes 256.
  for (int32_t i = 0; i < m_rows; ++i) m_fixed[i] = static_cast<int32_t>(std::nearbyint(m_fraction[i] * 1024.0f));
}

void HMImgAlgm::FollowLineLength() {
  const int32_t n = HFeImgParam::GetInstance().m_M.DisplayDotCount.load();
  if (n <= 0 || n == m_followedLength) return;
  // The raw count is remembered, not the clamped one: a count of 600 gives a length of 512 once
  // and does not force new tables at every line.
  m_followedLength = n;
  m_display.lineLength = std::min(n, kSamples);
  // The rows now take their samples from a different stretch of the line.
  m_rows = 0;
}

void HMImgAlgm::FollowRecordMap(int32_t area) {
  HBeImgParam* block = HBeImgParam::GetInstance();
  HBeImgParamLock lock(block);
  const HRealMImgBePara* record = HBeImgParam::GetMPara(area);
  // The comparison is with the last map taken from a record, not with the one on display, which
  // SetDisplay may have replaced.
  if (!record || std::equal(m_recordMap, m_recordMap + 256, record->ColorMap)) return;
  std::copy_n(record->ColorMap, 256, m_recordMap);
  std::copy_n(record->ColorMap, 256, m_display.map);
}

void HMImgAlgm::FollowColourRecord(int32_t area) {
  HBeImgParam* block = HBeImgParam::GetInstance();
  HBeImgParamLock lock(block);
  const HRealCMImgBePara* record = HBeImgParam::GetCmPara(area);
  // Without a record colour goes off; the old colour bar stays but is not read.
  m_display.colourOn = record && record->m_bMDisplay && record->ColorRenderingMode == 0;
  if (!m_display.colourOn) return;
  // Four bytes an entry, least significant first.
  for (int32_t i = 0; i < 256; ++i) {
    const uint8_t* e = record->ColorMap + 4 * i;
    m_display.colourBar[i] = static_cast<uint32_t>(e[0]) | static_cast<uint32_t>(e[1]) << 8 |
                             static_cast<uint32_t>(e[2]) << 16 | static_cast<uint32_t>(e[3]) << 24;
  }
}

bool HMImgAlgm::LineToColumn(const uint8_t* line, const HImgRect& rect, int32_t area) {
  FollowLineLength();
  FollowRecordMap(area);
  FollowColourRecord(area);
  // The height is limited to 512, the size of the local sample buffer.
  const int32_t h = std::clamp(rect.bottom - rect.top, 0, kSamples);
  std::fill_n(m_column, h, 0u);
  const uint8_t* s = line + kHeaderBytes;
  const int32_t length = std::clamp(m_display.lineLength, 1, kSamples);
  uint8_t out[kSamples];
  if (length == h) {
    std::memcpy(out, s, static_cast<size_t>(h));
  } else {
    if (h != m_rows) BuildResampleTables(h, 0);
    for (int32_t i = 0; i < h; ++i) {
      // The second sample is kept inside the line's 512 samples.
      const int32_t a = m_index[i], b = std::min(a + 1, kSamples - 1);
      // Flow codes must not be blended: halfway between echo 100 and flow 200 lies 150, a
      // different flow code.
      if (m_display.colourOn && (s[a] >= 128 || s[b] >= 128)) {
        out[i] = m_fixed[i] < 512 ? s[a] : s[b];
        continue;
      }
      // The two weights add up to 1024: samples 100 and 200 with weight 256 give (76800 + 51200) /
      // 1024 = 125.
      const int32_t sum = s[a] * (1024 - m_fixed[i]) + s[b] * m_fixed[i];
      out[i] = static_cast<uint8_t>(sum < 0 ? 0 : sum > 262143 ? 255 : sum / 1024);
    }
  }
  if (m_display.colourOn) {
    for (int32_t i = 0; i < h; ++i)
      m_column[i] = out[i] >= 128 ? m_display.colourBar[out[i]] : m_display.map[out[i] * 2];
  } else if (m_display.mapOn) {
    for (int32_t i = 0; i < h; ++i) m_column[i] = m_display.map[out[i]];
  }
  return true;
}

void HMImgAlgm::Restart(int32_t area) {
  ClearStrip();
  ClearAreaStore(HBaseImgParam::GetMScreenImg(area));
}

void HMImgAlgm::ResetArea(int32_t area) {
  ClearStrip();
  const HImgRect r = HBaseImgParam::GetMRect(area);
  // Built ahead for the area's height, so the next line of that height can use the tables unless
  // the line length changes first.
  BuildResampleTables(r.bottom - r.top, area);
  ClearAreaStore(HBaseImgParam::GetMScreenImg(area));
}

void HMImgAlgm::WriteToStore(HRealCinePartition* memory, int32_t position, int32_t length, int32_t area) {
  NoteInAreaStore(HBaseImgParam::GetMScreenImg(area), memory, position, length);
}

int32_t HMImgAlgm::GetLinesPerBlock() const { return HFeImgParam::GetInstance().m_M.ReadLineCount; }
