/*
 * Builds a table header from one head button per column, thin grips on their edges and a filler
 * that takes the space right of the last column. A grip reports its movement as a distance;
 * OnGripDrag turns that into a width, Resize shifts the buttons to the right of the column, and
 * the parent is then told the new width. A click on a head button asks the parent to sort, and the
 * parent's answer decides which way the triangle points or whether it goes. m_widths, m_buttons
 * and m_shown are indexed by the same column number and must stay equally long. The text
 * comparison at the end orders strings character by character, by reading where one is known.
 */
#include "zivudid/framework/widgets/HViewHeader.h"

#include <algorithm>
#include <atomic>
#include <cctype>

#include "src/kernel/HResManager.h"
#include "zivudid/framework/arch/HAcceleratorStrategy.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HScrollView.h"

namespace {

// Without a colour group 0 the answer is 0, so widgets can be built before the colours exist.
uint32_t GlobalColour(int32_t role) {
  const HColorGroup* g = HColorRoleLib::Instance().GetGroup(0);
  return g ? g->GetColor(role) : 0;
}

// The 9 x 5 sort triangles as point records of the pattern layer: a
// 16-byte header (count, colour, origin) and the points.
constexpr int32_t kMarkWidth = 9, kMarkHeight = 5;
// The limit for drags by a grip; Resize itself accepts widths from 3 up.
constexpr int32_t kNarrowestColumn = 5;

// The grip's pointer claim: absolute positions routed to the grip itself,
// moved through the accelerator of column dragging.
class HGripMouseApplicant : public HMouseResApplicant {
 public:
  explicit HGripMouseApplicant(HObject* owner) : HMouseResApplicant(owner, 13) {}
  // Each grab needs a new accelerator because the request takes ownership of it. The layout values
  // are therefore read again at every grab.
  intptr_t Grab() {
    auto* accelerator = new HThreeAreaMouseAcceleratorStrategy;
    accelerator->SetParameters(Layout("MA_Adjust_Param1"), Layout("MA_Adjust_Param2"), Layout("MA_Adjust_Param3"));
    MouseResUserInfo request;
    request.applicant = this;
    request.absolute = true;
    request.screenDispatch = false;
    request.cursorVisible = true;
    request.accelerator = accelerator;  // the request owns it
    return Request(RES_MAIL_APPLY, request);
  }
};

}  // namespace

// ------------------------------------------------------------------- grip

