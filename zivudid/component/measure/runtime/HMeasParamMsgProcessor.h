#pragma once
// The measurement manager's link for the measurement settings that open a
// dialog: "Auto Calc Parameter" of the PW and the CW page (mails 3450 and
// 3451) opens the automatic spectrum results of the current exam mode.
#include <cstdint>

#include "zivudid/component/measure/runtime/HMeasManager.h"

enum HMeasParamMail : int32_t {
  MEAS_MAIL_PW_PARAMETERS = 3450,
  MEAS_MAIL_CW_PARAMETERS = 3451,
};
// The PW and CW pages' "Auto Calc Parameter" keys.
constexpr int32_t MEAS_PW_PARAMETERS_ITEM = 45137;
constexpr int32_t MEAS_CW_PARAMETERS_ITEM = 45138;

class HMeasParamMsgProcessor : public HSubMeasMsgProcessor {
 public:
  explicit HMeasParamMsgProcessor(HMeasManager* manager) : HSubMeasMsgProcessor(manager) {}
  intptr_t Handle(HMessage& mail) override;
  bool CanHandle(int32_t mailId) const override;

  // The two keys publish the mails the manager hands to this link.
  static void RegisterFunctionItems();
};
