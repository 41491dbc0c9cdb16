#pragma once
// Opens the report screen on the report keys: "Report" (mail 3441) opens the
// report of the exam in progress and runs it modally; "Print View" (mail
// 3467) makes it in print-only mode and lets it open the print preview.
// Until the measurement manager exists, the processor hears these mails
// itself. One report is open at a time.
#include <cstdint>

#include "src/kernel/HObject.h"

constexpr int32_t REPORT_FUNC_ITEM = 44983;
constexpr int32_t PRINT_VIEW_FUNC_ITEM = 45167;

class HMeasRptMsgProcessor : public HObject {
 public:
  explicit HMeasRptMsgProcessor(HObject* parent);
  ~HMeasRptMsgProcessor() override;
  const char* GetClassName() const override { return "HMeasRptMsgProcessor"; }
  void OnMail(HMessage& mail) override;
  bool CanHandle(int32_t mailId) const;
  intptr_t Handle(HMessage& mail);
  bool IsReportOpen() const { return m_reportOpen; }

  // The catalogue entries of the two keys, which publish the mails above.
  static void RegisterFunctionItems();

 private:
  bool OpenCurrentExamReport();

  bool m_reportOpen = false;
  bool m_directReport = false;
};
