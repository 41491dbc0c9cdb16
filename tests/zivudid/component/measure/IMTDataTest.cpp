// The exam's IMT data over an in-memory database: a value written keeps
// its operation's other items beside it, an IMT result without values goes,
// and the summary's mean and standard deviation are Python's statistics.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/HIMTData.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"

namespace {

constexpr int32_t kCca = 113268;  // MOPID.VAS.Dist.CCA.IMT
constexpr int32_t kMax = 107344, kMean = 107352, kQuality = 107369, kRoiLength = 107360;

HMeasQualifier Q(int32_t side, int32_t segment, int32_t wall) {
  HMeasQualifier q;
  q.SetLoc(side);
  q.SetAngle(segment);
  if (wall > 0) q.SetWall(wall);
  return q;
}

HDBFloatData Mm(float v, int32_t state = 2) {
  HDBFloatData d;
  d.state = state;
  d.unit = 3002;
  d.value = v;
  return d;
}

class IMTData : public ::testing::Test {
 protected:
  IMTData() {
    if (!HMeasPoolDefEx::GetInstance()->FindItemDef(kMax)) LoadBuiltinDefinitions();
    SetMaxKeptMeasurements(3);
  }
  ~IMTData() override { SetMaxKeptMeasurements(1); }
  HDBMeasManage exam{MeasPatientInfo{}, "MeasTable", nullptr};
  HDBInterface db{&exam, -1};
};

TEST_F(IMTData, TheOperationsAndTheSegmentsOfEachSide) {
  ASSERT_EQ(IMTOperationIds().size(), 4u);
  EXPECT_EQ(IMTOperationIds()[0], kCca);
  const struct {
    int32_t side, segment;
    bool used;
  } cases[] = {{2, 1, true}, {2, 5, true}, {2, 6, false}, {2, 12, true}, {1, 1, false},
               {1, 5, true}, {1, 9, true}, {1, 13, false}, {3, 5, false}};
  for (const auto& c : cases) EXPECT_EQ(IsIMTSegmentOfSide(Q(c.side, c.segment, 0)), c.used) << c.side << " " << c.segment;
}

// 0.8 mm into the Max item: every other item stands beside it as a
// placeholder -1 of state 1, edited, in mm (the quality index unitless);
// then a negative value into the only valued item removes the result.
TEST_F(IMTData, AValueKeepsItsSiblingsBesideItAndAnEmptyResultGoes) {
  HMeasQualifier q = Q(2, 1, 1);
  HDBFloatData v = Mm(0.8f);
  ASSERT_TRUE(SetIMTFloatData(db, &v, kMax, 0, &q, false));
  const struct {
    int32_t item;
    float value;
    int32_t state, unit;
    bool edited;
  } want[] = {{kMax, 0.8f, 2, 3002, false}, {kMean, -1, 1, 3002, true}, {kRoiLength, -1, 1, 3002, true},
              {kQuality, -1, 1, 13000, true}};
  for (const auto& w : want) {
    HDBFloatData out;
    db.GetFloatData(&out, w.item, 0, &q);
    EXPECT_EQ(out.state, w.state) << w.item;
    EXPECT_FLOAT_EQ(out.value, w.value) << w.item;
    EXPECT_EQ(out.unit, w.unit) << w.item;
    EXPECT_EQ(db.IsEdited(w.item, 0, &q), w.edited) << w.item;
  }
  HDBFloatData gone = Mm(-0.5f);
  ASSERT_TRUE(SetIMTFloatData(db, &gone, kMax, 0, &q, false));
  for (const auto& w : want) EXPECT_FALSE(db.HasResult(w.item, 0, &q)) << w.item;
  HDBFloatData other = Mm(0.8f);
  EXPECT_FALSE(SetIMTFloatData(db, &other, 100005, 0, &q, false)) << "no IMT item";
}

// Mean values 0.6, 0.8, 1.0 on the three walls: mean and sample standard
// deviation as Python's statistics give them; a single 0.7 elsewhere has
// deviation 0; placeholders count in no summary but list in the walls.
TEST_F(IMTData, TheSummaryAveragesWallsAndRepetitions) {
  const float values[3] = {0.6f, 0.8f, 1.0f};
  for (int32_t wall = 1; wall <= 3; ++wall) {
    HMeasQualifier q = Q(2, 1, wall);
    HDBFloatData v = Mm(values[wall - 1]);
    ASSERT_TRUE(SetIMTFloatData(db, &v, kMean, 0, &q, false));
  }
  HMeasQualifier single = Q(1, 5, 2);
  HDBFloatData v = Mm(0.7f);
  ASSERT_TRUE(SetIMTFloatData(db, &v, kMean, 0, &single, false));
  std::vector<HStudyItem<HIMTReportMeasItem>> rows;
  FillIMTReportTemplate(db, rows);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].side, 2);
  EXPECT_EQ(rows[0].segment, 1);
  EXPECT_EQ(rows[0].wall, -1);
  ASSERT_EQ(rows[0].items.size(), 2u) << "the Max item holds placeholders only";
  const ProgramResult python = RunProgram(
      {"/usr/bin/python3", "-c", "import statistics as s;x=[0.6,0.8,1.0];print('%.6f %.6f'%(s.mean(x),s.stdev(x)))"});
  ASSERT_EQ(python.status, 0) << python.out;
  char ours[64];
  std::snprintf(ours, sizeof ours, "%.6f %.6f\n", static_cast<double>(rows[0].items[0].values[0].second),
                static_cast<double>(rows[0].items[1].values[0].second));
  EXPECT_EQ(ours, python.out);
  EXPECT_EQ(rows[0].items[1].key, ".IMT.Std");
  EXPECT_EQ(rows[1].side, 1);
  ASSERT_EQ(rows[1].items.size(), 2u);
  EXPECT_FLOAT_EQ(rows[1].items[0].values[0].second, 0.7f);
  EXPECT_FLOAT_EQ(rows[1].items[1].values[0].second, 0.0f);

  std::vector<HStudyItem<HIMTWorksheetMeasItem>> walls;
  FormatIMTResultRows(db, walls);
  ASSERT_EQ(walls.size(), 4u);
  EXPECT_EQ(walls[0].wall, 1);
  bool placeholderListed = false;
  for (const HIMTWorksheetMeasItem& item : walls[0].items)
    if (item.itemId == kMax) placeholderListed = item.values == std::vector<float>{-1.0f, -1.0f, -1.0f};
  EXPECT_TRUE(placeholderListed) << "the Max's placeholder with its stored -1";
}

}  // namespace
