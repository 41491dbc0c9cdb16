// The scale soft key: its position runs from full at the parameter's
// minimum to empty at its maximum, full where there is no position to show,
// and it shows the value as the parameter answers it.
#include "SoftKeyFixture.h"

#include "zivudid/application/Gui/HParamScaleButton.h"

namespace {

std::unique_ptr<HMultiButtonPackageSpec> ScaleKeys(int32_t funcId) {
  static const HIntToStr ints;
  auto package = std::make_unique<HMultiButtonPackageSpec>();
  package->AddButton(new HParamScaleButtonSpec(funcId, &ints, true, FakeParameter::kId));
  return package;
}

}  // namespace

TEST_F(SoftKeyBarTest, AScaleKeyFillsFromItsMinimumAndFullWithoutARange) {
  const struct {
    int32_t minimum, maximum, step, value;
    float fraction;
  } cases[] = {
      {0, 10, 1, 0, 1.0f},  {0, 10, 1, 10, 0.0f}, {0, 10, 1, 5, 0.5f},
      {5, 5, 1, 5, 1.0f},   // equal limits: full, no division
      {0, 10, 0, 3, 1.0f},  // no step: no position to show
  };
  HMultiButtonResApplicant screen(App());
  for (const auto& c : cases) {
    m_param->minimum = c.minimum;
    m_param->maximum = c.maximum;
    m_param->step = c.step;
    m_param->value = c.value;
    screen.Apply(ScaleKeys(kDepthSteps).get(), "Image", 0, 2);
    auto* key = dynamic_cast<HParamScaleButton*>(m_bar->GetKey(0, 0));
    ASSERT_NE(key, nullptr);
    EXPECT_FLOAT_EQ(key->PositionFraction(), c.fraction)
        << c.minimum << ".." << c.maximum << "/" << c.step << " at " << c.value;
    EXPECT_EQ(key->GetValueText(), std::to_string(c.value));
  }
}

// The depth's key shows its level's depth from the depth's table; a scale
// key of the same function shows the level itself.
TEST_F(SoftKeyBarTest, AScaleKeyOfTheDepthShowsTheRawValue) {
  HFuncItem item;
  item.Set(53282, SK_ITEM_KIND_PARAMETER, 0, FakeParameter::kId, FakeParameter::kMail, FakeParameter::kNotify, 0, 0,
           "Depth", 0, nullptr, 0);
  GetFuncItemCatalog().AddItem(item);
  m_param->value = 2;
  HMultiButtonResApplicant screen(App());
  screen.Apply(ScaleKeys(53282).get(), "Image", 0, 2);
  ASSERT_NE(m_bar->GetKey(0, 0), nullptr);
  m_param->PublishMail(FakeParameter::kNotify, 'A', 2);
  EXPECT_STREQ(dynamic_cast<HParamMultiButton*>(m_bar->GetKey(0, 0))->GetValueText(), "2");
  GetFuncItemCatalog().RemoveItem(53282);
}
