/*
 * Shows content larger than its window and moves it by bars or by touch. The scroll view holds a
 * viewport and up to two bars; Relayout decides which bars are needed, sizes the viewport and then
 * gives the bars their ranges. The content keeps the offsets: WN_SCROLL_POS copies bar positions
 * into it, and WN_SCROLL_STATE copies its offsets back to the bars. HScrollable turns touch moves
 * into scroll steps. The pop-up variant also relays events to an owner that it looks up by id.
 */
#include "zivudid/framework/widgets/HScrollView.h"

#include <algorithm>
#include <cstdlib>

#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HScrollBar.h"

namespace {

// A move that stays below this many pixels on both axes does not scroll.
constexpr int32_t kDragThreshold = 8;

}  // namespace

// ------------------------------------------------------------- scrollable

HScrollable::HScrollable(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HWidget(parent, id, x, y, width, height),
      m_rowHeight(static_cast<int16_t>(Layout("MUF_DefaultListItemHeight"))) {
  SetBorder(3, 1);
}

// Offset questions are answered in place through record.result, so the asking child can read the
// value as soon as the call returns.
void HScrollable::OnChildNotify(HChildMessage& record) {
  if (record.mailId == SN_HORIZONTAL_OFFSET) {
    record.result = GetHOffset();
    return;
  }
  if (record.mailId == SN_VERTICAL_OFFSET) {
    record.result = GetVOffset();
    return;
  }
  HWidget::OnChildNotify(record);
}

void HScrollable::ProcessMail(HMessage& record) {
  // Idle ticks end here with result 0 and do not reach HWidget.
  if (record.mailId == LOOP_MAIL_IDLE_TICKS) {
    record.result = 0;
    return;
  }
  HWidget::ProcessMail(record);
}

// Arms the drag and stores the point that OnTouchMove measures from; moves without a preceding
// press are ignored.
void HScrollable::OnTouchDown(HMessage& mail) {
  m_dragArmed = true;
  m_scrolledByDrag = false;
  m_lastPointerX = PointerX(mail);
  m_lastPointerY = PointerY(mail);
  m_offsetAtPress = GetVOffset();
}

void HScrollable::OnTouchMove(HMessage& mail) {
  if (!m_dragArmed) return;
  m_dragMoved = true;
  // Old minus new: a finger moving up gives a positive dy and a larger offset, so the content
  // follows the finger.
  const int32_t dy = m_lastPointerY - PointerY(mail), dx = m_lastPointerX - PointerX(mail);
  // One axis wins per move. Equal distances go to the horizontal one, because the comparison is
  // strict.
  m_dragDirection = std::abs(dy) > std::abs(dx) ? 1 : -1;
  // The step grows with the square of the movement; slow movements add up
  // from the last scroll point until they pass the threshold.
  if (std::abs(dy) > kDragThreshold && m_dragDirection == 1) {
    // Multiplying by abs(dy) keeps the sign: dy 10 scrolls by 50, dy -12 by -72. Moves of 4 pixels
    // each measure 4, then 8, which is still not above the threshold, then 12, which scrolls by
    // 72.
    ScrollVerticallyBy(std::abs(dy) * dy / 2, true);
  } else if (std::abs(dx) > kDragThreshold && m_dragDirection == -1) {
    ScrollHorizontallyBy(std::abs(dx) * dx / 2, true);
  } else {
    return;
  }
  m_scrolledByDrag = true;
  // Both coordinates are taken over, so the movement on the losing axis is dropped and does not
  // build up into a sideways jump later.
  m_lastPointerX = PointerX(mail);
  m_lastPointerY = PointerY(mail);
}

void HScrollable::OnPointerUp(HMessage&) {
  m_dragArmed = false;
  m_scrolledByDrag = false;
}

void HScrollable::ScrollVerticallyBy(int32_t d, bool notify) {
  const int32_t v = GetVOffset();
  // A step past the start stops at 0: offset 30 with d = -50 gives 0, not -20.
  if (v + d < 0) {
    SetScrollOffsets(GetHOffset(), 0);
    SetVOffsetField(0);
  } else if (GetHeight() + v <= GetContentHeight() || d < 0) {
    SetScrollOffsets(GetHOffset(), v + d);
    SetVOffsetField(v + d);
  }
  // The notification goes out even when neither branch changed the offset.
  if (notify) NotifyScrollRangeChanged();
}

void HScrollable::ScrollHorizontallyBy(int32_t d, bool notify) {
  const int32_t h = GetHOffset();
  if (h + d < 0) {
    SetScrollOffsets(0, GetVOffset());
    SetHOffsetField(0);
  } else if (GetWidth() + h <= GetContentWidth() || d < 0) {
    SetScrollOffsets(h + d, GetVOffset());
    SetHOffsetField(h + d);
  }
  if (notify) NotifyScrollRangeChanged();
}

// Takes the deltas as they are, without limiting them, and sends no range notification; the caller
// deals with both.
void HScrollable::ScrollBy(int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0) return;
  SetHOffsetField(GetHOffset() + dx);
  SetVOffsetField(GetVOffset() + dy);
  // The attached widget moves against the scroll direction: dx = 20 takes it from x 100 to x 80,
  // in step with the content. Without one the offsets still change.
  if (m_attached) {
    int32_t x = 0, y = 0;
    m_attached->GetRelativePosition(x, y);
    m_attached->MoveTo(x - dx, y - dy);
  }
  Invalidate();
}

