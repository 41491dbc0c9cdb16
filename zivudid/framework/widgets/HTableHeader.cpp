/*
 * Builds the strip of head buttons beside a table view's grid and keeps it in step with an
 * HHeaderView store. HHeader reads section sizes and titles once, when it is constructed; later
 * resizes go to the store first and to the buttons only if the store accepts them. Mail climbs
 * upwards: a click becomes SN_SORT_COLUMN, whose answer decides which button shows the arrow, and
 * a grip drag passes through the button to the strip, which resizes the section and then tells its
 * parent. A button's id is 0x8000 plus its section, which is how the strip finds the section
 * again.
 */
#include "zivudid/framework/widgets/HTableHeader.h"

#include <algorithm>

#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HAbstractModel.h"
#include "zivudid/framework/widgets/HHeaderView.h"
#include "zivudid/framework/widgets/HViewHeader.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {

constexpr int32_t kSortArrowWidth = 9, kSortArrowHeight = 5, kSortArrowRoom = 15;
constexpr int32_t kHeadTipArmed = 58;

uint32_t GlobalRole(int32_t role) { return HColorRoleLib::Instance().GetColor(role, 0); }

}  // namespace

// ------------------------------------------------------------ head button

HHeadBtn::HHeadBtn(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                   int32_t orientation, int32_t gripSize)
    : HButton(parent, id, x, y, width, height), m_orientation(orientation) {
  // The grip lies on the far edge, right for a column button and bottom for a row button. The
  // filler passes a grip size of 0, so its grip has no extent.
  if (orientation == 0) {
    m_grip = new HBolt(this, -1, width - gripSize, 0, gripSize, height);
    m_grip->SetCursorShape(6);
  } else {
    m_grip = new HBolt(this, -1, 0, height - gripSize, width, gripSize);
    m_grip->SetCursorShape(7);
  }
  m_grip->SetBackColor(GlobalRole(383));
}

// Arrow and grip are children, so their pointers are only cleared here, not deleted.
HHeadBtn::~HHeadBtn() {
  m_arrow = nullptr;
  m_grip = nullptr;
}

// Sends the grip's drag on from this button, so that the strip sees the button's id as the sender
// and can work out the section.
void HHeadBtn::OnChildNotify(HChildMessage& record) {
  if (record.mailId == SN_COLUMN_RESIZED) {
    record.result = NotifyParent(SN_COLUMN_RESIZED, record.param, record.data);
    return;
  }
  HButton::OnChildNotify(record);
}

// The change is measured after the base call, so the grip moves by the width really taken and
// stays on the right edge.
void HHeadBtn::SetWidth(int32_t w) {
  const int32_t old = GetWidth();
  HButton::SetWidth(w);
  if (m_orientation == 0 && m_grip) m_grip->MoveBy(GetWidth() - old, 0);
  LayoutArrow();
}

void HHeadBtn::SetHeight(int32_t h) {
  const int32_t old = GetHeight();
  HButton::SetHeight(h);
  if (m_orientation == 1 && m_grip) m_grip->MoveBy(0, GetHeight() - old);
  LayoutArrow();
}

// Room is kept as soon as the arrow exists, even while it is hidden. Centred text 40 wide in a 100
// pixel button starts at (100 - 15 - 40) / 2 = 22.
void HHeadBtn::GetTextOrigin(int32_t& x, int32_t& y, const char* text) {
  HButton::GetTextOrigin(x, y, text);
  if (!m_arrow) return;
  if (m_hAlign == 1) {
    const int32_t tw = TextWidth(m_font, text);
    x = m_rect.left + (GetWidth() - kSortArrowRoom - tw) / 2;
  } else if (m_hAlign == 2) {
    x -= kSortArrowRoom;
  }
  // Text too long for the button would start left of it; this keeps its beginning visible.
  x = std::max<int32_t>(x, m_x);
}

int32_t HHeadBtn::GetTextAreaWidth() {
  int32_t x = 0, y = 0;
  GetTextOrigin(x, y, m_text);
  const int32_t end = m_arrow ? m_arrow->GetX() - m_x : GetWidth();
  return std::max(0, end - (x - m_x));
}