HBolt::HBolt(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HColorChangableWidget(parent, id, x, y, width, height), m_mouse(new HGripMouseApplicant(this)) {
  SetTextColor(GlobalColour(4));
}

HBolt::~HBolt() { delete m_mouse; }

// Releases the pointer claim. Pass true when the user ends the drag, so the parent removes the
// resize line, and false when the claim went to another object.
void HBolt::EndGrab(bool notify) {
  m_mouse->Release(RES_TAG_ANY);
  m_grabbing = false;
  if (notify) NotifyParent(SN_RESIZE_LINE, 0, 0);
}

void HBolt::DelegateCallA(intptr_t object, intptr_t a, intptr_t b) {
  // Another object now holds the pointer, so the drag ends without a notification.
  if (m_grabbing && reinterpret_cast<HObject*>(object) != this) EndGrab(false);
  HColorChangableWidget::DelegateCallA(object, a, b);
}

intptr_t HBolt::RouteMailA(HMessage& record) {
  if (m_grabbing && record.mailId == INPUT_MAIL_MOVE) {
    // The distance is measured from the grip's present position, not from where the drag began, so
    // a grip that has followed the column reports just the remaining movement.
    const int16_t dx = static_cast<int16_t>(PointerX(record) - m_x), dy = static_cast<int16_t>(PointerY(record) - m_y);
    // Both distances share one value, dy in the high and dx in the low 16 bits. The unsigned casts
    // keep the sign of dx out of the upper half: dx -3 and dy 1 give 0x0001FFFD, whose low half
    // reads back as -3.
    if (dx != 0 && dy != 0)
      NotifyParent(SN_COLUMN_RESIZED, 0, static_cast<intptr_t>((static_cast<uint32_t>(static_cast<uint16_t>(dy)) << 16) |
                                                               static_cast<uint16_t>(dx)));
    m_mouse->ApplySimple(PointerX(record), PointerY(record), 0);
  }
  return HColorChangableWidget::RouteMailA(record);
}

// Dragging runs from press to press: the first one grabs the pointer, the next one releases it.
// The button need not be held in between.
void HBolt::OnLButtonDown(HMessage& mail) {
  if (m_grabbing) {
    EndGrab(true);
    return;
  }
  static_cast<HGripMouseApplicant*>(m_mouse)->Grab();
  m_grabbing = true;
  NotifyParent(SN_RESIZE_LINE, 1, m_x + GetWidth());
}

void HBolt::OnLButtonExtra(HMessage& mail) {
  // The grip does not know its column, so it sends 0; the header works the column out from the
  // sender's id.
  NotifyParentData(SN_FIT_COLUMN, 0);
  HColorChangableWidget::OnLButtonExtra(mail);
}

void HBolt::OnTouchDown(HMessage& mail) {
  if (mail.mailId == GM_TOUCH_EXTRA) {
    NotifyParentData(SN_FIT_COLUMN, 0);
    HColorChangableWidget::OnTouchDown(mail);
  }
}

// ----------------------------------------------------------------- header

HViewHeader::HViewHeader(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                         int32_t columns, const int16_t* widths, const char* const* texts, bool gripsAtLeft)
    : HWidget(parent, id, x, y, width, height), m_gripsAtLeft(gripsAtLeft) {
  CreateChildMailQueue(32);
  HCtrlAbstractFactory* factory = HCtrlAbstractFactory::GetFactory(0);
  int32_t left = 0;
  for (int32_t c = 0; c < columns; ++c) {
    const int16_t w = widths ? widths[c] : 0;
    m_widths.push_back(w);
    HHeadButton* b = factory->CreateHeadButton(this, kHeadButtonIdBase + c, left, 0, w, height);
    // The factory may decline to make a button; the plain one then takes its place, so m_buttons
    // holds no null.
    if (!b) b = new HHeadButton(this, kHeadButtonIdBase + c, left, 0, w, height);
    b->SetText(texts ? texts[c] : nullptr);
    b->SetBorder(0, 1);
    b->SetTextAlign(0, 1);
    m_buttons.push_back(b);
    m_shown.push_back(true);
    left += w;
  }
  // A grip is a child of its button and moves along with it. With grips at the right, three
  // columns get two grips and the last column none.
  for (int32_t c = 0; c + 1 < columns; ++c) {
    HHeadButton* b = m_buttons[static_cast<size_t>(c)];
    AddGrip(b, kGripIdBase + c, gripsAtLeft ? 0 : b->GetWidth() - 2, 2, 2, b->GetHeight() - 4);
  }
  if (!m_buttons.empty()) m_buttons.front()->SetTextMarginX(static_cast<int16_t>(Layout("MUF_First_HeadButton_HMargin")));
  // The filler's id follows that of the last column, which keeps it outside the range OnChildMail
  // accepts as a sort click. Its width is held at 0 when the columns are wider than the header.
  m_filler = factory->CreateHeadButton(this, kHeadButtonIdBase + columns, left, 0, std::max(0, width - left), height);
  if (!m_filler) m_filler = new HHeadButton(this, kHeadButtonIdBase + columns, left, 0, std::max(0, width - left), height);
  if (gripsAtLeft) AddGrip(m_filler, kGripIdBase + columns - 1, 0, 2, 2, height - 4);
  m_filler->SetBorder(0, 1);
  m_filler->SetMouseTransparent(true);
  SetBorder(0, 1);
}

HViewHeader::~HViewHeader() {
  if (m_sortMark) {
    // The button drops its pointer before the mark is deleted, or it would keep a dangling one.
    if (m_sortedColumn >= 0 && m_sortedColumn < GetColumnCount())
      m_buttons[static_cast<size_t>(m_sortedColumn)]->SetSortMark(nullptr);
    delete m_sortMark;
    m_sortMark = nullptr;
  }
}

void HViewHeader::AddGrip(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height) {
  const int32_t fontHeight = m_font ? m_font->GetHeight() : 0;
  // Centres the grip at the height of the font: a height of 20 and a font of 12 give m = 4 and a
  // grip 12 high. A font taller than the space leaves m at 0 and the grip at full height.
  const int32_t m = std::max(0, (height - fontHeight) / 2);
  auto* grip = new HBolt(parent, id, x, y + m, width, height - 2 * m);
  grip->SetBorder(0, 1);
  grip->SetCursorShape(6);
  grip->SetBackColor(GlobalColour(383));
  m_grips.push_back(grip);
}

HHeadButton* HViewHeader::GetHeadButton(int32_t column) const {
  return column >= 0 && column < GetColumnCount() ? m_buttons[static_cast<size_t>(column)] : nullptr;
}

// A positive dx moves the columns left, as scrolling right does. The filler's width is then worked
// out again to reach the right edge: in a header 200 wide, a filler at 150 shifted by 30 lands at
// 120 and grows from 50 to 80.
void HViewHeader::ShiftColumns(int32_t dx) {
  if (dx == 0) return;
  for (HHeadButton* b : m_buttons) b->MoveBy(-dx, 0);
  m_filler->MoveBy(-dx, 0);
  int32_t fx = 0, fy = 0;
  m_filler->GetRelativePosition(fx, fy);
  m_filler->SetWidth(std::max(0, GetWidth() - fx));
}

void HViewHeader::SetColumnVisible(int32_t column, bool shown) {
  if (column < 0 || column >= GetColumnCount() || m_shown[static_cast<size_t>(column)] == shown) return;
  m_shown[static_cast<size_t>(column)] = shown;
  LayoutColumns();
}

void HViewHeader::SetColumnTextAlign(int32_t column, int32_t horizontal) {
  if (HHeadButton* b = GetHeadButton(column)) b->SetTextAlign(horizontal, b->GetVAlign());
}

// True as the second argument hides the grip, false shows it.
void HViewHeader::SetGripVisible(int32_t grip, bool hidden) {
  HBolt* g = GetGrip(grip);
  if (!g) return;
  if (hidden) {
    g->Hide();
    g->SetVisibleFlag(false);
  } else {
    g->SetVisibleFlag(true);
    g->Show();
  }
}

// The left corners belong to the first button and the right ones to the filler, which ends the
// row.
void HViewHeader::SquareOuterCorners(bool topLeft, bool topRight, bool bottomLeft, bool bottomRight) {
  if (m_buttons.empty()) return;
  if (topLeft) m_buttons.front()->SetEdgeVisible(0, false);
  if (topRight) m_filler->SetEdgeVisible(1, false);
  if (bottomLeft) m_buttons.front()->SetEdgeVisible(2, false);
  if (bottomRight) m_filler->SetEdgeVisible(3, false);
}

void HViewHeader::PlaceFiller(int32_t right) {
  m_filler->MoveTo(right, 0);
  m_filler->SetWidth(std::max(0, GetWidth() - right));
}

// Hidden columns take no room: with widths 50, 60 and 70 and the second one hidden, the third
// starts at 50 and the filler at 120. A button's visible flag is set even while the header is not
// shown, but Show waits until it is.
void HViewHeader::LayoutColumns() {
  int32_t x = 0;
  for (size_t c = 0; c < m_buttons.size(); ++c) {
    HHeadButton* b = m_buttons[c];
    b->Hide();
    b->SetVisibleFlag(false);
    if (!m_shown[c]) continue;
    b->MoveTo(x, 0);
    x += b->GetWidth();
    b->SetVisibleFlag(true);
    if (IsShown()) b->Show();
  }
  PlaceFiller(x);
}

// Sets one width and moves what lies to its right by the difference. With a header of 200, no
// scrolling and widths 50, 60 and 40, widening the first to 70 moves the others by 20, and the
// filler keeps 200 - 170 = 30. Unchanged widths and those below 3 are ignored.
void HViewHeader::Resize(int32_t c, int32_t width, bool byGrip) {
  if (c < 0 || c >= GetColumnCount() || width < 3 || width == m_widths[static_cast<size_t>(c)]) return;
  const int32_t delta = width - m_widths[static_cast<size_t>(c)];
  m_widths[static_cast<size_t>(c)] = static_cast<int16_t>(width);
  HHeadButton* button = m_buttons[static_cast<size_t>(c)];
  button->SetWidth(width);
  int32_t bx = 0, by = 0;
  button->GetRelativePosition(bx, by);
  if (byGrip) NotifyParentData(SN_COLUMN_BORDER, button->GetX() + width);
  if (!m_gripsAtLeft && c + 1 < GetColumnCount()) {
    if (HBolt* g = GetGrip(c)) {
      int32_t gx = 0, gy = 0;
      g->GetRelativePosition(gx, gy);
      // The position is relative to the button, so the grip has to be moved by hand to stay 2
      // pixels inside the new right edge.
      g->MoveTo(width - 2, gy);
    }
  }
  // The columns stand shifted left by the scroll offset, so their right end on screen is the sum
  // of the shown widths less that offset.
  int32_t right = -static_cast<int32_t>(NotifyParentData(SN_HORIZONTAL_OFFSET, 0));
  for (int32_t i = 0; i <= c; ++i)
    if (m_shown[static_cast<size_t>(i)]) right += m_widths[static_cast<size_t>(i)];
  for (int32_t i = c + 1; i < GetColumnCount(); ++i) {
    if (!m_shown[static_cast<size_t>(i)]) continue;
    m_buttons[static_cast<size_t>(i)]->MoveBy(delta, 0);
    right += m_widths[static_cast<size_t>(i)];
  }
  m_filler->MoveBy(delta, 0);
  m_filler->SetWidth(std::max(0, GetWidth() - right));
}

// Answers 0 for a normal drag, 1 when the column is at its narrowest, and -1 when the header may
// not move further left.
intptr_t HViewHeader::OnGripDrag(int32_t gripId, int32_t dx) {
  int32_t g = gripId - kGripIdBase;
  if (g < 0 || g >= GetColumnCount()) return 0;
  if (m_gripsAtLeft && gripId > kGripIdBase) g = gripId - kGripIdBase - 1;
  if (m_gripsAtLeft && gripId == kGripIdBase) {
    // The grip before the first column moves the whole header, never
    // closer than 5 pixels to its parent's left edge.
    if (auto* p = dynamic_cast<HGraphObject*>(GetParent()); p && dx + (m_x - p->GetX()) < 5) return -1;
    MoveBy(dx, 0);
    NotifyParentData(SN_HEADER_SHIFTED, dx);
    return 0;
  }
  const int32_t w = m_widths[static_cast<size_t>(g)];
  int32_t target = dx + w;
  intptr_t answer = 0;
  // A drag below 5 stops at 5: width 20 with dx -18 would give 2, so the column becomes 5 and the
  // answer is 1. A column already that narrow returns at once, with no resize and no mail.
  if (target <= kNarrowestColumn - 1) {
    if (w <= kNarrowestColumn) return 1;
    target = kNarrowestColumn;
    answer = 1;
  }
  // The header is resized first, so the parent hears of the width when the buttons are already in
  // place.
  ResizeColumn(g, target);
  NotifyParent(SN_COLUMN_RESIZED, static_cast<uint16_t>(g), target);
  return answer;
}

void HViewHeader::SetSortMark(int32_t c, intptr_t data) {
  if (!m_sortingEnabled || c < 0 || c >= GetColumnCount()) return;
  // The parent sorts during this call and answers 1 for a triangle pointing up or -1 for one
  // pointing down. Any other answer means no sort order is shown, and an existing mark is removed.
  const intptr_t answer = NotifyParent(SN_SORT_COLUMN, static_cast<uint16_t>(c), data);
  if (answer != 1 && answer != -1) {
    if (m_sortMark) {
      if (m_sortedColumn >= 0) m_buttons[static_cast<size_t>(m_sortedColumn)]->SetSortMark(nullptr);
      delete m_sortMark;
      m_sortMark = nullptr;
    }
    return;
  }
  HHeadButton* button = m_buttons[static_cast<size_t>(c)];
  const int32_t old = m_sortedColumn;
  m_sortedColumn = c;
  m_markWidth = kMarkWidth;
  m_markHeight = kMarkHeight;
  // The mark stands 4 pixels from the right edge, centred vertically: a button of 80 by 21 puts it
  // at (67, 8).
  const int32_t mx = button->GetWidth() - m_markWidth - 4, my = (button->GetHeight() - m_markHeight) / 2;
  // One mark serves all columns. It is taken from the old button before it becomes a child of the
  // new one, and both are repainted.
  if (m_sortMark && old != c) {
    HHeadButton* previous = old >= 0 ? m_buttons[static_cast<size_t>(old)] : nullptr;
    if (previous) previous->SetSortMark(nullptr);
    m_sortMark->Hide();
    m_sortMark->SetParent(button);
    m_sortMark->MoveTo(mx, my);
    if (previous) previous->Invalidate();
    button->Invalidate();
  } else if (!m_sortMark) {
    m_sortMark = new HSinglePtn(button, -2, mx, my, m_markWidth, m_markHeight);
  }
  // Loaded on every sort, since a further click on the same column keeps the mark but can turn its
  // direction.
  const std::vector<uint8_t> record = SortTriangleRecord(answer == 1);
  m_sortMark->LoadRecord(record.data(), record.size());
  m_sortMark->SetColor(GlobalColour(49));
  button->SetSortMark(m_sortMark);
  if (button->IsShown()) m_sortMark->Show();
}

void HViewHeader::OnChildNotify(HChildMessage& record) {
  const int32_t id = record.senderId;
  switch (record.mailId) {
    case WN_TIP_ARMED:
      if (id >= kHeadButtonIdBase && id < kHeadButtonIdBase + GetColumnCount()) {
        // The parent gets the head button itself instead of an id, and its answer goes back to the
        // sender.
        record.result = NotifyParentData(WN_TIP_ARMED, reinterpret_cast<intptr_t>(FindChildById(id)));
        return;
      }
      break;
    case SN_COLUMN_RESIZED: {
      const auto dx = static_cast<int16_t>(record.data & 0xFFFF);
      if (id >= kGripIdBase && dx != 0) {
        record.result = OnGripDrag(id, dx);
        return;
      }
      break;
    }
    case SN_FIT_COLUMN:
      if (id >= kGripIdBase && id < kGripIdBase + GetColumnCount()) {
        const int32_t c = id - kGripIdBase;
        // The parent receives the column number and answers with the width that fits its content.
        ResizeColumn(c, static_cast<int32_t>(NotifyParentData(SN_FIT_COLUMN, c)));
        return;
      }
      break;
    default: break;
  }
  HWidget::OnChildNotify(record);
}

void HViewHeader::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CLICK && record.senderId >= kHeadButtonIdBase &&
      record.senderId < kHeadButtonIdBase + GetColumnCount()) {
    SetSortMark(record.senderId - kHeadButtonIdBase, record.data);
    return;
  }
  HWidget::OnChildMail(record);
}

