#pragma once
// On-screen menus: rows built from menu specs, laid out in pages and
// columns, with a current row that keys, knob and pointer move. Rows talk
// to their menu by notifications (37 make me current, 102/103 move back or
// forward, 113 my size changed) and child mails (43 executed, 55/56 turn
// the page).
#include <cstdint>
#include <map>
#include <vector>

#include "zivudid/framework/simulator/HRegion.h"
#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HMenuOperate.h"
#include "zivudid/framework/widgets/HWidget.h"

class HMenuElemPackageSpec;
class HMenuElemSpec;
class HButton;
class HMenuItemElem;
class HMultiEncoderResApplicant;
class HParamToStr;
struct HMenuIconSpec;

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
  MENU_MAIL_CHECK_SIGN = 22,
  MENU_MAIL_FOCUS = 21,
  MENU_NOTIFY_MAKE_CURRENT = 37,
  MENU_MAIL_EXECUTED = 43,
  MENU_MAIL_PREVIOUS_PAGE = 55,
  MENU_MAIL_NEXT_PAGE = 56,
  MENU_NOTIFY_NO_DEFAULT = 101,
  MENU_NOTIFY_CLOSE_POPUPS = 99,
  MENU_NOTIFY_MOVE_BACK = 102,
  MENU_NOTIFY_MOVE_FORWARD = 103,
  MENU_NOTIFY_REPOSITION = 112,
  MENU_NOTIFY_SIZE_CHANGED = 113,
  MENU_NOTIFY_KNOB_ACTIVE = 114,
  // Published after functions that change what other menus show.
  MENU_MAIL_FUNCTION_LIST_CHANGED = 114,
  // Between a popup row and the sub-menu it opened.
  MENU_MAIL_REPOSITION_SUBMENU = 63,
  MENU_MAIL_SUBMENU_GONE = 88,
  MENU_MAIL_CLOSE_SUBMENU = 89,
  MENU_MAIL_PAGE_SHOWN_PREVIOUS = 0x4055,
  MENU_MAIL_PAGE_SHOWN_NEXT = 0x4056,
  // Asked of the menu manager: whether its view port holds the knob.
  MENU_MAIL_KNOB_HELD = 0x4091,
  // The menu manager names the pin's owner, the pin's owner keeps the pin.
  MENU_MAIL_PIN_OWNER = 0x407c,
  MENU_MAIL_PIN_PRESSED = 0x4077,
  MENU_MAIL_PIN_STATE = 0x4078,
  MENU_MAIL_PIN_CHANGEABLE = 0x407d,
};

