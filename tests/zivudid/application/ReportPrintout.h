#pragma once
// The current exam's report printed as the user prints it: Ctrl+R opens it,
// its Print and Close buttons; the printout as poppler's pdftotext reads it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "DialogStepDriver.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/application/report/HCurPatientReportDlg.h"
#include "zivudid/peripheral/Print/localprint/HLocalPrintDC.h"

// pressCtrlR presses the key and runs the program until the report is done.
inline std::string PrintedReportText(HObject* app, const TempRoot& root, const std::function<void()>& pressCtrlR) {
  DialogStepDriver driver(app, {CURRENT_REPORT_DIALOG_ID});
  driver.OnNextDialog([] {
    auto* report = dynamic_cast<HCurPatientReportDlg*>(FindObjectById(CURRENT_REPORT_DIALOG_ID));
    ASSERT_NE(report, nullptr);
    for (int32_t control : {CUR_REPORT_PRINT, CUR_REPORT_CLOSE}) {
      HChildMessage click{control, WN_CLICK, 0, 0, 0};
      report->OnChildMail(click);
    }
  });
  pressCtrlR();
  EXPECT_TRUE(driver.ran) << "no report";
  const ProgramResult text = RunProgram({"pdftotext", "-layout", root.Host(GetLastPrintJob().pdf), "-"});
  EXPECT_EQ(text.status, 0) << text.out;
  return text.out;
}
