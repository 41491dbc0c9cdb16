// The system tool bar the system layer builds: status icons added and removed
// by mail, rows growing up and to the left from its corner, the overflow in a
// popup that opens above it from the expand arrow and closes on any press.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "WidgetHarness.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HSysToolBar.h"
#include "zivudid/framework/widgets/HWidgetToolkit.h"

namespace {

class SysToolBarTest : public WidgetHarness {
 protected:
  SysToolBarTest() : bar(CreateSystemToolBar(Screen()->GetTopmostLayer())) { bar->Show(); }

  // Function buttons 0x7A01.. for functions 0x5A01..
  void Add(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      const auto k = static_cast<int32_t>(bar->Buttons().size());
      HFuncToolButtonSpec spec(0x5A01 + k, "Usb", nullptr, "tip", 0x7A01 + k);
      m_sender.SendMail(24, TOOLBAR_ADD_SPEC, 0, reinterpret_cast<intptr_t>(&spec));
    }
    Settle();
  }
  // Places relative to the bar, in button order; (-1, -1) for a hidden one.
  std::vector<std::pair<int32_t, int32_t>> Places() {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (HToolButton* b : bar->Buttons())
      out.emplace_back(b->IsShown() && b->GetParent() == bar ? std::pair{b->GetX() - bar->GetX(), b->GetY() - bar->GetY()}
                                                              : std::pair{-1, -1});
    return out;
  }
  void ClickExpand() {
    HToolButton* e = bar->GetExpandButton();
    ASSERT_NE(e, nullptr);
    Click(e->GetX() + e->GetWidth() / 2, e->GetY() + e->GetHeight() / 2);
    Settle();
  }

  HSysToolBar* bar;
  HObject m_sender{nullptr, 0x7A00};
  const int32_t m = Layout("MUF_TOOLBUTTON_H_MARGIN"), w = Layout("MUF_SYSRES_TOOLBUTTON_WIDTH");
  const int32_t row = Layout("MUF_SYSRES_TOOLBUTTON_HEIGHT");
  const int32_t anchorX = Layout("MUF_SYS_RES_TOOLBAR_POSI_X"), anchorY = Layout("MUF_SYS_RES_TOOLBAR_POSI_Y");
};

TEST_F(SysToolBarTest, RowsGrowUpAndLeftFromTheCornerAndOverflowBehindTheArrow) {
  ASSERT_NE(bar, nullptr);
  // The shipped layout: 99 pixels wide, two rows, 24-pixel icons with 5-pixel margins.
  ASSERT_EQ(Layout("MUF_SYS_RES_TOOLBAR_MAXWIDTH"), 99);
  ASSERT_EQ(Layout("MUF_Visible_SysToolButton_RowNum"), 2);
  const int32_t s = w + m;  // one icon's step
  struct Case {
    int32_t icons;
    int16_t visible;
    int32_t width, rows;
    bool arrow;
    std::vector<std::pair<int32_t, int32_t>> places;
  };
  const std::vector<Case> cases = {
      {0, -1, w + 1, 0, false, {}},
      {2, 2, 2 * s, 1, false, {{s, 0}, {0, 0}}},
      {6, 6, 3 * s, 2, false, {{2 * s, row}, {s, row}, {0, row}, {2 * s, 0}, {s, 0}, {0, 0}}},
      // The top row makes room for the arrow at its left end.
      {7, 5, 3 * s, 2, true, {{2 * s, row}, {s, row}, {0, row}, {2 * s, 0}, {s, 0}, {-1, -1}, {-1, -1}}},
  };
  bar->Relayout();
  for (const Case& k : cases) {
    Add(k.icons - static_cast<int32_t>(bar->Buttons().size()));
    EXPECT_EQ(bar->GetVisibleCount(), k.visible) << k.icons;
    EXPECT_EQ(bar->GetWidth(), k.width) << k.icons;
    EXPECT_EQ(bar->GetHeight(), k.rows * row) << k.icons;
    EXPECT_EQ(bar->GetX() + (k.icons ? bar->GetWidth() : 0), anchorX) << k.icons;
    EXPECT_EQ(bar->GetY() + bar->GetHeight(), anchorY) << k.icons;
    EXPECT_EQ(bar->GetExpandButton() != nullptr, k.arrow) << k.icons;
    EXPECT_EQ(Places(), k.places) << k.icons;
  }
  EXPECT_EQ(bar->GetExpandButton()->GetX() - bar->GetX(), 0);
  EXPECT_EQ(bar->GetExpandButton()->GetY(), bar->GetY());
  EXPECT_EQ(m_sender.SendMail(24, SYSBAR_ASK_Y, 0, 0), bar->GetY());

  // Removing icons brings the hidden ones back and the arrow goes.
  m_sender.SendMail(24, TOOLBAR_REMOVE_KEY, 0, 0x5A01);  // function buttons go by their function
  m_sender.SendMail(24, TOOLBAR_REMOVE_KEY, 0, 0x5A02);
  Settle();
  EXPECT_EQ(bar->GetVisibleCount(), 5);
  EXPECT_EQ(bar->GetExpandButton(), nullptr);
}

