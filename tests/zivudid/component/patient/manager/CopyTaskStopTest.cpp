// A file copy of a task that is cancelled between two of its blocks stops
// there and leaves neither the file nor a partial one; a running task's copy
// is whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/TempRoot.h"
#include "zivudid/component/patient/HPatientDataUtil.h"
#include "zivudid/framework/commontool/tasks/HTaskObject.h"
#include "zivudid/peripheral/file/HFileUtil.h"

namespace {

namespace fs = std::filesystem;

// The user cancels once the first block is written.
class CancelAfterFirstBlock : public HCopyTaskStopper {
 public:
  explicit CancelAfterFirstBlock(HTaskObject& task) : HCopyTaskStopper(task), m_task(task) {}
  int32_t OnProgress(uint64_t total, uint64_t done) override {
    if (done > 0 && !m_asked) m_asked = m_task.RequestCancel();
    return HCopyTaskStopper::OnProgress(total, done);
  }
  bool m_asked = false;

 private:
  HTaskObject& m_task;
};

TEST(CopyTaskStop, ACancelBetweenBlocksLeavesNoFileAndARunningTaskCopiesWhole) {
  TempRoot root;
  const std::string source = "D:\\clip.avi";
  fs::create_directories(fs::path(root.Host(source)).parent_path());
  {
    std::ofstream out(root.Host(source), std::ios::binary);
    const std::string block(HFileUtil::kCopyBlock, 'c');
    for (int i = 0; i < 3; ++i) out << block;
    out << "tail";
  }
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "running");
    HTaskObject task(nullptr, nullptr);
    task.SetPermissions(true, false, false);
    task.SetStateQuiet(TASK_ACTIVE, nullptr, 0.0, nullptr, false);
    EXPECT_FALSE(IsCopyTaskStopping(task));
    CancelAfterFirstBlock canceller(task);
    HCopyTaskStopper stopper(task);
    const std::string target = cancel ? "D:\\out\\cancelled.avi" : "D:\\out\\whole.avi";
    fs::create_directories(fs::path(root.Host(target)).parent_path());
    HFileUtil copier;
    const bool copied = copier.CopyFile(target.c_str(), source.c_str(),
                                        cancel ? static_cast<HFileUtilProgressNotify*>(&canceller) : &stopper, nullptr);
    EXPECT_EQ(copied, !cancel);
    if (cancel) {
      EXPECT_TRUE(canceller.m_asked);
      EXPECT_TRUE(IsCopyTaskStopping(task));
      EXPECT_EQ(copier.GetError(), FILE_ERR_CANCELLED);
      EXPECT_FALSE(fs::exists(root.Host(target)));
    } else {
      EXPECT_EQ(fs::file_size(root.Host(target)), fs::file_size(root.Host(source)));
    }
    // Nothing half-written stays beside it.
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(root.Host(target)).parent_path()))
      files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, cancel ? 0u : 1u);
  }
}

}  // namespace
