
#include "zivudid/framework/widgets/HComboBox.h"

#include <algorithm>
#include <cstring>

#include "src/kernel/HResManager.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HDateTimeCtrl.h"
#include "zivudid/framework/widgets/HEditCtrlVerifier.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {


bool Equal(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// Whether text begins with prefix, letters compared without case.
bool StartsNoCase(const char* text, const char* prefix) {
  if (!text || !prefix) return false;
  const size_t n = std::strlen(prefix);
  if (std::strlen(text) < n) return false;
  const std::string head(text, n);
  return CompareNoCase(head.c_str(), prefix) == 0;
}

}  // namespace

// ------------------------------------------------------------------ data

HComboBoxData::HComboBoxData(const char* text, int32_t data, const char* iconName, uint32_t iconKey)
    : m_data(data), m_iconKey(iconKey) {
  SetText(text);
  SetIconName(iconName);
}

void HComboBoxData::SetText(const char* text) {
  m_hasText = text != nullptr;
  m_text = text ? text : "";
}

void HComboBoxData::SetIconName(const char* name) {
  m_hasIcon = name != nullptr;
  m_icon = name ? name : "";
}

// ----------------------------------------------------------------- label

void HComboBoxLabel::OnMouseMove(HMessage& mail) {
  HLabel::OnMouseMove(mail);
  NotifyParentAsync(WN_NODE_MOVE, mail.param, mail.data);
}

int32_t HComboBoxLabel::GetDrawState() {
  if (IsDisabled()) return 1;
  if (m_pressed[0] || m_pressed[1]) return 7;
  if (m_highlight || m_focusLook) return 2;
  return 0;
}

void HComboBoxLabel::GetSkinBitmapName(std::string& out) {
  const int32_t state = GetDrawState();
  if (state >= 0 && state < 12 && !m_names[state].empty()) {
    out = m_names[state];
    return;
  }
  HWidget::GetSkinBitmapName(out);
}

void HComboBoxLabel::SetSkinBitmapName(int32_t state, const char* name) {
  if (state < 0 || state > 12) return;
  const std::string value = name ? name : "";
  if (state == 12) {
    for (std::string& n : m_names) n = value;
  } else {
    m_names[state] = value;
  }
}

void HComboBoxLabel::SetFocusLook(bool on) {
  if (m_focusLook == on) return;
  m_focusLook = on;
  RepaintWidget();
}

void HComboBoxLabel::SetPressedLook(bool on) {
  if (m_pressed[0] == on) return;
  m_pressed[0] = on;
  RepaintWidget();
}

// ------------------------------------------------------------ combo box

HComboBox::HComboBox(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                     HCtrlAbstractFactory* factory)
    : HWidget(parent, id, x, y, width, height),
      m_ownerId(AllocateDynamicObjectId()),
      m_rowHeight(static_cast<int16_t>(Layout("MUF_DefaultListItemHeight"))),
      m_factory(factory ? factory : HCtrlAbstractFactory::GetFactory(0)),
      m_nodeWidth(Layout("ComboBox_ClickNode_Width")) {
  m_dropHeight = static_cast<int16_t>(10 * m_rowHeight + 2);
  m_dropMax = m_dropHeight;
  m_dropMin = static_cast<int16_t>(4 * m_rowHeight + 2);
  RegisterDynamicObject(m_ownerId, this);
  CreateChildMailQueue(32);
  SetFocusable();
  m_knob = new HMultiEncoderResApplicant(this);
  m_node = m_factory->CreateClickNode(this, -2, width - m_nodeWidth, 0, m_nodeWidth, height);
  if (!m_node) m_node = new HClickNodeT(this, -2, width - m_nodeWidth, 0, m_nodeWidth, height);
  m_node->SetEdgeVisible(0, false);
  m_node->SetEdgeVisible(2, false);
  m_node->SetNodeStyle(GetStyle());
  m_node->SetStateIconName(0, "ComboClick_Normal");
  m_node->SetStateIconName(1, "ComboClick_Disable");
  m_node->SetStateIconName(3, "ComboClick_Sink");
  m_node->SetStateIconName(2, "ComboClick_Float");
  CreateLabel(0, 0, width - m_nodeWidth, height, nullptr);
  HWidget::SetBorder(0, 1);
  m_node->SetBorderFlags(2);
}