TEST_F(SysToolBarTest, TheArrowOpensThePopupAboveTheBarAndAnyPressClosesIt) {
  ASSERT_NE(bar, nullptr);
  Add(7);
  ClickExpand();
  HSysPopupToolBar* popup = bar->GetPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->GetParent(), bar->GetParent());
  EXPECT_EQ(popup->GetWidth(), bar->GetWidth());
  EXPECT_EQ(popup->GetY() + popup->GetHeight(), bar->GetY() - 1);
  EXPECT_EQ(bar->GetExpandButton()->GetPictureName(), std::string("Retract_SysToolBar"));
  // The overflow, one icon per menu row, from the first hidden one on.
  const int32_t step = Layout("MUF_MENU_ITEM_HEIGHT") + m;
  EXPECT_EQ(popup->GetHeight(), 2 * step);
  for (size_t i = 5; i < 7; ++i) {
    EXPECT_EQ(bar->Buttons()[i]->GetParent(), popup) << i;
    EXPECT_EQ(bar->Buttons()[i]->GetY() - popup->GetY(), static_cast<int32_t>(i - 5) * step) << i;
  }

  // A new icon while open: the bar lays out again and the popup reopens with it.
  Add(1);
  ASSERT_NE(bar->GetPopup(), nullptr);
  EXPECT_EQ(bar->Buttons()[7]->GetParent(), bar->GetPopup());
  EXPECT_EQ(bar->GetPopup()->GetHeight(), 3 * step);

  // A press far from it closes it and the borrowed icons go home hidden.
  Click(20, 20);
  Settle();
  EXPECT_EQ(bar->GetPopup(), nullptr);
  for (size_t i = 5; i < 8; ++i) {
    EXPECT_EQ(bar->Buttons()[i]->GetParent(), bar) << i;
    EXPECT_FALSE(bar->Buttons()[i]->IsShown()) << i;
  }
  EXPECT_EQ(bar->GetExpandButton()->GetPictureName(), std::string("Expand_SysToolBar"));
  ClickExpand();
  ClickExpand();  // the arrow again closes it
  EXPECT_EQ(bar->GetPopup(), nullptr);
}