constexpr int32_t kMenuPinButtonId = 16422;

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
  // The screen area of the element and of whatever it opened.
  virtual void GetOccupiedRegion(HRegion& region) { (void)region; }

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
// Its select-key and knob behaviour comes from the installed strategy.
class HMenuItemElem : public HMenuElement, public HMenuOperateItem {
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
  void OnBroadcast(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  void OnMouseEnter(HMessage& mail) override;
  void OnMouseMove(HMessage& mail) override;
  void OnMouseLeave() override;
  void OnLButtonDown(HMessage& mail) override;
  void OnLButtonUp(HMessage& mail) override;
  void OnRButtonDown(HMessage& mail) override;
  void OnRButtonUp(HMessage& mail) override;
  void OnTouchDown(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;

  // What the strategy sees of the item.
  HObject* GetItemObject() override { return this; }
  bool IsItemActive() const override { return IsCurrent(); }
  bool IsOperable() override { return !IsDisabled(); }

  virtual void RequestCurrent(bool on);
  void Execute(int32_t arg) override;
  virtual void MoveByKey(int32_t type, int32_t count);
  virtual void OnFocusChanged(bool on);
  virtual bool IsKnobActive() { return NotifyParent(MENU_NOTIFY_KNOB_ACTIVE, 0, 0) != 0; }

  void SetFunctionId(int32_t id) { m_functionId = id; }
  bool IsCurrent() const { return m_isCurrent != 0; }
  bool IsPressed() const { return m_pressed != 0; }
  bool IsRightPressed() const { return m_rightPressed != 0; }
  void SetRightPressedLook(bool on) {
    m_rightPressed = on ? 1 : 0;
    Invalidate();
  }
  void SetPointerFollows(bool on) { m_pointerFollows = on ? 1 : 0; }
  HMenuOperateStrategy* GetStrategy() const { return m_strategy; }
  void SetStrategy(HMenuOperateStrategy* strategy) { m_strategy = strategy; }

 protected:
  // A release that ends a press on this item: true when one was pressed.
  bool EndPress(HMessage& mail);
  // The operation log's record of a chosen row.
  void LogChoice();

 private:
  HMenuOperateStrategy* m_strategy;  // not owned
  int32_t m_functionId = kNoFunction;
  uint8_t m_pressed = 0;
  uint8_t m_rightPressed = 0;
  uint8_t m_isCurrent = 0;
  uint8_t m_currentLook = 0;
  // Pointer moves over the row go through the installed cursor strategy.
  uint8_t m_pointerFollows = 1;
  int32_t m_lastPointer = -1;
};

// A small shape drawn in one colour: the check sign and the arrows of the
// rows.
class HMenuMark : public HWidget {
 public:
  enum Shape { CHECK, RIGHT_ARROW, DOWN_ARROW, UP_ARROW };
  HMenuMark(HObject* parent, Shape shape, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HMenuMark"; }
  // A mark is part of its row's face: a click on it is the row's.
  bool HitTest(const HMessage&) override { return false; }
  void Paint(HPainter& painter) override;
  void SetColour(uint32_t colour);
  uint32_t GetColour() const { return m_colour; }
  Shape GetShape() const { return m_shape; }

 private:
  Shape m_shape;
  uint32_t m_colour = 0;
};

// The caption icon of a command row.
struct HMenuIconSpec {
  int32_t width = 0;
  int32_t height = 0;
  HMenuMark::Shape shape = HMenuMark::RIGHT_ARROW;
};

// The mark colours of a row by draw state: entry 225, 12 when disabled,
// 233 when floating.
uint32_t MenuMarkColour(int32_t drawState, int32_t style);

// Executes its command through the UI input queue like a key press; shows
// the function's check sign and an optional icon.
class HMenuCmdItem : public HMenuItemElem {
 public:
  HMenuCmdItem(HObject* parent, int32_t id, int32_t functionId, const HMenuIconSpec* icon = nullptr);
  const char* GetClassName() const override { return "HMenuCmdItem"; }
  int32_t GetDrawState() override;
  int32_t GetPreferredWidth() override;
  int32_t GetTextAreaWidth() override;
  void SetWidth(int32_t w) override;
  void SetEnabled(bool on) override;
  void OnMail(HMessage& record) override;
  void Execute(int32_t arg) override;
  void OnLButtonUp(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;

  HMenuMark* GetSignIcon() const { return m_sign; }
  HMenuMark* GetCaptionIcon() const { return m_icon; }
  bool HasSelectedLook() const { return m_selectedLook != 0; }

 protected:
  // The function whose check and look mails this row follows.
  virtual int32_t LookFunctionId() { return GetFunctionId(); }
  void ShowSign(bool on);
  void RecolourIcon();

 private:
  HMenuMark* m_sign = nullptr;  // a child, made when first shown
  HMenuMark* m_icon = nullptr;  // a child
  uint8_t m_selectedLook = 0;
  int16_t m_iconWidth = 0;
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

// A row that runs when a press on it ends, before the release is handled.
class HMenuReleaseItem : public HMenuItemElem {
 public:
  using HMenuItemElem::HMenuItemElem;
  void OnLButtonUp(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;
};

class HMenuPageItem : public HMenuReleaseItem {
 public:
  HMenuPageItem(HObject* parent, int32_t id, bool isNext);
  const char* GetClassName() const override { return "HMenuPageItem"; }
  int32_t GetKind() const override { return MENU_KIND_PAGE_ITEM; }
  bool IsDefaultCandidate() override { return false; }
  int32_t GetPreferredWidth() override { return 18; }
  void Execute(int32_t arg) override;
  bool IsNext() const { return m_next; }

 private:
  bool m_next;
};

// Sets its function to a fixed value.
class HMenuShareFuncItem : public HMenuReleaseItem {
 public:
  HMenuShareFuncItem(int32_t functionId, const char* text, int32_t value);
  const char* GetClassName() const override { return "HMenuShareFuncItem"; }
  void Execute(int32_t arg) override;

 private:
  int32_t m_value;
};

// One cell of a single-selected menu row: one value of the parameter.
class HSingleSelectedMenuCell : public HMenuItemElem {
 public:
  HSingleSelectedMenuCell(HObject* menu, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HSingleSelectedMenuCell"; }
  int32_t GetKind() const override { return MENU_KIND_SINGLE_SELECTED_CELL; }
  int32_t GetDrawState() override;
  HMenuElement* FindElementById(int32_t id) override;
  bool IsDefaultCandidate() override { return false; }
  void GetTextOrigin(int32_t& x, int32_t& y, const char* text) override;
  bool IsSelected() const { return m_selected != 0; }
  void SetSelected(bool on) { m_selected = on ? 1 : 0; }

 private:
  uint8_t m_selected = 0;
};

// A row of equal cells, one per value of a parameter; the cell of the
// parameter's value is marked. A cell sets the parameter to its value; the
// parameter's change mail moves the mark to where it settles.
class HSingleSelectedMenu : public HMenuItemElem {
 public:
  static constexpr int32_t kFirstCellId = 0x8000;
  HSingleSelectedMenu(int32_t functionId, const HParamToStr* converter, const int32_t* values, int32_t count);
  const char* GetClassName() const override { return "HSingleSelectedMenu"; }
  void CollectNavigable(std::vector<HMenuElement*>& out) override;
  bool IsDefaultCandidate() override { return false; }
  void SetWidth(int32_t w) override;
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  void Execute(int32_t arg) override;

  void SelectCell(int32_t index);
  int32_t GetSelection() const { return m_selection; }
  const std::vector<HSingleSelectedMenuCell*>& Cells() const { return m_cells; }

 private:
  // The cell that sent a child record; -1 for another sender.
  int32_t CellOf(int32_t senderId) const;

  std::vector<int32_t> m_values;
  int32_t m_selection = -1;
  int32_t m_notifyMail = 0;
  std::vector<HSingleSelectedMenuCell*> m_cells;  // children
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
  void OnBroadcast(HMessage& record) override;
  void OnMail(HMessage& record) override;
  // An active menu gives the knob back before it goes off the screen.
  void Hide() override;
  // The menu and every open sub-menu or list of its rows.
  void GetOccupiedRegion(HRegion& region) override;

  virtual void BuildPage(int32_t start);
  // Shows page pages[0] here and hands the rest to the embedded menus of
  // that page; false when there was nothing to show.
  virtual bool ShowPagePath(const std::vector<int32_t>& pages);
  virtual void ClearPage();
  // Every open sub-menu of the page's popup rows closes, but keep's.
  void CloseOtherPopups(HMenuElement* keep);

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
  virtual void TurnPage(bool next);
  // To the home position at the preferred width, laid out again.
  void Reposition();
  int32_t GetVisibleItemCount();
  HMenuElement* GetFirstVisibleItem();
  int32_t LastIndexOnPage() const;
  // Brings the row that path[level] names (a child index of the spec) onto
  // the page, descending into embedded menus for deeper levels; answers the
  // row, none when the path has nothing for this level.
  HMenuElement* RestorePath(const std::map<int32_t, int32_t>& path, int32_t level);

  // The knob, split into single steps that each repaint (see
  // HMultiEncStepOnDispatchStrategy).
  void ClaimKnob(uint16_t encoder, int32_t value);
  void ReleaseKnob();
  bool HoldsKnob();
  // One knob step record: param 2 forward, 3 back, data the count.
  void OnKnobStep(HMessage& step);
  void RepaintCurrent();
  // The pin in the active top menu's corner, showing the pin's state; none
  // while nothing owns the pin.
  void UpdatePinButton();
  void SetPinIcon(int32_t state);
  HButton* GetPinButton() const { return m_pinButton; }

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

 protected:
  // Spec children placed on one page.
  virtual int32_t PageSize() const { return m_columns * m_rows; }
  int32_t ChildCount() const;
  // Builds the rows of the page from start on, at most `size` of them.
  void BuildRows(int32_t start, int32_t size);
  // Rebuilds the page that starts at m_first.
  void RebuildPage();
  const HMenuElemPackageSpec* GetSpec() const { return m_spec; }

 private:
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
  std::vector<HMenuElement*> m_pageRows;  // the rows built from the spec, in spec order
  int16_t m_baseHeight;
  uint8_t m_active = 0;
  HMenuElement* m_lastExecuted = nullptr;
  HMultiEncoderResApplicant* m_knob = nullptr;  // owned
  HButton* m_pinButton = nullptr;                // a child
};

// The root menu of a menu tree: every row on one page; the rows of functions
// that are disabled collapse to no height until they are enabled again.
class HMenuTitle : public HCascadingMenu {
 public:
  explicit HMenuTitle(const HMenuElemPackageSpec* spec);
  ~HMenuTitle() override;
  const char* GetClassName() const override { return "HMenuTitle"; }
  int32_t GetKind() const override { return MENU_KIND_TITLE; }
  void SetGeometry(int32_t x, int32_t y, int32_t width, int32_t height) override;
  void CollectNavigable(std::vector<HMenuElement*>& out) override;
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;

  // The spec's title as a full row.
  void AddTitleText();
  // Every child of the spec, then the closing separator.
  void BuildAll();
  const std::vector<bool>& HiddenBits() const { return m_hidden; }

 private:
  const HMenuElemPackageSpec* m_package;  // not owned
  HMenuElemSpec* m_separatorSpec;      // owned
  std::vector<bool> m_hidden;
};
