#pragma once
// What the whole-program cases of measurement mode read and choose: the
// manager, its deepest running study and package, the menu's slot of an
// item, and the result groups published as the result windows get them.
#include <string>
#include <vector>

#include "zivudid/component/measure/HMeasMenuFuncPackage.h"
#include "zivudid/component/measure/HMeasResultGroup.h"
#include "zivudid/component/measure/HTouchMeasButtons.h"
#include "zivudid/component/measure/results/HResultGroupPanel.h"
#include "zivudid/component/measure/results/HResultWindow.h"
#include "zivudid/component/measure/runtime/HMeasManager.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"
#include "zivudid/component/measure/runtime/HMeasTree.h"
#include "src/kernel/HInputQueues.h"
#include "src/kernel/HObject.h"
#include "zivudid/framework/arch/HUICenter.h"

inline HMeasManager* RunningMeasManager() {
  return dynamic_cast<HMeasManager*>(FindObjectById(MEAS_MANAGER_OBJECT_ID));
}
inline HMeasStudy* RunningMeasStudy() { return DeepestActiveStudy(RunningMeasManager()->GetRoot()); }
inline int32_t RunningMeasPackage() {
  HMeasPackage* p = RunningMeasManager()->GetRoot()->GetActivePackage();
  return p ? p->GetKey() : 0;
}

// The slot of the shown menu that mails the manager this mail and data
// (and this parameter, when one is given); -1 when none does.
inline int32_t MeasMenuSlotFor(int32_t mail, intptr_t data, int32_t param = -1) {
  for (int32_t i = 0; i < HMeasMenuFuncPackage::Instance().UsedSlots(); ++i) {
    HFuncItem f;
    GetFuncItemCatalog().Find(f, HMeasMenuFuncPackage::kFirstItem + i);
    if (f.mail == mail && f.data == data && (param < 0 || f.param == param)) return f.id;
  }
  return -1;
}

// The package's study from the menu's title, whose entries switch to the
// exam mode's other application packages, clicked as the user does; true
// when the menu offered it (or it runs already).
inline bool SwitchMeasPackageByTitle(int32_t package) {
  if (RunningMeasPackage() == package) return true;
  const int32_t slot = MeasMenuSlotFor(MEAS_MAIL_SELECT_PACKAGE, package);
  if (slot < 0) return false;
  PostUiInput(slot, UI_CLICK, 0);
  return true;
}

// Notes every result group published, as the result windows get them.
class ResultWatcher : public HObject {
 public:
  ResultWatcher() : HObject(nullptr, HObject::AutoId{}) { SubscribeMail(MEAS_MAIL_RESULTS, ANY_SENDER); }
  ~ResultWatcher() override { UnsubscribeAllMails(); }
  void OnMail(HMessage& r) override {
    if (r.mailId != MEAS_MAIL_RESULTS) return;
    const auto* group = reinterpret_cast<const HMeasResultGroup*>(r.data);
    for (const HMeasResultItem& item : group->items) {
      // A row may carry no value (an OB row without its table's age), and a
      // row taken out of the window no texts.
      float v = 0;
      if (item.value) item.value->GetFloat(&v);
      rows.push_back({item.label ? *item.label : std::string(), item.key ? *item.key : std::string(),
                      item.properties.size(), item.kind, v, item.unit});
    }
  }
  struct Row {
    std::string label, key;
    size_t qualifiers;
    int32_t range;
    float value;
    int32_t unit;
  };
  std::vector<Row> rows;
};

// The rows of the result window's panels as shown, "label=value"; only the
// panel of that group when one is given.
inline std::vector<std::string> ResultWindowRows(int32_t group = -1) {
  std::vector<std::string> rows;
  auto* window = dynamic_cast<HResultWindow*>(FindObjectById(MEAS_RESULT_WINDOW_ID));
  if (!window) return rows;
  for (HDockWidget* p : window->Docked()) {
    auto* panel = dynamic_cast<HResultGroupPanel*>(p);
    if (!panel || (group >= 0 && panel->GetKey() != group)) continue;
    for (HResultRow* row : panel->DockedRows())
      if (row->IsDockVisible()) rows.push_back(std::string(row->GetLabelText()) + "=" + row->GetValueText());
  }
  return rows;
}
