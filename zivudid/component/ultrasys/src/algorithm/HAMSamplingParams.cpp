#include "zivudid/component/ultrasys/src/algorithm/HAMSamplingParams.h"

#include <cmath>

namespace {
constexpr float kPointTolerance = 0.0001f;
}

HAMSamplingParams& HAMSamplingParams::GetInstance() {
  static HAMSamplingParams params;
  return params;
}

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
  std::lock_guard<std::mutex> lock(m_lock);
  ++m_applied;
  m_changed = false;
}

HAMSamplingParams::Values HAMSamplingParams::Get() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_values;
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
  m_values = Values{};
  m_changed = false;
  m_applied = 0;
}
