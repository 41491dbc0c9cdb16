/*
 * Copies or moves exams between patient archives on drives, or stages them in a temporary archive
 * and burns them onto a disc. The transfer task opens both archives and has one child task per
 * requested exam; for a disc that child pairs a staging step with a burn step. An exam is locked,
 * checked for conflict and space, and given folders; then its files are copied or listed, and its
 * rows are copied in one transaction with the source database attached to the destination's
 * session. Once the children are done, the transfer burns what was staged, releases the archives
 * and drops the staging folder. Questions, mails and deletes from the source go to the application
 * thread as messages.
 */
#include "zivudid/component/patient/HPatientTransfer.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

#include "zivudid/component/patient/HArchiveSql.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/patient/database/HDBSession.h"
#include "zivudid/component/patient/database/HPatientTables.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/framework/commontool/tasks/HTaskMng.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileError.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFileUtil.h"

namespace {
// CopyRows attaches the source database under this name and SourceTable puts it before a table's
// name, so both must use the same one.
constexpr const char* kTransSourceSchema = "source_db";
constexpr const char* kTransDiskFailed = "Disk file operation failed!";
constexpr const char* kTransDatabaseFailed = "Operate database fail";
constexpr const char* kTransNotInArchive = "Exam is not exist or in use";
constexpr const char* kTransActiveExam = "Can't access active exam";
constexpr const char* kTransCannotOpen = "Patient database can't open";
constexpr const char* kTransNoSpace = "Destination has not enough space";
constexpr const char* kTransNoDisc = "Commit burn task failed";
constexpr const char* kTransInsertDisc = "Operation failed. Please insert a disc and retry.";
constexpr const char* kTransBurning = "The disk is burning";
constexpr const char* kTransNoFile = "Specified file or directory does not exist.";

// Within one statement the qualified name means the source's table and the bare name the
// destination's table of the same name.
std::string SourceTable(const char* table) { return std::string(kTransSourceSchema) + "." + table; }

// Upper case lets "d:\x" and "D:\y" compare as the same drive, 'D'. An empty path gives '\0'. The
// cast keeps toupper defined for bytes above 127.
char TransDriveOf(const std::string& path) {
  return path.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
}

// The archive calls take the three row keys together with the folder of the archive they belong
// to; keys of one archive mean nothing in another.
HPatientQueryRecord TransKeyOf(const HExamRowCopy::Keys& keys, const std::string& folder) {
  HPatientQueryRecord key;
  key.patientIndex = keys.patient;
  key.studyIndex = keys.study;
  key.seriesIndex = keys.series;
  key.archiveFolder = folder;
  return key;
}

// Runs on the application thread: the conflict question registered by the
// patient screens. Without one nothing is overwritten that nobody allowed.
class HPatientTransConflictMsg : public HTaskMessage {
 public:
  HPatientTransConflictMsg(const std::string& patientId, int64_t examDateTime)
      : m_patientId(patientId), m_dateTime(examDateTime) {}
  void Execute() override {
    PatientDataSettings::ConflictQuestion question = PatientDataSettings::Instance().copyConflict;
    if (!question) return;
    HDateTime when;
    MsToDateTime(m_dateTime, when);
    char text[256] = {};
    FormatDateAndTimeText(when, text, sizeof text, 4, 0);
    answer = question(m_patientId.c_str(), text);
  }
  // AskTransConflict reads this once Submit has returned true. It stays at leave when no question
  // is registered.
  int32_t answer = TRANS_LEAVE;

 private:
  std::string m_patientId;
  int64_t m_dateTime;
};

// Runs on the application thread: what the screens are told after an exam
// of a disk, and a moved exam's delete from its source.
class HPatientTransDiskNotifyMsg : public HTaskMessage {
 public:
  // One message does one thing: Execute tests added, then changed, then delete, and stops at the
  // first flag that is set.
  enum Flags : int32_t { kDeleteExam = 1, kExamAdded = 2, kExamsChanged = 4 };
  HPatientTransDiskNotifyMsg(const std::string& folder, const HExamNodeData& exam, int32_t flags,
                             HInfoHandlerStrategy* owner)
      : m_flags(flags), m_owner(owner) {
    m_request.folder = folder;
    m_request.exams.push_back(exam);
  }
  void Execute() override {
    if (m_flags & kExamAdded) return Publish(PATIENT_MAIL_EXAM_ADDED, m_request);
    if (m_flags & kExamsChanged) return Publish(PATIENT_MAIL_EXAMS_CHANGED, m_request);
    if (!(m_flags & kDeleteExam)) return;
    HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
    HPatientArchives* archives = manager->GetArchivesByPath(m_request.folder.c_str(), nullptr);
    if (!archives) return;
    bool deleted = false;
    if (!archives->IsReadOnly() && archives->BeginTransaction()) {
      deleted = archives->DeleteExam(MakeQueryRecord(m_request.exams.front(), m_request.folder));
      // EndTransaction is called whether the delete worked or not and is given its result, so a
      // failed delete is not committed. The exam counts as deleted when both the delete and the
      // commit succeed.
      deleted = archives->EndTransaction(deleted) && deleted;
    }
    manager->ReleaseArchives(archives);
    if (deleted)
      Publish(PATIENT_MAIL_EXAMS_DELETED, m_request);
    else if (m_owner)
      m_owner->ShowError(Translate("Exam In Use"));
  }
  // The mail carries the address of the caller's request, not a copy, so the request must live as
  // long as a receiver uses it. Without a manager the mail is dropped.
  static void Publish(int32_t mail, const HPatientTransRequest& request) {
    if (HPatientManager* manager = HPatientManager::Instance())
      manager->PublishMail(mail, 0, reinterpret_cast<intptr_t>(&request));
  }

 private:
  int32_t m_flags;
  // Borrowed from the task that sends the message. When it is null, a failed delete shows no
  // error.
  HInfoHandlerStrategy* m_owner;
  HPatientTransRequest m_request;
};

// Runs on the application thread after a disc's burn: the burnt exams
// leave their source (a move) or count as backed up there, told to the
// screens ten at a time, in transactions of a hundred; or the disc's
// folder is told that the transfer has finished.
class HPatientTransCDRWNotifyMsg : public HTaskMessage {
 public:
  // These flags can be combined: kFinished sends a mail, while the other two need the source
  // archive opened. A message with kFinished alone returns before that.
  enum Flags : int32_t { kDeleteExams = 1, kFinished = 2, kMarkBackedUp = 4 };
  HPatientTransCDRWNotifyMsg(HPatientTransRequest request, int32_t flags, const char* caption,
                             HInfoHandlerStrategy* owner)
      : m_request(std::move(request)), m_flags(flags), m_caption(caption), m_owner(owner) {}
  void Execute() override {
    // The disc itself is not opened to say that the transfer is done.
    if (m_flags & kFinished) HPatientTransDiskNotifyMsg::Publish(PATIENT_MAIL_EXAMS_PLACED, m_request);
    if (!(m_flags & (kDeleteExams | kMarkBackedUp))) return;
    HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
    HPatientArchives* archives = manager->GetArchivesByPath(m_request.folder.c_str(), nullptr);
    if (!archives) return;
    // The wait box needs both a caption and an owner. The same flag closes it at the end, which
    // keeps ShowWait and CloseWait paired.
    const bool box = m_caption && m_owner;
    if (box) m_owner->ShowWait(Translate("Please wait..."), Translate(m_caption));
    // A read-only archive skips the delete and the error text alike; the error is shown when a
    // delete was tried and ForEachExam returned false.
    if ((m_flags & kDeleteExams) && !archives->IsReadOnly() &&
        !ForEachExam(archives, PATIENT_MAIL_EXAMS_DELETED, [&](const HExamNodeData& exam) {
          return archives->DeleteExam(MakeQueryRecord(exam, m_request.folder));
        }) &&
        m_owner)
      m_owner->ShowError(Translate("Exam In Use"));
    if (m_flags & kMarkBackedUp)
      ForEachExam(archives, PATIENT_MAIL_EXAMS_CHANGED,
                  [&](const HExamNodeData& exam) { return archives->SetBackedUp(exam.TAG_SeriesIndex, true, false); });
    manager->ReleaseArchives(archives);
    if (box) m_owner->CloseWait();
  }

