/*
 * Drives the soft-key bar's parameter keys against a fake parameter: a screen applies a package of
 * function ids, the key is fetched by its place, and clicks, touches or mails are fed to it. A
 * step travels through the mail queue to the parameter, whose announcement updates the shown text,
 * so Settle comes before the checks that depend on it. With the touch-screen option set, tests
 * follow the value panel instead. Applying a package replaces the keys, so a key pointer from
 * before must not be used afterwards.
 */
#include "SoftKeyFixture.h"

#include <cmath>

#include "src/kernel/HInputQueues.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {

// The depth's table of one depth per level.
class FakeBScan : public HObject {
 public:
  explicit FakeBScan(HObject* parent) : HObject(parent, 3565) { values[kParamDepthTableLevels - 1] = 40.5f; }
  void OnMail(HMessage& r) override {
    if (r.mailId == 24354) r.result = reinterpret_cast<intptr_t>(values);
  }
  float values[kParamDepthTableLevels] = {10.5f, 20.5f, 30.5f};
};

HMessage TouchAt(int32_t x, int32_t y) { return HMessage(nullptr, 0, GM_TOUCH_DOWN, 0, PackData(y, x)); }

}  // namespace

TEST_F(SoftKeyBarTest, AParameterKeyShowsItsValueAndStepsIt) {
  HMultiButtonResApplicant screen(App());
  screen.Apply(Params({kGain}).get(), "Image", 0, 2);
  HParamMultiButton* gain = ParamKey(0, 0);
  ASSERT_NE(gain, nullptr);
  EXPECT_STREQ(gain->Caption(), "Gain");
  EXPECT_STREQ(gain->GetValueText(), "3");
  EXPECT_EQ(gain->GetStepCount(), 11);

  // Without the touch screen a left click steps up and a right click down,
  // through the UI centre to the parameter and back by its announcement.
  const HRect r = gain->GetRect();
  // The click lands in the key's left half and still steps up from 3 to 4: here the mouse button
  // decides, not the side, unlike the touches below.
  Click(r.left + 10, r.top + 10);
  EXPECT_EQ(m_param->value, 4);
  EXPECT_STREQ(gain->GetValueText(), "4");
  App()->PostMail(MOUSE_MANAGER_ID, INPUT_MAIL_RIGHT_BUTTON, 0, 0);
  App()->PostMail(MOUSE_MANAGER_ID, GM_RBUTTON_UP, 0, 0);
  Settle();
  EXPECT_EQ(m_param->value, 3);
  // Control-panel keys and knobs step the key of the selected row.
  PanelKey(1, 1);
  EXPECT_EQ(m_param->value, 2);
  // The data counts the steps: 3 takes the value from 2 to 5 in one mail.
  App()->SendMail(SOFTKEY_BAR_ID, 22539, 2, 3);
  Settle();
  EXPECT_EQ(m_param->value, 5);
  EXPECT_STREQ(gain->GetValueText(), "5");

  // A touch steps by the side it lands on: left half down, right half up.
  const int32_t middle = r.left + r.Width() / 2;
  // Starting from 5 the values run 4, 3, 4, 5. The exact middle still counts as the left half; the
  // right half begins one pixel further.
  const struct {
    int32_t x;
    int32_t value;
  } touches[] = {{r.left + 3, 4}, {middle, 3}, {middle + 1, 4}, {r.right - 2, 5}};
  for (const auto& t : touches) {
    HMessage touch = TouchAt(t.x, r.top + 5);
    gain->OnTouchDown(touch);
    gain->OnPointerUp(touch);
    Settle();
    EXPECT_EQ(m_param->value, t.value) << "x " << t.x;
  }
}

