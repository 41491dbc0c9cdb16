// The IMT report's and worksheet's items: values by position, their texts
// and keys, the means, the worksheet rows' own children; the names and the
// qualifier of their properties.
#include <gtest/gtest.h>

#include <string>

#include "zivudid/application/report/HIMTItemDefs.h"
#include "zivudid/application/report/HIMTTemplateCreator.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {

constexpr const char* kKept = "kept";

// The text at a position, or kKept when the item leaves the output alone.
std::string TextAt(const HIMTWorkSheetItemDef& item, int32_t position) {
  std::string out = kKept;
  item.GetValueText(position, out);
  return out;
}

HIMTWorkSheetTemplateItemDef ReportItem(std::vector<HIMTReportValue> values) {
  return HIMTWorkSheetTemplateItemDef(7, "CCA (mm)", "CCA", REPORT_ITEM_MEASURE, 0, std::move(values));
}

HIMTWorkSheetTemplateHorItemDef* Row(float value) {
  return new HIMTWorkSheetTemplateHorItemDef(0, "", "", REPORT_ITEM_MEASURE, 0, value);
}

}  // namespace

TEST(IMTItems, ReportValuesGiveTheirTextKeyAndMeanByPosition) {
  HIMTWorkSheetTemplateItemDef item = ReportItem({{0, -1.0f}, {17, 0.652f}, {0, -1.0f}});
  EXPECT_EQ(TextAt(item, 1), "0.652");
  EXPECT_EQ(TextAt(item, 0), kKept) << "no value";
  EXPECT_EQ(TextAt(item, 3), kKept) << "no such position";
  EXPECT_EQ(item.GetValueKey(1), 17);
  EXPECT_EQ(item.GetValueKey(0), 0);
  EXPECT_FLOAT_EQ(item.GetMeanValue(), 0.652f);
  EXPECT_EQ(std::string(item.GetName()), "CCA (mm)");
  EXPECT_EQ(item.GetId(), 7);

  HIMTWorkSheetTemplateItemDef one = ReportItem({{5, 0.4f}});
  EXPECT_FLOAT_EQ(one.GetMeanValue(), 0.0f);
  one.ClearValues();
  EXPECT_EQ(TextAt(one, 0), kKept);
  EXPECT_EQ(one.GetValueKey(0), 0);
}

TEST(IMTItems, ValuesReadInMillimetresWithThreeDecimals) {
  const struct {
    float value;
    const char* report;
    const char* worksheet;
  } cases[] = {
      {0.0f, "0.000", "0.000"},           {-0.0000005f, "0.000", "0.000"}, {1.2344f, "1.234", "1.234"},
      {1.2346f, "1.235", "1.235"},        {20000.0f, "?", "20000.000"},    {-1.0f, kKept, kKept},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(TextAt(ReportItem({{1, c.value}}), 0), c.report);
    const std::unique_ptr<HIMTWorkSheetTemplateHorItemDef> row(Row(c.value));
    EXPECT_EQ(TextAt(*row, 0), c.worksheet);
  }
}

TEST(IMTItems, AWorksheetRowKeepsItsChildrenApartFromTheTree) {
  const std::unique_ptr<HIMTWorkSheetTemplateHorItemDef> single(Row(0.5f));
  EXPECT_EQ(TextAt(*single, 7), "0.500") << "a row without children gives its own value anywhere";
  EXPECT_FLOAT_EQ(single->GetMeanValue(), 0.0f);
  EXPECT_EQ(single->FindItem(0), nullptr);

  // Min, Max, Mean, ROI length and SD; the last put in at the front.
  HIMTWorkSheetTemplateHorItemDef group(3, "Left CCA", "", REPORT_ITEM_MEAS_GROUP, 0, -1.0f);
  for (float v : {0.41f, 0.73f, 0.55f, 10.0f}) group.AddChild(Row(v));
  HIMTWorkSheetTemplateHorItemDef* sd = Row(0.06f);
  group.InsertChild(sd, 0);
  EXPECT_FLOAT_EQ(group.GetMeanValue(), 0.55f);
  EXPECT_EQ(group.GetChildCount(), 0) << "the engine's tree does not hold them";
  EXPECT_EQ(group.FindItem(4), sd) << "put in at the end";
  EXPECT_EQ(group.FindItem(5), nullptr);
  EXPECT_EQ(TextAt(group, 1), "0.730");
  EXPECT_EQ(TextAt(group, 5), kKept);
  EXPECT_FALSE(group.IsOperation());
}

