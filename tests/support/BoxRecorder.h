#pragma once
// Plays the application thread and the common-dialog manager (object 45)
// while it lives: every box asked for is noted by its text, none is shown.
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/framework/arch/HBoxMails.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"

class BoxRecorder : public HObject {
 public:
  BoxRecorder() : HObject(nullptr, COMMON_DLG_MANAGER_ID) { RecordApplicationThread(); }
  ~BoxRecorder() override { SetApplicationThreadId(0); }
  void OnMail(HMessage& r) override {
    auto* info = reinterpret_cast<MUFBoxInfo*>(r.data);
    texts.push_back(info->GetText() ? info->GetText() : "");
    if (r.mailId != COMMON_DLG_MAIL_CONFIRM) delete info;
  }
  std::vector<std::string> texts;
};