 private:
  // The step for every exam while each succeeds, committed every hundred
  // exams and at the end. The screens hear of the exams of each commit ten
  // at a time, and only once it is committed: a roll-back leaves them
  // nothing to take back.
  bool ForEachExam(HPatientArchives* archives, int32_t mail, const std::function<bool(const HExamNodeData&)>& step) {
    // False means that a begin, a step or a commit failed. Batches committed before that stay done
    // and have been told to the screens.
    if (!archives->BeginTransaction()) return false;
    // The exams whose step succeeded since the last commit; tell sends them out and empties the
    // list for the next batch.
    std::vector<HExamNodeData> done;
    const auto tell = [&] {
      // With 25 exams done the portions are 0 to 9, 10 to 19 and 20 to 24; std::min keeps the last
      // one from running past the end.
      for (size_t at = 0; at < done.size(); at += 10) {
        HPatientTransRequest portion{m_request.folder, {}};
        portion.exams.assign(done.begin() + static_cast<std::ptrdiff_t>(at),
                             done.begin() + static_cast<std::ptrdiff_t>(std::min(done.size(), at + 10)));
        HPatientTransDiskNotifyMsg::Publish(mail, portion);
      }
      done.clear();
    };
    bool ok = true;
    for (size_t i = 0; i < m_request.exams.size() && ok; ++i) {
      // The test for i above 0 keeps the first pass from ending an empty batch. With 250 exams,
      // commits come before exams 100 and 200, and the call after the loop closes the last 50.
      if (i > 0 && i % 100 == 0) {
        ok = archives->EndTransaction(true);
        if (ok) tell();
        ok = ok && archives->BeginTransaction();
        // Leaves without the closing EndTransaction below, because the old batch was ended already
        // and no new one was begun.
        if (!ok) return false;
      }
      ok = step(m_request.exams[i]);
      if (ok) done.push_back(m_request.exams[i]);
    }
    // A failed step passes false here, so its batch is taken back and is not told. If the step
    // fails at exam 110, exams 0 to 99 stay done and told, while 100 to 109 are undone.
    if (!archives->EndTransaction(ok) || !ok) return false;
    tell();
    return true;
  }
  HPatientTransRequest m_request;
  int32_t m_flags;
  const char* m_caption;
  HInfoHandlerStrategy* m_owner;
};
}  // namespace

// Returns an empty string when the base folder or a folder of its own cannot be made; OpenStaging
// takes that as a failure.
std::string MakeDiscStagingFolder(const HDateTime& when) {
  const std::string base = PatientDataSettings::Instance().patientDataFolder + "\\TempCDROMArchives";
  if (!FolderExists(base.c_str()) && !CreateFolderPath(base.c_str())) return {};
  const std::string stamp = FormatDateTime(when, "%Y%m%d%H%M%S");
  HFsObj fs;
  // Taken exclusively: two jobs of one second each get their own.
  for (int32_t i = 0; i < 100; ++i) {
    // The first try is the bare time stamp, later ones add _1 up to _99.
    const std::string folder = base + "\\" + stamp + (i > 0 ? "_" + std::to_string(i) : std::string());
    if (fs.MakeDir(folder.c_str())) return folder;
    // Another number helps only against a name that is taken; a different error would come again
    // on the next try, so the loop gives up.
    if (fs.GetError() != FILE_ERR_EXISTS) return {};
  }
  return {};
}

// The text for the task's row: drive E of the USB kind gives "USB(E:)" when the translation leaves
// the word as it is. An empty path or another kind of drive gives an empty text.
std::string DescribeDrive(const std::string& path) {
  if (path.empty()) return {};
  const char letter = TransDriveOf(path);
  const char* kind = nullptr;
  switch (HDrvSymbol::Instance().GetDriveKind(letter)) {
    case DRIVE_HARD_DISK: kind = "HD"; break;
    case DRIVE_USB: kind = "USB"; break;
    case DRIVE_RECORDER: kind = "Disc Drive"; break;
    default: return {};
  }
  return std::string(Translate(kind)) + "(" + letter + ":)";
}

// Returns null when the exam fits, otherwise the reason as untranslated text. The exam's size is
// added to neededKiB instead of replacing it, so a caller that passes the same counter again has
// the sum checked.
const char* CheckDestinationSpace(HPatientArchives* archives, const HPatientQueryRecord& exam, char letter,
                                  uint64_t& neededKiB) {
  const char drive[] = {letter, ':', '\\', '\0'};
  uint32_t freeKiB = 0;
  if (HDrvSymbol::Instance().GetDriveKind(letter) == DRIVE_RECORDER) {
    uint32_t totalKiB = 0;
    if (!HBurnMng::Instance()->GetDiscSpace(totalKiB, freeKiB)) return kTransNoDisc;
  } else {
    HFsObj fs;
    // When the free space cannot be read, the check is skipped and the exam goes on, with
    // neededKiB left as it was.
    if (!fs.GetDiskFreeSpace(drive, freeKiB)) return nullptr;
  }
  // Without an archive there is no exam to measure; the call has then just probed the drive or the
  // disc.
  if (!archives) return nullptr;
  std::vector<std::string> files;
  archives->GetStudyImageFiles(exam, files, nullptr);
  uint64_t bytes = 0;
  for (const std::string& file : files) {
    HFileFind find;
    HFindRecord found;
    // A listed file that is not found adds nothing to the size; its absence shows up later, when
    // it is copied or staged.
    if (!find.FindFirst(file.c_str(), found)) continue;
    bytes += found.size;
    find.Close();
  }
  // Whole kilobytes: a part of one still takes room.
  neededKiB += (bytes + 1023) / 1024;
  uint64_t available = freeKiB;
  // On the drive that holds the patient data a reserve must stay free. With 5000 KiB free and a
  // reserve of 2000, 3000 are available; a reserve above the free space gives 0, where the plain
  // unsigned difference would wrap to a huge number.
  if (TransDriveOf(PatientDataSettings::Instance().patientDataFolder) == TransDriveOf(drive)) {
    // A negative reserve is raised to 0 before the cast, which would otherwise turn it into a huge
    // unsigned value.
    const auto reserve = static_cast<uint64_t>(std::max<int64_t>(PatientDiskReserveKiB(), 0));
    available = available > reserve ? available - reserve : 0;
  }
  return available < neededKiB ? kTransNoSpace : nullptr;
}

