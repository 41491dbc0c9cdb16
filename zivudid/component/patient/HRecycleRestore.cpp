// Putting recycle-bin items back into the exam tables. An item's rows come
// back under new keys; its files never left the exam's folder, so they are
// moved only when the item lands in another exam's folder (a merge, or a
// study that lives elsewhere now).
#include <algorithm>
#include <cstring>

#include "zivudid/component/patient/HArchiveSql.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HRecycleArchives.h"
#include "zivudid/component/patient/database/HPatientTables.h"
#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {
// The text is appended directly to a table name, so it has to bring its own leading space and
// WHERE; every query in this file that uses it depends on that.
std::string KeyIs(const char* column, int64_t value) { return ArchiveWhere(column, value); }
std::string Num(int64_t value) { return std::to_string(value); }
// Folder names compare as the file layer finds them: without case.
bool SameFolder(std::string a, std::string b) {
  // Both strings are taken by value, so upper-casing them here leaves the caller's paths as they
  // were.
  ToUpperInPlace(a.data());
  ToUpperInPlace(b.data());
  return a == b;
}

// The exam-file row of one name in a series, the name bound.
struct FileByName : HQueryExpression {
  // Both conditions are needed, since the same file name can occur in several series. The name is
  // bound and not pasted into the SQL text, so a quote in it cannot end the statement early.
  FileByName(int32_t series, const std::string& name) : HQueryExpression(2) {
    AddAnd(MakeIntEqual("TAG_SeriesIndex", series));
    AddAnd(MakeCharEqual("TAG_ExamFiles", name.c_str()));
  }
};
}  // namespace

// Stores only the last folder component. PlaceSeriesFiles calls this after it has claimed that
// folder, so the row and the disk agree.
bool HRecycleArchives::SetSeriesPath(int32_t series, const std::string& name) {
  const HDBColumnValue path("TAG_SeriesPath", name.c_str(), false);
  HQueryExpression bySeries(2);
  bySeries.AddAnd(MakeIntEqual("TAG_SeriesIndex", series));
  return m_session->UpdateRecords(PatientSeriesInfo.name, &path, 1, &bySeries);
}

// CheckRestoreConflict compares an item with this pair, and a replace of the exam that matches
// both ids is asked about a second time.
void HRecycleArchives::SetActiveExamIds(const std::string& patientId, const std::string& seriesId) {
  m_activePatientId = patientId;
  m_activeSeriesId = seriesId;
}

// Nothing of the restore is held open while the user is asked.
int32_t HRecycleArchives::Ask(int32_t code) {
  // Committing ends any open savepoint too, so Ask must run before Savepoint. RestoreSeries and
  // RestoreFile both do their conflict check first for this reason. It also means that items
  // restored earlier stay restored, whatever the user answers.
  m_session->Commit();
  uint8_t all = 0;
  const auto question = PatientDataSettings::Instance().restoreConflict;
  // Nobody to ask: nothing is changed over the user's head.
  int32_t answer = question ? question(code, &all) : (code == kExamExists ? kAnswerLeave : kAnswerContinue);
  if (answer > 6) answer = kAnswerRestore;
  // A negative answer ends the whole run: RestoreSeries reports it as kStopped, and RestoreItems
  // then leaves its loop.
  if (answer < 0) answer = kAnswerStop;
  // Only the question about an existing exam can be answered for all items; the flag is ignored
  // for the other questions.
  if (code == kExamExists) RememberChoice(answer, all != 0);
  m_session->BeginTransaction();
  return answer;
}

// The flags last for one run, because RestoreItems clears them at its start. Once one is set,
// CheckRestoreConflict no longer asks about existing exams, so at most one of the three is set in
// a run. Other answers given for all are not remembered.
void HRecycleArchives::RememberChoice(int32_t answer, bool all) {
  if (!all) return;
  if (answer == kAnswerReplace) m_replaceAll = true;
  if (answer == kAnswerMerge) m_mergeAll = true;
  if (answer == kAnswerLeave) m_leaveAll = true;
}

// Opens a nested step inside the transaction of RestoreItems. Each successful path must end with
// RELEASE and each failing one with Undo, because the same name is used again for the next item.
bool HRecycleArchives::Savepoint() { return m_session->Execute("SAVEPOINT recycle_item"); }

