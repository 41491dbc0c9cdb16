#pragma once
// Stands in for the display-mode context in unit cases: it answers the
// record of the mode a case describes in `info`.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

class DispModeRecordAnswer : public HObject {
 public:
  DispModeRecordAnswer() : HObject(nullptr, DISP_MODE_CONTEXT_ID) {}
  void OnMail(HMessage& record) override {
    if (record.mailId == DISP_MODE_MAIL_RECORD) record.result = reinterpret_cast<intptr_t>(&info);
  }
  HDispModeInfo info;
};
