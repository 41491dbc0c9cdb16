#include "zivudid/component/VolumeImaging/HVolumeParameter.h"

#include <atomic>
#include <cmath>
#include <cstring>

namespace {
std::atomic<HVolumeChangeRecorder> g_recorder{nullptr};
}  // namespace

void SetVolumeChangeRecorder(HVolumeChangeRecorder recorder) { g_recorder = recorder; }

HVolumeParaBase::HVolumeParaBase(HObject* parent, int32_t id, int32_t paraMail, int32_t publishMail, uint8_t channel)
    : HObject(parent, id), m_paraMail(paraMail), m_publishMail(publishMail), m_channel(channel) {}

void HVolumeParaBase::NotifyChange(intptr_t value, bool publish) {
  HVolumeParaNotice notice{m_publishMail, m_channel, value};
  if (m_publishMail > 0) NotifyParent(kVolumeParaPeers.changed, 0, reinterpret_cast<intptr_t>(&notice));
  if (publish && m_publishMail > 0)
    PublishMail(m_publishMail, static_cast<uint16_t>(m_channel * 256 + VolumeParaOp::kChanged), value);
}

void HVolumeParaBase::RecordChange(const void* value, int32_t bytes) {
  if (HVolumeChangeRecorder recorder = g_recorder.load())
    recorder(GetObjectId(), m_publishMail, static_cast<uint16_t>(m_channel * 256 + VolumeParaOp::kChanged), value,
             bytes);
}

bool HVolumeParaBase::AskPresetDefault(intptr_t& answer, uint8_t channel) {
  if (!FindObjectById(kVolumeParaPeers.presetProxy)) return false;
  // The proxy sets the flag when the preset holds the value; an answer
  // without it is no stored value, whatever its word says.
  int32_t found = 0;
  const auto param = static_cast<uint16_t>(channel << 8 | VolumeParaOp::kDefaultQuery);
  const intptr_t v = SendMail(kVolumeParaPeers.presetProxy, m_paraMail, param, reinterpret_cast<intptr_t>(&found));
  if (found == 0) return false;
  answer = v;
  return true;
}

intptr_t HVolumeParaBase::PresetDefault(intptr_t fallback) {
  HVolumeParaNotice asked{m_publishMail, m_channel, 0};
  const auto channel =
      static_cast<uint8_t>(NotifyParent(kVolumeParaPeers.presetChannel, 0, reinterpret_cast<intptr_t>(&asked)) & 0xFF);
  intptr_t v = 0;
  return AskPresetDefault(v, channel) ? v : fallback;
}

void HVolumeParaBase::SendValue(intptr_t value) {
  HVolumeParaNotice notice{m_publishMail, m_channel, value};
  NotifyParent(kVolumeParaPeers.stored, 0, reinterpret_cast<intptr_t>(&notice));
}

HVolumeIntParameter::HVolumeIntParameter(HObject* parent, int32_t id, int32_t paraMail, int32_t publishMail,
                                         const HVolumeIntRange& range, bool publish, uint8_t channel)
    : HVolumeParaBase(parent, id, paraMail, publishMail, channel), m_value(range.initial), m_range(range),
      m_publish(publish) {}

int32_t HVolumeIntParameter::Clamp(int32_t value) const {
  if (value > m_range.maximum) return m_range.wraps ? m_range.minimum : m_range.maximum;
  if (value < m_range.minimum) return m_range.wraps ? m_range.maximum : m_range.minimum;
  return value;
}

void HVolumeIntParameter::Set(int32_t value) {
  value = Clamp(value);
  if (value == m_value) return;
  m_value = value;
  Apply();
  NotifyChange(m_value, m_publish);
}

void HVolumeIntParameter::RestoreDefault() { StoreValue(static_cast<int32_t>(PresetDefault(m_range.minimum))); }

void HVolumeIntParameter::StoreValue(int32_t value) {
  m_value = Clamp(value);
  SendValue(m_value);
  Apply();
}

void HVolumeIntParameter::OnMail(HMessage& record) {
  if (!IsOwnMail(record.mailId)) return;
  // Steps count in whole steps and never overflow.
  const auto by = [&](int64_t n) {
    const int64_t v = static_cast<int64_t>(m_value) + n * m_range.step;
    Set(static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)));
  };
  const int64_t n = static_cast<int32_t>(record.data);
  switch (record.param & 0xFF) {
    case VolumeParaOp::kStepUp: by(1); break;
    case VolumeParaOp::kStepDown: by(-1); break;
    case VolumeParaOp::kStepUpBy: by(n); break;
    case VolumeParaOp::kStepDownBy: by(-n); break;
    case VolumeParaOp::kSet: Set(static_cast<int32_t>(record.data)); break;
    case VolumeParaOp::kQuery: break;
    case VolumeParaOp::kMaximum: record.result = m_range.maximum; return;
    case VolumeParaOp::kMinimum: record.result = m_range.minimum; return;
    case VolumeParaOp::kStep: record.result = m_range.step; return;
    case VolumeParaOp::kAllowedList: record.result = reinterpret_cast<intptr_t>(AllowedValues()); return;
    case VolumeParaOp::kValueList: {
      // From the minimum to the maximum by the step; the list is kept for
      // the asker to read.
      m_list.assign(1, 0);
      for (int64_t v = m_range.minimum; v <= m_range.maximum && m_list.size() <= 4096;
           v += std::max(m_range.step, 1))
        m_list.push_back(static_cast<int32_t>(v));
      m_list[0] = static_cast<int32_t>(m_list.size() - 1);
      record.result = reinterpret_cast<intptr_t>(m_list.data());
      return;
    }
    case VolumeParaOp::kRestoreDefault: RestoreDefault(); return;
    case VolumeParaOp::kApply: Apply(); return;
    default: return;
  }
  record.result = m_value;
}

