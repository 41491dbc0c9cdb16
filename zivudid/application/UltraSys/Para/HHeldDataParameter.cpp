#include "zivudid/application/UltraSys/Para/HHeldDataParameter.h"

void HHeldDataParameter::Follow() {
  if (SetAside()) {
    if (!m_aside) m_kept = m_value;
    m_aside = true;
    SetValue(0);
  } else if (m_aside) {
    m_aside = false;
    SetValue(m_kept);
  }
}

void HHeldDataParameter::ResetTo(int32_t chosen) {
  m_kept = chosen;
  m_aside = SetAside();
  m_value = m_aside ? 0 : chosen;
  Update();
}

void HHeldDataParameter::OnMail(HMessage& record) {
  const uint8_t op = ParaOpOf(record);
  if (m_holdMail != kNoHoldMail && record.mailId == m_holdMail) {
    if (op == ParaOp::kQuery) {
      record.result = m_held ? 1 : 0;
      return;
    }
    if (op != ParaOp::kSet) return;
    m_held = record.data != 0;
    Follow();
    return;
  }
  if (m_aside && m_settings == WhileHeld::kParkSettings) {
    switch (op) {
      case ParaOp::kSet: {
        int32_t v = static_cast<int32_t>(record.data);
        Clamp(v);
        m_kept = v;
        record.result = m_value;
        return;
      }
      case ParaOp::kStepUp:
      case ParaOp::kStepDown:
      case ParaOp::kStepUpBy:
      case ParaOp::kStepDownBy:
      case ParaOp::kToggle:
        record.result = m_value;
        return;
      default:
        break;
    }
  }
  HDataParameter::OnMail(record);
}
