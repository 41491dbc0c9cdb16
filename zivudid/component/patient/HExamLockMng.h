#pragma once
// Which exams are in use and by which thread, per archive folder: an exam
// that is being sent, copied or burnt is not deleted or changed meanwhile.
// An exam is one series row, named by its series index; a folder may also
// be locked whole. Every operation is atomic under the table's own lock.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class HExamLockMng {
 public:
  struct PatientArchiveLockItem {
    std::string folder;
    std::map<int32_t, std::thread::id> examLocks;
    bool archiveLocked = false;
    std::thread::id archiveOwner;
  };

  // The item of the folder (compared exactly), or none.
  PatientArchiveLockItem* FindItem(const std::string& folder);
  void AddItem(const std::string& folder, std::thread::id thread, bool lockArchive);
  bool IsArchiveLockedByOther(const std::string& folder);
  bool LockArchive(const std::string& folder);
  bool UnlockArchive(const std::string& folder, bool force);
  bool IsExamLockedByOther(const std::string& folder, int32_t seriesIndex);
  // True when the caller holds the exam now (also when it held it before).
  bool LockExam(const std::string& folder, int32_t seriesIndex);
  bool UnlockExam(const std::string& folder, int32_t seriesIndex, bool force);
  // Whether any exam of the folder is locked, by anybody.
  bool HasExamLocks(const std::string& folder);

 private:
  std::recursive_mutex m_lock;
  std::vector<PatientArchiveLockItem> m_items;  // in order of creation, never removed
};