HComboBox::~HComboBox() {
  DeleteAllItems();
  ReleaseDynamicObjectId(m_ownerId, this);
  delete m_knob;
  m_knob = nullptr;
}

void HComboBox::CreateLabel(int32_t x, int32_t y, int32_t width, int32_t height, const char* text) {
  delete m_label;
  m_label = new HComboBoxLabel(this, -2, x, y, width, height);
  m_label->SetEdgeVisible(0, IsEdgeVisible(0));
  m_label->SetEdgeVisible(2, IsEdgeVisible(2));
  m_label->SetEdgeVisible(1, false);
  m_label->SetEdgeVisible(3, false);
  m_label->SetTextAlign(0, 1);
  m_label->SetTextMarginX(GetTextMarginX());
  const int32_t r = std::min(std::min(width, height) / 2, 10);
  m_label->SetCornerRadius(r, r);
  m_label->SetBorder(3, 1);
  m_label->HRectView::SetStyle(GetStyle());
  m_label->SetText(text);
  m_label->MoveToFront();
}

void HComboBox::SetEditable(bool editable) {
  if (editable == m_editable) return;
  m_editable = editable;
  const int32_t w = GetWidth() - m_nodeWidth;
  if (editable) {
    if (!m_edit) m_edit = m_factory->CreateEditText(this, -2, 0, 0, w, GetHeight());
    if (!m_edit) m_edit = new HEditText(this, -2, 0, 0, w, GetHeight());
    m_edit->SetEdgeVisible(1, false);
    m_edit->SetEdgeVisible(3, false);
    m_edit->SetEdgeVisible(0, IsEdgeVisible(0));
    m_edit->SetEdgeVisible(2, IsEdgeVisible(2));
    m_edit->SetFocusableFlag(false);
    m_edit->SetTextAlign(0, 1);
    m_edit->SetMaxLength(static_cast<uint16_t>(m_textLimit));
    m_edit->SetText(m_label ? m_label->GetText() : nullptr);
    m_edit->HRectView::SetStyle(GetStyle());
    m_edit->MoveToFront();
    for (int32_t state : {4, 7, 2}) m_edit->SetStateBitmapName(state, "ComboBox_EditText_Float");
    m_edit->SetStateBitmapName(0, "ComboBox_EditText_Normal");
    m_edit->SetStateBitmapName(1, "ComboBox_EditText_Disable");
    m_edit->SetHoverFocus(false);
    delete m_label;
    m_label = nullptr;
  } else {
    if (!m_label) CreateLabel(0, 0, w, GetHeight(), m_edit ? m_edit->GetText() : nullptr);
    delete m_edit;
    m_edit = nullptr;
  }
}

void HComboBox::SetTextLimit(int32_t n) {
  if (n < 0 || n == m_textLimit) return;
  m_textLimit = n;
  if (m_edit) m_edit->SetMaxLength(static_cast<uint16_t>(n));
}

void HComboBox::SetVerifier(HEditCtrlVerifier* verifier) {
  // The edit owns its verifier and deletes the one it had.
  if (m_edit) m_edit->SetVerifier(verifier);
}

void HComboBox::SetFont(const HFontAttribute& latin, const HFontAttribute& other) {
  if (m_edit) m_edit->SetFont(latin, other);
  if (m_label) m_label->SetFont(latin, other);
}

void HComboBox::SetStyle(int32_t style) {
  if (m_label) m_label->HRectView::SetStyle(style);
  if (m_edit) m_edit->HRectView::SetStyle(style);
  if (m_node) m_node->SetNodeStyle(style);
  HRectView::SetStyle(style);
}

void HComboBox::SetEditBitmap(int32_t state, const char* name) {
  if (m_editable && m_edit) m_edit->SetStateBitmapName(state, name);
}

void HComboBox::SetLabelBitmap(int32_t state, const char* name) {
  if (!m_editable && m_label) m_label->SetSkinBitmapName(state, name);
}

// --------------------------------------------------------------- entries

int16_t HComboBox::InsertItem(const char* text, int16_t index, int32_t data, const char* iconName,
                              uint32_t iconKey) {
  CloseDropDown(true);
  // Only an insertion at or above the chosen entry moves it down; appending
  // leaves the choice as it was.
  if (index >= 0 && index <= m_selection) ++m_selection;
  const int16_t position = index < 0 || index > GetCount() ? GetCount() : index;
  m_entries.insert(m_entries.begin() + position, new HComboBoxData(text, data, iconName, iconKey));
  return position;
}

