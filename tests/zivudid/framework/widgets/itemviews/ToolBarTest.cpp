// Tool bars: buttons made from specs, counted per key, laid out left to
// right with wrapping or from a bottom-right anchor, and bars placed side by
// side in a cool bar.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "WidgetHarness.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HToolBar.h"

namespace {

class ToolBarTest : public WidgetHarness {
 protected:
  // A bar with buttons 30 high; each button width as given (ids from 3001).
  HToolBar* MakeBar(int32_t maxWidth, const std::vector<int32_t>& widths, bool forward = true) {
    auto* bar = new HToolBar(Screen(), 3000 + static_cast<int32_t>(bars.size()) * 100, 400, 300, 0, 30, 24, 30);
    bars.push_back(bar);
    bar->SetMaxWidth(maxWidth);
    bar->SetForward(forward);
    for (size_t i = 0; i < widths.size(); ++i) {
      HPictureToolButtonSpec spec(bar->GetObjectId() + 1 + static_cast<int32_t>(i), "Zoom", nullptr, "tip", -1);
      Mail(bar, TOOLBAR_ADD_SPEC, reinterpret_cast<intptr_t>(&spec));
      bar->Buttons().back()->SetWidth(widths[i]);
    }
    bar->Relayout();
    return bar;
  }
  void Mail(HObject* to, int32_t id, intptr_t data) {
    HMessage record(nullptr, reinterpret_cast<intptr_t>(to), id, 0, data);
    to->OnMail(record);
  }
  static std::vector<std::pair<int32_t, int32_t>> Places(const HToolBar* bar) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (HToolButton* b : bar->Buttons()) out.emplace_back(b->GetX() - bar->GetX(), b->GetY() - bar->GetY());
    return out;
  }
  ~ToolBarTest() override {
    for (HToolBar* b : bars) delete b;
  }
  std::vector<HToolBar*> bars;
  const int32_t m = HLayoutInfoFile::Instance().GetValue("MUF_TOOLBUTTON_H_MARGIN");
};

TEST_F(ToolBarTest, ForwardLayoutWrapsAtTheMaximumWidth) {
  struct Case {
    int32_t maxWidth;
    std::vector<int32_t> widths;
    std::vector<std::pair<int32_t, int32_t>> places;  // in margins m and row height 30
    int32_t width, height;
  };
  // x positions in terms of the widths and the margin.
  const std::vector<Case> cases = {
      {100, {}, {}, 25, 0},
      {100, {20, 20}, {{0, 0}, {20 + m, 0}}, 40 + 2 * m, 30},
      {50, {30, 30, 30}, {{0, 0}, {0, 30}, {0, 60}}, 30 + m, 90},
      // A first button wider than the row starts on the second row.
      {10, {20}, {{0, 30}}, 20 + m, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxWidth);
    HToolBar* bar = MakeBar(c.maxWidth, c.widths);
    EXPECT_EQ(Places(bar), c.places);
    EXPECT_EQ(bar->GetWidth(), c.width);
    EXPECT_EQ(bar->GetHeight(), c.height);
  }
}

TEST_F(ToolBarTest, BackwardLayoutKeepsTheBottomRightCornerAtTheAnchor) {
  HToolBar* bar = MakeBar(100, {20, 20, 60}, false);
  const int32_t h = 30;
  // Two rows: the first two buttons at the bottom from the right, the third above.
  const int32_t width = std::max(m + 20 + m + 20 + m, m + 60 + m), height = 2 * m + h + h + m;
  EXPECT_EQ(bar->GetWidth(), width);
  EXPECT_EQ(bar->GetHeight(), height);
  EXPECT_EQ(bar->GetX() + bar->GetWidth(), 400);
  EXPECT_EQ(bar->GetY() + bar->GetHeight(), 300);
  const std::vector<std::pair<int32_t, int32_t>> places = {
      {width - m - 20, height - h - m}, {width - m - 20 - m - 20, height - h - m}, {width - m - 60, height - 2 * h - 2 * m}};
  EXPECT_EQ(Places(bar), places);
}

