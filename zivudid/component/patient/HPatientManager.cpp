/*
 * Runs the patient side as a single object that owns the exam context and the file agent and holds
 * the archives manager for its lifetime. Exam operations go to the context; saving, opening and
 * closing files go to the agent. Where an operation leaves the current exam, its result passes
 * through LeftExam, which has the agent close a file still shown. The startup settings must be
 * filled before the first Instance call, because the constructor copies them. New exams with a
 * generated ID and pregnancy dates taken from earlier exams are worked out here, against the
 * archives.
 */
#include "zivudid/component/patient/HPatientManager.h"

#include "zivudid/component/measure/HObDating.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientDataUtil.h"
#include "zivudid/component/patient/HExamInfoPages.h"
#include "zivudid/component/patient/HPatientFileAgent.h"
#include "zivudid/component/patient/HPatientInterfaces.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"

namespace {
HPatientManager* g_manager = nullptr;

// The archive's SQL functions on every connection it opens ("CharLike" is
// the database layer's own).
void InstallPatientSqlFunctions(HDBSession* session) { RegisterPatientSqlFunctions(session); }
}  // namespace

HPatientStartupSettings& HPatientManager::StartupSettings() {
  // Lives apart from the manager, so it can be filled before the manager exists and outlasts
  // ReleaseInstance.
  static HPatientStartupSettings settings;
  return settings;
}

HPatientManager* HPatientManager::Instance() {
  // Built at the first call; a call after ReleaseInstance builds a fresh manager with the startup
  // settings as they are then.
  if (!g_manager) g_manager = new HPatientManager;
  return g_manager;
}

void HPatientManager::ReleaseInstance() {
  delete g_manager;
  g_manager = nullptr;
}

HPatientManager::HPatientManager() {
  // The settings come first, so that the folders and the SQL hook are in place before the archives
  // manager, the context and the agent are made.
  ApplyPatientSettings();
  HPatientArchivesManager::Instance();
  m_context = std::make_unique<HExamContext>();
  m_agent = std::make_unique<HPatientFileAgent>();
  CopyFormats();
}

HPatientManager::~HPatientManager() {
  // Context and agent are ended by hand because members would otherwise be destroyed after this
  // body, when the archives manager is already released.
  m_context.reset();
  m_agent.reset();
  HPatientArchivesManager::ReleaseInstance();
  // The measurement session no archive took over.
  delete TakeExamMeasSession();
}

void HPatientManager::ApplyPatientSettings() {
  PatientDataSettings& settings = PatientDataSettings::Instance();
  const HPatientStartupSettings& startup = StartupSettings();
  settings.machineType = "T7";
  // Copied by value: a later change of the startup settings has no effect until this runs again.
  settings.patientDataFolder = startup.patientDataFolder;
  settings.defaultFolder = startup.defaultFolder;
  settings.backupFolder = startup.backupFolder;
  settings.countPatients = true;
  settings.patientLimit = 2000;
  settings.sqlFunctions = &InstallPatientSqlFunctions;
  settings.discBurn = &BurnArchiveFiles;
}

void HPatientManager::CopyFormats() {
  SetDateDisplayOrder(GetExamSettings().dateFormat);
  SetTwelveHourClock(GetExamSettings().timeFormat);
}

void HPatientManager::ApplyDateTimeFormats() {
  // The display formats change first, so that the context and whoever hears the notice already
  // find the new ones. RequestEndExam stands for the formats-changed mail in its declaration; no
  // exam is ended by this function.
  CopyFormats();
  m_context->OnSettingsChanged();
  GetPatientManagerInterface().RequestEndExam();
}

bool HPatientManager::NewExam(HPatientRecord* record, HInfoHandlerStrategy* reporter, HPatientInfoEx* trees,
                              int32_t code) {
  if (!record) return false;
  const bool ok = m_context->NewExam(*record, reporter, trees, code);
  // Set after the context has accepted the exam; a refused one leaves the gestation days as they
  // were.
  if (ok) SetGestationDays(HMeasParamMng::GetInstance()->GetGestationDays());
  return LeftExam(ok);
}

bool HPatientManager::NewAnonymousExam(HInfoHandlerStrategy* reporter) {
  if (!GetExamSettings().quickExam) {
    GetPatientManagerInterface().OpenRegistration();
    // False here means that no exam was started, though the registration page has been asked for.
    return false;
  }
  return NewExamGeneratedId(reporter);
}

