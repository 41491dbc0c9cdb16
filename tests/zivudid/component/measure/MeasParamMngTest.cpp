// The measurement settings' rules: each setter's range, the location cycle,
// the report's pending fetus, the chosen OB items with their undo, and the
// species gestation pair as the preset stored it.
#include <gtest/gtest.h>

#include "zivudid/component/measure/HMeasParamMng.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"

namespace {

TEST(MeasParamMngTest, SettersKeepTheirRanges) {
  HMeasParamMng m;
  const struct {
    void (*set)(HMeasParamMng&, int32_t);
    int32_t (*get)(const HMeasParamMng&);
    int32_t in, out;
  } cases[] = {
      {[](HMeasParamMng& p, int32_t v) { p.SetPWScope(v); }, [](const HMeasParamMng& p) { return p.GetPWScope(); }, 3, 0},
      {[](HMeasParamMng& p, int32_t v) { p.SetPWScope(v); }, [](const HMeasParamMng& p) { return p.GetPWScope(); }, -1, 2},
      {[](HMeasParamMng& p, int32_t v) { p.SetAngle(v); }, [](const HMeasParamMng& p) { return p.GetAngle(); }, 0, 1},
      {[](HMeasParamMng& p, int32_t v) { p.SetAngle(v); }, [](const HMeasParamMng& p) { return p.GetAngle(); }, 20, 12},
      {[](HMeasParamMng& p, int32_t v) { p.SetSide(v); }, [](const HMeasParamMng& p) { return p.GetSide(); }, 0, 2},
      {[](HMeasParamMng& p, int32_t v) { p.SetSide(v); }, [](const HMeasParamMng& p) { return p.GetSide(); }, 3, 1},
      {[](HMeasParamMng& p, int32_t v) { p.SetLocation(v); }, [](const HMeasParamMng& p) { return p.GetLocation(); }, 0, 3},
      {[](HMeasParamMng& p, int32_t v) { p.SetLocation(v); }, [](const HMeasParamMng& p) { return p.GetLocation(); }, 4, 1},
      {[](HMeasParamMng& p, int32_t v) { p.SetWall(v); }, [](const HMeasParamMng& p) { return p.GetWall(); }, 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    c.set(m, c.in);
    EXPECT_EQ(c.get(m), c.out);
  }
  m.SetLocation(1);
  m.NextLocation();
  EXPECT_EQ(m.GetLocation(), 3);
  m.PreviousLocation();
  EXPECT_EQ(m.GetLocation(), 1);
  for (int32_t fetus : {0, 16}) {
    m.SetFetus(fetus);
    EXPECT_EQ(m.GetQualifierFetus(), -1);
  }
}

TEST(MeasParamMngTest, ThePendingReportFetusCountsUntilCommittedOrCancelled) {
  HMeasParamMng m;
  m.SelectReportFetus(3);
  EXPECT_EQ(m.GetCurrentFetus(), 3);
  m.CancelReportFetus();
  EXPECT_EQ(m.GetCurrentFetus(), 1);
  m.SelectReportFetus(2);
  m.CommitReportFetus();
  m.SelectReportFetus(4);
  m.CancelReportFetus();
  EXPECT_EQ(m.GetCurrentFetus(), 2);
}

TEST(MeasParamMngTest, UndoAllRevertsOnlyWhenAsked) {
  if (!HMeasPoolDefEx::GetInstance()->FindItemDef(108947)) LoadBuiltinDefinitions();
  HMeasParamMng m;
  m.BuildSelectedItems();
  ASSERT_TRUE(m.IsInIdList(108947)) << "the dog's head diameter is a species GA item";
  EXPECT_TRUE(m.DeselectItemWithUndo(108947));
  EXPECT_FALSE(m.DeselectItemWithUndo(108947)) << "nothing to deselect, nothing to undo";
  m.UndoAll(true);
  EXPECT_TRUE(m.IsInIdList(108947));
  EXPECT_TRUE(m.DeselectItemWithUndo(108947));
  m.UndoAll(false);
  m.UndoAll(true);
  EXPECT_FALSE(m.IsInIdList(108947)) << "a kept change has no undo left";
}

TEST(MeasParamMngTest, TheSpeciesGestationPairIsTheStoredOne) {
  HMeasParamMng m;
  EXPECT_EQ(m.TakeSpeciesGestation(), std::make_pair(0, 64));
  m.SetSpeciesGestation(1, 58);
  EXPECT_EQ(m.TakeSpeciesGestation(), std::make_pair(1, 58));
  EXPECT_EQ(m.TakeSpeciesGestation(), std::make_pair(1, 58));
}

}  // namespace