HVolumeBoolParameter::HVolumeBoolParameter(HObject* parent, int32_t id, int32_t paraMail, int32_t publishMail,
                                           bool initial, uint8_t channel)
    : HVolumeParaBase(parent, id, paraMail, publishMail, channel), m_value(initial) {}

void HVolumeBoolParameter::Set(bool value) {
  if (value == m_value) return;
  m_value = value;
  Apply();
  NotifyChange(m_value ? 1 : 0, true);
}

void HVolumeBoolParameter::RestoreDefault() {
  m_value = PresetDefault(0) != 0;
  SendValue(m_value ? 1 : 0);
  Apply();
}

void HVolumeBoolParameter::OnMail(HMessage& record) {
  if (!IsOwnMail(record.mailId)) return;
  switch (record.param & 0xFF) {
    case VolumeParaOp::kStepUp:
    case VolumeParaOp::kStepDown:
    case VolumeParaOp::kStepUpBy:
    case VolumeParaOp::kStepDownBy:
    case VolumeParaOp::kToggle: Set(!m_value); break;
    case VolumeParaOp::kSet: Set(record.data != 0); break;
    case VolumeParaOp::kClear: Set(false); break;
    case VolumeParaOp::kSetOn: Set(true); break;
    case VolumeParaOp::kQuery: break;
    case VolumeParaOp::kValueList: {
      static constexpr int32_t kBoth[] = {2, 0, 1};
      record.result = reinterpret_cast<intptr_t>(kBoth);
      return;
    }
    case VolumeParaOp::kRestoreDefault: RestoreDefault(); return;
    case VolumeParaOp::kApply: Apply(); return;
    default: return;
  }
  record.result = m_value ? 1 : 0;
}

HVolumeFloatParameter::HVolumeFloatParameter(HObject* parent, int32_t id, int32_t paraMail, int32_t publishMail,
                                             const HVolumeFloatRange& range, uint8_t channel)
    : HVolumeParaBase(parent, id, paraMail, publishMail, channel), m_value(range.initial), m_range(range) {}

void HVolumeFloatParameter::Set(float value) {
  // What is no number keeps the value.
  if (!std::isfinite(value)) return;
  value = std::clamp(value, m_range.minimum, m_range.maximum);
  if (!(value < m_value || value > m_value)) return;
  m_value = value;
  Apply();
  NotifyChange(reinterpret_cast<intptr_t>(&m_value), true);
}

void HVolumeFloatParameter::RestoreDefault() {
  // A stored float comes as the address of the preset's value.
  float stored = m_range.initial;
  intptr_t answer = 0;
  if (AskPresetDefault(answer) && answer != 0) std::memcpy(&stored, reinterpret_cast<const void*>(answer), sizeof stored);
  if (std::isfinite(stored)) m_value = std::clamp(stored, m_range.minimum, m_range.maximum);
  SendValue(reinterpret_cast<intptr_t>(&m_value));
  Apply();
}

void HVolumeFloatParameter::OnMail(HMessage& record) {
  if (!IsOwnMail(record.mailId)) return;
  const int64_t n = static_cast<int32_t>(record.data);
  switch (record.param & 0xFF) {
    case VolumeParaOp::kStepUp: Set(m_value + m_range.step); break;
    case VolumeParaOp::kStepDown: Set(m_value - m_range.step); break;
    case VolumeParaOp::kStepUpBy: Set(m_value + static_cast<float>(n) * m_range.step); break;
    case VolumeParaOp::kStepDownBy: Set(m_value - static_cast<float>(n) * m_range.step); break;
    case VolumeParaOp::kSet:
      if (record.data) {
        float v;
        std::memcpy(&v, reinterpret_cast<const void*>(record.data), sizeof v);
        Set(v);
      }
      break;
    case VolumeParaOp::kQuery: break;
    case VolumeParaOp::kRestoreDefault: RestoreDefault(); return;
    case VolumeParaOp::kApply: Apply(); return;
    default: return;
  }
  record.result = reinterpret_cast<intptr_t>(&m_value);
}
