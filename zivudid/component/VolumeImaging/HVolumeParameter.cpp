#include "zivudid/component/VolumeImaging/HVolumeParameter.h"

HVolumeParaBase::HVolumeParaBase(HObject* parent, int32_t id, int32_t paraMail, int32_t publishMail, uint8_t channel)
    : HObject(parent, id), m_paraMail(paraMail), m_publishMail(publishMail), m_channel(channel) {}

void HVolumeParaBase::NotifyChange(intptr_t value, bool publish) {
  HVolumeParaNotice notice{m_publishMail, m_channel, value};
  if (m_publishMail > 0) NotifyParent(kVolumeParaPeers.changed, 0, reinterpret_cast<intptr_t>(&notice));
  if (publish && m_publishMail > 0)
    PublishMail(m_publishMail, static_cast<uint16_t>(m_channel * 256 + VolumeParaOp::kChanged), value);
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

void HVolumeIntParameter::RestoreDefault() {
  intptr_t stored = m_range.minimum;
  if (FindObjectById(kVolumeParaPeers.presetProxy))
    stored = SendMail(kVolumeParaPeers.presetProxy, ParaMail(), VolumeParaOp::kDefaultQuery, 0);
  m_value = Clamp(static_cast<int32_t>(stored));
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
    case VolumeParaOp::kRestoreDefault: RestoreDefault(); return;
    case VolumeParaOp::kApply: Apply(); return;
    default: return;
  }
  record.result = m_value;
}
