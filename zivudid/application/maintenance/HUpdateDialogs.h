#pragma once
// The warning shown, without buttons, while a batch run installs a policy.
#include "zivudid/framework/widgets/HBaseDialog.h"

class HColorChangableWidget;

class HTipDlg : public HBaseDialog {
 public:
  // Laid out for a screen of that size (the scanner's by default).
  explicit HTipDlg(int32_t screenWidth = 1368, int32_t screenHeight = 768);
  const char* GetClassName() const override { return "HTipDlg"; }
  HColorChangableWidget* GetTextWidget() const { return m_text; }

 private:
  HColorChangableWidget* m_text = nullptr;
};