bool StartPatientTransfer(const HPatientTransRequest& request, const std::string& destination, bool deleteSource,
                          HInfoHandlerStrategy* owner, HTaskObject** queued) {
  // The caller gets the task's pointer before AddTask, so it is known by the time the task can
  // start. It is filled in even when AddTask returns false.
  auto* task = new HPatientTransObject(request, destination, deleteSource, owner);
  if (queued) *queued = task;
  return GetTaskMng()->AddTask(task, owner);
}

// Called while a file is copied: 1 once this exam is being cancelled or every task is to stop,
// else 0. The byte counts are not used, and without a task the answer is 0.
int32_t HPatientTransCopyFileNotify::OnProgress(uint64_t, uint64_t) {
  return m_task && (m_task->GetState() == TASK_CANCELING || IsTaskAbortAll()) ? 1 : 0;
}

// ------------------------------------------------------------ row copy

bool HExamRowCopy::CopyKeyedRow(const HDBTableDef& def, const char* key, int32_t source, int32_t& destination,
                                std::vector<HDBColumnValue> assignments) {
  // The row goes in without its key column, so the database numbers it, and is then corrected
  // through that new number. This avoids a clash when the source's key is already in use in the
  // destination.
  const std::string table = def.name;
  const std::string columns = ArchiveColumnList(def, false);
  // Exactly one source row must match. None or several end the copy before anything is inserted.
  if (ArchiveQueryInt(m_db, "SELECT COUNT(*) FROM " + SourceTable(def.name) + ArchiveWhere(key, source)) != 1 ||
      !m_db->Execute(("INSERT INTO " + table + " (" + columns + ") SELECT " + columns + " FROM " +
                      SourceTable(def.name) + ArchiveWhere(key, source))
                         .c_str()))
    return false;
  // The new row is found again by comparing its key column with this row id, which requires the
  // key to be the table's row id.
  const int64_t added = m_db->LastInsertRowId();
  // The values (folder names among them) are bound, never spliced into the
  // statement.
  HQueryExpression copy(2);
  copy.AddAnd(MakeInt64Equal(key, added));
  // Below 1 the destination had no such row. The new number becomes the key and is handed back
  // through the reference, where the rows copied next pick it up.
  if (destination < 1) {
    destination = static_cast<int32_t>(added);
    return m_db->UpdateRecords(table.c_str(), assignments.data(), static_cast<int32_t>(assignments.size()), &copy);
  }
  // The exam's old row gives its key to the copy.
  assignments.insert(assignments.begin(), HDBColumnValue(key, destination));
  // The old row must go before the copy can take its key, since two rows cannot share it. With old
  // key 7 and a copy numbered 42, row 7 is deleted and 42 becomes 7, so other rows that refer to 7
  // still fit.
  return m_db->Execute(("DELETE FROM " + table + ArchiveWhere(key, destination)).c_str()) &&
         m_db->UpdateRecords(table.c_str(), assignments.data(), static_cast<int32_t>(assignments.size()), &copy);
}

// Copies the extension rows that hang on one study or series by TAG_TreeID. Copies and older rows
// share the table, so they are told apart by row id and not by TAG_TreeID, which may be equal by
// chance.
bool HExamRowCopy::CopyTreeRows(const HDBTableDef& def, int32_t source, int32_t oldDestination, int32_t destination) {
  const std::string table = def.name;
  const std::string columns = ArchiveColumnList(def, true);
  // The highest row id before the insert, 0 for an empty table. The rows above it are the copies.
  const std::string last = std::to_string(ArchiveQueryInt(m_db, "SELECT IFNULL(MAX(ROWID),0) FROM " + table));
  // Say source 3, destination 7 and last 120: the copies land above 120, the old rows of 7 up to
  // 120 are deleted, and the rows above 120 get 7. Without the ROWID limit in the delete, copies
  // whose source number equals the old destination's would be deleted too.
  return m_db->Execute(("INSERT INTO " + table + " (" + columns + ") SELECT " + columns + " FROM " +
                        SourceTable(def.name) + ArchiveWhere("TAG_TreeID", source))
                           .c_str()) &&
         (oldDestination < 1 ||
          m_db->Execute(
              ("DELETE FROM " + table + ArchiveWhere("TAG_TreeID", oldDestination) + " AND ROWID<=" + last).c_str())) &&
         m_db->Execute(
             ("UPDATE " + table + " SET TAG_TreeID=" + std::to_string(destination) + " WHERE ROWID>" + last).c_str());
}

// Has to run before the study and series copies: for a new patient it fills m_d.patient, which
// their rows store.
bool HExamRowCopy::CopyPatientRow(const std::string& patientPath) {
  return CopyKeyedRow(PatientBasicInfo, "TAG_PatientIndex", m_s.patient, m_d.patient,
                      {HDBColumnValue("TAG_PatientPath", patientPath.c_str(), false)});
}

bool HExamRowCopy::CopyStudyRows(const std::string& studyPath) {
  // Taken before CopyKeyedRow can fill m_d.study. A value of 0 here tells CopyTreeRows that the
  // destination has no older extension rows to delete; read afterwards, it would name the new
  // study.
  const int32_t old = m_d.study;
  return CopyKeyedRow(PatientStudyInfo, "TAG_StudyIndex", m_s.study, m_d.study,
                      {HDBColumnValue("TAG_PatientIndex", m_d.patient),
                       HDBColumnValue("TAG_StudyPath", studyPath.c_str(), false)}) &&
         CopyTreeRows(PatientStudyInfoEx, m_s.study, old, m_d.study);
}

// Comes after the patient and study copies, whose keys it stores. The two status columns start at
// 0 in the copy instead of taking over the source's values.
bool HExamRowCopy::CopySeriesRows(const std::string& seriesName) {
  const int32_t old = m_d.series;
  return CopyKeyedRow(PatientSeriesInfo, "TAG_SeriesIndex", m_s.series, m_d.series,
                      {HDBColumnValue("TAG_PatientIndex", m_d.patient), HDBColumnValue("TAG_StudyIndex", m_d.study),
                       HDBColumnValue("TAG_IsBackedUp", 0), HDBColumnValue("TAG_StoreClientStatus", 0),
                       HDBColumnValue("TAG_SeriesPath", seriesName.c_str(), false)}) &&
         CopyTreeRows(PatientSeriesInfoEx, m_s.series, old, m_d.series);
}

