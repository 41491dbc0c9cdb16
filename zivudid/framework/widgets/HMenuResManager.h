#pragma once
// The owner of the system menu: of the subsystems that apply for it, the
// one the arbitration names gets its menu built from a private copy of its
// spec, at the menu's home position in the system layer. The menu is shown
// and hidden on request (mail 37) and rebuilt whenever the owner changes.
#include <cstdint>

#include "src/kernel/HResManager.h"

class HCascadingMenu;
class HMenuElemSpec;
class HSysLayer;

// Shows and hides the menu widget; a screen may install its own (mail 95).
class HSysMenuOnOffStrategy : public HObject {
 public:
  HSysMenuOnOffStrategy() = default;
  virtual void Show(HCascadingMenu* menu, bool shown);
  virtual void Hide(HCascadingMenu* menu);
  virtual void OnMenuDropped(HCascadingMenu* menu) {}
  virtual bool IsShown(HCascadingMenu* menu) { return true; }
};

enum HMenuResMail : int32_t {
  MENU_RES_BOTTOM = 33,
  MENU_RES_WIDTH = 34,
  MENU_RES_LEFT = 35,
  MENU_RES_TOP = 36,
  MENU_RES_SHOW = 37,
  MENU_RES_IS_SHOWN = 38,
  MENU_RES_STRATEGY = 95,
  MENU_RES_FIRST_INDEX = 0x4046,
  MENU_RES_LAST_INDEX = 0x4047,
  MENU_RES_ACTIVE_MENU = 0x4076,
};

class HMenuResManager : public HResManager {
 public:
  static constexpr int32_t kId = 16;
  explicit HMenuResManager(HObject* layer);
  ~HMenuResManager() override;
  void OnMail(HMessage& record) override;
  intptr_t Apply(const ResUserInfo& request) override;
  void Release(const ResUserInfo& request) override;

  HCascadingMenu* GetMenu() const { return m_menu; }
  bool IsMenuShown() const { return m_shown != 0; }
  void ShowMenu();
  void HideMenu();

 private:
  const MenuResUserInfo* Owner() const;
  void FollowOwner();
  void Rebuild(const HAbstractMenuElemSpec* spec);
  void DropMenu();
  void LayOutOnce();

  HCascadingMenu* m_menu = nullptr;  // a child of the system layer
  HMenuElemSpec* m_spec = nullptr;   // owned
  // Whose menu is built: the owner's applicant and tag at the last build.
  HResourceApplicant* m_builtApplicant = nullptr;
  uint16_t m_builtTag = 0;
  HSysMenuOnOffStrategy* m_strategy;  // owned
  uint8_t m_shown = 0;
  uint8_t m_laidOut = 0;
};
