// The emergency-medicine provider over an exam's stored answers: the
// worksheet's studies as the item tree, the items' names and answers, the
// held answer marked, and the column-count conditions of the rows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "zivudid/application/report/HEMReportDataProvider.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/measure/presets/HEMDefinitions.h"
#include "zivudid/component/measure/results/HRptPageData.h"
#include "zivudid/component/report/presets/HReportTemplate.h"

namespace {

struct EmExam {
  explicit EmExam(const char* kind) {
    BuildEMDefaultTemplate(t, kind);
  }
  void Answer(int32_t item, int32_t answer, int32_t fetus = 0) {
    HMeasQualifier q;
    if (fetus) q.SetFetus(fetus);
    HDBIntData v;
    v.state = 2;
    v.value = answer;
    ASSERT_TRUE(db.SetIntSlotData(&v, item, 0, MEAS_SLOT_MAIN, &q));
  }
  HImpReportTemplate t;
  HDBMeasManage exam{MeasPatientInfo{}, "MeasTable", nullptr};
  HDBInterface db{&exam, -1};
};

std::string Tag(HEMReportDataProvider& provider, int32_t item, const std::string& key, std::string start = {}) {
  std::vector<HReportDataPair> tags(1);
  tags[0].key = key;
  tags[0].value = std::move(start);
  provider.GetTagData(item, "", tags);
  return tags[0].value;
}

}  // namespace

// "EM_VAS": its two leg studies lead the tree, each with its veins in
// order; "EM_FAST" ends with Cardiac Tamponade, a finding of no study.
TEST(EMReportProvider, TheWorksheetsStudiesLeadTheItemTree) {
  EmExam vas("EM_VAS");
  HEMReportDataProvider provider(&vas.t, std::make_unique<HRptPageData>(), &vas.db, 0, {}, 0);
  std::vector<ReportItemNode> tree;
  provider.GetItemTree(tree);
  ASSERT_GE(tree.size(), 2u);
  EXPECT_EQ(tree[0].id, 2428);
  EXPECT_EQ(tree[1].id, 2429);
  std::vector<int32_t> veins;
  for (const ReportItemNode& n : tree[0].children) veins.push_back(n.id);
  EXPECT_EQ(veins, GetEMStudyDefineData(2428)->findings);

  EmExam fast("EM_FAST");
  HEMReportDataProvider fastProvider(&fast.t, std::make_unique<HRptPageData>(), &fast.db, 0, {}, 0);
  fastProvider.GetItemTree(tree);
  ASSERT_GE(tree.size(), 2u);
  EXPECT_EQ(tree[0].id, 2424);
  EXPECT_EQ(tree[1].id, 2007);
  EXPECT_TRUE(tree[1].children.empty());
}

// An answer of 3 marks the third answer's cell only; the other cells keep
// what the caller set. Names, answers and the rows' column counts come
// from the definitions; the fetus's answer is the fetus's own.
TEST(EMReportProvider, TheHeldAnswerIsMarkedAndTheRowsKnowTheirColumns) {
  EmExam e("EM_OB");
  e.Answer(2002, 3);
  e.Answer(2101, 1, 2);
  HEMReportDataProvider provider(&e.t, std::make_unique<HRptPageData>(), &e.db, 0, {}, 0);
  for (int32_t n = 1; n <= 5; ++n)
    EXPECT_EQ(Tag(provider, 2002, "MEAS_EM_ITEM_OPTION" + std::to_string(n) + "_checked", "kept"),
              n == 3 ? std::string(1, kEMCheckedMark) : std::string("kept"))
        << n;
  EXPECT_EQ(Tag(provider, 2002, "MEAS_EM_ITEM_NAME"), GetEMDefineData(2002)->name);
  EXPECT_EQ(Tag(provider, 2424, "EMStudyName"), GetEMStudyDefineData(2424)->name);
  EXPECT_EQ(Tag(provider, 2002, "MEAS_EM_ITEM_OPTION5"), GetEMDefineData(2002)->answers[4]);
  EXPECT_EQ(Tag(provider, 2007, "MEAS_EM_ITEM_OPTION3", "kept"), "kept") << "two answers only";
  EXPECT_EQ(Tag(provider, 2101, "MEAS_EM_ITEM_OPTION1_checked"), "") << "fetus 2's answer, not the exam's";
  HEMReportDataProvider fetus(&e.t, std::make_unique<HRptPageData>(), &e.db, 2, {}, 0);
  EXPECT_EQ(Tag(fetus, 2101, "MEAS_EM_ITEM_OPTION1_checked"), std::string(1, kEMCheckedMark));

  const struct {
    int32_t item;
    bool three, five, six;
  } columns[] = {{2007, true, false, false}, {2206, false, true, false}, {2002, false, false, true},
                 {9999, false, false, false}};
  for (const auto& c : columns) {
    EXPECT_EQ(provider.CheckCondition(c.item, "EMItem_ThreeColPerRow()"), c.three) << c.item;
    EXPECT_EQ(provider.CheckCondition(c.item, "EMItem_FiveColPerRow()"), c.five) << c.item;
    EXPECT_EQ(provider.CheckCondition(c.item, "EMItem_SixColPerRow()"), c.six) << c.item;
  }
  EXPECT_TRUE(provider.CheckCondition(2424, "IsEMStudy()"));
  EXPECT_FALSE(provider.CheckCondition(2424, "IsEMMeasurement()"));
  EXPECT_TRUE(provider.CheckCondition(2002, "IsEMMeasurement()"));
  EXPECT_TRUE(provider.CheckCondition(2424, "IsEMReportItem()"));
}
