// The touch-pad buttons on the headless desktop: their draw states, the
// press acknowledgement, command buttons reaching their function through the
// UI centre, and the item-state mails.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/widgets/HTouchPadButton.h"

namespace {

// Records the mails an object id receives, in order of arrival.
class MailSink : public HObject {
 public:
  MailSink(HObject* parent, int32_t id, std::vector<std::string>* log) : HObject(parent, id), m_log(log) {}
  void OnMail(HMessage& r) override { m_log->push_back("mail " + std::to_string(r.mailId)); }

 private:
  std::vector<std::string>* m_log;
};

// A parent that logs the clicks of its children into the same log.
class ClickLog : public NoticeRecorder {
 public:
  ClickLog(HObject* parent, std::vector<std::string>* log) : NoticeRecorder(parent, 20, 20, 600, 400), m_log(log) {}
  void OnChildMail(HChildMessage& r) override {
    if (r.mailId == 4) m_log->push_back("clicked");
    NoticeRecorder::OnChildMail(r);
  }

 private:
  std::vector<std::string>* m_log;
};

class TouchPadTest : public WidgetHarness {
 protected:
  TouchPadTest() : parent(new ClickLog(Screen(), &log)), feedback(App(), TOUCHPAD_FEEDBACK_ID, &log) {
    HFuncItem item;
    item.Set(0x7C01, 6, 0, 701, 0x5123, 0, 0, 0, "Freeze", 0, "", 0);
    GetFuncItemCatalog().AddItem(item);
    receiver = new MailSink(App(), 701, &log);
  }
  ~TouchPadTest() override {
    GetFuncItemCatalog().RemoveItem(0x7C01);
    delete receiver;
    delete parent;
  }
  void Show(HWidget* w) {
    parent->Show();
    w->Show();
    Settle();
    log.clear();
  }
  void ClickOn(HWidget* w) {
    Click(w->GetX() + w->GetWidth() / 2, w->GetY() + w->GetHeight() / 2);
    Settle();
  }

  std::vector<std::string> log;
  ClickLog* parent;
  MailSink feedback;
  MailSink* receiver;
};

TEST_F(TouchPadTest, DrawStatesTestDisabledPressedHighlightedFloatingInThatOrder) {
  auto* b = new HTouchPadButton(parent, 0x7C10, 10, 10, 146, 76);
  EXPECT_EQ(b->GetKind(), 82);
  Show(b);
  struct Case {
    bool disabled, pressed, highlighted, floating;
    int32_t state;
  };
  const Case cases[] = {
      {false, false, false, false, 0}, {false, false, false, true, 2}, {false, false, true, true, 7},
      {false, true, true, false, 3},   {true, false, true, false, 1},  {true, true, true, true, 1},
  };
  for (const Case& k : cases) {
    b->SetEnabled(true);
    MovePointer(500, 300);
    Settle();
    if (k.pressed) {
      MovePointer(b->GetX() + 5, b->GetY() + 5);
      LeftDown();
      Settle();
    }
    b->SetEnabled(!k.disabled);
    b->SetHighlighted(k.highlighted);
    b->SetHighlight(k.floating);
    EXPECT_EQ(b->GetDrawState(), k.state) << k.disabled << k.pressed << k.highlighted << k.floating;
    if (k.pressed) {
      LeftUp();
      Settle();
    }
  }
}

TEST_F(TouchPadTest, ACommandAcknowledgesThePressAndReachesItsFunction) {
  auto* b = new HCmdTouchPadButton(0x7C01, parent, 10, 10);
  EXPECT_EQ(b->GetKind(), 84);
  EXPECT_EQ(b->GetWidth(), TOUCHPAD_BUTTON_WIDTH);
  EXPECT_STREQ(b->GetText(), "Freeze");  // from the catalogue
  EXPECT_TRUE(b->IsHighlighted());        // its item is not off
  Show(b);
  ClickOn(b);
  // The acknowledgement at the press; the function's mail through the UI
  // centre's queue, the click through the parent's.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "mail 22550");
  EXPECT_NE(std::find(log.begin(), log.end(), "mail 20771"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "clicked"), log.end());

  // A release that did not begin on the button posts nothing.
  log.clear();
  MovePointer(500, 300);
  LeftDown();
  MovePointer(b->GetX() + 5, b->GetY() + 5);
  LeftUp();
  Settle();
  EXPECT_EQ(log, std::vector<std::string>{});

  // Disabled, it neither acknowledges nor posts.
  b->SetEnabled(false);
  ClickOn(b);
  EXPECT_EQ(log, std::vector<std::string>{});
}

TEST_F(TouchPadTest, ItemStateMailsEnableAndHighlightTheMatchingButton) {
  auto* b = new HCmdTouchPadButton(0x7C01, parent, 10, 10);
  HObject center(nullptr, 0x7C02);
  // Two records for the button: the first that changes anything wins.
  HFuncItemState states[] = {{0x7C09, 0}, {0x7C01, 1}, {0x7C01, 0}, {0x7C01, 1}};
  center.PublishMail(UI_MAIL_ITEM_STATES, 4, reinterpret_cast<intptr_t>(states));
  EXPECT_TRUE(b->IsDisabled());
  center.PublishMail(UI_MAIL_ITEM_STATES, 4, reinterpret_cast<intptr_t>(states));
  EXPECT_FALSE(b->IsDisabled());

  int32_t ids[] = {0x7C09, 0x7C01};
  center.PublishMail(UI_MAIL_OFF_STATES, 0x0102, reinterpret_cast<intptr_t>(ids));  // only later: unchanged
  EXPECT_TRUE(b->IsHighlighted());
  center.PublishMail(UI_MAIL_OFF_STATES, 0x0101, reinterpret_cast<intptr_t>(ids + 1));
  EXPECT_FALSE(b->IsHighlighted());
  center.PublishMail(UI_MAIL_OFF_STATES, 0x0001, reinterpret_cast<intptr_t>(ids + 1));
  EXPECT_TRUE(b->IsHighlighted());

  // Flags off and disabled: shown disabled and not highlighted; an unknown id changes nothing.
  GetFuncItemCatalog().SetItemFlags(0x7C01, 1 | 2, true);
  b->RefreshItem();
  EXPECT_TRUE(b->IsDisabled());
  EXPECT_FALSE(b->IsHighlighted());
  b->SetFuncId(0x7CFF);
  b->SetText("kept");
  b->RefreshItem();
  EXPECT_STREQ(b->GetText(), "kept");
}

TEST_F(TouchPadTest, PagingAndFillerButtonsKeepTheirHeights) {
  auto* next = new HNextTouchPadButton(parent, TOUCHPAD_NEXT_ID, 10, 10, 146, 99);
  auto* filler = new HNullBottomButton(parent, 0x7C11, 200, 10, 140, 99);
  EXPECT_EQ(next->GetHeight(), TOUCHPAD_PAGING_HEIGHT);
  EXPECT_EQ(filler->GetHeight(), TOUCHPAD_BOTTOM_HEIGHT);
  EXPECT_EQ(next->GetKind(), 90);
  EXPECT_EQ(filler->GetKind(), 99);
  SetupNextButton(next);
  EXPECT_STREQ(next->GetText(), "Next");
  std::string picture;
  next->GetSkinBitmapName(picture);
  EXPECT_EQ(picture, "TouchPadNextButton_Normal");
  Show(filler);
  ClickOn(filler);  // a filler is pressed without acknowledgement
  EXPECT_EQ(log, std::vector<std::string>{"clicked"});
}

}  // namespace