bool HPatientManager::NewExamGeneratedId(HInfoHandlerStrategy* reporter) {
  // The clock and the counter are unique within this program only: an ID
  // another program gave its patient in the same database is passed by.
  constexpr int32_t kTries = 10000;
  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetDefaultArchives(reporter);
  char id[65];
  bool made = false;
  for (int32_t i = 0; i < kTries && !made; ++i)
    made = MakeTimeStampId(id, sizeof id) && (!archives || archives->FindPatientIndex(id) <= 0);
  // Given back before the exam starts, whether or not an ID was found.
  HPatientArchivesManager::Instance()->ReleaseArchives(archives);
  // After 10000 failed tries made is still false and the ID is not used.
  return made && NewExamWithId(id, reporter);
}

bool HPatientManager::NewExamWithId(const char* patientId, HInfoHandlerStrategy* reporter) {
  if (!patientId) return false;
  HPatientRecord record;
  record.basic->TAG_PatientID = patientId;
  record.series->TAG_ExamType = 8;
  record.study->TAG_StudyDateTime = DateTimeToMs(LocalDateTimeNow());
  // Study and series share one reading of the clock, so their times cannot differ by the moment
  // between two calls.
  record.series->TAG_SeriesDateTime = record.study->TAG_StudyDateTime;
  record.series->TAG_SeriesNumber = "1";
  // The exam without an animal it takes over keeps its species, and so
  // what was measured in it.
  record.basic->TAG_AnimalSpecies = m_context->GetStateId() == HStateAnonymous::Instance()->GetStateId()
                                        ? m_context->GetRecord().basic->TAG_AnimalSpecies
                                        : GetExamSettings().defaultSpecies;
  return m_context->NewExam(record, reporter, nullptr, EXAM_OP_NEW);
}

bool HPatientManager::Transition(HPatientRecord* record,
                                 bool (HExamContext::*operation)(HPatientRecord&, HInfoHandlerStrategy*),
                                 HInfoHandlerStrategy* reporter) {
  // A null record answers false before the context is touched; this is the one null check for the
  // six operations that come through here.
  return record && (m_context.get()->*operation)(*record, reporter);
}

bool HPatientManager::LeftExam(bool left) {
  // A still shown from the exam left would stay on the next exam's picture
  // with its marks, comments and cine bar, and go into its next save.
  if (left) m_agent->CloseFileOfLeftExam();
  // Hands its argument back so that callers can wrap an operation in it; after a refused operation
  // the shown file stays open.
  return left;
}

bool HPatientManager::ContinueExam(HPatientRecord* record, HInfoHandlerStrategy* reporter) {
  return LeftExam(Transition(record, &HExamContext::ContinueExam, reporter));
}
bool HPatientManager::ResumeExam(HPatientRecord* record, HInfoHandlerStrategy* reporter) {
  return LeftExam(Transition(record, &HExamContext::ResumeExam, reporter));
}
bool HPatientManager::CancelExam(HPatientRecord* record, HInfoHandlerStrategy* reporter) {
  return LeftExam(Transition(record, &HExamContext::CancelExam, reporter));
}
bool HPatientManager::PauseExam(HPatientRecord* record, HInfoHandlerStrategy* reporter) {
  return LeftExam(Transition(record, &HExamContext::PauseExam, reporter));
}
bool HPatientManager::ReviewExam(HPatientRecord* record, HInfoHandlerStrategy* reporter) {
  // Review and update do not go through LeftExam, so a file being shown stays open.
  return Transition(record, &HExamContext::ReviewExam, reporter);
}
bool HPatientManager::UpdateExam(HPatientRecord* record, HInfoHandlerStrategy* reporter) {
  return Transition(record, &HExamContext::UpdateExam, reporter);
}

bool HPatientManager::PauseCurrentExam(HInfoHandlerStrategy* reporter) {
  // Refused while a file is being saved, since a successful pause would close the exam's shown
  // file.
  if (IsSavingFile()) return false;
  // PauseExam takes a record it may change, so it gets a copy and not the context's own.
  HPatientRecord copy = m_context->GetRecord();
  return LeftExam(m_context->PauseExam(copy, reporter));
}