TEST_F(SoftKeyBarTest, OnlyAnAnnouncementMarkedAChangesTheShownValue) {
  HMultiButtonResApplicant screen(App());
  screen.Apply(Params({kDepthSteps}).get(), "Image", 0, 2);
  HParamMultiButton* key = ParamKey(0, 0);
  m_param->PublishMail(FakeParameter::kNotify, 'B', 9);
  EXPECT_STREQ(key->GetValueText(), "3");
  m_param->maximum = 20;
  // The text comes from the mail's data, as the fake parameter's own value is not set to 9. The
  // new maximum gives (20 - 0) / 1 + 1 = 21 steps.
  m_param->PublishMail(FakeParameter::kNotify, 'A', 9);
  EXPECT_STREQ(key->GetValueText(), "9");
  EXPECT_EQ(key->GetStepCount(), 21);  // the range is read again with each change
}

TEST_F(SoftKeyBarTest, RangesWithoutWidthOrStepNeverDivide) {
  // Steps are (maximum - minimum) / step + 1, so -10 to 10 by 5 gives 5, and the value 0 lies at
  // (0 + 10) / 20 = 0.5. A step of 0, or limits that are both 0, count as no range, while 5 to 5
  // is a range of one value.
  const struct {
    int32_t minimum, maximum, step, value;
    bool hasRange;
    int32_t steps;
    float fraction;
  } cases[] = {
      {0, 10, 1, 3, true, 11, 0.3f},
      {-10, 10, 5, 0, true, 5, 0.5f},
      {5, 5, 1, 5, true, 1, 0.0f},  // equal limits: one value, no division
      {0, 10, 0, 3, false, 0, 0.0f},
      {0, 0, 1, 0, false, 0, 0.0f},
  };
  HMultiButtonResApplicant screen(App());
  for (const auto& c : cases) {
    m_param->minimum = c.minimum;
    m_param->maximum = c.maximum;
    m_param->step = c.step;
    m_param->value = c.value;
    // The limits are set before the package is applied, so that the key it creates starts with
    // them.
    screen.Apply(Params({kDepthSteps}).get(), "Image", 0, 2);
    HParamMultiButton* key = ParamKey(0, 0);
    EXPECT_EQ(key->HasRange(), c.hasRange) << c.minimum << ".." << c.maximum << "/" << c.step;
    EXPECT_EQ(key->GetStepCount(), c.steps) << c.minimum << ".." << c.maximum << "/" << c.step;
    EXPECT_FLOAT_EQ(key->PositionFraction(), c.fraction) << c.minimum << ".." << c.maximum << "/" << c.step;
  }
}

TEST_F(SoftKeyBarTest, TableIndexesOutsideTheTableShowNothing) {
  new FakeBScan(App());
  HFuncItem item;
  item.Set(53282, SK_ITEM_KIND_PARAMETER, 0, FakeParameter::kId, FakeParameter::kMail, FakeParameter::kNotify, 0, 0,
           "Line Density", 0, nullptr, 0);
  GetFuncItemCatalog().AddItem(item);
  HMultiButtonResApplicant screen(App());
  screen.Apply(Params({53282}).get(), "Image", 0, 2);
  HParamMultiButton* key = ParamKey(0, 0);
  // The index picks a level and a whole number is shown, 20.5 as 20. Index 29 is the last level
  // and 30 the first past it; the final 0 shows that a key without text takes a valid value again.
  const struct {
    intptr_t index;
    const char* text;
  } cases[] = {{1, "20"}, {2, "30"}, {29, "40"}, {30, nullptr}, {-1, nullptr}, {0, "10"}};
  for (const auto& c : cases) {
    key->ShowValue(c.index);
    if (c.text)
      EXPECT_STREQ(key->GetValueText(), c.text) << c.index;
    else
      EXPECT_EQ(key->GetValueText(), nullptr) << c.index;
  }
}

// ------------------------------------------------------- parameter panel

