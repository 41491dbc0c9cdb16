#include "zivudid/application/report/HMeasRptMsgProcessor.h"

#include <memory>

#include "src/kernel/HMail.h"
#include "zivudid/application/report/HCurPatientReportDlg.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/report/print/HPrintViewDialog.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {
constexpr int32_t kArchivedReportMail = 26518;
constexpr int32_t kClaimedMail = 26517;
// Mail 16420's parameter: one item, its flag cleared (1) or set again (257).
constexpr uint16_t kOneItemClear = 1;
constexpr uint16_t kOneItemSet = 257;
}  // namespace

HMeasRptMsgProcessor::HMeasRptMsgProcessor(HObject* parent) : HObject(parent, HObject::AutoId{}) {}

HMeasRptMsgProcessor::~HMeasRptMsgProcessor() = default;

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
  };
  for (const auto& k : keys) {
    if (catalogue.Exists(k.id)) continue;
    HFuncItem item;
    item.Set(k.id, 6, 0, static_cast<int32_t>(MAIL_PUBLISH), k.mail, 0, 0, 0, k.name, 0, k.help, 1);
    catalogue.AddItem(item);
  }
}

bool HMeasRptMsgProcessor::CanHandle(int32_t id) const {
  return id == REPORT_MAIL_KEY || id == REPORT_MAIL_PRINT_VIEW || id == MEAS_MAIL_GROWTH ||
         id == kArchivedReportMail || id == kClaimedMail;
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
      m_directReport = true;
      if (!m_reportOpen) OpenCurrentExamReport();
      m_directReport = false;
      return 0;
    default:
      // The growth curves and archived exams' reports wait for their screens.
      return 0;
  }
}

bool HMeasRptMsgProcessor::OpenCurrentExamReport() {
  HPatientRecord record;
  HPatientManager::Instance()->GetCurrentRecord(record);
  const bool direct = m_directReport;
  int32_t key = direct ? PRINT_VIEW_FUNC_ITEM : REPORT_FUNC_ITEM;
  m_reportOpen = true;
  auto dialog = std::make_unique<HCurPatientReportDlg>(
      nullptr, CURRENT_REPORT_DIALOG_ID, record.basic->TAG_PatientIndex, record.study->TAG_StudyIndex,
      record.series->TAG_SeriesIndex, record.series->TAG_ExamMode, nullptr, 0, 0, direct);
  SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, kOneItemClear, reinterpret_cast<intptr_t>(&key));
  if (direct)
    SendMail(CURRENT_REPORT_DIALOG_ID, CUR_REPORT_MAIL_DIRECT, 0, 0);
  else
    dialog->DoModal();
  dialog.reset();
  m_reportOpen = false;
  SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, kOneItemSet, reinterpret_cast<intptr_t>(&key));
  return true;
}
