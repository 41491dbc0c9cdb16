#include "zivudid/application/UltraSys/Para/HParaField.h"

#include "zivudid/application/UltraSys/Para/HParameter.h"

namespace {

// Ops above the last known one are not the field's.
bool IsFieldMail(const HMessage& record, int32_t mailId) {
  return record.mailId == mailId && ParaOpOf(record) <= ParaOp::kValueList;
}

}  // namespace

intptr_t HParaSwitchField::Handle(HMessage& record, uint8_t& v) const {
  if (!IsFieldMail(record, m_mailId)) return record.result;
  switch (ParaOpOf(record)) {
    case ParaOp::kStepUp:
    case ParaOp::kStepDown:
    case ParaOp::kStepUpBy:
    case ParaOp::kStepDownBy:
    case ParaOp::kToggle:
      v = v ? 0 : 1;
      break;
    case ParaOp::kSet:
      v = record.data != 0 ? 1 : 0;
      break;
    case ParaOp::kOff:
      v = 0;
      break;
    case ParaOp::kOn:
      v = 1;
      break;
    case ParaOp::kQuery:
    case ParaOp::kQueryAlt:
      break;
    case ParaOp::kValueList:
      AnswerSwitchValueList(record);
      return record.result;
    default:
      return record.result;
  }
  record.result = v;
  return record.result;
}

void HParaIntField::Init(int32_t maximum, int32_t minimum, int32_t step, bool wrap, int32_t mailId, int32_t backEndId) {
  m_maximum = maximum;
  m_minimum = minimum;
  m_step = step;
  m_wrap = wrap ? 1 : 0;
  m_mailId = mailId;
  m_backEndId = backEndId;
}

void HParaIntField::BuildValueList(HMessage& record) const { AnswerIntValueList(record, m_maximum, m_minimum, m_step); }

intptr_t HParaIntField::Handle(HMessage& record, int32_t& v) const {
  if (!IsFieldMail(record, m_mailId)) return record.result;
  const auto data = static_cast<int32_t>(record.data);
  switch (ParaOpOf(record)) {
    case ParaOp::kStepUp:
      SetClamped(v, ParaAdd(v, m_step));
      break;
    case ParaOp::kStepDown:
      SetClamped(v, ParaSub(v, m_step));
      break;
    case ParaOp::kStepUpBy:
    case ParaOp::kNext:
      SetClamped(v, ParaAdd(v, ParaMul(data, m_step)));
      break;
    case ParaOp::kStepDownBy:
    case ParaOp::kPrevious:
      SetClamped(v, ParaSub(v, ParaMul(data, m_step)));
      break;
    case ParaOp::kSet:
      SetClamped(v, data);
      break;
    case ParaOp::kQuery:
    case ParaOp::kQueryAlt:
      break;
    case ParaOp::kMaximum:
      record.result = m_maximum;
      return record.result;
    case ParaOp::kMinimum:
      record.result = m_minimum;
      return record.result;
    case ParaOp::kStep:
      record.result = m_step;
      return record.result;
    case ParaOp::kValueList:
      BuildValueList(record);
      return record.result;
    default:
      return record.result;
  }
  record.result = v;
  return record.result;
}