// For tables with a varying number of rows per exam. An existing exam's rows are deleted first,
// then the source's rows are inserted and given the destination's three keys.
bool HExamRowCopy::CopySeriesLevelRows(const HDBTableDef& def, bool withKey, bool existed) {
  const std::string table = def.name;
  const std::string columns = ArchiveColumnList(def, withKey);
  if (existed && !m_db->Execute(("DELETE FROM " + table + ArchiveWhere("TAG_SeriesIndex", m_d.series)).c_str()))
    return false;
  // Read after the delete and before the insert, so that the rows above it are exactly the fresh
  // copies. Without this limit the update would give this exam's keys to the rows of other exams.
  const std::string last = std::to_string(ArchiveQueryInt(m_db, "SELECT IFNULL(MAX(ROWID),0) FROM " + table));
  return m_db->Execute(("INSERT INTO " + table + " (" + columns + ") SELECT " + columns + " FROM " +
                        SourceTable(def.name) + ArchiveWhere("TAG_SeriesIndex", m_s.series))
                           .c_str()) &&
         m_db->Execute(("UPDATE " + table + " SET TAG_PatientIndex=" + std::to_string(m_d.patient) +
                        ",TAG_StudyIndex=" + std::to_string(m_d.study) + ",TAG_SeriesIndex=" +
                        std::to_string(m_d.series) + " WHERE ROWID>" + last)
                           .c_str());
}

bool HExamRowCopy::CopyHistMeasRows(bool existed) { return CopySeriesLevelRows(HistMeasTable, true, existed); }

// The table's own key column is left out, so the copies are numbered by the destination and cannot
// clash with the rows of its other exams.
bool HExamRowCopy::CopyExamFileRows(bool existed) { return CopySeriesLevelRows(ExamFiles, false, existed); }

// Runs in the destination's session on the attached database, inside the transaction that copies
// the rows: when the copy is rolled back, the mark goes with it.
bool HExamRowCopy::MarkSourceBackedUp() {
  return m_db->Execute(
      ("UPDATE " + SourceTable(PatientSeriesInfo.name) + " SET TAG_IsBackedUp=1" + ArchiveWhere("TAG_SeriesIndex", m_s.series))
          .c_str());
}

// ------------------------------------------------------------ one exam

namespace {
HPatientTaskInfo* MakeExamRow(HTaskObject* task, HPatientTransObject* transfer, const HExamNodeData& exam) {
  auto* info = new HPatientTaskInfo(task, task->GetCreationTime());
  info->patientId = exam.TAG_PatientID;
  info->patientName = exam.TAG_PatientsLastName;
  info->destination = DescribeDrive(transfer->GetDestinationFolder());
  info->value = exam.TAG_ImageNumber + exam.TAG_ClipNumber;
  return info;
}

bool IsFinalTaskState(int32_t state) { return state == TASK_SUCCESS || state == TASK_CANCEL || state == TASK_FAILED; }
}  // namespace

HPatientTransDiskObject::HPatientTransDiskObject(HTaskObject* parent, HPatientTransObject* transfer,
                                                 const HExamNodeData& exam)
    : HTaskObject(parent, transfer->GetInfoHandler()), m_transfer(transfer), m_exam(exam) {
  SetTaskInfo(MakeExamRow(this, transfer, exam));
  // One step for each image and clip and one for the end: 12 images and 3 clips make 16.
  SetStepsTotal(exam.TAG_ImageNumber + exam.TAG_ClipNumber + 1);
}

// Frees what a task that ended midway still holds. After a normal run the flags are down and this
// does nothing.
HPatientTransDiskObject::~HPatientTransDiskObject() { Unlock(); }

// Returns false so that a step can end with "return Fail(...)". The first reason given stays: the
// general text at the end of Execute does not replace a "not enough space" set earlier.
bool HPatientTransDiskObject::Fail(const char* text) {
  // A task that ended already keeps its end.
  if (!IsFinalTaskState(GetState())) SetState(TASK_FAILED, Translate(text), -1.0, nullptr, false);
  return false;
}

// Turns a requested cancel into the final state. On true the caller must stop and leave the
// cleaning up to Execute.
bool HPatientTransDiskObject::CancelIfAsked() {
  if (GetState() != TASK_CANCELING && !IsTaskAbortAll()) return false;
  SetState(TASK_CANCEL, nullptr, -1.0, nullptr, false);
  return true;
}

// Frees just the locks this task took, each with the folder and series key it was locked under.
// The flags are dropped at the end, so calling it again does nothing.
void HPatientTransDiskObject::Unlock() {
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  if (m_sourceLocked) manager->UnlockExam(m_transfer->GetSourceFolder().c_str(), m_source.series);
  if (m_destinationLocked) manager->UnlockExam(m_transfer->GetArchiveFolder().c_str(), m_destination.series);
  m_sourceLocked = m_destinationLocked = false;
}

// m_made lists the folders claimed for this exam. CopyRows empties it after the commit, since from
// then on the database names them.
void HPatientTransDiskObject::RemoveMadeFolders() {
  HFsObj fs;
  // Deepest first; a folder that holds anything stays.
  for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) fs.RemoveDir(it->c_str());
  m_made.clear();
}

// The exam as requested, but with the keys found when it was locked. The delete and the backup
// mark go by these.
HExamNodeData HPatientTransDiskObject::SourceExam() const {
  HExamNodeData exam = m_exam;
  exam.TAG_PatientIndex = m_source.patient;
  exam.TAG_StudyIndex = m_source.study;
  exam.TAG_SeriesIndex = m_source.series;
  return exam;
}

// The destination's keys are complete after CopyRows has succeeded; for a new exam they are still
// unset before that.
HExamNodeData HPatientTransDiskObject::CopiedExam() const {
  HExamNodeData exam = m_exam;
  exam.TAG_PatientIndex = m_destination.patient;
  exam.TAG_StudyIndex = m_destination.study;
  exam.TAG_SeriesIndex = m_destination.series;
  return exam;
}

// Finds and locks the exam in the source, looks for it in the destination, settles the conflict
// and checks the space. False means that the task has its final state; StartExam frees whatever is
// still locked.
bool HPatientTransDiskObject::PrepareExam() {
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  HPatientArchives* source = m_transfer->GetSourceArchives();
  HPatientArchives* destination = m_transfer->GetDestinationArchives();
  const char* patientId = m_exam.TAG_PatientID.c_str();
  const char* studyId = m_exam.TAG_StudyID.c_str();
  const char* seriesId = m_exam.TAG_SeriesID.c_str();
  if (!manager->FindAndLockExam(source, patientId, studyId, seriesId, m_source.patient, m_source.study, m_source.series))
    return Fail(kTransNotInArchive);
  m_sourceLocked = true;
  if (source->GetExamStatus(m_source.series) == 3) return Fail(kTransActiveExam);
  // The destination's keys of what exists there already.
  m_destination.patient = destination->FindPatientIndex(patientId);
  m_destination.study = destination->FindStudyIndex(m_destination.patient, studyId);
  m_destination.series = destination->FindSeriesIndex(m_destination.study, seriesId);
  // The series alone decides whether the exam exists. Patient and study may be there without it;
  // their rows are then replaced under their old keys, and no conflict is asked about.
  m_existed = m_destination.series > 0;
  if (m_existed) {
    int32_t p = 0, st = 0, se = 0;
    // Someone working on it there keeps it.
    if (!manager->FindAndLockExam(destination, patientId, studyId, seriesId, p, st, se)) return Fail(kTransNotInArchive);
    m_destinationLocked = true;
  }
  switch (m_transfer->AskTransConflict(m_existed, m_exam.TAG_PatientID, m_exam.TAG_SeriesDateTime)) {
    // An exam left alone counts as a success of its task; the false just keeps the copy from
    // starting.
    case TRANS_LEAVE:
      Unlock();
      SetState(TASK_SUCCESS, nullptr, 1.0, nullptr, false);
      return false;
    case TRANS_CANCEL:
      Unlock();
      SetState(TASK_CANCEL, nullptr, -1.0, nullptr, false);
      return false;
    default: break;
  }
  // Each exam is weighed against what the drive has free now, the exams
  // copied before it already counted there; on a disc nothing is written
  // before the burn, so the exams staged so far count too.
  uint64_t own = 0;
  // A reference, because CheckDestinationSpace adds to it. On a disc with 300000 KiB staged, an
  // exam of 200000 needs 500000; onto a drive the count starts from 0 for every exam.
  uint64_t& needed = m_transfer->IsDisc() ? m_transfer->StagedKiB() : own;
  if (const char* why = CheckDestinationSpace(source, TransKeyOf(m_source, source->GetFolder()),
                                              TransDriveOf(m_transfer->GetDestinationFolder()), needed)) {
    Unlock();
    return Fail(why);
  }
  return true;
}