// Returns 0 when nothing was changed. An order other than 1 or -1 is stored and returned, but
// leaves the arrow as it is.
int32_t HHeadBtn::SetSortIndicator(int32_t order) {
  if (!m_sortable || order == 0) return 0;
  m_sortOrder = order;
  if (order != 1 && order != -1) return order;
  if (!m_arrow) m_arrow = new HSinglePtn(this, -1, 0, (GetHeight() - kSortArrowHeight) / 2, kSortArrowWidth, kSortArrowHeight);
  const std::vector<uint8_t> record = SortTriangleRecord(order == 1);
  m_arrow->LoadRecord(record.data(), record.size());
  m_arrow->SetColor(GlobalRole(49));
  LayoutArrow();
  if (IsShown()) m_arrow->Show();
  // Set even if the button itself is not shown yet, so GetSortOrder already reports the order.
  m_indicatorShown = true;
  return order;
}

// m_sortOrder keeps its value, but GetSortOrder answers 0 from here on.
void HHeadBtn::HideSortIndicator() {
  if (m_arrow) m_arrow->Hide();
  m_indicatorShown = false;
}

void HHeadBtn::SetSortableButton(bool on) {
  m_sortable = on;
  if (!on) HideSortIndicator();
}

// Puts the arrow 2 pixels after the text, or 2 pixels from the right edge if that does not fit.
// With text at 2 and 40 wide, a 100 pixel button gets x = 44 and a 50 pixel button x = 39.
void HHeadBtn::LayoutArrow() {
  if (!m_sortable || !m_arrow) return;
  const int32_t w = GetWidth(), aw = kSortArrowWidth, ah = kSortArrowHeight;
  int32_t ox = 0, oy = 0;
  GetTextOrigin(ox, oy, m_text);
  ox -= m_x;
  const int32_t tw = GetTextWidth();
  int32_t x = 0;
  if (w < aw + 2) {
    x = w < aw ? 0 : w - aw;
  } else {
    x = w < ox + tw + aw + 4 ? w - aw - 2 : ox + tw + 2;
  }
  m_arrow->SetPosition(x, (GetHeight() - ah) / 2);
}

// ----------------------------------------------------------------- header

HHeader::HHeader(HObject* parent, int32_t id, int32_t width, int32_t height, HHeaderView* view, int32_t orientation,
                 int16_t minimumSize)
    : HWidget(parent, id, 0, 0, width, height), m_orientation(orientation), m_view(view), m_minimum(minimumSize) {
  CreateChildMailQueue(32);
  const int32_t n = view ? view->Count() : 0;
  HAbstractModel* model = view && view->GetView() ? view->GetView()->GetModel() : nullptr;
  int32_t at = 0;
  const auto place = [&](int32_t id, int32_t length, int32_t grip) {
    return orientation == 0 ? new HHeadBtn(this, id, at, 0, length, height, 0, grip)
                            : new HHeadBtn(this, id, 0, at, width, length, 1, grip);
  };
  for (int32_t i = 0; i < n; ++i) {
    HHeadBtn* button = place(0x8000 + i, view->SectionSize(i), 2);
    if (model) {
      HVariant title;
      model->HeaderData(title, i, orientation, ROLE_DISPLAY);
      if (!title.IsEmpty()) button->SetText(title.ToString());
    }
    button->SetBorder(0, 1);
    m_buttons.push_back(button);
    at += view->SectionSize(i);
  }
  // The filler's id lies one past the last section, so the range checks on sender ids reject it. A
  // strip of 500 with three sections of 100 gets a filler of 200.
  m_filler = place(0x8000 + n, std::max(0, (orientation == 0 ? width : height) - at), 0);
  m_filler->SetBorder(0, 1);
  m_filler->SetMouseTransparent(true);
}

HHeader::~HHeader() {
  m_buttons.clear();
  m_filler = nullptr;
}

void HHeader::SetLength(HWidget* w, int32_t n) const {
  if (m_orientation == 0) {
    w->SetWidth(n);
  } else {
    w->SetHeight(n);
  }
}

int32_t HHeader::Position(const HWidget* w) const { return m_orientation == 0 ? w->GetX() - m_x : w->GetY() - m_y; }

void HHeader::MoveAlong(HWidget* w, int32_t d) const {
  if (m_orientation == 0) {
    w->MoveBy(d, 0);
  } else {
    w->MoveBy(0, d);
  }
}

// Reads the filler's current position, so the filler must have been moved before this is called.
void HHeader::FitFiller() {
  if (m_filler) SetLength(m_filler, std::max(0, Length(this) - Position(m_filler)));
}

void HHeader::SetSortable(bool on) {
  m_sortable = on;
  for (HHeadBtn* b : m_buttons) {
    b->SetSortableButton(on);
    b->SetCursorShape(on ? 4 : 0);
  }
}

int32_t HHeader::SortOrderOf(int32_t section) const {
  if (section < 0 || section >= static_cast<int32_t>(m_buttons.size())) return 0;
  return m_buttons[static_cast<size_t>(section)]->GetSortOrder();
}

