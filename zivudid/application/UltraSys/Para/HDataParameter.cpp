/*
 * Steps an integer on a copy of the value and leaves it to ClampAndChange to limit and store the
 * result.
 */
#include "zivudid/application/UltraSys/Para/HDataParameter.h"

void HDataParameter::StepUp() {
  int32_t v = m_value;
  AddStep(v);
  ClampAndChange(v);
}

void HDataParameter::StepDown() {
  int32_t v = m_value;
  SubtractStep(v);
  ClampAndChange(v);
}

void HDataParameter::StepUpBy(int32_t n) {
  int32_t v = m_value;
  AddAmount(v, ParaMul(n, m_step));
  ClampAndChange(v);
}

void HDataParameter::StepDownBy(int32_t n) {
  int32_t v = m_value;
  SubtractAmount(v, ParaMul(n, m_step));
  ClampAndChange(v);
}

void HDataParameter::OnMail(HMessage& record) {
  const uint8_t op = ParaOpOf(record);
  if (!IsOwnMail(record.mailId) || (op != ParaOp::kNext && op != ParaOp::kPrevious)) {
    HRangedParameter::OnMail(record);
    return;
  }
  auto v = static_cast<int32_t>(record.data);
  if (op == ParaOp::kNext)
    AddStep(v);
  else
    SubtractStep(v);
  // Limits the answer by the range in force now; m_value is neither read nor written on this path.
  Clamp(v);
  record.data = v;
  record.result = v;
}
