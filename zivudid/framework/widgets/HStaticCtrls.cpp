/*
 * Keeps the state and works out the geometry of the small controls, while painting itself happens
 * elsewhere and reads the results through getters. Icons are looked up by name in HIconLib, and
 * default colours come from group 0 of HColorRoleLib when a control is built. The progress bar
 * brings its position into range before it repaints. A step pair turns the click mail of its two
 * child nodes into one mail of its own for the parent. The help bar is driven by a timer: SetText
 * picks the period and starts it, and each tick comes back through the alarmee into Scroll.
 */
#include "zivudid/framework/widgets/HStaticCtrls.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"

namespace {

// Up and down have the same numbers as kSpinUpId and kSpinDownId in HSpinBox.h.
constexpr int32_t kUpId = 0x4006, kDownId = 0x4007, kLeftId = 0x4004, kRightId = 0x4005;

// The fallback is used only when group 0 does not exist. Callers here store the result while
// constructing, so a later change of the colour group does not reach controls already built.
uint32_t Role(int32_t role, uint32_t fallback) {
  const HColorGroup* g = HColorRoleLib::Instance().GetGroup(0);
  return g ? g->GetColor(role) : fallback;
}

// A factory may decline by returning null, and the plain node then takes its place, so callers get
// a usable node either way. The factory pointer itself is used unchecked.
HClickNodeT* MakeNode(HCtrlAbstractFactory* factory, HGraphObject* parent, int32_t id, int32_t x, int32_t y,
                      int32_t w, int32_t h) {
  HClickNodeT* node = factory->CreateClickNode(parent, id, x, y, w, h);
  return node ? node : new HClickNodeT(parent, id, x, y, w, h);
}

// The two arrays are paired by index and must keep the same order and length, which is also the
// loop bound. State 3 with the prefix "ClickNodeT_Up" gets the icon "ClickNodeT_Up_Sink"; the
// numbers jump from 3 to 7 for "_Selected".
void NameStates(HClickNodeT* node, const char* prefix) {
  static const int32_t kStates[] = {0, 1, 2, 3, 7};
  static const char* const kSuffix[] = {"_Normal", "_Disable", "_Float", "_Sink", "_Selected"};
  for (int32_t i = 0; i < 5; ++i) node->SetStateIconName(kStates[i], (std::string(prefix) + kSuffix[i]).c_str());
}

}  // namespace

// ------------------------------------------------------------------- label

HLabel::HLabel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HWidget(parent, id, x, y, width, height), m_iconTransparent(Role(384, 0)) {
  m_hAlign = 0;
  m_vAlign = 1;
  SetCornerRadius(0, 0);
  SetCornerRadiusX(0);
  SetCornerRadiusY(0);
  m_textMarginX = 1;
}

// The label keeps just the name and asks the library on each call, so no image pointer is held
// between paints.
HImage* HLabel::GetIconImage() const {
  return m_iconName.empty() ? nullptr : HIconLib::Instance().GetIcon(m_iconName.c_str(), true);
}

// A named icon that is found wins over a bitmap set with SetIconDIB; GetTextOrigin uses the same
// order, so text and icon agree.
int32_t HLabel::IconWidth() const {
  if (HImage* icon = GetIconImage()) return icon->GetWidth();
  if (m_iconDib) return m_iconDib->GetWidth();
  return 0;
}

// With an icon the x that HWidget worked out is replaced, whatever the alignment, and y is kept. A
// label at x 100 with an icon offset of 4 and an icon 16 wide starts its text at 120.
void HLabel::GetTextOrigin(int32_t& x, int32_t& y, const char* text) {
  HWidget::GetTextOrigin(x, y, text);
  if (HImage* icon = GetIconImage()) {
    x = m_x + m_iconX + icon->GetWidth();
  } else if (m_iconDib) {
    x = m_x + m_iconX + m_iconDib->GetWidth();
  }
}

