#include "zivudid/application/periapp/media/HPrintServiceMng.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/peripheral/Print/localprint/HLocalPrintDC.h"

namespace {
constexpr HPaperSettings kReportPaper{9, 1};  // A4, portrait

void CopyText(char* out, size_t size, const std::string& text) {
  const size_t n = std::min(size - 1, text.size());
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}
}  // namespace

HPrintServiceMng::HPrintServiceMng(HObject* parent) : HObject(parent, PRINT_SERVICE_ID) {}

bool HPrintServiceMng::GetReportPrinter(HReportPrinterRecord& r) {
  r = HReportPrinterRecord{};
  std::string name = kFilePrinterName;
  if (const char* configured = HEnvironmentConfig::Instance().GetValue("REPORT_PRINTER");
      configured && *configured) {
    // A name the spooler could not take never reaches it.
    if (!HCupsSpooler::IsValidPrinterName(configured)) return false;
    name = configured;
  }
  CopyText(r.device, sizeof r.device, name);
  CopyText(r.printerName, sizeof r.printerName, name);
  r.firstSetting = kReportPaper.orientation;
  r.secondSetting = kReportPaper.paperSize;
  double w = 0, h = 0;
  PaperSizeMM(kReportPaper, w, h);
  r.paperWidth = static_cast<int32_t>(w);
  r.paperHeight = static_cast<int32_t>(h);
  return true;
}

void HPrintServiceMng::OnMail(HMessage& mail) {
  if (mail.mailId == MAIL_PRINT_SERVICE_QUERY &&
      (mail.param == PRINT_QUERY_REPORT_PRINTER || mail.param == PRINT_QUERY_DEFAULT_SERVICE) && mail.data) {
    mail.result = GetReportPrinter(*reinterpret_cast<HReportPrinterRecord*>(mail.data)) ? 1 : 0;
    return;
  }
  HObject::OnMail(mail);
}
