#include "SoftKeyFixture.h"

#include "src/kernel/HInputQueues.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {
constexpr int32_t B = SOFTKEY_NO_FUNCTION;  // a blank place
}

TEST_F(SoftKeyBarTest, SevenKeysShowAsTwoRowsTurnedPageByPage) {
  HMultiButtonResApplicant screen(App());
  EXPECT_EQ(screen.Apply(Commands(7).get(), "Image", 0, 2), 1);
  Settle();
  EXPECT_EQ(m_bar->GetRowCount(), 2);
  EXPECT_FALSE(m_bar->HasExtraRow());
  EXPECT_EQ(Row(0), (std::vector<int32_t>{1001, 1002, 1003, 1004, 1005, 1006}));
  EXPECT_EQ(Row(1), (std::vector<int32_t>{1007, B, B, B, B, B}));
  EXPECT_TRUE(m_bar->GetKey(1, 1)->IsDisabled());
  EXPECT_EQ(RowsOnPage(), std::vector<int32_t>{0});

  // The navigation key's page turns: forward wraps, backward stops at the first page.
  const struct {
    int32_t action;
    int32_t page;
  } steps[] = {{1, 1}, {1, 0}, {0, 0}, {1, 1}, {0, 0}};
  for (const auto& s : steps) {
    PanelKey(4, s.action);
    EXPECT_EQ(m_bar->GetFirstRow(), s.page) << "action " << s.action;
    EXPECT_EQ(RowsOnPage(), std::vector<int32_t>{s.page});
  }
  // The pointer on the navigation key turns forward as well.
  HMessage press;
  m_bar->GetNavigationKey()->OnLButtonDown(press);
  EXPECT_EQ(m_bar->GetFirstRow(), 1);
  // A key's own page is shown when it is asked for.
  App()->SendMail(SOFTKEY_BAR_ID, SK_MAIL_SHOW_KEY, 0, 1002);
  EXPECT_EQ(m_bar->GetFirstRow(), 0);
}

TEST_F(SoftKeyBarTest, RowsAndBlankRowsFollowTheKeyCountAndTheRowsOnAPage) {
  const struct {
    int32_t keys;
    const char* name;
    int32_t rows;
    bool extra;
    int32_t visible;
  } cases[] = {
      {0, nullptr, 0, false, 1}, {6, "Image", 1, false, 1}, {7, nullptr, 2, false, 1},
      {12, "Meas", 2, false, 2}, {13, "Meas", 4, true, 2},  {96, "Image", 16, false, 1},
  };
  HMultiButtonResApplicant screen(App());
  for (const auto& c : cases) {
    EXPECT_EQ(screen.Apply(Commands(c.keys).get(), c.name, 0, 2), 1) << c.keys;
    EXPECT_EQ(m_bar->GetRowCount(), c.rows) << c.keys;
    EXPECT_EQ(m_bar->HasExtraRow(), c.extra) << c.keys;
    EXPECT_EQ(HMultiButtonResManager::VisibleRows(), c.visible) << c.keys;
    EXPECT_EQ(RowsOnPage().size(), static_cast<size_t>(std::min(c.rows, c.visible))) << c.keys;
  }
  // Two rows on a page turn two at a time.
  screen.Apply(Commands(13).get(), "Meas", 0, 2);
  PanelKey(4, 1);
  EXPECT_EQ(RowsOnPage(), (std::vector<int32_t>{2, 3}));
  PanelKey(4, 1);
  EXPECT_EQ(RowsOnPage(), (std::vector<int32_t>{0, 1}));
}

TEST_F(SoftKeyBarTest, MoreKeysThanTheBarHoldsAreRefusedAndRowsStayInTheArray) {
  HMultiButtonResApplicant screen(App()), other(App());
  ASSERT_EQ(screen.Apply(Commands(96).get(), "Image", 0, 2), 1);
  EXPECT_EQ(other.Apply(Commands(97).get(), "Big", 0, 2), 0);
  EXPECT_EQ(other.Query(RES_TAG_ANY), 0);
  EXPECT_EQ(Row(15)[5], 1096);
  // An update cannot bring in an oversized package either.
  screen.UpdateIds(Commands(97).get(), nullptr, 0, 0, 0);
  EXPECT_EQ(m_bar->GetRowCount(), 16);
  // The last page, the selected row and the control-panel keys stay inside the 16 rows.
  for (int32_t i = 0; i < 15; ++i) PanelKey(4, 1);
  EXPECT_EQ(m_bar->GetFirstRow(), 15);
  EXPECT_EQ(App()->SendMail(SOFTKEY_BAR_ID, SK_MAIL_CURRENT_FUNCTION, 0, 0), 1091);
  PanelKey(7, 0);
  EXPECT_TRUE(m_bar->GetKey(15, 5)->IsLatched());
  PanelKey(4, 1);
  EXPECT_EQ(m_bar->GetFirstRow(), 0);
  PanelKey(9, 0);  // no such position
  PanelKey(0, 0);
}

