#pragma once
// The base of the full-screen report dialog of an exam: the report keys and
// system events close, print or export the report, and a formatted document
// prints on the report printer with margins chosen by the paper size.
#include <cstdint>

#include "src/kernel/HPowerSaveHold.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"
#include "zivudid/component/report/print/HPrintViewDialog.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "src/kernel/HStateMails.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

class HGlyphDocument;
struct PrintServiceInfo;
// The report printer as the print service manager describes it (query 4 of
// mail 20815): its device, printer name, settings and paper in millimetres.
using HReportPrinterRecord = PrintServiceInfo;

enum HReportMail : int32_t {
  REPORT_MAIL_CONFIRM = DLG_MAIL_CONFIRM,
  REPORT_MAIL_CANCEL = DLG_MAIL_CANCEL,
  REPORT_MAIL_EXPORT = 26553,
  REPORT_MAIL_PRINT = 26550,
  REPORT_MAIL_EXTRA = 26552,
};

// Page margins in millimetres.
struct HReportMargins {
  float left = 0, right = 0, top = 0, bottom = 0;
};

class HWorkSheetDlg : public HBaseDialog {
 public:
  HWorkSheetDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HWorkSheetDlg"; }
  void OnMail(HMessage& mail) override;
  void OnOK() override;
  void OnCancel() override;
  // The printer goes into its report mode as the report starts running.
  void OnModalStart() override;
  // The report mode of a printer type (2 or 5), or -1 for a type outside 0
  // to 5, which is left alone.
  static int32_t ReportPrinterType(int32_t type);

  virtual void PrintReport() = 0;
  virtual void ExportReport() = 0;
  virtual void HandleExtraCommand() = 0;

  // False when no report printer is configured or the printout failed.
  bool PrintDocument(HGlyphDocument* document);
  // The RTF export's page scale for the report printer's paper.
  float GetExportScale();
  // Writes the document as RTF on the report printer's paper: the file
  // layer's code, 60 when the whole file was written.
  int32_t ExportDocument(HGlyphDocument* document, const char* path);

  // The report printer; false when none is configured.
  bool QueryReportPrinter(HReportPrinterRecord& record);
  static HReportMargins PrintMargins(float paperWidth, float paperHeight);
  static float ExportScale(float paperWidth, float paperHeight);
  // The user-interface language index of the locale presets (0 when none answers).
  int32_t CurrentLanguage();

  // While the report exists the power-save controller leaves its idle
  // handling.
  HPowerSaveHold powerSaveHold;
  // The printer type when the report last started running.
  int32_t printerTypeAtStart = 0;
  // The picture's freeze state when the report last started running.
  HFreezeChangeWatch freezeWatch;
  int32_t patientKey = -1;
  int32_t studyKey = -1;
  int32_t seriesKey = -1;
};

// Writes a report document as RTF on the report printer's paper (the
// writer's A4 page when no printer answers): the file layer's code, 60 when
// the whole file was written; 24, and no file, without a document.
int32_t WriteReportDocumentRtf(HGlyphDocument* document, const char* path);
// The code of the last report written as RTF (60 before the first): what a
// failed export's message tells.
int32_t GetLastRtfExportResult();
// An export that ends before it writes records its code here.
void SetLastRtfExportResult(int32_t code);
// The report printer's paper (millimetres); both stay as they were when the
// print service does not answer.
void GetReportPaperSize(int32_t& height, int32_t& width);