// With an icon, its offset and width replace the left border and the left inset. For width 200,
// border 1, offset 4, icon 16 and alignment 0 that is 200 - 1 - 20 = 179; without the icon and
// with a left inset of 3 it is 200 - 1 - 1 - 3 = 195.
int32_t HLabel::GetTextAreaWidth() {
  const int32_t b = m_hasBorder ? m_borderWidth : 0;
  const bool hasIcon = GetIconImage() || m_iconDib;
  const int32_t e = hasIcon ? m_iconX + IconWidth() : b;
  switch (m_hAlign) {
    case 2: return GetWidth() - b - RightInset() - e;
    case 1: return GetWidth() - b - e;
    default: return GetWidth() - b - e - (hasIcon ? 0 : LeftInset());
  }
}

void HLabel::SetIconName(const char* name, uint32_t transparent) {
  m_iconName = name ? name : "";
  m_iconTransparent = transparent;
  RepaintWidget();
}

// The position is reset here, left edge and vertically centred, so an own SetIconOffset has to
// come afterwards. In a label 25 high a bitmap 16 high lands at y 4; one taller than the label
// starts at 0 instead of above it.
void HLabel::SetIconDIB(const HDIB* bitmap) {
  m_iconDib = bitmap;
  m_iconX = 0;
  m_iconY = bitmap ? static_cast<int16_t>(std::max(0, (GetHeight() - bitmap->GetHeight()) / 2)) : 0;
  RepaintWidget();
}

void HLabel::SetTextWithInt(int32_t value, const char* suffix) {
  // Room for the longest case, "-2147483648": 11 characters and the end mark.
  char buffer[12];
  std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(value));
  SetText((std::string(buffer) + (suffix ? suffix : "")).c_str());
}

void HLabel::SetTextWithFloat(float value, const char* suffix, int32_t decimals) {
  char buffer[20];
  // The number of decimals is held to 0 to 9, so a request for 12 prints 9.
  std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(std::clamp(decimals, 0, 9)),
                static_cast<double>(value));
  SetText((std::string(buffer) + (suffix ? suffix : "")).c_str());
}

// ----------------------------------------------------------------- picture

