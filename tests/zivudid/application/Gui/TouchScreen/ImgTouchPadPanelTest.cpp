// The image touch pad: the switch opens it, its buttons step the imaging
// parameters the program has and show what those announce, and its paging
// button turns to the measurement buttons.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TouchFixture.h"
#include "zivudid/application/Gui/TouchScreen/HImgParamTouchPanel.h"
#include "zivudid/application/UltraSys/Para/HParaCtrl.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/keypresets/HImgKPMPreset.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/component/presetframework/HPlainDataServer.h"
#include "zivudid/component/imaging/views/HImgParamTouchPadSpec.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/views/HViewImgQuery.h"
#include "zivudid/component/measure/HTouchMeasButtons.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/commontool/HTranslate.h"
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
  // Function names are the dictionary's keys: the pad shows what they
  // translate to, never a key's "#nn" mark, also when the language is
  // loaded after the pad was made (as at the program's start).
  static const char kWords[] = "Angle#02\0Angle\0";
  LoadDictionary(kWords, sizeof kWords - 1);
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
  EXPECT_NE(Find<HWidget>(page, "Angle"), nullptr);
  EXPECT_EQ(Find<HWidget>(page, "Angle#02"), nullptr);
  UnloadLanguage();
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
  // Frequency over the probe's six entries in steps of 1: one step is a
  // fifth of the range.
  Press(frequency);
  EXPECT_FLOAT_EQ(frequency->GetFraction(), 0.2f);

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

// The key presets' live layouts of B imaging, as the store serves them.
std::vector<std::vector<HTouchSlotPreset>> ServedLiveBPages(HObject& asker) {
  HContextItemsInfo b;
  b.context = 0;
  asker.SendMail(IMG_KPM_STORE_ID, MAIL_KPM_GET_CONTEXT, 0, reinterpret_cast<intptr_t>(&b));
  std::vector<std::vector<HTouchSlotPreset>> pages;
  for (const HItemSet& set : b.itemSets)
    if (set.state == 1) pages.push_back(set.touchItems);
  return pages;
}

TEST_F(ImgTouchPadPanelTest, ThePadShowsTheTouchLayoutTheKeyPresetsServe) {
  HParaCtrl parameters(nullptr);
  HPresetRootServer presets(0x100, "D:\\T7\\Preset\\");
  auto* store = new HImgKPMSubServer(&presets, IMG_KPM_STORE_ID, 1100);
  // A first start: the store holds no touch layout, the pad puts its own
  // page into every live layout of B.
  MakeManager();
  auto* pad = dynamic_cast<HImgParamTouchPanel*>(manager->GetImgParamPanel());
  ASSERT_NE(pad, nullptr);
  const auto served = ServedLiveBPages(*App());
  ASSERT_EQ(served.size(), 3u);
  ASSERT_EQ(served[0].size(), 25u);
  EXPECT_EQ(served[0][0].funcId, IMG_TOUCH_TSI);
  EXPECT_EQ(served[0][1].funcId, IMG_TOUCH_DEPTH);
  EXPECT_EQ(served[1], served[0]);
  auto* firstTsi = Find<HCycleTouchPadButton>(pad->GetPage(0), "TSI");
  auto* firstDepth = Find<HBothsideTouchPadButton>(pad->GetPage(0), "Depth");
  ASSERT_TRUE(firstTsi && firstDepth);
  const int32_t column0 = firstTsi->GetX(), cell = firstDepth->GetX() - firstTsi->GetX();
  DropManager();

  // A stored layout: TSI moved to the last slot of the first row, depth
  // gone; saved, read again and shown.
  HContextItemsInfo b;
  b.context = 0;
  App()->SendMail(IMG_KPM_STORE_ID, MAIL_KPM_GET_CONTEXT, 0, reinterpret_cast<intptr_t>(&b));
  std::vector<HTouchSlotPreset> page(25, HTouchSlotPreset{-10, -1, 0, -1, -1});
  page[3] = HTouchSlotPreset{IMG_TOUCH_TSI, TOUCH_CELL_CYCLE, 0, 1, 1};
  page[4] = HTouchSlotPreset{-10, TOUCH_CELL_PAGING, 0, 1, 1};
  for (HItemSet& set : b.itemSets)
    if (set.state == 1) set.touchItems = page;
  App()->SendMail(IMG_KPM_STORE_ID, MAIL_KPM_SET_CONTEXT, 0, reinterpret_cast<intptr_t>(&b));
  ASSERT_EQ(App()->SendMail(IMG_KPM_STORE_ID, MAIL_KPM_SET_CONTEXT, 1, 0), 1);
  delete store;
  store = new HImgKPMSubServer(&presets, IMG_KPM_STORE_ID, 1100);
  MakeManager();
  pad = dynamic_cast<HImgParamTouchPanel*>(manager->GetImgParamPanel());
  ASSERT_NE(pad, nullptr);
  HWidget* shown = pad->GetPage(0);
  EXPECT_EQ(Find<HBothsideTouchPadButton>(shown, "Depth"), nullptr);
  auto* tsi = Find<HCycleTouchPadButton>(shown, "TSI");
  ASSERT_NE(tsi, nullptr);
  EXPECT_EQ(tsi->GetX(), column0 + 3 * cell);
  EXPECT_EQ(ServedLiveBPages(*App())[2][3].funcId, IMG_TOUCH_TSI);
}