void HComboBox::DeleteItem(int16_t index) {
  CloseDropDown(true);
  if (index < 0 || index >= GetCount()) return;
  if (index <= m_selection) --m_selection;
  delete m_entries[static_cast<size_t>(index)];
  m_entries.erase(m_entries.begin() + index);
}

void HComboBox::DeleteAllItems() {
  CloseDropDown(true);
  for (HComboBoxData* d : m_entries) delete d;
  m_entries.clear();
  m_selection = -1;
  SetShownText("");
}

HComboBoxData* HComboBox::GetItem(int16_t index) const {
  return index >= 0 && index < GetCount() ? m_entries[static_cast<size_t>(index)] : nullptr;
}

const char* HComboBox::GetItemText(int16_t index) const {
  HComboBoxData* d = GetItem(index);
  return d ? d->GetText() : nullptr;
}

int32_t HComboBox::GetItemData(int16_t index) const {
  HComboBoxData* d = GetItem(index);
  return d ? d->GetData() : 0;
}

void HComboBox::SetItemText(const char* text, int16_t index) {
  CloseDropDown(true);
  if (HComboBoxData* d = GetItem(index)) d->SetText(text);
}

void HComboBox::SetItemData(int16_t index, int32_t value) {
  CloseDropDown(true);
  if (HComboBoxData* d = GetItem(index)) d->SetData(value);
}

int16_t HComboBox::FindStringExact(const char* text, int16_t start) const {
  if (!text || !*text) return -1;
  for (int16_t i = std::max<int16_t>(start, 0); i < GetCount(); ++i)
    if (Equal(m_entries[static_cast<size_t>(i)]->GetText(), text)) return i;
  return -1;
}

int16_t HComboBox::FindString(const char* text, int16_t start) const {
  if (!text || !*text) return -1;
  const int16_t exact = FindStringExact(text, start);
  if (exact >= 0) return exact;
  const size_t n = std::strlen(text);
  for (int16_t i = std::max<int16_t>(start, 0); i < GetCount(); ++i) {
    const char* t = m_entries[static_cast<size_t>(i)]->GetText();
    if (t && std::strlen(t) > n && std::strncmp(t, text, n) == 0) return i;
  }
  return -1;
}

void HComboBox::SortItems() {
  const bool had = m_selection != -1;
  const char* chosen = GetItemText(m_selection);
  const std::string copy = chosen ? chosen : "";
  std::sort(m_entries.begin(), m_entries.end(), [](HComboBoxData* a, HComboBoxData* b) {
    return std::strcmp(a->GetText() ? a->GetText() : "", b->GetText() ? b->GetText() : "") < 0;
  });
  if (m_list) {
    m_list->SortByColumn(0, 1);
    m_list->Refresh(-1);
  }
  if (had) SetCurSel(FindStringExact(copy.c_str(), 0));
}

// -------------------------------------------------------- selection, text

void HComboBox::SetCurSel(int16_t index) {
  if (m_entries.empty()) return;
  index = std::clamp<int16_t>(index, 0, static_cast<int16_t>(GetCount() - 1));
  const int16_t old = m_selection;
  m_selection = index;
  if (m_list) HighlightRow(index);
  HComboBoxData* d = m_entries[static_cast<size_t>(index)];
  if (m_edit) {
    m_edit->SetText(d->GetText());
  } else if (m_label) {
    m_label->SetText(d->GetText());
    if (!m_editable && d->GetIconName()) m_label->SetIconName(d->GetIconName(), 0);
  }
  if (old != m_selection) NotifyParentData(COMBO_NOTIFY_SELECTION, 0);
}

void HComboBox::SetText(const char* text) {
  int16_t match = -1;
  for (int16_t i = 0; text && i < GetCount(); ++i) {
    if (Equal(m_entries[static_cast<size_t>(i)]->GetText(), text)) {
      match = i;
      break;
    }
  }
  if (m_editable) {
    if (m_edit) m_edit->SetText(text);
    m_selection = match;
  } else if (match >= 0) {
    SetCurSel(match);
  }
}

const char* HComboBox::GetText() {
  if (m_edit) return m_edit->GetText();
  return m_label ? m_label->GetText() : nullptr;
}

