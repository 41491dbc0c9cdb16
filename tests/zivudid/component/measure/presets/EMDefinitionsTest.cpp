// The emergency-medicine catalogue: findings and their answers, studies,
// template finding lists, answer lists and the five default templates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zivudid/component/measure/presets/HEMDefinitions.h"
#include "zivudid/component/report/presets/HReportTemplate.h"

namespace {

// Checks the emergency-medicine catalogue from its raw tables up to the templates built from them.
// Ids lead to findings and studies, template codes lead to titles, answer lists and default
// templates. Letter case matters differently along the way: name, title and default-template
// lookups accept lower case, while the answer lists need the exact code.
TEST(EMCatalogue, FindingsStudiesAndLookups) {
  EXPECT_EQ(GetEMDefineTable().findings.size(), 52u);
  EXPECT_EQ(GetEMDefineTable().studies.size(), 6u);
  for (int id : {2406, 2418}) {
    const HEMDefineData* d = GetEMDefineData(id);
    ASSERT_NE(d, nullptr) << id;
    EXPECT_EQ(d->name, "EM_VAS_LEG_SuralCalf");
    EXPECT_EQ(d->answers, (std::vector<std::string>{"Compressible", "Non-compressible"}));
  }
  EXPECT_EQ(GetEMDefineData(2206)->answers.size(), 4u);
  // The 99 shows that the lookup replaces the caller's list; an id that is no study leaves it
  // empty.
  std::vector<int> list = {99};
  GetEMStudyDefineList(2424, list);
  // 2006 stands before 2005, so the study's own order counts and sorting would break it.
  EXPECT_EQ(list, (std::vector<int>{2001, 2002, 2003, 2004, 2006, 2005}));
  GetEMStudyDefineList(2007, list);
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(IsEMStudyItem(2007));
  EXPECT_TRUE(IsEMDefineId(2007));
  EXPECT_TRUE(IsEMDefineId(2429));
  // Ids run up to and including 2429.
  EXPECT_FALSE(IsEMDefineId(2430));
  EXPECT_TRUE(IsEMTemplateName("em_sf"));
  EXPECT_FALSE(IsEMTemplateName("EM_XX"));
  ASSERT_NE(GetEMReportTitle("em_abd"), nullptr);
  EXPECT_STREQ(GetEMReportTitle("em_abd"), "EM ABD Ultrasound Report");
  EXPECT_EQ(GetEMReportTitle("IMTReportTemplate"), nullptr);
}

TEST(EMCatalogue, AnswerListsFollowTheTemplateCodeExactly) {
  HReportTemplate t;
  t.id = "EM_ABD";
  HEMAnswerList list;
  FillEMTemplateEntries(t, list);
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Entries()[0].id, 2425);
  FillEMTemplateItems(t, list);
  ASSERT_EQ(list.Count(), 8);
  int32_t index = -1;
  EXPECT_FALSE(FindAnsweredEntry(list, index));
  list.Entries()[5].value = 2;
  EXPECT_TRUE(FindAnsweredEntry(list, index));
  EXPECT_EQ(index, 5);
  // The lower-case code matches no answer list, so the call leaves the list alone and the answer 2
  // set at index 5 survives.
  t.id = "em_abd";
  FillEMTemplateItems(t, list);
  EXPECT_EQ(list.Count(), 8);
  EXPECT_EQ(list.Entries()[5].value, 2);
  HEMAnswerList empty;
  EXPECT_FALSE(FindAnsweredEntry(empty, index));
}

TEST(EMCatalogue, TheFiveDefaultTemplates) {
  HReportTemplate vas;
  BuildEMDefaultTemplate(vas, "em_vas");
  // The template gets the upper-case code, whatever case was asked for.
  EXPECT_EQ(vas.id, "EM_VAS");
  EXPECT_EQ(vas.name, "EM VAS Ultrasound Report");
  EXPECT_EQ(vas.application, 8);
  EXPECT_TRUE(vas.IsEmergencyTemplate());
  HReportTemplate other;
  other.name = "kept";
  // An unknown code leaves the template untouched.
  BuildEMDefaultTemplate(other, "IMTReportTemplate");
  EXPECT_EQ(other.name, "kept");
  // Only the codes a list lacks are added, each once.
  HReportTemplateList list;
  auto* held = new HReportTemplate;
  // A lower-case id counts as present, so four of the five are added behind it and it keeps its
  // spelling.
  held->id = "em_ob";
  list.push_back(held);
  EXPECT_EQ(AddMissingEMTemplates(list), 4);
  EXPECT_EQ(AddMissingEMTemplates(list), 0);
  std::vector<std::pair<std::string, int32_t>> got;
  for (const HReportTemplate* t : list) got.push_back({t->id, t->application});
  const std::vector<std::pair<std::string, int32_t>> expected = {
      {"em_ob", 18}, {"EM_FAST", 9}, {"EM_ABD", 9}, {"EM_SF", 3}, {"EM_VAS", 8}};
  EXPECT_EQ(got, expected);
  // The list holds raw pointers, so this frees the hand-made template along with the added ones.
  DeleteReportTemplates(list);
}

}  // namespace