TEST_F(SoftKeyBarTest, WithTheTouchScreenPanelParametersOpenThePanelInsteadOfStepping) {
  SetOption(SK_OPTION_TOUCH_SCREEN, 1);
  m_param->maximum = 4;  // five values: a button each
  HMultiButtonResApplicant screen(App());
  screen.Apply(Params({kGain, kDepthSteps}).get(), "Image", 0, 2);
  HParamMultiButton* gain = ParamKey(0, 0);
  HParamPanel* panel = m_bar->GetParamPanel();
  gain->Press(0);
  Settle();
  EXPECT_EQ(m_param->value, 3);  // not stepped
  EXPECT_EQ(panel->GetKey(), gain);
  EXPECT_TRUE(panel->IsDiscrete());
  EXPECT_TRUE(m_bar->IsCountdownArmed());
  for (int32_t k = 0; k < HParamPanel::kButtons; ++k) {
    EXPECT_EQ(panel->GetValueButton(k)->IsShown(), k < 5) << k;
    if (k < 5) {
      EXPECT_STREQ(panel->GetValueButton(k)->GetText(), std::to_string(k).c_str()) << k;
    }
  }
  // Button 4 sets minimum + 4 steps at once.
  const HRect b = panel->GetValueButton(4)->GetRect();
  Click((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  EXPECT_EQ(m_param->sets, std::vector<int32_t>{4});
  EXPECT_STREQ(gain->GetValueText(), "4");
  // A parameter without a panel steps as before.
  ParamKey(0, 1)->Press(0);
  Settle();
  EXPECT_EQ(m_param->value, 4);

  // The panel goes by itself after its ticks.
  for (int32_t i = 0; i <= HMultiButtonResManager::kPanelTickLimit; ++i) Idle(2);
  EXPECT_FALSE(m_bar->IsCountdownArmed());
  EXPECT_FALSE(panel->IsShown());
}

TEST_F(SoftKeyBarTest, TheSliderSetsTheNearestValueAndPostsTheValueItself) {
  SetOption(SK_OPTION_TOUCH_SCREEN, 1);
  HFuncItem item;
  GetFuncItemCatalog().Find(item, kSliderValue);
  item.SetName("Gain");  // a panel parameter
  GetFuncItemCatalog().AddItem(item);
  HMultiButtonResApplicant screen(App());
  screen.Apply(Params({kSliderValue}).get(), "Image", 0, 2);
  HParamMultiButton* key = ParamKey(0, 0);
  key->Press(0);
  HParamPanel* panel = m_bar->GetParamPanel();
  ASSERT_EQ(panel->GetKey(), key);
  EXPECT_FALSE(panel->IsDiscrete());  // 11 values: the slider
  // The slider runs from 0 to 100, so the value 3 of 0 to 10 stands at 30.
  EXPECT_EQ(panel->GetSlider()->GetPosition(), 30);
  // Positions off the slider give the end values, 10 for 150 and 0 for -5. The others go to the
  // nearest value: 94 is 9.4 and becomes 9, 96 is 9.6 and becomes 10.
  const struct {
    int32_t position, value;
  } cases[] = {{50, 5}, {150, 10}, {-5, 0}, {94, 9}, {96, 10}};
  for (const auto& c : cases) panel->SetPosition(c.position);
  // The records waited in the input queue while the package went away: the
  // values they carry arrive whole.
  screen.Apply(Commands(1).get(), "Image", 0, 2);
  // Replacing the package unbinds the panel while the five records still wait. They must carry the
  // values themselves, since their key is gone when Settle delivers them.
  EXPECT_EQ(panel->GetKey(), nullptr);
  Settle();
  EXPECT_EQ(m_param->sets, (std::vector<int32_t>{5, 10, 0, 9, 10}));
}

TEST_F(SoftKeyBarTest, ValueButtonTextsNeverRunPastTheirList) {
  SetOption(SK_OPTION_TOUCH_SCREEN, 1);
  m_param->maximum = 3;
  HMultiButtonResApplicant screen(App());
  // For kFrequencyC, buttons 0 and 1 show the two texts of the list, and buttons 2 and 3 show
  // their own values 2 and 3, which is why "2" comes twice.
  const struct {
    int32_t id;
    bool freqFigure;
    std::vector<std::string> texts;
  } cases[] = {
      {kFrequencyC, false, {"1", "2", "2", "3"}},  // the list has two; the rest are numbers
      {kDepthSteps, false, {"0", "1", "2", "3"}},
  };
  for (const auto& c : cases) {
    HFuncItem item;
    GetFuncItemCatalog().Find(item, c.id);
    screen.Apply(Params({c.id}).get(), "Image", 0, 2);
    HParamMultiButton* key = ParamKey(0, 0);
    HParamPanel* panel = m_bar->GetParamPanel();
    panel->Bind(key);
    panel->Build(true);
    for (size_t i = 0; i < c.texts.size(); ++i)
      EXPECT_STREQ(panel->GetValueButton(static_cast<int32_t>(i))->GetText(), c.texts[i].c_str()) << c.id << " " << i;
  }
}

TEST_F(SoftKeyBarTest, APanelMailForAKeyNoLongerOnTheBarIsRefused) {
  SetOption(SK_OPTION_TOUCH_SCREEN, 1);
  HMultiButtonResApplicant screen(App());
  screen.Apply(Params({kGain}).get(), "Image", 0, 2);
  // Only the address is kept, as a number, because the next Apply deletes the key behind it. The
  // bar has to compare it with its present keys and not follow it.
  const intptr_t gone = reinterpret_cast<intptr_t>(ParamKey(0, 0));
  screen.Apply(Params({kGain}).get(), "Image", 0, 2);  // the first key is deleted
  // The allocator may place the new key where the old one was. The mail would then name a live
  // key, and the test could prove nothing.
  if (reinterpret_cast<intptr_t>(ParamKey(0, 0)) == gone) GTEST_SKIP() << "the new key took the old address";
  App()->SendMail(SOFTKEY_BAR_ID, HBImageView::kSoftKeyBarMail, 0, gone);
  EXPECT_EQ(m_bar->GetParamPanel()->GetKey(), nullptr);
  EXPECT_FALSE(m_bar->GetParamPanel()->IsShown());
}

TEST_F(SoftKeyBarTest, ThePointerStepAndTheParameterBroadcastReachTheKeyUnderThePointer) {
  HMultiButtonResApplicant screen(App()), other(App());
  screen.Apply(Params({kDepthSteps}).get(), "Image", 0, 2);
  HParamMultiButton* key = ParamKey(0, 0);
  const HRect r = key->GetRect();
  MovePointer(r.left + 20, r.top + 20);
  ASSERT_TRUE(key->IsListening());
  // The step goes down by one, unless the last screen to take the bar
  // steps on its own (measurements, comments, pictograms).
  const struct {
    const char* lastApplicant;
    int32_t value;
  } cases[] = {{"Meas", 3}, {"Comment", 3}, {"Image", 2}, {nullptr, 1}};
  // The value starts at 3 and carries over between cases: Meas and Comment leave it, Image takes
  // it to 2. The last case applies nothing, so Image is still the last applicant and the value
  // goes to 1.
  for (const auto& c : cases) {
    if (c.lastApplicant) {
      // The name counts although this request never gets the bar, and the release right after it
      // leaves nothing waiting for the next case.
      other.Apply(nullptr, c.lastApplicant, 1, 1);  // waits behind the screen's request
      other.Release(RES_TAG_ANY);
    }
    App()->PublishMail(INPUT_MAIL_CLOSE2, 0, 0);
    Settle();
    EXPECT_EQ(m_param->value, c.value) << (c.lastApplicant ? c.lastApplicant : "none");
  }
  // Parameter 2 steps up and 3 steps down, so two ups and one down take the value from 1 to 2.
  HMessage up(nullptr, 0, INPUT_MAIL_KNOB_STEP, 2, 0), down(nullptr, 0, INPUT_MAIL_KNOB_STEP, 3, 0);
  key->OnBroadcast(up);
  key->OnBroadcast(up);
  key->OnBroadcast(down);
  Settle();
  EXPECT_EQ(m_param->value, 2);
  MovePointer(10, 10);
  EXPECT_FALSE(key->IsListening());
}
