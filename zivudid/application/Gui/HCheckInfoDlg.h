#pragma once
// The system information dialog: application version, display resolution,
// operating system and product number, with a note when the display is
// smaller than the screen the program is laid out for.
#include <cstdint>

#include "zivudid/framework/widgets/HBaseDialog.h"

class HButton;
class HLabel;

enum HCheckInfoIds : int32_t {
  CHECKINFO_VERSION_CAPTION = 32770,
  CHECKINFO_RESOLUTION_CAPTION = 32771,
  CHECKINFO_OS_CAPTION = 32772,
  CHECKINFO_VERSION = 32774,
  CHECKINFO_RESOLUTION = 32775,
  CHECKINFO_OS = 32776,
  CHECKINFO_RESOLUTION_NOTE = 32777,
  CHECKINFO_OK = 32778,
  CHECKINFO_PRODUCT_CAPTION = 32779,
  CHECKINFO_PRODUCT = 32780,
};

class HCheckInfoDlg : public HBaseDialog {
 public:
  static constexpr int32_t kWidth = 760, kHeight = 510;
  static constexpr int32_t kMinDisplayWidth = 1366, kMinDisplayHeight = 768;

  // The display is the screen the program draws.
  HCheckInfoDlg();
  HCheckInfoDlg(int32_t displayWidth, int32_t displayHeight);
  const char* GetClassName() const override { return "HCheckInfoDlg"; }
  void OnChildMail(HChildMessage& record) override;

  // The label of an id, none for ids the dialog does not show.
  HLabel* GetLabel(int32_t id);
  HButton* GetOkButton() const { return m_ok; }

 private:
  HButton* m_ok = nullptr;
};