// The item's writes go, the restore before it stays.
int32_t HRecycleArchives::Undo(int32_t result) {
  // ROLLBACK TO takes back the writes but keeps the savepoint itself open, so the RELEASE after it
  // is needed to remove it. The result is handed through so that callers can write "return
  // Undo(kFailed)".
  m_session->Execute("ROLLBACK TO recycle_item");
  m_session->Execute("RELEASE recycle_item");
  return result;
}

// Looks for the item's patient, study and series in the main tables and returns what to do with
// the item. The three keys come back as 0 where nothing was found. If the patient is found as 7
// and the study as 12 but the series is missing, the result is 7, 12, 0, and RestoreSeries adds
// only the series.
int32_t HRecycleArchives::CheckRestoreConflict(const PatientElement& e, int32_t& P, int32_t& S, int32_t& Se) {
  P = S = Se = 0;
  const int32_t patient = m_archives->FindPatientIndex(e.patientId.c_str());
  if (patient <= 0) return kAnswerRestore;
  P = patient;
  // Filled before any question, because GetConflictInfo reads it to describe the conflict. The
  // reset also drops a file name left by an earlier file question.
  m_conflict = Conflict{};
  m_conflict.mainPatient = P;
  m_conflict.recyclePatient = e.patientKey;
  m_conflict.recycleSeries = e.seriesKey;
  // A lookup may report a miss with a negative number; clamping it to 0 lets callers test for
  // "greater than 0" only.
  S = std::max(0, m_archives->FindStudyIndex(P, e.studyId.c_str()));
  Se = S > 0 ? std::max(0, m_archives->FindSeriesIndex(S, e.seriesId.c_str())) : 0;
  if (Se <= 0) {
    Se = 0;
    // The patient ID is taken but the exam is not. If name, sex or birth differ, the ID may belong
    // to another person, so the user decides before the exam goes under that patient.
    return PatientMatches(P, e.patientKey) ? kAnswerRestore : Ask(kPatientDiffers);
  }
  m_conflict.mainSeries = Se;
  const bool open = e.patientId == m_activePatientId && e.seriesId == m_activeSeriesId;
  // Choices made for all items are checked before asking. A remembered replace still asks when the
  // exam is the active one, and the answer to that second question is the one that counts.
  if (m_leaveAll) return kAnswerLeave;
  if (m_replaceAll) return open ? Ask(kOpenExam) : kAnswerReplace;
  if (m_mergeAll) return kAnswerMerge;
  const int32_t answer = Ask(kExamExists);
  return open && answer == kAnswerReplace ? Ask(kOpenExam) : answer;
}

// Reads one patient from either the main or the bin table, since both have these columns. The
// order of the SELECT must match the indexes 0 to 5 in the callback. NULL text becomes an empty
// string and a NULL number 0; the result is false when no row came back.
bool HRecycleArchives::LoadPatientBasic(const char* table, int32_t key, HRecyclePatientInfo& info) {
  struct Out {
    HRecyclePatientInfo* info;
    bool found;
  } out{&info, false};
  m_session->Execute(("SELECT TAG_PatientID,TAG_PatientsLastName,TAG_PatientsFirstName,TAG_PatientsMiName,"
                      "TAG_PatientsSex,TAG_Birth FROM " + std::string(table) + KeyIs("TAG_PatientIndex", key))
                         .c_str(),
                     [](void* argument, int, char** v, char**) {
                       // The callback is a plain function pointer and cannot capture anything, so
                       // the target record travels through the argument.
                       auto* o = static_cast<Out*>(argument);
                       auto text = [&](int i) { return std::string(v[i] ? v[i] : ""); };
                       o->info->patientId = text(0);
                       o->info->lastName = text(1);
                       o->info->firstName = text(2);
                       o->info->middleName = text(3);
                       o->info->sex = v[4] ? std::atoi(v[4]) : 0;
                       o->info->birth = v[5] ? std::atoi(v[5]) : 0;
                       o->found = true;
                       return 0;
                     },
                     &out);
  return out.found;
}

