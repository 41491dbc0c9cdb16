// The report's numbered package choice over the shipped catalogue's fixed
// package order: the general package left out, a missing position answering
// the general package, a rebuild over kept entries changing nothing.
#include <gtest/gtest.h>

#include <string>

#include "zivudid/component/report/presets/HReportAppList.h"

namespace {

TEST(ReportAppList, ThePackagesStandInTheirFixedOrderWithoutTheGeneralOne) {
  ReportAppList list;
  ASSERT_EQ(list.GetCount(), 15);
  const struct {
    int32_t position, package;
  } cases[] = {{0, 9}, {1, 5}, {2, 2}, {3, 8}, {14, 15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(list.GetPackageId(c.position), c.package);
    EXPECT_EQ(list.IndexOfPackage(c.package), c.position);
    ASSERT_NE(list.GetPackageName(c.position), nullptr);
    EXPECT_FALSE(std::string(list.GetPackageName(c.position)).empty());
  }
  for (int32_t i = 0; i < list.GetCount(); ++i) EXPECT_NE(list.GetPackageId(i), 1) << i;
  // The general package is in no position: its index is that of position 0.
  EXPECT_EQ(list.IndexOfPackage(1), 0);
  EXPECT_EQ(list.GetPackageId(list.GetCount()), 1);
  EXPECT_EQ(list.GetPackageId(-1), 1);
  EXPECT_EQ(list.GetPackageName(list.GetCount()), nullptr);
}

TEST(ReportAppList, ARebuildKeepsTheEntriesThereAndResetBuildsAnew) {
  ReportAppList list;
  list.Rebuild();
  EXPECT_EQ(list.GetCount(), 15) << "occupied positions keep their entry";
  EXPECT_EQ(list.GetPackageId(0), 9);
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetPackageId(0), 1);
  list.Reset();
  EXPECT_EQ(list.GetCount(), 15);
  EXPECT_EQ(list.GetPackageId(14), 15);
}

}  // namespace
