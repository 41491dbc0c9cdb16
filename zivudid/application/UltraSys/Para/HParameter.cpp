/*
 * Gives parameters their common behaviour: three operations of the own mail are dispatched to
 * hooks, a change is bracketed by notices to the parent, and defaults are fetched from the preset
 * proxy.
 */
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/preset/HPresetIds.h"

void HParameter::OnMail(HMessage& record) {
  if (!IsOwnMail(record.mailId)) return;
  switch (ParaOpOf(record)) {
    case ParaOp::kReset:
      ResetToDefault();
      break;
    case ParaOp::kApply:
      Apply();
      break;
    case ParaOp::kRecalculate:
      Recalculate();
      break;
    default:
      break;
  }
}

void HParameter::Update() {
  NotifyParent(kParaChangeBegin, 0, 0);
  Apply();
  UpdateDependents();
  SendValue();
  NotifyParent(kParaChangeEnd, 0, 0);
}

intptr_t HParameter::QueryPresetFlagged(int32_t mailId, int32_t& flag, uint32_t kind) {
  // Cleared first, so a query that nobody answers reads as not found.
  flag = 0;
  return SendMailPackParam(IMG_PRESET_PROXY_ID, mailId, kind, ParaOp::kDefaultQuery, reinterpret_cast<intptr_t>(&flag));
}

intptr_t HParameter::QueryPresetValue(int32_t mailId, bool& found, uint32_t kind) {
  int32_t flag = 0;
  const intptr_t answer = QueryPresetFlagged(mailId, flag, kind);
  // Flag 2, a kept value, counts as found too.
  found = flag != 0;
  return answer;
}

void HParameter::PublishValue(intptr_t data) {
  if (m_targetMailId != 0) PublishMail(m_targetMailId, ParaOp::kPublish, data);
}