HPicture::HPicture(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HWidget(parent, id, x, y, width, height) {
  SetMouseTransparent(true);
}

void HPicture::SetPixels(const uint32_t* pixels) {
  m_pixels = pixels;
  RepaintWidget();
}

// A null or empty name, or one that yields no icon, clears the picture.
void HPicture::SetBitmapName(const char* name) {
  HImage* image = name && *name ? HIconLib::Instance().GetIcon(name, true) : nullptr;
  SetImage(image);
}

// The size is taken over before the pixels, because rows are read as wide as the widget. The pixel
// pointer belongs to the image, which must live as long as it is shown. Clearing leaves the size
// as it was.
void HPicture::SetImage(const HImage* image) {
  if (!image) {
    SetPixels(nullptr);
    return;
  }
  SetWidth(image->GetWidth());
  SetHeight(image->GetHeight());
  SetPixels(image->GetPixels());
}

void HPicture::SetTransparentColor(uint32_t colour, bool on) {
  m_transparent = colour;
  m_transparentOn = on;
  RepaintWidget();
}

// ------------------------------------------------------------------- panel

HPanelCtrl::HPanelCtrl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HWidget(parent, id, x, y, width, height) {
  SetFocusable();
  SetFocusStrategy(GetByIndexStrategy());
  m_keepsFocus = false;
}

// ------------------------------------------------------- colour changable

HColorChangableWidget::HColorChangableWidget(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                             int32_t height)
    : HWidget(parent, id, x, y, width, height),
      m_back(Role(5, 0x828282)),
      m_text(Role(8, 0x1E1E1E)),
      m_border(Role(6, 0)) {}

// Setting the colour already in use costs no repaint; the two setters below do the same.
void HColorChangableWidget::SetTextColor(uint32_t colour) {
  if (colour == m_text) return;
  m_text = colour;
  RepaintWidget();
}
void HColorChangableWidget::SetBackColor(uint32_t colour) {
  if (colour == m_back) return;
  m_back = colour;
  RepaintWidget();
}
void HColorChangableWidget::SetBorderColor(uint32_t colour) {
  if (colour == m_border) return;
  m_border = colour;
  RepaintWidget();
}

// ------------------------------------------------------------ dialog title

HDialogTitle::HDialogTitle(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HColorChangableWidget(parent, id, x, y, width, height) {
  SetCornerRadius(std::min(height, width), std::min(height / 2, height));
  SetFontGroup("DialogTitle");
}

// State 1 is the inactive look, used only when the parent could take the focus but does not have
// it. A dialog that cannot take focus would otherwise look inactive for good.
int32_t HDialogTitle::GetDrawState() {
  auto* dialog = dynamic_cast<HGraphObject*>(GetParent());
  if (!dialog) return 0;
  return dialog->IsFocused() || !dialog->CanTakeFocus() ? 0 : 1;
}

// ---------------------------------------------------------------- progress

void HProgressCtrl::Check() {
  // A maximum of 0 or less becomes 100 and starts from 0. Otherwise the position is pulled into
  // the range: at 120 with the maximum lowered to 50, it becomes 50.
  if (m_max <= 0) {
    m_max = 100;
    m_pos = 0;
  }
  m_pos = std::clamp(m_pos, 0, m_max);
}

void HProgressCtrl::SetRange(int32_t maximum) {
  m_max = maximum;
  RefreshBar();
}

// A negative delta moves the bar back; overshooting either end is cut off by the check in
// RefreshBar.
void HProgressCtrl::StepBy(int32_t delta) {
  m_pos += delta;
  RefreshBar();
}

void HProgressCtrl::RefreshBar() {
  // GetBarRect uses m_pos as it stands, so the clamp must run before anything is painted.
  Check();
  RepaintWidget();
  RepaintNow();
}

int32_t HProgressCtrl::GetPercent() const {
  // Reset may leave a maximum of 0 until the next check; it counts as 100,
  // never as a division by zero.
  const int32_t max = m_max > 0 ? m_max : 100;
  // The product is taken in 64 bits, since positions above 21474836 would overflow 32. Division
  // cuts off the fraction: 199 of 200 gives 99, so 100 appears only at the full maximum.
  return static_cast<int32_t>(static_cast<int64_t>(m_pos) * 100 / max);
}

int32_t HProgressCtrl::GetInset() const { return m_roundedBar && IsRounded() ? RadiusX() : 1; }

int32_t HProgressCtrl::GetInnerWidth() const { return GetWidth() - 2 * (GetInset() + m_borderWidth); }

// Only the left and right ends use the inset; top and bottom stay one pixel inside the border.
// With m_x 10, width 230, border 1, inset 1 and position 50 of 200, left is 12 and right is 12 +
// 56 = 68, as a quarter of 226 is cut to 56.
void HProgressCtrl::GetBarRect(HRect& out) {
  const int32_t e = m_borderWidth, r = GetInset();
  const int32_t max = m_max > 0 ? m_max : 100;
  out.left = m_x + e + r;
  out.top = m_y + e + 1;
  out.right = out.left + static_cast<int32_t>(static_cast<double>(m_pos) / max * GetInnerWidth());
  out.bottom = m_rect.bottom - e - 1;
}

void HProgressCtrl::GetSkinBitmapName(std::string& out) {
  if (!m_bitmap.empty()) {
    out = m_bitmap;
    return;
  }
  HWidget::GetSkinBitmapName(out);
}

// ------------------------------------------------------- up/down, left/right

HStepPair::HStepPair(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                     HCtrlAbstractFactory* factory, bool vertical, int32_t code)
    : HWidget(parent, id, x, y, width, height), m_code(code) {
  // The queue is set up before the nodes whose clicks arrive through it.
  CreateChildMailQueue(4);
  if (!factory) factory = HCtrlAbstractFactory::GetFactory(0);
  if (vertical) {
    const int32_t b = m_borderWidth;
    // Each node gets half the height less one border. At 20 by 30 with border 1, both are 18 by
    // 14, at y 1 and y 15.
    m_first = MakeNode(factory, this, kUpId, b, b, width - 2 * b, height / 2 - b);
    m_second = MakeNode(factory, this, kDownId, b, height / 2, width - 2 * b, height / 2 - b);
    NameStates(m_first, "ClickNodeT_Up");
    NameStates(m_second, "ClickNodeT_Down");
  } else {
    m_first = MakeNode(factory, this, kLeftId, 0, 0, width / 2, height);
    m_second = MakeNode(factory, this, kRightId, width / 2, 0, width / 2, height);
    NameStates(m_first, "ClickNodeT_Left");
    NameStates(m_second, "ClickNodeT_Right");
  }
}

// The parent sees m_code and not the node's own click: a click on the up node of an HUpDown
// arrives as WN_UP_DOWN with data 1. Mail from other senders or of other kinds takes the HObject
// route.
void HStepPair::OnChildMail(HChildMessage& record) {
  // The first button (up, left) answers 1, the second 0.
  if (record.mailId == WN_CLICK && (record.senderId == m_first->GetObjectId() || record.senderId == m_second->GetObjectId())) {
    NotifyParentAsync(m_code, 0, record.senderId == m_first->GetObjectId() ? 1 : 0);
    return;
  }
  HObject::OnChildMail(record);
}

// ---------------------------------------------------------------- help bar

void HHelpBarAlarmee::OnInterrupt() { m_bar->Scroll(); }

HHelpBar::HHelpBar(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HWidget(parent, id, x, y, width, height) {
  SetStyle(1);
  SetBorder(0, 0);
  EnableToolTip(false);
}

// The timer object points back at the bar and must not outlive it. It is null if no text ever
// needed scrolling, which delete accepts.
HHelpBar::~HHelpBar() { delete m_timer; }

// Each new text starts again from its beginning. The timer runs only if the bar is shown and the
// text was cut, so a text set while hidden starts nothing here.
void HHelpBar::SetText(const char* text) {
  SetFontGroup("HelpBar");
  SetTextImpl(text);
  m_offset = 0;
  m_steps = 0;
  m_period = 0;
  if (!IsShown() || !m_textCut || !m_text) {
    if (m_timer) m_timer->Stop();
    return;
  }
  HCharsetCodec* codec = m_font ? m_font->GetCodec() : nullptr;
  int32_t n = 0, k = 0, sum = 0;
  bool reached = false;
  // n counts all characters and k those needed to fill the width. The codec steps over whole
  // multi-byte characters; without one, each byte counts as a character.
  for (const char* p = m_text; *p; p = codec ? codec->Next(p) : p + 1) {
    ++n;
    if (!reached) {
      ++k;
      sum += m_font ? m_font->GetCharExtent(p).width : 0;
      reached = sum >= GetWidth();
    }
  }
  // A single character wider than the bar leaves no room to scroll through:
  // it then steps at the slowest rate.
  const int32_t span = k / 2 + n - k;
  // The period is chosen so that the steps take about 14 seconds in all, but none waits longer
  // than 500 ms. With n 80 and k 40 the span is 60 and the period 233 ms; a span of 20 would give
  // 700 and is held to 500.
  m_period = span > 0 ? std::min((15 * 1000 - 1000) / span, 500) : 500;
  if (!m_timer) m_timer = new HHelpBarAlarmee(this);
  // m_period is in milliseconds, Start takes microseconds.
  m_timer->Start(static_cast<uint32_t>(m_period) * 1000u, false);
}

void HHelpBar::Scroll() {
  // An empty text must stop here, as the length is a divisor below.
  if (!m_text || !m_text[0]) return;
  ++m_steps;
  if (m_steps <= 2) return;  // a pause before the text starts moving
  const int32_t length = static_cast<int32_t>(std::char_traits<char>::length(m_text));
  HCharsetCodec* codec = m_font ? m_font->GetCodec() : nullptr;
  const int32_t at = m_offset % length;
  // The offset counts bytes and moves by the whole character at that place, so it keeps to
  // character starts. At offset 8 of 10, a two-byte character brings it back to 0.
  m_offset = (m_offset + (codec ? codec->CharLength(m_text + at) : 1)) % length;
  RepaintWidget();
}

// An offset outside the present text is answered with 0, so a painter can add it to the text
// pointer.
int32_t HHelpBar::GetScrollOffset() const {
  const int32_t length = m_text ? static_cast<int32_t>(std::char_traits<char>::length(m_text)) : 0;
  return m_offset > 0 && m_offset < length ? m_offset : 0;
}