// A patient that cannot be read on either side counts as different, which leads to a question and
// not to a silent restore. The patient ID is left out, because the main row was found by it. Names
// must be equal to the letter, including case.
bool HRecycleArchives::PatientMatches(int32_t main, int32_t recycle) {
  HRecyclePatientInfo a, b;
  return LoadPatientBasic(PatientBasicInfo.name, main, a) && LoadPatientBasic("PatientBasicInfoBak", recycle, b) &&
         a.sex == b.sex && a.lastName == b.lastName && a.firstName == b.firstName && a.middleName == b.middleName &&
         a.birth == b.birth;
}

// Describes the last conflict that was noted. A key of 0 leaves its part of the answer at the
// defaults.
void HRecycleArchives::GetConflictInfo(HRecycleConflictInfo& info) {
  info = HRecycleConflictInfo{};
  if (!m_session) return;
  if (m_conflict.mainPatient > 0) info.hasMain = LoadPatientBasic(PatientBasicInfo.name, m_conflict.mainPatient, info.main);
  if (m_conflict.recyclePatient > 0)
    info.hasRecycle = LoadPatientBasic("PatientBasicInfoBak", m_conflict.recyclePatient, info.recycle);
  if (m_conflict.recycleSeries > 0) {
    const std::string series = KeyIs("TAG_SeriesIndex", m_conflict.recycleSeries);
    info.examType = static_cast<int32_t>(ArchiveQueryInt(m_session, "SELECT TAG_ExamType FROM PatientSeriesInfoBak" + series));
    info.examDateTime = ArchiveQueryInt(m_session, "SELECT TAG_SeriesDateTime FROM PatientSeriesInfoBak" + series);
    info.deleteTime = ArchiveQueryInt(m_session, "SELECT SeDeleteDateTime FROM PatientSeriesInfoBak" + series);
  }
  if (!m_conflict.fileName.empty()) {
    info.fileName = m_conflict.fileName;
    FileByName where(m_conflict.recycleSeries, m_conflict.fileName);
    int64_t time = 0;
    // For a single file the file's own deletion time replaces the one of its series, but only if
    // it could be read.
    if (m_session->SelectValue(&time, DB_TYPE_INT64, "ExamFilesBak", "FileDeleteDateTime", &where)) info.deleteTime = time;
  }
}

// The series row, its tree, its files' rows (not the marker of an exam
// without files) and its measurements.
bool HRecycleArchives::CopySeriesBack(int32_t se, int32_t P, int32_t S, int32_t& Se) {
  // The series row goes first, because it yields the new key under which the tree, files and
  // measurements are inserted. A failure at any step returns false, and the caller rolls back what
  // was written.
  Se = CopySeriesRowBak(RECYCLE_FROM_BIN, se, P, S, -1);
  return Se > 0 && CopySeriesTreeBak(RECYCLE_FROM_BIN, se, Se) && CopyExamFilesBak(RECYCLE_FROM_BIN, se, P, S, Se) &&
         RestoreHistMeasFromBak(se, P, S, Se);
}