TEST_F(SysToolBarTest, AHiddenIconIsBroughtForwardUntilItShows) {
  ASSERT_NE(bar, nullptr);
  Add(8);
  const auto order = [&] {
    std::vector<int32_t> ids;
    for (HToolButton* b : bar->Buttons()) ids.push_back(b->GetObjectId() - 0x7A00);
    return ids;
  };
  m_sender.SendMail(24, SYSBAR_BRING_INTO_VIEW, 0, 0x5A02);  // shown already: stays
  m_sender.SendMail(24, SYSBAR_BRING_INTO_VIEW, 0, 0x5AFF);  // no such icon
  m_sender.SendMail(24, SYSBAR_BRING_INTO_VIEW, 0, -10);
  EXPECT_EQ(order(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  m_sender.SendMail(24, SYSBAR_BRING_INTO_VIEW, 0, 0x5A08);
  EXPECT_EQ(order(), (std::vector<int32_t>{1, 2, 3, 4, 8, 5, 6, 7}));
  EXPECT_TRUE(bar->Buttons()[4]->IsShown());
}

// An icon of a resting state (a disc that merely sits in the drive) stays
// behind the icons that come after it, so that a full bar hides it and not
// them; a job brings it forward like any other.
TEST_F(SysToolBarTest, AnIconThatYieldsItsPlaceStaysBehindTheLaterIcons) {
  ASSERT_NE(bar, nullptr);
  HFuncToolButtonSpec resting(0x5A01, "DiscExist", nullptr, "tip", 0x7A01);
  resting.place = HSysIconPlace::kResting;
  m_sender.SendMail(24, TOOLBAR_ADD_SPEC, 0, reinterpret_cast<intptr_t>(&resting));
  Add(6);
  std::vector<int32_t> ids;
  for (HToolButton* b : bar->Buttons()) ids.push_back(b->GetObjectId() - 0x7A00);
  EXPECT_EQ(ids, (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 1}));
  EXPECT_FALSE(bar->Buttons().back()->IsShown()) << "behind the arrow";
  for (size_t i = 0; i < 5; ++i) EXPECT_TRUE(bar->Buttons()[i]->IsShown()) << i;
  ClickExpand();
  ASSERT_NE(bar->GetPopup(), nullptr);
  EXPECT_EQ(bar->Buttons().back()->GetParent(), bar->GetPopup());
  ClickExpand();
  m_sender.SendMail(24, SYSBAR_BRING_INTO_VIEW, 0, 0x5A01);
  EXPECT_TRUE(bar->Buttons()[4]->IsShown());
  EXPECT_EQ(bar->Buttons()[4]->GetObjectId(), 0x7A01);
}

// The icons the user must see at a glance (the charge, a stick that is in)
// keep their places in a full bar, as many of them as there are: the resting
// icon goes behind the arrow first, then the last of the ordinary ones, and
// the kept ones move up into the places those leave.
TEST_F(SysToolBarTest, TheKeptIconsStayInTheFullRowAndTheRestingOneGoesFirst) {
  ASSERT_NE(bar, nullptr);
  Add(4);
  HFuncToolButtonSpec usb(0x5A05, "usb", nullptr, "tip", 0x7A05);
  HFuncToolButtonSpec battery(0x5A06, "Battery_100", nullptr, "tip", 0x7A06);
  usb.place = battery.place = HSysIconPlace::kKept;
  HFuncToolButtonSpec resting(0x5A07, "DiscExist", nullptr, "tip", 0x7A07);
  resting.place = HSysIconPlace::kResting;
  for (const HFuncToolButtonSpec* spec : {&resting, &usb, &battery})
    m_sender.SendMail(24, TOOLBAR_ADD_SPEC, 0, reinterpret_cast<intptr_t>(spec));
  Settle();
  std::vector<int32_t> ids;
  for (HToolButton* b : bar->Buttons()) ids.push_back(b->GetObjectId() - 0x7A00);
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));
  const int32_t s = w + m;
  EXPECT_EQ(Places(), (std::vector<std::pair<int32_t, int32_t>>{
                          {2 * s, row}, {s, row}, {0, row}, {-1, -1}, {2 * s, 0}, {s, 0}, {-1, -1}}));
  ASSERT_NE(bar->GetExpandButton(), nullptr);
  ClickExpand();
  ASSERT_NE(bar->GetPopup(), nullptr);
  const int32_t step = Layout("MUF_MENU_ITEM_HEIGHT") + m;
  EXPECT_EQ(bar->GetPopup()->GetHeight(), 2 * step);
  for (size_t i : {3, 6}) EXPECT_EQ(bar->Buttons()[i]->GetParent(), bar->GetPopup()) << i;
  EXPECT_EQ(bar->Buttons()[6]->GetY() - bar->Buttons()[3]->GetY(), step);
  for (size_t i : {4, 5}) {
    EXPECT_TRUE(bar->Buttons()[i]->IsShown()) << i;
    EXPECT_EQ(bar->Buttons()[i]->GetParent(), bar) << i;
  }
}

}  // namespace
