#include "SoftKeyFixture.h"

#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

// The display mode the tabs ask for.
class FakeDisplayMode : public HObject {
 public:
  explicit FakeDisplayMode(HObject* parent) : HObject(parent, 3803) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == 25047) r.result = code;
  }
  int32_t code = 0;
};

std::vector<int32_t> TabIndexes(const std::list<HModeTab*>& tabs) {
  std::vector<int32_t> out;
  for (const HModeTab* t : tabs) out.push_back(t->index);
  return out;
}

}  // namespace

TEST_F(SoftKeyBarTest, TabsOfferTheBuiltInPackagesAndTheOwnersFunctions) {
  auto* mode = new FakeDisplayMode(App());
  const struct {
    bool touch, deliver;
    int32_t displayMode;
    std::vector<int32_t> tabs;
  } cases[] = {
      {false, false, 0, {4, 5}},
      {true, false, 4866, {0, 1, 4, 5, 8}},
      {true, true, 4625, {0, 1, 2, 4, 5, 8}},
      {true, false, 1, {0, 1, 4, 5}},
      {false, true, 4866, {2, 4, 5}},
      {true, true, 4625, {0, 1, 2, 4, 5, 8}},
  };
  HMultiButtonResApplicant screen(App());
  const int32_t ids[] = {1011, 1012};
  for (const auto& c : cases) {
    SetOption(SK_OPTION_TOUCH_SCREEN, c.touch);
    SetOption(SK_OPTION_BIO_DELIVER, c.deliver);
    mode->code = c.displayMode;
    screen.ApplyWithIds(Commands(2).get(), ids, 2, 1, 0, 2);
    EXPECT_EQ(TabIndexes(m_bar->GetTabs()), c.tabs) << c.touch << c.deliver << " " << c.displayMode;
    EXPECT_EQ(m_bar->GetTabs().front()->GetX() - m_bar->GetBar()->GetX(), 5);
  }
  // The owner's current function's tab is the selected one; a display-mode tab names its mode.
  for (const HModeTab* t : m_bar->GetTabs()) {
    EXPECT_EQ(t->IsSelected(), t->index == 5 || t->index == 8) << t->index;
    if (t->index == 5) {
      EXPECT_STREQ(const_cast<HModeTab*>(t)->GetText(), "K1012");
    }
  }
  std::string picture;
  m_bar->GetTabs().back()->GetSkinBitmapName(picture);
  EXPECT_EQ(picture, "BModeSwitch");
}

TEST_F(SoftKeyBarTest, AFixedTabShowsItsBuiltInPackage) {
  SetOption(SK_OPTION_TOUCH_SCREEN, 1);
  SetOption(SK_OPTION_BIO_DELIVER, 1);
  HMultiButtonResApplicant screen(App());
  const int32_t ids[] = {1011};
  screen.ApplyWithIds(Commands(2).get(), ids, 1, 0, 0, 2);
  const struct {
    int32_t tab;
    int32_t link;
    const char* caption;
    int32_t keys;
    int32_t first;
  } cases[] = {
      {0, 5, "F", 12, 45059},
      {1, 5, "Q", 6, 53280},
      {1, 4, "Q", 3, 53280},  // a USB probe: B, dual B and M only
      {2, 5, "De", 15, 45169},
  };
  for (const auto& c : cases) {
    // From no link: a USB link would not give way to a wireless one.
    HProbeLink::GetInstance().SetLinkType(0);
    HProbeLink::GetInstance().SetLinkType(c.link);
    // A tab's own press tells the bar which tab it is.
    for (HModeTab* t : m_bar->GetTabs())
      if (t->index == c.tab) t->OnLButtonDown(*std::make_unique<HMessage>());
    EXPECT_STREQ(m_bar->GetNavigationKey()->GetText(), c.caption) << c.tab;
    int32_t keys = 0;
    for (int32_t r = 0; r < SOFTKEY_ROWS; ++r)
      for (int32_t col = 0; col < SOFTKEY_COLUMNS; ++col)
        if (HMultiButtonElem* k = m_bar->GetKey(r, col); k && k->GetFunctionId() != SOFTKEY_NO_FUNCTION) ++keys;
    EXPECT_EQ(keys, c.keys) << c.tab << " " << c.link;
    EXPECT_EQ(m_bar->GetKey(0, 0)->GetFunctionId(), c.first) << c.tab;
    for (HModeTab* t : m_bar->GetTabs()) EXPECT_EQ(t->IsSelected(), t->index == c.tab) << c.tab;
  }
  HProbeLink::GetInstance().SetLinkType(0);
  // The deliver package's parameter keys ask the deliver device and show its texts.
  auto* frequency = dynamic_cast<HParamMultiButton*>(m_bar->GetKey(0, 3));
  ASSERT_NE(frequency, nullptr);
  frequency->ShowValue(2);
  EXPECT_STREQ(frequency->GetValueText(), "10 Hz");
  frequency->ShowValue(7);
  EXPECT_STREQ(frequency->GetValueText(), "");
  // An owner's function tab presses that function.
  for (HModeTab* t : m_bar->GetTabs())
    if (t->index == 4) t->OnLButtonDown(*std::make_unique<HMessage>());
  HStandardUi posted;
  ASSERT_TRUE(PopUiInput(posted));
  EXPECT_EQ(posted.itemId, 1011);
  EXPECT_EQ(posted.action, UI_CLICK);
}

