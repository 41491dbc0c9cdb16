#include "zivudid/application/UltraSys/Para/HBFocus.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HDepth.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"

namespace {

// Two zones stand two positions apart, so that their fields of sharpness
// join rather than overlap.
constexpr int32_t kPairSpacing = 2;

}  // namespace

int32_t HBFocus::ComputeZones(const Window& w, int32_t& count, int32_t& first) {
  const int32_t c = std::max(count, 1);
  int32_t z = std::clamp(first, 0, kPositions - 1);
  // f..n: the positions inside the window.
  int32_t f = kPositions - 1, n = 0;
  for (int32_t i = 0; i < kPositions; ++i)
    if (w.positions[static_cast<size_t>(i)] >= w.start) {
      f = i;
      break;
    }
  for (int32_t i = kPositions - 1; i >= 0; --i)
    if (w.positions[static_cast<size_t>(i)] <= w.end) {
      n = i;
      break;
    }
  if (n < f) f = n;
  // The last position the group would use.
  const int32_t g = c == 2 ? z + kPairSpacing : z + c - 1;
  if (z < f && n >= g) {
    z = f;
  } else if (z >= f && n < g) {
    const int32_t wanted = std::min(c == 2 ? 3 : c, kMaxZones);
    if (n - f + 1 >= wanted)
      z = n - wanted + 1;
    else if (n - f + 1 > 2)
      z = f;
    else if (n < z)
      z = n;
  }
  int32_t mask = 1 << z, placed = 1;
  for (int32_t j = 1; j < c && j < w.maxCount; ++j) {
    const int32_t zone = c == 2 ? z + j * kPairSpacing : z + j;
    if (zone >= kPositions || w.positions[static_cast<size_t>(zone)] > w.end) break;
    mask |= 1 << zone;
    ++placed;
  }
  count = placed;
  first = z;
  return mask;
}

HBFocus::HBFocus(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  Configure(kMailId, kTargetMailId, 13, 0, 1, true, 1);
  AddDependency(HDepth::kObjectId);
  AddDependency(SCAN_ZOOM_PARAMETER_ID);
  AddDependency(HScanModePara::kObjectId);
}

bool HBFocus::IsOwnMail(int32_t mailId) const {
  return mailId == kMailId || mailId == kCountMail || mailId == kPositionsMail ||
         mailId == kFirstZoneMail || mailId == kLockMail;
}

void HBFocus::OnMail(HMessage& record) {
  const uint8_t op = ParaOpOf(record);
  const auto data = static_cast<int32_t>(record.data);
  switch (record.mailId) {
    case kCountMail:
      switch (op) {
        case ParaOp::kStepUp:
          CountUp(1);
          break;
        case ParaOp::kStepDown:
          CountDown(1);
          break;
        case ParaOp::kStepUpBy:
          CountUp(data);
          break;
        case ParaOp::kStepDownBy:
          CountDown(data);
          break;
        case ParaOp::kSet:
          m_count = data;
          break;
        case ParaOp::kMaximum:
          record.result = kMaxZones;
          return;
        case ParaOp::kMinimum:
        case ParaOp::kStep:
          record.result = 1;
          return;
        case ParaOp::kValueList:
          AnswerIntValueList(record, kMaxZones, 1, 1);
          return;
        default:
          break;
      }
      record.result = m_count;
      return;
    case kPositionsMail:
      record.result = reinterpret_cast<intptr_t>(m_window.positions.data());
      return;
    case kFirstZoneMail:
      if (op == ParaOp::kSet) m_first = std::clamp(data, 0, kPositions - 1);
      record.result = op == ParaOp::kSet || op == ParaOp::kQuery ? m_first
                                                                 : reinterpret_cast<intptr_t>(m_window.positions.data());
      return;
    case kLockMail:
      if (op == ParaOp::kOff || op == ParaOp::kOn) {
        m_locked = op == ParaOp::kOn;
        Recalculate();
      } else if (op == kKeepAsideOp) {
        // The zones are kept aside while a volume scan has them.
        m_savedFirst = m_first;
        m_following = true;
      } else if (op == kTakeBackOp && m_following) {
        m_following = false;
        Place(m_count, m_savedFirst);
      }
      return;
    default:
      HDataParameter::OnMail(record);
  }
}

void HBFocus::Place(int32_t count, int32_t first) {
  const int32_t before = m_first;
  const int32_t mask = ComputeZones(m_window, count, first);
  m_count = count;
  m_first = first;
  const float span = m_window.end - m_window.start;
  if (m_first != before && span > 0) m_relative = m_window.positions[static_cast<size_t>(m_first)] / span;
  ChangeTo(mask);
}

void HBFocus::SetValue(int32_t first) { Place(m_count, first); }