// Settles the three path parts that the rows will store and the folder the files go to. An
// existing patient or study keeps its folder.
bool HPatientTransDiskObject::MakeExamFolders() {
  HPatientArchives* source = m_transfer->GetSourceArchives();
  HPatientArchives* destination = m_transfer->GetDestinationArchives();
  if (!source->GetSeriesFolder(TransKeyOf(m_source, source->GetFolder()), m_sourceFolder)) return Fail(kTransNotInArchive);
  HDBSession* db = destination->GetSession();
  const std::string root = destination->GetFolder();
  // Folders the destination's rows name already are used only when they
  // are plain names inside it; new ones are made exclusively.
  std::string name;
  if (m_destination.patient > 0) {
    m_patientPath = ArchiveQueryText(db, "SELECT TAG_PatientPath FROM PatientBasicInfo" +
                                             ArchiveWhere("TAG_PatientIndex", m_destination.patient));
    if (!IsPlainArchiveName(m_patientPath)) return Fail(kTransDatabaseFailed);
  } else {
    if (!ClaimArchiveFolder(root, name, m_made)) return Fail(kTransDiskFailed);
    m_patientPath = name;
  }
  if (m_destination.study > 0) {
    m_studyPath = ArchiveQueryText(
        db, "SELECT TAG_StudyPath FROM PatientStudyInfo" + ArchiveWhere("TAG_StudyIndex", m_destination.study));
    if (!IsArchiveStudyPath(m_studyPath)) return Fail(kTransDatabaseFailed);
  } else {
    if (!ClaimArchiveFolder(root + "\\" + m_patientPath, name, m_made)) return Fail(kTransDiskFailed);
    // The study path is stored relative to the archive and includes the patient's folder: patient
    // P1 and study S1 give "P1\S1", and series E1 then lies in root\P1\S1\E1.
    m_studyPath = m_patientPath + "\\" + name;
  }
  // The series folder is a new one even when the exam is replaced, so the old files stay whole
  // until the new rows are committed and a failed copy can be removed without touching them.
  if (!ClaimArchiveFolder(root + "\\" + m_studyPath, m_seriesName, m_made)) return Fail(kTransDiskFailed);
  m_destinationFolder = root + "\\" + m_studyPath + "\\" + m_seriesName;
  // On a disc there is nothing to collect: the staging folder receives the disc's database but
  // none of its image files.
  if (m_existed && !m_transfer->IsDisc()) {
    // The replaced exam's files go once the copy is committed.
    destination->GetSeriesFolder(TransKeyOf(m_destination, root), m_oldFolder);
    destination->GetStudyImageFiles(TransKeyOf(m_destination, root), m_oldFiles, nullptr);
  }
  return true;
}

// Keeps the bare file name, so files from different source folders land side by side in the series
// folder. A name that is not plain gives an empty string, which both callers treat as a disk
// failure.
std::string HPatientTransDiskObject::TargetOf(const std::string& file) const {
  const size_t cut = file.find_last_of('\\');
  const std::string name = cut == std::string::npos ? file : file.substr(cut + 1);
  return IsPlainArchiveName(name) ? m_destinationFolder + "\\" + name : std::string();
}

// Stops at the first file that fails and leaves what it has copied; Execute then deletes the whole
// series folder.
bool HPatientTransDiskObject::CopyExamFiles() {
  std::vector<std::string> files;
  HPatientArchives* source = m_transfer->GetSourceArchives();
  source->GetStudyImageFiles(TransKeyOf(m_source, source->GetFolder()), files, nullptr);
  HFsObj fs;
  HPatientTransCopyFileNotify watch(this);
  for (const std::string& file : files) {
    const std::string target = TargetOf(file);
    if (target.empty()) return Fail(kTransDiskFailed);
    HFileUtil copier;
    if (!copier.CopyFile(target.c_str(), file.c_str(), &watch, nullptr)) {
      // The copy also fails when the watch has stopped it, so the cancel is looked at first;
      // otherwise the user's own stop would be shown as a disk error.
      if (CancelIfAsked()) return false;
      return Fail(kTransDiskFailed);
    }
    int32_t bits = 0;
    // Clears the lowest attribute bit if the copy took it over from the source file, and keeps the
    // other bits.
    if (fs.GetAttributes(target.c_str(), bits) && (bits & 1)) fs.SetAttributes(target.c_str(), bits & ~1);
    // One step per file; a cancel asked meanwhile is answered here.
    if (SetState(TASK_ACTIVE, nullptr, -1.0, nullptr, true) == TASK_CANCELING || CancelIfAsked()) {
      SetState(TASK_CANCEL, nullptr, -1.0, nullptr, false);
      return false;
    }
  }
  return true;
}

bool HPatientTransDiskObject::CopyRows(bool mark) {
  HPatientArchives* source = m_transfer->GetSourceArchives();
  HPatientArchives* destination = m_transfer->GetDestinationArchives();
  HDBSession* db = destination->GetSession();
  if (!db->Attach(source->GetDatabasePath().c_str(), kTransSourceSchema)) return Fail(kTransDatabaseFailed);
  bool ok = db->BeginTransaction();
  if (ok) {
    HExamRowCopy copy(db, m_source, m_destination);
    // The order matters: patient, study and series settle the keys that the later copies store.
    // The chain stops at the first failure, and the rollback then undoes the earlier ones.
    ok = copy.CopyPatientRow(m_patientPath) && copy.CopyStudyRows(m_studyPath) &&
         copy.CopySeriesRows(m_seriesName) && copy.CopyHistMeasRows(m_existed) && copy.CopyExamFileRows(m_existed) &&
         (!mark || copy.MarkSourceBackedUp());
    ok = ok && db->Commit();
    if (!ok) db->Rollback();
  }
  // Runs after success and failure alike; the next exam of the transfer attaches a source under
  // the same name to this session.
  db->Detach(kTransSourceSchema);
  if (!ok) return Fail(kTransDatabaseFailed);
  // The commit has made the claimed folders part of the archive, so a later RemoveMadeFolders must
  // find none of them.
  m_made.clear();
  // The replaced exam's own files and, once empty, its folder.
  HFsObj fs;
  // Done after the commit: had the copy failed before it, the old exam would still have rows and
  // files. The results are not checked, as a file that stays behind does not undo the copy.
  for (const std::string& old : m_oldFiles) fs.DeleteFile(old.c_str());
  if (!m_oldFolder.empty()) fs.RemoveDir(m_oldFolder.c_str());
  return true;
}