void HComboBox::SetShownText(const char* text) {
  if (m_edit) {
    m_edit->SetText(text);
  } else if (m_label) {
    m_label->SetText(text);
  }
}

void HComboBox::SelectAndNotify(int16_t index) {
  SetCurSel(index);
  NotifyParentAsync2(COMBO_MAIL_CHOSEN, index);
  CloseDropDown(true);
}

void HComboBox::SelectByPrefix(const char* text, int16_t start) {
  for (int16_t i = std::max<int16_t>(start, 0); i < GetCount(); ++i) {
    if (!StartsNoCase(m_entries[static_cast<size_t>(i)]->GetText(), text)) continue;
    if (m_editable) {
      OpenDropDown(false);
      HighlightRow(i);
    } else {
      SetCurSel(i);
      NotifyParentAsync2(COMBO_MAIL_CHOSEN, i);
    }
    return;
  }
  if (m_list) CloseDropDown(false);
}

void HComboBox::AutoComplete() {
  if (!m_edit) return;
  const int16_t index = FindString(m_edit->GetText(), 0);
  if (index < 0) {
    CloseDropDown(false);
    return;
  }
  OpenDropDown(false);
  HighlightRow(index);
}

void HComboBox::SelectEditTextAll() {
  if (!m_edit) return;
  m_edit->SelectAll();
}

bool HComboBox::PointerInside() {
  int16_t x = 0, y = 0;
  int32_t cw = 0, ch = 0;
  GetMouseInfo(x, y, cw, ch);
  return m_shape.ContainsPoint(x, y);
}

// ---------------------------------------------------------- the drop-down

void HComboBox::CreateDropDown(int32_t dx, int32_t dy, int32_t width, int32_t height) {
  HGraphObject* layer = GetTopmostGraphObject();
  if (!layer) return;
  m_frame = new HPopupScrollView(layer, -1, m_x + dx - layer->GetX(), m_y + dy - layer->GetY(), width, height,
                                 m_factory);
  m_list = new HPopupListview(m_frame->GetViewPort(), -2, 0, 0, width, height, m_factory);
  m_frame->SetOwnerId(m_ownerId);
  m_frame->GetViewPort()->SetView(m_list);
  m_frame->SetHScrollBarMode(0);
  m_frame->SetVScrollBarMode(2);
  m_highlight = -1;
  m_list->EnableToolTip(false);
  m_list->SetRowHeight(m_rowHeight);
}

void HComboBox::OpenDropDown(bool selectEditText) {
  if (m_entries.empty() || m_list) return;
  SubscribeMail(DLG_MAIL_SHOWN, ANY_SENDER);
  SubscribeMail(INPUT_MAIL_SELECT, ANY_SENDER);
  NotifyParentAsync2(COMBO_MAIL_OPENING, 0);
  const int32_t full = GetCount() * m_rowHeight + 2;
  m_dropHeight = static_cast<int16_t>(std::min<int32_t>(static_cast<int16_t>(full), m_dropMax));
  CreateDropDown(0, GetHeight(), GetWidth(), m_dropHeight);
  if (!m_list) return;
  m_list->SetHotHighlight(true);
  m_frame->SetFocusableFlag(false);
  m_frame->SetBorder(GetBorderStyle(), GetBorderWidth());
  m_frame->SetHScrollBarMode(0);
  const int32_t indent = m_list->IsEdgeVisible(0) || m_list->IsEdgeVisible(2) ? m_list->RadiusX() : 2;
  for (HComboBoxData* d : m_entries) {
    auto* row = new HListItem(d->GetText());
    row->SetTextIndent(indent);
    if (d->GetIconName()) row->SetIcon(d->GetIconName(), d->GetIconKeyColour());
    m_list->InsertItem(row, -1);
    m_list->SetItemValue(m_list->GetItemCount() - 1, d->GetData());
  }
  const int16_t current = FindStringExact(GetText(), 0);
  if (current >= 0) HighlightRow(current);
  if (m_editable && selectEditText && m_focused) SelectEditTextAll();
  int32_t width = m_list->GetContentWidth() + 2 * m_list->GetListBorder() + indent;
  if (full > m_dropMax) width += Layout("MUF_VSCROLLBAR_WIDTH");
  width = std::min(std::max(width, GetWidth()), kScreenWidth);
  m_frame->SetWidth(width);
  m_frame->GetViewPort()->SetWidth(width);
  PlaceDropDown();
  const int16_t column[] = {static_cast<int16_t>(width)};
  m_list->SetColumnWidths(1, column);
  m_list->Refresh(-1);
  SetFocus();
  m_frame->Show();
  m_knob->Apply(1, 2, nullptr, nullptr);
}

