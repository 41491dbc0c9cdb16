/*
 * Keeps the rows, columns, selection and scroll position of a list in HListView, while an
 * HListViewStrategy object does the measuring, hit testing and stepping. Each strategy method
 * receives the list as an argument and reads what it needs from it, so control passes from a list
 * call to m_strategy and back into the list's getters. Changes to rows or columns go through
 * MarkContentChanged, which asks the scroll view for at most one relayout at a time until
 * OnLaidOut reports it done. The special rows (current, anchor, hot, focus, edit, tooltip) are
 * plain pointers to rows, so they must be dropped before the row they point to goes away.
 * HPopupListview reuses all of this and replaces the mouse, touch and colour handling.
 */
#pragma once
// The list view: rows (HListItem) shown as a report with columns and a
// header (details mode) or as thumbnails, wrapped into rows or in one strip.
// Geometry belongs to a layout strategy per mode (stateless, shared by every
// list), painting to the look of widget kind 18. The list tells its parent
// what the user did by child mails: 10 a row was made current, 20 a click
// beside the rows, 38 activate, 44/45 scroll state and content size, 59/60
// Delete/Backspace, 69 hot row, 84 selection set.
#include <cstdint>
#include <vector>

#include "src/kernel/HInterrupt.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HDateTimeCtrl.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HScrollView.h"
#include "zivudid/framework/widgets/HViewHeader.h"

class HCtrlAbstractFactory;
class HImageList;
class HMultiEncoderResApplicant;
class HViewHeader;

// These numbers travel as mail codes and are compared by value on the receiving side, so an entry
// can't be renumbered on its own.
enum HListViewMail : int32_t {
  LV_MAIL_DELETE_KEY = 59,
  LV_MAIL_BACKSPACE_KEY = 60,
  LV_MAIL_SELECTION = 84,
  LV_NOTIFY_VIEWPORT_HEIGHT = 63,
};


// The values are not consecutive, so a mode can't serve as an array index or be tested as a range;
// compare it with the named constants. A new list starts in LV_MODE_DETAILS.
enum HListViewMode : int32_t {
  LV_MODE_THUMBNAILS = 0,
  LV_MODE_THUMBNAILS2 = 2,
  LV_MODE_DETAILS = 4,
};

// Declared ahead because the timer class and the strategies name the list before its definition
// below.
class HListView;

// Clears the type-ahead flag after a pause between typed characters.
class HListviewAlarmee : public HInterrupt {
 public:
  // Keeps the bare pointer without taking ownership, so the list has to outlive the timer or stop
  // it before going away.
  explicit HListviewAlarmee(HListView* view) : m_view(view) {}
  void OnInterrupt() override;

 private:
  HListView* m_view;
};

