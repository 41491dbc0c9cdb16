/*
 * Checks that HColumnRecorder keeps the column widths of a view in an HUserConvention store, one
 * key per column, and restores them. FakeView holds the widths in memory and counts single and
 * bulk sets, which shows how a loader applied them. Stored rows are read back through the sqlite3
 * program, so the tests see what another process sees and need that program at /usr/bin/sqlite3.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/kernel/HEnvironmentConfig.h"
#include "support/TempRoot.h"
#include "zivudid/framework/commontool/tasks/HColumnRecorder.h"
#include "zivudid/framework/commontool/tasks/HUserConvention.h"
#include "support/RunProgram.h"

namespace {

// A view with columns that records how its widths were set.
class FakeView : public HColumnView {
 public:
  explicit FakeView(std::vector<int16_t> w) : widths(std::move(w)) {}
  int32_t GetColumnCount() const override { return static_cast<int32_t>(widths.size()); }
  int16_t GetColumnWidth(int32_t column) const override { return widths[static_cast<size_t>(column)]; }
  void SetColumnWidth(int32_t column, int16_t width) override {
    ++singleSets;
    widths[static_cast<size_t>(column)] = width;
  }
  // Replaces the whole vector, so the number of columns becomes count.
  void SetColumnWidths(int32_t count, const int16_t* w) override {
    ++bulkSets;
    widths.assign(w, w + count);
  }
  std::vector<int16_t> widths;
  int singleSets = 0, bulkSets = 0;
};

class ColumnRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override { HEnvironmentConfig::Instance().Reset(); }
  void TearDown() override { HEnvironmentConfig::Instance().Reset(); }
  // Built before SetUp and destroyed after TearDown, so it exists during both configuration
  // resets.
  TempRoot root;
};

TEST_F(ColumnRecorderTest, SavedWidthsAreOneKeyPerColumnAndComeBack) {
  HUserConvention store;
  ASSERT_TRUE(store.IsReady());
  FakeView saved({120, 80, -1, 32767});
  EXPECT_FALSE(HColumnRecorder::SaveColumns(store, "TAG_PtTaskTreeViewGUID", saved));
  // The second save changes all four values, so the query can tell updated rows from rows left by
  // the first save.
  saved.widths = {121, 81, 0, 5};
  HColumnRecorder::SaveColumns(store, "TAG_PtTaskTreeViewGUID", saved);  // updates, no second rows

  ProgramResult r = RunProgram({"/usr/bin/sqlite3", root.Host(store.GetPath()),
                                "SELECT TAG_UserInfoID || '=' || TAG_UserInfoValue FROM UserInfo ORDER BY rowid;"});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "TAG_PtTaskTreeViewGUID0=121\nTAG_PtTaskTreeViewGUID1=81\nTAG_PtTaskTreeViewGUID2=0\n"
            "TAG_PtTaskTreeViewGUID3=5\n");

  FakeView list({1, 1, 1, 1});
  EXPECT_TRUE(HColumnRecorder::LoadListViewColumns(store, "TAG_PtTaskTreeViewGUID", list));
  EXPECT_EQ(list.widths, saved.widths);
  EXPECT_EQ(list.bulkSets, 1);
  FakeView tree({1, 1, 1});  // fewer columns than saved: the first ones are read
  EXPECT_TRUE(HColumnRecorder::LoadTreeViewColumns(store, "TAG_PtTaskTreeViewGUID", tree));
  EXPECT_EQ(tree.widths, (std::vector<int16_t>{121, 81, 0}));
}

TEST_F(ColumnRecorderTest, MissingKeyListUnchangedTreePartly) {
  HUserConvention store;
  // P2 is left out on purpose, while P3 and P4 exist behind the gap.
  for (int i : {0, 1, 3, 4}) store.SetShort(("P" + std::to_string(i)).c_str(), static_cast<int16_t>(100 + i));
  struct Case {
    bool tree;
    std::vector<int16_t> after;
  };
  // The list loader needs every key before it sets anything, so one gap leaves all columns at 9.
  // The tree loader sets each column as it reads it and stops at the gap: columns 0 and 1 become
  // 100 and 101, and columns 3 and 4 stay at 9 although their keys exist.
  for (const Case& c : {Case{false, {9, 9, 9, 9, 9}}, Case{true, {100, 101, 9, 9, 9}}}) {
    FakeView v({9, 9, 9, 9, 9});
    bool ok = c.tree ? HColumnRecorder::LoadTreeViewColumns(store, "P", v)
                     : HColumnRecorder::LoadListViewColumns(store, "P", v);
    EXPECT_FALSE(ok) << c.tree;
    EXPECT_EQ(v.widths, c.after) << c.tree;
  }
  FakeView empty({});
  EXPECT_FALSE(HColumnRecorder::LoadListViewColumns(store, "P", empty));
  EXPECT_FALSE(HColumnRecorder::LoadTreeViewColumns(store, "P", empty));
  EXPECT_FALSE(HColumnRecorder::SaveColumns(store, "P", empty));  // an empty transaction
  int16_t w = 0;
  EXPECT_TRUE(store.GetShort("P4", w));  // and the store is still usable
  EXPECT_EQ(w, 104);
  // The result is false even though the value is written, so the query below checks the stored row
  // instead.
  EXPECT_FALSE(store.SetShort("P2", 7));
  // No transaction was left open: another reader sees the write.
  ProgramResult r = RunProgram({"/usr/bin/sqlite3", root.Host(store.GetPath()),
                                "SELECT TAG_UserInfoValue FROM UserInfo WHERE TAG_UserInfoID='P2';"});
  EXPECT_EQ(r.out, "7\n");
}

}  // namespace