// The B side's image, whose own query face reports the probe's shape.
class ShapedBImage : public HObject, public HImgQueryProxy {
 public:
  explicit ShapedBImage(HObject* parent) : HObject(parent, B_TRANSMITTER_ID), HImgQueryProxy(nullptr) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == IMG_MAIL_QUERY_PROXY && r.param == IMG_PROXY_OWN)
      r.result = reinterpret_cast<intptr_t>(static_cast<const HImgQueryProxy*>(this));
  }
  int32_t GetProbeId() const override { return 0; }
  uint8_t GetProbeType() const override { return shape; }
  int32_t GetAcousticPower() const override { return 0; }
  uint8_t shape = 0;
};

TEST_F(ImgTouchPadPanelTest, ThePadOpensOnTheLayoutOfTheProbeThatServesTheImage) {
  HParaCtrl parameters(nullptr);
  HPresetRootServer presets(0x100, "D:\\T7\\Preset\\");
  new HImgKPMSubServer(&presets, IMG_KPM_STORE_ID, 1100);
  auto* image = new ShapedBImage(App());
  // A first start puts the pad's own page into every live layout of B.
  MakeManager();
  auto* pad = dynamic_cast<HImgParamTouchPanel*>(manager->GetImgParamPanel());
  ASSERT_NE(pad, nullptr);
  auto* ownTsi = Find<HCycleTouchPadButton>(pad->GetPage(0), "TSI");
  auto* ownDepth = Find<HBothsideTouchPadButton>(pad->GetPage(0), "Depth");
  ASSERT_TRUE(ownTsi && ownDepth);
  const int32_t column0 = ownTsi->GetX(), cell = ownDepth->GetX() - ownTsi->GetX();
  // Then B's live layouts differ by probe: without depth, TSI in the second
  // slot for linear probes, in the fourth for convex ones; phased probes
  // keep the pad's own page.
  HContextItemsInfo b;
  b.context = 0;
  App()->SendMail(IMG_KPM_STORE_ID, MAIL_KPM_GET_CONTEXT, 0, reinterpret_cast<intptr_t>(&b));
  for (HItemSet& set : b.itemSets) {
    if (set.state != 1 || set.probeType == 4) continue;
    set.touchItems.assign(25, HTouchSlotPreset{-10, -1, 0, -1, -1});
    set.touchItems[set.probeType == 1 ? 1 : 3] = HTouchSlotPreset{IMG_TOUCH_TSI, TOUCH_CELL_CYCLE, 0, 1, 1};
    set.touchItems[4] = HTouchSlotPreset{-10, TOUCH_CELL_PAGING, 0, 1, 1};
  }
  App()->SendMail(IMG_KPM_STORE_ID, MAIL_KPM_SET_CONTEXT, 0, reinterpret_cast<intptr_t>(&b));

  const struct {
    uint8_t shape;
    int32_t slot;
    bool depth;
  } cases[] = {{1, 3, false}, {0, 1, false}, {2, 0, true}, {1, 3, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shape);
    image->shape = c.shape;
    Mail(TOUCH_MAIL_IMG_PARAM_PANEL, 1);
    ASSERT_TRUE(pad->IsPanelShown());
    HWidget* page = pad->GetPage(0);
    EXPECT_EQ(Find<HBothsideTouchPadButton>(page, "Depth") != nullptr, c.depth);
    auto* tsi = Find<HCycleTouchPadButton>(page, "TSI");
    ASSERT_NE(tsi, nullptr);
    EXPECT_TRUE(tsi->IsShown());
    EXPECT_EQ(tsi->GetX(), column0 + c.slot * cell);
    Mail(TOUCH_MAIL_IMG_PARAM_PANEL, 0);
  }
}

}  // namespace
