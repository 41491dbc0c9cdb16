/*
 * Ties a report to one exam's measurements, either the running exam's store or an archived exam
 * copied into a store of its own, and picks the template that is filled from them. Opening an exam
 * sets the source that the providers and the IMT template builders read, so it has to come before
 * them. A running exam is edited in a transaction, which the destructor rolls back if it is still
 * open; an archived exam is edited in its copy, which reaches the archive only through
 * SaveHistoryExam. While m_history is set it takes precedence over m_current.
 */
#include "zivudid/application/report/HReportDataManager.h"

#include "zivudid/application/report/HGrowCurveInfo.h"
#include "zivudid/application/report/HIMTTemplateCreator.h"
#include "zivudid/application/report/HReportDataHandler.h"
#include "zivudid/application/report/HReportDataProvider.h"
#include "zivudid/component/measure/results/HRptFindPageBuilder.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HMeasParamMng.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/patient/HExamState.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/report/presets/HReportTemplate.h"
#include "zivudid/component/report/presets/HReportTemplatePresetServer.h"
#include "src/kernel/HObject.h"

// Without a source the text keeps what the caller had in it; with one it is overwritten, even by
// an empty comment.
void GetExamComment(HDBInterface* source, std::string& text) {
  if (!source) return;
  MeasPatientInfo info;
  source->GetPatientData(&info);
  text = info.comment;
}

HReportDataManager::HReportDataManager(HPatientArchives* archives, int32_t patientIndex, int32_t studyIndex,
                                       int32_t seriesIndex)
    : m_archives(archives), m_patientIndex(patientIndex), m_studyIndex(studyIndex), m_seriesIndex(seriesIndex) {
  ReadCurrentExamSeries();
  if (IsRunningExam()) SetCurrentFetus(HMeasParamMng::GetInstance()->GetCurrentFetus());
}

// An open transaction is rolled back here, so edits that no handler committed are lost. The
// gestation length is put back only if an archived exam had replaced it; a negative saved value
// means there is nothing to restore.
HReportDataManager::~HReportDataManager() {
  if (m_current && m_current->IsInTransaction()) m_current->Rollback();
  if (m_savedGestationDays >= 0) SetGestationDays(m_savedGestationDays);
  // The interfaces read through the stores: they go first.
  m_source.reset();
  m_history.reset();
  m_backupSource.reset();
  m_backup.reset();
}

// Leaves 0 unless the report's patient is the running one and the report's archive is the current
// archive; a null archive counts as current. Patient indexes can repeat between archives, so the
// index alone would not settle it.
void HReportDataManager::ReadCurrentExamSeries() {
  m_runningSeriesIndex = 0;
  HPatientRecord running;
  HPatientManager::Instance()->GetCurrentRecord(running);
  // The check for 0 or less comes first because two unset indexes, 0 and 0, would otherwise match.
  if (running.basic->TAG_PatientIndex <= 0 || running.basic->TAG_PatientIndex != m_patientIndex) return;
  bool current = m_archives == nullptr;
  if (!current) {
    HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
    // The archive fetched here is used only for its address and must be handed back with
    // ReleaseArchives.
    HPatientArchives* archives = manager->GetCurrentArchives(nullptr);
    current = archives == m_archives;
    if (archives) manager->ReleaseArchives(archives);
  }
  if (current) m_runningSeriesIndex = running.series->TAG_SeriesIndex;
}

void HReportDataManager::SetTemplate(std::unique_ptr<HReportTemplate> current) { m_template = std::move(current); }