// One file's row into a series, which counts it; a merged file takes the
// series' next instance number.
bool HRecycleArchives::CopyFileRowBack(int32_t se, const std::string& name, int32_t P, int32_t S, int32_t Se,
                                       bool renumber) {
  FileByName where(se, name);
  int32_t row = 0, type = 28;
  // Without a row in the bin there is nothing to copy, so the restore of this file fails here,
  // before anything is written.
  if (!m_session->SelectValue(&row, DB_TYPE_INT, "ExamFilesBak", "TAG_ExamFileIndex", &where) || row <= 0) return false;
  m_session->SelectValue(&type, DB_TYPE_INT, "ExamFilesBak", "TAG_ImgType", &where);
  const std::string files = ArchiveColumnList(ExamFiles, false);
  if (!m_session->Execute(("INSERT INTO ExamFiles (" + files + ") SELECT " + files + " FROM ExamFilesBak" +
                           KeyIs("TAG_ExamFileIndex", row)).c_str()))
    return false;
  // Must be read directly after the INSERT, as a further insert on the session would replace it.
  // The new row is a plain copy until the UPDATE below gives it the target's keys.
  const int64_t added = m_session->LastInsertRowId();
  std::string set = "TAG_PatientIndex=" + Num(P) + ",TAG_StudyIndex=" + Num(S) + ",TAG_SeriesIndex=" + Num(Se);
  // The file takes the series' maximum as it stands, and the counter is raised afterwards. With a
  // maximum of 12 the file gets 12 and the series moves to 13, which the next merged file then
  // takes. Running the two updates the other way round would shift the numbers.
  if (renumber)
    set += ",TAG_InstanceNumber=(SELECT TAG_MaxImgInstanceNumber FROM PatientSeriesInfo" +
           KeyIs("TAG_SeriesIndex", Se) + ")";
  std::string counters = renumber ? "TAG_MaxImgInstanceNumber=TAG_MaxImgInstanceNumber+1" : "";
  const bool picture = IsStillImageFileType(type), movie = type == 2 || type == 17 || type == 23;
  if (picture || movie) {
    // The comma is needed only when the instance counter is already in the list. A merged clip
    // changes two counters, a picture that is not renumbered only TAG_ImageNumber.
    if (!counters.empty()) counters += ",";
    counters += picture ? "TAG_ImageNumber=TAG_ImageNumber+1" : "TAG_ClipNumber=TAG_ClipNumber+1";
  }
  // A file that is neither picture nor clip and is not renumbered has no counter to change. The
  // second update is skipped then, as a SET without assignments is not valid SQL.
  return m_session->Execute(("UPDATE ExamFiles SET " + set + KeyIs("TAG_ExamFileIndex", added)).c_str()) &&
         (counters.empty() ||
          m_session->Execute(("UPDATE PatientSeriesInfo SET " + counters + KeyIs("TAG_SeriesIndex", Se)).c_str()));
}

// The existing exam that a replace takes the place of: its rows, and its
// files unless they are the item's own. Its study goes when it holds no
// other exam; the patient stays.
bool HRecycleArchives::DeleteSeriesRows(int32_t P, int32_t S, int32_t Se, const std::string& keepFolder,
                                        bool& studyLeft) {
  HPatientQueryRecord key;
  key.patientIndex = P;
  key.studyIndex = S;
  key.seriesIndex = Se;
  std::string folder;
  // The folder is looked up through the series' keys, so this has to happen before its rows are
  // deleted.
  const bool hasFolder = m_archives->GetSeriesFolder(key, folder);
  if (HPatientArchivesManager::Instance()->IsSeriesInUse(m_archives, Se)) return false;
  if (!m_session->Execute(("DELETE FROM PatientSeriesInfo" + KeyIs("TAG_SeriesIndex", Se) +
                           "; DELETE FROM ExamFiles" + KeyIs("TAG_SeriesIndex", Se) +
                           "; DELETE FROM HistMeasTable" + KeyIs("TAG_SeriesIndex", Se) +
                           "; DELETE FROM PatientSeriesInfoEx" + KeyIs("TAG_TreeID", Se)).c_str()))
    return false;
  // Counted after the series is gone, so whatever is found belongs to other exams. With none left
  // the study is deleted too, and RestoreSeries has to bring the study back from the bin.
  studyLeft = ArchiveQueryInt(m_session, "SELECT COUNT(*) FROM PatientSeriesInfo" + KeyIs("TAG_StudyIndex", S)) > 0;
  if (!studyLeft && !m_session->Execute(("DELETE FROM PatientStudyInfo" + KeyIs("TAG_StudyIndex", S) +
                                         "; DELETE FROM PatientStudyInfoEx" + KeyIs("TAG_TreeID", S)).c_str()))
    return false;
  // After a delete the item's files may still lie in the very folder that the existing exam uses.
  // Removing that folder would destroy the files about to be restored.
  if (!hasFolder || SameFolder(folder, keepFolder)) return true;
  HFsObj fs;
  return !fs.IsDirectory(folder.c_str()) || DeleteFolderTree(folder.c_str());
}

bool HRecycleArchives::CopyFileBack(const std::string& from, const std::string& to) {
  HFsObj fs;
  // Despite its name this moves the file. Equal paths or a missing source count as success, with
  // nothing done.
  if (SameFolder(from, to) || !fs.IsFileExist(from.c_str())) return true;
  // An existing target is deleted first, so that the name is free for the rename.
  if (fs.IsFileExist(to.c_str()) && !fs.DeleteFile(to.c_str())) return false;
  return fs.MakeParentFolders(to.c_str()) && fs.Rename(from.c_str(), to.c_str());
}

