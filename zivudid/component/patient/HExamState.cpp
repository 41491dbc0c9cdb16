/*
 * Runs the life of an exam as a state machine: empty, anonymous, normal, review and a short-lived
 * pause. HExamContext holds the current record, the in-memory measurements and the state; its
 * operations go through Run, which notes the operation code, calls the state and then may tell the
 * archive which series is current. A start prepares the record, writes it to the archive where the
 * exam is registered, clears or keeps the measurements, switches the state and calls its OnEnter.
 * An end stores the measurements first, then closes the screens and goes back to empty. The
 * helpers at the end do the archive work and translate between the patient record and the
 * measurement block.
 */
#include "zivudid/component/patient/HExamState.h"

#include <cstdio>
#include <cstdlib>

#include "zivudid/component/measure/HMeasParamMng.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientDataUtil.h"
#include "zivudid/component/patient/HPatientInterfaces.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {
// While this is set, the normal state refuses to end, pause or cancel its exam.
bool g_saving = false;
bool g_pauseMessageShown = false;

// DICOM tags of the exam-info trees.
constexpr int64_t kReferencedStudySequence = 0x00081110;
// A tag is the DICOM group in the high 16 bits and the element in the low 16: 0x0020000E is group
// 0020, element 000E.
constexpr int64_t kReferencedSopClass = 0x00081150;
constexpr int64_t kReferencedSopInstance = 0x00081155;
// Its group, 0x1001, is odd, which DICOM reserves for private data; the series values below are
// kept under this node.
constexpr int64_t kSeriesGroup = 0x10011000;
constexpr int64_t kInstanceCreationDate = 0x00080012;
constexpr int64_t kInstanceCreationTime = 0x00080013;
constexpr int64_t kSeriesInstanceUid = 0x0020000E;
constexpr int64_t kSopInstanceUid = 0x00080018;
constexpr int64_t kSeriesNumber = 0x00200011;

HPatientManagerInterface& Face() { return GetPatientManagerInterface(); }
// An archive obtained from this manager is handed back with ReleaseArchives once the work on it is
// done.
HPatientArchivesManager& Archives() { return *HPatientArchivesManager::Instance(); }

// Without a reporter the text is dropped, so callers must still pass the failure on through their
// result.
void Warn(HInfoHandlerStrategy* reporter, const char* text) {
  if (reporter) reporter->ShowWarning(Translate(text));
}

bool IsAnonymous(const HPatientRecord& record) { return IsAnonymousPatientId(record.basic->TAG_PatientID.c_str()); }

// Validity is judged on the converted date, so a number that gives no real calendar date counts as
// not set.
bool IsValidMs(int64_t ms) {
  HDateTime dt;
  MsToDateTime(ms, dt);
  return dt.IsValid();
}

MeasPatientInfo BlockOf(const HPatientRecord& record) {
  MeasPatientInfo block;
  CopyFromPatientRecord(block, record);
  return block;
}

// The stored measurements, and a new series identity when they changed.
bool StoreMeasurements(const HPatientRecord& record, HDBMeasManage* meas, HInfoHandlerStrategy* reporter) {
  // With nothing changed the second half is skipped and the exam keeps its series identity; a
  // failed save also stops before the stamping.
  return SaveExamMeasurements(record, meas, reporter) && (!meas->IsChanged() || StampSeriesDicomInfo(record, reporter));
}

// A value typed in measurement mode (the right atrial pressure of its
// dialog) is the exam's as much as one typed on the exam information page:
// the record takes it before the exam closes, or a stored exam's report and
// information page would lose it. Limit warnings belong to registration, not
// to the end of an exam, so the write gives none.
bool KeepMeasEnteredValues(HPatientRecord& record, HDBMeasManage* meas, HInfoHandlerStrategy* reporter) {
  const MeasPatientInfo& info = meas->GetPatientInfo();
  HPatientSeriesRecord& series = record.series.fields;
  // Value and unit are compared together, since the same number in another unit is another
  // pressure. When both match, the archive is not opened at all.
  if (info.raPress == series.TAG_RAPress && info.raPressUnit == series.TAG_RAPressUnit) return true;
  series.TAG_RAPress = info.raPress;
  series.TAG_RAPressUnit = info.raPressUnit;
  HPatientArchives* archives = Archives().GetCurrentArchives(reporter);
  if (!archives) return false;
  const bool written = archives->AddExam(record, nullptr);
  Archives().ReleaseArchives(archives);
  return written;
}

// The screens forget the closing exam; its measurements leave memory.
void CloseExamScreens(HDBMeasManage* meas) {
  // The closing is published while the measurements are still loaded; after that the measurement
  // side gets a blank patient block, so nothing of this animal carries over to the next exam.
  Face().PublishExamClosing();
  Face().PublishExamClosingToScreens();
  meas->RefreshExam(false);
  meas->SetPatientInfo(MeasPatientInfo());
}

void ToEmpty(HExamContext& context, HInfoHandlerStrategy* reporter) {
  // Read first, because OnEnter below replaces the context's record with a blank one and the old
  // count would be lost.
  const int32_t fetuses = context.GetRecord().series->TAG_Gestation;
  Face().PublishExamStateChanged();
  context.SetState(HStateEmpty::Instance());
  HStateEmpty::Instance()->OnEnter(context, HPatientRecord(), reporter);
  // A litter's exam is over: what is measured next is one animal's, the
  // first fetus's, until the next exam says otherwise.
  if (fetuses > 1) Face().PostFetusCount(1);
}

// The patient data goes to the measurement side, the fetus count when it changed.
void TakeRecord(HExamContext& context, const HPatientRecord& record) {
  // The old count has to be read before SetRecord overwrites it, or the comparison at the end
  // would find no difference.
  const int32_t fetuses = context.GetRecord().series->TAG_Gestation;
  context.SetRecord(record);
  context.GetMeasDatabase()->SetPatientInfo(BlockOf(record));
  if (record.series->TAG_Gestation != fetuses) Face().PostFetusCount(record.series->TAG_Gestation);
}
}  // namespace

