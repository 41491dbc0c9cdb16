// The image touch pad: the switch opens it, its buttons step the imaging
// parameters the program has and show what those announce, and its paging
// button turns to the measurement buttons.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TouchFixture.h"
#include "zivudid/application/Gui/TouchScreen/HImgParamTouchPanel.h"
#include "zivudid/application/UltraSys/Para/HParaCtrl.h"
#include "zivudid/component/imaging/views/HImgParamTouchPadSpec.h"
#include "zivudid/component/measure/HTouchMeasButtons.h"
#include "zivudid/framework/widgets/HTouchPadGroups.h"

namespace {

class ImgTouchPadPanelTest : public TouchTest {
 protected:
  ImgTouchPadPanelTest() { SetTouchPanelMaker(TOUCH_IMG_PARAM_PANEL_ID, &MakeImgParamTouchPanel); }
  ~ImgTouchPadPanelTest() override { SetTouchPanelMaker(TOUCH_IMG_PARAM_PANEL_ID, nullptr); }
  // The widget of a page whose text is the name.
  template <typename Widget>
  static Widget* Find(HWidget* page, const char* name) {
    HObject* found = page->FindChildIfForward(
        [](HObject* child, intptr_t text) {
          auto* w = dynamic_cast<Widget*>(child);
          return w && w->GetText() && std::strcmp(w->GetText(), reinterpret_cast<const char*>(text)) == 0;
        },
        reinterpret_cast<intptr_t>(name));
    return dynamic_cast<Widget*>(found);
  }
  void Press(HWidget* w, int32_t dx = 20) {
    Click(w->GetX() + dx, w->GetY() + 20);
    Settle();
  }
};

TEST_F(ImgTouchPadPanelTest, TheSwitchOpensAPadWhoseButtonsStepTheImagingParameters) {
  HParaCtrl parameters(nullptr);
  MakeManager();
  auto* pad = dynamic_cast<HImgParamTouchPanel*>(manager->GetImgParamPanel());
  ASSERT_NE(pad, nullptr);
  EXPECT_FALSE(pad->IsPanelShown());
  Click(1268 + 24, 738 + 15);
  Settle();
  ASSERT_TRUE(pad->IsPanelShown());

  HWidget* page = pad->GetPage(0);
  auto* tsi = Find<HCycleTouchPadButton>(page, "TSI");
  auto* depth = Find<HBothsideTouchPadButton>(page, "Depth");
  auto* thi = Find<HBoolTouchPadButton>(page, "THI");
  auto* frequency = Find<HProgressTouchPadButton>(page, "Frequency");
  ASSERT_TRUE(tsi && depth && thi && frequency);
  EXPECT_NE(Find<HGroupTouchPadButton>(page, "Image"), nullptr);
  EXPECT_NE(Find<HBoolTouchPadButton>(page, "AM"), nullptr) << "anatomical M cannot be switched on from the pad";
  EXPECT_STREQ(tsi->GetValueText(), "0");
  Press(tsi);
  EXPECT_STREQ(tsi->GetValueText(), "1");
  Press(depth, depth->GetWidth() - 20);
  Press(depth, depth->GetWidth() - 20);
  Press(depth, 20);
  EXPECT_STREQ(depth->GetValueText(), "1");
  Press(thi);
  EXPECT_TRUE(thi->IsOn());
  EXPECT_STREQ(thi->GetValueText(), "On");
  // Frequency 0..2 in steps of 1: one step is half the range.
  Press(frequency);
  EXPECT_FLOAT_EQ(frequency->GetFraction(), 0.5f);

  // The paging button turns to the measurement page and back.
  Press(Find<HNextTouchPadButton>(page, "Next"));
  ASSERT_EQ(pad->GetShownPage(), 1);
  EXPECT_NE(Find<HMeasCmdButton>(pad->GetPage(1), "Distance"), nullptr);
  EXPECT_NE(Find<HTouchMeasSpreadButton>(pad->GetPage(1), "Volume"), nullptr);
  EXPECT_TRUE(Find<HMeasCmdButton>(pad->GetPage(1), "Distance")->IsShown());
  Press(Find<HNextTouchPadButton>(pad->GetPage(1), "Prev Page"));
  EXPECT_EQ(pad->GetShownPage(), 0);

  Mail(TOUCH_MAIL_IMG_PARAM_PANEL, 0);
  EXPECT_FALSE(pad->IsPanelShown());
}

}  // namespace
