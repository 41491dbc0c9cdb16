#pragma once
// Opens the report screen on the report keys: "Report" (mail 3441) opens the
// report of the exam in progress and runs it modally; "Print View" (mail
// 3467) makes it in print-only mode and lets it open the print preview.
// The measurement manager hears these mails and hands them to the processor
// through its chain. One report is open at a time.
#include <cstdint>
#include <memory>

#include "src/kernel/HObject.h"
#include "zivudid/component/measure/runtime/HMeasManager.h"

class HCurPatientReportDlg;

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
  // The growth-curve dialog over the running exam, run modally.
  void OpenGrowthCurves();
  // The report of an exam of the archive in a folder; false (and the
  // warning box) when the texts name no exam it holds.
  bool OpenArchivedExamReport(const char* const* texts);
  // Runs the dialog (or, print-only, its print view) with the report key
  // off meanwhile, and deletes it.
  void RunReport(std::unique_ptr<HCurPatientReportDlg> dialog);

  bool m_reportOpen = false;
  bool m_directReport = false;
  bool m_growthOpen = false;
};

// The processor's place in the measurement manager's chain; the processor
// itself belongs to the application object.
class HMeasRptProcessorLink : public HSubMeasMsgProcessor {
 public:
  HMeasRptProcessorLink(HMeasManager* manager, HMeasRptMsgProcessor* processor);
  intptr_t Handle(HMessage& mail) override;
  bool CanHandle(int32_t mailId) const override;

 private:
  HMeasRptMsgProcessor* m_processor;
};