// An exam mode of -1 stands for the running exam's mode. False means that the store gave no
// template for the mode's key, and m_template is then empty, as the former one is already gone.
bool HReportDataManager::SelectTemplateForExamMode(int32_t examMode) {
  if (examMode == -1) {
    HPatientRecord running;
    HPatientManager::Instance()->GetCurrentRecord(running);
    examMode = running.series->TAG_ExamMode;
  }
  const std::string key = ExamReportTemplateId(examMode);
  HObject sender;
  m_template.reset(reinterpret_cast<HReportTemplate*>(
      sender.SendMail(REPORT_TEMPLATE_STORE_ID, RPT_TEMPLATE_MAIL_COPY_OF_KEY, 0, reinterpret_cast<intptr_t>(&key))));
  if (!m_template) return false;
  // The working list holds the edits not yet stored.
  HReportTemplateList working;
  sender.SendMail(REPORT_TEMPLATE_STORE_ID, RPT_TEMPLATE_MAIL_COPY_WORKING, 0, reinterpret_cast<intptr_t>(&working));
  for (const HReportTemplate* t : working)
    if (t->id == m_template->id) {
      // The match is copied because DeleteReportTemplates below frees the whole list, this entry
      // included. Without a match the stored copy stays.
      m_template = std::make_unique<HImpReportTemplate>(*t);
      break;
    }
  DeleteReportTemplates(working);
  return true;
}

// The first template whose display name matches is taken. If none matches, the manager is left
// without a template and the result is false.
bool HReportDataManager::CreateReportTemplates(const std::string& displayName) {
  m_template.reset();
  HReportTemplateList list;
  HObject sender;
  sender.SendMail(REPORT_TEMPLATE_STORE_ID, RPT_TEMPLATE_MAIL_COPY_WORKING, 0, reinterpret_cast<intptr_t>(&list));
  for (const HReportTemplate* t : list)
    if (GetReportTemplateDisplayName(*t) == displayName) {
      m_template = std::make_unique<HImpReportTemplate>(*t);
      break;
    }
  DeleteReportTemplates(list);
  RenewIMTTemplate();
  return m_template != nullptr;
}

// Replaces the template object, so pointers taken from it earlier become invalid. It does nothing
// until a source is open, which is why both ways of opening an exam call it again.
void HReportDataManager::RenewIMTTemplate() {
  if (m_template && m_template->IsImtTemplate() && m_source)
    m_template = HIMTReportTemplateCreator(m_source.get()).CreateTemplate();
}

std::unique_ptr<HReportTemplate> HReportDataManager::CreateIMTWorkSheetTemplate() const {
  if (!m_source) return nullptr;
  return HIMTWorkSheetHorTemplateCreator(m_source.get()).CreateTemplate();
}

// The running store is borrowed, not owned. A null store closes whatever was open and gives null.
HDBInterface* HReportDataManager::OpenCurrentExam(HDBMeasManage* running) {
  m_source.reset();
  m_history.reset();
  m_current = running;
  if (!m_current) return nullptr;
  if (!m_current->IsInTransaction()) {
    if (m_backupPending) {
      // The backup store must be set up before the transaction begins, and only once per request.
      // If a transaction is already open this is skipped and the request stays pending.
      PrepareBackupStore();
      m_backupPending = false;
    }
    m_current->BeginTransaction();
  }
  m_source = std::make_unique<HDBInterface>(m_current, -1);
  RenewIMTTemplate();
  return m_source.get();
}

std::unique_ptr<HReportDataHandler> HReportDataManager::CreateGeneralHandler() {
  // A commit ends the transaction begun on opening, so a new handler for the running exam starts
  // another; otherwise its edits would fall outside one. An archived exam needs none.
  if (m_current && !m_history && !m_current->IsInTransaction()) m_current->BeginTransaction();
  return std::make_unique<HGeneralReportDataHandler>(this);
}

std::unique_ptr<HReportDataHandler> HReportDataManager::CreateIMTHandler() {
  if (m_current && !m_history && !m_current->IsInTransaction()) m_current->BeginTransaction();
  return std::make_unique<HIMTReportDataHandler>(this);
}

std::unique_ptr<HGrowCurveReportDataHandler> HReportDataManager::CreateGrowCurveHandler() {
  return std::make_unique<HGrowCurveReportDataHandler>(this);
}

