/*
 * Turns the messages of an on/off parameter into changes of one stored value, each of which ends
 * in the inherited Update. The step operations ignore direction and amount, because there is just
 * one other state to go to.
 */
#include "zivudid/application/UltraSys/Para/HBoolParameter.h"

void HBoolParameter::SetValue(uint8_t v) {
  if (v == m_value) return;
  m_value = v;
  Update();
}

void HBoolParameter::Toggle() {
  m_value = m_value ? 0 : 1;
  Update();
}

bool HBoolParameter::GetDefaultValue() {
  bool found = false;
  const intptr_t answer = QueryPresetDefault(found);
  return found && answer != 0;
}

void HBoolParameter::ResetToDefault() {
  m_value = GetDefaultValue() ? 1 : 0;
  Update();
}

void HBoolParameter::BuildValueList(HMessage& record) { AnswerSwitchValueList(record); }

void HBoolParameter::OnMail(HMessage& record) {
  if (!IsOwnMail(record.mailId)) return;
  switch (ParaOpOf(record)) {
    case ParaOp::kStepUp:
    case ParaOp::kStepDown:
    case ParaOp::kStepUpBy:
    case ParaOp::kStepDownBy:
      Toggle();
      break;
    case ParaOp::kSet:
      SetValue(record.data != 0 ? 1 : 0);
      break;
    case ParaOp::kQuery:
    case ParaOp::kQueryAlt:
      break;
    case ParaOp::kOff:
      SwitchOff();
      return;
    case ParaOp::kOn:
      SwitchOn();
      return;
    case ParaOp::kToggle:
      Toggle();
      return;
    case ParaOp::kValueList:
      BuildValueList(record);
      return;
    default:
      HParameter::OnMail(record);
      return;
  }
  // Reached by the step, set and query operations, which report the value after the change: a set
  // with data 5 is stored and answered as 1.
  record.result = m_value;
}
