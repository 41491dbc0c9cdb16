// The findings vocabulary the reports offer: its groups, their findings in
// order, the findings kept per side twice, and their answers; the page of
// findings and text places a template asks for without an exam.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/measure/results/HReportFindings.h"
#include "zivudid/component/measure/results/HRptFindPageBuilder.h"
#include "zivudid/component/report/presets/HReportTemplate.h"

namespace findings_vocabulary {

std::vector<size_t> Sizes(const std::vector<HFindGroup>& groups) {
  std::vector<size_t> out;
  for (const HFindGroup& g : groups) out.push_back(g.items.size());
  return out;
}

TEST(FindingsVocabulary, GroupsHoldTheirFindingsInOrderAndSidedOnesTwice) {
  HFindItemTool& tool = HFindItemTool::GetInstance();
  EXPECT_EQ(&tool, &HFindItemTool::GetInstance());
  ASSERT_EQ(tool.GetFetalGroupCount(), 7);
  ASSERT_EQ(tool.GetVascularGroupCount(), 7);
  EXPECT_EQ(Sizes(tool.FetalGroups()), (std::vector<size_t>{15, 2, 7, 4, 4, 3, 7}));
  EXPECT_EQ(Sizes(tool.VascularGroups()), (std::vector<size_t>{4, 4, 4, 4, 2, 2, 1}));
  for (int32_t i = 0; i < 7; ++i) {
    EXPECT_EQ(tool.GetFetalGroup(i).id, 8060 + i);
    EXPECT_EQ(tool.GetVascularGroup(i).id, 8067 + i);
  }

  // The mother's findings: each side's, the right first; the cervix once,
  // marked left though not kept per side.
  std::string maternal;
  for (const HFindItem& f : tool.GetFetalGroup(6).items)
    maternal += std::string(f.name) + ":" + std::to_string(f.id) + ":" + (f.sided ? "s" : "-") +
                std::to_string(f.side) + " ";
  EXPECT_EQ(maternal, "Adnexa:8031:s2 Adnexa:8031:s1 Ovaries:8032:s2 Ovaries:8032:s1 Kidney:8033:s2 "
                      "Kidney:8033:s1 Cervix:8034:-1 ");
  const HFindItem* ventricles = FindFindingItem(ObFindingTable(), 8020);
  ASSERT_NE(ventricles, nullptr);
  EXPECT_EQ(std::vector<std::string>(ventricles->choices.begin(), ventricles->choices.end()),
            (std::vector<std::string>{"Seen", "Enlarged"}));
  EXPECT_EQ(ventricles->side, -1);
  const HFindItem* placenta = FindFindingItem(ObFindingTable(), 8028);
  ASSERT_NE(placenta, nullptr);
  EXPECT_STREQ(placenta->name, "Placental Pos. ") << "with its trailing blank";
  const HFindItem* plaque = FindFindingItem(VasFindingTable(), 8041);
  ASSERT_NE(plaque, nullptr);
  EXPECT_STREQ(plaque->name, "Plaque Description");
  EXPECT_EQ(plaque->side, 2) << "a sided finding is found by its right side's entry";
  EXPECT_STREQ(FindFindingGroup(VasFindingTable(), 8070)->name, "ECA");
  EXPECT_EQ(FindFindingItem(ObFindingTable(), 8035), nullptr) << "the vessels' findings are in the other list";
  EXPECT_EQ(FindFindingItem(VasFindingTable(), 8046), nullptr) << "the fetal score is no finding";
}

}  // namespace findings_vocabulary

// The vascular mask picks every group by bit 0, else group n by bit n+1,
// round the 32 bits (group 31 by bit 0, group 32 as group 0).
TEST(FindingsOnlyPage, TheVascularMaskPicksGroupsByTheBitAfterTheirIndex) {
  const struct {
    uint32_t mask;
    int32_t index;
    bool picked;
  } cases[] = {{1, 0, true}, {1, 6, true}, {6, 0, true}, {6, 1, true}, {6, 2, false}, {0, 0, false},
               {0x80000000u, 30, true}, {0x80000000u, 31, false}, {2, 32, true}, {2, 31, false}};
  for (const auto& c : cases)
    EXPECT_EQ(IsVascularFindingGroupSelected(c.mask, c.index), c.picked) << c.mask << " " << c.index;
}

// Without reading the exam, the page holds every finding of the groups the
// switches ask for (the obstetric ones by kind 3, without a group id),
// then the text places Prompt, Findings, Comments with a row of id -1.
TEST(FindingsOnlyPage, TheSwitchesChooseTheFindingGroupsAndTextPlaces) {
  HReportTemplate none;
  none.ntFlag = false;
  EXPECT_EQ(HRptFindPageBuilder(&none).TakePageData()->GetGroupCount(), 0) << "no switch: an empty page";

  HReportTemplate all;
  all.oaFlag = true;
  all.ftFlag = true;
  all.ftMask = 6;  // vascular groups 0 and 1
  all.ntFlag = all.uwFlag = all.udFlag = true;
  HRptFindPageBuilder builder(&all);
  HRptPageData* page = builder.GetPageData();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(builder.GetPageData(), page) << "asked again, the same page";
  const HFindItemTool& tool = HFindItemTool::GetInstance();
  std::vector<std::string> shape;
  for (int32_t i = 0; i < page->GetGroupCount(); ++i) {
    const HRptGroupData& g = *page->GetGroup(i);
    std::string line = std::to_string(g.type) + " " + std::to_string(g.id) + " " + std::to_string(g.GetItemCount());
    if (g.GetItemCount() > 0) line += " kind " + std::to_string(g.GetRptGroupItem(0)->GetKind());
    shape.push_back(line);
  }
  std::vector<std::string> want;
  for (const HFindGroup& g : tool.FetalGroups()) want.push_back("9 0 " + std::to_string(g.items.size()) + " kind 3");
  for (int32_t n : {0, 1}) {
    const HFindGroup& g = tool.GetVascularGroup(n);
    auto first = std::make_unique<HFindRptItem>(g.items.front());
    want.push_back("9 " + std::to_string(g.id) + " " + std::to_string(g.items.size()) + " kind " +
                   std::to_string(first->GetKind()));
  }
  want.insert(want.end(), {"3 8053 1 kind 1", "5 8055 1 kind 1", "4 8054 1 kind 1"});
  EXPECT_EQ(shape, want);
  EXPECT_EQ(page->GetGroup(page->GetGroupCount() - 1)->GetRptGroupItem(0)->GetId(), -1);
}
