/*
 * Keeps the text, icons, order and edit state of list rows and their cells, and leaves placing and
 * painting to the list view. A cell reaches the view through its row, so a cell whose row has no
 * view can still hold text but cannot repaint, notify or edit. A click on a selected row goes
 * through HListView::SetEditItem to BeginEdit, which puts a control over the cell. EndEdit takes
 * the text back and deletes that control. Check box and radio cells change state on the click
 * itself and report it to the view's parent.
 */
#include "zivudid/framework/widgets/HListItem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zivudid/framework/commontool/pictures/HDBImageList.h"
#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditCtrlVerifier.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {

// Reads from colour group 0 and gives 0 when there is no such group.
uint32_t CurrentRole(int32_t role) {
  const HColorGroup* g = HColorRoleLib::Instance().GetGroup(0);
  return g ? g->GetColor(role) : 0;
}

// Null stays null, so a text that was never set remains distinct from an empty one. The copies are
// released with delete[].
char* Copy(const char* text) { return text ? DupString(text) : nullptr; }

constexpr int32_t kCheckKeyRole = 384;

}  // namespace

HImage* LookUpListIcon(const std::string& name) {
  return name.empty() ? nullptr : HIconLib::Instance().GetIcon(name.c_str(), true);
}

// ------------------------------------------------------------------ cell

HListCell::HListCell(HListItem* owner) : m_owner(owner), m_iconKey(CurrentRole(93)) {}

// m_text comes from Copy, so it is an array owned by this cell alone.
HListCell::~HListCell() { delete[] m_text; }

const char* HListCell::GetText() { return m_text; }

// The copy is made before the old buffer goes, so text may point into the cell's own m_text.
void HListCell::StoreText(const char* text) {
  char* copy = Copy(text);
  delete[] m_text;
  m_text = copy;
}

void HListCell::SetText(const char* text) { StoreText(text); }

HListView* HListCell::GetListView() const { return m_owner ? m_owner->GetListView() : nullptr; }

// The column is not stored: it is searched for in the row by pointer, so it stays right when cells
// are added. It is -1 without a row, or while the cell is not yet in its row, as during
// construction.
int32_t HListCell::GetColumn() const { return m_owner ? m_owner->GetCellIndex(this) : -1; }

void HListCell::RepaintRow() {
  if (m_owner) m_owner->Repaint();
}

// Start of the text within a column w wide. With margin 2, w 100 and a text 40 wide, align 0 gives
// 2, align 1 gives 30 and align 2 gives 58. Centred text that would come closer than the margin
// starts at the margin instead: 97 wide gives x = 1, so 2 is used. Right-aligned text wider than
// the column gives a negative offset.
int32_t HListCell::GetTextOffset(int32_t w) {
  HListView* view = GetListView();
  const int32_t t = HWidget::TextWidth(view ? view->GetFont() : HWidget::GetDefaultFont(), GetText());
  switch (m_align) {
    case 0: return m_margin;
    case 2: return w - m_margin - t;
    case 1: {
      const int32_t x = (w - t) / 2;
      return t + m_margin < w && x >= m_margin ? x : m_margin;
    }
    default: return 0;
  }
}

HImage* HListCell::GetIcon() { return LookUpListIcon(m_iconName); }

void HListCell::SetIcon(const char* name, uint32_t keyColour) {
  m_iconName = name ? name : "";
  m_iconKey = keyColour;
}

// Compares through the virtual GetText, so a cell that is being edited may answer with its
// editor's text.
bool HListCell::IsLess(HListCell* other) {
  HListView* view = GetListView();
  return CompareItemText(GetText(), other ? other->GetText() : nullptr, view ? view->GetFont() : nullptr) < 0;
}

