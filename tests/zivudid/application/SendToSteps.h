#pragma once
// The Send To dialog's step of a whole-program case: the named target
// chosen and sent with OK.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "src/kernel/HObject.h"
#include "zivudid/application/patient/HSendToDialog.h"
#include "zivudid/framework/widgets/HButton.h"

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
