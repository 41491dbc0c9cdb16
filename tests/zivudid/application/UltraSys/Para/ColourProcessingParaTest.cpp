// The colour processing group: the blood-flow state's rows from the preset,
// the colour scale that takes its default from the state, the front end's
// limits on the scale, and the scale a colour kind's row answers.
#include <gtest/gtest.h>

#include <cstdint>

#include "ParaTestSupport.h"
#include "zivudid/application/UltraSys/Para/HCDspPara.h"

namespace {

struct ColourGroup {
  ColourGroup() {
    group = new HCDspPara(&root);
    status = dynamic_cast<HCBloodStatus*>(group->FindChildById(HCBloodStatus::kObjectId));
    scale = status ? dynamic_cast<HCScale*>(status->FindChildById(HCScale::kObjectId)) : nullptr;
  }
  FakePresetProxy presets;
  ChangeWatch root;
  HCDspPara* group = nullptr;
  HCBloodStatus* status = nullptr;
  HCScale* scale = nullptr;
};

TEST(ColourProcessingPara, TheScaleStartsAtTheBloodStatesRowAndWithoutAPresetAtZero) {
  // Scale and wall filter of states 1, 2 and 3.
  static const int16_t kRows[6] = {7, 1, 15, 3, 23, 5};
  struct Case {
    bool rows;
    intptr_t state;
    int32_t scale;
  };
  for (const Case& c : {Case{true, 2, 15}, Case{true, 3, 23}, Case{true, 1, 7}, Case{false, 2, 0}}) {
    SCOPED_TRACE(testing::Message() << "rows " << c.rows << " state " << c.state);
    ColourGroup g;
    ASSERT_NE(g.scale, nullptr);
    if (c.rows) g.presets.values[HCBloodStatus::kRowsMail] = reinterpret_cast<intptr_t>(kRows);
    g.presets.values[HCBloodStatus::kMailId] = c.state;
    g.status->ResetToDefault();
    g.scale->ResetToDefault();
    EXPECT_EQ(g.status->GetValue(), c.state);
    EXPECT_EQ(g.scale->GetValue(), c.scale);
    EXPECT_EQ(g.status->RowEntry(0, 2).wallFilter, c.rows ? 3 : 0);
  }
}

TEST(ColourProcessingPara, TheFrontEndsLimitsNarrowTheScaleAndCrossedOnesAreIgnored) {
  ColourGroup g;
  ASSERT_NE(g.scale, nullptr);
  HObject sender;
  sender.SendMail(HCScale::kObjectId, HCScale::kMailId, ParaOp::kSet, 25);
  EXPECT_EQ(g.scale->GetValue(), 25);
  const auto limits = [&](int32_t maximum, int32_t minimum) {
    sender.SendMail(HCScale::kObjectId, HCScale::kLimitsMail, 0,
                    static_cast<intptr_t>(static_cast<uint32_t>(maximum) << 16 | static_cast<uint32_t>(minimum)));
  };
  limits(20, 4);
  EXPECT_EQ(g.scale->GetValue(), 20) << "the value is limited at once";
  limits(3, 9);
  int32_t maximum = 0, minimum = 0;
  g.scale->GetRange(maximum, minimum);
  EXPECT_EQ(maximum, 20);
  EXPECT_EQ(minimum, 4);
  // A reset gives the whole range back.
  g.scale->ResetToDefault();
  g.scale->GetRange(maximum, minimum);
  EXPECT_EQ(maximum, HCScale::kTop);
  EXPECT_EQ(minimum, 0);
}

TEST(ColourProcessingPara, AKindsScaleIsTheLiveOneForTheCurrentRowAndTheSavedOneElse) {
  static const int16_t kRows[6] = {7, 1, 15, 3, 23, 5};
  ColourGroup g;
  ASSERT_NE(g.scale, nullptr);
  g.presets.values[HCBloodStatus::kRowsMail] = reinterpret_cast<intptr_t>(kRows);
  g.presets.values[HCBloodStatus::kMailId] = 2;
  g.status->ResetToDefault();
  g.scale->SetValue(12);
  HObject sender;
  EXPECT_EQ(sender.SendMail(HCBloodStatus::kObjectId, HCScale::kMailId, ParaOp::kQuery, 0), 12);
  // Another kind's row keeps the scale of its first state.
  EXPECT_EQ(sender.SendMail(HCBloodStatus::kObjectId, HCScale::kMailId, ParaOp::kQuery, 1), 7);
  EXPECT_EQ(sender.SendMail(HCBloodStatus::kObjectId, HCScale::kMailId, ParaOp::kQuery, 4), 0) << "no such kind";
}

}  // namespace