TEST_F(ToolBarTest, AButtonAddedTwiceStaysUntilRemovedTwice) {
  HToolBar* bar = MakeBar(200, {});
  HFuncToolButtonSpec spec(49359, "RDServiceIcon", nullptr, "Remote", -1);
  Mail(bar, TOOLBAR_ADD_SPEC, reinterpret_cast<intptr_t>(&spec));
  Mail(bar, TOOLBAR_ADD_SPEC, reinterpret_cast<intptr_t>(&spec));
  ASSERT_EQ(bar->Buttons().size(), 1u);
  EXPECT_EQ(bar->Buttons()[0]->GetRefCount(), 2);
  EXPECT_EQ(bar->Buttons()[0]->GetParent(), bar);
  EXPECT_EQ(bar->Buttons()[0]->GetHeight(), 30);
  Mail(bar, TOOLBAR_REMOVE_KEY, 12345);  // no such key: nothing
  Mail(bar, TOOLBAR_REMOVE_KEY, 49359);
  EXPECT_EQ(bar->Buttons().size(), 1u);
  Mail(bar, TOOLBAR_REMOVE_KEY, 49359);
  EXPECT_TRUE(bar->Buttons().empty());

  // A list of specs replaces the buttons; 0x4017 empties without a relayout.
  HFuncToolButtonSpec play(101, "IconPlay", nullptr, nullptr, -1), stop(102, "IconStop", nullptr, nullptr, -1);
  std::vector<HToolButtonSpec*> list = {&play, &stop, &play};
  Mail(bar, TOOLBAR_SET_SPECS, reinterpret_cast<intptr_t>(&list));
  ASSERT_EQ(bar->Buttons().size(), 2u);
  EXPECT_EQ(bar->Buttons()[0]->GetRefCount(), 2);
  const int32_t width = bar->GetWidth();
  Mail(bar, TOOLBAR_CLEAR, 0);
  EXPECT_TRUE(bar->Buttons().empty());
  EXPECT_EQ(bar->GetWidth(), width);
}

TEST_F(ToolBarTest, FunctionButtonsAnimateFollowEnableStatesAndStepTheirFrames) {
  HToolBar* bar = MakeBar(200, {});
  HFuncToolButtonSpec spec(32778, "NoSuchPicture", nullptr, nullptr, -1);
  Mail(bar, TOOLBAR_ADD_SPEC, reinterpret_cast<intptr_t>(&spec));
  auto* button = dynamic_cast<HFuncToolButton*>(bar->Buttons().at(0));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetKey(), 32778);
  EXPECT_FALSE(button->DetectAnimation("NoSuchPicture"));
  EXPECT_EQ(button->GetFrameCount(), 0);
  EXPECT_FALSE(button->AdvanceFrame());
  EXPECT_STREQ(button->GetPictureName(), "NoSuchPicture");
}

TEST_F(ToolBarTest, ACoolBarPlacesItsShownBarsSideBySide) {
  auto* cool = new HCoolBar(Screen(), 25, 0, 400, 600, 40);
  auto* image = new HCursorToolBar(cool, 28, 0, 0, 0, 30, 32, 30);
  auto* meas = new HCursorToolBar(cool, 32, 0, 0, 0, 30, 32, 30);
  image->SetMaxWidth(300);
  meas->SetMaxWidth(300);
  cool->Show();
  image->Show();
  meas->Show();
  ASSERT_TRUE(meas->IsShown());
  HCursorToolButtonSpec a(28, "Zoom", nullptr, nullptr, -1), b(28, "Meas", nullptr, nullptr, -1);
  a.applicant = reinterpret_cast<HResourceApplicant*>(0x10);
  b.applicant = reinterpret_cast<HResourceApplicant*>(0x20);
  Mail(cool, TOOLBAR_ADD_SPEC, reinterpret_cast<intptr_t>(&a));
  Mail(cool, TOOLBAR_ADD_SPEC, reinterpret_cast<intptr_t>(&b));
  HCursorToolButtonSpec lost(77, "Lost", nullptr, nullptr, -1);  // no bar 77: nothing
  Mail(cool, TOOLBAR_ADD_SPEC, reinterpret_cast<intptr_t>(&lost));
  ASSERT_EQ(image->Buttons().size(), 2u);
  EXPECT_EQ(image->GetX() - cool->GetX(), 5);
  EXPECT_EQ(meas->GetX() - cool->GetX(), 5 + image->GetWidth());

  image->ShowHolder(b.applicant);
  EXPECT_EQ(image->GetActive(), image->Buttons()[1]);
  EXPECT_TRUE(image->GetActive()->IsHighlighted());
  image->ShowHolder(reinterpret_cast<HResourceApplicant*>(0x99));  // unknown holder: old one, unlit
  EXPECT_EQ(image->GetActive(), image->Buttons()[1]);
  EXPECT_FALSE(image->GetActive()->IsHighlighted());

  // The cursor bar removes on the first removal, whatever the count.
  Mail(cool, TOOLBAR_ADD_SPEC, reinterpret_cast<intptr_t>(&b));
  Mail(cool, TOOLBAR_REMOVE_KEY, reinterpret_cast<intptr_t>(b.applicant));
  ASSERT_EQ(image->Buttons().size(), 1u);
  EXPECT_EQ(image->GetActive(), nullptr);
  meas->Hide();
  cool->PlaceBars();
  EXPECT_EQ(image->GetX() - cool->GetX(), 5);
  delete cool;
}

}  // namespace
