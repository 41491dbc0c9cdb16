// A settings package unpacked over a preset folder in a child process that
// is killed at one moment of it after another: at the k-th change in the
// target's folders. After what the next start does, the folder holds the
// old set or the new set whole, never a mix and never a torn file.
#include <gtest/gtest.h>
#include <sys/inotify.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "support/HostFile.h"
#include "support/KillAfterChanges.h"
#include "support/TempRoot.h"
#include "zivudid/application/preset/keypresets/HPresetPackage.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kTarget = "C:\\Corbanite\\preset\\";
constexpr int32_t kFiles = 12;

// The set a package carries: every file differs between the two sets.
std::map<std::string, std::string> PresetSet(char tag) {
  std::map<std::string, std::string> set;
  for (int32_t i = 0; i < kFiles; ++i)
    set[(i % 2 ? "sub/" : "") + std::string("p") + std::to_string(i) + ".PSD"] =
        std::string(static_cast<size_t>(3000 + 97 * i), static_cast<char>(tag + i));
  return set;
}

// The files below a host folder, by their relative paths.
std::map<std::string, std::string> Files(const fs::path& folder) {
  std::map<std::string, std::string> files;
  if (!fs::exists(folder)) return files;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) files[fs::relative(e.path(), folder).string()] = ReadHostFile(e.path().string());
  return files;
}

// Writes a set as a package file, packed from a folder of its own.
void WritePackage(const TempRoot& root, char tag, const std::string& package) {
  const std::string folder = std::string("D:\\set") + tag + "\\";
  std::vector<std::string> paths;
  for (const auto& [name, bytes] : PresetSet(tag)) {
    std::string system = name;
    for (char& c : system)
      if (c == '/') c = '\\';
    root.WriteFile(folder + system, bytes);
    paths.push_back(folder + system);
  }
  HFile out;
  ASSERT_TRUE(out.Open(package.c_str(), HFile::MODE_CREATE_TRUNCATE));
  ASSERT_TRUE(PackFilesToDataSet(paths, out, folder.c_str(), nullptr, 0));
  out.Close();
}

bool Unpack(const char* package) {
  HFile in;
  HUnpackOptions options;
  return in.Open(package, HFile::MODE_READ) && UnpackPackage(kTarget, in, options);
}

TEST(PresetImportKilled, AKillAtAnyMomentLeavesTheOldSetOrTheNewSetWhole) {
  const std::map<std::string, std::string> sets[] = {PresetSet('A'), PresetSet('a')};
  for (int32_t k = 1; k <= 60; k += 3) {
    SCOPED_TRACE("killed at change " + std::to_string(k));
    TempRoot root;
    ASSERT_NO_FATAL_FAILURE(WritePackage(root, 'A', "D:\\A.PSD"));
    ASSERT_NO_FATAL_FAILURE(WritePackage(root, 'a', "D:\\a2.PSD"));
    ASSERT_TRUE(Unpack("D:\\A.PSD"));
    const fs::path target = root.Host(kTarget);
    ASSERT_EQ(Files(target), sets[0]);
    // Killed at the k-th change in the target, its subfolder and the folder
    // beside it where the package is staged.
    ChildKilledAtAChange child;
    ASSERT_TRUE(child.Start("PresetImportKilled.ChildImportsUntilKilled", "HALCYRA_KILLED_IMPORT_CHILD=" + root.Path()));
    ASSERT_TRUE(child.KillAt(k, {target.string(), (target / "sub").string(), target.parent_path().string()},
                             IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CLOSE_WRITE));
    // What the next start does before the stores read their files.
    ASSERT_TRUE(FinishStagedUnpack(kTarget));
    const std::map<std::string, std::string> after = Files(target);
    EXPECT_TRUE(after == sets[0] || after == sets[1]) << after.size() << " files, a mix of the sets or torn";
    EXPECT_FALSE(fs::exists(target.string() + ".staging"));
  }
}

// The child of the test above: on the parent's tree, imports the two
// packages in turn without end once told.
TEST(PresetImportKilled, ChildImportsUntilKilled) {
  const char* root = std::getenv("HALCYRA_KILLED_IMPORT_CHILD");
  if (!root) GTEST_SKIP() << "started by AKillAtAnyMomentLeavesTheOldSetOrTheNewSetWhole";
  HHostPath::SetRoot(root);
  std::cout << "READY" << std::endl;
  std::string go;
  std::getline(std::cin, go);
  for (int32_t n = 0;; ++n) Unpack(n % 2 ? "D:\\A.PSD" : "D:\\a2.PSD");
}

}  // namespace
