// The requests left for the next start: their order, the journal's rights,
// and a replay cut short at every one of its steps, which must leave the
// installed folder either as it was or as the update makes it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "support/TempRoot.h"
#include "zivudid/component/UpdateFrame/HRestartJournal.h"
#include "zivudid/component/UpdateFrame/HUpdaters.h"

namespace {

using Tree = std::map<std::string, std::string>;
constexpr const char* kTarget = "C:\\Corbanite\\app\\data\\Image";
constexpr const char* kStaged = "C:\\TMP_UPDATE_IMD";

class RestartJournal : public ::testing::Test {
 protected:
  ~RestartJournal() override { HRestartJournal::SetStepLimitForTests(-1); }
  // Files and folders below a folder, each with its bytes ("/" for a folder).
  Tree Read(const std::string& folder) const {
    Tree tree;
    const std::string host = root.Host(folder);
    if (!std::filesystem::exists(host)) return tree;
    for (const auto& e : std::filesystem::recursive_directory_iterator(host)) {
      const std::string name = std::filesystem::relative(e.path(), host).string();
      tree[name] = e.is_directory() ? "/" : root.ReadFile(folder + "\\" + name);
    }
    return tree;
  }
  void Lay(const std::string& folder, const Tree& tree) const {
    for (const auto& [name, bytes] : tree) {
      std::string path = folder + "\\" + name;
      for (char& c : path)
        if (c == '/') c = '\\';
      if (bytes == "/") std::filesystem::create_directories(root.Host(path));
      else root.WriteFile(path, bytes);
    }
  }
  // The old folder installed, the new one unpacked, the replacement asked for.
  void Schedule() {
    Lay(kTarget, oldTree);
    Lay(kStaged, newTree);
    HRestartJournal journal;
    HAlgDllUpdate::ScheduleFolderRemoval(journal, kTarget);
    ASSERT_TRUE(journal.ScheduleMove(kStaged, kTarget));
    ASSERT_TRUE(journal.Commit());
  }
  TempRoot root;
  const Tree oldTree{{"a.dll", "old a"}, {"A", "/"}, {"A/b.dat", "old b"}, {"A/A1", "/"}};
  const Tree newTree{{"a.dll", "new a"}, {"N", "/"}, {"N/c.dat", "new c"}, {"Version.txt", "IMG-2"}};
};

TEST_F(RestartJournal, FilesGoBeforeTheirFoldersChildrenBeforeParentsThenTheMove) {
  Schedule();
  using R = HRestartRequest;
  const std::string t = kTarget;
  const std::vector<R> expected = {{R::DELETE_PATH, t + "\\a.dll", {}},    {R::DELETE_PATH, t + "\\A\\b.dat", {}},
                                   {R::DELETE_PATH, t + "\\A\\A1", {}},    {R::DELETE_PATH, t + "\\A", {}},
                                   {R::DELETE_PATH, t, {}},                {R::MOVE_FOLDER, kStaged, t}};
  EXPECT_EQ(HRestartJournal().Pending(), expected);
  EXPECT_EQ(root.Mode(HRestartJournal::kDefaultPath) & 0777, 0600u);
  // Nothing changes before the next start.
  EXPECT_EQ(Read(kTarget), oldTree);
  EXPECT_GT(HRestartJournal().Replay(), 0);
  EXPECT_EQ(Read(kTarget), newTree);
  EXPECT_FALSE(std::filesystem::exists(root.Host(kStaged)));
  EXPECT_FALSE(std::filesystem::exists(root.Host(HRestartJournal::kDefaultPath)));
  EXPECT_FALSE(std::filesystem::exists(root.Host(std::string(kTarget) + ".restart-old")));
  EXPECT_EQ(HRestartJournal().Replay(), 0) << "a second start finds nothing to do";
}

TEST_F(RestartJournal, AReplayCutShortAnywhereLeavesTheOldOrTheNewFolderWholeAndTheNextStartFinishes) {
  for (int32_t limit = 0;; ++limit) {
    SCOPED_TRACE(limit);
    std::filesystem::remove_all(root.Path() + "/C");
    Schedule();
    HRestartJournal::SetStepLimitForTests(limit);
    HRestartJournal().Replay();
    HRestartJournal::SetStepLimitForTests(-1);
    const Tree cut = Read(kTarget);
    const bool finished = !std::filesystem::exists(root.Host(HRestartJournal::kDefaultPath));
    // While the replay runs the folder may be away for a moment; it is
    // never a mixture.
    EXPECT_TRUE(cut == oldTree || cut == newTree || cut.empty()) << cut.size();
    HRestartJournal().Replay();
    EXPECT_EQ(Read(kTarget), newTree);
    EXPECT_FALSE(std::filesystem::exists(root.Host(std::string(kTarget) + ".restart-old")));
    if (finished) break;
    ASSERT_LT(limit, 50);
  }
}

TEST_F(RestartJournal, RequestsOutsideTheUpdateFoldersAndJournalsOfOthersAreNotCarriedOut) {
  HRestartJournal journal;
  EXPECT_FALSE(journal.ScheduleDeletion("D:\\T7\\USERDATA\\..\\..\\"));
  EXPECT_FALSE(journal.ScheduleDeletion("C:\\Windows"));
  EXPECT_FALSE(journal.ScheduleMove("D:\\stick\\evil", kTarget));
  EXPECT_FALSE(journal.ScheduleMove(kStaged, "C:\\Corbanite\\app\\exe"));
  EXPECT_FALSE(journal.ScheduleDeletion(std::string(kTarget) + "\\a\nD\tC:\\Windows"));

  // Lines written by someone else into the journal: refused one by one.
  Lay(kTarget, oldTree);
  root.WriteFile("C:\\Keep\\k.txt", "k");
  root.WriteFile(HRestartJournal::kDefaultPath, "D\tC:\\Keep\nM\tC:\\Keep\tC:\\T7\\x\nD\tC:\\T7\\..\\Keep\n");
  root.SetMode(HRestartJournal::kDefaultPath, 0600);
  EXPECT_TRUE(HRestartJournal().Pending().empty());
  EXPECT_EQ(HRestartJournal().Replay(), 0);
  EXPECT_EQ(root.ReadFile("C:\\Keep\\k.txt"), "k");

  // A journal others may write is not trusted at all.
  Schedule();
  root.SetMode(HRestartJournal::kDefaultPath, 0622);
  EXPECT_EQ(HRestartJournal().Replay(), -1);
  EXPECT_EQ(Read(kTarget), oldTree);

  // The replacement went missing: the installed folder stays.
  root.SetMode(HRestartJournal::kDefaultPath, 0600);
  std::filesystem::remove_all(root.Host(kStaged));
  HRestartJournal().Replay();
  EXPECT_EQ(Read(kTarget), oldTree);
}

}  // namespace

namespace {

// A target is out of reach only when its drive is missing; folders that do
// not exist yet below an existing one are reachable.
TEST(UpdateTargets, APathIsReachableWhenItsDriveIsThere) {
  TempRoot root;
  root.WriteFile("C:\\T7\\keep", "");
  const struct {
    const char* path;
    bool reachable;
  } cases[] = {
      {"C:\\T7\\new\\deeper\\", true}, {"C:\\T7", true}, {"C:", true}, {"Q:\\T7\\Image", false}, {"Q:", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPathReachable(c.path), c.reachable) << c.path;
}

}  // namespace