bool HPatientManager::EndExam(HInfoHandlerStrategy* reporter, int32_t code) {
  return LeftExam(m_context->EndExam(reporter, code));
}

HPatientRecord& HPatientManager::GetCurrentRecord(HPatientRecord& out) {
  out = m_context->GetRecord();
  return out;
}

HPatientSeriesRecord& HPatientManager::GetActiveRecord(HPatientRecord& out) {
  out = m_context->GetRecord();
  // Any status other than in progress gives cleared fields, so callers need no status check of
  // their own.
  if (out.series->TAG_ExamStatus != EXAM_IN_PROGRESS) out.Clear();
  // The reference points into out and is valid as long as out is.
  return out.series.fields;
}

bool HPatientManager::IsObDateOpen() {
  const MeasPatientInfo& info = GetMeasDatabase()->GetPatientInfo();
  // Closed when the input type is 5 and its date gives a day number. Type 5 with a date that
  // yields day 0 still counts as open, as does any other type.
  return !(info.eddInputType == 5 && PackedDateToDay(info.eddInputDate) != 0);
}

namespace {
bool IsObDated(const HPatientSeriesRecord& series) {
  // Both are needed: a kind within LMP to EDD, ends included, and a date above 0. A kind chosen
  // without a date does not count as dated.
  return series.TAG_EDDInputType >= OB_KIND_LMP && series.TAG_EDDInputType <= OB_KIND_EDD &&
         series.TAG_EDDInputdate > 0;
}
}  // namespace

bool HPatientManager::FillObDataFromPreviousExam(HPatientArchives* archives, HPatientRecord& record) {
  // Dates the user gave, or the exam was given before, are kept.
  if (!archives || IsObDated(record.series.fields)) return false;
  const int32_t patient = archives->FindPatientIndex(record.basic->TAG_PatientID.c_str());
  if (patient <= 0) return false;
  // The exams before this one, newest first (a new exam: all of them).
  int32_t series = record.series->TAG_SeriesIndex;
  // Each call moves series back to the next older exam. From exam 9 with 7 and 3 before it, 7 is
  // tried first; if it has no dates the loop goes on to 3. An exam that cannot be loaded ends the
  // search with false instead of being skipped.
  while (archives->GetPreviousSeries(patient, series)) {
    HPatientRecord earlier;
    if (!archives->LoadSeries(series, earlier)) return false;
    if (!IsObDated(earlier.series.fields)) continue;
    HPatientSeriesRecord& to = record.series.fields;
    const HPatientSeriesRecord& from = earlier.series.fields;
    // The five fields are taken together from one exam, so that kind, date and gestation agree.
    // Just the caller's record changes; storing it is left to the caller.
    to.TAG_EDDInputType = from.TAG_EDDInputType;
    to.TAG_EDDInputdate = from.TAG_EDDInputdate;
    to.TAG_InputGA = from.TAG_InputGA;
    to.TAG_LMP = from.TAG_LMP;
    to.TAG_Gestation = from.TAG_Gestation;
    return true;
  }
  return false;
}

bool HPatientManager::SaveExamFile(int32_t type, HPatientFileSaveStrategy* strategy, int32_t flags,
                                   HInfoHandlerStrategy* reporter) {
  // Files are the agent's work: this and the three calls below pass their arguments on unchanged,
  // and the three that answer return the agent's result.
  return m_agent->SaveExamFile(type, strategy, flags, reporter);
}

bool HPatientManager::SaveToTarget(int32_t type, HPatientFileSaveStrategy* strategy, int32_t flags,
                                   HInfoHandlerStrategy* reporter) {
  return m_agent->SaveToTarget(type, strategy, flags, reporter);
}

bool HPatientManager::OpenExamFile(const HPatientQueryRecord& file, HInfoHandlerStrategy* reporter) {
  return m_agent->OpenExamFile(file, reporter);
}

void HPatientManager::CloseReviewedFile(bool keepFrozen, HInfoHandlerStrategy* reporter) {
  // Closing at a user's request lets the caller choose keepFrozen; the close after leaving an exam
  // goes through CloseFileOfLeftExam instead.
  m_agent->CloseReviewedFile(keepFrozen, reporter);
}
