/*
 * Keeps a table with one item per folder, holding an optional lock on the whole folder and a map
 * from series index to the thread that owns it. Locking creates the folder's item on demand;
 * unlocking clears the lock but leaves the item. m_lock is taken before the table is touched, and
 * it is recursive because the methods call each other while holding it.
 */
#include "zivudid/component/patient/HExamLockMng.h"

HExamLockMng::PatientArchiveLockItem* HExamLockMng::FindItem(const std::string& folder) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // The pointer leads into m_items, so a later AddItem can leave it dangling; the other methods
  // use it only while they hold m_lock.
  for (PatientArchiveLockItem& item : m_items)
    if (item.folder == folder) return &item;
  return nullptr;
}

void HExamLockMng::AddItem(const std::string& folder, std::thread::id thread, bool lockArchive) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (FindItem(folder)) return;
  PatientArchiveLockItem item;
  item.folder = folder;
  item.archiveLocked = lockArchive;
  if (lockArchive) item.archiveOwner = thread;
  m_items.push_back(std::move(item));
}

bool HExamLockMng::IsArchiveLockedByOther(const std::string& folder) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  const PatientArchiveLockItem* item = FindItem(folder);
  return item && item->archiveLocked && item->archiveOwner != std::this_thread::get_id();
}

bool HExamLockMng::LockArchive(const std::string& folder) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  PatientArchiveLockItem* item = FindItem(folder);
  if (!item) {
    AddItem(folder, std::this_thread::get_id(), true);
    return true;
  }
  if (item->archiveLocked) return false;
  item->archiveLocked = true;
  item->archiveOwner = std::this_thread::get_id();
  return true;
}

bool HExamLockMng::UnlockArchive(const std::string& folder, bool force) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  PatientArchiveLockItem* item = FindItem(folder);
  // An unlocked item has the default thread id, which equals no running thread, so without force
  // it gives false as well.
  if (!item || (!force && item->archiveOwner != std::this_thread::get_id())) return false;
  item->archiveLocked = false;
  item->archiveOwner = std::thread::id();
  return true;
}

bool HExamLockMng::IsExamLockedByOther(const std::string& folder, int32_t seriesIndex) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  const PatientArchiveLockItem* item = FindItem(folder);
  if (!item) return false;
  const auto it = item->examLocks.find(seriesIndex);
  return it != item->examLocks.end() && it->second != std::this_thread::get_id();
}

bool HExamLockMng::LockExam(const std::string& folder, int32_t seriesIndex) {
  if (seriesIndex < 1) return false;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  PatientArchiveLockItem* item = FindItem(folder);
  if (!item) {
    AddItem(folder, std::this_thread::get_id(), false);
    // The item is looked up afresh because push_back may have moved the items; the second call
    // finds it, so the recursion ends there.
    return LockExam(folder, seriesIndex);
  }
  // emplace leaves an existing entry alone, so another thread's lock survives. Nothing is counted:
  // one UnlockExam frees an exam its owner locked twice.
  const auto [it, added] = item->examLocks.emplace(seriesIndex, std::this_thread::get_id());
  return added || it->second == std::this_thread::get_id();
}

bool HExamLockMng::UnlockExam(const std::string& folder, int32_t seriesIndex, bool force) {
  if (seriesIndex < 1) return false;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  PatientArchiveLockItem* item = FindItem(folder);
  if (!item) return false;
  const auto it = item->examLocks.find(seriesIndex);
  if (it == item->examLocks.end() || (!force && it->second != std::this_thread::get_id())) return false;
  item->examLocks.erase(it);
  return true;
}

bool HExamLockMng::HasExamLocks(const std::string& folder) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  const PatientArchiveLockItem* item = FindItem(folder);
  return item && !item->examLocks.empty();
}
