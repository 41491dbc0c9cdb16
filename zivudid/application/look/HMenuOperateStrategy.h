#pragma once
// How a menu item reacts to the select key and the encoder is the
// application's choice: items hand their mails to an exchangeable strategy,
// which works only through what the item offers below, so the menu framework
// stays generic.
#include <cstdint>

#include "src/kernel/HMail.h"

class HObject;

// What a menu item offers its strategy.
class HMenuOperateItem {
 public:
  virtual ~HMenuOperateItem() = default;
  // The item as a mail object (subscriptions and sends go through it).
  virtual HObject* GetItemObject() = 0;
  virtual bool IsItemActive() const = 0;
  // Value items: true while the encoder edits the value.
  virtual bool IsEditing() const { return false; }
  // Runs the item's function and tells the menu it was chosen.
  virtual void Execute(intptr_t data) = 0;
  virtual bool IsOperable() = 0;
  virtual void ToggleEdit() {}
  virtual void ApplyCount(int32_t count) { (void)count; }
};

// Mails the strategies act on.
constexpr int32_t MENU_MAIL_SELECT = 58;
constexpr int32_t MENU_MAIL_QUERY_OPERABLE = 38;
constexpr int32_t MENU_RESOURCE_MANAGER_ID = 16;
constexpr int32_t MENU_MAIL_ENCODER_STEP = 16398;
constexpr uint16_t MENU_ENCODER_REVERSE = 3;

class HMenuOperateStrategy {
 public:
  virtual ~HMenuOperateStrategy() = default;
  virtual bool OnItemMail(HMessage& mail, HMenuOperateItem* item);
  virtual bool OnItemBroadcast(HMessage& mail, HMenuOperateItem* item);
  virtual bool OnItemChildMail(HMessage& mail, HMenuOperateItem* item);
  virtual bool OnItemChildNotify(HMessage& mail, HMenuOperateItem* item);
  virtual void OnItemActiveChanged(HMenuOperateItem* item) { (void)item; }
  virtual void OnItemShown(HMenuOperateItem* item, bool shown) { (void)item, (void)shown; }
  virtual void OnItemEvent(HMenuOperateItem* item) { (void)item; }
  virtual void OnItemDeactivate(HMenuOperateItem* item) { (void)item; }
  virtual void OnEditModeChanged(HMenuOperateItem* item, bool entering) { (void)item, (void)entering; }
};

// Command and plain items: the select key runs the item.
class HMenuItemOperateStrategy : public HMenuOperateStrategy {
 public:
  bool OnItemMail(HMessage& mail, HMenuOperateItem* item) override;
  void OnItemActiveChanged(HMenuOperateItem* item) override;

 protected:
  // The select key, when the menu lets items act and the item may: run the
  // action. The key is consumed either way.
  bool OnSelect(HMessage& mail, HMenuOperateItem* item, void (*action)(HMenuOperateItem*));
};

// Value items: the select key enters or leaves editing, the encoder edits.
class HParamMenuItemOperateStrategy : public HMenuItemOperateStrategy {
 public:
  bool OnItemMail(HMessage& mail, HMenuOperateItem* item) override;
  bool OnItemBroadcast(HMessage& mail, HMenuOperateItem* item) override;
  void OnItemActiveChanged(HMenuOperateItem* item) override;
  void OnItemShown(HMenuOperateItem* item, bool shown) override;
  void OnItemDeactivate(HMenuOperateItem* item) override;
};

// The process-wide strategies, made on first use.
HMenuOperateStrategy* GetMenuItemOperateStrategy();
HMenuOperateStrategy* GetParamMenuItemOperateStrategy();

// The slots the item constructors read: command items, plain items (and the
// cells of single-selection menus), value items and switch items.
extern HMenuOperateStrategy* g_menuCmdItemStrategy;
extern HMenuOperateStrategy* g_menuItemStrategy;
extern HMenuOperateStrategy* g_menuParamItemStrategy;
extern HMenuOperateStrategy* g_menuOnOffItemStrategy;
void InstallMenuOperateStrategies();