// ------------------------------------------------------------------ pinyin

namespace {
std::atomic<HPinyinReader> g_pinyinReader{nullptr};
}  // namespace

void SetPinyinReader(HPinyinReader reader) { g_pinyinReader.store(reader); }

bool PinyinReadingsOf(const char* text, std::vector<std::string>& out, int32_t count) {
  out.clear();
  // Loaded once into a local, so the test for null and the call use the same reader even if
  // another thread replaces it in between.
  const HPinyinReader reader = g_pinyinReader.load();
  return text && reader && reader(text, out, count);
}

// ----------------------------------------------------------- text compare

int32_t CompareItemText(const char* a, const char* b, const HFontDescriptor* font) {
  // A missing text sorts first and equals another missing one, so that the
  // comparison stays an order for sorting.
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  // Without a codec every byte counts as one character.
  const HCharsetCodec* codec = font ? font->GetCodec() : nullptr;
  // A character never reaches past the end of its text.
  auto length = [codec](const char* p) {
    // At least 1, so that the main loop moves forward whatever the codec answers. If the codec
    // says 2 but the text ends after one byte, the length is cut to 1.
    int32_t n = codec ? std::max(codec->CharLength(p), 1) : 1;
    for (int32_t i = 1; i < n; ++i)
      if (!p[i]) n = i;
    return n;
  };
  int32_t result = 0;
  while (*a && *b && result == 0) {
    const int32_t la = length(a), lb = length(b);
    if (la != lb) {
      // Characters of fewer bytes sort first, so a one-byte letter comes before a two-byte
      // character.
      result = la - lb;
    } else if (la == 1) {
      // The casts are needed because toupper is undefined for negative values, which bytes above
      // 127 would be where char is signed.
      result = std::toupper(static_cast<unsigned char>(*a)) - std::toupper(static_cast<unsigned char>(*b));
    } else if (la == 2) {
      std::vector<std::string> ra, rb;
      const bool hasA = PinyinReadingsOf(a, ra, 1);
      const bool hasB = PinyinReadingsOf(b, rb, 1);
      // A reader that returns true must have left at least one reading, as back() needs one. Equal
      // readings leave the result at 0, and the next characters decide.
      if (hasA && hasB) result = CompareNoCase(ra.back().c_str(), rb.back().c_str());
      // Characters without a reading keep the order of their codes.
      if (result == 0 && !(hasA && hasB))
        result = (static_cast<uint8_t>(a[0]) << 8 | static_cast<uint8_t>(a[1])) -
                 (static_cast<uint8_t>(b[0]) << 8 | static_cast<uint8_t>(b[1]));
    } else {
      result = static_cast<signed char>(*a) - static_cast<signed char>(*b);
    }
    a += la;
    b += lb;
  }
  // When one text is the beginning of the other, the shorter sorts first: "Ab" against "abc" gives
  // -1.
  if (result == 0 && !*a && *b) return -1;
  if (result == 0 && *a && !*b) return 1;
  return result;
}

// The rows hold 1, 3, 5, 7 and 9 points, 25 in all, centred on x = 4; pointing down reverses their
// order. Each point takes 4 bytes, so the record is 16 + 100 = 116 bytes long.
std::vector<uint8_t> SortTriangleRecord(bool up) {
  std::vector<uint8_t> record(16, 0);
  auto put = [&record](int32_t v) {
    record.push_back(static_cast<uint8_t>(v & 0xFF));
    record.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  };
  int32_t n = 0;
  for (int32_t row = 0; row < 5; ++row) {
    const int32_t half = up ? row : 4 - row;
    for (int32_t x = 4 - half; x <= 4 + half; ++x) {
      put(x);
      put(row);
      ++n;
    }
  }
  // The count is known once the points are written, so it is filled in last, low byte first like
  // the coordinates.
  record[0] = static_cast<uint8_t>(n & 0xFF);
  record[1] = static_cast<uint8_t>(n >> 8);
  return record;
}
