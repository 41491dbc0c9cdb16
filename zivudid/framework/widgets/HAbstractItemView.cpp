
#include "zivudid/framework/widgets/HAbstractItemView.h"

#include <algorithm>

#include "src/kernel/HResManager.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/widgets/HAbstractModel.h"
#include "zivudid/framework/widgets/HHeaderView.h"
#include "zivudid/framework/widgets/HItemDelegate.h"
#include "zivudid/framework/widgets/HItemSelectionModel.h"

namespace {

constexpr int32_t kModelMails[] = {MODEL_INDEX_CHANGED,    MODEL_ROWS_INSERTED,    MODEL_ROWS_REMOVED,
                                   MODEL_COLUMNS_INSERTED, MODEL_COLUMNS_REMOVED,  MODEL_SORTED,
                                   MODEL_INDEXES_CHANGED,  MODEL_RESET,            MODEL_DESTROYED,
                                   MODEL_RANGE_REMOVING,   MODEL_ROWS_REORDERED};


template <typename T>
const T& RecordOf(const HMessage& mail) {
  return *reinterpret_cast<const T*>(mail.data);
}

}  // namespace

HAbstractItemView::HAbstractItemView(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HScrollable(parent, id, x, y, width, height),
      m_defaultDelegate(new HAbstractDelegate),
      m_selection(new HItemSelectionModel(this, nullptr)) {
  for (int32_t mail : kModelMails) SubscribeMail(mail, ANY_SENDER);
  CreateChildMailQueue(32);
  SetFocusable();
}

HAbstractItemView::~HAbstractItemView() {
  delete m_defaultDelegate;
  delete m_hHeader;
  delete m_vHeader;
  for (auto& [row, d] : m_rowDelegates) delete d;
  for (auto& [column, d] : m_columnDelegates) delete d;
  delete m_encoder;
  m_rowDelegates.clear();
  m_columnDelegates.clear();
}

// ------------------------------------------------------------- delegates

HAbstractDelegate* HAbstractItemView::RowDelegate(const HModelIndex& index) {
  if (!index.IsValid()) return nullptr;
  auto it = m_rowDelegates.find(index.Row());
  return it == m_rowDelegates.end() ? nullptr : it->second;
}

HAbstractDelegate* HAbstractItemView::ColumnDelegate(const HModelIndex& index) {
  if (!index.IsValid()) return nullptr;
  auto it = m_columnDelegates.find(index.Column());
  return it == m_columnDelegates.end() ? nullptr : it->second;
}

HAbstractDelegate* HAbstractItemView::DelegateForIndex(const HModelIndex& index) {
  if (HAbstractDelegate* d = RowDelegate(index)) return d;
  if (HAbstractDelegate* d = ColumnDelegate(index)) return d;
  return m_defaultDelegate;
}

bool HAbstractItemView::SetColumnDelegate(int32_t column, HAbstractDelegate* delegate) {
  const int32_t logical = m_hHeader ? m_hHeader->LogicalIndex(column) : -1;
  if (logical < 0) {
    delete delegate;  // the view was handed it to own
    return true;
  }
  auto it = m_columnDelegates.find(logical);
  if (it != m_columnDelegates.end()) {
    delete it->second;
    m_columnDelegates.erase(it);
  }
  m_columnDelegates[logical] = delegate;
  return true;
}

void HAbstractItemView::SetItemDelegate(HAbstractDelegate* delegate) {
  if (delegate == m_defaultDelegate) return;
  delete m_defaultDelegate;
  m_defaultDelegate = delegate ? delegate : new HAbstractDelegate;
}

// ----------------------------------------------------------- model, rows

void HAbstractItemView::SetSelectionModel(HItemSelectionModel* selection) {
  m_selection = selection;
  if (m_selection) m_selection->SetModel(m_model);
}

void HAbstractItemView::SetModel(HAbstractModel* model) {
  if (model == m_model) return;
  m_model = model;
  if (m_selection) m_selection->SetModel(model);
}

bool HAbstractItemView::IsIndexHidden(const HModelIndex& index) {
  return IsRowHidden(index.Row(), index.Parent()) || IsColumnHidden(index.Column());
}

bool HAbstractItemView::IsColumnHidden(int32_t column) { return m_hHeader && m_hHeader->IsSectionHidden(column); }

bool HAbstractItemView::IsSelected(const HModelIndex& index) { return m_selection && m_selection->IsSelected(index); }

void HAbstractItemView::SetHScrollBarMode(int32_t mode) {
  if (auto* frame = dynamic_cast<HScrollView*>(GetParent() ? GetParent()->GetParent() : nullptr))
    frame->SetHScrollBarMode(mode);
}

void HAbstractItemView::SetVScrollBarMode(int32_t mode) {
  if (auto* frame = dynamic_cast<HScrollView*>(GetParent() ? GetParent()->GetParent() : nullptr))
    frame->SetVScrollBarMode(mode);
}

void HAbstractItemView::ContentChanged() {
  NotifyVisibleItems();
  NotifyParentAsync(WN_CONTENT_SIZE, 0, 0);
}

void HAbstractItemView::RefreshAll() {
  Invalidate();
  NotifyParentAsync(WN_CONTENT_SIZE, 0, 0);
}

void HAbstractItemView::InvalidateViewRect(const HRect& rect) {
  HRect r = rect;
  r.Offset(m_x, m_y);
  if (!r.IsEmpty()) InvalidateRect(r);
}

// ------------------------------------------------------------ model mails

void HAbstractItemView::ProcessMail(HMessage& record) {
  const auto dataIsModel = [&] { return m_model && reinterpret_cast<HAbstractModel*>(record.data) == m_model; };
  // A column change at the top level carries no model in its record; the
  // publisher tells whose it is.
  const auto columnsOfModel = [&](const HModelStructureRecord& r) {
    return m_model && (r.model == m_model || (!r.model && !r.parent.IsValid() && record.sender == m_model));
  };
  switch (record.mailId) {
    case MODEL_ROWS_INSERTED: {
      const auto& r = RecordOf<HModelStructureRecord>(record);
      if (!m_model || r.model != m_model) return;
      if (m_selection) m_selection->AdjustForInsertedRows(r);
      if (m_editingIndex.IsValid() && m_editingIndex.Parent() == r.parent && m_editingIndex.Row() >= r.first)
        m_editingIndex.SetRow(m_editingIndex.Row() + r.count);
      OnRowsInserted(r);
      return;
    }
    case MODEL_ROWS_REMOVED: {
      const auto& r = RecordOf<HModelStructureRecord>(record);
      if (m_model && r.model == m_model) OnRowsRemoved(r);
      return;
    }
    case MODEL_COLUMNS_INSERTED: {
      const auto& r = RecordOf<HModelStructureRecord>(record);
      if (columnsOfModel(r)) OnColumnsInserted(r);
      return;
    }
    case MODEL_COLUMNS_REMOVED: {
      const auto& r = RecordOf<HModelStructureRecord>(record);
      if (columnsOfModel(r)) OnColumnsRemoved(r);
      return;
    }
    case MODEL_SORTED:
      if (dataIsModel()) OnColumnChanged(record.param);
      return;
    case MODEL_ROWS_REORDERED: OnRowsReordered(RecordOf<HModelReorderRecord>(record)); return;
    case MODEL_INDEX_CHANGED: {
      const auto& index = RecordOf<HModelIndex>(record);
      if (m_model && index.Model() == m_model) OnIndexChanged(index);
      return;
    }
    case MODEL_RANGE_REMOVING: {
      const auto& range = RecordOf<HItemSelectionRange>(record);
      OnRangeRemoving(range.TopLeft(), range.BottomRight());
      return;
    }
    case MODEL_INDEXES_CHANGED: {
      const auto& r = RecordOf<HModelListRecord>(record);
      if (!m_model || r.model != m_model) return;
      OnIndexesChanged(r);
      NotifyParentAsync(IV_SELECTION_SHOWN, 0, 0);
      return;
    }
    case MODEL_RESET:
      if (dataIsModel()) OnModelReset();
      return;
    case MODEL_DESTROYED:
      if (dataIsModel()) OnModelDestroyed();
      return;
    case MAIL_KNOB_ACTIVATE:
      ActivateHover();
      MarkHandled(record);
      return;
    case INPUT_MAIL_SELECT:
      SelectHover();
      MarkHandled(record);
      return;
    default: HScrollable::ProcessMail(record); return;
  }
}

void HAbstractItemView::OnIndexChanged(const HModelIndex& index) {
  HRect r;
  VisualRect(r, index);
  const HRect view(0, 0, GetWidth(), GetHeight());
  r = HRect(std::max(r.left, view.left), std::max(r.top, view.top), std::min(r.right, view.right),
            std::min(r.bottom, view.bottom));
  if (r.left < r.right && r.top < r.bottom) InvalidateViewRect(r);
}

bool HAbstractItemView::OnRowsReordered(const HModelReorderRecord& record) {
  if (!m_model || record.model != m_model) return false;
  if (m_selection && m_selectionEnabled) m_selection->RemapRows(record);
  FollowReorder(record);
  return true;
}

void HAbstractItemView::FollowReorder(const HModelReorderRecord& record) {
  if (!m_editingIndex.IsValid() || m_editingIndex.Parent() != record.parent) return;
  const int32_t row = m_editingIndex.Row();
  if (row >= 0 && row < static_cast<int32_t>(record.rowMap.size()))
    m_editingIndex.SetRow(record.rowMap[static_cast<size_t>(row)]);
}

void HAbstractItemView::FollowRemoval(const HItemSelectionRange& range) {
  if (!m_editingIndex.IsValid() || m_editingIndex.Model() != range.TopLeft().Model()) return;
  const HModelIndex parent = range.Parent();
  for (HModelIndex at = m_editingIndex; at.IsValid();) {
    const HModelIndex up = at.Parent();
    if (up == parent && at.Row() >= range.Top() && at.Row() <= range.Bottom()) {
      DiscardEditor();
      m_editingIndex = HModelIndex();
      return;
    }
    at = up;
  }
  if (m_editingIndex.Parent() == parent && m_editingIndex.Row() > range.Bottom())
    m_editingIndex.SetRow(m_editingIndex.Row() - (range.Bottom() - range.Top() + 1));
}

void HAbstractItemView::OnRangeRemoving(const HModelIndex& topLeft, const HModelIndex& bottomRight) {
  const HItemSelectionRange range(topLeft, bottomRight);
  if (!range.IsValid() || !m_model) return;
  FollowRemoval(range);
  if (m_selection && !m_selection->Selection().empty()) m_selection->OnRangeRemoved(range);
}

void HAbstractItemView::DiscardEditor() {
  HWidget* editor = m_attached;
  m_attached = nullptr;
  HAbstractDelegate::DiscardEditor(editor);
}

void HAbstractItemView::OnModelReset() {
  // The edited item is gone with the rest: the editor closes unwritten.
  DiscardEditor();
  Reset();
  if (m_selection) m_selection->Forget();
  Invalidate();
}

void HAbstractItemView::OnModelDestroyed() {
  DiscardEditor();
  m_editingIndex = HModelIndex();
  m_model = nullptr;
  if (m_selection) m_selection->Reset();
  Invalidate();
}

void HAbstractItemView::OnIndexesChanged(const HModelListRecord& record) {
  if (!record.indexes.empty()) OnSelectionChanged(record.indexes);
  if (m_selection) OnSelectionChanged(m_selection->Selection());
}

void HAbstractItemView::Reset() {
  m_editingIndex = HModelIndex();
  ResetHOffset();
  ResetVOffset();
  ContentChanged();
  NotifyScrollRangeChanged();
}

// ---------------------------------------------------------------- editing

bool HAbstractItemView::Edit(const HModelIndex& index) {
  if (!index.IsValid()) {
    CommitEditor();
    return false;
  }
  if (m_editingIndex != index) {
    CommitEditor();
  } else if (m_attached) {
    return true;  // this cell's editor is open already
  }
  HRect rect;
  EditRect(rect, index);
  HAbstractDelegate* delegate = DelegateForIndex(index);
  HWidget* editor = delegate->CreateEditor(this, AllocateDynamicObjectId(), rect, index);
  if (!editor) return m_attached != nullptr;
  editor->Show();
  editor->SetFocus();
  m_attached = editor;
  m_editingIndex = index;
  delegate->SetEditorData(index, editor);
  ScrollTo(m_editingIndex);
  return true;
}

void HAbstractItemView::CommitEditor() {
  if (!m_editingIndex.IsValid()) return;
  HAbstractDelegate* delegate = DelegateForIndex(m_editingIndex);
  // The editor leaves the view before the delegate deletes it: the focus
  // hand-back on the way may come back here.
  HWidget* editor = m_attached;
  m_attached = nullptr;
  if (!delegate->DestroyEditor(m_editingIndex, editor)) {
    m_attached = editor;
    return;
  }
  HRect r;
  EditRect(r, m_editingIndex);
  InvalidateViewRect(r);
}

void HAbstractItemView::EditOrActivateAt(const HMessage& mail) {
  const HModelIndex index = IndexAt(PointerX(mail), PointerY(mail));
  if (!index.IsValid()) return;
  HRect r;
  EditRect(r, index);
  const int32_t x = PointerX(mail) - m_x, y = PointerY(mail) - m_y;
  const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
  if (inside && Edit(index)) return;
  Activated(index);
}

// ---------------------------------------------------------- base handlers

void HAbstractItemView::OnBroadcast(HMessage& record) {
  if (record.mailId == INPUT_MAIL_KNOB_STEP) {
    MoveHover(record.param == 3, static_cast<int32_t>(record.data));
    NotifyParentAsync(IV_HOVER_MOVED, 0, 0);
    return;
  }
  HScrollable::OnBroadcast(record);
}

void HAbstractItemView::OnChildNotify(HChildMessage& record) {
  if (record.mailId == WN_FOCUS_LOST) {
    if (m_editingIndex.IsValid())
      NotifyParent(IV_EDITOR_FOCUS_LOST, 0, reinterpret_cast<intptr_t>(&m_editingIndex));
    return;
  }
  HScrollable::OnChildNotify(record);
}

void HAbstractItemView::LoseFocus() {
  if (m_editingIndex.IsValid()) {
    CommitEditor();
    OnEditorClosed();
  }
  HScrollable::LoseFocus();
}

void HAbstractItemView::OnKey(HMessage& key) {
  if (!m_focused) return;
  const int32_t code = KeyCodeOf(key), modifier = KeyModifiersOf(key);
  if (m_focusedChild) {
    int32_t move = 0;
    if (key.mailId == INPUT_MAIL_KEY) {
      if (code == KEY_TAB) move = modifier == KEY_MOD_SHIFT ? GN_FOCUS_PREV : GN_FOCUS_NEXT;
      if (code == KEY_ENTER) move = GN_FOCUS_NEXT;
      if (code == KEY_UP) move = GN_FOCUS_UP;
      if (code == KEY_DOWN) move = GN_FOCUS_DOWN;
    }
    if (move == 0) {
      m_focusedChild->OnKey(key);
      return;
    }
    HChildMessage r{m_focusedChild->GetObjectId(), move, 0, reinterpret_cast<intptr_t>(m_focusedChild), 0};
    HGraphObject::OnChildNotify(r);
    return;
  }
  if (key.mailId == INPUT_MAIL_KEY) {
    bool used = false;
    switch (code) {
      case KEY_TAB: used = KeyTab(modifier); break;
      case KEY_ENTER: used = KeyEnter(modifier); break;
      case KEY_UP: used = KeyUp(modifier); break;
      case KEY_DOWN: used = KeyDown(modifier); break;
      case KEY_RIGHT: used = KeyRight(modifier); break;
      case KEY_LEFT: used = KeyLeft(modifier); break;
      case KEY_HOME: used = KeyHome(modifier); break;
      case KEY_END: used = KeyEnd(modifier); break;
      default: break;
    }
    if (used) return;
  }
  HScrollable::OnKey(key);
}

void HAbstractItemView::OnMouseEnter(HMessage& mail) {
  HScrollable::OnMouseEnter(mail);
  AcquireEncoder();
}

void HAbstractItemView::OnMouseLeave() {
  HScrollable::OnMouseLeave();
  ReleaseEncoder();
}

void HAbstractItemView::OnLButtonDown(HMessage& mail) {
  HScrollable::OnLButtonDown(mail);
  CommitEditor();
}

void HAbstractItemView::OnLButtonExtra(HMessage& mail) { EditOrActivateAt(mail); }

void HAbstractItemView::OnTouchDown(HMessage& mail) {
  if (mail.mailId == GM_TOUCH_EXTRA) {
    EditOrActivateAt(mail);
    return;
  }
  HScrollable::OnTouchDown(mail);
}

void HAbstractItemView::SetScrollOffsets(int32_t x, int32_t y) {
  if (x == GetHOffset() && y == GetVOffset()) return;
  CommitEditor();
  ScrollBy(x - GetHOffset(), y - GetVOffset());
}

void HAbstractItemView::SetHOffsetField(int32_t x) {
  if (x == m_hOffset) return;
  const int32_t old = m_hOffset;
  m_hOffset = x;
  OnScrolled(x - old, 0);
}

void HAbstractItemView::SetVOffsetField(int32_t y) {
  if (y == m_vOffset) return;
  const int32_t old = m_vOffset;
  m_vOffset = y;
  OnScrolled(0, y - old);
}

// -------------------------------------------------------------- selection

void HAbstractItemView::SetSelectionEnabled(bool on) {
  if (on == m_selectionEnabled) return;
  m_selectionEnabled = on;
  if (!on && m_selection) m_selection->ClearSelection(true);
}

void HAbstractItemView::SetIndexSelected(const HModelIndex& index, bool select) {
  if (!index.IsValid() || !m_selectionEnabled || !m_selection) return;
  m_selection->Select(index, select ? SelClear | SelSelect | SelRows : SelDeselect | SelRows);
}

std::vector<HModelIndex> HAbstractItemView::SelectedIndexes() {
  std::vector<HModelIndex> out;
  if (!m_selection || !m_selectionEnabled) return out;
  for (const HModelIndex& index : m_selection->Selection()) {
    bool hidden = false;
    for (HModelIndex at = index; at.IsValid() && !hidden; at = at.Parent()) hidden = IsIndexHidden(at);
    if (!hidden) out.push_back(index);
  }
  return out;
}

std::vector<HModelIndex> HAbstractItemView::SelectedRows(bool treeOrder) {
  std::vector<HModelIndex> rows;
  for (const HModelIndex& index : SelectedIndexes()) {
    const bool seen = std::any_of(rows.begin(), rows.end(), [&](const HModelIndex& r) {
      return r.Row() == index.Row() && r.Model() == index.Model() && r.Item() == index.Item();
    });
    if (!seen) rows.push_back(index.Model()->Index(index.Row(), 0, index.Parent()));
  }
  if (!treeOrder) return rows;
  const auto byRow = [](const HModelIndex& a, const HModelIndex& b) { return a.Row() < b.Row(); };
  const auto take = [&rows, &byRow](const HModelIndex& parent) {
    std::vector<HModelIndex> taken;
    for (auto it = rows.begin(); it != rows.end();) {
      if (it->Parent() == parent) {
        taken.push_back(*it);
        it = rows.erase(it);
      } else {
        ++it;
      }
    }
    std::sort(taken.begin(), taken.end(), byRow);
    return taken;
  };
  std::vector<HModelIndex> out = take(m_rootIndex);
  while (!rows.empty()) {
    std::vector<std::vector<HModelIndex>> children(out.size());
    bool any = false;
    for (size_t h = out.size(); h-- > 0;) {
      children[h] = take(out[h]);
      any = any || !children[h].empty();
    }
    if (!any) {
      // Rows whose parent row is not selected cannot join the order; they
      // follow it instead of being lost.
      out.insert(out.end(), rows.begin(), rows.end());
      break;
    }
    for (size_t h = out.size(); h-- > 0;) out.insert(out.begin() + static_cast<std::ptrdiff_t>(h), children[h].begin(), children[h].end());
  }
  return out;
}

// ------------------------------------------------------------------- knob

void HAbstractItemView::AcquireEncoder() {
  if (!m_encoder) m_encoder = new HMultiEncoderResApplicant(this);
  if (m_encoder->Query(RES_TAG_ANY) != 2) m_encoder->Apply(0, 2, nullptr, nullptr);
  if (!m_encoderMailsSubscribed) {
    SubscribeMail(INPUT_MAIL_SELECT, ANY_SENDER);
    SubscribeMail(MAIL_KNOB_ACTIVATE, ANY_SENDER);
    m_encoderMailsSubscribed = true;
  }
}

void HAbstractItemView::ReleaseEncoder() {
  delete m_encoder;
  m_encoder = nullptr;
  if (m_encoderMailsSubscribed) {
    UnsubscribeMail(INPUT_MAIL_SELECT, ANY_SENDER);
    UnsubscribeMail(MAIL_KNOB_ACTIVATE, ANY_SENDER);
    m_encoderMailsSubscribed = false;
  }
}