void HComboBox::PlaceDropDown() {
  if (!m_frame) return;
  int32_t x = m_x, y = m_y + GetHeight();
  if (x + m_frame->GetWidth() >= kScreenWidth) x = kScreenWidth - m_frame->GetWidth();
  if (y + m_frame->GetHeight() >= kScreenHeight) y = m_y - m_frame->GetHeight() - 1;
  if (y < 0) y = 0;
  m_frame->MoveBy(x - m_frame->GetX(), y - m_frame->GetY());
}

void HComboBox::CloseDropDown(bool selectEditText) {
  if (!m_list) return;
  UnsubscribeMail(DLG_MAIL_SHOWN, ANY_SENDER);
  UnsubscribeMail(INPUT_MAIL_SELECT, ANY_SENDER);
  HPopupScrollView* frame = m_frame;
  m_frame = nullptr;
  m_list = nullptr;
  delete frame;
  m_highlight = -1;
  if (IsDynamicObjectRegistered(m_ownerId)) NotifyParentAsync2(COMBO_MAIL_CLOSED, 0);
  if (selectEditText && m_editable && m_focused) SelectEditTextAll();
  m_knob->Release(1);
}

void HComboBox::ToggleDropDown() {
  if (m_list) {
    CloseDropDown(true);
  } else {
    OpenDropDown(true);
  }
}

void HComboBox::RefreshDropDown() {
  if (m_list) m_list->Refresh(-1);
}

void HComboBox::MoveHighlight(int32_t row) {
  if (!m_list) {
    OpenDropDown(false);
    return;
  }
  if (m_entries.empty()) return;
  HighlightRow(std::clamp(row, 0, GetCount() - 1));
}

void HComboBox::HighlightRow(int32_t row) {
  if (!m_list) return;
  m_list->SetCurSel(row, false);
  m_list->SetHotItem(m_list->GetItem(row), false);
  m_highlight = row;
}

void HComboBox::SetDropDownHeight(int16_t px) {
  if (px <= 0) return;
  int16_t h = std::max<int16_t>(static_cast<int16_t>(px + 2), m_dropMin);
  if (h > m_dropMax) m_dropMax = h;
  m_dropHeight = h;
}

void HComboBox::SetDropDownMaxHeight(int16_t px) {
  if (px <= 0) return;
  m_dropMax = std::max<int16_t>(static_cast<int16_t>(px + 2), m_dropMin);
}

void HComboBox::SetDropDownMaxRows(int16_t rows) {
  if (rows <= 0 || static_cast<int16_t>(rows * m_rowHeight + 2) <= 0) return;
  m_dropMax = std::max<int16_t>(static_cast<int16_t>(rows * m_rowHeight + 4), m_dropMin);
}

void HComboBox::UpdateDropDownHeight() {
  m_dropHeight = static_cast<int16_t>(std::min<int32_t>(GetCount() * m_rowHeight + 2, m_dropMax));
}

// ------------------------------------------------------------ overrides

void HComboBox::OnBroadcast(HMessage& record) {
  if (record.mailId == INPUT_MAIL_KNOB_STEP) {
    if (record.param == 2) MoveHighlight(m_highlight + 1);
    if (record.param == 3) MoveHighlight(m_highlight - 1);
    return;
  }
  HObject::OnBroadcast(record);
}

void HComboBox::OnMail(HMessage& record) {
  switch (record.mailId) {
    case DLG_MAIL_SHOWN:
      CloseDropDown(true);
      return;
    case INPUT_MAIL_SELECT:
      if (m_list && m_list->IsValidIndex(m_highlight)) SelectAndNotify(static_cast<int16_t>(m_highlight));
      SetHighlight(PointerInside());
      MarkHandled(record);
      return;
    case MAIL_POPUP_GONE:
      if (reinterpret_cast<HPopupScrollView*>(record.data) == m_frame && m_frame) {
        m_frame = nullptr;
        m_list = nullptr;
      }
      return;
    case INPUT_MAIL_LEFT_BUTTON:
      if (m_rect.ContainsPoint(PointerX(record), PointerY(record))) {
        NotifyParentAsync2(IV_CLICK_ON_NOTHING, 0);
        CloseDropDown(true);
      }
      return;
    default:
      HObject::OnMail(record);
  }
}

