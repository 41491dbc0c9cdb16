// The exam lock table: a lock is its thread's until that thread or a forced
// unlock lets it go, per folder as written.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "zivudid/component/patient/HExamLockMng.h"

namespace {

// Runs the call on a fresh thread and joins it before returning, so the two threads take turns and
// the tests check who owns a lock, not how locks behave in a race. The join also makes it sound to
// read result here without a mutex.
bool OnOtherThread(const std::function<bool()>& call) {
  bool result = false;
  std::thread other([&] { result = call(); });
  other.join();
  return result;
}

TEST(ExamLockMng, AnExamIsItsThreadsUntilThatThreadOrAForcedUnlockLetsItGo) {
  HExamLockMng locks;
  const std::string folder = "D:\\T7\\PATIENTDATA";
  EXPECT_TRUE(locks.LockExam(folder, 5));
  EXPECT_TRUE(locks.LockExam(folder, 5)) << "a second lock of the holder";
  EXPECT_FALSE(locks.IsExamLockedByOther(folder, 5));
  EXPECT_FALSE(OnOtherThread([&] { return locks.LockExam(folder, 5); }));
  EXPECT_TRUE(OnOtherThread([&] { return locks.IsExamLockedByOther(folder, 5); }));
  EXPECT_FALSE(OnOtherThread([&] { return locks.UnlockExam(folder, 5, false); }));
  EXPECT_TRUE(locks.HasExamLocks(folder));
  // Locks of the holder are not counted: LockExam succeeded twice above, yet this one unlock
  // empties the folder's table and the next returns false.
  EXPECT_TRUE(locks.UnlockExam(folder, 5, false));
  EXPECT_FALSE(locks.UnlockExam(folder, 5, false)) << "one lock, gone";
  EXPECT_FALSE(locks.HasExamLocks(folder));
  EXPECT_TRUE(OnOtherThread([&] { return locks.LockExam(folder, 5); }));
  // The locking thread has already ended, but its lock outlives it; only a forced unlock gets it
  // back here.
  EXPECT_TRUE(locks.UnlockExam(folder, 5, true)) << "forced";
  // Another spelling is another folder; no exam is series 0.
  EXPECT_TRUE(OnOtherThread([&] { return locks.LockExam(folder, 6); }));
  EXPECT_TRUE(locks.LockExam("d:\\t7\\patientdata", 6));
  EXPECT_FALSE(locks.LockExam("E:", 0));
  // The refused lock of series 0 must not leave an empty item behind for the folder.
  EXPECT_EQ(locks.FindItem("E:"), nullptr);
}

TEST(ExamLockMng, AWholeArchiveLockIsRefusedToEveryoneUntilItsOwnerLetsItGo) {
  HExamLockMng locks;
  EXPECT_TRUE(locks.LockArchive("E:"));
  // Unlike an exam lock, this one cannot be taken again by its holder, so a false from LockArchive
  // does not prove that another thread has it.
  EXPECT_FALSE(locks.LockArchive("E:")) << "the owner too";
  EXPECT_FALSE(locks.IsArchiveLockedByOther("E:"));
  EXPECT_TRUE(OnOtherThread([&] { return locks.IsArchiveLockedByOther("E:"); }));
  EXPECT_FALSE(OnOtherThread([&] { return locks.UnlockArchive("E:", false); }));
  EXPECT_TRUE(locks.UnlockArchive("E:", false));
  EXPECT_TRUE(OnOtherThread([&] { return locks.LockArchive("E:"); }));
  EXPECT_TRUE(locks.UnlockArchive("E:", true));
  EXPECT_FALSE(locks.UnlockArchive("F:", true)) << "no item";
}

}  // namespace