HExamSettings& GetExamSettings() {
  // The one settings object is handed out by reference, so a change made through it counts from
  // the next read on.
  static HExamSettings settings;
  return settings;
}
bool IsSavingFile() { return g_saving; }
void SetSavingFile(bool saving) { g_saving = saving; }

namespace {
// Each state has one instance, made on first use.
template <class State>
State* StateInstance() {
  // Every context shares this instance, which is why the state methods take the context as an
  // argument and keep the exam's data there.
  static State state;
  return &state;
}
}  // namespace

HStateEmpty* HStateEmpty::Instance() { return StateInstance<HStateEmpty>(); }
HStateAnonymous* HStateAnonymous::Instance() { return StateInstance<HStateAnonymous>(); }
HStateNormal* HStateNormal::Instance() { return StateInstance<HStateNormal>(); }
HStateReview* HStateReview::Instance() { return StateInstance<HStateReview>(); }
HStatePause* HStatePause::Instance() { return StateInstance<HStatePause>(); }

// ----------------------------------------------------------- entries

bool HStateEmpty::OnEnter(HExamContext& context, const HPatientRecord& record, HInfoHandlerStrategy*) {
  context.SetRecord(record);
  Face().PublishPatientRecord(record);
  Face().PublishPatientRecordDone();
  return true;
}

bool HStateAnonymous::OnEnter(HExamContext& context, const HPatientRecord& given, HInfoHandlerStrategy*) {
  HPatientRecord record = given;
  // Without an animal the exam measures as the settings' default species
  // does, so registering an animal of that species keeps its measurements.
  if (record.basic->TAG_AnimalSpecies == -1) record.basic->TAG_AnimalSpecies = GetExamSettings().defaultSpecies;
  // Both times get the same value, so the series never starts before its study. A record that
  // already has a valid study time, such as one brought back by ReturnToAnonymous, keeps its
  // times.
  if (!IsValidMs(record.study->TAG_StudyDateTime)) {
    record.study->TAG_StudyDateTime = DateTimeToMs(LocalDateTimeNow());
    record.series->TAG_SeriesDateTime = record.study->TAG_StudyDateTime;
  }
  TakeRecord(context, record);
  Face().RefreshMeasStudy();
  Face().PublishPatientRecord(record);
  Face().PublishPatientRecordDone();
  return true;
}

namespace {
// Common entry for exams with rows in the archive. The patient block is not set here as TakeRecord
// does it: LoadExamMeasurements sets it once the rows are in. Publishing comes last, when record
// and measurements belong together.
void EnterExam(HExamContext& context, const HPatientRecord& record, HInfoHandlerStrategy* reporter) {
  const int32_t fetuses = context.GetRecord().series->TAG_Gestation;
  context.SetRecord(record);
  LoadExamMeasurements(record, context.GetMeasDatabase(), reporter);
  if (record.series->TAG_Gestation != fetuses) Face().PostFetusCount(record.series->TAG_Gestation);
  Face().RefreshMeasStudy();
  Face().PublishPatientRecord(record);
  Face().PublishPatientRecordDone();
}
}  // namespace

bool HStateNormal::OnEnter(HExamContext& context, const HPatientRecord& record, HInfoHandlerStrategy* reporter) {
  EnterExam(context, record, reporter);
  // Run has stored the operation code before the state was called, so the report can tell a new
  // exam from a continued or resumed one.
  HDicomAppInterface::GetInstance()->ReportExamEvent(record, context.GetLastOperation());
  return true;
}

bool HStateReview::OnEnter(HExamContext& context, const HPatientRecord& record, HInfoHandlerStrategy* reporter) {
  EnterExam(context, record, reporter);
  return true;
}

// The fallback of starts that fail from the empty state: the user lands in a usable exam without
// an animal instead of in none. OpenExam comes before OnEnter so that no earlier measurements are
// left in it.
void EnterAnonymousState(HExamContext& context, HInfoHandlerStrategy* reporter) {
  Face().NotifyExamStarted();
  Face().PublishExamStateChanged();
  context.OpenExam();
  context.SetState(HStateAnonymous::Instance());
  HStateAnonymous::Instance()->OnEnter(context, HPatientRecord(), reporter);
}

// ------------------------------------------------------------ starts

bool HStateEmpty::NewExam(HExamContext& context, HPatientRecord& record, HInfoHandlerStrategy* reporter,
                          HPatientInfoEx* trees) {
  // An exam without an animal lives in memory only: nothing is written to the archive and the
  // in-use check is not needed.
  if (IsAnonymous(record)) {
    // The other operation codes get here without this notice.
    if (context.GetLastOperation() == EXAM_OP_NEW) Face().NotifyExamStarted();
    Face().PublishExamStateChanged();
    context.OpenExam();
    context.SetState(HStateAnonymous::Instance());
    return HStateAnonymous::Instance()->OnEnter(context, record, reporter);
  }
  // The study and series IDs must exist before the archive is searched, because ResolveExamIndexes
  // finds stored rows by them.
  CompleteExamDefaults(record);
  record.series->TAG_ExamStatus = EXAM_IN_PROGRESS;
  // The order matters: the in-use check goes by the series index, which a record naming a stored
  // exam may only get inside AddExamToArchives.
  if (!AddExamToArchives(record, reporter, trees) || CheckExamInUse(record, reporter)) {
    EnterAnonymousState(context, reporter);
    return false;
  }
  Face().NotifyExamStarted();
  Face().PublishExamStateChanged();
  // This clears the history, so it has to run before OnEnter, which loads the exam's stored
  // measurements into that same history.
  context.OpenExam();
  context.SetState(HStateNormal::Instance());
  return HStateNormal::Instance()->OnEnter(context, record, reporter);
}