std::unique_ptr<HGeneralReportDataProviderV2> HReportDataManager::CreateGeneralProviderV2(bool templateOnly,
                                                                                         HGrowCurveInfo* growth) {
  if (!m_source) return nullptr;
  // From the template alone: its findings and text sections, no value.
  std::unique_ptr<HRptPageData> page = templateOnly
                                           ? HRptFindPageBuilder(m_template.get()).TakePageData()
                                           : BuildReportPageData(m_template.get(), m_source.get(), GetDataStore(), m_fetus,
                                                                                 GetExamKeys());
  // An open archived exam makes this false even if a running store is still set.
  const bool running = !m_history && m_current;
  return std::make_unique<HGeneralReportDataProviderV2>(m_template.get(), std::move(page), m_source.get(), m_fetus,
                                                        m_seriesIndex, this, running, growth);
}

// The running exam's record comes from the patient manager and counts only with a patient index
// above 0; any other is loaded from the archive, and without an archive the result is false.
bool HReportDataManager::GetPatientRecord(HPatientRecord& record) const {
  if (!m_history && m_current) {
    HPatientManager::Instance()->GetCurrentRecord(record);
    return record.basic->TAG_PatientIndex > 0;
  }
  return m_archives && m_archives->LoadRecord(m_patientIndex, m_studyIndex, m_seriesIndex, record);
}

HDBManage* HReportDataManager::PrepareBackupStore() {
  MeasPatientInfo info;
  if (m_current) m_current->GetPatientData(info);
  // A new store opens a new in-memory database with an empty table.
  m_backupSource.reset();
  m_backup = std::make_unique<HDBMeasManage>(info, HDBMeasManage::kHistoryTable, nullptr);
  m_backupSource = std::make_unique<HDBInterface>(m_backup.get(), -1);
  return m_backup->GetEngine();
}

// The previous exam is closed and the series index changed before anything can fail, so after a
// false result no source is open.
bool HReportDataManager::OpenHistoryExam(int32_t seriesIndex) {
  m_source.reset();
  m_history.reset();
  m_seriesIndex = seriesIndex;
  if (!m_archives || !m_archives->GetSession()) return false;
  // The exam's patient, study and series rows are the report's patient
  // data; an archive that holds only the series gives what that holds.
  HPatientRecord record;
  if (!m_archives->LoadRecord(m_patientIndex, m_studyIndex, seriesIndex, record)) {
    record = HPatientRecord();
    m_archives->LoadSeries(seriesIndex, record);
  }
  record.series->TAG_SeriesIndex = seriesIndex;
  MeasPatientInfo info;
  CopyFromPatientRecord(info, record);
  info.patientIndex = m_patientIndex;
  info.studyIndex = m_studyIndex;
  info.seriesIndex = seriesIndex;
  // The store stays local until its rows are loaded, so a failed load never becomes the open exam.
  auto store = std::make_unique<HDBMeasManage>(info, HDBMeasManage::kHistoryTable, nullptr);
  if (!m_archives->GetExamTable()->LoadSeriesMeasurements(record, store->GetEngine(), HDBMeasManage::kHistoryTable,
                                                       true))
    return false;
  m_historyStatus = record.series->TAG_ExamStatus;
  // The exam's ages are those of its own species.
  if (m_savedGestationDays < 0) m_savedGestationDays = GetGestationDays();
  SetGestationDays(GestationDaysForSpecies(info.species));
  m_history = std::move(store);
  m_source = std::make_unique<HDBInterface>(m_history.get(), -1);
  RenewIMTTemplate();
  return true;
}

// Writes the copy back under the indexes and exam status it was opened with. It refuses when no
// archived exam is open or when the archive or its session is read-only.
bool HReportDataManager::SaveHistoryExam() {
  if (!m_history || !m_archives || !m_archives->GetExamTable() || m_archives->IsReadOnly()) return false;
  HDBSession* session = m_archives->GetSession();
  if (session && session->IsReadOnly()) return false;
  return m_archives->GetExamTable()->SaveExamMeasurementsToHistory(m_history->GetEngine(), HDBMeasManage::kHistoryTable,
                                                            m_patientIndex, m_studyIndex, m_seriesIndex,
                                                            m_historyStatus, true, nullptr);
}
