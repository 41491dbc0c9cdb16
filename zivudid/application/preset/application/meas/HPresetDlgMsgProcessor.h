#pragma once
// The measurement manager's link that opens the "Measure Preset" dialog in
// the Setup screen: the Setup entry's function item sends mail 3466 to the
// manager, which hands it here.
#include <cstdint>

#include "zivudid/component/measure/runtime/HMeasManager.h"

constexpr int32_t MEAS_MAIL_OPEN_PRESET_DIALOG = 3466;
// The function item of the Setup entry "Measure Preset".
constexpr int32_t FUNC_MEASURE_PRESET = 45098;

class HPresetDlgMsgProcessor : public HSubMeasMsgProcessor {
 public:
  // A 16-bit parameter of this value names the exam mode in the data.
  static constexpr uint16_t kParamExamModeGiven = 79;
  static constexpr int32_t kDialogX = 200, kDialogY = 0;
  // The part of the screen right of the Setup tree, so that the dialog
  // never reaches past the screen's edge.
  static constexpr int32_t kDialogWidth = 1368 - kDialogX;

  explicit HPresetDlgMsgProcessor(HMeasManager* manager) : HSubMeasMsgProcessor(manager) {}
  intptr_t Handle(HMessage& mail) override;
  bool CanHandle(int32_t mailId) const override { return mailId == MEAS_MAIL_OPEN_PRESET_DIALOG; }
};

// Start-up: the function item and the Setup entry "Measure Preset".
void RegisterMeasPresetEntry();
