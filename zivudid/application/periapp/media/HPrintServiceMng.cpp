#include "zivudid/application/periapp/media/HPrintServiceMng.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/periapp/print/HPrintJobMngDlg.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/peripheral/Print/localprint/HLocalPrintDC.h"

namespace {
constexpr HPaperSettings kReportPaper{9, 1};  // A4, portrait

void CopyText(char* out, size_t size, const std::string& text) {
  const size_t n = std::min(size - 1, text.size());
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}
}  // namespace

HPrintServiceMng::HPrintServiceMng(HObject* parent) : HObject(parent, PRINT_SERVICE_ID) {
  SubscribeMail(MAIL_PRINT_JOB_NOTICE, ANY_SENDER);
  if (!GetFuncItemCatalog().Exists(PRINT_JOB_MANAGE_FUNC)) {
    HFuncItem item;
    item.Set(PRINT_JOB_MANAGE_FUNC, 21, 0, kId, MAIL_PRINT_JOB_MANAGE, 0, 0, 0, "Print job manage", 0, "", 0);
    GetFuncItemCatalog().AddItem(item);
  }
}

HPrintServiceMng::~HPrintServiceMng() {
  GetFuncItemCatalog().RemoveItem(PRINT_JOB_MANAGE_FUNC);
  UnsubscribeMail(MAIL_PRINT_JOB_NOTICE, ANY_SENDER);
}

void HPrintServiceMng::ManageJobs() {
  if (HPrintJobMngDlg::OpenCount() > 0) return;
  HPrintJobMngDlg dialog(this);
  dialog.Attach(&m_jobMonitor);
  dialog.DoModal();
}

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
  if (mail.mailId == MAIL_PRINT_JOB_MANAGE) {
    ManageJobs();
    return;
  }
  if (mail.mailId == MAIL_PRINT_JOB_NOTICE) {
    // The job notice: data says whether jobs wait; the monitor's own notice
    // (param 0) is the dialog's.
    if (mail.param == PRINT_JOB_NOTICE_PENDING) m_jobsPending = mail.data != 0 ? 1 : 0;
    return;
  }
  HObject::OnMail(mail);
}
