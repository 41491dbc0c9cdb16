/*
 * Implements scroll bars and sliders from a track, a draggable thumb and, for scroll bars, one or
 * two pairs of arrows. The thumb asks its parent for the range it may move in, then reports drags
 * by mail, as a percentage and as a pixel distance. The bar turns these reports, arrow clicks and
 * presses on the track into a position, moves the thumb and tells its own parent. Position and
 * pixels are linked by the thumb length and the free track length, so changes to range or size
 * need UpdateThumb before they show.
 */
#include "zivudid/framework/widgets/HScrollBar.h"

#include <algorithm>

#include "src/kernel/HResManager.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"

namespace {

bool CapsExist() { return Layout("MUF_ScrollBarCapExist") == 1; }

// These take a packed pair apart as signed 16-bit halves, so 0xFFFB in a half is read as -5 and
// drags backwards keep their sign.
int16_t Low(intptr_t v) { return static_cast<int16_t>(v & 0xFFFF); }
int16_t High(intptr_t v) { return static_cast<int16_t>((v >> 16) & 0xFFFF); }

// The nine values with which the thumb and the edits hold the pointer.
void Capture(HMouseResApplicant* a, int16_t mode) { a->Apply(true, false, 0, mode, true, nullptr, true, nullptr, 0); }

}  // namespace

// --------------------------------------------------------------- slide block