TEST_F(SoftKeyBarTest, ReleasingGivesTheBarBackToThePreviousOwner) {
  HMultiButtonResApplicant first(App()), second(App()), bare(App());
  first.Apply(Commands(3).get(), "Image", 0, 2);
  {
    auto package = Commands(2, 50);
    second.Apply(package.get(), "Comment", 0, 2);
  }  // the screen's package is gone: the bar shows its own copy
  Settle();
  EXPECT_EQ(Row(0), (std::vector<int32_t>{1051, 1052, B, B, B, B}));
  // A request without keys owns a bar without keys.
  EXPECT_EQ(bare.Apply(nullptr, nullptr, 0, 2), 1);
  EXPECT_EQ(m_bar->GetRowCount(), 0);
  bare.Release(RES_TAG_ANY);
  EXPECT_EQ(Row(0), (std::vector<int32_t>{1051, 1052, B, B, B, B}));
  // Releasing a request that does not own the bar changes nothing shown.
  first.Release(RES_TAG_ANY);
  EXPECT_EQ(Row(0)[0], 1051);
  first.Apply(Commands(3).get(), "Image", 0, 2);
  second.Release(RES_TAG_ANY);
  second.Apply(Commands(2, 50).get(), "Comment", 0, 2);
  second.Release(RES_TAG_ANY);
  EXPECT_EQ(Row(0), (std::vector<int32_t>{1001, 1002, 1003, B, B, B}));
  // The last release leaves the bar as it was built: two rows of blank keys, both on the page.
  first.Release(RES_TAG_ANY);
  ASSERT_EQ(m_bar->GetRowCount(), 2);
  EXPECT_EQ(Row(0), std::vector<int32_t>(6, B));
  EXPECT_EQ(Row(1), std::vector<int32_t>(6, B));
  EXPECT_EQ(HMultiButtonResManager::VisibleRows(), 2);
  EXPECT_EQ(RowsOnPage(), (std::vector<int32_t>{0, 1}));
  EXPECT_TRUE(m_bar->GetKey(1, 5)->IsShown());
  EXPECT_EQ(m_bar->GetNavigationKey()->GetFunctionId(), B);
  const char* caption = m_bar->GetNavigationKey()->GetText();
  EXPECT_STREQ(caption ? caption : "", "");
}

TEST_F(SoftKeyBarTest, TheNavigationKeyWalksTheOwnersFunctions) {
  HMultiButtonResApplicant screen(App());
  const int32_t ids[] = {1011, 1012, 1013};
  screen.ApplyWithIds(Commands(2).get(), ids, 3, 0, 0, 2);
  HNavigationMultiButton* nav = m_bar->GetNavigationKey();
  EXPECT_EQ(nav->GetFunctionId(0), 1011);
  EXPECT_EQ(nav->GetFunctionId(2), 1013);  // previous of the first is the last
  EXPECT_EQ(nav->GetFunctionId(3), 1012);
  EXPECT_TRUE(nav->IsPreviousEnabled() && nav->IsNextEnabled());
  EXPECT_STREQ(nav->GetDisplayText(), "K1011");
  EXPECT_EQ(m_bar->GetTabs().size(), 3u);  // one per owner function, no fixed tabs
  EXPECT_EQ(m_bar->GetTabs().front()->GetX(), 5 + 5);

  // The owner moves on by updating its request with the new place.
  screen.UpdateIds(Commands(2).get(), ids, 3, 2, 0);
  EXPECT_EQ(nav->GetFunctionId(0), 1013);
  EXPECT_EQ(nav->GetFunctionId(3), 1011);
  screen.UpdateIds(Commands(2).get(), ids, 1, 0, 0);
  EXPECT_FALSE(nav->IsPreviousEnabled() || nav->IsNextEnabled());
  EXPECT_EQ(nav->GetFunctionId(2), B);
}

