// One-line label rows: one click mail per press on the row, the on/off row
// reporting its state without changing it, the style table and where the
// label and the value go.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "WidgetHarness.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/simulator/HUIManager.h"
#include "zivudid/framework/widgets/HItem.h"

namespace {

class ItemTest : public WidgetHarness {
 protected:
  ItemTest() : parent(new NoticeRecorder(SystemLayer(), 0, 0, 400, 200)) { parent->Show(); }
  // The click mails the rows posted, leaving out the pointer's comings and
  // goings that the widget reports.
  std::vector<int32_t> Clicks() const {
    std::vector<int32_t> c;
    for (const Notice& n : parent->notices)
      if (n.code >= ITEM_MAIL_LEFT_CLICK && n.code <= ITEM_MAIL_CLICK_ON && n.posted) c.push_back(n.code);
    return c;
  }
  NoticeRecorder* parent;
};

TEST_F(ItemTest, EachPressOnTheRowPostsOneClickMailAndAReleaseAloneNone) {
  auto* plain = new HTxtItem(parent, 1, 10, 10, 200, 24, "Depth", nullptr, 1);
  auto* onOff = new HBoolStringItem(parent, 2, 10, 50, 200, 24, "Freeze", nullptr, 1, "yes", "no", false);
  plain->Show();
  onOff->Show();
  struct Case {
    HItem* item;
    int32_t down, up;
    std::vector<int32_t> codes;
  } const cases[] = {
      {plain, INPUT_MAIL_LEFT_BUTTON, GM_LBUTTON_UP, {ITEM_MAIL_LEFT_CLICK}},
      {plain, INPUT_MAIL_RIGHT_BUTTON, GM_RBUTTON_UP, {ITEM_MAIL_RIGHT_CLICK}},
      {onOff, INPUT_MAIL_LEFT_BUTTON, GM_LBUTTON_UP, {ITEM_MAIL_CLICK_OFF}},
      {onOff, INPUT_MAIL_RIGHT_BUTTON, GM_RBUTTON_UP, {ITEM_MAIL_CLICK_OFF}},
  };
  for (const Case& c : cases) {
    parent->notices.clear();
    MovePointer(c.item->GetX() + 20, c.item->GetY() + 5);
    PressButton(c.down, c.up);
    App()->PostMail(MOUSE_MANAGER_ID, c.up, 0, 0);  // a release without a press
    Settle();
    EXPECT_EQ(Clicks(), c.codes) << c.item->GetText() << " " << c.down;
  }
  // The parent decides; the row then reports its new state.
  EXPECT_FALSE(onOff->GetState());
  onOff->SetState(true);
  EXPECT_STREQ(onOff->GetValueText(), "yes");
  parent->notices.clear();
  MovePointer(onOff->GetX() + 20, onOff->GetY() + 5);
  PressButton(INPUT_MAIL_LEFT_BUTTON, GM_LBUTTON_UP);
  EXPECT_EQ(Clicks(), std::vector<int32_t>{ITEM_MAIL_CLICK_ON});
  EXPECT_TRUE(onOff->GetState());
}

TEST_F(ItemTest, TheStyleGivesTheColoursAndBorderAndTheValueSitsAtTheRightEdge) {
  struct Case {
    int32_t style;
    uint32_t own, text, back;
    int32_t borderWidth;
  } const cases[] = {{1, 0xC8C8C8, 0x1E1E1E, 0x828282, 0}, {2, 0x1E1E1E, 0xB4B4B4, 0x1E1E1E, 1},
                     {7, 0xC8C8C8, 0x1E1E1E, 0x828282, 1}};
  for (const Case& c : cases) {
    std::unique_ptr<HItem> item(new HItem(parent, 3, 10, 10, 100, 20, "Gain", "ignored", c.style));
    EXPECT_EQ(item->GetOwnColour(), c.own) << c.style;
    EXPECT_EQ(item->GetOwnTextColor(), c.text) << c.style;
    EXPECT_EQ(item->GetOwnBackColor(), c.back) << c.style;
    EXPECT_EQ(item->GetBorderWidth(), c.borderWidth) << c.style;
    EXPECT_EQ(item->GetKind(), 28);
    EXPECT_EQ(item->GetValueText(), nullptr);
    EXPECT_EQ(item->GetValueX(0), item->GetX() + 100 - 1);
    EXPECT_EQ(item->GetValueX(30), item->GetX() + 100 - 31);
    int32_t x = 0, y = 0;
    item->GetTextOrigin(x, y, "Gain");
    EXPECT_EQ(x, item->GetX() + c.borderWidth + 2);
  }
  HBoolStringItem left(parent, 4, 10, 10, 100, 20, "Mode", nullptr, 1, nullptr, "off", true);
  EXPECT_EQ(left.GetValueX(30), left.GetX() + 2);
  left.SetState(true);  // a missing text counts as empty
  EXPECT_EQ(left.GetValueText(), nullptr);
  HBoolItem translated(parent, 5, 10, 10, 100, 20, "Live", nullptr, 1);
  EXPECT_STREQ(translated.GetValueText(), "Off");
  EXPECT_STREQ(translated.GetClassName(), "HTxtItem");
  // A screen asking the UI manager for kind 28 gets a plain row.
  std::unique_ptr<HWidget> made(HUIManager::Instance().CreateWidget(28, 0, parent, 6, 0, 0, 50, 20, nullptr));
  ASSERT_NE(dynamic_cast<HItem*>(made.get()), nullptr);
}

}  // namespace