HSlideBlock::HSlideBlock(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HWidget(parent, id, x, y, width, height),
      m_mouse(new HMouseResApplicant(this, 13)),
      m_touch(new HTouchScreenResApplicant(this, 14)) {
  SetBorder(3, 1);
  RoundCorners();
  SetState(new HSlideNormalState(this));
}

HSlideBlock::~HSlideBlock() {
  // The states give nothing back once the block goes; the claims go here.
  delete m_mouse;
  delete m_touch;
}

void HSlideBlock::RoundCorners() {
  // Half the shorter side makes the ends fully round: a thumb of 8 by 20 gets a radius of 4. The
  // size setters call this again because the shorter side may change.
  const int32_t r = std::min(GetWidth(), GetHeight()) / 2;
  SetCornerRadiusX(r);
  SetCornerRadiusY(r);
}

void HSlideBlock::SetWidth(int32_t w) {
  HWidget::SetWidth(w);
  RoundCorners();
}

void HSlideBlock::SetHeight(int32_t h) {
  HWidget::SetHeight(h);
  RoundCorners();
}

int32_t HSlideBlock::GetDrawState() { return m_dragging ? 3 : 0; }

void HSlideBlock::OnLButtonDown(HMessage& mail) {
  HWidget::OnLButtonDown(mail);
  DragStart(mail, false);
}

void HSlideBlock::OnTouchDown(HMessage& mail) {
  HWidget::OnTouchDown(mail);
  DragStart(mail, true);
}

// Fixes the pointer range for the whole drag. The parent gives the limits for the thumb's start,
// and adding the distance from that start to the pointer keeps the grabbed point under the
// pointer. With the thumb at 120, the pointer at 125 and limits of 100 and 200, the pointer may go
// from 105 to 205.
void HSlideBlock::DragStart(HMessage& mail, bool touch) {
  // A second press during a drag, by mouse or touch, must not reset the limits and the start
  // point.
  if (m_dragging || IsDisabled()) return;
  m_pointerX = PointerX(mail);
  m_pointerY = PointerY(mail);
  const intptr_t range = NotifyParentData(WN_SLIDE_RANGE, 0);
  const int32_t low = Low(range), high = High(range);
  const int32_t pointer = m_vertical ? m_pointerY : m_pointerX;
  const int32_t pos = m_vertical ? m_y : m_x;
  m_dragMin = pointer + low - pos;
  m_dragMax = pointer + high - pos;
  m_moves = 0;
  m_dragging = true;
  m_touchDrag = touch;
  SetState(new HSlideMovingState(this));
  if (touch) {
    m_touch->Apply(true, false, 0, GetFocusPolicy(), true, nullptr, true, nullptr, 0);
  } else {
    Capture(m_mouse, GetFocusPolicy());
  }
  RepaintWidget();
}

int32_t HSlideBlock::Percent(int32_t coordinate) const {
  // A thumb that fills its whole track has no range to move in.
  if (m_dragMax == m_dragMin) return 0;
  // With limits of 105 and 205 a pointer at 155 gives 50. Touch coordinates aren't clamped
  // beforehand, so the result can lie outside 0..100.
  return (coordinate - m_dragMin) * 100 / (m_dragMax - m_dragMin);
}

void HSlideBlock::DragMove(HMessage& mail, bool touch) {
  if (!m_dragging) return;
  // Only every fourth move is reported. The others lose nothing, since the distance is measured
  // from the last reported point: from 125 over 126, 127 and 129 to 132 gives one report of 7.
  m_moves = (m_moves + 1) % 4;
  int32_t c = m_vertical ? PointerY(mail) : PointerX(mail);
  // The limits are sorted first because a thumb longer than its track puts the upper one below the
  // lower, and std::clamp requires them in order.
  if (!touch) c = std::clamp(c, std::min(m_dragMin, m_dragMax), std::max(m_dragMin, m_dragMax));
  // This runs on the unreported moves too, so the mouse claim gets the clamped point without
  // waiting for the fourth move.
  if (!touch && m_mouse->Query(RES_TAG_ANY) != 0) {
    const int16_t px = m_vertical ? PointerX(mail) : static_cast<int16_t>(c);
    const int16_t py = m_vertical ? static_cast<int16_t>(c) : PointerY(mail);
    m_mouse->ApplySimple(px, py, 0);
  }
  if (m_moves != 0) return;
  const int32_t last = m_vertical ? m_pointerY : m_pointerX;
  const int32_t delta = c - last;
  if (m_vertical) {
    m_pointerY = static_cast<int16_t>(c);
  } else {
    m_pointerX = static_cast<int16_t>(c);
  }
  auto* parent = dynamic_cast<HGraphObject*>(GetParent());
  const int32_t code = parent && parent->GetKind() == 63 ? WN_SLIDER_STEP : WN_CLICK;
  // The distance sits in the high half for a vertical thumb and in the low half for a horizontal
  // one. HScrollBar::OnChildMail unpacks it the same way; a slider uses the percentage instead.
  const intptr_t data = m_vertical ? PackData(delta, 0) : PackData(0, delta);
  NotifyParentAsync(code, static_cast<uint16_t>(Percent(c)), data);
}

void HSlideBlock::DragEnd() {
  // Button up, touch up and end of drag all lead here, so a second one for the same drag must do
  // nothing.
  if (!m_dragging) return;
  const int32_t last = m_vertical ? m_pointerY : m_pointerX;
  // Percent needs the limits, so the report has to come before they are cleared below. It uses the
  // last reported coordinate.
  if (m_dragMax != m_dragMin) NotifyParentAsync(WN_SLIDER_END, 0, Percent(last));
  m_dragging = false;
  m_moves = 0;
  m_dragMin = m_dragMax = 0;
  SetState(new HSlideNormalState(this));
  // Both claims are released without asking which kind of drag it was.
  m_mouse->Release(RES_TAG_ANY);
  m_touch->Release(RES_TAG_ANY);
  RepaintWidget();
}

void HSlideMovingState::OnMove(HMessage& mail) { static_cast<HSlideBlock*>(m_owner)->DragMove(mail, false); }
void HSlideMovingState::OnTouchMove(HMessage& mail) { static_cast<HSlideBlock*>(m_owner)->DragMove(mail, true); }
void HSlideMovingState::OnLButtonUp(HMessage&) { static_cast<HSlideBlock*>(m_owner)->DragEnd(); }
void HSlideMovingState::OnTouchUp(HMessage&) { static_cast<HSlideBlock*>(m_owner)->DragEnd(); }
void HSlideMovingState::OnEndDrag(HMessage*) { static_cast<HSlideBlock*>(m_owner)->DragEnd(); }

// ---------------------------------------------------------------- scroll bar

namespace {

// Makes an arrow through the factory, or a plain one if the factory returns null. Icon names are
// put together from base, state and suffix, as in "ScrollBar_Left_Normal2".
HClickNodeT* Arrow(HCtrlAbstractFactory* f, HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t w,
                   int32_t h, const char* base, const char* suffix) {
  HClickNodeT* node = f->CreateClickNode(parent, id, x, y, w, h);
  if (!node) node = new HClickNodeT(parent, id, x, y, w, h);
  const std::string b(base);
  const std::string s(suffix);
  node->SetStateIconName(0, (b + "_Normal" + s).c_str());
  node->SetStateIconName(2, (b + "_Float" + s).c_str());
  node->SetStateIconName(1, (b + "_Disable" + s).c_str());
  node->SetStateIconName(3, (b + "_Sink" + s).c_str());
  return node;
}

}  // namespace

HScrollBar::HScrollBar(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                       HCtrlAbstractFactory* factory, bool longBar, int32_t orientation, bool slider)
    : HWidget(parent, id, x, y, width, height),
      m_orientation(orientation),
      m_long(longBar && !slider),
      m_slider(slider),
      m_arrowMargin(Layout("MUF_ClickNodeTBottomMargin")),
      m_blockMargin(Layout("ScrollBar_BlockMargin")) {
  CreateChildMailQueue(4);
  // A caller may pass no factory; the one for 0 then builds the parts.
  if (!factory) factory = HCtrlAbstractFactory::GetFactory(0);
  const bool v = orientation == 1;
  const int32_t M = m_arrowMargin, m = m_blockMargin;
  const int32_t cross = (v ? width : height) - 2 * m;
  const int32_t UR = Layout("MUF_ClickNodeTUpRightSize"), DL = Layout("MUF_ClickNodeTDownLeftSize");
  const int32_t UR2 = Layout("MUF_ClickNodeTUpRight2Size"), DL2 = Layout("MUF_ClickNodeTDownLeft2Size");
  if (slider) {
    m_bitmap = "ScrollBar_Horizontal";
    const int32_t thumb = Layout("SliderBarBlock_Heigh");
    m_thumb = factory->CreateSlideBlock(this, SCROLL_THUMB_ID, UR2 + M + DL2, m, thumb, height - 2 * m);
    if (!m_thumb) m_thumb = new HSlideBlock(this, SCROLL_THUMB_ID, UR2 + M + DL2, m, thumb, height - 2 * m);
    m_thumb->SetBitmapName("SlideBlock_Horizontal");
    SetBorder(1, 1);
    // A slider is complete at this point and gets neither arrows nor caps. GetTrackEnd and
    // PlaceArrows therefore check for missing end arrows.
    UpdateThumb();
    return;
  }
  if (CapsExist()) {
    m_startCap = HIconLib::Instance().GetIcon(v ? "Up_Cap" : "Left_Cap", true);
    m_endCap = HIconLib::Instance().GetIcon(v ? "Down_Cap" : "Right_Cap", true);
  }
  m_bitmap = v ? (m_long ? "ScrollBar_Vertial_Two_End" : "ScrollBar_Vertial")
               : (m_long ? "ScrollBar_Horizontal_Two_End" : "ScrollBar_Horizontal");
  const char* back = v ? "ScrollBar_Up" : "ScrollBar_Left";
  const char* forward = v ? "ScrollBar_Down" : "ScrollBar_Right";
  const int32_t len = v ? height : width;
  // End arrows; the vertical bar's are named without the "2".
  const int32_t eb = v ? UR : DL2, ef = v ? DL : UR2;
  // The end arrows are placed back from the far end. For a vertical bar 200 long with a margin of
  // 2 and arrows of 16, the back arrow starts at 166 and the forward arrow at 182, ending at 198.
  const int32_t ebAt = v ? len - M - DL - UR : len - M - UR2 - DL2;
  const int32_t efAt = v ? len - M - DL : len - M - UR2;
  const char* endSuffix = v ? "" : "2";
  auto place = [&](int32_t along, int32_t size, int32_t aid, const char* name, const char* suffix) {
    return v ? Arrow(factory, this, aid, m, along, cross, size, name, suffix)
             : Arrow(factory, this, aid, along, m, size, cross, name, suffix);
  };
  m_endBack = place(ebAt, eb, SCROLL_BACK_ID, back, endSuffix);
  m_endForward = place(efAt, ef, SCROLL_FORWARD_ID, forward, endSuffix);
  if (m_long) {
    const char* startSuffix = v ? "2" : "";
    const int32_t sb = v ? UR2 : DL, sf = v ? DL2 : UR;
    // The start pair uses the same ids as the end pair, so OnChildMail handles both without
    // telling them apart.
    m_startBack = place(M, sb, SCROLL_BACK_ID, back, startSuffix);
    m_startForward = place(M + sb, sf, SCROLL_FORWARD_ID, forward, startSuffix);
  }
  const int32_t thumbAt = m_long ? M + UR + DL : M;
  // The length of 8 is provisional; UpdateThumb below sets the real one.
  m_thumb = v ? factory->CreateSlideBlock(this, SCROLL_THUMB_ID, m, thumbAt, cross, 8)
              : factory->CreateSlideBlock(this, SCROLL_THUMB_ID, thumbAt, m, 8, cross);
  if (!m_thumb)
    m_thumb = v ? new HSlideBlock(this, SCROLL_THUMB_ID, m, thumbAt, cross, 8)
                : new HSlideBlock(this, SCROLL_THUMB_ID, thumbAt, m, 8, cross);
  m_thumb->SetBitmapName(v ? "SlideBlock_Vertial" : "ScrollBlock_Horizontal");
  m_thumb->SetVertical(v);
  m_thumb->MoveToBack();  // the last child: drawn over the track and hit first
  SetBorder(0, 0);
  // Has to come last: it measures the track with the caps and the end arrow and then moves the
  // thumb.
  UpdateThumb();
}

// Stops the tick deliveries before the bar goes away.
HScrollBar::~HScrollBar() { SetRepeating(false); }

int32_t HScrollBar::ChildCount() const {
  int32_t n = 0;
  // The walk stops at the child that reports itself as last and doesn't count on a null sibling.
  for (HObject* c = GetFirstChild(); c; c = c->IsLastChild() ? nullptr : c->NextSibling()) ++n;
  return n;
}

int32_t HScrollBar::CapLength(const HImage* cap) const {
  if (!cap) return 0;
  return m_orientation == 1 ? cap->GetHeight() : cap->GetWidth();
}

// A null name removes the cap. The thumb isn't moved here, so the changed track shows after the
// next UpdateThumb. If the layout has no caps the call does nothing.
void HScrollBar::SetStartCap(const char* name) {
  if (CapsExist()) m_startCap = name ? HIconLib::Instance().GetIcon(name, true) : nullptr;
}
void HScrollBar::SetEndCap(const char* name) {
  if (CapsExist()) m_endCap = name ? HIconLib::Instance().GetIcon(name, true) : nullptr;
}

// Note the order, maximum first. The position is pulled into the new range, but the thumb isn't
// moved and the parent isn't told. A reversed range is accepted for clamping, while GetThumbLength
// treats it as empty and the thumb gets hidden.
void HScrollBar::SetRange(int32_t maximum, int32_t minimum) {
  m_max = maximum;
  m_min = minimum;
  m_pos = std::clamp(m_pos, std::min(m_min, m_max), std::max(m_min, m_max));
}

void HScrollBar::SetPosition(int32_t position) {
  m_pos = std::clamp(position, std::min(m_min, m_max), std::max(m_min, m_max));
}

int32_t HScrollBar::GetTrackStart() {
  if (m_slider) return 0;
  const int32_t M = m_arrowMargin;
  if (m_long) return M + Layout("MUF_ClickNodeTDownLeftSize") + Layout("MUF_ClickNodeTUpRightSize");
  // Half the cap is taken off here and added again in UpdateThumb. With a margin of 2 and a cap of
  // 10 the track starts at -3 and the thumb's first place is 2.
  return M - (m_startCap ? CapLength(m_startCap) / 2 : 0);
}

int32_t HScrollBar::GetTrackEnd() {
  if (m_slider) return AxisLength();
  if (!m_endBack) return AxisLength();
  // Subtracting the bar's own position turns the arrow's coordinate into one along the bar.
  const int32_t at = m_orientation == 1 ? m_endBack->GetY() - m_y : m_endBack->GetX() - m_x;
  return at - CapLength(m_endCap);
}

// Gives the thumb the share of the track that a page has of the whole content. A page size of 20
// with a range of 0 to 80 on 200 pixels gives 20 * 200 / 100 = 40. Very small shares are raised to
// 8 so that the thumb can still be grabbed, and an empty range gives -1, which UpdateThumb takes
// as a sign to hide it.
int32_t HScrollBar::GetThumbLength() {
  if (m_min >= m_max) return -1;
  if (m_slider) return Layout("SliderBarBlock_Heigh");
  const int32_t UR = Layout("MUF_ClickNodeTUpRightSize"), DL = Layout("MUF_ClickNodeTDownLeftSize");
  int32_t L = AxisLength() - 2 * m_arrowMargin - UR - DL;
  if (m_long) L -= DL + UR;
  // Calculated in 64 bits, as page size times length could overflow 32 bits for large ranges.
  const int64_t span = static_cast<int64_t>(m_max) + m_pageSize - m_min;
  const int32_t length = span > 0 ? static_cast<int32_t>(static_cast<int64_t>(m_pageSize) * L / span) : L;
  return std::max(length, 8);
}

// The distance the thumb can travel, not the length of the track itself. It is 0 or negative when
// the thumb fills the track, so callers check it before dividing.
double HScrollBar::GetTrackLength() {
  const int32_t thumb = std::max(GetThumbLength(), 0);
  if (m_slider) return AxisLength() - thumb;
  return GetTrackEnd() - GetTrackStart() - thumb;
}

// Position 25 in a range of 0 to 100 with 160 pixels of travel gives 40. A slider adds 1, a
// vertical bar rounds to the nearest pixel and a horizontal one cuts off, so 40.6 becomes 41 or
// 40. The result is -1 if there is nothing to place.
int32_t HScrollBar::GetThumbOffset() {
  const double track = GetTrackLength();
  if (m_min >= m_max || GetThumbLength() < 0 || track < 0) return -1;
  const double at = static_cast<double>(m_pos - m_min) * track / (m_max - m_min);
  if (m_slider) return static_cast<int32_t>(at + 1);
  return m_orientation == 1 ? static_cast<int32_t>(at + 0.5) : static_cast<int32_t>(at);
}

void HScrollBar::UpdateThumb() {
  if (!m_thumb) return;
  const int32_t length = GetThumbLength(), offset = GetThumbOffset();
  if (length < 0 || offset < 0) {
    m_thumb->Hide();
    return;
  }
  const bool v = m_orientation == 1;
  if (m_slider) {
    if (v) {
      m_thumb->SetHeight(length);
      m_thumb->SetPosition(0, offset);
    } else {
      m_thumb->SetWidth(length);
      m_thumb->SetPosition(offset, 0);
    }
    m_thumb->Show();
    return;
  }
  m_thumb->Hide();
  const int32_t at = offset + GetTrackStart() + (m_startCap ? CapLength(m_startCap) / 2 : 0);
  if (v) {
    m_thumb->SetHeight(length);
    m_thumb->SetPosition(m_blockMargin, at);
  } else {
    m_thumb->SetWidth(length);
    m_thumb->SetPosition(at, m_blockMargin);
  }
  m_thumb->Show();
  // Calls the base version on purpose: the class's own SetEnabled would also switch the arrows and
  // the thumb.
  HWidget::SetEnabled(true);
}

void HScrollBar::Notify(int32_t code) { NotifyParentAsync(code, 0, m_pos); }

void HScrollBar::StepBy(int32_t delta) {
  const int32_t target = delta < 0 ? m_min : m_max;
  if (m_pos == target) return;  // at the limit: nothing moves, nothing is told
  // SetPosition clamps, so a step of 10 from 95 with a maximum of 100 stops at 100 and is still
  // told. The next step then ends at the check above.
  SetPosition(m_pos + delta);
  UpdateThumb();
  Notify(WN_SCROLL_POS);
}

void HScrollBar::OnChildMail(HChildMessage& record) {
  if (m_slider && record.senderId == SCROLL_THUMB_ID) {
    if (record.mailId == WN_CLICK || record.mailId == WN_SLIDER_STEP) {
      // The reported percentage maps onto the whole range, the minimum
      // included, so that a drag to the very start reaches it.
      const int32_t p = std::clamp<int32_t>(record.param, 0, 100);
      // With a range of 10 to 50, 25 percent gives 10 + 40 * 25 / 100 = 20. The product is formed
      // in 64 bits so that large ranges don't overflow.
      SetPosition(static_cast<int32_t>(m_min + static_cast<int64_t>(m_max - m_min) * p / 100));
      UpdateThumb();
      Notify(record.mailId == WN_CLICK ? WN_SCROLL_POS : WN_SLIDER_STEP);
      return;
    }
    if (record.mailId == WN_SLIDER_END) {
      // The percentage sent with the end of a drag isn't used; the parent receives the position
      // already reached.
      Notify(WN_SLIDER_END);
      return;
    }
  }
  if (record.mailId == WN_CLICK) {
    if (record.senderId == SCROLL_BACK_ID) {
      StepBy(-m_line);
      return;
    }
    if (record.senderId == SCROLL_FORWARD_ID) {
      StepBy(m_line);
      return;
    }
    if (record.senderId == SCROLL_THUMB_ID) {
      const int32_t d = m_orientation == 1 ? High(record.data) : Low(record.data);
      if (d == 0 || (d > 0 && m_pos == m_max) || (d < 0 && m_pos == m_min)) return;
      const double track = GetTrackLength();
      if (track <= 0) return;  // a thumb as long as its track moves nothing
      // Converts pixels to range units: a drag of 8 pixels over 160 pixels of travel in a range of
      // 100 moves the position by 5.
      SetPosition(m_pos + static_cast<int32_t>(static_cast<double>(d) * (m_max - m_min) / track));
      UpdateThumb();
      Notify(WN_SCROLL_POS);
      return;
    }
  }
  HObject::OnChildMail(record);
}

// Answers the thumb's question at the start of a drag with the lowest and highest place for its
// start, in the coordinates of the pointer. For a bar at 100 with a track from 2 to 166 and a
// thumb of 40 these are 102 and 226. The upper limit goes into the high half, as DragStart
// expects.
void HScrollBar::OnChildNotify(HChildMessage& record) {
  if (record.mailId == WN_SLIDE_RANGE && m_thumb) {
    const bool v = m_orientation == 1;
    const int32_t thumb = v ? m_thumb->GetHeight() : m_thumb->GetWidth();
    int32_t low, high;
    if (m_slider) {
      low = AxisPos();
      high = AxisPos() + AxisLength() - thumb;
    } else {
      low = AxisPos() + GetTrackStart();
      high = AxisPos() + GetTrackEnd() - thumb;
    }
    record.result = PackData(high, low);
    record.data = record.result;
    return;
  }
  HWidget::OnChildNotify(record);
}

void HScrollBar::SetEnabled(bool enabled) {
  HWidget::SetEnabled(enabled);
  // Parts that don't exist, such as the start arrows of a short bar, are skipped.
  for (HWidget* w : {static_cast<HWidget*>(m_endBack), static_cast<HWidget*>(m_endForward),
                     static_cast<HWidget*>(m_startBack), static_cast<HWidget*>(m_startForward),
                     static_cast<HWidget*>(m_thumb)})
    if (w) w->SetEnabled(enabled);
}

void HScrollBar::SetRepeating(bool on) { SetTicking(m_repeating, on); }

void HScrollBar::OnMail(HMessage& record) {
  if (record.mailId == LOOP_MAIL_IDLE_TICKS && m_repeating) {
    m_elapsed += static_cast<int32_t>(record.data);
    // Waits a little and then pages at multiples of 5. Counting from 0 with one tick per mail, the
    // first repeat comes at 20, then at 25 and 30.
    if (m_elapsed > 15 && m_elapsed % 5 == 0) OnPageClick();
    return;
  }
  HWidget::OnMail(record);
}

void HScrollBar::OnLButtonDown(HMessage& mail) {
  SetFocusableFlag(true);
  // Switched on before the first page click, because OnPageClickAt may switch it off again. In the
  // other order a press that already reached its goal would go on repeating.
  SetRepeating(true);
  OnPageClick();
  HWidget::OnLButtonDown(mail);
}

void HScrollBar::OnTouchDown(HMessage& mail) {
  SetFocusableFlag(true);
  SetRepeating(true);
  // Uses the place given in the touch mail, whereas OnPageClick asks for the mouse position.
  OnPageClickAt(PointerX(mail), PointerY(mail));
  HWidget::OnTouchDown(mail);
}

void HScrollBar::OnLButtonUp(HMessage& mail) {
  SetRepeating(false);
  HWidget::OnLButtonUp(mail);
}

void HScrollBar::OnPointerUp(HMessage& mail) {
  SetRepeating(false);
  HWidget::OnPointerUp(mail);
}

void HScrollBar::OnMouseLeave() {
  SetRepeating(false);
  HWidget::OnMouseLeave();
}

void HScrollBar::OnPageClick() {
  int16_t x = 0, y = 0;
  int32_t cw = 0, ch = 0;
  // Asked anew on each call, so repeats follow a mouse that moves while the button is held.
  GetMouseInfo(x, y, cw, ch);
  OnPageClickAt(x, y);
}

// Moves a slider straight to the pressed point and a scroll bar one page towards it. Repeating
// ends when there is no travel, when the press lies on a scroll bar's thumb, or when the thumb has
// come under the pointer.
void HScrollBar::OnPageClickAt(int32_t x, int32_t y) {
  const double track = GetTrackLength();
  if (track <= 0 || !m_thumb) {
    SetRepeating(false);
    return;
  }
  const bool v = m_orientation == 1;
  const int32_t p = v ? y : x;
  const int32_t thumbStart = v ? m_thumb->GetY() : m_thumb->GetX();
  const int32_t thumbEnd = thumbStart + (v ? m_thumb->GetHeight() : m_thumb->GetWidth());
  if (m_slider) {
    const int32_t length = std::max(GetThumbLength(), 0);
    // For a slider at 100 with a thumb of 20, 200 pixels of travel and a range of 0 to 100, a
    // press at 220 gives 100 * 100 / 200 = 50. A press nearer to the start than the thumb's length
    // gives a negative offset, which SetPosition raises to the minimum.
    SetPosition(static_cast<int32_t>((p - AxisPos() - length) * static_cast<double>(m_max - m_min) / track) + m_min);
    UpdateThumb();
  } else {
    bool forward;
    // The end is exclusive: the pixel just after the thumb pages forward, while the thumb's first
    // pixel belongs to the thumb.
    if (p >= thumbEnd) {
      forward = true;
    } else if (p < thumbStart) {
      forward = false;
    } else {
      SetRepeating(false);
      return;
    }
    // The page step is m_page; m_pageSize is used for the thumb's length.
    SetPosition(m_pos + (forward ? m_page : -m_page));
    UpdateThumb();
  }
  // Read again because UpdateThumb has just moved the thumb.
  const int32_t s = v ? m_thumb->GetY() : m_thumb->GetX();
  const int32_t e = s + (v ? m_thumb->GetHeight() : m_thumb->GetWidth());
  if (p >= s && p < e) SetRepeating(false);
  // Sent even if clamping left the position unchanged, unlike in StepBy.
  Notify(WN_SCROLL_POS);
}

void HScrollBar::SetWidth(int32_t w) {
  HWidget::SetWidth(w);
  // Only a change along the bar moves the arrows; the other direction leaves their places as they
  // are.
  if (m_orientation == 0) PlaceArrows();
}

void HScrollBar::SetHeight(int32_t h) {
  HWidget::SetHeight(h);
  if (m_orientation == 1) PlaceArrows();
}

// Repeats the constructor's arithmetic for the end arrows. The start arrows are measured from the
// near end and can stay where they are.
void HScrollBar::PlaceArrows() {
  if (!m_endBack || !m_endForward) return;
  const bool v = m_orientation == 1;
  const int32_t M = m_arrowMargin, len = AxisLength();
  const int32_t UR = Layout("MUF_ClickNodeTUpRightSize"), DL = Layout("MUF_ClickNodeTDownLeftSize");
  const int32_t UR2 = Layout("MUF_ClickNodeTUpRight2Size"), DL2 = Layout("MUF_ClickNodeTDownLeft2Size");
  if (v) {
    m_endBack->SetPosition(m_blockMargin, len - M - DL - UR);
    m_endForward->SetPosition(m_blockMargin, len - M - DL);
  } else {
    m_endBack->SetPosition(len - M - UR2 - DL2, m_blockMargin);
    m_endForward->SetPosition(len - M - UR2, m_blockMargin);
  }
  // The track now ends elsewhere, so thumb length and offset must be worked out again.
  UpdateThumb();
}

// ------------------------------------------------------------------ slider

HHSliderBar::HHSliderBar(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                         int32_t orientation, HCtrlAbstractFactory* factory)
    : HScrollBar(parent, id, x, y, width, height, factory, false, orientation, true) {
  // The base constructor builds a slider's thumb in horizontal form, so a vertical slider has to
  // be turned afterwards.
  if (orientation == 1) SetOrientation(1);
}

void HHSliderBar::SetOrientation(int32_t orientation) {
  m_orientation = orientation;
  if (!m_thumb) return;
  m_thumb->SetVertical(orientation == 1);
  if (orientation == 1) {
    // GetThumbLength gives -1 for an empty range, which must not become a height.
    m_thumb->SetHeight(std::max(GetThumbLength(), 0));
    m_thumb->SetBitmapName("SlideBlock_Horizontal");
  }
  UpdateThumb();
}