bool HStateAnonymous::NewExam(HExamContext& context, HPatientRecord& record, HInfoHandlerStrategy* reporter,
                              HPatientInfoEx* trees) {
  // The exam is anonymous already, so there is nothing to switch and the measurements taken so far
  // stay.
  if (IsAnonymous(record)) return true;
  CompleteExamDefaults(record);
  record.series->TAG_ExamStatus = EXAM_IN_PROGRESS;
  // With the exam's trees (what a worklist entry scheduled) as from empty.
  if (!AddExamToArchives(record, reporter, trees) || CheckExamInUse(record, reporter)) return false;
  // OpenExam is not called on this path: it would wipe the anonymous measurements that the
  // registered animal is about to take over. A failure above leaves the anonymous exam running,
  // unlike the start from empty.
  HDBMeasManage* meas = context.GetMeasDatabase();
  // The context still holds the anonymous record here. If the default species is 1, registering an
  // animal of species 1 keeps the measurements, while one of species 0 loses them.
  if (record.basic->TAG_AnimalSpecies != context.GetRecord().basic->TAG_AnimalSpecies) {
    // Another species: the anonymous measurements do not apply.
    meas->ClearHistory();
    meas->RefreshExam(false);
    meas->SetPatientInfo(MeasPatientInfo());
    Face().PublishExamClosing();
    Face().PublishExamClosingToScreens();
  } else {
    // The rows are saved under the new exam's indexes, and OnEnter below loads them back from the
    // archive as its own.
    SaveExamMeasurements(record, meas, reporter);
  }
  Face().PublishExamStateChanged();
  context.SetState(HStateNormal::Instance());
  return HStateNormal::Instance()->OnEnter(context, record, reporter);
}

// Shared path of continuing an ended exam and resuming a paused one; status is the one the record
// must have. A paused exam passed to ContinueExam, for instance, is refused, and the user ends up
// in an anonymous exam with false as the answer.
bool HStateEmpty::Reopen(HExamContext& context, HPatientRecord& record, HInfoHandlerStrategy* reporter,
                         int32_t status) {
  if (CheckExamInUse(record, reporter) || record.series->TAG_ExamStatus != status) {
    EnterAnonymousState(context, reporter);
    return false;
  }
  // An ended exam without an animal has nothing to fetch from the archive, so a fresh anonymous
  // exam counts as success here.
  if (status == EXAM_ENDED && IsAnonymous(record)) {
    EnterAnonymousState(context, reporter);
    return true;
  }
  HPatientArchives* archives = Archives().GetDefaultArchives(reporter);
  // A series index of 0 or less means the exam has no row to reopen.
  const bool usable = archives && archives->GetExamTable() && record.series->TAG_SeriesIndex > 0;
  if (usable) {
    // An ended exam has all its missing values completed and takes the current user; a paused one
    // only has an unset mode or probe filled in.
    if (status == EXAM_ENDED) CompleteExamDefaults(record);
    else FillExamModeAndProbe(record);
    record.series->TAG_ExamStatus = EXAM_IN_PROGRESS;
    // The exam can gain data again, so these marks of the finished exam go back to 0 in the same
    // write that changes the status.
    record.series->TAG_StoreClientStatus = 0;
    record.series->TAG_IsBackedUp = 0;
  }
  const bool added = usable && archives->AddExam(record, reporter);
  Archives().ReleaseArchives(archives);
  if (!added) {
    EnterAnonymousState(context, reporter);
    return false;
  }
  // When the exam was made with another mode or probe, that setup is selected. The start notice is
  // sent only if the setup already matches or the selection is turned down.
  if (!IsExamSetupChanged(record) ||
      !Face().SelectExamModeAndProbe(record.series->TAG_ExamMode, record.series->TAG_ProbeId))
    Face().NotifyExamStarted();
  Face().PublishExamStateChanged();
  context.OpenExam();
  context.SetState(HStateNormal::Instance());
  return HStateNormal::Instance()->OnEnter(context, record, reporter);
}

bool HStateEmpty::ContinueExam(HExamContext& context, HPatientRecord& record, HInfoHandlerStrategy* reporter) {
  return Reopen(context, record, reporter, EXAM_ENDED);
}

bool HStateEmpty::ResumeExam(HExamContext& context, HPatientRecord& record, HInfoHandlerStrategy* reporter) {
  return Reopen(context, record, reporter, EXAM_PAUSED);
}

bool HStateEmpty::ReviewExam(HExamContext& context, HPatientRecord& record, HInfoHandlerStrategy* reporter) {
  // Reviewing neither writes the record nor changes its status, so no archive row is touched until
  // an update or the end.
  Face().PublishExamStateChanged();
  context.OpenExam();
  context.SetState(HStateReview::Instance());
  return HStateReview::Instance()->OnEnter(context, record, reporter);
}

// ---------------------------------------------------------------- ends
//
// A store that fails leaves the state, the record and the screens as they
// were and answers false; the screens are told of the closing exam only once
// its data is safe.

bool HStateNormal::EndExam(HExamContext& context, HInfoHandlerStrategy* reporter) {
  if (IsSavingFile()) {
    Warn(reporter, "Can not end exam while saving mfr files");
    return false;
  }
  // The end works on a copy, so that a failed store leaves the context's record with its old
  // status and the exam goes on.
  HPatientRecord copy = context.GetRecord();
  // Only the code EXAM_OP_END_ASKED brings up the question; with another code the exam ends
  // without it.
  if (context.GetLastOperation() == EXAM_OP_END_ASKED && !ConfirmEndExam(copy, reporter)) return false;
  HDBMeasManage* meas = context.GetMeasDatabase();
  // This comes before the status is set, so a typed pressure is written while the exam still has
  // its running status; the ended status goes out with the measurements below.
  if (!KeepMeasEnteredValues(copy, meas, reporter)) return false;
  copy.series->TAG_ExamStatus = EXAM_ENDED;
  if (!StoreMeasurements(copy, meas, reporter)) return false;
  CloseExamScreens(meas);
  // Sending waits until the measurements are stored and the series is stamped. The copy still has
  // the exam's indexes, which ToEmpty clears from the context.
  if (GetExamSettings().sendAtEnd) SendExamToStorage(copy);
  HDicomAppInterface::GetInstance()->ReportExamEvent(copy, 7);
  ToEmpty(context, reporter);
  return true;
}