// A size below the minimum is refused, not raised; callers that want it raised must clamp first.
void HHeader::ResizeSectionButton(int32_t section, int32_t size) {
  if ((section & 0x8000) || !m_view || section < 0 || section >= m_view->Count() ||
      section >= static_cast<int32_t>(m_buttons.size()) || size < m_minimum)
    return;
  if (!m_view->ResizeSection(section, static_cast<int16_t>(size))) return;
  HHeadBtn* button = m_buttons[static_cast<size_t>(section)];
  const int32_t delta = size - Length(button);
  SetLength(button, size);
  // Later buttons shift by the same change: if section 1 grows from 100 to 130, section 2 and
  // those after it move by 30.
  for (size_t i = static_cast<size_t>(section) + 1; i < m_buttons.size(); ++i) MoveAlong(m_buttons[i], delta);
  int32_t sum = 0;
  for (HHeadBtn* b : m_buttons) sum += Length(b);
  if (m_filler) {
    MoveAlong(m_filler, delta);
    SetLength(m_filler, std::max(0, Length(this) - sum));
  }
}

void HHeader::ScrollSections(int32_t delta) {
  if (delta == 0) return;
  for (HHeadBtn* b : m_buttons) MoveAlong(b, -delta);
  if (m_filler) MoveAlong(m_filler, -delta);
  FitFiller();
}

// Switches edges on and never off. With no sections even the filler is left alone.
void HHeader::RoundOuterCorners(bool first, bool fillerFirst, bool second, bool fillerSecond) {
  if (m_buttons.empty()) return;
  if (first) m_buttons.front()->SetEdgeVisible(0, true);
  if (fillerFirst && m_filler) m_filler->SetEdgeVisible(1, true);
  if (second) m_buttons.front()->SetEdgeVisible(2, true);
  if (fillerSecond && m_filler) m_filler->SetEdgeVisible(3, true);
}

void HHeader::OnChildMail(HChildMessage& record) {
  const int32_t c = record.senderId - 0x8000;
  if (record.mailId != WN_CLICK || c < 0 || c >= static_cast<int32_t>(m_buttons.size())) {
    HWidget::OnChildMail(record);
    return;
  }
  // The parent is told even if the strip is not sortable, because a row header uses the same mail
  // to select rows.
  const auto r = static_cast<int32_t>(NotifyParent(SN_SORT_COLUMN, static_cast<uint16_t>(c), record.data));
  if (!m_sortable) return;
  for (int32_t i = 0; i < static_cast<int32_t>(m_buttons.size()); ++i) {
    HHeadBtn* b = m_buttons[static_cast<size_t>(i)];
    // An answer of 0 clears the arrow everywhere, the clicked button included.
    if (i == c && r != 0) {
      b->SetSortIndicator(r);
    } else {
      b->HideSortIndicator();
    }
  }
}

void HHeader::OnChildNotify(HChildMessage& record) {
  const int32_t c = record.senderId - 0x8000;
  const bool section = m_view && c >= 0 && c < m_view->Count() && c < static_cast<int32_t>(m_buttons.size());
  // Mail from the filler or another child that is no section is turned into 0 and so reaches the
  // default case.
  switch (section ? record.mailId : 0) {
    case SN_COLUMN_RESIZED: {
      // The drag distance is packed as x in the low and y in the high 16 bits. The cast restores
      // the sign: 0xFFF6 is a move of -10.
      const auto delta = static_cast<int16_t>(m_orientation == 0 ? record.data & 0xFFFF : (record.data >> 16) & 0xFFFF);
      const int32_t d = Length(m_buttons[static_cast<size_t>(c)]);
      if (delta == 0 || (d <= m_minimum && delta <= 0)) return;
      // Clamped here because ResizeSectionButton refuses smaller sizes. A drag of -50 on a 40
      // pixel button with a minimum of 8 gives 8.
      const int32_t size = std::max<int32_t>(d + delta, m_minimum);
      ResizeSectionButton(c, size);
      NotifyParent(SN_COLUMN_RESIZED, static_cast<uint16_t>(c), size);
      return;
    }
    case SN_FIT_COLUMN:
      // The parent answers with the fitting size; an answer below the minimum changes nothing.
      ResizeSectionButton(c, static_cast<int32_t>(NotifyParentData(SN_FIT_COLUMN, c)));
      return;
    case kHeadTipArmed:
      record.result = NotifyParentData(kHeadTipArmed, reinterpret_cast<intptr_t>(FindChildById(record.senderId)));
      return;
    default: HWidget::OnChildNotify(record); return;
  }
}