void HBFocus::StepUpBy(int32_t n) {
  int32_t first = m_first;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t candidate = first + 1;
    if (candidate > kPositions - 1) break;
    int32_t count = m_count, at = candidate;
    ComputeZones(m_window, count, at);
    // The group has reached the window's far end when moving on would cost
    // a zone or leave it where it stands.
    if (count != m_count || at != candidate) break;
    first = candidate;
  }
  Place(m_count, first);
}

void HBFocus::StepDownBy(int32_t n) { Place(m_count, std::max(0, m_first - std::max(n, 0))); }

bool HBFocus::CountAdjustable() const {
  HObject asker;
  return !m_locked && asker.SendMail(HScanModePara::kObjectId, HScanModePara::kMailId, ParaOp::kQuery, 0) == 0;
}

void HBFocus::CountUp(int32_t n) {
  if (!CountAdjustable()) return;
  const int32_t wanted = m_count + n;
  int32_t first = m_first;
  // A pair reaches one position further: it starts one shallower, so that
  // its middle stays where the single zone was.
  if (wanted == 2 && first > 0) --first;
  int32_t count = wanted, at = first;
  ComputeZones(m_window, count, at);
  if (count != wanted) {
    // More zones than the window holds: back to one zone where it was.
    Place(1, std::min(first + 1, kPositions - 1));
    return;
  }
  Place(wanted, first);
}

void HBFocus::CountDown(int32_t n) {
  if (!CountAdjustable() && m_count == 1) return;
  const int32_t left = m_count - n;
  int32_t count = left, first = m_first;
  if (left <= 0) {
    // From one zone down the count starts again from the top: as many as
    // the window holds of the first four positions.
    int32_t inside = 0;
    for (int32_t i = 0; i < kMaxZones; ++i)
      if (m_window.positions[static_cast<size_t>(i)] >= m_window.start &&
          m_window.positions[static_cast<size_t>(i)] <= m_window.end)
        ++inside;
    if (inside == 0 || inside == 2) inside = 1;
    count = std::min(inside, m_window.maxCount);
    if (count != 1) first = std::max(0, first - 1);
  }
  if (count == 1 && left == 1) first = std::min(first + 1, kPositions - 1);
  Place(count, first);
}

void HBFocus::ReloadWindow() {
  float table[kPositions] = {};
  HFeParamFacade::GetBFocusTable(table);
  std::copy(std::begin(table), std::end(table), m_window.positions.begin());
  // The zoomed field's origin is not known yet, so its zones start at the
  // face as well.
  m_window.start = 0.0f;
  HObject asker;
  const intptr_t bits = asker.SendMail(HDepth::kObjectId, HDepth::kMailId, ParaOp::kQueryAlt, 0);
  const auto word = static_cast<int32_t>(bits);
  std::memcpy(&m_window.end, &word, sizeof m_window.end);
  if (!std::isfinite(m_window.end)) m_window.end = 0.0f;
}

void HBFocus::Recalculate() {
  ReloadWindow();
  const float span = m_window.end - m_window.start;
  int32_t first = m_first;
  if (m_resetting) {
    if (span > 0) m_relative = m_window.positions[static_cast<size_t>(first)] / span;
  } else if (std::fabs(span - m_previousSpan) > 0.48f) {
    // Keep the zones where they were relative to the depth shown.
    const float target = m_relative * span;
    float best = 0;
    for (int32_t i = 0; i < kPositions; ++i) {
      const float d = std::fabs(m_window.positions[static_cast<size_t>(i)] - target);
      if (i == 0 || d < best) {
        best = d;
        first = i;
      }
    }
  }
  m_previousSpan = span;
  const float relative = m_relative;
  Place(m_count, first);
  // A move made to follow the depth keeps the place the user chose.
  if (!m_resetting) m_relative = relative;
}

void HBFocus::ResetToDefault() {
  bool found = false;
  const intptr_t count = QueryPresetValue(kPresetCountMail, found);
  m_count = found ? std::clamp(static_cast<int32_t>(count), 0, kMaxZones) : kUnsetCount;
  const intptr_t first = QueryPresetValue(kPresetFirstZoneMail, found);
  m_first = found ? std::clamp(static_cast<int32_t>(first), 0, kPositions - 1) : kUnsetFirstZone;
  m_value = 0;
  m_resetting = true;
  Recalculate();
  m_resetting = false;
}

void HBFocus::Apply() { HFeParamFacade::SetBFocus(m_value); }

void HBFocus::SendValue() {
  PublishValue(m_value);
  PublishMail(kCountTargetMail, ParaOp::kPublish, m_count);
}

void HBFocus::BuildValueList(HMessage& record) {
  AnswerIntValueList(record, kPositions - 1, 0, 1);
  auto* list = reinterpret_cast<HParamValueList*>(record.result);
  if (!list) return;
  list->values = std::make_unique<std::vector<float>>(m_window.positions.begin(), m_window.positions.end());
  list->apart = 1;
}