void HListCell::OnClick(int32_t x, int32_t y, int32_t width, int32_t height, const HMessage* mail) {
  HListView* view = GetListView();
  // A click on a row that is not selected starts no edit. A view can only come from m_owner, so
  // m_owner is not null after the first test.
  if (!view || !m_owner->IsSelected()) return;
  // This must come before BeginEdit: it ends the edit of another row, which stores that row's
  // text, and records this row so that HListView::EndEdit can find it later.
  view->SetEditItem(m_owner);
  BeginEdit(x, y, width, height, mail);
}

// The far edges are inclusive, hence the -1: left 50 and width 80 draw to x = 129. A cell beyond
// the view's columns has width 0.
void HListCell::DrawFrame(HPainter& painter, uint32_t colour) {
  HListView* view = GetListView();
  const int32_t column = GetColumn();
  if (!view || column < 0) return;
  const int32_t index = view->GetItemIndex(m_owner);
  const int32_t left = m_owner->GetCellX(column);
  const int32_t top = view->GetItemY(index);
  const int32_t w = column < view->GetColumnCount() ? view->GetColumnWidths()[static_cast<size_t>(column)] : 0;
  painter.SetColor(colour);
  painter.DrawRect(left, top, left + w - 1, top + view->GetRowHeight() - 1);
}

// ------------------------------------------------------------ check box

HCheckBoxListCell::HCheckBoxListCell(HListItem* owner, bool ticked, const char* text)
    : HListCell(owner), m_ticked(ticked) {
  // StoreText is used because ChooseIcon and the text must be set without reaching for an editor
  // or a repaint; the row may have no view yet.
  StoreText(text);
  ChooseIcon();
}

// The index is built from two bits, hover as 2 and ticked as 1, so the order of kNames matters:
// hovered and ticked gives 3, the last name. Call it after each change of m_hover or m_ticked. It
// does not repaint.
void HCheckBoxListCell::ChooseIcon() {
  static const char* const kNames[] = {"CheckBox_Normal", "CheckBox_Normal_Selected", "CheckBox_Float",
                                       "CheckBox_Float_Selected"};
  HListCell::SetIcon(kNames[(m_hover ? 2 : 0) + (m_ticked ? 1 : 0)], CurrentRole(kCheckKeyRole));
}

// Unlike the base cell, it reacts whether or not the row is selected. The new state and icon are
// in place before the parent is told, so a handler that queries the cell sees the new value.
void HCheckBoxListCell::OnClick(int32_t, int32_t, int32_t, int32_t, const HMessage*) {
  m_ticked = !m_ticked;
  ChooseIcon();
  RepaintRow();
  HListView* view = GetListView();
  if (!view) return;
  const int32_t row = view->GetItemIndex(m_owner);
  view->NotifyParent(WN_CHECK_TOGGLED, m_ticked ? 1 : 0, PackData(row, GetColumn()));
}

void HCheckBoxListCell::SetHover(bool on) {
  if (m_hover == on) return;
  m_hover = on;
  ChooseIcon();
  RepaintRow();
}

// Setting the state from code repaints the row but sends no WN_CHECK_TOGGLED; only a click does.
void HCheckBoxListCell::SetChecked(bool on) {
  m_ticked = on;
  ChooseIcon();
  RepaintRow();
}

// ---------------------------------------------------------- radio button

HRadioButtonListCell::HRadioButtonListCell(HListItem* owner, bool selectWhenFirst, int32_t column, const char* text)
    : HListCell(owner), m_column(static_cast<int16_t>(column - 1)) {
  StoreText(text);
  HListView* view = GetListView();
  // The view is known here only if the row was given its owner before the cell was built. An item
  // count of 0 means this row is not inserted yet, so the button of the first row to be built is
  // the one that starts selected.
  if (view && view->GetItemCount() == 0 && selectWhenFirst) {
    Select();
  } else {
    ChooseIcon();
  }
}

// Same index scheme as the check box: 2 for hover plus 1 for selected. This one also repaints the
// row, so its callers need not.
void HRadioButtonListCell::ChooseIcon() {
  static const char* const kNames[] = {"RadioButton_Normal", "RadioButton_Normal_Selected", "RadioButton_Float",
                                       "RadioButton_Float_Selected"};
  HListCell::SetIcon(kNames[(m_hover ? 2 : 0) + (m_selected ? 1 : 0)], CurrentRole(kCheckKeyRole));
  RepaintRow();
}

