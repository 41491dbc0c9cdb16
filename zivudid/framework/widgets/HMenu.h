#pragma once
// On-screen menus: rows built from menu specs, laid out in pages and
// columns, with a current row that keys, knob and pointer move. Rows talk
// to their menu by notifications (37 make me current, 102/103 move back or
// forward, 113 my size changed) and child mails (43 executed, 55/56 turn
// the page).
#include <cstdint>
#include <vector>

#include "zivudid/framework/widgets/HWidget.h"

class HMenuElemPackageSpec;
class HMenuElemSpec;
class HMenuItemElem;

enum HMenuKind : int32_t {
  MENU_KIND_ITEM = 29,
  MENU_KIND_PAGE_ITEM = 30,
  MENU_KIND_SELECTABLE_CMD = 31,
  MENU_KIND_TITLE = 32,
  MENU_KIND_CASCADING = 33,
  MENU_KIND_PARAM = 34,
  MENU_KIND_SELECTABLE_PARAM = 35,
  MENU_KIND_STATIC = 36,
  MENU_KIND_SINGLE_SELECTED_CELL = 37,
};

enum HMenuMail : int32_t {
  MENU_NOTIFY_POINTER_LEFT = 9,
  MENU_NOTIFY_MAKE_CURRENT = 37,
  MENU_MAIL_EXECUTED = 43,
  MENU_MAIL_PREVIOUS_PAGE = 55,
  MENU_MAIL_NEXT_PAGE = 56,
  MENU_NOTIFY_NO_DEFAULT = 101,
  MENU_NOTIFY_MOVE_BACK = 102,
  MENU_NOTIFY_MOVE_FORWARD = 103,
  MENU_NOTIFY_SIZE_CHANGED = 113,
  MENU_NOTIFY_KNOB_ACTIVE = 114,
  MENU_MAIL_PAGE_SHOWN_PREVIOUS = 0x4055,
  MENU_MAIL_PAGE_SHOWN_NEXT = 0x4056,
};

constexpr int32_t kNoFunction = -10;