// Has no data members: whatever a method needs to know about a list must come through the
// HListView argument. Keep it that way, since a value cached here would leak from one list into
// the next.
class HListViewStrategy {
 public:
  // Virtual, so that destroying a strategy through a base pointer runs the derived destructor.
  virtual ~HListViewStrategy() = default;
  virtual int32_t GetItemsPerRow(HListView* v) = 0;
  virtual int32_t GetRowCount(HListView* v) = 0;
  virtual int32_t GetTopForOffset(HListView* v, int32_t x, int32_t y) = 0;
  virtual int32_t GetHLineStep(HListView* v) = 0;
  virtual int32_t GetHPageStep(HListView* v) = 0;
  virtual int32_t GetContentWidth(HListView* v) = 0;
  virtual int32_t GetHPosOfTop(HListView* v) = 0;
  virtual int32_t GetVLineStep(HListView* v) = 0;
  virtual int32_t GetVPageStep(HListView* v) = 0;
  virtual int32_t GetContentHeight(HListView* v) = 0;
  virtual int32_t GetVScrollPos(HListView* v) = 0;
  virtual int32_t GetFullItemsPerPage(HListView* v) = 0;
  virtual int32_t GetVisibleItemsPerPage(HListView* v) = 0;
  virtual int32_t GetVisibleRowLines(HListView* v) = 0;
  virtual int32_t GetMaxTopIndex(HListView* v) = 0;
  virtual int32_t GetTotalHeight(HListView* v) = 0;
  virtual int32_t GetItemWidth(HListView* v) = 0;
  virtual int32_t GetTotalWidth(HListView* v) = 0;
  virtual int32_t GetRowHeight(HListView* v) = 0;
  // List coordinates; -1 when no item lies there.
  virtual int32_t HitTest(HListView* v, int32_t x, int32_t y, int32_t border) = 0;
  virtual int32_t GetItemY(HListView* v, int32_t index) = 0;
  virtual int32_t GetItemX(HListView* v, int32_t index) = 0;
  virtual void RepaintItem(HListView* v, HListItem* row) = 0;
  virtual void RepaintAll(HListView* v) = 0;
  virtual void SetTop(HListView* v, int32_t index) = 0;
  virtual void StepLineBack(HListView* v) = 0;
  virtual void StepLineForward(HListView* v) = 0;
  virtual void StepItemBack(HListView* v) = 0;
  virtual void StepItemForward(HListView* v) = 0;
  // Screen rectangle of a row.
  virtual HRect GetItemRect(HListView* v, HListItem* row) = 0;
  virtual void RepaintHover(HListView* v, HListItem* row) = 0;
  // Colour roles of the current colour group; -1 leaves a role unset.
  virtual void GetItemColors(HListView* v, int32_t index, int32_t& back, int32_t& text, int32_t& frame) = 0;
  virtual bool EnsureVisible(HListView* v, int32_t index) = 0;
};

// One item fills one row here, which is why several answers are fixed or simply forwarded inline:
// items per row, the horizontal position of the top row, visible lines and total width.
class HListViewDetailsStrategy : public HListViewStrategy {
 public:
  static HListViewDetailsStrategy* Instance();
  // Constant, so item index and row number are the same thing in this mode: item 7 is on row 7.
  int32_t GetItemsPerRow(HListView* v) override { return 1; }
  int32_t GetRowCount(HListView* v) override;
  int32_t GetTopForOffset(HListView* v, int32_t x, int32_t y) override;
  int32_t GetHLineStep(HListView* v) override;
  int32_t GetHPageStep(HListView* v) override;
  int32_t GetContentWidth(HListView* v) override;
  // With a single column of items, the top row always starts at the left edge of the content, so
  // changing the top index never moves the list sideways.
  int32_t GetHPosOfTop(HListView* v) override { return 0; }
  int32_t GetVLineStep(HListView* v) override;
  int32_t GetVPageStep(HListView* v) override;
  int32_t GetContentHeight(HListView* v) override;
  int32_t GetVScrollPos(HListView* v) override;
  int32_t GetFullItemsPerPage(HListView* v) override;
  int32_t GetVisibleItemsPerPage(HListView* v) override;
  // Each item takes a line of its own, so the two counts agree. A change to the item count carries
  // over to this one without further work.
  int32_t GetVisibleRowLines(HListView* v) override { return GetVisibleItemsPerPage(v); }
  int32_t GetMaxTopIndex(HListView* v) override;
  int32_t GetTotalHeight(HListView* v) override;
  int32_t GetItemWidth(HListView* v) override;
  // Items never stand side by side, so the width of one item is the width of the whole content.
  int32_t GetTotalWidth(HListView* v) override { return GetItemWidth(v); }
  int32_t GetRowHeight(HListView* v) override;
  int32_t HitTest(HListView* v, int32_t x, int32_t y, int32_t border) override;
  int32_t GetItemY(HListView* v, int32_t index) override;
  int32_t GetItemX(HListView* v, int32_t index) override;
  void RepaintItem(HListView* v, HListItem* row) override;
  void RepaintAll(HListView* v) override;
  void SetTop(HListView* v, int32_t index) override;
  void StepLineBack(HListView* v) override;
  void StepLineForward(HListView* v) override;
  void StepItemBack(HListView* v) override;
  void StepItemForward(HListView* v) override;
  HRect GetItemRect(HListView* v, HListItem* row) override;
  // A hover change repaints the complete row. The thumbnail strategy has its own version instead
  // of this forwarding.
  void RepaintHover(HListView* v, HListItem* row) override { RepaintItem(v, row); }
  void GetItemColors(HListView* v, int32_t index, int32_t& back, int32_t& text, int32_t& frame) override;
  bool EnsureVisible(HListView* v, int32_t index) override;
};

