#pragma once
// The dialog the power key brings up while a background task runs: the
// user either shuts down anyway (the dialog ends with STANDBY_SHUTDOWN and
// presses the power key once more for the power switch) or cancels.
#include <cstdint>

#include "zivudid/framework/widgets/HBaseDialog.h"

constexpr int32_t STANDBY_SHUTDOWN = 0x8000;
constexpr int32_t STANDBY_CANCEL = 32769;

class HStandbyDlg : public HBaseDialog {
 public:
  static constexpr int32_t kWidth = 355, kHeight = 149;

  HStandbyDlg();
  const char* GetClassName() const override { return "HStandbyDlg"; }
  void OnChildMail(HChildMessage& record) override;
};