TEST_F(SoftKeyBarTest, ZoomScalesTheBarAndTheKeysIntoTheWindow) {
  HMultiButtonResApplicant screen(App());
  screen.Apply(Commands(7).get(), "Image", 0, 2);
  const HRect window(100, 50, 100 + 684, 50 + 384);
  App()->SendMail(SOFTKEY_BAR_ID, SK_MAIL_ZOOM, 0, reinterpret_cast<intptr_t>(&window));
  EXPECT_TRUE(m_bar->IsZoomed());
  EXPECT_FALSE(m_bar->GetBar()->IsShown());  // the bar waits to be asked for
  const HRect& bar = m_bar->GetBarRect();
  EXPECT_EQ(bar.left, 100 + 2);
  EXPECT_EQ(bar.top, 50 + 336);
  EXPECT_EQ(bar.Width(), 1358 / 2);
  EXPECT_EQ(m_bar->GetKeyRect(1).left, 5 + 78);
  EXPECT_EQ(m_bar->GetKeyRect(1).Width(), 68);
  // A soft key while hidden only brings the bar back, for a while.
  PanelKey(1, 0);
  EXPECT_TRUE(m_bar->GetBar()->IsShown());
  EXPECT_FALSE(m_bar->GetKey(0, 0)->IsLatched());
  EXPECT_TRUE(m_bar->IsCountdownArmed());
  EXPECT_EQ(m_bar->GetTickLimit(), 3000);
  App()->SendMail(SOFTKEY_BAR_ID, SK_MAIL_ZOOM, 1, 0);
  EXPECT_FALSE(m_bar->IsZoomed());
  EXPECT_TRUE(m_bar->GetBar()->IsShown());
  EXPECT_EQ(m_bar->GetBarRect().Width(), 1358);
}

TEST_F(SoftKeyBarTest, TheBarAnswersWhereThePageIsAndWhatIsCurrent) {
  HMultiButtonResApplicant screen(App());
  auto package = Commands(13);
  package->AddButton(new HCmdMultiButtonSpec(SK_FUNC_SPECIAL));
  screen.Apply(package.get(), "Image", 0, 2);
  const struct {
    int32_t turns;
    uint8_t first, last;
    int32_t current;
  } pages[] = {{0, 1, 0, 1001}, {1, 0, 0, 1007}, {1, 0, 1, 1013}};
  for (const auto& p : pages) {
    for (int32_t i = 0; i < p.turns; ++i) PanelKey(4, 1);
    uint8_t ends[2] = {9, 9};
    App()->SendMail(SOFTKEY_BAR_ID, SK_MAIL_PAGE_ENDS, 0, reinterpret_cast<intptr_t>(ends));
    EXPECT_EQ(ends[0], p.first) << m_bar->GetFirstRow();
    EXPECT_EQ(ends[1], p.last) << m_bar->GetFirstRow();
    EXPECT_EQ(App()->SendMail(SOFTKEY_BAR_ID, SK_MAIL_CURRENT_FUNCTION, 0, 0), p.current);
  }
  // The special key is switched by its own mail.
  ASSERT_NE(m_bar->GetSpecialKey(), nullptr);
  App()->SendMail(SOFTKEY_BAR_ID, SK_MAIL_SPECIAL_KEY, 0, 1);
  EXPECT_TRUE(m_bar->GetSpecialKey()->IsDisabled());
  App()->SendMail(SOFTKEY_BAR_ID, SK_MAIL_SPECIAL_KEY, 0, 0);
  EXPECT_FALSE(m_bar->GetSpecialKey()->IsDisabled());
  // The control panel learns the selected row's functions after a page turn.
  PanelKey(4, 1);
  PanelKey(1, 0);
  // The freeze key shows the ring the probe reports.
  App()->SendMail(SOFTKEY_BAR_ID, PROBE_MAIL_CONNECTION, 0, 40);
  EXPECT_EQ(m_bar->GetFreezeKey()->GetRingPercent(), 40);
}

TEST_F(SoftKeyBarTest, TheBarGoesWithWhicheverOfItsOwnersGoesFirst) {
  // The bar's place goes first: the manager finds its bar gone and leaves it.
  auto* place = new HPanelCtrl(Screen(), 0x6100, 0, 600, 1368, 168);
  new HMultiButtonResManager(place);
  HObject* bar = nullptr;
  for (HGraphObject* c : place->GraphChildren())
    if (dynamic_cast<HColorChangableWidget*>(c)) bar = c;
  ASSERT_NE(bar, nullptr);
  delete bar;
  delete place;
  // And the other way round: the manager takes its bar with it.
  place = new HPanelCtrl(Screen(), 0x6100, 0, 600, 1368, 168);
  delete new HMultiButtonResManager(place);
  EXPECT_EQ(place->GetFirstChild(), nullptr);
  delete place;
}