TEST(IMTItems, PropertiesGiveTheAngleAndWallNamesAndTheQualifier) {
  const HIMTReportUtility& utility = HIMTReportUtility::GetInstance();
  const struct {
    int32_t angle;  // -1: no such property
    std::string name;
  } angles[] = {{3, Translate("120\x0C")}, {12, Translate("POST")}, {65539, Translate("120\x0C")},
                {13, kKept},                {0, kKept},               {-1, kKept}};
  for (const auto& c : angles) {
    SCOPED_TRACE(c.angle);
    const std::unique_ptr<HReportItemDataDef> item(Row(1.0f));
    if (c.angle >= 0) item->AddProperty(IMT_PROP_ANGLE, c.angle);
    std::string out = kKept;
    utility.GetAngleName(*item, out);
    EXPECT_EQ(out, c.name);
  }

  const std::unique_ptr<HReportItemDataDef> leftFar(Row(1.0f));
  leftFar->AddProperty(IMT_PROP_SIDE, 1);
  leftFar->AddProperty(IMT_PROP_WALL, 2);
  std::string wall = kKept;
  utility.GetWallName(*leftFar, wall);
  EXPECT_EQ(wall, Translate("Far#2"));
  const std::unique_ptr<HMeasQualifier> q = utility.MakeQualifier(*leftFar);
  EXPECT_TRUE(q->HasLoc());
  EXPECT_EQ(q->GetLoc(), 1);
  EXPECT_TRUE(q->HasWall());
  EXPECT_EQ(q->GetWall(), 2);
  EXPECT_FALSE(q->HasDist());
  EXPECT_FALSE(q->HasAngle());

  const std::unique_ptr<HReportItemDataDef> plain(Row(1.0f));
  const std::unique_ptr<HMeasQualifier> none = utility.MakeQualifier(*plain);
  EXPECT_FALSE(none->HasLoc() || none->HasDist() || none->HasWall() || none->HasAngle() || none->HasFetus());
}

TEST(IMTItems, TheWorksheetsStatisticsAreLabelledInMillimetres) {
  const struct {
    const char* key;
    std::string label;
  } cases[] = {{"MITEMID.VAS.CCA.IMT.Min", std::string(Translate("Min IMT")) + "(mm)"},
               {"MITEMID.VAS.CCA.IMT.ROI.Length", std::string(Translate("ROI Length")) + "(mm)"},
               {"MITEMID.VAS.CCA.IMT.Std", std::string(Translate("SD")) + "(mm)"},
               {"MITEMID.VAS.CCA.IMT.Max", std::string(Translate("Max IMT")) + "(mm)"},
               {"MITEMID.VAS.CCA.IMT.Quality", std::string(kKept) + "(mm)"}};
  for (const auto& c : cases) {
    std::string out = kKept;
    HIMTWorkSheetTemplateCreator::MakeStatisticLabel(c.key, out);
    EXPECT_EQ(out, c.label) << c.key;
  }
  HIMTWorkSheetTemplateHorItemDef parent(1, "", "", REPORT_ITEM_MEAS_GROUP, 0, -1.0f);
  HIMTWorkSheetTemplateCreator::AddChildItem(&parent, nullptr);
  HIMTWorkSheetTemplateCreator::AddChildItem(nullptr, nullptr);
  HIMTWorkSheetTemplateCreator::AddChildItem(&parent, Row(0.3f));
  ASSERT_NE(parent.FindItem(0), nullptr);
  EXPECT_EQ(parent.FindItem(1), nullptr);
}

TEST(IMTItems, TheTypeSaysWhetherAnItemHoldsRowsAndTheDefinitionIsTheOneGiven) {
  const struct {
    int32_t type;
    bool container;
  } cases[] = {{1, true}, {REPORT_ITEM_MEASURE, false}, {REPORT_ITEM_CALC, false}, {REPORT_ITEM_MEAS_GROUP, true}};
  for (const auto& c : cases) {
    const HIMTWorkSheetTemplateItemDef item(11, "Right CCA IMT", "CCA IMT", c.type, 113268, {});
    EXPECT_EQ(item.IsContainer(), c.container) << "type " << c.type;
    EXPECT_EQ(item.GetMeasDefId(), 113268) << "type " << c.type;
    EXPECT_EQ(item.GetId(), 11);
  }
}