void HComboBox::OnChildMail(HChildMessage& record) {
  switch (record.mailId) {
    case WN_POINTER_ENTERED: {
      HMessage m(nullptr, 0, 0, record.param, record.data);
      if (m_rect.ContainsPoint(PointerX(m), PointerY(m))) SetHighlight(true);
    }
      [[fallthrough]];
    case WN_NODE_MOVE:
      if (record.param == 0 && !m_focused && CanTakeFocus()) SetFocus();
      if (m_knob->Query(0) != 2) m_knob->Apply(0, 2, nullptr, nullptr);
      return;
    case WN_POINTER_LEFT:
      if (PointerInside() && !m_list) return;
      SetHighlight(false);
      if (!m_focused) m_knob->Release(0);
      return;
    case IV_CURRENT_ROW: {
      const int32_t row = static_cast<int32_t>(record.data);
      if (static_cast<int16_t>(record.param) >= 0 && row >= 0 && row < GetCount())
        SelectAndNotify(static_cast<int16_t>(row));
      SetHighlight(PointerInside());
      return;
    }
    case WN_FOCUS_LOST:
      CloseDropDown(true);
      NotifyParentAsync2(WN_FOCUS_LOST, 0);
      return;
    case IV_CLICK_ON_NOTHING:
      NotifyParentAsync2(IV_CLICK_ON_NOTHING, 0);
      CloseDropDown(true);
      return;
    case CLOCK_MAIL_IMAGING_TIME:
      m_highlight = static_cast<int32_t>(record.data);
      return;
    default:
      HObject::OnChildMail(record);
  }
}

void HComboBox::OnChildNotify(HChildMessage& record) {
  if (record.mailId == WN_LEFT_PRESS || record.mailId == WN_TOUCH_PRESS) {
    if (m_editable && m_edit) {
      m_edit->SetFocus();
      if (m_focused) SelectEditTextAll();
    }
    ToggleDropDown();
    return;
  }
  HWidget::OnChildNotify(record);
}

void HComboBox::MoveBy(int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0) return;
  HRectView::MoveBy(dx, dy);
  if (m_frame) m_frame->MoveBy(dx, dy);
}

void HComboBox::SetWidth(int32_t w) {
  HWidget::SetWidth(w);
  if (m_node) m_node->MoveTo(w - m_nodeWidth, 0);
  if (m_label) m_label->SetWidth(w - m_nodeWidth);
  if (m_edit) m_edit->SetWidth(w - m_nodeWidth);
}

void HComboBox::Hide() {
  CloseDropDown(true);
  HWidget::Hide();
}

void HComboBox::TakeFocus(int32_t code) {
  m_knob->Apply(0, 2, nullptr, nullptr);
  if (!m_editable && m_label) {
    m_label->SetFocusLook(true);
  } else if (m_edit) {
    m_edit->SetActive(true);
    SelectEditTextAll();
    NotifyParentData(WN_FOCUS_GAINED, 0);
    NotifyParentAsync2(WN_FOCUS_GAINED, 0);
  }
  if (m_node) m_node->SetHot(true);
  HWidget::TakeFocus(code);
}

void HComboBox::LoseFocus() {
  m_knob->Release(0);
  if (!m_editable && m_label) {
    m_label->SetFocusLook(false);
  } else if (m_edit) {
    m_edit->SetActive(false);
    NotifyParentData(WN_FOCUS_LOST, reinterpret_cast<intptr_t>(m_edit));
    NotifyParentAsync2(WN_FOCUS_LOST, 0);
  }
  if (m_node) m_node->SetHot(false);
  if (m_list) CloseDropDown(false);
  HWidget::LoseFocus();
}

void HComboBox::OnMouseEnter(HMessage& mail) {
  SetHighlight(true);
  HWidget::OnMouseEnter(mail);
}

void HComboBox::OnMouseLeave() {
  SetHighlight(false);
  HWidget::OnMouseLeave();
}