bool HStateNormal::PauseExam(HExamContext& context, HPatientRecord& record, HInfoHandlerStrategy* reporter) {
  if (IsSavingFile()) {
    // A pause asked for again while the warning is still showing returns false without opening a
    // second one.
    if (!g_pauseMessageShown) {
      g_pauseMessageShown = true;
      Warn(reporter, "Can not pause exam while saving mfr files");
      g_pauseMessageShown = false;
    }
    return false;
  }
  HDBMeasManage* meas = context.GetMeasDatabase();
  if (!KeepMeasEnteredValues(record, meas, reporter)) return false;
  record.series->TAG_ExamStatus = EXAM_PAUSED;
  if (!StoreMeasurements(record, meas, reporter)) return false;
  CloseExamScreens(meas);
  HDicomAppInterface::GetInstance()->ReportExamEvent(record, 1);
  Face().PublishExamStateChanged();
  // This state lasts only until HExamContext::PauseExam calls EndExam on it, which takes the
  // context on to empty.
  context.SetState(HStatePause::Instance());
  return true;
}

bool HStateNormal::CancelExam(HExamContext& context, HPatientRecord& record, HInfoHandlerStrategy* reporter) {
  if (IsSavingFile()) {
    Warn(reporter, "Can not cancel exam while saving mfr files");
    return false;
  }
  // Without a reporter nobody can be asked, and the cancel goes ahead.
  if (reporter && !reporter->Confirm(Translate("The canceled exam can't be restored, are you sure to cancel the exam?"),
                                     Translate("Confirm"), Translate("OK"), Translate("Cancel")))
    return false;
  // Writing the exam's info back proves the archive writable before anything changes.
  HPatientArchives* archives = Archives().GetCurrentArchives(reporter);
  bool writable = false;
  if (archives) {
    const HPatientQueryRecord query = MakeQueryRecord(record);
    HPatientInfoEx trees;
    // The trees are saved just as they were loaded, so this trial write leaves the exam's info
    // with the content it had.
    archives->LoadRecordTrees(query, trees);
    writable = archives->SaveExamInfoTrees(trees, reporter);
    Archives().ReleaseArchives(archives);
  }
  if (!writable) return false;
  // Cancelling deletes nothing here: the exam and its measurements stay in the archive under this
  // status.
  record.series->TAG_ExamStatus = EXAM_CANCELLED;
  HDBMeasManage* meas = context.GetMeasDatabase();
  if (!StoreMeasurements(record, meas, reporter)) return false;
  CloseExamScreens(meas);
  HDicomAppInterface::GetInstance()->ReportExamEvent(record, 2);
  ToEmpty(context, reporter);
  return true;
}

bool HStateAnonymous::EndExam(HExamContext& context, HInfoHandlerStrategy* reporter) {
  // Nothing is stored, because an exam without an animal has no rows to store to; clearing the
  // history drops its measurements for good.
  CloseExamScreens(context.GetMeasDatabase());
  context.GetMeasDatabase()->ClearHistory();
  ToEmpty(context, reporter);
  return true;
}

bool HStateReview::EndExam(HExamContext& context, HInfoHandlerStrategy* reporter) {
  HPatientRecord copy = context.GetRecord();
  HDBMeasManage* meas = context.GetMeasDatabase();
  // The status stays what it was before the review, and no event is reported and nothing is sent,
  // in contrast to the end of a normal exam. A failed store keeps the review open.
  if (!KeepMeasEnteredValues(copy, meas, reporter) || !StoreMeasurements(copy, meas, reporter)) return false;
  CloseExamScreens(meas);
  ToEmpty(context, reporter);
  return true;
}

bool HStatePause::EndExam(HExamContext& context, HInfoHandlerStrategy* reporter) {
  // PauseExam has already stored the data, closed the screens and announced the change, so only
  // the state and the record are left to reset.
  context.SetState(HStateEmpty::Instance());
  HStateEmpty::Instance()->OnEnter(context, HPatientRecord(), reporter);
  return true;
}

// -------------------------------------------------------------- updates

namespace {
bool UpdateStoredExam(HExamContext& context, HPatientRecord& record, HInfoHandlerStrategy* reporter) {
  HPatientArchives* archives = Archives().GetCurrentArchives(reporter);
  if (!archives) return false;
  // The archive comes first: if the write fails, the context, the measurement side and the screens
  // all keep the old record.
  const bool added = archives->AddExam(record, reporter);
  Archives().ReleaseArchives(archives);
  if (!added) return false;
  TakeRecord(context, record);
  Face().RefreshMeasStudy();
  Face().PublishPatientRecord(record);
  return true;
}
}  // namespace

bool HStateNormal::UpdateExam(HExamContext& context, HPatientRecord& record, HInfoHandlerStrategy* reporter) {
  return UpdateStoredExam(context, record, reporter);
}

bool HStateReview::UpdateExam(HExamContext& context, HPatientRecord& record, HInfoHandlerStrategy* reporter) {
  return UpdateStoredExam(context, record, reporter);
}

bool HStateAnonymous::UpdateExam(HExamContext& context, HPatientRecord& record, HInfoHandlerStrategy*) {
  // With no archive row behind the exam, the change is made in memory only and cannot fail.
  TakeRecord(context, record);
  Face().RefreshMeasStudy();
  Face().PublishPatientRecord(record);
  return true;
}

// ------------------------------------------------------------- context

HExamContext::HExamContext() : m_state(HStateEmpty::Instance()) {
  // The default has to be in the record before the next two calls, since both the parameters and
  // the first measurement block take their species from it.
  if (m_record.basic->TAG_AnimalSpecies == -1) m_record.basic->TAG_AnimalSpecies = GetExamSettings().defaultSpecies;
  ShareSpecies();
  OpenMeasDatabase();
}

