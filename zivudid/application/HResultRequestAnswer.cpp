/*
 * Copies what the result window currently shows into a snapshot and hands it over under the
 * request's tag. OnMail looks the window up anew for each request, so a missing window is met at
 * that moment, and MakeResultSnapshot does the copying group by group.
 */
#include "zivudid/application/HResultRequestAnswer.h"

#include <utility>

#include "zivudid/component/measure/HMeasResultGroup.h"
#include "zivudid/component/measure/HMeasValue.h"
#include "zivudid/component/measure/HTouchMeasButtons.h"
#include "zivudid/component/measure/results/HResultGroupPanel.h"
#include "zivudid/component/measure/results/HResultWindow.h"
#include "zivudid/framework/commontool/HUnits.h"

std::unique_ptr<HResultSnapshot> MakeResultSnapshot(const HResultWindow* window) {
  auto snapshot = std::make_unique<HResultSnapshot>();
  if (!window) return snapshot;
  for (const HMeasResultGroup& group : window->Groups()) {
    if (!group.valid) continue;
    HResultSnapshotGroup out;
    for (const HMeasResultItem& item : group.items) {
      // Hidden items and items without a value are skipped; a group left with no items is dropped
      // below.
      if (!item.shown || !item.value) continue;
      HResultSnapshotItem value;
      value.name = HResultGroupPanel::LabelText(item);
      const char* unit = GetUnitName(item.unit);
      value.unitName = unit ? unit : "";
      std::unique_ptr<HMeasValue> inner;
      OBGaPair ga;
      OBDateState date;
      OBDerivedValue d1, d2;
      if (const auto* ob = dynamic_cast<const HOBDataValue*>(item.value.get())) {
        // An obstetric value gives its number through an inner value; if none comes back,
        // value.value stays as constructed. The two derived values are fetched but not passed on.
        ob->GetOBData(&inner, &ga, &date, &d1, &d2);
        if (inner) inner->GetFloat(&value.value);
        value.obstetric = true;
        value.gestationalAgeDays = ga.gaDays;
        if (date.date.IsValid()) date.date.GetYMD(value.deliveryYear, value.deliveryMonth, value.deliveryDay);
      } else {
        item.value->GetFloat(&value.value);
      }
      // Must come before the push below, because the move may leave value.name empty.
      if (out.label.empty()) out.label = value.name;
      out.items.push_back(std::move(value));
    }
    if (!out.items.empty()) snapshot->push_back(std::move(out));
  }
  return snapshot;
}

HResultRequestAnswer::HResultRequestAnswer(HObject* parent) : HObject(parent, HObject::AutoId{}) {
  SubscribeMail(MAIL_RESULT_REQUEST, ANY_SENDER);
}

HResultRequestAnswer::~HResultRequestAnswer() { UnsubscribeAllMails(); }

void HResultRequestAnswer::OnMail(HMessage& record) {
  if (record.mailId != MAIL_RESULT_REQUEST) {
    HObject::OnMail(record);
    return;
  }
  const auto* window = dynamic_cast<const HResultWindow*>(FindObjectById(MEAS_RESULT_WINDOW_ID));
  // A refused answer (the server stopped or its queue is full) is freed by
  // the call.
  AnswerResultRequest(MakeResultSnapshot(window), record.data);
}