// When the series' rows now name another folder than the one its files
// wait in (its study lives elsewhere), the series takes a fresh folder there
// and its files follow.
bool HRecycleArchives::PlaceSeriesFiles(const std::string& binFolder, int32_t P, int32_t S, int32_t Se) {
  HPatientQueryRecord key;
  key.patientIndex = P;
  key.studyIndex = S;
  key.seriesIndex = Se;
  std::string folder;
  // The folder comes from the rows CopySeriesBack has just written, so those must exist before
  // this is called.
  if (!m_archives->GetSeriesFolder(key, folder)) return false;
  if (SameFolder(folder, binFolder)) return true;
  const size_t cut = folder.find_last_of('\\');
  std::string name = folder.substr(cut + 1);
  std::vector<std::string> made;
  if (!ClaimArchiveFolder(folder.substr(0, cut), name, made) ||
      !SetSeriesPath(Se, name))
    return false;
  const std::string target = folder.substr(0, cut) + "\\" + name;
  std::vector<std::string> names;
  ListSeriesFiles(ExamFiles.name, Se, names);
  // Each name is joined to both folders, so one that is not a plain name fails the whole placing.
  // The first failed move does the same.
  for (const std::string& file : names)
    if (!IsPlainArchiveName(file) || !CopyFileBack(binFolder + "\\" + file, target + "\\" + file)) return false;
  return true;
}

void HRecycleArchives::ListSeriesFiles(const char* table, int32_t series, std::vector<std::string>& names) {
  // Rows with a NULL or empty name are passed over, so every name in the list can be joined to a
  // folder.
  m_session->Execute(("SELECT TAG_ExamFiles FROM " + std::string(table) + KeyIs("TAG_SeriesIndex", series)).c_str(),
                     [](void* out, int, char** v, char**) {
                       if (v[0] && *v[0]) static_cast<std::vector<std::string>*>(out)->emplace_back(v[0]);
                       return 0;
                     },
                     &names);
}

void HRecycleArchives::ListBakSeriesFiles(int32_t series, std::vector<std::string>& names) {
  ListSeriesFiles("ExamFilesBak", series, names);
}

// The target's file of that name gives way, and its count with it.
bool HRecycleArchives::DeleteExamFileRow(int32_t series, const std::string& name) {
  FileByName where(series, name);
  int32_t type = 28;
  // The type is read before the row is deleted, because it decides which counter is lowered.
  m_session->SelectValue(&type, DB_TYPE_INT, ExamFiles.name, "TAG_ImgType", &where);
  if (!m_session->DeleteRecords(ExamFiles.name, &where)) return false;
  if (!IsStillImageFileType(type) && type != 2 && type != 17 && type != 23) return true;
  const char* counter = IsStillImageFileType(type) ? "TAG_ImageNumber" : "TAG_ClipNumber";
  // The counter stops at 0: a count of 3 becomes 2, while 0 stays 0.
  return m_session->Execute(("UPDATE PatientSeriesInfo SET " + std::string(counter) + "=MAX(" + counter + "-1,0)" +
                             KeyIs("TAG_SeriesIndex", series)).c_str());
}

// The item's rows in the bin with its files' rows.
bool HRecycleArchives::DeleteFileRows(const PatientElement& e) {
  std::string sql = "DELETE FROM PatientBasicInfoBak" + KeyIs("TAG_PatientIndex", e.patientKey) +
                    "; DELETE FROM PatientStudyInfoBak" + KeyIs("TAG_StudyIndex", e.studyKey) +
                    "; DELETE FROM PatientSeriesInfoBak" + KeyIs("TAG_SeriesIndex", e.seriesKey) +
                    "; DELETE FROM PatientStudyInfoExBak" + KeyIs("TAG_TreeID", e.studyKey) +
                    "; DELETE FROM PatientSeriesInfoExBak" + KeyIs("TAG_TreeID", e.seriesKey);
  sql += "; DELETE FROM ExamFilesBak" + KeyIs("TAG_SeriesIndex", e.seriesKey) + "; DELETE FROM HistMeasTableBak" +
           KeyIs("TAG_SeriesIndex", e.seriesKey);
  return m_session->Execute(sql.c_str());
}