// Replacing the record through this method keeps the species-dependent parameters in step with it;
// setting the species in m_record directly would leave them on the previous animal.
void HExamContext::SetRecord(const HPatientRecord& record) {
  m_record = record;
  ShareSpecies();
}

// The measurement parameters and the gestational-age helpers follow the
// current exam's animal: a cat's OB dates by the cat's gestation length and
// its body surface area by the cat's factor.
void HExamContext::ShareSpecies() {
  HMeasParamMng* params = HMeasParamMng::GetInstance();
  // The gestation length is read back after the species is set, otherwise the helpers would get
  // the previous animal's.
  params->SetSpecies(m_record.basic->TAG_AnimalSpecies);
  SetGestationDays(params->GetGestationDays());
}

HExamContext::~HExamContext() = default;

void HExamContext::OpenMeasDatabase() {
  const MeasPatientInfo block = BlockOf(m_record);
  // ":memory:" is SQLite's name for a database without a file. Its rows vanish with the
  // connection, so what is to last must be saved to the archive.
  auto* session = new HDBSession(":memory:");
  SetExamMeasSession(session);
  {
    HMeasDataRecord record;
    // The table is created before HDBMeasManage starts to work on the same engine.
    session->CreateTable(*HMeasDataRecord::TempHistTableDef(), false, nullptr, true, true);
  }
  m_meas = std::make_unique<HDBMeasManage>(block, "MeasTable", session->GetEngine());
  m_meas->SetPatientInfo(block);
  m_meas->RefreshExam(true);
}

void HExamContext::OpenExam() {
  // The changed flag is reset after the clearing, so that emptying the history cannot count as a
  // change. An exam closed without a new measurement then keeps its series identity, as
  // StoreMeasurements goes by this flag.
  m_meas->ClearHistory();
  m_meas->SetChanged(false);
}

template <class Operation>
bool HExamContext::Run(int32_t code, bool tellArchive, Operation operation) {
  // Set before the operation runs, because the states read it to decide on notices, the end
  // question and the event to report. Code 0, used by UpdateExam, keeps the previous one.
  if (code) m_lastOperation = code;
  const bool result = operation();
  // This happens whatever the result, since a failed start may still have moved the context to an
  // anonymous exam. m_record is read after the operation and so is the record now in force.
  if (tellArchive) {
    if (HPatientArchives* archives = Archives().GetCurrentArchives(nullptr)) {
      archives->SetCurrentSeries(m_record);
      Archives().ReleaseArchives(archives);
    }
  }
  return result;
}

bool HExamContext::NewExam(HPatientRecord& record, HInfoHandlerStrategy* reporter, HPatientInfoEx* trees,
                           int32_t code) {
  return Run(code, true, [&] {
    const bool result = m_state->NewExam(*this, record, reporter, trees);
    // The caller's record decides, not the state: after a failed registration the refresh still
    // takes place.
    if (!IsAnonymous(record)) {
      m_meas->RefreshExam(false);
    }
    return result;
  });
}

bool HExamContext::ContinueExam(HPatientRecord& record, HInfoHandlerStrategy* reporter) {
  return Run(EXAM_OP_CONTINUE, true, [&] { return m_state->ContinueExam(*this, record, reporter); });
}

bool HExamContext::ResumeExam(HPatientRecord& record, HInfoHandlerStrategy* reporter) {
  return Run(EXAM_OP_RESUME, true, [&] { return m_state->ResumeExam(*this, record, reporter); });
}

bool HExamContext::CancelExam(HPatientRecord& record, HInfoHandlerStrategy* reporter) {
  return Run(EXAM_OP_CANCEL, true, [&] { return m_state->CancelExam(*this, record, reporter); });
}

bool HExamContext::PauseExam(HPatientRecord& record, HInfoHandlerStrategy* reporter) {
  return Run(EXAM_OP_PAUSE, true, [&] {
    // m_state is read twice on purpose. The first call leaves the pause state in it and the second
    // ends that one; if pausing fails, && keeps the running exam from being ended.
    return m_state->PauseExam(*this, record, reporter) && m_state->EndExam(*this, reporter);
  });
}

bool HExamContext::ReviewExam(HPatientRecord& record, HInfoHandlerStrategy* reporter) {
  return Run(EXAM_OP_REVIEW, true, [&] { return m_state->ReviewExam(*this, record, reporter); });
}

bool HExamContext::UpdateExam(HPatientRecord& record, HInfoHandlerStrategy* reporter) {
  return Run(0, false, [&] { return m_state->UpdateExam(*this, record, reporter); });
}

bool HExamContext::EndExam(HInfoHandlerStrategy* reporter, int32_t code) {
  return Run(code, true, [&] { return m_state->EndExam(*this, reporter); });
}

void HExamContext::ReturnToAnonymous(const HPatientRecord& anonymous, HInfoHandlerStrategy* reporter) {
  // OpenExam is left out, so measurements still in the history are not cleared on this way back.
  Face().PublishExamStateChanged();
  SetState(HStateAnonymous::Instance());
  HStateAnonymous::Instance()->OnEnter(*this, anonymous, reporter);
}

bool HExamContext::SetSeriesMppsUid(int32_t seriesIndex, const char* uid, HInfoHandlerStrategy* reporter) {
  // The record in memory has to follow when the series is the current one, or the next write of
  // that record would carry the old UID. A null uid empties the field. For another series only the
  // archive is changed.
  if (seriesIndex == m_record.series->TAG_SeriesIndex) m_record.series->TAG_MPPSSOPInstanceUID = uid ? uid : "";
  HPatientArchives* archives = Archives().GetCurrentArchives(reporter);
  const bool ok = archives && archives->GetExamTable();
  if (ok) archives->SetMppsInstanceUid(seriesIndex, uid);
  Archives().ReleaseArchives(archives);
  return ok;
}

