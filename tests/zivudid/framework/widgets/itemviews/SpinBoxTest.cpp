// The spin box: steps of any size move the value inside its limits or round
// them, and its arrows step it by a click.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HSpinBox.h"

namespace {

// Each test gets its own box from the control factory, shown and settled before the body runs and
// deleted after it. One test calls Step directly and reuses that box for a table of settings; the
// other clicks the arrows. Both judge the result by the text shown, so its decimals count too.
class SpinBoxTest : public WidgetHarness {
 protected:
  SpinBoxTest() {
    box = HCtrlAbstractFactory::GetFactory(0)->CreateSpinBox(Screen(), 0x7300, 100, 100, 120, 24);
    box->Show();
    Settle();
  }
  ~SpinBoxTest() override { delete box; }
  HSpinBox* box = nullptr;
};

TEST_F(SpinBoxTest, StepsOfAnySizeMoveTheValueWithinOrAroundTheLimits) {
  struct Case {
    float step, minimum, maximum, start;
    bool wrap;
    std::vector<int32_t> steps;
    std::vector<std::string> shown;
  };
  // Steps add up within a row: in the first, 2.0 stays at 2.0 on another step up, then -4 steps of
  // 0.5 give 0.0. With wrap on, 3 goes to 0 and back.
  const Case cases[] = {
      {0.5f, 0.0f, 2.0f, 1.0f, false, {1, 1, 1, -4, -1}, {"1.5", "2.0", "2.0", "0.0", "0.0"}},
      {0.25f, -1.0f, 1.0f, 0.0f, false, {1, -2, 3}, {"0.25", "-0.25", "0.50"}},
      {1.0f, 0.0f, 3.0f, 2.0f, true, {1, 1, -1, -1}, {"3", "0", "3", "2"}},
      {0.1f, 0.0f, 1.0f, 0.5f, false, {2, -1}, {"0.7", "0.6"}},
      {5.0f, -10.0f, 10.0f, -10.0f, false, {-1, 3, 2}, {"-10", "5", "10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.step));
    box->SetStep(c.step);
    box->SetRange(c.minimum, c.maximum);
    box->SetWrap(c.wrap);
    // Set after the range, since a start may lie outside the previous row's limits, as -10 does
    // after 0 to 1.
    box->SetValue(c.start);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      box->Step(c.steps[i]);
      EXPECT_EQ(std::string(box->GetText()), c.shown[i]) << i;
    }
  }
}

TEST_F(SpinBoxTest, AClickOnAnArrowStepsOnce) {
  box->SetStep(0.5f);
  box->SetRange(0.0f, 10.0f);
  box->SetValue(2.0f);
  HClickNodeT* up = box->GetUpArrow();
  HClickNodeT* down = box->GetDownArrow();
  ASSERT_NE(up, nullptr);
  ASSERT_NE(down, nullptr);
  Click(up->GetX() + up->GetWidth() / 2, up->GetY() + up->GetHeight() / 2);
  EXPECT_STREQ(box->GetText(), "2.5");
  Click(down->GetX() + down->GetWidth() / 2, down->GetY() + down->GetHeight() / 2);
  Click(down->GetX() + down->GetWidth() / 2, down->GetY() + down->GetHeight() / 2);
  EXPECT_STREQ(box->GetText(), "1.5");
  // Three clicks moved the value by exactly three steps, and no repeat may outlive them.
  EXPECT_FALSE(box->IsRepeating());
}

}  // namespace
