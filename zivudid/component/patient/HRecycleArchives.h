#pragma once
// The recycle bin of one patient archive: seven tables beside the exam
// tables, named like them with "Bak" appended, that hold the rows of
// deleted exams and files while their files stay in the exam's folder.
// Each item owns its own patient, study and series rows. Everything runs
// in the caller's transaction unless said otherwise.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class HDBSession;
class HPatientArchives;
struct HDBTableDef;

// Which way a row copy goes: from the exam tables into the bin, or back.
enum HRecycleDirection : int32_t { RECYCLE_TO_BIN = 0, RECYCLE_FROM_BIN = 1 };

// One item of the bin: a deleted exam (no file names) or one deleted file.
struct PatientElement {
  std::string patientId, studyId, seriesId;
  int32_t patientKey = 0, studyKey = 0, seriesKey = 0;
  std::vector<std::string> fileNames;
};

// An item as the bin's screen lists it.
struct HRecycleItemRecord : PatientElement {
  std::string lastName, firstName, middleName;
  int32_t examType = 9;
  int64_t examDateTime = 0, deleteTime = 0;
  bool image = false;
};

// What the restore shows the user about a conflict: the patient the
// archive holds (when there is one) beside the item's own.
struct HRecyclePatientInfo {
  std::string patientId, lastName, firstName, middleName;
  int32_t sex = 0, birth = 0;
};
struct HRecycleConflictInfo {
  bool hasMain = false, hasRecycle = false;
  HRecyclePatientInfo main, recycle;
  int32_t examType = 9;
  int64_t examDateTime = 0, deleteTime = 0;
  std::string fileName;
};

class HRecycleArchives {
 public:
  // Results of a restore.
  static constexpr int32_t kRestored = 0, kStopped = 1, kSkipped = 2, kFailed = 3;
  // Questions put to the user, and the answers.
  static constexpr int32_t kExamExists = 0, kOpenExam = 1, kPatientDiffers = 2, kNoTarget = 3;
  static constexpr int32_t kAnswerRestore = 0, kAnswerReplace = 1, kAnswerLeave = 2, kAnswerMerge = 3,
                           kAnswerContinue = 4, kAnswerStop = 5;
  explicit HRecycleArchives(HPatientArchives* archives);

  // On: the tables are made (anew and empty when they do not match). Off:
  // the bin is emptied first, files included; when that fails it stays on.
  bool SetEnabled(bool on);
  bool IsEnabled() const { return m_enabled; }

  // The bin's copy of an exam table: its name and "Bak".
  static std::string BakTableName(const char* table) { return std::string(table) + "Bak"; }
  static bool CreateTables(HDBSession* session);
  static bool TablesCurrent(HDBSession* session);
  // All seven tables as they should be, or none of them.
  static bool TablesConsistent(HDBSession* session);
  static bool DropTables(HDBSession* session);
  // Own transaction.
  bool ClearTables();
  bool HasItems();

  bool MoveSeriesToBin(int32_t patient, int32_t study, int32_t series, int64_t deleteTimeMs);
  bool MoveFileToBin(int32_t patient, int32_t study, int32_t series, int64_t deleteTimeMs, const std::string& path);
  // Newest item first.
  void ListItems(std::vector<PatientElement>& items);
  // One page of the same list; the count listed.
  int32_t ListEntries(std::vector<HRecycleItemRecord>& entries, int32_t offset, int32_t limit);
  // Own transactions, committed every hundred items: files first, then the
  // item's rows; an item whose file cannot be deleted keeps its rows, and
  // the items before it stay deleted.
  bool DeleteItems(const std::vector<PatientElement>& items);
  bool EmptyAll();
  bool GetBakSeriesFolder(int32_t patient, int32_t study, int32_t series, std::string& folder);

  // Puts the items back into the exam tables, asking the archive's
  // restore-conflict question where they collide with what it holds. Own
  // transactions; everything restored before a question is committed
  // before it is asked. restored(i) follows each item put back, step()
  // each item tried and once more at the end. An item that fails leaves
  // nothing of itself behind.
  int32_t RestoreItems(const std::vector<PatientElement>& items, const std::function<void(size_t)>& restored,
                       const std::function<void()>& step);
  // The exam open on the machine, which is never replaced unasked.
  void SetActiveExamIds(const std::string& patientId, const std::string& seriesId);
  // The conflict being asked about.
  void GetConflictInfo(HRecycleConflictInfo& info);