// A row may hold several items here, so item index and row number differ and nothing is answered
// by a constant. With 4 items per row, item 9 belongs to row 2, counted from 0.
class HListViewThumbStrategy : public HListViewStrategy {
 public:
  static HListViewThumbStrategy* Instance();
  int32_t GetItemsPerRow(HListView* v) override;
  int32_t GetRowCount(HListView* v) override;
  int32_t GetTopForOffset(HListView* v, int32_t x, int32_t y) override;
  int32_t GetHLineStep(HListView* v) override;
  int32_t GetHPageStep(HListView* v) override;
  int32_t GetContentWidth(HListView* v) override;
  int32_t GetHPosOfTop(HListView* v) override;
  int32_t GetVLineStep(HListView* v) override;
  int32_t GetVPageStep(HListView* v) override;
  int32_t GetContentHeight(HListView* v) override;
  int32_t GetVScrollPos(HListView* v) override;
  int32_t GetFullItemsPerPage(HListView* v) override;
  int32_t GetVisibleItemsPerPage(HListView* v) override;
  int32_t GetVisibleRowLines(HListView* v) override;
  int32_t GetMaxTopIndex(HListView* v) override;
  int32_t GetTotalHeight(HListView* v) override;
  int32_t GetItemWidth(HListView* v) override;
  int32_t GetTotalWidth(HListView* v) override;
  int32_t GetRowHeight(HListView* v) override;
  int32_t HitTest(HListView* v, int32_t x, int32_t y, int32_t border) override;
  int32_t GetItemY(HListView* v, int32_t index) override;
  int32_t GetItemX(HListView* v, int32_t index) override;
  void RepaintItem(HListView* v, HListItem* row) override;
  void RepaintAll(HListView* v) override;
  void SetTop(HListView* v, int32_t index) override;
  void StepLineBack(HListView* v) override;
  void StepLineForward(HListView* v) override;
  void StepItemBack(HListView* v) override;
  void StepItemForward(HListView* v) override;
  HRect GetItemRect(HListView* v, HListItem* row) override;
  void RepaintHover(HListView* v, HListItem* row) override;
  void GetItemColors(HListView* v, int32_t index, int32_t& back, int32_t& text, int32_t& frame) override;
  bool EnsureVisible(HListView* v, int32_t index) override;
  // The picture's rectangle inside a thumbnail cell (centred, one pixel in).
  static HRect PictureRect(const HRect& cell, const HDIB* picture);
};

class HListView : public HScrollable {
 public:
  HListView(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
            HCtrlAbstractFactory* factory);
  ~HListView() override;

