/*
 * Answers the report and growth mails by opening the matching dialog: the current exam's report or
 * print view, an archived exam's report, or the growth curves. A mail reaches Handle through
 * OnMail or through HMeasRptProcessorLink, which forwards to the same processor, so both ways
 * share the open flags. Those flags keep a report mail that arrives while a report is up from
 * opening a second one. RunReport is the common last step of the current and the archived report.
 */
#include "zivudid/application/report/HMeasRptMsgProcessor.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "src/kernel/HMail.h"
#include "zivudid/application/report/HCurPatientReportDlg.h"
#include "zivudid/application/report/HGrowthCurveDlg.h"
#include "zivudid/application/report/HCurExamReport.h"
#include "zivudid/application/report/HReportDataManager.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/report/print/HPrintViewDialog.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/ui/HInfoHandlerBox.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {
constexpr int32_t kClaimedMail = 26517;
// Mail 16420's parameter: one item, its flag cleared (1) or set again (257).
constexpr uint16_t kOneItemClear = 1;
constexpr uint16_t kOneItemSet = 257;
constexpr const char* kNoReportData = "Can not access the report data.";

// A whole decimal number in the 32-bit range, nothing around it.
bool ParseKey(const char* text, int32_t& out) {
  if (!text || !*text) return false;
  // strtoll sets errno on failure but does not clear it on success, so an older error would
  // otherwise pass for an overflow.
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  // errno catches a number too large for long long, *end catches text left over as in "12x", and
  // the bounds catch a number such as 3000000000 that fits long long but not 32 bits. On failure
  // out keeps its value.
  if (errno || *end || value < INT32_MIN || value > INT32_MAX) return false;
  out = static_cast<int32_t>(value);
  return true;
}
}  // namespace

HMeasRptMsgProcessor::HMeasRptMsgProcessor(HObject* parent) : HObject(parent, HObject::AutoId{}) {}

HMeasRptMsgProcessor::~HMeasRptMsgProcessor() = default;

// The link keeps a bare pointer, so the processor has to outlive it.
HMeasRptProcessorLink::HMeasRptProcessorLink(HMeasManager* manager, HMeasRptMsgProcessor* processor)
    : HSubMeasMsgProcessor(manager), m_processor(processor) {}

intptr_t HMeasRptProcessorLink::Handle(HMessage& mail) { return m_processor->Handle(mail); }

bool HMeasRptProcessorLink::CanHandle(int32_t mailId) const { return m_processor->CanHandle(mailId); }

void HMeasRptMsgProcessor::RegisterFunctionItems() {
  HFuncItemCatalog& catalogue = GetFuncItemCatalog();
  const struct {
    int32_t id;
    int32_t mail;
    const char* name;
    const char* help;
  } keys[] = {
      {REPORT_FUNC_ITEM, REPORT_MAIL_KEY, "Report", "Press to display saved patient calculation data on the imaging screen"},
      {PRINT_VIEW_FUNC_ITEM, REPORT_MAIL_PRINT_VIEW, "Print View", "Press to display the print view"},
      {GROWTH_FUNC_ITEM, MEAS_MAIL_GROWTH, "", ""},
  };
  for (const auto& k : keys) {
    // An id already in the catalogue keeps its entry, so a repeated call adds nothing.
    if (catalogue.Exists(k.id)) continue;
    HFuncItem item;
    item.Set(k.id, 6, 0, static_cast<int32_t>(MAIL_PUBLISH), k.mail, 0, 0, 0, k.name, 0, k.help, 1);
    catalogue.AddItem(item);
  }
}

// Has to name every mail that Handle has a case for, since OnMail passes the rest to HObject.
// kClaimedMail has no case there: it is taken, answered with 0 and has no other effect.
bool HMeasRptMsgProcessor::CanHandle(int32_t id) const {
  return id == REPORT_MAIL_KEY || id == REPORT_MAIL_PRINT_VIEW || id == MEAS_MAIL_GROWTH ||
         id == REPORT_MAIL_ARCHIVED || id == kClaimedMail;
}

void HMeasRptMsgProcessor::OnMail(HMessage& mail) {
  if (CanHandle(mail.mailId)) {
    mail.result = Handle(mail);
    return;
  }
  HObject::OnMail(mail);
}