void HExamContext::SaveMeasurementsToHistory(int32_t patientIndex, int32_t studyIndex, int32_t seriesIndex,
                                             HInfoHandlerStrategy* reporter) {
  // An anonymous exam has no patient row the measurements could belong to.
  if (IsAnonymous(m_record)) return;
  HPatientArchives* archives = Archives().GetDefaultArchives(reporter);
  if (!archives) return;
  // The indexes come from the caller and may differ from those of the current record; the rows are
  // saved with the ended status whatever the exam's own status is.
  archives->GetExamTable()->SaveExamMeasurementsToHistory(m_meas->GetEngine(), HDBMeasManage::kHistoryTable, patientIndex,
                                                   studyIndex, seriesIndex, EXAM_ENDED, m_meas->IsChanged(),
                                                   reporter);
  Archives().ReleaseArchives(archives);
}

void HExamContext::StoreExamMeasurements(HInfoHandlerStrategy* reporter) {
  SaveMeasurementsToHistory(m_record.basic->TAG_PatientIndex, m_record.study->TAG_StudyIndex,
                            m_record.series->TAG_SeriesIndex, reporter);
  // The block is built again from the record, so the measurement side goes on with the record's
  // indexes and patient values.
  m_meas->SetPatientInfo(BlockOf(m_record));
}

bool HExamContext::KeepMeasurements(HInfoHandlerStrategy* reporter) {
  // Only a registered exam has rows in the archive; its end writes the same.
  const int32_t state = GetStateId();
  if (state != HStateNormal::Instance()->GetStateId() && state != HStateReview::Instance()->GetStateId()) return false;
  // Unlike the end of an exam, this gives the series no new identity and leaves the exam open.
  return SaveExamMeasurements(m_record, m_meas.get(), reporter);
}

// -------------------------------------------------------------- helpers

bool CheckExamInUse(const HPatientRecord& record, HInfoHandlerStrategy* reporter) {
  HPatientArchives* archives = Archives().GetCurrentArchives(reporter);
  // False also covers an archive that cannot be opened, so a caller that needs the archive has to
  // test for it separately, as the starts do.
  if (!archives) return false;
  const bool inUse = Archives().IsSeriesInUse(archives, record.series->TAG_SeriesIndex);
  Archives().ReleaseArchives(archives);
  if (inUse) Warn(reporter, "Exam In Use");
  return inUse;
}

// Fills gaps and leaves most given values alone. Calling it on a record it has completed keeps the
// IDs and times, which matters for a continued exam that must find its stored rows.
void CompleteExamDefaults(HPatientRecord& record) {
  auto& study = record.study.fields;
  auto& series = record.series.fields;
  const int64_t now = DateTimeToMs(LocalDateTimeNow());
  // No study ID means a new study, so both times become now even if the record brought valid ones.
  if (study.TAG_StudyID.empty()) {
    study.TAG_StudyDateTime = now;
    series.TAG_SeriesDateTime = now;
    study.TAG_StudyID = GenerateDicomUid();
  }
  if (series.TAG_SeriesID.empty()) series.TAG_SeriesID = GenerateDicomUid();
  if (series.TAG_SeriesNumber.empty()) series.TAG_SeriesNumber = "1";
  if (!IsValidMs(study.TAG_StudyDateTime)) {
    study.TAG_StudyDateTime = now;
    series.TAG_SeriesDateTime = now;
  }
  // With a valid study time and an invalid series time, only the series time is replaced, by that
  // of the study.
  if (!IsValidMs(series.TAG_SeriesDateTime)) series.TAG_SeriesDateTime = study.TAG_StudyDateTime;
  if (series.TAG_ExamType == 8 || series.TAG_ExamType == 9) series.TAG_ExamType = Face().GetCurrentExamType();
  FillExamModeAndProbe(record);
  // An operator already named is kept, while the user field is overwritten with whoever is logged
  // in. Without a user name both stay as they are.
  if (const char* user = Face().GetUserName()) {
    if (series.TAG_Operator.empty()) series.TAG_Operator = user;
    series.TAG_User = user;
  }
}

void FillExamModeAndProbe(HPatientRecord& record) {
  int32_t mode = -1, probe = -1;
  Face().GetExamModeAndProbe(mode, probe);
  // Below 0 means not set, and 0 is a real value. A record with mode -1 and probe 3, under a
  // current mode 2 and probe 5, becomes mode 2 and probe 3.
  if (record.series->TAG_ExamMode < 0 && mode >= 0) record.series->TAG_ExamMode = mode;
  if (record.series->TAG_ProbeId < 0 && probe >= 0) record.series->TAG_ProbeId = probe;
}

bool IsExamSetupChanged(const HPatientRecord& record) {
  int32_t mode = -1, probe = -1;
  Face().GetExamModeAndProbe(mode, probe);
  // A difference in either one counts. If the call fills in nothing, both stay -1 and differ from
  // a record with real values.
  return mode != record.series->TAG_ExamMode || probe != record.series->TAG_ProbeId;
}

bool ConfirmEndExam(const HPatientRecord&, HInfoHandlerStrategy* reporter) {
  // The question needs both the setting and a reporter; if either is missing, the end counts as
  // confirmed.
  if (GetExamSettings().confirmEndExam && reporter &&
      !reporter->Confirm(Translate("Do you want to end the current/active exam?"), Translate("Confirm"),
                         Translate("OK"), Translate("Cancel")))
    return false;
  // Reached only after consent, so a declined end leaves the counter and the pending DICOM work
  // alone. If the commit fails, the exam does not end either.
  ResetSendRecordCounter();
  return Face().CommitPendingDicom();
}

