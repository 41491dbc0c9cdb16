// The column layouts of a report's measurement tables and where a new table
// starts, over report groups built by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/measure/results/HMeasTableDef.h"
#include "zivudid/component/measure/results/HRptPageData.h"

namespace table_def {

// Each row gets the same id, 1, so the kind is the only thing that tells rows apart in these
// tests.
std::unique_ptr<HRptItem> Row(int32_t kind) {
  auto item = std::make_unique<HRptItem>(1);
  item->kind = kind;
  return item;
}

// Builds a group that takes ownership of its children. Since a group is itself an entry, the
// result can be passed to Items again to nest groups to any depth.
std::unique_ptr<HRptGroupData> Group(std::vector<std::unique_ptr<HRptItem>> children,
                                     int32_t type = RPT_GROUP_MEASURED) {
  auto group = std::make_unique<HRptGroupData>(type);
  for (auto& c : children) group->AddItem(std::move(c));
  return group;
}

// Collects move-only pointers into a vector. A braced list would have to copy them, so they come
// by value as a pack and are moved in one by one, the comma fold keeping their order.
template <typename... Rows>
std::vector<std::unique_ptr<HRptItem>> Items(Rows... items) {
  std::vector<std::unique_ptr<HRptItem>> out;
  (out.push_back(std::move(items)), ...);
  return out;
}

// Writes a layout as "id:width " per column, with a space after the last one too, so expected
// texts must end in a space. A null layout gives an empty text.
std::string Ids(const HReportDataFormatDef* layout) {
  std::string out;
  for (int32_t i = 0; layout && i < layout->GetColumnCount(); ++i)
    out += std::to_string(layout->GetColumn(i).id) + ":" + std::to_string(layout->GetColumn(i).width) + " ";
  return out;
}

TEST(MeasTableDef, FourLayoutsWithTheirColumnsAndOffsets) {
  HMeasTableDef* def = HMeasTableDef::GetInstance();
  EXPECT_EQ(HMeasTableDef::GetInstance(), def);
  const struct {
    int32_t kind;
    // Columns in display order, as Ids writes them; empty for a kind that has no columns to show.
    std::string detailed, brief;
  } cases[] = {
      {RPT_KIND_MEAS, "24:36 17:18 11:12 12:12 13:12 27:9 ", "24:50 17:25 "},
      {RPT_KIND_GROUP, "24:36 17:18 11:12 12:12 13:12 27:9 ", "24:50 17:25 "},
      {RPT_KIND_FETAL, "24:36 17:18 11:12 12:12 13:12 27:9 ", "24:50 17:25 "},
      {RPT_KIND_FETAL_GA, "24:15 17:16 11:6 12:6 13:6 27:8 5:4 ", "24:32 17:25 4:12 "},
      {RPT_KIND_OB_TABLE, "", ""},
      {RPT_KIND_PLAIN, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(Ids(def->GetDetailedLayoutForKind(c.kind)), c.detailed);
    EXPECT_EQ(Ids(def->GetShortLayoutForKind(c.kind)), c.brief);
  }
  const HReportDataFormatDef* detailed = def->GetDetailedLayoutForKind(RPT_KIND_MEAS);
  // An offset is the sum of the widths before the column: the first is 36 wide, so the value
  // column starts at 36. A missing column gets the full sum, 36+18+12+12+12+9 = 99.
  EXPECT_EQ(detailed->GetColumnOffset(REPORT_COLUMN_VALUE), 36);
  EXPECT_EQ(detailed->GetColumnOffset(REPORT_COLUMN_GA), 99) << "no such column: the whole width";
  EXPECT_FALSE(detailed->HasColumn(REPORT_COLUMN_GA));
  EXPECT_STREQ(detailed->FindColumn(REPORT_COLUMN_METHOD)->title, "Method");
  // The short layout with GA puts that column third, after 32 + 25 = 57.
  EXPECT_EQ(def->GetShortLayoutForKind(RPT_KIND_FETAL_GA)->GetColumnOffset(REPORT_COLUMN_GA), 57);
  EXPECT_STREQ(def->GetDetailedLayoutForKind(RPT_KIND_FETAL_GA)->FindColumn(REPORT_COLUMN_BLANK)->title, "");

  // A released definition is made anew on the next use.
  HMeasTableDef::ReleaseInstance();
  // The instance is fetched again because def and detailed belong to the released one.
  EXPECT_EQ(Ids(HMeasTableDef::GetInstance()->GetShortLayoutForKind(RPT_KIND_MEAS)), "24:50 17:25 ");
}

// A GA row two groups down still gives the outer group the layouts with GA.
TEST(MeasTableDef, AGroupsLayoutFollowsAGaRowAtAnyDepth) {
  const auto deep = Group(Items(Row(RPT_KIND_MEAS), Group(Items(Group(Items(Row(RPT_KIND_FETAL_GA)))))));
  // This group also nests another, so depth alone must not count as GA, nor must a row of the
  // fetal kind without it.
  const auto flat = Group(Items(Row(RPT_KIND_MEAS), Row(RPT_KIND_FETAL), Group(Items(Row(RPT_KIND_MEAS)))));
  EXPECT_TRUE(HoldsGaRow(*deep));
  EXPECT_FALSE(HoldsGaRow(*flat));
  HMeasTableDef* def = HMeasTableDef::GetInstance();
  // Seven columns detailed and three short mark the GA layouts; the others have six and two.
  EXPECT_EQ(def->GetDetailedLayout(*deep)->GetColumnCount(), 7);
  EXPECT_EQ(def->GetShortLayout(*deep)->GetColumnCount(), 3);
  EXPECT_EQ(def->GetDetailedLayout(*flat)->GetColumnCount(), 6);
  EXPECT_EQ(def->GetShortLayout(*flat)->GetColumnCount(), 2);
}

// The expected breaks fit one rule: a measured group counts as kind 3 when it holds a GA row and
// as kind 2 otherwise, whatever its other rows are, and a table breaks when the kinds differ. So
// kind 5 before a group without GA breaks, 5 against 2. A missing previous entry breaks too, while
// a finding group next or a plain entry before does not.
TEST(MeasTableDef, ATableBreaksWhereTheKindOfRowsOrTheirGaColumnChanges) {
  const auto plainGroup = Group(Items(Row(RPT_KIND_MEAS)));
  const auto gaGroup = Group(Items(Row(RPT_KIND_FETAL_GA)));
  const auto otherPlainGroup = Group(Items(Row(RPT_KIND_FETAL)));
  // Same content as gaGroup, so only the group type can explain why no break is expected after
  // plainGroup.
  const auto findings = Group(Items(Row(RPT_KIND_FETAL_GA)), RPT_GROUP_FINDING);
  const auto meas = Row(RPT_KIND_MEAS), fetal = Row(RPT_KIND_FETAL), fetalGa = Row(RPT_KIND_FETAL_GA),
             plain = Row(RPT_KIND_PLAIN);
  const struct {
    const char* name;
    // Borrowed from the owners above, which must outlive the table; null means nothing came
    // before.
    const HRptItem* previous;
    const HRptItem& next;
    bool breaks;
  } cases[] = {
      {"the first row", nullptr, *meas, true},
      {"kinds 5 then 3", fetal.get(), *fetalGa, true},
      {"kinds 5 then 5", fetal.get(), *fetal, false},
      {"kind 2 then a group without GA", meas.get(), *plainGroup, false},
      {"kind 5 then a group without GA", fetal.get(), *plainGroup, true},
      {"kind 3 then a group with GA", fetalGa.get(), *gaGroup, false},
      {"a group without GA then kind 2", plainGroup.get(), *meas, false},
      {"a group with GA then kind 2", gaGroup.get(), *meas, true},
      {"groups alike", plainGroup.get(), *otherPlainGroup, false},
      {"groups apart in their GA", plainGroup.get(), *gaGroup, true},
      {"a group of another type", plainGroup.get(), *findings, false},
      {"after a plain entry", plain.get(), *fetalGa, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NeedsNewTable(c.previous, c.next), c.breaks);
  }
}

}  // namespace table_def
