#pragma once
// Rows that open a sub-menu beside themselves: after the pointer rested on
// them, at once on a click, or when run with the select key. The sub-menu
// closes when the pointer stays away from row and sub-menu for a while, on a
// click elsewhere, when another popup row of the menu opens, or when a
// dialog shows. The opening and closing is a small state machine whose
// states the row hands its clicks, pointer and ticks to.
#include <cstdint>

#include "zivudid/framework/widgets/HMenu.h"

class HCascadingMenuSpec;
class HMenuPopupItem;

// The Return row of a sub-menu.
constexpr int32_t kMenuReturnItemId = 16407;

// A cascading menu opened by a popup row in the topmost layer; it ends with
// a Return row, and whatever is run in it closes it.
class HPopupCascadingMenu : public HCascadingMenu {
 public:
  HPopupCascadingMenu(const HMenuElemPackageSpec* spec, int32_t rows, const HMenuElemSpec* headerSpec);
  ~HPopupCascadingMenu() override;
  const char* GetClassName() const override { return "HPopupCascadingMenu"; }
  void BuildPage(int32_t start) override;
  void ClearPage() override;
  void TurnPage(bool next) override;
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  void OnLButtonUp(HMessage& mail) override;
  void SetOwnerId(int32_t id) { m_ownerId = id; }
  int32_t GetOwnerId() const { return m_ownerId; }
  HMenuItemElem* GetReturnItem() const { return m_returnItem; }

 protected:
  // One row of every page is the Return row.
  int32_t PageSize() const override { return (GetRows() - 1) * GetColumns(); }

 private:
  void CloseFromInside();
  int32_t m_ownerId = 0;
  HMenuItemElem* m_returnItem = nullptr;  // a row of the page
};

class HMenuPopupItemState {
 public:
  explicit HMenuPopupItemState(HMenuPopupItem* item) : m_item(item) {}
  virtual ~HMenuPopupItemState() = default;
  virtual void OnClick() = 0;
  virtual void OnMail(HMessage& mail);
  virtual void OnPointerEnter(HMessage& mail) { (void)mail; }
  virtual void OnPointerLeave() {}
  virtual bool Accelerate(int32_t x) { return (void)x, false; }
  virtual void OnFocusChanged(bool on);
  // 0 inactive, 1 active (counting to open), 2 open.
  virtual int32_t GetStateIndex() const = 0;

 protected:
  HMenuPopupItem* m_item;  // not owned
};

class HMenuPopupItemInactive : public HMenuPopupItemState {
 public:
  using HMenuPopupItemState::HMenuPopupItemState;
  void OnClick() override;
  void OnPointerEnter(HMessage& mail) override;
  int32_t GetStateIndex() const override { return 0; }
};

class HMenuPopupItemActive : public HMenuPopupItemState {
 public:
  explicit HMenuPopupItemActive(HMenuPopupItem* item);
  void OnClick() override;
  void OnMail(HMessage& mail) override;
  void OnPointerLeave() override;
  int32_t GetStateIndex() const override { return 1; }

 private:
  int32_t m_elapsed = 0;
  int32_t m_delay;
};

// Creating this state opens the sub-menu, deleting it closes it.
class HMenuPopupItemPopup : public HMenuPopupItemState {
 public:
  explicit HMenuPopupItemPopup(HMenuPopupItem* item);
  ~HMenuPopupItemPopup() override;
  void OnClick() override;
  void OnMail(HMessage& mail) override;
  bool Accelerate(int32_t x) override;
  void OnFocusChanged(bool on) override;
  int32_t GetStateIndex() const override { return 2; }

 private:
  int32_t m_elapsed = 0;
  int32_t m_duration;
};

class HMenuPopupItem : public HMenuItemElem {
 public:
  // The row owns the sub-menu spec.
  HMenuPopupItem(HObject* parent, int32_t ignoredId, HCascadingMenuSpec* subMenuSpec);
  ~HMenuPopupItem() override;
  const char* GetClassName() const override { return "HMenuPopupItem"; }
  int32_t GetDrawState() override;
  bool IsPopupItem() override { return true; }
  void GetOccupiedRegion(HRegion& region) override;
  int32_t GetPreferredWidth() override;
  int32_t GetTextAreaWidth() override;
  void SetWidth(int32_t w) override;
  void SetEnabled(bool on) override;
  void Execute(int32_t arg) override;
  void OnFocusChanged(bool on) override;
  void OnMail(HMessage& record) override;
  void OnMouseEnter(HMessage& mail) override;
  void OnMouseLeave() override;
  void OnMouseMove(HMessage& mail) override;
  void OnTouchMove(HMessage& mail) override;
  void OnLButtonUp(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;

  // Every transition deletes the old state; the new one is owned.
  void SetPopupState(HMenuPopupItemState* state);
  HMenuPopupItemState* GetState() const { return m_state; }
  void Close() { SetPopupState(new HMenuPopupItemInactive(this)); }
  bool IsOpen() const { return m_isOpen != 0; }
  HPopupCascadingMenu* GetSubMenu() const { return m_subMenu; }
  HMenuMark* GetArrow() const { return m_arrow; }

  // Used by the states.
  void OpenSubMenu();
  void CloseSubMenu();
  void PositionSubMenu();
  bool PointerOverItemOrSubMenu() const;

 protected:
  void RecolourArrow();
  int32_t m_yOffset = 0;
  HMenuMark* m_arrow = nullptr;  // a child

 private:
  HMenuPopupItemState* m_state = nullptr;      // owned
  HPopupCascadingMenu* m_subMenu = nullptr;    // owned while open
  HCascadingMenuSpec* m_subMenuSpec;           // owned
  int16_t m_enterX = 0;
  uint8_t m_isOpen = 0;
};

// A clickable title row with a drop-down arrow that opens its sub-menu at
// once; the catalogue's enabling does not reach it.
class HMenuSelectableTitle : public HMenuPopupItem {
 public:
  HMenuSelectableTitle(HObject* parent, int32_t ignoredId, HCascadingMenuSpec* subMenuSpec);
  const char* GetClassName() const override { return "HMenuSelectableTitle"; }
  int32_t GetKind() const override { return MENU_KIND_TITLE; }
  void SetWidth(int32_t w) override;
  void OnLButtonUp(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;
};
