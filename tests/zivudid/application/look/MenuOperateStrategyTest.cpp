// Menu item strategies against a small stand-in item: the select key runs or
// toggles only where the menu and the item allow it and is consumed either
// way; the encoder edits only while editing; editing ends when the item
// stops being current or is hidden.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/application/look/HMenuOperateStrategy.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/widgets/HMenuOperate.h"

namespace {

// The menu resource manager: answers whether items may act now.
class ResourceManager : public HObject {
 public:
  explicit ResourceManager(HObject* parent) : HObject(parent, kMenuManagerId) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == MENU_MAIL_QUERY_OPERABLE) r.result = answer;
  }
  intptr_t answer = 1;
};

// A menu item that hands its mails to its strategy and notes what it is told.
class FakeItem : public HObject, public HMenuOperateItem {
 public:
  FakeItem(HObject* parent, HMenuOperateStrategy* strategy) : HObject(parent, HObject::AutoId{}), m_strategy(strategy) {}
  void OnMail(HMessage& r) override { m_strategy->OnItemMail(r, this); }
  HObject* GetItemObject() override { return this; }
  bool IsItemActive() const override { return active; }
  bool IsEditing() const override { return editing; }
  void Execute(int32_t) override { log.push_back("execute"); }
  bool IsOperable() override { return operable; }
  void ToggleEdit() override {
    editing = !editing;
    log.push_back(editing ? "edit" : "done");
  }
  void ApplyCount(int32_t count) override { log.push_back("count " + std::to_string(count)); }
  void SetActive(bool on) {
    active = on;
    m_strategy->OnItemActiveChanged(this);
  }

  bool active = false, editing = false, operable = true;
  std::vector<std::string> log;

 private:
  HMenuOperateStrategy* m_strategy;
};

// A later subscriber that sees the select key only when no item consumed it.
class Listener : public HObject {
 public:
  explicit Listener(HObject* parent) : HObject(parent, HObject::AutoId{}) { SubscribeMail(INPUT_MAIL_SELECT, ANY_SENDER); }
  void OnMail(HMessage& r) override {
    if (r.mailId == INPUT_MAIL_SELECT) ++seen;
  }
  int seen = 0;
};

using Log = std::vector<std::string>;

TEST(MenuOperateStrategy, TheSelectKeyRunsTheCurrentCommandItemWhenAllowed) {
  HObject root;
  ResourceManager manager(&root);
  Listener listener(&root);
  FakeItem item(&root, GetMenuItemOperateStrategy());
  item.SetActive(true);
  root.PublishMail(INPUT_MAIL_SELECT, 0, 0);
  EXPECT_EQ(item.log, Log{"execute"});
  EXPECT_EQ(listener.seen, 0);  // consumed by the item

  // Not allowed by the menu, or by the item: nothing runs and the key goes on.
  manager.answer = 0;
  root.PublishMail(INPUT_MAIL_SELECT, 0, 0);
  manager.answer = 1;
  item.operable = false;
  root.PublishMail(INPUT_MAIL_SELECT, 0, 0);
  EXPECT_EQ(item.log, Log{"execute"});
  EXPECT_EQ(listener.seen, 2);

  // No longer current: no longer listening.
  item.operable = true;
  item.SetActive(false);
  root.PublishMail(INPUT_MAIL_SELECT, 0, 0);
  EXPECT_EQ(item.log, Log{"execute"});
  HMessage other(nullptr, 0, 59, 0, 0);
  EXPECT_FALSE(GetMenuItemOperateStrategy()->OnItemMail(other, &item));
}

TEST(MenuOperateStrategy, ValueItemsToggleEditingAndTakeEncoderStepsOnlyWhileEditing) {
  HObject root;
  ResourceManager manager(&root);
  FakeItem item(&root, GetParamMenuItemOperateStrategy());
  HMenuOperateStrategy* strategy = GetParamMenuItemOperateStrategy();
  item.SetActive(true);

  HMessage step(nullptr, 0, INPUT_MAIL_KNOB_STEP, 1, 2);
  EXPECT_TRUE(strategy->OnItemBroadcast(step, &item));  // consumed, not applied
  EXPECT_TRUE(item.log.empty());

  root.PublishMail(INPUT_MAIL_SELECT, 0, 0);
  ASSERT_TRUE(item.editing);
  EXPECT_TRUE(strategy->OnItemBroadcast(step, &item));
  HMessage back(nullptr, 0, INPUT_MAIL_KNOB_STEP, MENU_ENCODER_REVERSE, 2);
  EXPECT_TRUE(strategy->OnItemBroadcast(back, &item));
  EXPECT_EQ(item.log, (Log{"edit", "count 2", "count -2"}));

  // Losing the current place ends editing and the select key.
  item.SetActive(false);
  EXPECT_FALSE(item.editing);
  root.PublishMail(INPUT_MAIL_SELECT, 0, 0);
  EXPECT_EQ(item.log.back(), "done");
  EXPECT_EQ(item.log.size(), 4u);

  // Hidden or deactivated while editing ends editing too; otherwise nothing.
  item.SetActive(true);
  root.PublishMail(INPUT_MAIL_SELECT, 0, 0);
  strategy->OnItemShown(&item, false);
  EXPECT_FALSE(item.editing);
  strategy->OnItemDeactivate(&item);
  strategy->OnItemShown(&item, true);
  EXPECT_EQ(item.log, (Log{"edit", "count 2", "count -2", "done", "edit", "done"}));
}

TEST(MenuOperateStrategy, TheSlotsHoldTheProcessWideStrategies) {
  InstallMenuOperateStrategies();
  EXPECT_EQ(g_menuCmdItemStrategy, GetMenuItemOperateStrategy());
  EXPECT_EQ(g_menuItemStrategy, GetMenuItemOperateStrategy());
  EXPECT_EQ(g_menuParamItemStrategy, GetParamMenuItemOperateStrategy());
  EXPECT_EQ(g_menuOnOffItemStrategy, GetParamMenuItemOperateStrategy());
  HMenuOperateStrategy neutral;
  HMessage mail(nullptr, 0, INPUT_MAIL_SELECT, 0, 0);
  EXPECT_FALSE(neutral.OnItemMail(mail, nullptr));
  EXPECT_FALSE(neutral.OnItemBroadcast(mail, nullptr));
}

}  // namespace