// Restores one whole exam. A merge goes file by file through RestoreFile; a plain restore or a
// replace runs as one savepoint that copies the rows, places the files and then empties the bin.
int32_t HRecycleArchives::RestoreSeries(const PatientElement& e) {
  int32_t P = 0, S = 0, Se = 0;
  const int32_t answer = CheckRestoreConflict(e, P, S, Se);
  if (answer == kAnswerStop) return kStopped;
  if (answer == kAnswerLeave || answer == kAnswerContinue || answer == 6) return kSkipped;
  std::string binFolder;
  // Read while the bin rows still exist, since DeleteFileRows removes them later.
  if (!GetBakSeriesFolder(e.patientKey, e.studyKey, e.seriesKey, binFolder)) return kFailed;
  if (answer == kAnswerMerge) {
    // File by file, each whole on its own: a file that fails stays in the
    // bin with the ones after it, the ones before it are merged.
    std::vector<std::string> names;
    // The names are collected before the loop, because RestoreFile deletes the bin rows one by
    // one. No savepoint is opened here, as each file opens its own.
    ListBakSeriesFiles(e.seriesKey, names);
    for (const std::string& name : names)
      if (RestoreFile(e, P, S, Se, name, true) == kFailed) return kFailed;
    if (!DeleteFileRows(e)) return kFailed;
    HFsObj fs;
    // The folder goes only when it is empty. If the merge target uses the same folder, its files
    // are still there and it stays. The parent is treated the same way.
    if (fs.IsDirectory(binFolder.c_str()) && IsFolderEmpty(binFolder.c_str())) {
      fs.RemoveDir(binFolder.c_str());
      const std::string parent = binFolder.substr(0, binFolder.find_last_of('\\'));
      if (IsFolderEmpty(parent.c_str())) fs.RemoveDir(parent.c_str());
    }
    return kRestored;
  }
  if (!Savepoint()) return kFailed;
  bool studyLeft = S > 0;
  if (answer == kAnswerReplace) {
    if (!DeleteSeriesRows(P, S, Se, binFolder, studyLeft)) return Undo(kFailed);
    // S is set to 0 so that the step below copies the study back from the bin.
    if (!studyLeft) S = 0;
  }
  // The levels are filled from the top, since each copy needs the key of its parent. With P at 7
  // and S at 0, the study is copied under patient 7 and the series under the new study.
  if (P <= 0) P = CopyPatientRowBak(RECYCLE_FROM_BIN, e.patientKey);
  if (P > 0 && S <= 0) {
    S = CopyStudyRowBak(RECYCLE_FROM_BIN, e.studyKey, P);
    if (S > 0 && !CopyStudyTreeBak(RECYCLE_FROM_BIN, e.studyKey, S)) S = 0;
  }
  // The order matters: the folder is read from the copied rows, and the bin rows are deleted last
  // because the copies read from them.
  if (P <= 0 || S <= 0 || !CopySeriesBack(e.seriesKey, P, S, Se) || !PlaceSeriesFiles(binFolder, P, S, Se) ||
      !DeleteFileRows(e))
    return Undo(kFailed);
  m_session->Execute("RELEASE recycle_item");
  return kRestored;
}

// Returns 0 when the file can be added, 1 when the target holds a file of that name, 2 to skip it,
// 5 to stop the run and 6 to fail. P, S and Se are filled here if they came in as 0.
int32_t HRecycleArchives::CheckFileRestore(const PatientElement& e, int32_t& P, int32_t& S, int32_t& Se,
                                           const std::string& name) {
  if (e.patientId.empty() || e.studyId.empty() || e.seriesId.empty() || !IsPlainArchiveName(name)) return 6;
  // A merge passes the keys it has already found; a single file arrives with zeros, and its exam
  // is searched by the ids.
  if (P <= 0 && S <= 0) {
    P = m_archives->FindPatientIndex(e.patientId.c_str());
    S = P > 0 ? m_archives->FindStudyIndex(P, e.studyId.c_str()) : 0;
    Se = S > 0 ? m_archives->FindSeriesIndex(S, e.seriesId.c_str()) : 0;
    if (P <= 0 || S <= 0 || Se <= 0) {
      m_conflict = Conflict{};
      m_conflict.recyclePatient = e.patientKey;
      m_conflict.recycleSeries = e.seriesKey;
      m_conflict.fileName = name;
      P = S = Se = 0;
      // Without an exam to go into, the file can only wait or stop the restore.
      return Ask(kNoTarget) == kAnswerStop ? 5 : 2;
    }
  }
  std::string folder;
  HFsObj fs;
  // The file must really be on disk before any row is touched.
  if (!GetBakSeriesFolder(e.patientKey, e.studyKey, e.seriesKey, folder) ||
      !fs.IsFileExist((folder + "\\" + name).c_str()))
    return 6;
  FileByName where(Se, name);
  return m_session->RecordExists(ExamFiles.name, &where) ? 1 : 0;
}

