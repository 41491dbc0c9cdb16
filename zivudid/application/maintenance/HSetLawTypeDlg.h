#pragma once
// "Set Regulation Type": makes one regime's preset package (FDA, SFDA, CE)
// the factory package and has the preset manager unpack it; the regime is
// then the one the law store reports, also after a restart.
#include <cstdint>

#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

class HSetLawTypeDlg : public HBaseDialog {
 public:
  static constexpr int32_t kId = MODAL_CHOICE_DIALOG_ID;
  static constexpr int32_t kWidth = 419, kHeight = 323;
  enum ControlId : int32_t { kSfda = 0x8000, kFda = 0x8001, kCe = 0x8002, kCancel = 0x8003 };

  HSetLawTypeDlg();
  const char* GetClassName() const override { return "HSetLawTypeDlg"; }
  void OnChildMail(HChildMessage& record) override;

  // 0 FDA, 1 SFDA, 2 CE; shows its result and gives its code (0 success).
  static int32_t SetRegulationType(int32_t type);
};