class HMenuElement : public HWidget {
 public:
  HMenuElement(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HMenuElement"; }
  int32_t GetKind() const override { return 2; }
  void GetTextOrigin(int32_t& x, int32_t& y, const char* text) override;
  int32_t GetTextAreaWidth() override;

  virtual int32_t GetPreferredWidth();
  void SetGeometry(int32_t x, int32_t y, int32_t width, int32_t height) override;
  virtual HMenuElement* FindElementById(int32_t id) { return nullptr; }
  virtual bool IsCountedRow() { return true; }
  virtual void CollectNavigable(std::vector<HMenuElement*>& out) {}
  virtual bool IsPopupItem() { return false; }
  virtual int32_t GetFunctionId() { return kNoFunction; }
  virtual bool SetCurrent(bool on) { return true; }
  virtual bool IsDefaultCandidate() { return false; }

  bool HasSignColumn() const { return m_signColumn != 0; }
  void SetSignColumn(bool on) { m_signColumn = on ? 1 : 0; }
  bool IsFullRow() const { return m_fullRow != 0; }
  void SetFullRow(bool on) { m_fullRow = on ? 1 : 0; }

 protected:
  int32_t CaptionIndent() const;

 private:
  uint8_t m_signColumn = 0;
  uint8_t m_fullRow = 0;
};

// A row that stands for one function item and takes part in navigation.
class HMenuItemElem : public HMenuElement {
 public:
  HMenuItemElem(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HMenuItemElem"; }
  int32_t GetKind() const override { return MENU_KIND_ITEM; }
  int32_t GetDrawState() override;
  HMenuElement* FindElementById(int32_t id) override { return id == m_functionId ? this : nullptr; }
  int32_t GetFunctionId() override { return m_functionId; }
  void CollectNavigable(std::vector<HMenuElement*>& out) override { out.push_back(this); }
  bool IsDefaultCandidate() override { return NotifyParent(MENU_NOTIFY_NO_DEFAULT, 0, 0) == 0; }
  bool SetCurrent(bool on) override;
  void OnMail(HMessage& record) override;
  void OnMouseEnter(HMessage& mail) override;
  void OnMouseMove(HMessage& mail) override;
  void OnMouseLeave() override;
  void OnLButtonDown(HMessage& mail) override;
  void OnLButtonUp(HMessage& mail) override;
  void OnTouchDown(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;

  virtual void RequestCurrent(bool on);
  virtual void Execute(int32_t arg);
  virtual void MoveByKey(int32_t type, int32_t count);
  virtual bool IsKnobActive() { return NotifyParent(MENU_NOTIFY_KNOB_ACTIVE, 0, 0) != 0; }

  void SetFunctionId(int32_t id) { m_functionId = id; }
  bool IsCurrent() const { return m_isCurrent != 0; }
  bool IsPressed() const { return m_pressed != 0; }

 protected:
  // A release that ends a press on this item: true when one was pressed.
  bool EndPress(HMessage& mail);

 private:
  int32_t m_functionId = kNoFunction;
  uint8_t m_pressed = 0;
  uint8_t m_isCurrent = 0;
  uint8_t m_currentLook = 0;
  int32_t m_lastPointer = -1;
};

// Executes its command through the UI input queue like a key press.
class HMenuCmdItem : public HMenuItemElem {
 public:
  HMenuCmdItem(HObject* parent, int32_t id, int32_t functionId);
  const char* GetClassName() const override { return "HMenuCmdItem"; }
  void Execute(int32_t arg) override;
  void OnLButtonUp(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;
};

class HMenuStaticItem : public HMenuItemElem {
 public:
  HMenuStaticItem(HObject* parent, int32_t id);
  const char* GetClassName() const override { return "HMenuStaticItem"; }
  int32_t GetKind() const override { return MENU_KIND_STATIC; }
  bool IsDefaultCandidate() override { return false; }
};

class HMenuSeparator : public HMenuStaticItem {
 public:
  HMenuSeparator(HObject* parent, int32_t id);
  const char* GetClassName() const override { return "HMenuSeparator"; }
  int32_t GetPreferredWidth() override { return 1; }
  bool IsCountedRow() override { return false; }
};

class HMenuPageItem : public HMenuItemElem {
 public:
  HMenuPageItem(HObject* parent, int32_t id, bool isNext);
  const char* GetClassName() const override { return "HMenuPageItem"; }
  int32_t GetKind() const override { return MENU_KIND_PAGE_ITEM; }
  bool IsDefaultCandidate() override { return false; }
  int32_t GetPreferredWidth() override { return 18; }
  void Execute(int32_t arg) override;
  void OnLButtonUp(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;
  bool IsNext() const { return m_next; }

 private:
  bool m_next;
};

// The page-up / page-down row of a paged menu.
class HMenuPageSwitcher : public HMenuElement {
 public:
  HMenuPageSwitcher(HObject* menu, int32_t id, bool hasPrevious, bool hasNext);
  const char* GetClassName() const override { return "HMenuPageSwitcher"; }
  int32_t GetPreferredWidth() override;
  bool IsCountedRow() override { return false; }
  void CollectNavigable(std::vector<HMenuElement*>& out) override;
  void SetWidth(int32_t w) override;
  HMenuPageItem* GetPrevious() const { return m_previous; }
  HMenuPageItem* GetNext() const { return m_next; }

 private:
  HMenuPageItem* m_previous = nullptr;  // a child
  HMenuPageItem* m_next = nullptr;      // a child
};

// A vertical list of rows in pages and columns built from a package spec;
// also used as a row of another menu.
class HCascadingMenu : public HMenuElement {
 public:
  HCascadingMenu(HObject* parent, int32_t id, const HMenuElemPackageSpec* spec, int32_t rows,
                 const HMenuElemSpec* headerSpec);
  ~HCascadingMenu() override;
  const char* GetClassName() const override { return "HCascadingMenu"; }
  int32_t GetKind() const override { return MENU_KIND_CASCADING; }
  int32_t GetDrawState() override { return 0; }
  int32_t GetPreferredWidth() override;
  void SetGeometry(int32_t x, int32_t y, int32_t width, int32_t height) override;
  HMenuElement* FindElementById(int32_t id) override;
  bool IsCountedRow() override { return false; }
  void CollectNavigable(std::vector<HMenuElement*>& out) override;
  void SetWidth(int32_t w) override;
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;

  virtual void BuildPage(int32_t start);
  virtual void ClearPage();

  void SetColumns(int32_t n);
  void BeginPage();
  void AddElement(HMenuElement* element);
  void AddPageSwitcher();
  void RebuildNavigation();
  void SetCurrentItem(HMenuElement* item);
  void MoveCurrent(int32_t direction, bool skipDisabled, int32_t count);
  HMenuElement* FirstNavigable(bool skipDisabled);
  HMenuElement* LastNavigable(bool skipDisabled);
  HMenuElement* NextNavigable(bool skipDisabled);
  HMenuElement* PreviousNavigable(bool skipDisabled);
  HMenuElement* FirstDefaultItem();
  void TurnPage(bool next);
  // To the home position at the preferred width, laid out again.
  void Reposition();
  int32_t GetVisibleItemCount();
  HMenuElement* GetFirstVisibleItem();
  int32_t LastIndexOnPage() const;

  HMenuElement* GetCurrentItem() const { return m_current; }
  int32_t GetFirst() const { return m_first; }
  int32_t GetRows() const { return m_rows; }
  int32_t GetColumns() const { return m_columns; }
  int32_t GetRowCount() const { return m_rowCount; }
  const std::vector<HMenuElement*>& Elements() const { return m_elements; }
  const std::vector<HMenuElement*>& Navigation() const { return m_navigation; }
  bool IsActive() const { return m_active != 0; }
  void SetActive(bool on) { m_active = on ? 1 : 0; }
  void SetTitleOnPage(bool on) { m_titleOnPage = on ? 1 : 0; }
  HMenuElement* GetLastExecuted() const { return m_lastExecuted; }

 private:
  int32_t PageSize() const { return m_columns * m_rows; }
  int32_t ChildCount() const;
  // The navigable entry at i, entered when it is an embedded menu; none
  // for entries the searches pass over.
  HMenuElement* Candidate(size_t i, bool skipDisabled, bool forward);
  int32_t IndexOf(const HMenuElement* item) const;
  int32_t ShownHeight() const;

  const HMenuElemPackageSpec* m_spec;  // not owned
  const HMenuElemSpec* m_headerSpec;   // not owned
  int32_t m_first = 0;
  int32_t m_rows = 0;
  int32_t m_columns = 1;
  int32_t m_columnWidth = 0;
  int32_t m_rowCount = 0;
  uint8_t m_titleOnPage = 1;
  HMenuElement* m_current = nullptr;
  std::vector<HMenuElement*> m_navigation;
  std::vector<HMenuElement*> m_elements;  // children
  int16_t m_baseHeight;
  uint8_t m_active = 0;
  HMenuElement* m_lastExecuted = nullptr;
};
