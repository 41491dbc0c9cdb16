#pragma once
// The application's menu item strategies: the select key runs a command row
// or toggles a value row's editing, and the encoder edits the value.
#include "zivudid/framework/widgets/HMenuOperate.h"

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

// Fills the item slots with the process-wide strategies.
void InstallMenuOperateStrategies();
