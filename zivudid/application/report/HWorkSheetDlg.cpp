
#include "zivudid/application/report/HWorkSheetDlg.h"

#include <atomic>
#include <cmath>

#include "zivudid/application/periapp/media/HPrintServiceMng.h"
#include "zivudid/application/preset/HImagingState.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HPeripheralPresets.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/report/print/HPrintViewDialog.h"
#include "zivudid/component/report/print/HPrintVisitor.h"
#include "zivudid/component/report/print/HRTFVisitor.h"
#include "zivudid/peripheral/file/HFileError.h"
#include "zivudid/component/report/print/HRtfPicStrategy.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace {
constexpr uint16_t kLanguageIndex = 24;
// Function items that stay enabled while the report runs modally: Freeze,
// "B" and "Print View".
constexpr int32_t kKeptItems[] = {53256, 53280, 45167};
}  // namespace

HWorkSheetDlg::HWorkSheetDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HBaseDialog(parent, id, x, y, width, height) {
  const int32_t heard[] = {REPORT_MAIL_KEY, PROBE_MAIL_CONNECTION, MODE_MAIL_B_KEY, REPORT_MAIL_PRINT_VIEW,
                           FREEZE_MAIL_ANNOUNCE};
  for (int32_t mail : heard) SubscribeMail(mail, ANY_SENDER);
  SetModalMailFilter(kKeptItems, 3, true);
}

void HWorkSheetDlg::OnMail(HMessage& mail) {
  switch (mail.mailId) {
    case MODE_MAIL_B_KEY:
    case PROBE_MAIL_CONNECTION:
    case REPORT_MAIL_CONFIRM:
      OnOK();
      MarkHandled(mail);
      return;
    case REPORT_MAIL_KEY:
      MarkHandled(mail);
      OnOK();
      return;
    case FREEZE_MAIL_ANNOUNCE:
      // The notice stays for its other listeners.
      if (IsRunning() && freezeWatch.Changed(mail)) OnOK();
      return;
    case REPORT_MAIL_CANCEL: return OnCancel();
    case REPORT_MAIL_PRINT_VIEW:
    case REPORT_MAIL_EXPORT: return ExportReport();
    case REPORT_MAIL_PRINT:
    case MAIL_PRINT_REPORT: return PrintReport();
    case REPORT_MAIL_EXTRA: return HandleExtraCommand();
    default: HBaseDialog::OnMail(mail);
  }
}

void HWorkSheetDlg::OnOK() { EndDialog(DIALOG_OK); }

int32_t HWorkSheetDlg::ReportPrinterType(int32_t type) { return type < 0 || type > 5 ? -1 : type >= 3 ? 5 : 2; }

void HWorkSheetDlg::OnModalStart() {
  HBaseDialog::OnModalStart();
  int32_t type = 0;
  SendMail(PRINTER_STORE_ID, MAIL_PERI_VIDEO_OUTPUT, 0, reinterpret_cast<intptr_t>(&type));
  printerTypeAtStart = type;
  freezeWatch.Start(AskImageFrozen(*this));
  const int32_t mode = ReportPrinterType(type);
  if (mode >= 0) SetVideoPrintMode(this, mode);
}
void HWorkSheetDlg::OnCancel() { EndDialog(DIALOG_CANCEL); }

namespace {
bool AskReportPrinter(HObject& asker, HReportPrinterRecord& record) {
  return asker.SendMail(PRINT_SERVICE_ID, MAIL_PRINT_SERVICE_QUERY, PRINT_QUERY_REPORT_PRINTER,
                        reinterpret_cast<intptr_t>(&record)) != 0;
}
int32_t AskLanguage(HObject& asker) {
  return static_cast<int32_t>(asker.SendMail(LOCALE_STORE_ID, MAIL_LOCALE_LANGUAGE_FIELD, kLanguageIndex, 0));
}
}  // namespace

bool HWorkSheetDlg::QueryReportPrinter(HReportPrinterRecord& record) { return AskReportPrinter(*this, record); }

int32_t HWorkSheetDlg::CurrentLanguage() { return AskLanguage(*this); }

HReportMargins HWorkSheetDlg::PrintMargins(float w, float h) {
  float horizontal = w / 20, vertical = h / 20;
  if (std::fabs(w - 217) < 5 && std::fabs(h - 280) < 5) vertical *= 0.8f;
  if (std::fabs(w - 176) < 10 && std::fabs(h - 250) < 10) horizontal *= 0.8f;
  if (w < 120 || h < 120) return {6, 6, 6, 6};
  return {horizontal, horizontal, vertical, vertical};
}

float HWorkSheetDlg::ExportScale(float w, float h) {
  if (w < 120 || h < 120) return 0.75f;
  if (std::fabs(w - 176) < 10 && std::fabs(h - 250) < 10) return 0.95f;
  return 1.0f;
}

bool HWorkSheetDlg::PrintDocument(HGlyphDocument* document) {
  HReportPrinterRecord printer;
  if (!document || !QueryReportPrinter(printer)) return false;
  const HPaperSettings paper{printer.paperCode, printer.orientation};
  HPrintVisitor visitor(document, printer.printer, &paper);
  const auto w = static_cast<float>(printer.paperWidth), h = static_cast<float>(printer.paperHeight);
  visitor.SetPageSize(w, h);
  const HReportMargins m = PrintMargins(w, h);
  visitor.SetMargins(m.left, m.right, m.top, m.bottom);
  return visitor.Print(CurrentLanguage(), true);
}

float HWorkSheetDlg::GetExportScale() {
  HReportPrinterRecord printer;
  if (!QueryReportPrinter(printer)) return 1.0f;
  return ExportScale(static_cast<float>(printer.paperWidth), static_cast<float>(printer.paperHeight));
}

int32_t HWorkSheetDlg::ExportDocument(HGlyphDocument* document, const char* path) {
  return WriteReportDocumentRtf(document, path);
}

namespace {
// The code of the last report written as RTF (application thread).
std::atomic<int32_t> g_lastRtfExport{FILE_ERR_NONE};
}  // namespace

int32_t GetLastRtfExportResult() { return g_lastRtfExport.load(); }
void SetLastRtfExportResult(int32_t code) { g_lastRtfExport = code; }

void GetReportPaperSize(int32_t& height, int32_t& width) {
  HObject asker;
  HReportPrinterRecord printer;
  if (!AskReportPrinter(asker, printer)) return;
  height = printer.paperHeight;
  width = printer.paperWidth;
}

int32_t WriteReportDocumentRtf(HGlyphDocument* document, const char* path) {
  // A report that gave no document writes no file.
  if (!document) return g_lastRtfExport = FILE_ERR_NOT_FOUND;
  HObject asker;
  HRtfPicAsJpgStrategy pictures;
  HRTFVisitor visitor(document, AskLanguage(asker), &pictures);
  // Without a report printer the paper is unknown (-1 mm): the file keeps the
  // writer's A4 page rather than a size wrapped round to billions of twips.
  int32_t h = -1, w = -1;
  GetReportPaperSize(h, w);
  if (w > 0 && h > 0) {
    visitor.SetPaperSize(w, h);
    visitor.SetMargins(w / 20, w / 20, h / 15, h / 15);
  }
  return g_lastRtfExport = visitor.Export(path);
}