void HRadioButtonListCell::Deselect() {
  m_selected = false;
  ChooseIcon();
}

// All radio cells in the same column form one group. Buttons that give way are reported first,
// with 0, and this one last, with 1. A click on the selected button changes nothing, so a user
// cannot leave the group empty.
void HRadioButtonListCell::Select() {
  if (m_selected) return;
  HListView* view = GetListView();
  if (view) {
    for (int32_t row = 0; row < view->GetItemCount(); ++row) {
      // Other rows may hold a different kind of cell in this column, or none; the cast gives null
      // for both and they are skipped.
      auto* cell = dynamic_cast<HRadioButtonListCell*>(view->GetCell(m_column, row));
      if (!cell || !cell->m_selected || cell == this) continue;
      cell->Deselect();
      view->NotifyParent(WN_GROUP_CHANGED, 0, PackData(row, m_column));
    }
  }
  m_selected = true;
  if (view) view->NotifyParent(WN_GROUP_CHANGED, 1, PackData(view->GetItemIndex(m_owner), m_column));
  ChooseIcon();
}

void HRadioButtonListCell::SetHover(bool on) {
  if (m_hover == on) return;
  m_hover = on;
  ChooseIcon();
}

// ------------------------------------------------------------- edit text

HEditTextListCell::HEditTextListCell(HListItem* owner, int16_t maxLength) : HListCell(owner), m_maxLength(maxLength) {}

// Deletes an open editor without storing its text. The row's destructor calls EndEdit first, while
// the cell is still whole, so the text is kept on that path.
HEditTextListCell::~HEditTextListCell() { delete m_editor; }

void HEditTextListCell::BeginEdit(int32_t x, int32_t y, int32_t width, int32_t height, const HMessage*) {
  HListView* view = GetListView();
  // A second BeginEdit while the editor is open is ignored, so what the user has typed is not
  // replaced.
  if (!view || m_editor) return;
  HCtrlAbstractFactory* factory = view->GetFactory() ? view->GetFactory() : HCtrlAbstractFactory::GetFactory(0);
  m_editor = factory->CreateEditText(view, 0, x, y, width, height);
  if (!m_editor) return;
  m_editor->SetMaxLength(static_cast<uint16_t>(m_maxLength));
  m_editor->SetText(GetText());
  // The edit owns the verifier it installs (and frees the one before).
  if (m_source) m_editor->SetVerifier(m_source->CreateVerifier());
  m_editor->Show();
  // Focus comes last, once the editor is complete, because losing it is what ends the edit through
  // OnChildMail.
  m_editor->SetFocus();
}

void HEditTextListCell::EndEdit() {
  if (!m_editor) return;
  HEditText* editor = m_editor;
  // m_editor is cleared before anything else, so a focus-lost mail that arrives while the editor
  // is being deleted finds null and does not store or delete twice. The editor itself lives until
  // its text has been stored.
  m_editor = nullptr;
  SetText(editor->GetText());
  delete editor;
  RepaintRow();
}

bool HEditTextListCell::OnChildMail(HChildMessage& record) {
  if (record.mailId != WN_FOCUS_LOST) return false;
  EndEdit();
  return true;
}

void HEditTextListCell::SetMaxLength(int16_t n) {
  m_maxLength = n;
  if (m_editor) m_editor->SetMaxLength(static_cast<uint16_t>(n));
}

// --------------------------------------------------------------- integer

void HIntListCell::SetText(const char* text) {
  if (!text) {
    StoreText("");
    return;
  }
  // The text is rebuilt from the parsed number: "007" is kept as "7", "12abc" as "12", and text
  // without a leading number as "0".
  SetIntValue(std::atoi(text));
}