TEST_F(SoftKeyBarTest, KeysLatchUntilAnotherIsPressedOrTheyRestAHundredTicks) {
  HMultiButtonResApplicant screen(App());
  screen.Apply(Commands(3).get(), "Image", 0, 2);
  HMultiButtonElem* first = m_bar->GetKey(0, 0);
  HMultiButtonElem* second = m_bar->GetKey(0, 1);
  PanelKey(1, 0);
  EXPECT_TRUE(first->IsLatched());
  PanelKey(2, 0);
  EXPECT_FALSE(first->IsLatched());
  EXPECT_TRUE(second->IsLatched());
  EXPECT_EQ(App()->SendMail(SOFTKEY_BAR_ID, SK_MAIL_CURRENT_FUNCTION, 0, 0), 1002);
  Idle(60);
  EXPECT_TRUE(second->IsLatched());
  Idle(40);
  EXPECT_FALSE(second->IsLatched());
  // While the pointer holds it down, the key keeps its look.
  const HRect r = first->GetRect();
  MovePointer((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  LeftDown();
  EXPECT_TRUE(first->IsLatched());
  EXPECT_EQ(first->GetTouchSide(), 1);
  Idle(200);
  EXPECT_TRUE(first->IsLatched());
  LeftUp();
  Idle(100);
  EXPECT_FALSE(first->IsLatched());
}

TEST_F(SoftKeyBarTest, ItemStatesEnableAndDisableKeys) {
  HMultiButtonResApplicant screen(App());
  auto package = Commands(1);
  package->AddButton(new HCmdMultiButtonSpec(kDisabledCommand));
  screen.Apply(package.get(), "Image", 0, 2);
  HMultiButtonElem* off = m_bar->GetKey(0, 1);
  EXPECT_TRUE(off->IsDisabled());
  PanelKey(2, 0);
  EXPECT_FALSE(off->IsLatched());  // a disabled key does nothing
  HFuncItemState states[] = {{kDisabledCommand, 1}};
  App()->PublishMail(UI_MAIL_ITEM_STATES, 1, reinterpret_cast<intptr_t>(states));
  EXPECT_FALSE(off->IsDisabled());
  std::string picture;
  off->GetSkinBitmapName(picture);
  EXPECT_EQ(picture, "MainScreen_SoftKey_Normal_Background");
  PanelKey(2, 0);
  off->GetSkinBitmapName(picture);
  EXPECT_EQ(picture, "MainScreen_SoftKey_Modify_Background");
  screen.Apply(package.get(), "Meas", 0, 2);
  PanelKey(1, 0);
  m_bar->GetKey(0, 0)->GetSkinBitmapName(picture);
  EXPECT_EQ(picture, "MainScreen_SoftKey_Modify_Background_Meas");
}

TEST_F(SoftKeyBarTest, TheFrameShowsTheBar) {
  HMultiButtonResApplicant screen(App());
  auto package = Commands(4);
  package->AddButton(new HParamMultiButtonSpec(kDepthSteps, &m_ints, true, FakeParameter::kId));
  package->AddButton(new HMultiButtonSpec(B));
  package->AddButton(new HCmdMultiButtonSpec(1007));
  screen.Apply(package.get(), "Image", 0, 2);
  PanelKey(2, 0);
  Settle();
  ExpectGolden("softkey_bar.png", HRect(0, 668, 1368, 768));
}

// ------------------------------------------------------------- dialogs

namespace {

// A dialog that records the clicks of its buttons.
class SoftKeyDialog : public HMultiButtonResDialog {
 public:
  SoftKeyDialog(HObject* parent, int32_t x) : HMultiButtonResDialog(parent, 0x7000 + x, x, 100, 300, 200) {}
  void OnChildMail(HChildMessage& r) override {
    if (r.mailId == WN_CLICK) clicked.push_back(r.data);
    HMultiButtonResDialog::OnChildMail(r);
  }
  std::vector<intptr_t> clicked;
};

}  // namespace

TEST_F(SoftKeyBarTest, ADialogBorrowsTheBarWhileShownAndGivesItBack) {
  HMultiButtonResApplicant screen(App());
  screen.Apply(Commands(3).get(), "Image", 0, 2);
  SoftKeyDialog lower(SystemLayer(), 50), upper(SystemLayer(), 400), plain(SystemLayer(), 700);
  auto* ok = new HDialogMultiButton(&lower, 0x4001, 10, 10, 80, 30);
  ok->SetPosition(2);
  EXPECT_EQ(ok->GetMailId(), 1296);
  auto* stray = new HDialogMultiButton(&lower, 0x4003, 100, 10, 80, 30);
  stray->SetPosition(6);
  EXPECT_EQ(stray->GetMailId(), -1);
  (new HDialogMultiButton(&upper, 0x4001, 10, 10, 80, 30))->SetPosition(1);

  // A dialog without soft-key buttons never applies.
  plain.Show();
  EXPECT_EQ(Row(0)[0], 1001);
  lower.Show();
  Settle();
  EXPECT_EQ(Row(0), (std::vector<int32_t>{49298, 49299, 49300, 49301, 49302, B}));
  EXPECT_STREQ(m_bar->GetKey(0, 1)->GetText(), "(2)");
  // Soft key 2 presses the dialog's button at position 2.
  PanelKey(2, 0);
  EXPECT_EQ(lower.clicked, std::vector<intptr_t>{reinterpret_cast<intptr_t>(ok)});

  upper.Show();
  EXPECT_EQ(upper.GetApplicant()->Query(RES_TAG_ANY), 2);
  upper.Hide();
  EXPECT_EQ(lower.GetApplicant()->Query(RES_TAG_ANY), 2);
  EXPECT_EQ(Row(0)[0], 49298);
  lower.Hide();
  EXPECT_EQ(Row(0), (std::vector<int32_t>{1001, 1002, 1003, B, B, B}));
  plain.Hide();
}
