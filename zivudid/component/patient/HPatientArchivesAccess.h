#pragma once
// The archive a patient screen shows (the machine's own, a stick's, a
// disc's), held through one small handle that the screen owns and that
// forwards what the screen asks of it. A handle holding no archive answers
// every request with nothing, so a screen can stand before a drive is chosen.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/patient/HExamListSource.h"

class HPatientArchives;

class HPatientArchivesAccess {
 public:
  // Exams gone are told in portions of this many, and a long deletion
  // commits every hundredth exam.
  static constexpr size_t kDeletedPortion = 10, kDeleteCommitEvery = 100;

  HPatientArchivesAccess() = default;
  ~HPatientArchivesAccess() { Release(); }
  HPatientArchivesAccess(const HPatientArchivesAccess&) = delete;
  HPatientArchivesAccess& operator=(const HPatientArchivesAccess&) = delete;

  // Takes an archive the archives manager handed out. The manager counts
  // every hand-out, so the one this replaces goes back, and so does a second
  // hand-out of the archive already held.
  void Attach(HPatientArchives* archives);
  // Gives the archive back to the manager and holds none.
  void Release();
  HPatientArchives* GetArchives() const { return m_archives; }
  // The archive of the machine's configured patient-data folder.
  bool IsDefault() const { return m_archives && m_default; }

  // Empty without an archive.
  std::string GetFolder() const;
  // True without an archive: nothing can be written there.
  bool IsReadOnly() const;
  bool IsPositiveKeyOnDefault(int32_t key) const { return IsDefault() && key > 0; }
  // The series is the running exam, or has stored measurements.
  bool HasHistoryData(int32_t series) const;
  bool LoadPatient(int32_t patientIndex, HPatientRecord& record) const;
  bool LoadPatientRecord(const HExamNodeData& exam, HPatientRecord& record) const;
  bool ReadSeriesRecord(int32_t series, HPatientRecord& record) const;
  // The exam's folder and its files in their order; a list not asked for is
  // left out. False when the folder is asked for and cannot be made.
  bool GetExamFolderAndFiles(const HExamNodeData& exam, std::string* folder, std::vector<std::string>* files,
                             std::vector<int32_t>* types) const;
  static bool AnyExamHasFiles(const std::vector<HExamNodeData>& exams);
  // Into the recycle bin when it is on; an empty list deletes nothing.
  bool DeleteFiles(const HExamNodeData& exam, const std::vector<std::string>& paths) const;
  // Deletes the exams in order under "Please Wait While Deleting Data!",
  // stopping at the first refused; mail 2954 tells of the exams gone every
  // tenth exam and at the end. What went before a refusal stays gone.
  // False when one was refused.
  bool DeleteExams(const std::vector<HExamNodeData>& exams) const;

 private:
  HPatientArchives* m_archives = nullptr;
  bool m_default = false;
};
