#pragma once
// The recycle bin of one patient archive: seven tables beside the exam
// tables, named like them with "Bak" appended, that hold the rows of
// deleted exams and files while their files stay in the exam's folder.
// Each item owns its own patient, study and series rows. Everything runs
// in the caller's transaction unless said otherwise.
#include <cstdint>
#include <string>
#include <vector>

class HDBSession;
class HPatientArchives;

// One item of the bin: a deleted exam (no file names) or one deleted file.
struct PatientElement {
  std::string patientId, studyId, seriesId;
  int32_t patientKey = 0, studyKey = 0, seriesKey = 0;
  std::vector<std::string> fileNames;
};

class HRecycleArchives {
 public:
  explicit HRecycleArchives(HPatientArchives* archives);

  // On: the tables are made (anew and empty when they do not match). Off:
  // the bin is emptied first, files included; when that fails it stays on.
  bool SetEnabled(bool on);
  bool IsEnabled() const { return m_enabled; }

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
  // Own transactions, committed every hundred items: files first, then the
  // item's rows; an item whose file cannot be deleted keeps its rows, and
  // the items before it stay deleted.
  bool DeleteItems(const std::vector<PatientElement>& items);
  bool EmptyAll();
  bool GetBakSeriesFolder(int32_t patient, int32_t study, int32_t series, std::string& folder);

 private:
  int64_t CopyRow(const char* table, const char* key, int64_t value);
  bool CopyExamRows(int32_t patient, int32_t study, int32_t series, int64_t& p, int64_t& s, int64_t& se,
                    std::string& keys);
  bool CopyTree(const char* table, int32_t from, int32_t to);
  bool DeleteSeriesItem(const PatientElement& item);
  bool DeleteFileItem(const PatientElement& item, const std::string& name);
  bool RemoveEmptyFolders(const std::string& folder);

  HPatientArchives* m_archives;
  HDBSession* m_session;
  bool m_enabled = false;
};
