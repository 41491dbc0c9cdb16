#pragma once
// The common base of the item views: a scrollable that shows the rows of a
// model under a root index, keeps a selection model, picks a delegate per
// row or column, holds the section stores of its headers, opens in-place
// editors through the delegates, follows its model's change mails, and turns
// keys, pointer, touch and the knob into calls that the concrete views fill
// in. Every view of a model sees every change mail of it: none is ever
// marked handled.
#include <cstdint>
#include <map>
#include <vector>

#include "zivudid/framework/widgets/HItemData.h"
#include "zivudid/framework/widgets/HScrollView.h"

class HAbstractDelegate;
class HAbstractModel;
class HHeaderView;
class HItemSelectionModel;
class HItemSelectionRange;
class HMultiEncoderResApplicant;
struct HModelListRecord;
struct HModelReorderRecord;
struct HModelStructureRecord;

// Child mails and notices of the item views.
enum HItemViewMail : int32_t {
  IV_CURRENT_ROW = 10,
  IV_CLICK_ON_NOTHING = 20,
  IV_ACTIVATED = 38,
  IV_HOVER_MOVED = 95,
  IV_SELECTION_SHOWN = 110,
  IV_EDITOR_FOCUS_LOST = 111,
};


class HAbstractItemView : public HScrollable {
 public:
  HAbstractItemView(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  ~HAbstractItemView() override;
  const char* GetClassName() const override { return "HAbstractItemView"; }

  // --- replaced operations of the bases ---
  void OnBroadcast(HMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  void ProcessMail(HMessage& record) override;
  void LoseFocus() override;
  void OnKey(HMessage& key) override;
  void OnMouseEnter(HMessage& mail) override;
  void OnMouseLeave() override;
  void OnLButtonDown(HMessage& mail) override;
  // The double click.
  void OnLButtonExtra(HMessage& mail) override;
  // A touch press, or the touch activation that edits like a double click.
  void OnTouchDown(HMessage& mail) override;
  void SetScrollOffsets(int32_t x, int32_t y) override;
  int32_t GetColumnsPerRow() override { return 1; }
  void SetHOffsetField(int32_t x) override;
  void SetVOffsetField(int32_t y) override;

  // --- new operations ---
  virtual void SetRootIndex(const HModelIndex& index) { m_rootIndex = index; }
  virtual bool ReservedCellQuery(int32_t row, int32_t column) { return false; }
  virtual bool SetColumnDelegate(int32_t column, HAbstractDelegate* delegate);
  virtual HAbstractDelegate* DelegateForIndex(const HModelIndex& index);
  virtual void SelectAll(bool select) = 0;
  virtual void SetSelectionModel(HItemSelectionModel* selection);
  virtual void SetModel(HAbstractModel* model);
  virtual bool IsIndexHidden(const HModelIndex& index);
  virtual bool IsRowHidden(int32_t row, const HModelIndex& parent) = 0;
  virtual int32_t VisibleRowCount() = 0;
  virtual bool IsColumnHidden(int32_t column);
  virtual std::vector<HModelIndex> SelectedIndexes();
  virtual HModelIndex IndexAt(int32_t x, int32_t y) = 0;
  virtual bool IsSelected(const HModelIndex& index);
  virtual void AfterScroll() {}
  virtual void SetHScrollBarMode(int32_t mode);
  virtual void SetVScrollBarMode(int32_t mode);
  virtual void ContentChanged();
  virtual void RefreshAll();
  virtual void ScrollTo(const HModelIndex& index) = 0;
  virtual HAbstractDelegate* RowDelegate(const HModelIndex& index);
  virtual HAbstractDelegate* ColumnDelegate(const HModelIndex& index);
  virtual void MoveHover(bool up, int32_t count) {}
  virtual void SelectHover() {}
  virtual void ActivateHover() {}
  virtual void OnIndexChanged(const HModelIndex& index);
  virtual void OnRowsInserted(const HModelStructureRecord& record) = 0;
  virtual void OnRowsRemoved(const HModelStructureRecord& record) = 0;
  virtual void OnColumnsInserted(const HModelStructureRecord& record) = 0;
  virtual void OnColumnsRemoved(const HModelStructureRecord& record) = 0;
  virtual void OnColumnChanged(int32_t column) = 0;
  virtual bool OnRowsReordered(const HModelReorderRecord& record);
  virtual void Reset();
  virtual void OnSelectionChanged(const std::vector<HModelIndex>& indexes) = 0;
  virtual void VisualRect(HRect& out, const HModelIndex& index) = 0;
  virtual HRect& EditRect(HRect& out, const HModelIndex& index) {
    VisualRect(out, index);
    return out;
  }
  virtual void OnRangeRemoving(const HModelIndex& topLeft, const HModelIndex& bottomRight);
  virtual void OnModelReset();
  virtual void OnModelDestroyed();
  virtual void OnIndexesChanged(const HModelListRecord& record);
  virtual bool KeyUp(int32_t modifier) { return false; }
  virtual bool KeyDown(int32_t modifier) { return false; }
  virtual bool KeyLeft(int32_t modifier) { return false; }
  virtual bool KeyRight(int32_t modifier) { return false; }
  virtual bool KeyEnter(int32_t modifier) { return false; }
  virtual bool KeyTab(int32_t modifier) { return false; }
  virtual bool KeyHome(int32_t modifier) { return false; }
  virtual bool KeyEnd(int32_t modifier) { return false; }
  virtual bool Edit(const HModelIndex& index);
  virtual void CommitEditor();
  virtual void OnEditorClosed() {}
  virtual void Activated(const HModelIndex& index) {}
  virtual void NotifyVisibleItems() {}
  virtual void OnScrolled(int32_t dx, int32_t dy) {}

  // --- plain operations ---
  void SetItemDelegate(HAbstractDelegate* delegate);
  void SetSelectionEnabled(bool on);
  void SetIndexSelected(const HModelIndex& index, bool select);
  std::vector<HModelIndex> SelectedRows(bool treeOrder);
  void AcquireEncoder();
  void ReleaseEncoder();

  HAbstractModel* GetModel() const { return m_model; }
  HItemSelectionModel* GetSelectionModel() const { return m_selection; }
  const HModelIndex& GetRootIndex() const { return m_rootIndex; }
  const HModelIndex& GetEditingIndex() const { return m_editingIndex; }
  HWidget* GetEditor() const { return m_attached; }
  bool IsSelectionEnabled() const { return m_selectionEnabled; }
  int32_t GetSelectionMode() const { return m_selectionMode; }
  void SetSelectionMode(int32_t mode) { m_selectionMode = mode; }
  bool IsSortingEnabled() const { return m_sortingEnabled; }
  void SetSortingEnabled(bool on) { m_sortingEnabled = on; }
  HHeaderView* GetHorizontalHeader() const { return m_hHeader; }
  HHeaderView* GetVerticalHeader() const { return m_vHeader; }
  HAbstractDelegate* GetItemDelegate() const { return m_defaultDelegate; }
  bool HoldsEncoder() const { return m_encoder != nullptr; }

 protected:
  // Closes an open editor without writing it back, for an editor whose
  // model or row is going away.
  void DiscardEditor();
  // The editing index follows removed and reordered rows; an edit of a
  // row about to be removed ends without writing.
  void FollowRemoval(const HItemSelectionRange& range);
  void FollowReorder(const HModelReorderRecord& record);
  // The rectangle in view coordinates moved to the screen and repainted.
  void InvalidateViewRect(const HRect& rect);
  // The editing trigger of a double click or a touch activation.
  void EditOrActivateAt(const HMessage& mail);

  HModelIndex m_rootIndex;
  HAbstractDelegate* m_defaultDelegate;
  std::map<int32_t, HAbstractDelegate*> m_rowDelegates;
  std::map<int32_t, HAbstractDelegate*> m_columnDelegates;
  HHeaderView* m_hHeader = nullptr;
  HHeaderView* m_vHeader = nullptr;
  HModelIndex m_editingIndex;
  HItemSelectionModel* m_selection;
  bool m_selectionEnabled = true;
  int32_t m_selectionMode = 1;
  bool m_sortingEnabled = true;
  HAbstractModel* m_model = nullptr;
  HMultiEncoderResApplicant* m_encoder = nullptr;
  bool m_encoderMailsSubscribed = false;
};
