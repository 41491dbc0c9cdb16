#pragma once
// The owner of the system menu: of the subsystems that apply for it, the
// one the arbitration names gets its menu built from a private copy of its
// spec, at the menu's home position in the system layer. The menu is shown
// and hidden on request (mail 37) and rebuilt whenever the owner changes.
#include <cstdint>
#include <map>

#include "src/kernel/HResManager.h"
#include "zivudid/framework/widgets/HMenu.h"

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

// Holds the knob while the system menu is shown and hands its steps to the
// menu, so that the knob walks the rows even with the pointer elsewhere.
class HSysMenuViewPort : public HObject {
 public:
  explicit HSysMenuViewPort(HObject* manager);
  ~HSysMenuViewPort() override;
  void OnBroadcast(HMessage& record) override;
  void OnMail(HMessage& record) override;
  void SetMenu(HCascadingMenu* menu) { m_menu = menu; }
  void ClaimKnob();
  void ReleaseKnob();
  bool IsKnobHeld();

 private:
  HCascadingMenu* m_menu = nullptr;               // not owned
  HMultiEncoderResApplicant* m_knob = nullptr;  // owned
};

// The function item of the show-menu control: the hotspot opens the menu
// through it, and the controls bound to it show whether the menu is shown.
constexpr int32_t MENU_SHOW_FUNCTION = 0x8009;

enum HMenuResMail : int32_t {
  MENU_RES_SELECTION_CHOSEN = 23,
  MENU_RES_BOTTOM = 33,
  MENU_RES_WIDTH = 34,
  MENU_RES_LEFT = 35,
  MENU_RES_TOP = 36,
  MENU_RES_SHOW = 37,
  MENU_RES_IS_SHOWN = 38,
  MENU_RES_STRATEGY = 95,
  MENU_RES_CLAIM_KNOB = 0x4009,
  MENU_RES_FIRST_INDEX = 0x4046,
  MENU_RES_LAST_INDEX = 0x4047,
  MENU_RES_ACTIVE_MENU = MENU_MAIL_ACTIVE_MENU,
  MENU_RES_FORGET_POSITIONS = 0x407e,
  MENU_RES_KNOB_HELD = MENU_MAIL_KNOB_HELD,
};

class HMenuResManager : public HResManager {
 public:
  static constexpr int32_t kId = kMenuManagerId;
  explicit HMenuResManager(HObject* layer);
  ~HMenuResManager() override;
  void OnMail(HMessage& record) override;
  intptr_t Apply(const ResUserInfo& request) override;
  void Release(const ResUserInfo& request) override;

  HCascadingMenu* GetMenu() const { return m_menu; }
  HSysMenuViewPort* GetViewPort() const { return m_viewPort; }
  bool IsMenuShown() const { return m_shown != 0; }
  void ShowMenu();
  void HideMenu();

 private:
  const MenuResUserInfo* Owner() const;
  MenuResUserInfo* OwnerRecord();
  // The row of a function brought onto the page (turning pages, embedded
  // menus' too), none when the menu has no such row.
  HMenuElement* GoToFunction(int32_t functionId);
  // The row that is current when the menu shows: one asked for while it was
  // hidden, the one current already, the one last used in this menu, or the
  // first default row; the pointer parked beside it on request.
  void SelectStartItem(bool movePointer);
  void RememberRow(const MenuResUserInfo& request);
  // A selectable row's choice, kept in the specs the menu is built from.
  void KeepSelection(int32_t groupId, int32_t selection);
  void ParkPointerBeside(HMenuElement* row, int32_t x);
  void FollowOwner();
  // A claimant's new spec: stored with its claim, and built at once when it
  // owns the menu.
  void UpdateApplicantSpec(const MenuResUserInfo& request);
  void Rebuild(const HAbstractMenuElemSpec* spec);
  void DropMenu();
  void LayOutOnce();
  // The hotspot keeps a pinned (or disabled) menu on the screen.
  bool HotspotKeepsMenu();

  HSysMenuViewPort* m_viewPort;      // a child
  HCascadingMenu* m_menu = nullptr;  // a child of the system layer
  HMenuElemSpec* m_spec = nullptr;   // owned
  // Whose menu is built: the owner's applicant and tag at the last build.
  HResourceApplicant* m_builtApplicant = nullptr;
  uint16_t m_builtTag = 0;
  HSysMenuOnOffStrategy* m_strategy;  // owned
  uint8_t m_shown = 0;
  uint8_t m_laidOut = 0;
  uint8_t m_disabled = 0;
  uint8_t m_autoHide = 1;
  int32_t m_hotspotId = 0;
  // Position key of a spec -> function of the row last executed there.
  std::map<int32_t, int32_t> m_positions;
};