// With merge the file gets a new instance number and only its own bin row goes, so the files after
// it remain restorable. Without merge it returns to its exam with its old number, and the item's
// bin rows are all deleted.
int32_t HRecycleArchives::RestoreFile(const PatientElement& e, int32_t P, int32_t S, int32_t Se,
                                      const std::string& name, bool merge) {
  const int32_t code = CheckFileRestore(e, P, S, Se, name);
  if (code == 2 || code == 4) return kSkipped;
  if (code == 5) return kStopped;
  if (code == 6) return kFailed;
  std::string binFolder, folder;
  HPatientQueryRecord key;
  key.patientIndex = P;
  key.studyIndex = S;
  key.seriesIndex = Se;
  if (!GetBakSeriesFolder(e.patientKey, e.studyKey, e.seriesKey, binFolder) ||
      !m_archives->GetSeriesFolder(key, folder) || !Savepoint())
    return kFailed;
  // The row of the same name goes first, so the series does not list the file twice and its
  // counter is lowered before the copy raises it.
  bool ok = code != 1 || DeleteExamFileRow(Se, name);
  ok = ok && CopyFileRowBack(e.seriesKey, name, P, S, Se, merge);
  if (ok && merge) {
    FileByName where(e.seriesKey, name);
    ok = m_session->DeleteRecords("ExamFilesBak", &where);
  } else if (ok) {
    ok = DeleteFileRows(e);
  }
  // The file moves last: nothing is left to undo after it.
  ok = ok && CopyFileBack(binFolder + "\\" + name, folder + "\\" + name);
  if (!ok) return Undo(kFailed);
  m_session->Execute("RELEASE recycle_item");
  return kRestored;
}

// Runs all items in one session, each within its own savepoints, and reports the last result. A
// stop or failure ends the loop, but the items restored before it are still committed. An empty
// list returns kFailed.
int32_t HRecycleArchives::RestoreItems(const std::vector<PatientElement>& items,
                                       const std::function<void(size_t)>& restored,
                                       const std::function<void()>& step) {
  m_replaceAll = m_mergeAll = m_leaveAll = false;
  if (!m_session || m_session->IsReadOnly() || !m_session->BeginTransaction()) return kFailed;
  int32_t result = kFailed;
  for (size_t i = 0; i < items.size(); ++i) {
    const PatientElement& e = items[i];
    // An item without file names stands for a whole exam; otherwise only the named files are
    // restored.
    if (e.fileNames.empty()) {
      result = RestoreSeries(e);
    } else {
      for (const std::string& name : e.fileNames) {
        result = RestoreFile(e, 0, 0, 0, name, false);
        if (result == kStopped || result == kFailed) break;
      }
    }
    if (result == kStopped || result == kFailed) break;
    if (result == kRestored && restored) restored(i);
    // Commits in between, so that a long run does not gather in one transaction. With 250 items
    // this happens after indexes 100 and 200, and the rest is committed at the end.
    if (i > 0 && i % 100 == 0 && (!m_session->Commit() || !m_session->BeginTransaction())) {
      result = kFailed;
      break;
    }
    if (step) step();
  }
  if (!m_session->Commit()) {
    m_session->Rollback();
    result = kFailed;
  }
  // Runs after a stop or failure as well, since earlier items may have added patients. The last
  // step call follows it, so three completed items give four calls.
  m_archives->CountPatients();
  if (step) step();
  return result;
}
