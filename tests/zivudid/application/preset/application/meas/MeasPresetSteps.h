#pragma once
// What the measurement preset dialog's tests share: a stand-in for the
// measurement manager that hands its mails to the dialog's processor, and
// the measurement stores' files as the Python reader prints them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/application/preset/application/meas/HMeasLibPresetDlg.h"
#include "zivudid/application/preset/application/meas/HPresetDlgMsgProcessor.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/component/measure/model/HMeasPresetMails.h"
#include "zivudid/component/presetframework/HDataServerBase.h"

class ManagerStandIn : public HObject {
 public:
  explicit ManagerStandIn(HObject* parent) : HObject(parent, MEAS_MANAGER_OBJECT_ID), processor(nullptr) {}
  void OnMail(HMessage& r) override {
    if (processor.CanHandle(r.mailId)) r.result = processor.Handle(r);
  }
  HPresetDlgMsgProcessor processor;
};

// The custom and common measurement stores' files, read from their bytes.
inline std::string StoredMeasurements(TempRoot& root) {
  std::string found;
  for (int32_t store : {2155, 2150}) {
    char path[kPresetPathBuffer] = {};
    auto* server = dynamic_cast<HDataServerBase*>(FindObjectById(store));
    EXPECT_TRUE(server && server->GetDataFilePath(path, sizeof path)) << store;
    if (!server) continue;
    ProgramResult r = RunProgram(
        {"/usr/bin/python3", HALCYRA_SOURCE_DIR "/tests/tools/meas_psd_reader.py", root.Host(path)}, "", {}, true);
    EXPECT_EQ(r.status, 0) << r.out;
    found += r.out;
  }
  return found;
}

// The source package the panel lists under "All": the one shown when it
// offers an item `wanted` takes, else the first application package that does (as the page puts
// back a kept choice of the source and filter boxes). False when none does.
inline bool ShowSourceOffering(HMeasPresetAppPanel* panel, const std::function<bool(int32_t)>& wanted) {
  HComboBox* source = panel->GetSource();
  auto offers = [&](int16_t row) {
    const HMeasPackDefEx* p = HMeasDefManagerEx::Instance().FindPackDef(source->GetItemData(row));
    if (!p || !IsApplicationPackage(*p)) return false;
    std::set<int32_t> seen;
    std::vector<int32_t> ids;
    HMeasPresetTreeBinding::CollectAvailableItems(source->GetItemData(row), panel->GetBinding()->Data().GetLookupKey(),
                                                  3, seen, ids);
    return std::any_of(ids.begin(), ids.end(), wanted);
  };
  int16_t row = source->GetCurSel();
  if (row < 0 || !offers(row))
    for (row = 0; row < source->GetCount() && !offers(row); ++row) continue;
  if (row >= source->GetCount()) return false;
  panel->SetPackageAndFilter(row, 3);
  return true;
}