void HComboBox::SetEdgeVisible(int32_t corner, bool flag) {
  HRectView::SetEdgeVisible(corner, flag);
  if (corner > 4) return;
  HRectView* left = m_label ? static_cast<HRectView*>(m_label) : m_edit;
  if (corner == 4) {
    if (left) {
      left->SetEdgeVisible(0, flag);
      left->SetEdgeVisible(2, flag);
    }
    if (m_node) {
      m_node->SetEdgeVisible(1, flag);
      m_node->SetEdgeVisible(3, flag);
    }
  } else if (corner == 1 || corner == 3) {
    if (m_node) m_node->SetEdgeVisible(corner, flag);
  } else if (left) {
    left->SetEdgeVisible(corner, flag);
  }
}

void HComboBox::SetTextMarginX(int16_t margin) {
  HWidget::SetTextMarginX(margin);
  if (m_label) {
    m_label->SetTextMarginX(margin);
    m_label->RepaintWidget();
  }
}

void HComboBox::SetBorder(int32_t style, int32_t width) {
  HWidget::SetBorder(style, width);
  if (m_node) m_node->SetBorderFlags(2);
}

void HComboBox::SetHighlight(bool on) {
  if (m_label) m_label->SetHighlight(on);
  if (m_edit) m_edit->SetHighlight(on);
  if (m_node) m_node->SetHighlight(on);
  RepaintWidget();
}

void HComboBox::SetTextAlign(int32_t horizontal, int32_t vertical) {
  if (m_edit) m_edit->SetTextAlign(horizontal, vertical);
  if (m_label) m_label->SetTextAlign(horizontal, vertical);
}

// ------------------------------------------------------------------ keys

void HComboBox::OnKey(HMessage& key) {
  if (key.mailId != INPUT_MAIL_KEY && key.mailId != MAIL_IME_TEXT) {
    HWidget::OnKey(key);
    return;
  }
  const int32_t code = KeyCodeOf(key), mods = KeyModifiersOf(key);
  switch (code) {
    case KEY_TAB:
      if (mods == 0) {
        NotifyParent(GN_FOCUS_NEXT, 0, 0);
      } else if (mods == KEY_MOD_SHIFT) {
        NotifyParent(GN_FOCUS_PREV, 0, 0);
      } else {
        HWidget::OnKey(key);
      }
      return;
    case KEY_ENTER:
      if (m_list) {
        SetCurSel(static_cast<int16_t>(m_highlight));
        NotifyParentAsync2(COMBO_MAIL_CHOSEN, m_selection);
        CloseDropDown(true);
      } else {
        NotifyParent(GN_FOCUS_NEXT, 0, 0);
      }
      return;
    case KEY_UP: MoveHighlight(m_highlight - 1); return;
    case KEY_DOWN: MoveHighlight(m_highlight + 1); return;
    case KEY_PAGE_UP:
      if (m_entries.empty()) return;
      if (m_list) {
        HighlightRow(std::max(0, m_highlight - m_list->GetVisibleRowCount() + 1));
      } else {
        OpenDropDown(false);
      }
      return;
    case KEY_PAGE_DOWN:
      if (m_entries.empty()) return;
      if (m_list) {
        HighlightRow(std::min(m_highlight + m_list->GetVisibleRowCount() - 1, GetCount() - 1));
      } else {
        OpenDropDown(false);
      }
      return;
    case KEY_HOME:
    case KEY_END:
      if (m_editable && m_edit) {
        m_edit->OnKey(key);
      } else {
        MoveHighlight(code == KEY_HOME ? 0 : GetCount() - 1);
      }
      return;
    default: OnTextKey(key);
  }
}

void HComboBox::OnTextKey(HMessage& key) {
  if (m_editable && m_edit) {
    const std::string before = m_edit->GetText();
    m_edit->OnKey(key);
    const char* now = m_edit->GetText();
    if (!now || !*now) {
      CloseDropDown(false);
    } else if (CompareNoCase(now, before.c_str()) != 0) {
      SelectByPrefix(now, 0);
    }
    return;
  }
  if (m_label) {
    if (key.mailId == INPUT_MAIL_KEY) {
      const char text[2] = {static_cast<char>(KeyCodeOf(key)), 0};
      SelectByPrefix(text, 0);
    } else if (const char* text = reinterpret_cast<const char*>(key.data)) {
      SelectByPrefix(text, 0);
    }
    return;
  }
  HWidget::OnKey(key);
}