void HScrollable::SetHScrollOffset(int32_t x, bool notify) {
  // An unchanged offset returns before the notification, so setting the same value again causes no
  // further traffic.
  if (x == GetHOffset()) return;
  SetScrollOffsets(x, GetVOffset());
  if (notify) NotifyScrollRangeChanged();
}

void HScrollable::SetVScrollOffset(int32_t y, bool notify) {
  if (y == GetVOffset()) return;
  SetScrollOffsets(GetHOffset(), y);
  if (notify) NotifyScrollRangeChanged();
}

void HScrollable::PaintResizeLine(HPainter& painter) {
  // A negative x means that no line position is set.
  if (!m_resizeLineShown || m_resizeLineX < 0 || IsEmpty()) return;
  const HColorGroup* g = HColorRoleLib::Instance().GetGroup(0);
  painter.SetColor(g ? g->GetColor(117) : 0);
  // The line is as long as the content, not the window, so it still covers the visible part after
  // vertical scrolling.
  painter.DrawVLine(m_resizeLineX, 0, GetContentHeight());
}

void HScrollable::SetResizeLineShown(bool shown) {
  if (shown == m_resizeLineShown) return;
  m_resizeLineShown = shown;
  Invalidate();
}

void HScrollable::OnHBarShown() {
  // The flag makes a repeated call harmless, so the view is refreshed once per change.
  if (m_hBarShown) return;
  m_hBarShown = true;
  SetEdgeVisible(2, false);
  SetEdgeVisible(3, false);
  Refresh();
}

void HScrollable::OnHBarHidden(bool vBarPresent) {
  if (!m_hBarShown) return;
  m_hBarShown = false;
  SetEdgeVisible(2, false);
  if (!vBarPresent) SetEdgeVisible(3, false);
  Refresh();
}

void HScrollable::OnVBarShown() {
  if (m_vBarShown) return;
  m_vBarShown = true;
  // The vertical bar takes edges 1 and 3, the horizontal one 2 and 3. Edge 3 is common to both,
  // which is why the hiding methods ask about the other bar.
  SetEdgeVisible(1, false);
  SetEdgeVisible(3, false);
  Refresh();
}

void HScrollable::OnVBarHidden(bool hBarPresent) {
  if (!m_vBarShown) return;
  m_vBarShown = false;
  SetEdgeVisible(1, false);
  if (!hBarPresent) SetEdgeVisible(3, false);
  Refresh();
}

// --------------------------------------------------------------- view port

