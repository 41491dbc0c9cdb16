/*
 * Turns select keys and encoder steps into actions on menu items. An item subscribes to the select
 * key while it is active; the key then runs a command item or toggles a value item's editing, and
 * encoder steps change the value only during editing. The strategy objects are shared between
 * items, so the state of an edit stays in the item.
 */
#include "zivudid/application/look/HMenuOperateStrategy.h"

#include "src/kernel/HObject.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/widgets/HMenuOperate.h"

bool HMenuItemOperateStrategy::OnSelect(HMessage& mail, HMenuOperateItem* item,
                                        void (*action)(HMenuOperateItem*)) {
  HObject* object = item->GetItemObject();
  // Both the menu manager and the item must agree. A refusal still returns true, but only a key
  // that ran the action is marked handled.
  if (object && object->SendMail(kMenuManagerId, MENU_MAIL_QUERY_OPERABLE, 0, 0) != 0 &&
      item->IsOperable()) {
    action(item);
    MarkHandled(mail);  // no later subscriber sees the key
  }
  return true;
}

bool HMenuItemOperateStrategy::OnItemMail(HMessage& mail, HMenuOperateItem* item) {
  if (mail.mailId != INPUT_MAIL_SELECT || !item) return false;
  return OnSelect(mail, item, [](HMenuOperateItem* i) { i->Execute(0); });
}

void HMenuItemOperateStrategy::OnItemActiveChanged(HMenuOperateItem* item) {
  HObject* object = item ? item->GetItemObject() : nullptr;
  if (!object) return;
  // Only the current item of a menu listens for the select key.
  if (item->IsItemActive()) {
    object->SubscribeMail(INPUT_MAIL_SELECT, ANY_SENDER);
  } else {
    object->UnsubscribeMail(INPUT_MAIL_SELECT, ANY_SENDER);
  }
}

bool HParamMenuItemOperateStrategy::OnItemMail(HMessage& mail, HMenuOperateItem* item) {
  if (mail.mailId != INPUT_MAIL_SELECT || !item) return false;
  return OnSelect(mail, item, [](HMenuOperateItem* i) { i->ToggleEdit(); });
}

bool HParamMenuItemOperateStrategy::OnItemBroadcast(HMessage& mail, HMenuOperateItem* item) {
  if (mail.mailId != INPUT_MAIL_KNOB_STEP || !item) return false;
  if (item->IsEditing()) {
    // The mail carries the step count and the direction apart: 3 steps in reverse are applied as
    // -3.
    const auto count = static_cast<int32_t>(mail.data);
    item->ApplyCount(mail.param == MENU_ENCODER_REVERSE ? -count : count);
  }
  return true;
}

void HParamMenuItemOperateStrategy::OnItemActiveChanged(HMenuOperateItem* item) {
  HMenuItemOperateStrategy::OnItemActiveChanged(item);
  // ToggleEdit flips the mode, so without the IsEditing test a value item losing its active state
  // would enter editing instead of leaving it.
  if (item && !item->IsItemActive() && item->IsEditing()) item->ToggleEdit();
}

void HParamMenuItemOperateStrategy::OnItemShown(HMenuOperateItem* item, bool shown) {
  if (item && !shown && item->IsEditing()) item->ToggleEdit();
}

void HParamMenuItemOperateStrategy::OnItemDeactivate(HMenuOperateItem* item) {
  if (item && item->IsEditing()) item->ToggleEdit();
}

HMenuOperateStrategy* GetMenuItemOperateStrategy() {
  static HMenuItemOperateStrategy strategy;
  return &strategy;
}

HMenuOperateStrategy* GetParamMenuItemOperateStrategy() {
  static HParamMenuItemOperateStrategy strategy;
  return &strategy;
}

void InstallMenuOperateStrategies() {
  g_menuCmdItemStrategy = GetMenuItemOperateStrategy();
  g_menuItemStrategy = GetMenuItemOperateStrategy();
  g_menuParamItemStrategy = GetParamMenuItemOperateStrategy();
  g_menuOnOffItemStrategy = GetParamMenuItemOperateStrategy();
}
