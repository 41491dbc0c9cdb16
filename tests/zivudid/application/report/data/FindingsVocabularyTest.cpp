// The findings vocabulary the reports offer: its groups, their findings in
// order, the findings kept per side twice, and their answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zivudid/application/report/HReportFindings.h"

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
