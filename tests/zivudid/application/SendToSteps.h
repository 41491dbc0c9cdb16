#pragma once
// The Send To dialog's step of a whole-program case: the named target
// chosen and sent with OK.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DialogSteps.h"
#include "PointerClick.h"
#include "src/kernel/HObject.h"
#include "zivudid/application/patient/HSendToDialog.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HListView.h"

inline std::function<void()> SendToTarget(const std::string& name, int32_t kind) {
  return [name, kind] {
    auto* send = dynamic_cast<HSendToDialog*>(FindObjectById(HSendToDialog::kObjectId));
    ASSERT_NE(send, nullptr);
    const int32_t row = send->FindTarget(name, kind);
    ASSERT_GE(row, 0) << name;
    send->SelectTarget(row);
    ASSERT_TRUE(send->GetOkButton()->IsOwnEnabled());
    HChildMessage ok{DIALOG_OK_ID, WN_CLICK, 0, 0, 0};
    send->OnChildMail(ok);
  };
}

// The Send To dialog's steps of a user who sends with the pointer to the
// one DICOM storage server it lists: a click on the "DICOM" target, one on
// the server's row once the page lists it, and one on OK once it is ticked.
inline std::vector<DialogSteps::Step> SendToTheStorageServerByClicks() {
  const auto send = [] { return dynamic_cast<HSendToDialog*>(FindObjectById(HSendToDialog::kObjectId)); };
  // A row's text, `in` pixels into the list (the server list's tick boxes
  // stand at its left end).
  const auto clickRow = [](HListView* list, int32_t row, int32_t in) {
    const HRect r = list->GetItemRect(row);
    ClickOn(HRect(list->GetX() + in, r.top, list->GetX() + in, r.bottom));
  };
  return {{HSendToDialog::kObjectId,
           [=] {
             const int32_t row = send()->FindTarget("DICOM", HSendToDialog::kDicomKind);
             ASSERT_GE(row, 0);
             clickRow(send()->GetTargetList(), row, 60);
           }},
          {HSendToDialog::kObjectId, [=] { clickRow(send()->GetStorageList(), 0, 100); },
           [=] { return send()->GetStorageList()->GetItemCount() == 1; }},
          {HSendToDialog::kObjectId, [=] { ClickOn(send()->GetOkButton()); },
           [=] {
             return send()->GetStorageList()->GetSelectedIndices().size() == 1 && send()->GetOkButton()->IsOwnEnabled();
           }}};
}