void HIntListCell::SetIntValue(int32_t n) {
  m_number = n;
  m_hasValue = true;
  // Twelve bytes hold the longest value, -2147483648, which is 11 characters plus the terminating
  // zero.
  char buffer[12];
  std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(n));
  StoreText(buffer);
}

// Cells without a number sort before those with one. Two cells without a number are equal, as
// neither is less. A null cell or one of another kind is never greater.
bool HIntListCell::IsLess(HListCell* other) {
  auto* o = dynamic_cast<HIntListCell*>(other);
  if (!o || !o->m_hasValue) return false;
  if (!m_hasValue) return true;
  return m_number < o->m_number;
}

// ---------------------------------------------------------- combo column

HComboBox* CreateCellChooser(HListView* view, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!view) return nullptr;
  HCtrlAbstractFactory* factory = view->GetFactory() ? view->GetFactory() : HCtrlAbstractFactory::GetFactory(0);
  HComboBox* chooser = factory->CreateComboBox(view, HComboBoxListColumn::kEditorId, x, y, width, height);
  if (chooser) chooser->SetDropDownHeight(static_cast<int16_t>(3 * height));
  return chooser;
}

HComboBoxListColumn::~HComboBoxListColumn() { delete m_editor; }

// While the combo box is open it holds the current text, and the stored text is out of date until
// EndEdit.
const char* HComboBoxListColumn::GetText() { return m_editor ? m_editor->GetText() : HListCell::GetText(); }

void HComboBoxListColumn::SetText(const char* text) {
  if (m_editor) {
    m_editor->SetText(text);
  } else {
    HListCell::SetText(text);
  }
}

void HComboBoxListColumn::BeginEdit(int32_t x, int32_t y, int32_t width, int32_t height, const HMessage*) {
  HListView* view = GetListView();
  if (!view || m_editor) return;
  m_editX = static_cast<int16_t>(x);
  m_editY = static_cast<int16_t>(y);
  m_editor = CreateCellChooser(view, x, y, width, height);
  if (!m_editor) return;
  for (const std::string& choice : m_choices) m_editor->InsertItem(choice.c_str(), -1, 0, nullptr, 0);
  int32_t chosen = 0;
  // The base GetText is named on purpose: m_editor is already set, so the virtual one would ask
  // the new combo box instead of the stored text.
  const char* own = HListCell::GetText();
  for (size_t i = 0; own && i < m_choices.size(); ++i) {
    // The first match wins when a choice occurs twice. Text that matches no choice, or no text,
    // leaves index 0 chosen.
    if (m_choices[i] == own) {
      chosen = static_cast<int32_t>(i);
      break;
    }
  }
  m_editor->SetCurSel(static_cast<int16_t>(chosen));
  m_editor->Show();
  m_editor->OpenDropDown(true);
}

void HComboBoxListColumn::EndEdit() {
  if (!m_editor) return;
  HComboBox* editor = m_editor;
  m_editor = nullptr;
  // The text is copied out before the combo box is deleted, since the pointer it returns may
  // belong to it.
  const std::string text = editor->GetText() ? editor->GetText() : "";
  delete editor;
  HListCell::SetText(text.c_str());
  RepaintRow();
}

// ------------------------------------------------------------------- row

HListItem::HListItem(const char* name) : m_name(Copy(name)), m_dataText(Copy(name)) {}

// Makes one plain cell per column and no name. With texts null the cells stay without text;
// otherwise texts needs count entries, which may be null.
HListItem::HListItem(int32_t count, const char* const* texts) {
  for (int32_t i = 0; i < count; ++i) {
    auto* cell = new HListCell(this);
    if (texts) cell->SetText(texts[i]);
    m_cells.push_back(cell);
  }
}

HListItem::~HListItem() {
  // Edits end while the cells and the view pointer are still valid, because storing the text asks
  // the view for a repaint.
  EndEdit();
  for (HListCell* c : m_cells) delete c;
  delete[] m_name;
  delete[] m_dataText;
  SetImage(nullptr);
  if (m_view) m_view->ForgetRow(this);
}

