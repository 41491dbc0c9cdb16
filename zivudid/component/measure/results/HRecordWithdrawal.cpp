/*
 * Finds which measurement on the image wrote a given record and makes it let go, or merely asks.
 * The rulers are gathered as a list of controller keys and numbers, newest first, and each is
 * looked up again by key when its turn comes. The two withdrawal functions combine that walk with
 * mails that carry the records' addresses to the layer or the result window.
 */
#include "zivudid/component/measure/results/HRecordWithdrawal.h"

#include <utility>

#include "src/kernel/HObject.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/component/measure/HMeasLayer.h"
#include "zivudid/component/measure/results/HResultMails.h"
#include "zivudid/component/measure/runtime/HMeasController.h"

namespace {
// A ruler's controller (while it lives) and the number of its measurement.
struct HRulerOwner {
  int32_t key;
  int32_t number;
};

std::vector<HRulerOwner> RulersNewestFirst() {
  std::vector<HRulerOwner> owners;
  auto* layer = dynamic_cast<HMeasLayer*>(FindObjectById(MEAS_LAYER_ID));
  // Without a layer the list is empty, so every match answers false.
  if (!layer) return owners;
  if (const HRuler* caliper = layer->GetCaliper()) owners.push_back({caliper->GetKey(), caliper->GetGroup()});
  if (const HScriptedRuler* scripted = layer->GetRuler()) {
    const auto* controller = dynamic_cast<HRulerController*>(FindObjectById(scripted->GetKey()));
    owners.push_back({scripted->GetKey(), controller ? controller->GetNumber() : 0});
  }
  const auto& finished = layer->GetFinishedRulers();
  for (auto r = finished.rbegin(); r != finished.rend(); ++r)
    if (*r) owners.push_back({(*r)->GetKey(), (*r)->GetGroup()});
  return owners;
}
}  // namespace

bool MatchRulerControllers(const HUnivMeasData& record, int32_t flag) {
  bool matched = false;
  for (const HRulerOwner& owner : RulersNewestFirst()) {
    // A finished measurement's controller is gone; what it wrote is noted
    // under its number.
    auto* controller = dynamic_cast<HRulerController*>(FindObjectById(owner.key));
    const bool answer = controller ? controller->MatchRecord(record.itemId, record.entry, flag)
                                   : MatchMeasCommit(owner.number, record.itemId, record.entry, flag);
    if (flag == 0 && answer) {
      // From here on the older rulers are only asked: if two hold the record, the newer lets go
      // and the older keeps it. A call starting with flag 1 answers false even when a ruler holds
      // the record.
      matched = true;
      flag = 1;
    }
  }
  return matched;
}

void WithdrawRecords(HObject& sender, const std::vector<HUnivMeasData>& records) {
  sender.SendMail(MEAS_LAYER_ID, MEAS_MAIL_APPLY_RESULTS, 0, reinterpret_cast<intptr_t>(&records));
  for (const HUnivMeasData& record : records) {
    // The record is read again for each ruler after others may have let theirs go, so the walk
    // works on a copy.
    const HUnivMeasData copy = record;
    MatchRulerControllers(copy, 0);
  }
}

int32_t WithdrawRulerRecords(HObject& sender, const HRuler& ruler) {
  // A ruler's measurement keeps the records its values were written as.
  const auto* controller = dynamic_cast<const HRulerController*>(ruler.Controller());
  if (!controller) return 0;
  int32_t count = 0;
  for (const HUnivMeasData& record : controller->Records()) {
    // A negative entry stands at no repetition and is not counted: entries 0, -1 and 2 give 2.
    if (record.entry < 0) continue;
    // The mail carries this copy's address, valid for this pass of the loop only.
    HUnivMeasData copy = record;
    MatchRulerControllers(copy, 1);
    sender.SendMail(MEAS_RESULT_WINDOW_ID, RESULT_MAIL_FIND_ITEM, 0, reinterpret_cast<intptr_t>(&copy));
    ++count;
  }
  return count;
}
