/*
 * Holds one locked set of sampling values and passes it to the anatomical M record on request. The
 * setters go through Put or PutPoints, which raise the changed flag only on a real difference.
 * Apply copies the set under the lock, clears the flag and then hands the copy to HBeImgParam,
 * while the getters read under the same lock.
 */
#include "zivudid/component/ultrasys/src/algorithm/HAMSamplingParams.h"

#include <algorithm>
#include <cmath>

#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"

namespace {
constexpr float kPointTolerance = 0.0001f;
}

HAMSamplingParams& HAMSamplingParams::GetInstance() {
  static HAMSamplingParams params;
  return params;
}

// Compares and stores under one hold of the lock, so the flag and the value it speaks of change
// together. The comparison is exact, for floats too.
template <class T>
void HAMSamplingParams::Put(T Values::*field, T value) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_values.*field == value) return;
  m_values.*field = value;
  m_changed = true;
}

void HAMSamplingParams::SetSpeedValue(int32_t value) { Put(&Values::speed, value); }
void HAMSamplingParams::SetSourceImage(int32_t image) { Put(&Values::sourceImage, image); }
void HAMSamplingParams::SetScaleValue(float value) { Put(&Values::scale, value); }
void HAMSamplingParams::SetRangeValues(int32_t first, int32_t last) {
  Put(&Values::rangeFirst, first);
  Put(&Values::rangeLast, last);
}
void HAMSamplingParams::SetFrozenRange(int32_t first, int32_t last) {
  Put(&Values::frozenFirst, first);
  Put(&Values::frozenLast, last);
}
void HAMSamplingParams::SetPointCount(int32_t count) { Put(&Values::pointCount, count); }
void HAMSamplingParams::SetReviewFlag(bool on) { Put(&Values::review, on); }
void HAMSamplingParams::SetLineTiming(float frameRate, int32_t periodMs) {
  SetFrameRate(frameRate);
  SetLinePeriod(periodMs);
}
void HAMSamplingParams::SetFrameRate(float frameRate) { Put(&Values::frameRate, frameRate); }
void HAMSamplingParams::SetLinePeriod(int32_t periodMs) { Put(&Values::linePeriod, periodMs); }

void HAMSamplingParams::PutPoints(Points Values::*field, const Points& points) {
  std::lock_guard<std::mutex> lock(m_lock);
  const Points& held = m_values.*field;
  bool same = true;
  // The comparison is with the stored points, which stay as they are when nothing counts as moved.
  // Small shifts therefore add up until one passes the tolerance, and then the whole set is
  // replaced.
  for (size_t i = 0; i < points.size() && same; ++i)
    same = std::fabs(points[i].line - held[i].line) < kPointTolerance &&
           std::fabs(points[i].sample - held[i].sample) < kPointTolerance;
  if (same) return;
  m_values.*field = points;
  m_changed = true;
}

void HAMSamplingParams::SetPoints(const Points& points) { PutPoints(&Values::points, points); }
void HAMSamplingParams::SetColourPoints(const Points& points) { PutPoints(&Values::colourPoints, points); }

void HAMSamplingParams::Apply() {
  Values v;
  {
    // The lock covers only the copy, so it is not held while HBeImgParam takes its own. As the
    // flag is cleared together with the copy, a setter that comes later raises it again and its
    // value waits for the next call.
    std::lock_guard<std::mutex> lock(m_lock);
    ++m_applied;
    m_changed = false;
    v = m_values;
  }
  // The strip's record takes the picture it samples and its time base,
  // then the line: the points count samples of that picture's lines, the
  // record is handed their depth in rows of the 480-row picture. The colour
  // points, in the colour lines' own samples, go as they are.
  if (v.sourceImage >= 0) HBeImgParam::SetAmBCineNum(0, v.sourceImage);
  HBeImgParam::SetAmBFrameRate(0, v.frameRate);
  HBeImgParam::SetAmInterval(0, v.linePeriod);
  if (HRealAMImgBePara* am = HBeImgParam::GetAmPara(0)) am->m_PageRange = {v.frozenFirst, v.frozenLast};
  // Stands in when the source picture has no record. The lookup below uses the cine number, so
  // that number has to be set before it.
  double dots = 512.0;
  {
    HBeImgParam* block = HBeImgParam::GetInstance();
    HBeImgParamLock lock(block);
    if (const HBeImgRecord* b = block->GetRecord(HBeImgParam::GetAmBCineNum(0))) dots = b->bSamplesPerLine;
  }
  Points rows = v.points;
  // At 512 samples a line, sample 256 becomes row 240. A sample of -1 becomes -0.9375 and so stays
  // negative.
  for (HAMSamplePoint& p : rows) p.sample = static_cast<float>(static_cast<double>(p.sample) * 480.0 / dots);
  HBeImgParam::SetAmSampleLine(rows.data(), kPoints);
  // Entries beyond the 480 copied ones stay zero; kDots must not be smaller than kPoints.
  std::array<HAMSamplePoint, HRealAMImgBePara::kDots> colour{};
  std::copy(v.colourPoints.begin(), v.colourPoints.end(), colour.begin());
  HBeImgParam::LockAm(0);
  HBeImgParam::SetAmColorSampleCoord(0, colour.data());
  HBeImgParam::UnlockAm(0);
}

HAMSamplingParams::Values HAMSamplingParams::Get() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_values;
}

int32_t HAMSamplingParams::SourceChannel() const {
  std::lock_guard<std::mutex> lock(m_lock);
  // An index outside the trace cines, -1 for none included, falls back to channel 0, so the result
  // can serve as an index.
  return m_values.sourceImage >= 0 && m_values.sourceImage < kAreaTraceCines ? m_values.sourceImage : 0;
}

int32_t HAMSamplingParams::GetPointCount() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_values.pointCount;
}

bool HAMSamplingParams::IsChanged() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_changed;
}

int32_t HAMSamplingParams::AppliedCount() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_applied;
}

void HAMSamplingParams::Reset() {
  std::lock_guard<std::mutex> lock(m_lock);
  // Only the values held here go back to their defaults; what was already handed to HBeImgParam
  // stays until the next Apply.
  m_values = Values{};
  m_changed = false;
  m_applied = 0;
}