// Looks for the record's rows level by level, patient, then study, then series, each within the
// one above. The search stops at the first level not found, and the levels from there on keep the
// indexes they came with.
void ResolveExamIndexes(HPatientRecord& record, HPatientInfoEx* trees, HInfoHandlerStrategy* reporter) {
  HPatientArchives* archives = Archives().GetCurrentArchives(reporter);
  if (!archives) return;
  auto& basic = record.basic.fields;
  auto& study = record.study.fields;
  auto& series = record.series.fields;
  // An index the caller already has is used as it is; the patient ID is searched only without one.
  if (basic.TAG_PatientIndex <= 0) basic.TAG_PatientIndex = archives->FindPatientIndex(basic.TAG_PatientID.c_str());
  if (basic.TAG_PatientIndex > 0) {
    record.basic.object.SetRowId(basic.TAG_PatientIndex);
    const int32_t studyIndex = archives->FindStudyIndex(basic.TAG_PatientIndex, study.TAG_StudyID.c_str());
    if (studyIndex > 0) {
      study.TAG_StudyIndex = studyIndex;
      record.study.object.SetRowId(studyIndex);
      if (trees) {
        // The stored study tree, with the referenced study the caller brought.
        HSimplePersistTree kept(trees->study);
        archives->LoadStudyTree(basic.TAG_PatientIndex, studyIndex, trees->study);
        if (HPersistTreeNode* from = kept.FindNode(kReferencedStudySequence, nullptr)) {
          HPersistTreeNode* to = trees->study.AddNode(kReferencedStudySequence, nullptr);
          // Just these two values are carried over; for the rest the stored study counts.
          for (int64_t tag : {kReferencedSopClass, kReferencedSopInstance})
            trees->study.SetString(tag, kept.GetString(tag, from, 0), to, 0);
        }
      }
      const int32_t seriesIndex = archives->FindSeriesIndex(studyIndex, series.TAG_SeriesID.c_str());
      if (seriesIndex > 0) {
        series.TAG_SeriesIndex = seriesIndex;
        record.series.object.SetRowId(seriesIndex);
      }
    }
  }
  Archives().ReleaseArchives(archives);
}

bool AddExamToArchives(HPatientRecord& record, HInfoHandlerStrategy* reporter, HPatientInfoEx* trees) {
  HPatientArchives* archives = Archives().GetDefaultArchives(reporter);
  if (!archives) return false;
  // Rows already stored must be known before the write, so that an exam that is in the archive is
  // written to its own rows.
  ResolveExamIndexes(record, trees, reporter);
  bool ok = archives->AddExam(record, reporter);
  if (ok && trees) {
    // The tree ids are set after AddExam, when the record has the indexes of its rows, and tie the
    // trees to that study and series.
    trees->study.SetTreeId(record.study->TAG_StudyIndex);
    trees->series.SetTreeId(record.series->TAG_SeriesIndex);
    ok = archives->SaveExamInfoTrees(*trees, reporter);
  }
  Archives().ReleaseArchives(archives);
  return ok;
}

bool LoadExamMeasurements(const HPatientRecord& record, HDBMeasManage* database, HInfoHandlerStrategy* reporter) {
  HPatientArchives* archives = Archives().GetDefaultArchives(reporter);
  if (!archives || !database) return false;
  // The rows go straight from the archive into the history table of the in-memory database.
  const bool ok = archives->GetExamTable()->LoadSeriesMeasurements(record, database->GetEngine(),
                                                               HDBMeasManage::kHistoryTable, true);
  if (ok) {
    // After a failed load the measurement side keeps its previous patient block and
    // AfterHistoryLoad is not run.
    database->SetPatientInfo(BlockOf(record));
    database->AfterHistoryLoad();
  }
  Archives().ReleaseArchives(archives);
  return ok;
}

bool SaveExamMeasurements(const HPatientRecord& record, HDBMeasManage* database, HInfoHandlerStrategy* reporter) {
  HPatientArchives* archives = Archives().GetDefaultArchives(reporter);
  if (!archives || !database) return false;
  // The status is taken from the record, which is why the ends set TAG_ExamStatus before they
  // store.
  const bool ok = archives->GetExamTable()->SaveExamMeasurementsToHistory(
      database->GetEngine(), HDBMeasManage::kHistoryTable, record.basic->TAG_PatientIndex,
      record.study->TAG_StudyIndex, record.series->TAG_SeriesIndex, record.series->TAG_ExamStatus,
      database->IsChanged(), reporter);
  Archives().ReleaseArchives(archives);
  return ok;
}

// Gives the series new UIDs, a new creation time and the next number. In DICOM a UID stands for
// one fixed content, so changed measurements need new ones; the study's own UID is not touched.
bool StampSeriesDicomInfo(const HPatientRecord& record, HInfoHandlerStrategy* reporter) {
  HPatientArchives* archives = Archives().GetDefaultArchives(reporter);
  if (!archives || !archives->GetExamTable()) return false;
  const HPatientQueryRecord query = MakeQueryRecord(record);
  HPatientInfoEx trees;
  // The stored trees are loaded first, so that saving them again keeps the values not set below.
  archives->LoadRecordTrees(query, trees);
  const std::string seriesUid = GenerateDicomUid();
  const std::string instanceUid = GenerateDicomUid();
  const HDateTime now = LocalDateTimeNow();
  // The values are checked before the first is put in, so the stored series never gets only part
  // of a new identity.
  bool ok = !seriesUid.empty() && !instanceUid.empty() && now.IsValid();
  if (ok) {
    char date[50], time[50];
    // DICOM writes dates as eight digits, hence the padding: March 5 becomes 0305 after the year.
    std::snprintf(date, sizeof date, "%.4d%.2d%.2d", now.GetYear(), now.GetMonth(), now.GetDay());
    std::snprintf(time, sizeof time, "%s", FormatDateTime(now, "%H%M%S").c_str());
    HPersistTreeNode* group = trees.series.AddNode(kSeriesGroup, nullptr);
    const char* stored = trees.series.GetString(kSeriesNumber, group, 0);
    // No stored number counts as series 1, the default in CompleteExamDefaults, and gives "2"; a
    // stored "4" gives "5". Text that is no number reads as 0 and gives "1".
    const std::string number = stored && *stored ? std::to_string(std::atoi(stored) + 1) : "2";
    trees.series.SetString(kInstanceCreationDate, date, group, 0);
    trees.series.SetString(kInstanceCreationTime, time, group, 0);
    trees.series.SetString(kSeriesInstanceUid, seriesUid.c_str(), group, 0);
    trees.series.SetString(kSopInstanceUid, instanceUid.c_str(), group, 0);
    trees.series.SetString(kSeriesNumber, number.c_str(), group, 0);
    ok = archives->SaveExamInfoTrees(trees, reporter);
  }
  Archives().ReleaseArchives(archives);
  return ok;
}