// True means that the exam is locked in its source, the conflict is settled and the space was
// checked. False means that a final state is set and this task holds no lock.
bool HPatientTransDiskObject::StartExam() {
  HTaskObject::Execute();
  if (m_transfer->IsCancelAll()) {
    SetState(TASK_CANCEL, nullptr, -1.0, nullptr, false);
    return false;
  }
  if (!m_transfer->GetSourceArchives() || !m_transfer->GetDestinationArchives()) return Fail(kTransDatabaseFailed);
  if (PrepareExam()) return true;
  Unlock();
  return false;
}

// Returns false on success too; the outcome lies in the task's state.
bool HPatientTransDiskObject::Execute() {
  if (!StartExam()) return false;
  // Just a copy out of the default archive marks its source as backed up. A move deletes the
  // source exam instead.
  const bool mark = !m_transfer->DeletesSource() && m_transfer->GetSourceArchives()->IsDefaultArchives();
  // The rows come last, so the destination's database does not name an exam before its files are
  // complete.
  const bool copied = MakeExamFolders() && CopyExamFiles() && CopyRows(mark);
  // Both exams go free before the screens hear of them: a move deletes the
  // source on the application thread, which must not find it held.
  Unlock();
  if (!copied) {
    // The series folder may hold some copied files and goes as a whole. The study and patient
    // folders made for it are then empty and can be removed one by one.
    if (!m_destinationFolder.empty()) DeleteFolderTree(m_destinationFolder.c_str());
    RemoveMadeFolders();
    return Fail(kTransDatabaseFailed);
  }
  // A cancel that came after the commit ends the task so; the exam stays.
  if (SetState(TASK_SUCCESS, nullptr, 1.0, nullptr, true) == TASK_CANCELING) {
    SetState(TASK_CANCEL, nullptr, -1.0, nullptr, false);
    return false;
  }
  NotifyDone();
  return false;
}

void HPatientTransDiskObject::NotifyDone() {
  const std::string& from = m_transfer->GetSourceFolder();
  int32_t sourceFlags = 0;
  if (m_transfer->DeletesSource())
    sourceFlags = HPatientTransDiskNotifyMsg::kDeleteExam;
  else if (m_transfer->GetSourceArchives()->IsDefaultArchives())
    sourceFlags = HPatientTransDiskNotifyMsg::kExamsChanged;
  // A plain copy out of another archive changes nothing in the source, so nothing is sent for it.
  if (sourceFlags != 0) {
    // The message is a local object, so it must have run by the time Submit returns.
    HPatientTransDiskNotifyMsg source(from, SourceExam(), sourceFlags, GetInfoHandler());
    HTaskMsgManager::Submit(&source, true);
  }
  HPatientTransDiskNotifyMsg copied(
      m_transfer->GetDestinationFolder(), CopiedExam(),
      m_existed ? HPatientTransDiskNotifyMsg::kExamsChanged : HPatientTransDiskNotifyMsg::kExamAdded, GetInfoHandler());
  HTaskMsgManager::Submit(&copied, true);
}

// ------------------------------------------------------------ one exam onto a disc

HPatientTransTempArchivesObject::HPatientTransTempArchivesObject(HTaskObject* parent, HPatientTransObject* transfer,
                                                                 std::shared_ptr<HPatientTransBurnCDRWImp> model,
                                                                 const HExamNodeData& exam)
    : HPatientTransDiskObject(parent, transfer, exam), m_holder(std::move(model)) {}

// Fills two lists that run in parallel: the file at an index is burnt to the target at the same
// index. No file is copied here, which is why a missing one must be noticed now.
bool HPatientTransTempArchivesObject::ListExamFiles() {
  std::vector<std::string> files;
  HPatientArchives* source = m_transfer->GetSourceArchives();
  source->GetStudyImageFiles(TransKeyOf(m_source, source->GetFolder()), files, nullptr);
  HFsObj fs;
  for (const std::string& file : files) {
    const std::string target = TargetOf(file);
    if (target.empty()) return Fail(kTransDiskFailed);
    // Read by the burn from where it lies.
    if (!fs.IsFileExist(file.c_str())) return Fail(kTransNoFile);
    m_sourceFiles.push_back(file);
    m_targetFiles.push_back(target);
    if (CancelIfAsked()) return false;
  }
  return true;
}

bool HPatientTransTempArchivesObject::Execute() {
  m_sourceFiles.clear();
  m_targetFiles.clear();
  if (!m_holder) {
    // StartExam would have called the base Execute; without a model it is not reached, so the call
    // is made here before the task fails.
    HTaskObject::Execute();
    return Fail(kTransDatabaseFailed);
  }
  if (!StartExam()) return false;
  // The disc's copy of its database holds nothing the disc keeps from
  // this exam until the burn: the lock there is not needed.
  if (m_destinationLocked) {
    HPatientArchivesManager::Instance()->UnlockExam(m_transfer->GetArchiveFolder().c_str(), m_destination.series);
    m_destinationLocked = false;
  }
  // The source is not marked here, because the rows are merely staged; OnBurnSucceeded sends the
  // mark once the disc is burnt.
  const bool staged = MakeExamFolders() && ListExamFiles() && CopyRows(false);
  if (!staged) {
    Unlock();
    if (!m_destinationFolder.empty()) DeleteFolderTree(m_destinationFolder.c_str());
    RemoveMadeFolders();
    // A cancel asked meanwhile wins over the failure, and a reason already set by one of the steps
    // is kept.
    if (!CancelIfAsked()) Fail(kTransDatabaseFailed);
    return false;
  }
  if (SetState(TASK_SUCCESS, nullptr, 1.0, nullptr, true) == TASK_CANCELING) {
    Unlock();
    SetState(TASK_CANCEL, nullptr, -1.0, nullptr, false);
    return false;
  }
  // Held in its source until the burn has ended.
  m_sourceLocked = false;
  // With the flag cleared, Unlock and the destructor leave the source's lock alone. From here on
  // it is the model that releases the exam, after the burn or when the staged exams are given up.
  m_holder->AddStagedExam(HExamData(SourceExam()));
  m_holder->AddStagedCopy(SourceExam(), CopiedExam(), m_existed);
  m_holder->AddStagedExamCount();
  for (size_t i = 0; i < m_sourceFiles.size(); ++i) m_holder->AddFile(m_sourceFiles[i], m_targetFiles[i], true);
  m_sourceFiles.clear();
  m_targetFiles.clear();
  return false;
}