HViewPort::HViewPort(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HWidget(parent, id, x, y, width, height) {
  SetFocusable();  // the focus passes through to the content
  SetFocusStrategy(GetByIndexStrategy());
  m_keepsFocus = false;
  SetBorder(0, 1);
}

// The new view is not resized here. The notification makes the scroll view run Relayout, which
// measures the new content.
void HViewPort::SetView(HWidget* view) {
  m_view = view;
  NotifyParentAsync(WN_CONTENT_SIZE, 0, 0);
}

void HViewPort::SetWidth(int32_t w) {
  HWidget::SetWidth(w);
  // The view gets the same width as the port, so a size set by Relayout carries on to the content.
  // Before SetView there is nothing to resize.
  if (m_view) m_view->SetWidth(w);
}

void HViewPort::SetHeight(int32_t h) {
  HWidget::SetHeight(h);
  if (m_view) m_view->SetHeight(h);
}

// ------------------------------------------------------------- scroll view

HScrollView::HScrollView(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                         HCtrlAbstractFactory* factory)
    : HWidget(parent, id, x, y, width, height),
      m_factory(factory ? factory : HCtrlAbstractFactory::GetFactory(0)),
      m_port(nullptr) {
  CreateChildMailQueue(kChildMailCapacity);
  SetFocusable();
  SetFocusStrategy(GetByIndexStrategy());
  m_keepsFocus = false;
  SetBorder(1, 1);
  // The port fills the whole view at first; Relayout later takes off the bars and the reserved
  // strips.
  m_port = new HViewPort(this, 0, 0, 0, width, height);
  m_port->SetBorder(0, 1);
}

HScrollView::~HScrollView() {
  // The children go with the widget; the pointers must not outlive them.
  m_hBar = nullptr;
  m_vBar = nullptr;
  m_factory = nullptr;
  m_port = nullptr;
}

// Null when there is no port, no view, or a view that is not an HScrollable, so callers have to
// test the result.
HScrollable* HScrollView::Content() const {
  return m_port ? dynamic_cast<HScrollable*>(m_port->GetView()) : nullptr;
}

// Mode 1 keeps the bar permanently, mode 2 shows it when the content does not fit, and any other
// value means no bar. The vertical mode works alike.
void HScrollView::SetHScrollBarMode(int32_t mode) {
  if (mode == m_hMode) return;
  m_hMode = mode;
  Relayout();
}

void HScrollView::SetVScrollBarMode(int32_t mode) {
  if (mode == m_vMode) return;
  m_vMode = mode;
  Relayout();
}

void HScrollView::CreateHScrollBar(int32_t x, int32_t y, int32_t width, int32_t height) {
  // Removes an existing bar first, so a second call replaces it instead of leaving two children.
  DeleteHScrollBar();
  m_hBar = m_factory->CreateHScrollBar(this, -2, x, y, width, height);
  // The factory may return no bar; m_hBar then stays null, and the other methods treat it as
  // absent.
  if (!m_hBar) return;
  m_hBar->Show();
  if (HasBorder()) {
    m_hBar->SetEdgeVisible(2, false);
    m_hBar->SetEdgeVisible(3, false);
    if (HScrollable* c = Content()) c->OnHBarShown();
  }
  // With both bars present they meet in a corner, so edge 3 is switched off on both.
  if (m_vBar) {
    m_hBar->SetEdgeVisible(3, false);
    m_vBar->SetEdgeVisible(3, false);
    m_port->Invalidate();
  }
}

void HScrollView::CreateVScrollBar(int32_t x, int32_t y, int32_t width, int32_t height) {
  DeleteVScrollBar();
  m_vBar = m_factory->CreateVScrollBar(this, -2, x, y, width, height);
  if (!m_vBar) return;
  m_vBar->Show();
  m_vBar->SetEdgeVisible(1, false);
  m_vBar->SetEdgeVisible(3, false);
  if (HScrollable* c = Content()) c->OnVBarShown();
  if (m_hBar) {
    m_hBar->SetEdgeVisible(3, false);
    m_vBar->SetEdgeVisible(3, false);
  }
}

void HScrollView::DeleteHScrollBar() {
  HHScrollBar* bar = m_hBar;
  // The member is cleared before the delete, so code that runs during destruction finds no bar
  // rather than a half-destroyed one.
  m_hBar = nullptr;
  delete bar;
}

void HScrollView::DeleteVScrollBar() {
  HVScrollBar* bar = m_vBar;
  m_vBar = nullptr;
  delete bar;
}

// Decides on the bars, sizes the port, creates, moves or deletes the bars, and then fills in their
// numbers. Without content all content sizes count as 0: mode 2 bars go away and mode 1 bars stay.
void HScrollView::Relayout() {
  HScrollable* content = Content();
  const int32_t W = content ? content->GetContentWidth() : 0, H = content ? content->GetContentHeight() : 0;
  const int32_t RW = content ? content->GetReservedWidth() : 0, RH = content ? content->GetReservedHeight() : 0;
  const int32_t barHeight = Layout("MUF_HSCROLLBAR_HEIGHT"), barWidth = Layout("MUF_VSCROLLBAR_WIDTH");
  // The reserved strips are taken off the space for the port but added back to the bar lengths, so
  // the bars also run alongside the strips.
  int32_t aw = GetWidth() - RW, ah = GetHeight() - RH;
  const bool hAllowed = m_hMode == 1 || m_hMode == 2;
  bool hNeeded = false, vNeeded = false;
  if (m_hMode == 1 || (m_hMode == 2 && aw < W)) {
    ah -= barHeight;
    hNeeded = true;
  }
  // This test comes after the horizontal one so that it sees the height already lost to that bar.
  // Example with both modes 2, bars 15 thick and no reserved space: a 200x100 view holds 195x300
  // content. The width fits at first, the height does not, so aw drops to 185; now 185 < 195, a
  // horizontal bar is added too, and the port becomes 185x85.
  if (m_vMode == 1 || (m_vMode == 2 && ah < H)) {
    aw -= barWidth;
    vNeeded = true;
    // The vertical bar can make the content too wide in the same pass.
    if (hAllowed && !hNeeded && aw < W) {
      ah -= barHeight;
      hNeeded = true;
    }
  }
  // The port passes a new size on to its view, so an unchanged size is not set again.
  if (m_port->GetWidth() != aw) m_port->SetWidth(aw);
  if (m_port->GetHeight() != ah) m_port->SetHeight(ah);

  if (hNeeded) {
    if (m_hBar) {
      m_hBar->SetWidth(RW + aw);
      m_hBar->MoveTo(0, RH + ah);
    } else {
      CreateHScrollBar(0, RH + ah, RW + aw, barHeight);
      if (m_hBar) m_hBar->SetBorder(1, 1);
    }
  } else if (m_hBar) {
    DeleteHScrollBar();
    if (content) {
      // The vertical bar has not been handled yet, so one that is about to go in this same pass
      // still counts as present. Its own removal below then sees the final state of the horizontal
      // bar.
      content->OnHBarHidden(m_vBar != nullptr);
      // With the bar gone the user could not bring shifted content back with it, so the offset is
      // reset.
      content->ResetHOffset();
    }
  }
  if (vNeeded) {
    if (m_vBar) {
      if (m_vBar->GetHeight() != RH + ah) {
        m_vBar->SetHeight(RH + ah);
        Invalidate();
      }
      m_vBar->MoveTo(RW + aw, 0);
    } else {
      CreateVScrollBar(RW + aw, 0, barWidth, RH + ah);
      if (m_vBar) m_vBar->SetBorder(1, 1);
    }
  } else if (m_vBar) {
    DeleteVScrollBar();
    if (content) {
      content->OnVBarHidden(m_hBar != nullptr);
      content->ResetVOffset();
    }
  }
  // Runs after both bars were created or deleted, so that a new bar gets its values in the same
  // pass. The content hears of the layout last, when sizes and bars are final.
  SetUpBars(aw, ah);
  if (content) content->OnLaidOut();
}

void HScrollView::SetUpBars(int32_t aw, int32_t ah) {
  HScrollable* content = Content();
  if (!content) return;
  const int32_t W = content->GetContentWidth(), H = content->GetContentHeight();
  if (m_hBar) {
    // The page size is the visible length, and the range is what remains outside it: 500 wide
    // content in a 200 wide port gives 0 to 300.
    m_hBar->SetPageSize(aw);
    m_hBar->SetLineStep(std::max(content->GetHLineStep(), 1));
    m_hBar->SetPageStep(content->GetViewportWidth());
    bool rounded = false;
    // One visible edge is enough to add the horizontal radius to the range: a radius of 4 turns
    // 300 into 304.
    for (int32_t corner = 0; corner < 4; ++corner) rounded = rounded || content->IsEdgeVisible(corner);
    m_hBar->SetRange(W - aw + (rounded ? content->RadiusX() : 0), 0);
    m_hBar->SetPosition(content->GetHOffset());
    m_hBar->UpdateThumb();
    // A mode 1 bar is present even when the content fits; it is then shown disabled.
    m_hBar->SetEnabled(aw < W);
  }
  if (m_vBar) {
    m_vBar->SetPageSize(ah);
    m_vBar->SetLineStep(content->GetVLineStep());
    m_vBar->SetPageStep(content->GetViewportHeight());
    m_vBar->SetRange(H - ah, 0);
    m_vBar->SetPosition(content->GetVOffset());
    // Called after the range and position are set, so the thumb is placed from the new values.
    m_vBar->UpdateThumb();
    m_vBar->SetEnabled(ah < H);
  }
}

void HScrollView::OnChildMail(HChildMessage& record) {
  switch (record.mailId) {
    case WN_SCROLL_POS:
      if (HScrollable* c = Content())
        c->SetScrollOffsets(m_hBar ? m_hBar->GetPosition() : 0, m_vBar ? m_vBar->GetPosition() : 0);
      return;
    // The opposite direction: the bars take over the content's offsets, and the content itself is
    // not written.
    case WN_SCROLL_STATE:
      if (HScrollable* c = Content()) {
        if (m_hBar) {
          m_hBar->SetPosition(c->GetHOffset());
          m_hBar->UpdateThumb();
        }
        if (m_vBar) {
          m_vBar->SetPosition(c->GetVOffset());
          m_vBar->UpdateThumb();
        }
      }
      return;
    // Sent by the port when its view changes; the bars may be created or deleted here.
    case WN_CONTENT_SIZE: Relayout(); return;
    default: HObject::OnChildMail(record); return;
  }
}

void HScrollView::OnChildNotify(HChildMessage& record) {
  HScrollable* c = Content();
  switch (record.mailId) {
    case SN_SORT_COLUMN:
      if (c) record.result = c->SortByColumn(record.param, record.senderId, record.data);
      return;
    case SN_VIEWPORT_WIDTH: record.result = m_port->GetWidth(); return;
    case SN_VIEWPORT_HEIGHT: record.result = m_port->GetHeight(); return;
    case SN_COLUMN_RESIZED:
      // The low 16 bits of data are used: 0x00010050 passes 0x50, which is 80.
      if (c) c->OnColumnResized(record.senderId, record.param, static_cast<int32_t>(record.data & 0xFFFF));
      return;
    case SN_HEADER_SHIFTED:
      if (c) c->OnHeaderShifted(static_cast<int32_t>(record.data));
      return;
    case SN_COLUMN_BORDER:
      // Converts to the port's coordinates: 120 with the port at x 20 becomes 99.
      if (c) c->SetResizeLineX(static_cast<int32_t>(record.data) - m_port->GetX() - 1);
      return;
    case SN_FIT_COLUMN:
      if (c) c->FitColumnWidth(record);
      return;
    case WN_TIP_ARMED:
      // The header names the head button; the scroll view's own tooltip
      // question (no data) goes the usual way.
      if (c && record.data) {
        c->OnHeadTipArmed(record);
        return;
      }
      break;
    case SN_RESIZE_LINE:
      if (c) {
        // The position is set before the line is shown, so it does not appear at its old place
        // first. When hiding, data is ignored.
        if (record.param != 0) c->SetResizeLineX(static_cast<int32_t>(record.data) - m_port->GetX() - 1);
        c->SetResizeLineShown(record.param != 0);
      }
      return;
    default: break;
  }
  HWidget::OnChildNotify(record);
}

void HScrollView::OnTouchDown(HMessage& mail) {
  // Touches that land on the scroll view itself are handed to the content, which keeps the drag
  // state.
  if (HScrollable* c = Content()) c->OnTouchDown(mail);
}

void HScrollView::OnTouchMove(HMessage& mail) {
  if (HScrollable* c = Content()) c->OnTouchMove(mail);
}

void HScrollView::OnPointerUp(HMessage& mail) {
  if (HScrollable* c = Content()) c->OnPointerUp(mail);
}

// ------------------------------------------------------- pop-up scroll view

void KeepTopmostLayerInFront() {
  // Screens created after the layers would lie above the topmost layer: it
  // is re-linked as the screen's last, frontmost child.
  HObject* layer = GetTopmostGraphObject();
  HObject* screen = layer ? layer->GetParent() : nullptr;
  // Does nothing when the layer is already last. The qualified call runs HObject's own SetParent
  // and bypasses any override.
  if (screen && screen->GetLastChild() != layer) layer->HObject::SetParent(screen);
}

void PostChildMailToOwner(int32_t ownerId, int32_t senderId, int32_t mailId, uint16_t param, intptr_t data) {
  // The owner is looked up by id on each call, so if the lookup finds nothing the mail is dropped
  // instead of going through a stale pointer.
  HObject* owner = FindObjectById(ownerId);
  if (!owner) return;
  HChildMessage record{senderId, mailId, param, data, 0};
  owner->PostChildMail(record);
}

HPopupScrollView::HPopupScrollView(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                   HCtrlAbstractFactory* factory)
    : HScrollView(parent, id, x, y, width, height, factory) {
  KeepTopmostLayerInFront();
}

HPopupScrollView::~HPopupScrollView() {
  // An id of -1 means no owner. The address tells the owner which pop-up is going; destruction has
  // already begun, so it serves for comparison, not for calls.
  if (m_ownerId != -1) SendMail(m_ownerId, MAIL_POPUP_GONE, 0, reinterpret_cast<intptr_t>(this));
}

bool HPopupScrollView::Inside(const HMessage& mail) const {
  const int32_t x = PointerX(mail), y = PointerY(mail);
  // Right and bottom are exclusive: with left 10 and right 50, x 49 is inside and x 50 is not.
  return x >= m_rect.left && x < m_rect.right && y >= m_rect.top && y < m_rect.bottom;
}

void HPopupScrollView::PostToOwner(int32_t mailId, uint16_t param, intptr_t data) {
  PostChildMailToOwner(m_ownerId, GetObjectId(), mailId, param, data);
}

// Calls the owner's handler directly and returns its answer, unlike PostToOwner, which posts and
// gives nothing back. Without an owner the answer is 0.
intptr_t HPopupScrollView::NotifyOwner(int32_t code, uint16_t param, intptr_t data) {
  HObject* owner = FindObjectById(m_ownerId);
  if (!owner) return 0;
  HChildMessage record{GetObjectId(), code, param, data, 0};
  owner->OnChildNotify(record);
  return record.result;
}

void HPopupScrollView::OnLButtonDown(HMessage& mail) {
  // A press outside is reported to the owner as code 20; the pop-up does not close itself here,
  // and the press still gets its normal handling.
  if (!Inside(mail)) PostToOwner(20, 0, 0);
  HScrollView::OnLButtonDown(mail);
}

void HPopupScrollView::OnTouchDown(HMessage& mail) {
  if (!Inside(mail)) PostToOwner(20, 0, 0);
  HScrollView::OnTouchDown(mail);
}

void HPopupScrollView::OnMouseLeave() {
  HScrollView::OnMouseLeave();
  NotifyOwner(WN_POINTER_LEFT, 0, 0);
}

void HPopupScrollView::OnChildNotify(HChildMessage& record) {
  if (record.mailId == WN_POINTER_LEFT) {
    // The owner's answer is handed back to the child that asked.
    record.result = NotifyOwner(WN_POINTER_LEFT, record.param, record.data);
    return;
  }
  HScrollView::OnChildNotify(record);
}

void HPopupScrollView::OnChildMail(HChildMessage& record) {
  // These two codes go to the owner instead of the scroll view. The sender becomes the pop-up's
  // own id, so the owner does not see which child sent them.
  if (record.mailId == 10 || record.mailId == 69) {
    PostToOwner(record.mailId, record.param, record.data);
    return;
  }
  // The base class runs first, so Relayout has finished before the pop-up is hidden and shown
  // again.
  HScrollView::OnChildMail(record);
  if (record.mailId == WN_CONTENT_SIZE) {
    // A full redraw after the layout changed.
    Hide();
    Show();
  }
}

void HPopupScrollView::GetSkinBitmapName(std::string& out) {
  // The skin depends on whether a vertical bar exists at the moment of asking, so it can change
  // after a layout.
  if (GetVScrollBar()) {
    out = "PopupScrollViewRect1_Generator_Pic";
    return;
  }
  HScrollView::GetSkinBitmapName(out);
}
