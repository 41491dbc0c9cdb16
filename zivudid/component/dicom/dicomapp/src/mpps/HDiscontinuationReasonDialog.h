#pragma once
// The question a cancelled exam's procedure step asks: why the exam was
// cancelled, one of the DICOM discontinuation reasons. The chosen reason
// goes with the step's "DISCONTINUED" report.
#include <cstdint>
#include <string>

#include "zivudid/framework/widgets/HBaseDialog.h"

class HComboBox;

class HDiscontinuationReasonDialog : public HBaseDialog {
 public:
  enum Id : int32_t { kQuestionId = 32768, kOkId = 32769, kReasonsId = 32770 };
  static constexpr int32_t kWidth = 398, kHeight = 198;
  static constexpr int32_t kReasonCount = 21;

  HDiscontinuationReasonDialog();
  const char* GetClassName() const override { return "HDiscontinuationReasonDialog"; }
  void OnChildMail(HChildMessage& record) override;
  // The chosen reason (translated) and its code; none without a chosen row.
  const char* GetReasonText() const;
  const char* GetReasonCode() const;
  HComboBox* Reasons() const { return m_reasons; }

 private:
  HComboBox* m_reasons = nullptr;
};

// Asks the user (application thread); false when no reason was chosen.
bool AskDiscontinuationReason(std::string& code, std::string& meaning);
