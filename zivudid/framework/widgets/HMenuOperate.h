#pragma once
// How a menu item reacts to the select key and the encoder is the
// application's choice: items hand their mails to an exchangeable strategy,
// which works only through what the item offers below, so the menu framework
// stays generic. The application fills the slots before any menu is built;
// an empty slot leaves the items to their own handling.
#include <cstdint>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HMail.h"
#include "src/kernel/HUiObjectIds.h"

class HObject;

// What a menu item offers its strategy.
class HMenuOperateItem {
 public:
  virtual ~HMenuOperateItem() = default;
  // The item as a mail object (subscriptions and sends go through it).
  virtual HObject* GetItemObject() = 0;
  // The current item of its menu.
  virtual bool IsItemActive() const = 0;
  // Value items: true while the encoder edits the value.
  virtual bool IsEditing() const { return false; }
  // Runs the item's function and tells the menu it was chosen.
  virtual void Execute(int32_t arg) = 0;
  virtual bool IsOperable() = 0;
  virtual void ToggleEdit() {}
  virtual void ApplyCount(int32_t count) { (void)count; }
};

// Mails the strategies act on, besides the select broadcast (INPUT_MAIL_SELECT).
constexpr int32_t MENU_MAIL_QUERY_OPERABLE = 38;
// The menu resource manager, which answers them.
constexpr int32_t kMenuManagerId = MENU_MANAGER_ID;
constexpr uint16_t MENU_ENCODER_REVERSE = 3;

// The hooks answer true when they consumed the record.
class HMenuOperateStrategy {
 public:
  virtual ~HMenuOperateStrategy() = default;
  virtual bool OnItemMail(HMessage& mail, HMenuOperateItem* item) { return (void)mail, (void)item, false; }
  virtual bool OnItemBroadcast(HMessage& mail, HMenuOperateItem* item) { return (void)mail, (void)item, false; }
  virtual bool OnItemChildMail(HChildMessage& mail, HMenuOperateItem* item) { return (void)mail, (void)item, false; }
  virtual bool OnItemChildNotify(HChildMessage& mail, HMenuOperateItem* item) {
    return (void)mail, (void)item, false;
  }
  // The item became its menu's current item or stopped being it.
  virtual void OnItemActiveChanged(HMenuOperateItem* item) { (void)item; }
  // The item gained (true) or lost the input focus.
  virtual void OnItemShown(HMenuOperateItem* item, bool shown) { (void)item, (void)shown; }
  virtual void OnItemEvent(HMenuOperateItem* item) { (void)item; }
  virtual void OnItemDeactivate(HMenuOperateItem* item) { (void)item; }
  virtual void OnEditModeChanged(HMenuOperateItem* item, bool entering) { (void)item, (void)entering; }
};

// The slots the item constructors read: command items, plain items (and the
// cells of single-selection menus), value items and switch items.
extern HMenuOperateStrategy* g_menuCmdItemStrategy;
extern HMenuOperateStrategy* g_menuItemStrategy;
extern HMenuOperateStrategy* g_menuParamItemStrategy;
extern HMenuOperateStrategy* g_menuOnOffItemStrategy;