intptr_t HMeasRptMsgProcessor::Handle(HMessage& mail) {
  switch (mail.mailId) {
    case REPORT_MAIL_KEY:
      if (!m_reportOpen) OpenCurrentExamReport();
      return 0;
    case REPORT_MAIL_PRINT_VIEW:
      // Set only for the length of the call: the dialog gets it in its constructor and RunReport
      // reads it. If it stayed set, the next Report key would run the print view.
      m_directReport = true;
      if (!m_reportOpen) OpenCurrentExamReport();
      m_directReport = false;
      return 0;
    case REPORT_MAIL_ARCHIVED:
      if (m_reportOpen) return 0;
      // 1 means the report was shown and 0 that it was not. Any other param passes null texts,
      // which ends in the warning box instead of reading mail.data as an array of strings.
      return OpenArchivedExamReport(mail.param == REPORT_ARCHIVED_TEXTS
                                        ? reinterpret_cast<const char* const*>(mail.data)
                                        : nullptr)
                 ? 1
                 : 0;
    case MEAS_MAIL_GROWTH:
      // The growth curves give way to an open report as well as to their own dialog.
      if (!m_growthOpen && !m_reportOpen) OpenGrowthCurves();
      return 0;
    default:
      return 0;
  }
}

bool HMeasRptMsgProcessor::OpenCurrentExamReport() {
  HPatientRecord record;
  HPatientManager::Instance()->GetCurrentRecord(record);
  auto dialog = std::make_unique<HCurPatientReportDlg>(
      nullptr, CURRENT_REPORT_DIALOG_ID, record.basic->TAG_PatientIndex, record.study->TAG_StudyIndex,
      record.series->TAG_SeriesIndex, record.series->TAG_ExamMode, nullptr, 0, 0, m_directReport);
  RunReport(std::move(dialog));
  return true;
}

void HMeasRptMsgProcessor::OpenGrowthCurves() {
  HPatientManager* patients = HPatientManager::Instance();
  if (!patients) return;
  // Declared before the dialog, which gets a bare pointer into it, so the exam's data outlives the
  // dialog.
  HCurExamReportData data = ReadCurrentExamReport(*patients);
  HPatientRecord record;
  patients->GetCurrentRecord(record);
  // The inner block ends the dialog's life before the flag is cleared, so the flag covers its
  // destruction too.
  m_growthOpen = true;
  {
    // Without the exam's data the dialog has no pages and commits nothing.
    HGrowthCurveDlg dialog(GROWTH_DIALOG_ID, 0, 0, record.series->TAG_SeriesIndex, data.reportData.get());
    dialog.DoModal();
  }
  m_growthOpen = false;
}

bool HMeasRptMsgProcessor::OpenArchivedExamReport(const char* const* texts) {
  int32_t patient = 0, study = 0, series = 0, mode = -1;
  HPatientArchivesManager* archives = HPatientArchivesManager::Instance();
  HPatientArchives* archive = nullptr;
  // Five entries are read: the patient, study and series keys, the folder and the exam mode. The
  // chain stops at the first bad one, so no archive is opened unless all five are usable.
  if (texts && ParseKey(texts[0], patient) && ParseKey(texts[1], study) && ParseKey(texts[2], series) && texts[3] &&
      *texts[3] && ParseKey(texts[4], mode)) {
    // Only a folder that holds an archive: a report never makes one.
    HFsObj fs;
    const std::string database = std::string(texts[3]) + "\\" + HPatientArchives::kDatabaseName;
    if (fs.IsFileExist(database.c_str())) archive = archives->GetArchivesByPath(texts[3], nullptr);
  }
  std::unique_ptr<HCurPatientReportDlg> dialog;
  if (archive)
    dialog = std::make_unique<HCurPatientReportDlg>(nullptr, CURRENT_REPORT_DIALOG_ID, patient, study, series, mode,
                                                    archive, 0, 0, m_directReport);
  if (!dialog || !dialog->HasReportData()) {
    // The dialog was built on the archive, so it goes before the archive is released. Without an
    // archive there is nothing to release.
    dialog.reset();
    if (archive) archives->ReleaseArchives(archive);
    GetInfoHandlerBox().ShowMessage(Translate(kNoReportData), Translate("Warning"));
    return false;
  }
  RunReport(std::move(dialog));
  // RunReport has destroyed the dialog by now, so the archive is again released last, and once for
  // the one GetArchivesByPath.
  archives->ReleaseArchives(archive);
  return true;
}

void HMeasRptMsgProcessor::RunReport(std::unique_ptr<HCurPatientReportDlg> dialog) {
  // Read once, so the key and the way to run stay matched even if a mail handled in between
  // changes m_directReport.
  const bool direct = m_directReport;
  int32_t key = direct ? PRINT_VIEW_FUNC_ITEM : REPORT_FUNC_ITEM;
  m_reportOpen = true;
  SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, kOneItemClear, reinterpret_cast<intptr_t>(&key));
  if (direct)
    SendMail(CURRENT_REPORT_DIALOG_ID, CUR_REPORT_MAIL_DIRECT, 0, 0);
  else
    dialog->DoModal();
  // Destroyed before the flag is cleared and the key comes back: the next report uses the same
  // dialog id and must not meet this one.
  dialog.reset();
  m_reportOpen = false;
  SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, kOneItemSet, reinterpret_cast<intptr_t>(&key));
}