void HListItem::MarkContentChanged() {
  if (m_view) m_view->MarkContentChanged();
}

void HListItem::SetIcon(const char* name, uint32_t keyColour) {
  m_iconName = name ? name : "";
  m_iconKey = keyColour;
  MarkContentChanged();
}

void HListItem::SetImage(HDIB* image, HImageList* from) {
  // Setting the same picture again must stop here, or the code below would release the picture
  // that is being kept.
  if (image == m_image) return;
  if (m_imageFrom) {
    m_imageFrom->ReleaseImage(m_image);
  } else {
    delete m_image;
  }
  m_image = image;
  // The lender is remembered only together with a picture, so the next call knows whether to give
  // back or delete.
  m_imageFrom = image ? from : nullptr;
}

bool HListItem::IsLess(HListItem* other) {
  return CompareItemText(m_name, other ? other->m_name : nullptr, m_view ? m_view->GetFont() : nullptr) < 0;
}

// Falls back to comparing names when either row lacks the sort column, since GetCell does not
// check its index.
bool HListItem::IsLessBySortColumn(HListItem* other) {
  const int32_t column = m_view ? m_view->GetSortColumn() : 0;
  if (m_cells.empty() || !other || !IsValidColumn(column) || !other->IsValidColumn(column)) return IsLess(other);
  return GetCell(column)->IsLess(other->GetCell(column));
}

int32_t HListItem::GetCellIndex(const HListCell* cell) const {
  for (size_t i = 0; i < m_cells.size(); ++i)
    if (m_cells[i] == cell) return static_cast<int32_t>(i);
  return -1;
}

// Adds the widths of the columns to the left to the list border: border 1 and widths 40 and 60 put
// column 1 at 41. The view's horizontal scroll offset is not part of the result.
int32_t HListItem::GetCellX(int32_t column) const {
  int32_t x = m_view ? m_view->GetListBorder() : 0;
  if (!m_view || column <= 0) return x;
  const std::vector<int16_t>& widths = m_view->GetColumnWidths();
  for (int32_t i = 0; i < column && i < static_cast<int32_t>(widths.size()); ++i) x += widths[static_cast<size_t>(i)];
  return x;
}

void HListItem::SetName(const char* text) {
  char* copy = Copy(text);
  delete[] m_name;
  m_name = copy;
  MarkContentChanged();
}

void HListItem::SetData(const char* text) {
  char* copy = Copy(text);
  delete[] m_dataText;
  m_dataText = copy;
}

void HListItem::SetSelected(bool on) {
  if (m_selected == on) return;
  m_selected = on;
  // Deselecting the row closes the editor of its active cell, so its text is stored before the
  // selection moves on.
  if (!on && m_activeCell) m_activeCell->EndEdit();
  Repaint();
}

void HListItem::SetHover(bool on) {
  if (m_hover == on) return;
  m_hover = on;
  Repaint();
}

void HListItem::Repaint() {
  if (m_view) m_view->RepaintItem(this);
}

int32_t HListItem::GetHeight() const {
  if (!m_view) return HLayoutInfoFile::Instance().GetValue("MUF_DefaultListItemHeight");
  return m_view->GetRowHeight();
}

int32_t HListItem::GetWidth() const { return m_view ? m_view->GetItemWidth() : 0; }

HImage* HListItem::GetIconImage() const { return LookUpListIcon(m_iconName); }

bool HListItem::IsFocusItem() const { return m_view && m_view->GetFocusItem() == this; }

// Goes through every cell, as the row does not record which one has an editor; the cells without
// one ignore the call.
void HListItem::EndEdit() {
  for (HListCell* c : m_cells) c->EndEdit();
}

// The row height belongs to the view, so this changes it for the whole list, not just for this
// row.
void HListItem::SetViewRowHeight(int16_t height) {
  if (m_view) m_view->SetRowHeight(height);
}