 private:
  // The series row takes its folder name, bound as a value.
  bool SetSeriesPath(int32_t series, const std::string& name);
  int32_t Ask(int32_t code);
  void RememberChoice(int32_t answer, bool all);
  int32_t CheckRestoreConflict(const PatientElement& e, int32_t& P, int32_t& S, int32_t& Se);
  int32_t CheckFileRestore(const PatientElement& e, int32_t& P, int32_t& S, int32_t& Se, const std::string& name);
  bool PatientMatches(int32_t main, int32_t recycle);
  int32_t RestoreSeries(const PatientElement& e);
  int32_t RestoreFile(const PatientElement& e, int32_t P, int32_t S, int32_t Se, const std::string& name,
                      bool merge);
  bool CopySeriesBack(int32_t se, int32_t P, int32_t S, int32_t& Se);
  bool CopyFileRowBack(int32_t se, const std::string& name, int32_t P, int32_t S, int32_t Se, bool renumber);
  bool DeleteSeriesRows(int32_t P, int32_t S, int32_t Se, const std::string& keepFolder, bool& studyLeft);
  bool PlaceSeriesFiles(const std::string& binFolder, int32_t P, int32_t S, int32_t Se);
  bool CopyFileBack(const std::string& from, const std::string& to);
  bool DeleteFileRows(const PatientElement& e);
  bool DeleteExamFileRow(int32_t series, const std::string& name);
  // The file names of a series in the table, or of its item in the bin.
  void ListSeriesFiles(const char* table, int32_t series, std::vector<std::string>& names);
  void ListBakSeriesFiles(int32_t series, std::vector<std::string>& names);
  bool LoadPatientBasic(const char* table, int32_t key, HRecyclePatientInfo& info);
  bool Savepoint();
  int32_t Undo(int32_t result);

  bool m_replaceAll = false, m_mergeAll = false, m_leaveAll = false;
  struct Conflict {
    int32_t mainPatient = 0, recyclePatient = 0, mainSeries = 0, recycleSeries = 0;
    std::string fileName;
  } m_conflict;
  std::string m_activePatientId, m_activeSeriesId;

  // The row copies between the exam tables and the bin, either way; the
  // keys given are the source's, the new ones the destination's. A delete
  // time below 0 is none.
  int32_t CopyRowBak(HRecycleDirection to, const HDBTableDef& def, const char* key, int64_t value,
                     const std::string& set);
  int32_t CopyPatientRowBak(HRecycleDirection to, int32_t patient);
  int32_t CopyStudyRowBak(HRecycleDirection to, int32_t study, int32_t newPatient);
  int32_t CopySeriesRowBak(HRecycleDirection to, int32_t series, int32_t newPatient, int32_t newStudy,
                           int64_t deleteTimeMs);
  bool CopyTreeBak(HRecycleDirection to, const HDBTableDef& def, int32_t key, int32_t newKey);
  bool CopyStudyTreeBak(HRecycleDirection to, int32_t study, int32_t newStudy);
  bool CopySeriesTreeBak(HRecycleDirection to, int32_t series, int32_t newSeries);
  bool CopySeriesRowsBak(HRecycleDirection to, const HDBTableDef& def, bool withKey, int32_t series,
                         const std::string& condition, const std::string& keys);
  // A whole exam's file rows (to the bin a marker for an exam without).
  bool CopyExamFilesBak(HRecycleDirection to, int32_t series, int32_t newPatient, int32_t newStudy, int32_t newSeries);
  bool CopyHistMeasToBak(int32_t series, int32_t newPatient, int32_t newStudy, int32_t newSeries);
  bool RestoreHistMeasFromBak(int32_t series, int32_t newPatient, int32_t newStudy, int32_t newSeries);
  bool DeleteSeriesItem(const PatientElement& item);
  bool DeleteFileItem(const PatientElement& item, const std::string& name);
  bool RemoveEmptyFolders(const std::string& folder);

  HPatientArchives* m_archives;
  HDBSession* m_session;
  bool m_enabled = false;
};
