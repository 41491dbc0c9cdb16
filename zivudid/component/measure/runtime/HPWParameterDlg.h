#pragma once
// "Auto Spectrum Calculation": which results the automatic spectrum trace
// works out for one exam mode. The boxes start from the record in force;
// OK puts the ticked ones in force (and so into the automatic calculation),
// "Default" also keeps them as the exam mode's stored record. Peak velocity
// is never chosen together with another result.
#include <cstdint>

#include "src/kernel/HUiObjectIds.h"
#include "zivudid/component/measure/presets/HPWParameterServices.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

class HCheckBox;

class HPWParameterDlg : public HBaseDialog {
 public:
  // One modal choice is up at a time; this one is too.
  static constexpr int32_t kObjectId = MODAL_CHOICE_DIALOG_ID;
  static constexpr int32_t kX = 70, kY = 100;
  static constexpr int32_t kWidth = 883, kHeight = 561;
  enum Id : int32_t { kGroupId = 32768, kPeakVelocityId = 32782, kDefaultId = 32788 };
  static constexpr int32_t kBoxCount = 15;

  // The set key is the exam mode whose record is edited.
  HPWParameterDlg(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, int32_t setKey,
                  HCtrlAbstractFactory* factory = nullptr);
  const char* GetClassName() const override { return "HPWParameterDlg"; }
  void OnChildMail(HChildMessage& record) override;
  void OnOK() override;

  HCheckBox* Box(int32_t id) const;
  const HPWAutoTraceParameterData& Values() const { return m_values; }

 private:
  void TakeBoxes();
  void ShowValues();

  HCheckBox* m_boxes[kBoxCount] = {};
  HPWAutoTraceParameterData m_values;
  int32_t m_setKey;
};
