#pragma once
// The small dialog that sets the installation's regulation type, kept by the
// law store; run before a whole-preset export by a user allowed to choose it.
#include <cstdint>

#include "zivudid/framework/widgets/HBaseDialog.h"

class HComboBox;

enum HLawTypeSelectIds : int32_t {
  LAWSEL_LABEL = 32768,
  LAWSEL_COMBO = 32769,
  LAWSEL_OK = 32770,
  LAWSEL_CANCEL = 32771,
};

// The regulation types in list order; the index is the stored value.
constexpr int32_t kLawTypeCount = 3;
extern const char kLawTypeTexts[kLawTypeCount][32];

class HLawTypeSelectDlg : public HBaseDialog {
 public:
  static constexpr int32_t kWidth = 360, kHeight = 270;

  HLawTypeSelectDlg();
  const char* GetClassName() const override { return "HLawTypeSelectDlg"; }
  void OnChildMail(HChildMessage& record) override;
  void OnOK() override;

  HComboBox* GetCombo() const { return m_combo; }

 private:
  HComboBox* m_combo = nullptr;
};