  // --- overrides ---
  const char* GetClassName() const override { return "HListView"; }
  // Selects the look that paints the list. HPopupListview doesn't override it, so pop-up lists are
  // painted by the same look.
  int32_t GetKind() const override { return 18; }
  void OnBroadcast(HMessage& record) override;
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  void TakeFocus(int32_t code) override;
  void LoseFocus() override;
  void OnKey(HMessage& key) override;
  // Focus traversal only takes the focus off the row editor; the record is not read, and both
  // directions act alike.
  void FocusNext(HChildMessage& record) override { DropEditorFocus(); }
  void FocusPrevious(HChildMessage& record) override { DropEditorFocus(); }
  bool HitTest(const HMessage& mail) override;
  void OnMouseMove(HMessage& mail) override;
  void OnMouseEnter(HMessage& mail) override;
  void OnMouseLeave() override;
  void OnLButtonDown(HMessage& mail) override;
  void OnLButtonExtra(HMessage& mail) override;
  void OnTouchDown(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;
  // Tells the look whether the list as a whole is disabled (1) or not (0). Selection, hot row and
  // focus are kept per row and don't show up in this value.
  int32_t GetDrawState() override { return IsDisabled() ? 1 : 0; }
  void GetToolTipPosition(int32_t& x, int32_t& y) override;
  int32_t GetHLineStep() override;
  int32_t GetVLineStep() override;
  int32_t GetViewportWidth() override;
  int32_t GetViewportHeight() override;
  int32_t GetContentWidth() override;
  int32_t GetContentHeight() override;
  int32_t GetReservedWidth() override;
  // The header's height is space the rows can't use. The field starts at 0, so a list without a
  // header reserves nothing.
  int32_t GetReservedHeight() override { return m_headerHeight; }
  int32_t GetVOffset() override;
  void ResetHOffset() override;
  void ResetVOffset() override;
  void SetScrollOffsets(int32_t x, int32_t y) override;
  bool IsEmpty() override { return m_items.empty(); }
  // The three-argument form overrides the base class, while the two-argument form further down is
  // the list's own and returns bool. The number of arguments picks between them, so a default
  // argument on either one could make calls ambiguous.
  int32_t SortByColumn(int32_t column, int32_t senderId, intptr_t data) override;
  void FitColumnWidth(HChildMessage& record) override;
  void OnColumnResized(int32_t senderId, int32_t column, int32_t width) override;
  // Follows the pointer rather than the header height or the view mode, so it turns true as soon
  // as a header object exists.
  bool HasHeader() override { return m_header != nullptr; }
  // The answer depends on the current strategy: 1 in details, and a computed count for thumbnails.
  // Don't keep it across a change of mode.
  int32_t GetColumnsPerRow() override { return m_strategy->GetItemsPerRow(this); }

  // --- new virtual operations ---
  virtual void SetImageSource(HImageList* source) { m_imageSource = source; }
  // Virtual so that a derived list can change the colours of a row; HPopupListview does so. The
  // results come back through the three reference parameters.
  virtual void GetItemColors(int32_t index, int32_t& back, int32_t& text, int32_t& frame);
  virtual void SetTooltipItem(HListItem* row);

  // --- rows ---
  int32_t GetItemCount() const { return static_cast<int32_t>(m_items.size()); }
  HListItem* GetItem(int32_t index) const;
  int32_t GetItemIndex(const HListItem* row) const;
  // Accepts 0 up to count - 1. With 3 rows, 0 and 2 pass while -1 and 3 fail; in an empty list
  // every index fails.
  bool IsValidIndex(int32_t index) const { return index >= 0 && index < GetItemCount(); }
  void InsertItem(HListItem* row, int32_t index);
  void RemoveItem(HListItem* row);
  // Turns the index into a row first and then removes by pointer, so all removal goes through
  // RemoveItem and its bookkeeping.
  void RemoveItemAt(int32_t index) { RemoveItem(GetItem(index)); }
  void DeleteAllItems();
  void SwapItems(int32_t a, int32_t b);
  void MoveItem(int32_t from, int32_t to);
  HListCell* GetCell(int32_t column, int32_t index) const;
  const char* GetItemText(int32_t column, int32_t index) const;
  void SetItemText(int32_t column, int32_t index, const char* text);
  // The vector is indexed without a range check, so the index must be valid beforehand; use
  // IsValidIndex when in doubt. A negative index would turn into a huge size_t.
  intptr_t GetItemData(int32_t index) const { return m_items[static_cast<size_t>(index)]->GetUserData(); }
  // Needs a valid index, as GetItemData does. It stores the value and asks for no repaint.
  void SetItemValue(int32_t index, intptr_t value) { m_items[static_cast<size_t>(index)]->SetUserData(value); }

  // --- selection ---
  void SetCurSel(int32_t index, bool select);
  void SetItemSelected(int32_t index, bool select);
  void SelectAllItems(bool select);
  int32_t GetFirstSelectedIndex() const;
  // Hands out a reference, not a copy, and is not const. Copy the result before changing the
  // selection or calling this again if the old indices are still needed.
  const std::vector<int16_t>& GetSelectedIndices();
  // Relies on GetFirstSelectedIndex giving a negative number when no row is selected; index 0
  // counts as a selection.
  bool HasSelection() const { return GetFirstSelectedIndex() >= 0; }
  void SetHotItem(HListItem* row, bool notify);
  void SetFocusItem(HListItem* row);
  void SetEditItem(HListItem* row);
  void EndEdit();
  // Changes the rule for later input only. Rows that are already selected stay as they are, and
  // nothing is repainted.
  void SetSelectionMode(int32_t mode) { m_selectionMode = mode; }
  int32_t GetSelectionMode() const { return m_selectionMode; }
  void SetSelectable(bool on) { m_selectable = on; }
  bool IsSelectable() const { return m_selectable; }

  // --- painting and scrolling ---
  void RepaintItem(HListItem* row);
  void RepaintItemAt(int32_t index) { RepaintItem(GetItem(index)); }
  // The graph object's own refresh stays reachable beside the row one.
  using HScrollable::Refresh;
  void Refresh(int32_t index);
  // Converts the row to its position first, so it costs a lookup. Use Refresh with the index when
  // that is already known.
  void RefreshItem(HListItem* row) { Refresh(GetItemIndex(row)); }
  void NotifyContentChanged();
  // Rows or columns changed: the scroll view lays its bars out anew on the
  // next dispatch, before the next paint, whether or not a refresh follows.
  void MarkContentChanged() {
    // This line and the next run on every call, even while a relayout is pending, so that a later
    // change also discards the measured width.
    m_contentChanged = true;
    // -1 marks the content width as unknown, the same value the field starts with.
    m_contentWidth = -1;
    // Collapses a burst of changes into one request: inserting 100 rows in a row posts a single
    // WN_CONTENT_SIZE, provided no layout runs in between.
    if (m_layoutOwed) return;
    // Set before the request goes out, so a further change made while posting it finds the flag up
    // and doesn't post a second one.
    m_layoutOwed = true;
    NotifyParentAsync(WN_CONTENT_SIZE, 0, 0);
  }
  // Allows the next request. If this were not called after a layout, the flag would stay up and
  // later changes would never reach the scroll view.
  void OnLaidOut() override { m_layoutOwed = false; }
  void SetTopIndex(int32_t index);
  int32_t GetTopIndex() const { return m_top; }
  void ClampTopIndex();
  void PageUp();
  void PageDown();
  void ScrollRows(int32_t rows);
  void ScrollToEnd();
  int32_t GetVisibleRowCount();
  int32_t GetFullRowCount();
  int32_t HitTestPoint(int32_t x, int32_t y);
  int32_t ColumnAt(int32_t x);
  HRect GetItemRect(int32_t index);
  // This and the following forwarders ask whichever strategy is current, so their results go stale
  // when the view mode, sizes or top index change.
  int32_t GetItemX(int32_t index) { return m_strategy->GetItemX(this, index); }
  int32_t GetItemY(int32_t index) { return m_strategy->GetItemY(this, index); }
  int32_t GetItemWidth() { return m_strategy->GetItemWidth(this); }
  int32_t GetRowHeight() { return m_strategy->GetRowHeight(this); }
  int32_t GetRowCount() { return m_strategy->GetRowCount(this); }
  void RepaintAll() { m_strategy->RepaintAll(this); }
  int32_t GetMaxTopIndex() { return m_strategy->GetMaxTopIndex(this); }
  void SetTop(int32_t index) { m_strategy->SetTop(this, index); }
  HRect GetEmptyRectBelow();
  HRect GetEmptyRectRight();

  // --- sorting ---
  bool SortByColumn(int32_t column, int32_t direction);
  void SetSortable(bool on);
  bool IsSortable() const { return m_sortable; }
  int32_t GetSortColumn() const { return m_sortColumn; }
  int32_t GetSortDirection() const { return m_sortDirection; }

  // --- columns and header ---
  void SetViewMode(int32_t mode);
  int32_t GetViewMode() const { return m_viewMode; }
  int32_t SetColumnWidths(int32_t count, const int16_t* widths);
  const std::vector<int16_t>& GetColumnWidths() const { return m_columnWidths; }
  // Columns are counted by their widths, not by header titles, so a list without a header can
  // still have columns. The alignments sit in a separate vector whose length is not consulted
  // here.
  int32_t GetColumnCount() const { return static_cast<int32_t>(m_columnWidths.size()); }
  void SetColumnAlign(int32_t column, int32_t align);
  int32_t GetColumnAlign(int32_t column) const;
  void SetColumnWidthsAndHeader(int32_t count, const int16_t* widths);
  int32_t SetHeaderTitles(int32_t count, const int16_t* widths, const char* const* titles);
  int32_t AutoFitColumnWidth(int32_t column);
  void SetHeaderButtonIcon(int32_t column, const char* bitmap, int16_t x, uint32_t transparent);
  // Null while the list has no header, so test it or call HasHeader first.
  HViewHeader* GetHeader() const { return m_header; }
  int32_t GetHeaderHeight() const { return m_headerHeight; }

  // --- input (see HListViewInput.cpp) ---
  void OnItemClick(HMessage& mail);
  void SelectOnly();
  void ToggleCurrent();
  void SelectHotItem();
  void StepHot(int32_t direction, int32_t steps);
  void ClaimKnob(int32_t mode);
  void ReleaseKnob();
  void MoveCurrent(int32_t delta);
  void TypeAhead(char ch);
  // Lowers just the flag; the characters typed so far stay in m_searchText.
  void ClearSearchActive() { m_searchActive = false; }
  const std::string& GetSearchText() const { return m_searchText; }

  // --- the rest ---
  // The port's size as the scroll view tells it.
  int32_t GetPortWidth();
  int32_t GetPortHeight();
  void SetListFont(HFontDescriptor* font);
  // Only stores the size. After changing it on a list that is already shown, the layout still has
  // to be requested, for instance with MarkContentChanged.
  void SetThumbWidth(int16_t w) { m_thumbWidth = w; }
  void SetThumbHeight(int16_t h) { m_thumbHeight = h; }
  int16_t GetThumbWidth() const { return m_thumbWidth; }
  int16_t GetThumbHeight() const { return m_thumbHeight; }
  void SetFrameAllThumbnails(bool on);
  bool GetFrameAllThumbnails() const { return m_frameAll; }
  void SetShowCaptions(bool on) { m_showCaptions = on; }
  bool GetShowCaptions() const { return m_showCaptions; }
  // Stores the setting without asking for a relayout, although it affects how thumbnails are
  // arranged.
  void SetWrapThumbnails(bool on) { m_wrap = on; }
  bool IsWrapping() const { return m_wrap; }
  // Reads the stored row height from the base class directly, whereas GetRowHeight asks the
  // strategy, which may answer differently per mode.
  int16_t GetRowHeightField() const { return m_rowHeight; }
  void SetHotHighlight(bool on) { m_hotHighlight = on; }
  bool GetHotHighlight() const { return m_hotHighlight; }
  void SetUsesKnob(bool on) { m_usesKnob = on; }
  void SetWantsKeyMails(bool on) { m_wantsKeyMails = on; }
  void MoveCursorToItem(int32_t index);
  HImageList* GetImageSource() const { return m_imageSource; }
  HListViewStrategy* GetStrategy() const { return m_strategy; }
  HCtrlAbstractFactory* GetFactory() const { return m_factory; }
  // This and the row getters below return null when no row holds that role. The pointer is
  // borrowed and is good only while the row exists.
  HListItem* GetCurrentItem() const { return m_current; }
  HListItem* GetAnchorItem() const { return m_anchor; }
  HListItem* GetHotItem() const { return m_hot; }
  HListItem* GetFocusItem() const { return m_focusRow; }
  HListItem* GetEditItem() const { return m_editRow; }
  HListItem* GetTooltipItem() const { return m_tooltipRow; }
  int16_t GetThumbInsetX() const { return m_frameInsetX; }
  int16_t GetThumbInsetY() const { return m_frameInsetY; }
  bool HoldsFocus() const { return m_focused; }
  // The vector itself can't be changed through this reference, but the rows it points to can.
  // Inserting or removing rows invalidates iterators taken from it.
  const std::vector<HListItem*>& Items() const { return m_items; }
  // The border the rows sit inside (0 without a border).
  int32_t GetListBorder() const { return m_hasBorder ? m_borderWidth : 0; }
  // Forgets a row that is being destroyed (the tooltip row's reference).
  void ForgetRow(const HListItem* row);

 protected:
  void DropEditorFocus();
  void DoubleClick(HMessage& mail);
  void ApplyTooltipFromRow();
  void DropHeader();

  bool m_searchActive = true;
  std::string m_searchText;
  // Has no initial value here, so the constructor must set it; the same holds for m_factory and
  // m_strategy.
  HListviewAlarmee* m_searchTimer;
  std::vector<int16_t> m_columnWidths;
  // A row's place in this vector is its index. Inserting, removing, swapping, moving or sorting
  // rows therefore changes the indices others may hold, while row pointers stay usable.
  std::vector<HListItem*> m_items;
  std::vector<int16_t> m_selectedScratch;
  // Index of the first shown item, not a pixel offset. It is 16 bits wide, so 32767 is the highest
  // index it can hold.
  int16_t m_top = 0;
  int32_t m_selectionMode = 0;
  int16_t m_sortColumn = 0;
  int32_t m_sortDirection = 0;
  // Kept as a pointer rather than an index, so it still means the same row after a sort or move.
  // It has to be cleared or changed when that row is removed.
  HListItem* m_current = nullptr;
  HListItem* m_anchor = nullptr;
  HCtrlAbstractFactory* m_factory;
  bool m_sortable = true;
  bool m_selectable = true;
  bool m_contentChanged = false;
  // Raised in MarkContentChanged and lowered in OnLaidOut; between the two no further request is
  // sent.
  bool m_layoutOwed = false;  // a relayout asked of the scroll view and not yet run
  int16_t m_contentWidth = -1;
  int32_t m_viewMode = LV_MODE_DETAILS;
  int16_t m_thumbWidth = 90;
  int16_t m_thumbHeight = 69;
  bool m_wrap = true;
  HListItem* m_tooltipRow = nullptr;
  HListItem* m_hot = nullptr;
  // Points to an object shared with other lists, so the list must never delete it, and switching
  // modes just means pointing elsewhere.
  HListViewStrategy* m_strategy;
  HImageList* m_imageSource = nullptr;
  bool m_showCaptions = false;
  int16_t m_frameInsetX = 2;
  int16_t m_frameInsetY = 2;
  bool m_hotHighlight = true;
  // Must go back to 0 when the header is dropped, because GetReservedHeight reports it without
  // checking m_header.
  int16_t m_headerHeight = 0;
  HViewHeader* m_header = nullptr;
  std::vector<int32_t> m_columnAligns;
  bool m_frameAll = false;
  HMultiEncoderResApplicant* m_knob = nullptr;
  HListItem* m_focusRow = nullptr;
  HListItem* m_editRow = nullptr;
  bool m_usesKnob = true;
  bool m_wantsKeyMails = true;
  // Separate from m_wantsKeyMails, which is the wish: SetWantsKeyMails changes that one and leaves
  // this one untouched.
  bool m_keyMailsSubscribed = false;
  int16_t m_lastPointerX = -1, m_lastPointerY = -1;
};

// The list of pop-up frames: a row is chosen on release over it, leaving
// the list tells the owner at once, and the hot row looks selected.
class HPopupListview : public HListView {
 public:
  HPopupListview(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                 HCtrlAbstractFactory* factory)
      : HListView(parent, id, x, y, width, height, factory) {}
  const char* GetClassName() const override { return "HPopupListview"; }
  void OnMouseLeave() override;
  void OnLButtonDown(HMessage& mail) override;
  void OnLButtonUp(HMessage& mail) override;
  void OnTouchDown(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;
  // Replaces the list's own colours, which is how the hot row gets its selected appearance without
  // being added to the selection.
  void GetItemColors(int32_t index, int32_t& back, int32_t& text, int32_t& frame) override;
  bool IsPressedInside() const { return m_pressedInside; }

 private:
  // Starts false, so a release that arrives with no press before it finds the flag down.
  bool m_pressedInside = false;
};

// Kind 18 as the factories make it: a scroll view at the place with the list
// filling its view port, bordered, both bars shown when needed.
HListView* CreateListViewInScrollView(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                      int32_t height, HCtrlAbstractFactory* factory);