HPatientTransBurnCDRWObject::HPatientTransBurnCDRWObject(HTaskObject* parent, HInfoHandlerStrategy* owner,
                                                         std::shared_ptr<HPatientTransBurnCDRWImp> model)
    : HTaskObject(parent, owner), m_holder(std::move(model)) {
  if (m_holder) m_holder->AddBurnTask(this);
}

HPatientTransBurnCDRWObject::~HPatientTransBurnCDRWObject() {
  // The model is shared and may outlive this step, so the pointer registered in the constructor
  // has to be taken back.
  if (m_holder) m_holder->DeleteTasks(this);
}

HPatientTransCDRWObject::HPatientTransCDRWObject(HPatientTransObject* transfer,
                                                 std::shared_ptr<HPatientTransBurnCDRWImp> model,
                                                 const HExamNodeData& exam)
    : HTaskObject(transfer, transfer->GetInfoHandler()) {
  // The staging step gets its own share of the model before the next line moves the pointer away;
  // in the other order it would receive an empty one.
  AddChild(new HPatientTransTempArchivesObject(this, transfer, model, exam), 2, 0.5);
  AddChild(new HPatientTransBurnCDRWObject(this, transfer->GetInfoHandler(), std::move(model)), 2, 0.5);
  SetIndependentChildren(false);
  SetTaskInfo(MakeExamRow(this, transfer, exam));
}

// ------------------------------------------------------------ the transfer

HPatientTransObject::HPatientTransObject(const HPatientTransRequest& request, const std::string& destination,
                                         bool deleteSource, HInfoHandlerStrategy* owner)
    : HTaskObject(nullptr, owner), m_source(request.folder), m_destination(destination),
      m_deleteSource(deleteSource) {
  // The destination's drive decides the kind: a recorder makes it a disc transfer, the default
  // drive a restore, anything else a backup.
  m_disc = HDrvSymbol::Instance().GetDriveKind(TransDriveOf(destination)) == DRIVE_RECORDER;
  if (m_disc)
    SetType(TRANS_KIND_DISC);
  else
    SetType(HPatientArchivesManager::IsOnDefaultDrive(destination) ? TRANS_KIND_RESTORE : TRANS_KIND_BACKUP);
  const auto count = static_cast<int32_t>(request.exams.size());
  if (m_disc) {
    // Its staging folder is made when the transfer starts.
    m_burnModel = std::make_shared<HPatientTransBurnCDRWImp>(m_source, m_destination, std::string(), deleteSource);
    for (const HExamNodeData& exam : request.exams)
      AddChild(new HPatientTransCDRWObject(this, m_burnModel, exam), count, 0.0);
  } else {
    for (const HExamNodeData& exam : request.exams) AddChild(new HPatientTransDiskObject(this, this, exam), count, 0.0);
  }
  SetPermissionsAndPropagate(true, false, true);
}

// After a full run OnChildrenDone has done both already. Here they serve a transfer destroyed
// earlier; the archives are released first, since an archive still in use cannot be closed.
HPatientTransObject::~HPatientTransObject() {
  ReleaseArchives();
  DropStaging();
}

void HPatientTransObject::DropStaging() {
  if (m_staging.empty()) return;
  // Still open (an exam of it locked), the folder is left to the next start.
  if (HPatientArchivesManager::Instance()->CloseArchives(m_staging)) DeleteFolderTree(m_staging.c_str());
  m_staging.clear();
}

// On false m_staging may already name a folder; DropStaging removes it later.
bool HPatientTransObject::OpenStaging() {
  m_staging = MakeDiscStagingFolder(GetCreationTime());
  if (m_staging.empty()) return false;
  HFsObj fs;
  // The disc's own database, when it has one, takes the exams beside those
  // it holds.
  const std::string onDisc = m_destination + "\\" + HPatientArchives::kDatabaseName;
  if (fs.IsFileExist(onDisc.c_str())) {
    const std::string copy = m_staging + "\\" + HPatientArchives::kDatabaseName;
    HFileUtil copier;
    if (!copier.CopyOneFile(copy.c_str(), onDisc.c_str())) return false;
    int32_t bits = 0;
    if (fs.GetAttributes(copy.c_str(), bits) && (bits & 1)) fs.SetAttributes(copy.c_str(), bits & ~1);
  }
  return true;
}

// Clears both pointers, so a second call releases nothing twice.
void HPatientTransObject::ReleaseArchives() {
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  if (m_sourceArchives) manager->ReleaseArchives(m_sourceArchives);
  if (m_destinationArchives) manager->ReleaseArchives(m_destinationArchives);
  m_sourceArchives = m_destinationArchives = nullptr;
}

// True means that both archives are open, which the exam tasks rely on. On false the state says
// why, and archives opened so far are released.
bool HPatientTransObject::Execute() {
  HTaskObject::Execute();
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  if (m_disc) {
    // A new disc: what an earlier run staged is forgotten.
    m_burnModel->Reset();
    HBurnMng* burner = HBurnMng::Instance();
    HBurnJobStatus job;
    uint32_t totalKiB = 0, freeKiB = 0;
    // The first reason that fits is taken, so a running burn is reported before the disc is asked
    // for its space.
    const char* why = burner->GetBurnJobStatus(job) && job.state != 0 ? kTransBurning
                      : !burner->GetDiscSpace(totalKiB, freeKiB)        ? kTransInsertDisc
                                                                        : nullptr;
    if (why) {
      SetState(TASK_FAILED, Translate(why), -1.0, nullptr, false);
      return false;
    }
  }
  m_sourceArchives = manager->GetArchivesByPath(m_source.c_str(), nullptr);
  if (!m_sourceArchives) {
    SetState(TASK_FAILED, Translate(kTransCannotOpen), -1.0, nullptr, false);
    return false;
  }
  if (m_disc) {
    if (!OpenStaging()) {
      ReleaseArchives();
      SetState(TASK_FAILED, Translate(kTransDiskFailed), -1.0, nullptr, false);
      return false;
    }
    // The model learns the staging path now, before an exam is staged, because the targets under
    // that path are mapped to the disc through it.
    m_burnModel->Prepare(m_staging);
  } else if (!FolderExists(m_destination.c_str())) {
    // The destination's database is made when the drive has none yet.
    CreateFolderPath(m_destination.c_str());
  }
  m_destinationArchives = manager->GetArchivesByPath(GetArchiveFolder().c_str(), nullptr);
  // Equal pointers mean that source and destination are the same archive, which must not be copied
  // onto itself. ReleaseArchives still gives back both holds.
  if (!m_destinationArchives || m_destinationArchives->IsReadOnly() || m_destinationArchives == m_sourceArchives) {
    ReleaseArchives();
    SetState(TASK_FAILED, Translate(kTransDiskFailed), -1.0, nullptr, false);
    return false;
  }
  // Into the machine's own archive: the user hears that its drive runs low
  // or that it is full of patients; the restore goes on.
  if (m_destinationArchives->IsDefaultArchives()) {
    m_destinationArchives->CheckSpaceAfterSave(GetInfoHandler());
    m_destinationArchives->WarnOfLimits(GetInfoHandler());
  }
  return true;
}

