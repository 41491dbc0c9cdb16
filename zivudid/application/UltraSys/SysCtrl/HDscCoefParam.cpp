/*
 * Holds one parameter record per image area in a shared instance, and converts line and sample
 * positions using those records. The conversions store nothing, so converted values go stale when
 * a record changes.
 */
#include "zivudid/application/UltraSys/SysCtrl/HDscCoefParam.h"

#include <cmath>

HDscCoefParam* HDscCoefParam::GetInstance() {
  static HDscCoefParam instance;
  return &instance;
}

void HDscCoefParam::Reset() {
  m_areas.fill(DscAreaParam{});
  m_reportedScale = 1.0f;
}

DscAreaParam& HDscCoefParam::Area(int32_t area) {
  if (area < 0 || area >= kAreas) {
    // Wiped on every stray call, so values written under a bad id do not survive to the next one.
    m_scratch = DscAreaParam{};
    return m_scratch;
  }
  return m_areas[static_cast<size_t>(area)];
}

void HDscCoefParam::SetScale(int32_t area, float scale) {
  Area(area).m_Scale = scale;
  if (area == 0) m_reportedScale = scale;
}

namespace {
// Each conversion divides by one of these two differences; when either is not positive, lines pass
// through unchanged.
bool FrameIsBox(const DscAreaParam& p) { return p.m_BFrameLines[1] > p.m_BFrameLines[0] && p.m_BLineCount > 1; }
}  // namespace

float FaceLineToFrameLine(const DscAreaParam& p, float line) {
  if (!FrameIsBox(p)) return line;
  const float frame = (line - p.m_BFrameLines[0]) * static_cast<float>(p.m_BLineCount - 1) /
                      (p.m_BFrameLines[1] - p.m_BFrameLines[0]);
  // The box's own edges are the frame's first and last line, not a hair
  // inside or outside them.
  const float whole = std::round(frame);
  return std::fabs(frame - whole) < 1e-3f ? whole : frame;
}

float FrameLineToFaceLine(const DscAreaParam& p, float line) {
  if (!FrameIsBox(p)) return line;
  return p.m_BFrameLines[0] + line * (p.m_BFrameLines[1] - p.m_BFrameLines[0]) / static_cast<float>(p.m_BLineCount - 1);
}

void DisplayBoxToColourScan(int32_t imgIndex, float mmPerPoint, float& firstLine, float& lastLine, int32_t& nearSample,
                            int32_t& farSample) {
  const DscAreaParam& a = HDscCoefParam::GetInstance()->Area(imgIndex);
  if (a.m_BLineCount > 1 && a.m_CLineCount > 1) {
    // Last line maps to last line: with 256 B and 128 colour lines, 255 becomes 127.
    const float lines = static_cast<float>(a.m_CLineCount - 1) / static_cast<float>(a.m_BLineCount - 1);
    firstLine *= lines;
    lastLine *= lines;
  }
  // Unless both lengths are positive, the samples stay in display points.
  if (mmPerPoint > 0 && a.m_CSampleSpacing > 0) {
    const float samples = mmPerPoint / a.m_CSampleSpacing;
    nearSample = static_cast<int32_t>(std::lround(static_cast<float>(nearSample) * samples));
    farSample = static_cast<int32_t>(std::lround(static_cast<float>(farSample) * samples));
  }
}
