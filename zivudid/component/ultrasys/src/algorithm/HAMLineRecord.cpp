/*
 * Packs the source record of an AM line into little-endian bytes and back, and works out which two
 * B frames, weight and time belong to a line. BuildFramePairs and LineCountForFrames both take
 * their step from FramesPerLine, so records and counts rest on one time base.
 */
#include "zivudid/component/ultrasys/src/algorithm/HAMLineRecord.h"

#include <cstring>

#include "zivudid/peripheral/file/HByteOrder.h"

using namespace HAMLine;

void HAMSourceRecord::Write(uint8_t* record) const {
  uint8_t* p = record + kSourceAt;
  PutLE32(p, time);
  PutLE32(p + 4, static_cast<uint32_t>(frameA));
  PutLE32(p + 8, static_cast<uint32_t>(frameB));
  uint32_t bits = 0;
  std::memcpy(&bits, &weight, 4);
  PutLE32(p + 12, bits);
}

HAMSourceRecord HAMSourceRecord::Read(const uint8_t* record) {
  const uint8_t* p = record + kSourceAt;
  HAMSourceRecord r;
  r.time = GetLE32(p);
  r.frameA = static_cast<int32_t>(GetLE32(p + 4));
  r.frameB = static_cast<int32_t>(GetLE32(p + 8));
  const uint32_t bits = GetLE32(p + 12);
  std::memcpy(&r.weight, &bits, 4);
  return r;
}

float HAMProcessUtil::FramesPerLine() const { return m_frameRate * static_cast<float>(m_period) / 1000.0f; }

int32_t HAMProcessUtil::LineCountForFrames(int32_t frames) const {
  const float s = FramesPerLine();
  if (frames <= 0 || !(s > 0)) return 0;
  // The 0.001 keeps a quotient just under a whole number from losing a line: 3 frames at a step of
  // 0.4 give 2 / 0.4 = 5, so 6 lines.
  return static_cast<int32_t>(static_cast<float>(frames - 1) / s + 0.001f) + 1;
}

int32_t HAMProcessUtil::BuildFramePairs(int32_t f0, int32_t f1, int32_t l0, int32_t l1, const FrameTime& timeOf,
                                        std::vector<HAMSourceRecord>& records) const {
  records.clear();
  // Unsigned, so that a reversed range such as l0 5, l1 4 wraps to 0xFFFFFFFF and is refused.
  const uint32_t span = static_cast<uint32_t>(l1) - static_cast<uint32_t>(l0);
  if (span >= 0x7FFFFFFFu) return 0;
  if (f0 == f1) {
    records.push_back({timeOf(f0), f0, f0, 0.0f});
    return 1;
  }
  if (f1 < f0) return 0;
  const float s = FramesPerLine();
  for (int32_t i = l0; i <= l1; ++i) {
    const float g = s * static_cast<float>(i) + static_cast<float>(f0);
    int32_t a = static_cast<int32_t>(g), b = a + 1;
    if (a >= f1) a = b = f1;
    const float w = g - static_cast<float>(a);
    uint32_t t = 0;
    if (i == l0)
      t = timeOf(a);
    else if (i == l1)
      t = timeOf(b);
    else
      t = static_cast<uint32_t>((1.0f - w) * static_cast<float>(timeOf(a)) + w * static_cast<float>(timeOf(b)));
    if (!records.empty() && t < records.back().time) t = records.back().time;
    records.push_back({t, a, b, w});
  }
  return static_cast<int32_t>(records.size());
}