// The burn waits until here because one job takes the files of all the staged exams together with
// the finished database.
void HPatientTransObject::OnChildrenDone() {
  if (m_disc && m_burnModel) {
    // A transfer the user stopped burns nothing.
    if (GetState() == TASK_CANCEL || IsTaskAbortAll())
      CancelStaged();
    else if (m_destinationArchives && m_burnModel->GetStagedExamCount() > 0)
      BurnStaged();
    else
      // Every exam left, failed or cancelled: the burn steps that still
      // wait have nothing to do.
      m_burnModel->SetTasksState(TASK_SUCCESS, nullptr, 1.0, nullptr, false);
  }
  // Needs the archives, so it comes before their release. The destination may be null by now, as
  // BurnStaged closes it before burning.
  HPatientArchivesManager::Instance()->SyncCounters(m_sourceArchives, m_destinationArchives);
  ReleaseArchives();
  DropStaging();
}

void HPatientTransObject::CancelStaged() {
  // A burn that began has ended its exams itself.
  if (!m_burnModel || m_burnModel->GetJobId() != 0) return;
  // Ends the waiting burn steps, then frees the exams locked in the source, and forgets the staged
  // list last.
  m_burnModel->SetTasksState(TASK_CANCEL, nullptr, -1.0, nullptr, false);
  m_burnModel->ReleaseExams();
  m_burnModel->DropStaged();
}

void HPatientTransObject::BurnStaged() {
  // The database goes onto the disc closed, as the exams' rows left it.
  const std::string database = m_staging + "\\" + HPatientArchives::kDatabaseName;
  // The pointer is set to null right after the release; otherwise ReleaseArchives would release
  // the archive a second time.
  HPatientArchivesManager::Instance()->ReleaseArchives(m_destinationArchives);
  m_destinationArchives = nullptr;
  // An archive that cannot be closed may not be burnt: the burn steps fail, and the exams go free
  // in their source.
  if (!HPatientArchivesManager::Instance()->CloseArchives(m_staging)) {
    m_burnModel->SetTasksState(TASK_FAILED, Translate(kTransNoDisc), 0.0, nullptr, false);
    m_burnModel->ReleaseExams();
    return;
  }
  // Source and target are the same staging path; the path mapping turns the target into the place
  // on the disc.
  m_burnModel->AddFile(database, database, true);
  m_burnModel->Burn(GetInfoHandler());
  m_burnModel->ClearFiles();
}

HPatientTransBurnCDRWImp::HPatientTransBurnCDRWImp(const std::string& sourceFolder,
                                                   const std::string& destinationFolder, const std::string& tempFolder,
                                                   bool deleteSource)
    : HBurnCDRWModel(sourceFolder), m_destinationFolder(destinationFolder), m_tempFolder(tempFolder),
      m_deleteSource(deleteSource) {
  // The staging folder does not exist yet when the transfer is built, so the length is 0 here;
  // Prepare sets the mapping again.
  SetPathMapping(0, nullptr, static_cast<int32_t>(tempFolder.size()), destinationFolder.c_str());
}

void HPatientTransBurnCDRWImp::Prepare(const std::string& tempFolder) {
  m_tempFolder = tempFolder;
  // Targets are built under the staging folder, so the mapping takes the length of that prefix and
  // the folder that replaces it: with staging "C:\T" (4 characters) and "E:\A", the target
  // "C:\T\P1" becomes "E:\A\P1".
  SetPathMapping(0, nullptr, static_cast<int32_t>(tempFolder.size()), m_destinationFolder.c_str());
  DropStaged();
}

void HPatientTransBurnCDRWImp::DropStaged() {
  m_stagedExams.clear();
  m_copies.clear();
}

// Both sides are kept for after the burn: the source's keys for the delete or the mark, the copy's
// keys for the mails about the disc.
void HPatientTransBurnCDRWImp::AddStagedCopy(const HExamNodeData& source, const HExamNodeData& copied, bool existed) {
  m_copies.push_back({source, copied, existed});
}

void HPatientTransBurnCDRWImp::OnBurnSucceeded(HInfoHandlerStrategy* owner) {
  HPatientTransRequest sources{m_sourceFolder, {}};
  for (const Copy& copy : m_copies) sources.exams.push_back(copy.source);
  int32_t flags = 0;
  // A move deletes the burnt exams. A copy marks them when the source lies on the default drive;
  // from elsewhere the flags stay 0 and the source is left as it is.
  if (m_deleteSource)
    flags = HPatientTransCDRWNotifyMsg::kDeleteExams;
  else if (HPatientArchivesManager::IsOnDefaultDrive(m_sourceFolder))
    flags = HPatientTransCDRWNotifyMsg::kMarkBackedUp;
  if (flags != 0) {
    HPatientTransCDRWNotifyMsg source(sources, flags, "Wait Pt After Burn", owner);
    HTaskMsgManager::Submit(&source, true);
  }
  // Names the disc's folder, not the staging folder, which is dropped after the burn. The message
  // has no caption, so it opens no wait box.
  HPatientTransRequest copies{m_destinationFolder, {}};
  for (const Copy& copy : m_copies) copies.exams.push_back(copy.copied);
  HPatientTransCDRWNotifyMsg finished(copies, HPatientTransCDRWNotifyMsg::kFinished, nullptr, owner);
  HTaskMsgManager::Submit(&finished, true);
  // A browser that shows the disc hears of each exam as after a disk's.
  for (const Copy& copy : m_copies) {
    HPatientTransDiskNotifyMsg told(
        m_destinationFolder, copy.copied,
        copy.existed ? HPatientTransDiskNotifyMsg::kExamsChanged : HPatientTransDiskNotifyMsg::kExamAdded, owner);
    HTaskMsgManager::Submit(&told, true);
  }
  // Emptied once told, so a later burn with this model does not report these exams again.
  m_copies.clear();
}

int32_t HPatientTransObject::AskTransConflict(bool exists, const std::string& patientId, int64_t examDateTime) {
  // Tested before the rest, so that after a cancel even an exam that is new to the destination is
  // not copied.
  if (m_cancelAll) return TRANS_LEAVE;
  // For a new exam, overwrite simply means copy it; there is nothing to ask.
  if (!exists || m_overwriteAll) return TRANS_OVERWRITE;
  if (m_leaveAll) return TRANS_LEAVE;
  HPatientTransConflictMsg question(patientId, examDateTime);
  // A question that cannot reach the user stops the transfer.
  const int32_t answer = HTaskMsgManager::Submit(&question, true) ? question.answer : TRANS_CANCEL;
  // The two answers for all are remembered: with three existing exams and leave all at the second,
  // the third is left without a question. A plain answer counts for this exam alone, and an
  // unlisted value means overwrite.
  switch (answer) {
    case TRANS_LEAVE: return TRANS_LEAVE;
    case TRANS_OVERWRITE_ALL: m_overwriteAll = true; return TRANS_OVERWRITE;
    case TRANS_LEAVE_ALL: m_leaveAll = true; return TRANS_LEAVE;
    case TRANS_CANCEL: m_cancelAll = true; return TRANS_CANCEL;
    default: return TRANS_OVERWRITE;
  }
}
