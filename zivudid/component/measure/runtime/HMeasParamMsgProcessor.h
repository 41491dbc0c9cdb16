#pragma once
// The measurement manager's link for the measurement settings: the fetus,
// side, position and wall new values are measured under (stepped by their
// menu rows, answered as the rows ask), and "Auto Calc Parameter" of the
// PW and the CW page (mails 3450 and 3451), which opens the automatic
// spectrum results of the current exam mode.
#include <cstdint>

#include "zivudid/component/measure/runtime/HMeasManager.h"

enum HMeasParamMail : int32_t {
  MEAS_MAIL_PW_PARAMETERS = 3450,
  MEAS_MAIL_CW_PARAMETERS = 3451,
  // The settings' rows: step (parameter 2 next, 3 previous), set (4, the
  // value as data) or ask (9). The change goes down the tree and is
  // published under the mail beside it (3436, 3445, 3447, 3457).
  MEAS_MAIL_FETUS_PARAM = 26438,
  MEAS_MAIL_SIDE_PARAM = 3444,
  MEAS_MAIL_POSITION_PARAM = 3446,
  MEAS_MAIL_WALL_PARAM = 3456,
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

  // The fetus after a step: wrapping over the exam's fetuses (1 to count).
  static int32_t StepFetus(int32_t fetus, int32_t count, int32_t delta);
  // The exam's fetuses, from its patient data; 1 without an exam.
  static int32_t ExamFetusCount();

 private:
  intptr_t HandleFetus(HMessage& mail);
  intptr_t HandleSetting(HMessage& mail);
};
