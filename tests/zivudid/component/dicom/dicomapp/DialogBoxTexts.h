#pragma once
// Plays the application thread and the common-dialog manager: keeps each
// box's text as the box would show it.
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/widgets/HCommonDlgManager.h"

class DialogBoxTexts : public HObject {
 public:
  DialogBoxTexts() : HObject(nullptr, COMMON_DLG_MANAGER_ID) { RecordApplicationThread(); }
  ~DialogBoxTexts() override { SetApplicationThreadId(0); }
  void OnMail(HMessage& r) override {
    auto* info = reinterpret_cast<MUFBoxInfo*>(r.data);
    texts.push_back(info->GetText() ? info->GetText() : "");
    if (r.mailId != COMMON_DLG_MAIL_CONFIRM) delete info;
  }
  std::vector<std::string> texts;
};
