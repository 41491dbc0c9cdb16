/*
 * Fits a velocity scale and its base line to a measured peak in a short sequence of steps. Start
 * opens the scale, centres the base line and asks for a measurement, whose answer returns through
 * OnMeasured. m_step records which answer is awaited: the first may finish the run or lead to a
 * second, and a successful run may ask for one more to set the shift. Results go out as mails
 * through the function given to Install, without which Start refuses.
 */
#include "zivudid/application/UltraSys/FeCalc/HAutoZivudidScale.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace {

constexpr uint16_t kSetOp = 4, kQueryOp = 9, kFallBackOp = 69, kLevelOp = 0;
constexpr int32_t kCentredBaseLine = 4;

}  // namespace

HAutoZivudidScale& HAutoZivudidScale::GetInstance() {
  static HAutoZivudidScale scale;
  return scale;
}

void HAutoZivudidScale::SetVelocities(const float* values, int32_t count) {
  // Clearing first means a short list leaves zeros behind it, and a null list leaves the whole
  // table zero.
  std::fill(std::begin(m_velocities), std::end(m_velocities), 0.0f);
  if (values) std::copy(values, values + std::clamp(count, 0, kLevels), m_velocities);
}

float HAutoZivudidScale::Velocity(int32_t level) const {
  return level >= 0 && level < kLevels ? m_velocities[kLevels - 1 - level] : 0.0f;
}

void HAutoZivudidScale::Clear() {
  m_mode = -1;
  m_step = Step::kIdle;
}

void HAutoZivudidScale::Install(Request request, Send send, const Targets& targets) {
  m_request = std::move(request);
  m_send = std::move(send);
  m_targets = targets;
  m_step = Step::kIdle;
}

int32_t HAutoZivudidScale::LevelFor(float velocity) const {
  const float v = std::isfinite(velocity) ? std::clamp(velocity, 0.0f, kPwTopVelocity) : kPwTopVelocity;
  // Searches from the end of the table for the first truncated entry that covers v, then turns its
  // index into a level. With a table ending in 40, 20, 10, a v of 15 stops at 20 and gives level
  // 1. If none covers it, c stays 0 and the highest level results.
  int32_t c = 0;
  for (int32_t i = kLevels - 1; i >= 1; --i)
    if (std::trunc(m_velocities[i]) >= v) {
      c = i;
      break;
    }
  return kLevels - 1 - c;
}

int32_t HAutoZivudidScale::BaseLineValue(int32_t position, bool exact) {
  // Maps 0 to 255 onto eighths, rounding up unless exact is set: position 100 gives 800 / 256, so
  // 3 when exact and 4 otherwise.
  const int32_t eighths = std::clamp(position, 0, 255) * 8;
  return eighths / 256 + (!exact && eighths % 256 != 0 ? 1 : 0);
}

intptr_t HAutoZivudidScale::Mail(int32_t object, int32_t mail, uint16_t param, intptr_t data) {
  return m_send ? m_send(object, mail, param, data) : 0;
}

void HAutoZivudidScale::SetScaleFor(float velocity) {
  if (!Active()) return;
  m_lastLevel = LevelFor(velocity);
  Mail(m_targets.scaleObject, m_targets.scaleMail, kLevelOp, m_lastLevel);
}

void HAutoZivudidScale::Refresh() { Mail(m_targets.screenObject, m_targets.refreshMail, 0, 0); }

void HAutoZivudidScale::Ask(Step step) {
  // Set before the request goes out, because the answer may arrive inside that call.
  m_step = step;
  if (m_request)
    m_request(m_mode);
  else
    OnMeasured(HAutoZivudidMeasurement{});
}

bool HAutoZivudidScale::Start(int32_t mode) {
  if (Waiting() || (mode != kPwMode && mode != kTdiMode) || !m_send) return false;
  m_mode = mode;
  m_succeeded = false;
  m_lastLevel = m_lastBaseLine = -1;
  SetScaleFor(mode == kTdiMode ? kTdiTopVelocity : kPwTopVelocity);
  Mail(m_targets.baseLineObject, m_targets.baseLineMail[Set()], kSetOp, kCentredBaseLine);
  Refresh();
  Ask(Step::kFirst);
  return true;
}

void HAutoZivudidScale::OnMeasured(const HAutoZivudidMeasurement& m) {
  const Step step = m_step;
  // Cleared before handling so that Ask can set the next step, and a repeated or late answer finds
  // kIdle and is ignored.
  m_step = Step::kIdle;
  switch (step) {
    case Step::kFirst:
      if (m.failed) return Finish(false, m);
      SetScaleFor(m.peak);
      if (m.found) return Finish(true, m);
      // The peak lay beyond the scale: measure again under the scale it asked for.
      Refresh();
      return Ask(Step::kSecond);
    case Step::kSecond:
      if (m.failed || !m.found) return Finish(false, m);
      SetScaleFor(m.peak);
      return Finish(true, m);
    case Step::kShift:
      if (!m.failed) Mail(m_targets.baseLineObject, m_targets.shiftMail[Set()], kSetOp, std::clamp(m.shift, 0, kShiftMax));
      return;
    case Step::kIdle:
      return;
  }
}

void HAutoZivudidScale::Finish(bool ok, const HAutoZivudidMeasurement& m) {
  m_succeeded = ok;
  if (ok) {
    m_lastBaseLine = BaseLineValue(m.position, m.exact);
    Mail(m_targets.baseLineObject, m_targets.baseLineMail[Set()], kSetOp, m_lastBaseLine);
  } else {
    // A run that could not measure leaves the scale and the base line where
    // their parameters fall back to, not opened wide and centred.
    m_lastLevel = -1;
    Mail(m_targets.scaleObject, m_targets.scaleMail, kFallBackOp, 0);
    Mail(m_targets.baseLineObject, m_targets.baseLineMail[Set()], kFallBackOp, 0);
  }
  Refresh();
  if (!ok) return;
  const intptr_t shift = Mail(m_targets.baseLineObject, m_targets.shiftMail[Set()], kQueryOp, 0);
  // Only a shift outside kShiftLow to kShiftHigh costs another measurement.
  if (shift < kShiftLow || shift > kShiftHigh) Ask(Step::kShift);
}