void SendExamToStorage(const HPatientRecord& record) {
  HDicomAppInterface::GetInstance()->SendExam(MakeQueryRecord(record), nullptr);
}

// --------------------------------------------------- measurement block

namespace {
// One list of the fields shared by a record and the measurement block, used
// in both directions.
template <class Block, class Record, class Copy>
void MapMeasFields(Block& b, Record& r, Copy copy) {
  // auto& picks up const from the argument, so the side being read stays read-only in either
  // direction. A field added to this list is copied both ways at once.
  auto& basic = r.basic.fields;
  auto& study = r.study.fields;
  auto& series = r.series.fields;
  // The row indexes travel too: copying a block into the record of another exam would point that
  // record at the block's rows.
  copy(b.patientIndex, basic.TAG_PatientIndex);
  copy(b.studyIndex, study.TAG_StudyIndex);
  copy(b.seriesIndex, series.TAG_SeriesIndex);
  copy(b.inputGA, series.TAG_InputGA);
  copy(b.birth, basic.TAG_Birth);
  copy(b.gestation, series.TAG_Gestation);
  copy(b.gravida, series.TAG_GRAVIDA);
  copy(b.para, series.TAG_PARA);
  copy(b.ectopic, series.TAG_Ectopic);
  copy(b.aborta, series.TAG_ABORTA);
  copy(b.lmp, series.TAG_LMP);
  copy(b.sex, basic.TAG_PatientsSex);
  copy(b.species, basic.TAG_AnimalSpecies);
  copy(b.studyDateTime, study.TAG_StudyDateTime);
  copy(b.examType, series.TAG_ExamType);
  copy(b.examMode, series.TAG_ExamMode);
  // Here and below, a value and its unit are copied as a pair and nothing is converted; a value
  // without its unit would be read on the wrong scale.
  copy(b.height, study.TAG_Height);
  copy(b.heightUnit, study.TAG_HeightUnit);
  copy(b.weight, study.TAG_Weight);
  copy(b.weightUnit, study.TAG_WeightUnit);
  copy(b.ageValue, study.TAG_PatientsAgeValue);
  copy(b.ageUnit, study.TAG_PatientsAgeUnit);
  copy(b.bpHigh, series.TAG_BPHigh);
  copy(b.bpHighUnit, series.TAG_BPHighUnit);
  copy(b.bpLow, series.TAG_BPLow);
  copy(b.bpLowUnit, series.TAG_BPLowUnit);
  copy(b.hr, series.TAG_HR);
  copy(b.hrUnit, series.TAG_HRUnit);
  // KeepMeasEnteredValues compares this pair when an exam closes, because the measurement side can
  // change it on its own.
  copy(b.raPress, series.TAG_RAPress);
  copy(b.raPressUnit, series.TAG_RAPressUnit);
  copy(b.serumPsa, series.TAG_SerumPSA);
  copy(b.serumPsaUnit, series.TAG_SerumPSAUnit);
  copy(b.ppsaCoef, series.TAG_PPSACoef);
  copy(b.ppsaCoefUnit, series.TAG_PPSACoefUnit);
  copy(b.bpLeftLow, series.TAG_BPLeftLow);
  copy(b.bpLeftLowUnit, series.TAG_BPLeftLowUnit);
  copy(b.bpLeftHigh, series.TAG_BPLeftHigh);
  copy(b.bpLeftHighUnit, series.TAG_BPLeftHighUnit);
  copy(b.bpRightLow, series.TAG_BPRightLow);
  copy(b.bpRightLowUnit, series.TAG_BPRightLowUnit);
  copy(b.bpRightHigh, series.TAG_BPRightHigh);
  copy(b.bpRightHighUnit, series.TAG_BPRightHighUnit);
  copy(b.eddInputDate, series.TAG_EDDInputdate);
  copy(b.eddInputType, series.TAG_EDDInputType);
  copy(b.bsaFormulaMode, study.TAG_BSAFomulaMode);
  copy(b.patientId, basic.TAG_PatientID);
  copy(b.operatorName, series.TAG_Operator);
  copy(b.user, series.TAG_User);
  copy(b.lastName, basic.TAG_PatientsLastName);
  copy(b.firstName, basic.TAG_PatientsFirstName);
  copy(b.middleName, basic.TAG_PatientsMiName);
  copy(b.host, basic.TAG_AnimalHost);
  copy(b.animalNumber, basic.TAG_AnimalNumber);
  copy(b.comment, series.TAG_Comment);
  copy(b.refPhy, study.TAG_RefPhy);
  copy(b.accession, study.TAG_Accession);
  copy(b.description, study.TAG_Discription);
  copy(b.primaryIndications, series.TAG_PrimaryIndications);
  copy(b.secondaryIndications, series.TAG_SecondaryIndications);
  copy(b.cpt4Code, series.TAG_CPT4Code);
  copy(b.cpt4Description, series.TAG_CPT4Description);
}
}  // namespace

void CopyFromPatientRecord(MeasPatientInfo& block, const HPatientRecord& record) {
  // copy is called with the block's field first, so in this direction the first argument is the
  // target.
  MapMeasFields(block, record, [](auto& to, const auto& from) { to = from; });
}

void CopyToPatientRecord(HPatientRecord& record, const MeasPatientInfo& block) {
  // The roles are swapped: the block is the source. Record fields missing from the list, such as
  // TAG_ExamStatus and TAG_ProbeId, keep their values.
  MapMeasFields(block, record, [](const auto& from, auto& to) { to = from; });
}
