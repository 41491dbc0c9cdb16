// The log export's counting: the progress goes in 32-byte units and the
// bytes below a unit carry from file to file; a folder's size counts every
// file below it, sub-folders included, each in whole units.
#include <gtest/gtest.h>

#include "support/TempRoot.h"
#include "zivudid/application/maintenance/HLogExport.h"

namespace {

TEST(LogExport, TheProgressCarriesTheBytesBelowAUnitFromFileToFile) {
  UExportLogProgress progress(nullptr, 0);
  const struct {
    uint64_t total, done;
    uint64_t steps;
    int32_t carry;
  } calls[] = {
      {40, 40, 1, 8},    // a file of 40 bytes in one call
      {40, 40, 2, 16},   // the next one starts from 0 and takes the carry
      {100, 30, 3, 14},  // a file told twice: 30, then the rest
      {100, 100, 5, 20},
  };
  for (const auto& c : calls) {
    EXPECT_EQ(progress.OnProgress(c.total, c.done), 0);
    EXPECT_EQ(progress.GetSteps(), c.steps) << c.total << " " << c.done;
    EXPECT_EQ(progress.GetCarry(), c.carry) << c.total << " " << c.done;
  }
}

TEST(LogExport, AFoldersSizeCountsEveryFileBelowItInWholeUnits) {
  TempRoot root;
  root.WriteFile("D:\\Log\\a.txt", std::string(70, 'a'));                // 2 units
  root.WriteFile("D:\\Log\\Operation\\b.txt", std::string(31, 'b'));     // 0 units
  root.WriteFile("D:\\Log\\Sub\\Deeper\\c.txt", std::string(64, 'c'));  // 2 units
  EXPECT_EQ(GetFolderSize32("D:\\Log"), 4u);
  EXPECT_EQ(GetFolderSize32("D:\\Log\\Operation\\"), 0u) << "files below one unit count nothing";
  EXPECT_EQ(GetFolderSize32("D:\\Missing"), 0u);
}

}  // namespace
