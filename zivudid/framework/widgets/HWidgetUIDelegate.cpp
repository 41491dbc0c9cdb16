#include "zivudid/framework/widgets/HWidgetUIDelegate.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HFormatEditText.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HNewListView.h"
#include "zivudid/framework/widgets/HScrollBar.h"
#include "zivudid/framework/widgets/HSpinBox.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HStockDialogs.h"
#include "zivudid/framework/widgets/HTreeView.h"

namespace {

constexpr uint32_t kTransparentKey = 0x010101;

int32_t PlainState(int32_t state) {
  if (state >= 8 && state <= 11) {
    static const int32_t kChecked[] = {0, 3, 2, 1};
    return kChecked[state - 8];
  }
  return state >= 0 && state <= 3 ? state : 0;
}

bool IsEditKind(int32_t kind) { return kind == 8 || kind == 53 || kind == 59 || kind == 67; }
bool IsButtonKind(int32_t kind) { return kind == 7 || kind == 49 || kind == 50 || kind == 52; }

// Readable stand-in backgrounds where the skin would draw a picture.
uint32_t FallbackBack(int32_t kind, int32_t state) {
  if (IsButtonKind(kind)) return state == 3 ? 0x2E4A6A : state == 2 ? 0x5A7CA0 : state == 1 ? 0x4A4E56 : 0x46607E;
  if (IsEditKind(kind) || kind == 19) return state == 1 ? 0x2A2D33 : 0x1A2230;
  switch (kind) {
    case 11: case 13: return 0x2A3440;
    case 12: return 0x0C316C;
    case 15: return 0x1A2230;
    case 22: return 0x2A3440;
    default: return 0x33404E;
  }
}

}  // namespace

HDelegateFontScope::HDelegateFontScope(HPainter& painter, HWidget* w)
    : m_painter(painter), m_saved(painter.GetFont()), m_adapter(w->GetFont()) {
  if (w->GetFont() && w->GetFont()->IsBound()) m_painter.SetFont(&m_adapter);
}

HDelegateFontScope::~HDelegateFontScope() { m_painter.SetFont(m_saved); }

void DrawDelegateIcon(HPainter& p, const HImage* icon, int32_t x, int32_t y, uint32_t key) {
  if (!icon || !icon->GetPixels()) return;
  p.DrawImageTransparent(x, y, icon->GetWidth(), icon->GetHeight(), icon->GetPixels(), key);
}

namespace {

// The default drawing of one item: the icon named by role 3 two pixels in,
// centred, then the role-0 text after it, in white.
void DrawItemCell(HPainter& p, const HModelIndex& index, const HItemStyleOption& o, bool textUsable) {
  const HRect& r = o.itemRect;
  if (o.state & (HItemStyleOption::StateSelected | HItemStyleOption::StateHover)) {
    p.SetBackColor(o.state & HItemStyleOption::StateSelected ? 0x3060A0 : 0x2A4A6A);
    p.FillRect(r.left, r.top, r.right - 1, r.bottom - 1);
  }
  int32_t x = r.left + 2;
  HVariant value;
  index.Data(ROLE_ICON, value);
  if (const char* name = value.ToString(); *name) {
    if (const HImage* icon = HIconLib::Instance().GetIcon(name, true)) {
      DrawDelegateIcon(p, icon, x, r.top + (r.bottom - r.top - icon->GetHeight()) / 2, 0x010101);
      x += icon->GetWidth();
    }
  }
  if (!textUsable) return;
  HVariant text;
  index.Data(ROLE_DISPLAY, text);
  const char* shown = text.ToString();
  if (!*shown) return;
  const int32_t height = o.font ? o.font->GetHeight() : 0;
  p.SetColor(0xFFFFFF);
  const int32_t y = r.top + (r.bottom - r.top - height) / 2;
  if (o.elideText) {
    p.DrawTextEllipsis(x, y, r.right - x, shown);
  } else {
    p.DrawText(x, y, shown, static_cast<int32_t>(std::strlen(shown)));
  }
  if (o.state & HItemStyleOption::StateCurrent) p.DrawDottedRect(r, 0xFFFFFF);
}

// Item by item from the first one shown, each through its delegate or
// the default drawing, then the column-resize line.
void PaintListView(HPainter& p, HNewListView* v, bool textUsable) {
  int32_t pixel = 0;
  int32_t row = v->FirstVisibleItem(v->GetVOffset(), pixel);
  const int32_t rows = v->ModelRowCount();
  const bool focused = v->IsFocused();
  for (; row >= 0 && row < rows; ++row) {
    if (v->IsRowHidden(row)) continue;
    const HModelIndex index = v->IndexOfRow(row);
    HItemStyleOption option = v->ItemOption(row);
    v->VisualRect(option.itemRect, index);
    if (option.itemRect.IsEmpty()) continue;
    if (option.itemRect.top >= v->GetHeight()) break;
    const bool selected = option.state & HItemStyleOption::StateSelected;
    option.textColour = HWidgetUIDelegate::RoleColour(v->GetStyle(), selected ? (focused ? 100 : 101) : 93, 0xE0E0E0);
    option.backColour = HWidgetUIDelegate::RoleColour(v->GetStyle(), 96, 0x1A2230);
    if (!v->DelegateForIndex(index)->Paint(p, index, option)) DrawItemCell(p, index, option, textUsable);
  }
  v->PaintResizeLine(p);
}

}  // namespace

uint32_t HWidgetUIDelegate::RoleColour(int32_t style, int32_t role, uint32_t fallback) {
  const HColorGroup* g = HColorRoleLib::Instance().GetGroup(style);
  if (!g) return fallback;
  const uint32_t c = g->GetColor(role);
  return c == kTransparentKey ? fallback : c;
}

void HWidgetUIDelegate::ApplyStyle(HWidget* widget, int32_t style) {
  if (!widget) return;
  widget->SetStyle(style);
  widget->SetEdgeVisible(4, false);  // square corners on all four sides
}

HWidget* HWidgetUIDelegate::Create(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                   int32_t height, HCtrlAbstractFactory* factory) {
  return CreateWidgetOfKind(m_kind, parent, id, x, y, width, height, factory);
}

uint32_t HWidgetUIDelegate::GetTextColor(HWidget* widget) {
  const int32_t state = widget->GetDrawState();
  if (IsEditKind(widget->GetKind())) {
    int32_t role = 69;
    if (state == 1 || state == 11) role = 73;
    if (state == 2 || state == 10) role = 77;
    if (state == 4) role = 81;
    if (state == 5) role = 85;
    if (state == 7) role = 88;
    return RoleColour(widget->GetStyle(), role, 0xE0E0E0);
  }
  if (auto* c = dynamic_cast<HColorChangableWidget*>(widget)) return c->GetOwnTextColor();
  return RoleColour(widget->GetStyle(), 8 + 4 * PlainState(state), 0xE0E0E0);
}

uint32_t HWidgetUIDelegate::GetBorderColor(HWidget* widget) {
  if (auto* c = dynamic_cast<HColorChangableWidget*>(widget)) return c->GetOwnBorderColor();
  return RoleColour(widget->GetStyle(), 6 + 4 * PlainState(widget->GetDrawState()), 0x8090A0);
}

uint32_t HWidgetUIDelegate::GetBackColor(HWidget* widget) {
  const int32_t kind = widget->GetKind();
  if (auto* c = dynamic_cast<HColorChangableWidget*>(widget)) return c->GetOwnBackColor();
  if (kind == 43 || kind == 44 || kind == 45)
    return static_cast<uint32_t>(widget->NotifyParentData(WN_BACK_COLOR, 0));
  const int32_t state = PlainState(widget->GetDrawState());
  if (kind == 11 || kind == 13) return RoleColour(widget->GetStyle(), 118, FallbackBack(kind, state));
  return RoleColour(widget->GetStyle(), 5 + 4 * state, FallbackBack(kind, state));
}

void HWidgetUIDelegate::Paint(HPainter& painter, HRectView* view) {
  auto* w = dynamic_cast<HWidget*>(view);
  if (!w) return;
  const int32_t r = w->GetWidth() - 1, b = w->GetHeight() - 1;
  if (r < 0 || b < 0) return;
  const int32_t kind = w->GetKind();
  const int32_t wx = w->GetX(), wy = w->GetY();
  HDelegateFontScope font(painter, w);

  if (auto* picture = dynamic_cast<HPicture*>(w)) {
    if (!picture->GetPixels()) {
      painter.SetBackColor(w->GetBackColor());
      painter.FillRect(0, 0, r, b);
    } else if (picture->IsTransparent()) {
      painter.DrawImageTransparent(0, 0, w->GetWidth(), w->GetHeight(), picture->GetPixels(),
                                   picture->GetTransparentColor());
    } else {
      painter.DrawImage(0, 0, w->GetWidth(), w->GetHeight(), picture->GetPixels());
    }
    return;
  }

  painter.SetBackColor(w->GetBackColor());
  painter.FillRect(0, 0, r, b);
  const uint32_t text = w->GetTextColor() ? w->GetTextColor() : GetTextColor(w);

  if (auto* list = dynamic_cast<HNewListView*>(w)) {
    PaintListView(painter, list, font.Usable());
  } else if (auto* edit = dynamic_cast<HEditText*>(w)) {
    if (edit->IsSelectionActive() && edit->GetAnchor() != edit->GetCaret() && font.Usable()) {
      int32_t ax = 0, ay = 0, cx = 0, cy = 0;
      edit->GetTextPointAfter(ax, ay, edit->GetDisplayText(), edit->GetAnchor() - edit->GetFirstVisible());
      edit->GetTextPointAfter(cx, cy, edit->GetDisplayText(), edit->GetCaret() - edit->GetFirstVisible());
      painter.SetBackColor(RoleColour(w->GetStyle(), 86, 0x3060A0));
      painter.FillRect(std::min(ax, cx) - wx, ay - wy, std::max(ax, cx) - wx, ay - wy + edit->LineHeight());
    }
    edit->PaintDecoration(painter, RoleColour(w->GetStyle(), 89, 0));
    if (edit->IsFocused() && edit->GetCaretPhase() && edit->IsCaretActive()) {
      HRect caret;
      edit->GetCaretRect(caret);
      painter.SetBackColor(text);
      painter.FillRect(caret.left - wx, caret.top - wy, caret.right - 1 - wx, caret.bottom - 1 - wy);
    }
    if (font.Usable()) edit->PaintText(painter, text, RoleColour(w->GetStyle(), 88, 0xFFFFFF));
  } else if (auto* box = dynamic_cast<HEditBox*>(w)) {
    box->PaintText(painter, text);
    if (box->IsFocused()) box->PaintCaret(painter, text);
  } else if (auto* format = dynamic_cast<HFormatEditText*>(w)) {
    format->PaintFields(painter, text, RoleColour(w->GetStyle(), 86, 0x3060A0), RoleColour(w->GetStyle(), 88, 0xFFFFFF));
    format->PaintCaret(painter, text);
  } else if (auto* bar = dynamic_cast<HProgressCtrl*>(w)) {
    HRect fill;
    bar->GetBarRect(fill);
    painter.SetBackColor(RoleColour(w->GetStyle(), 26, 0x236ED5));
    painter.FillRect(fill.left - wx, fill.top - wy, fill.right - 1 - wx, fill.bottom - 1 - wy);
  } else if (kind == 22) {
    if (font.Usable() && w->GetText()) {
      painter.SetColor(text);
      painter.DrawTextWrapped(4, 2, w->GetWidth() - 8, w->GetHeight() - 4, w->GetText(), 0);
    }
  } else if (auto* dialog = dynamic_cast<HMessageDialog*>(w)) {
    DrawDelegateIcon(painter, dialog->GetIcon(), dialog->GetIconX(), dialog->GetIconY(), dialog->GetKeyColour());
  } else {
    if (auto* label = dynamic_cast<HLabel*>(w)) {
      if (const HImage* icon = label->GetIconImage())
        DrawDelegateIcon(painter, icon, label->GetIconX(), label->GetIconY(), label->GetIconTransparent());
    } else if (auto* button = dynamic_cast<HButton*>(w)) {
      const int32_t state = std::clamp(w->GetDrawState(), 0, HButton::kStates - 1);
      if (const HImage* icon = button->GetIcon(state).image.get())
        DrawDelegateIcon(painter, icon, button->GetIconX(state), (w->GetHeight() - icon->GetHeight()) / 2,
                 button->GetIcon(state).transparent);
    }
    const char* shown = w->GetDisplayText();
    if (font.Usable() && shown && *shown) {
      int32_t x = 0, y = 0;
      w->GetTextOrigin(x, y, shown);
      painter.SetColor(text);
      painter.DrawTextEllipsis(x - wx, y - wy, w->GetTextAreaWidth(), shown);
    }
  }

  PaintBorder(painter, w);
}

void HWidgetUIDelegate::PaintBorder(HPainter& painter, HWidget* w) {
  const int32_t r = w->GetWidth() - 1, b = w->GetHeight() - 1;
  if (w->HasBorder()) {
    // Raised edges: the border colour above and left, its partner role
    // below and right.
    const uint32_t upper = GetBorderColor(w);
    const uint32_t lower = dynamic_cast<HColorChangableWidget*>(w)
                               ? upper
                               : RoleColour(w->GetStyle(), 7 + 4 * PlainState(w->GetDrawState()), upper);
    for (int32_t i = 0; i < w->GetBorderWidth() && i <= r - i && i <= b - i; ++i) {
      painter.SetColor(lower);
      painter.DrawHLine(i, r - i, b - i);
      painter.DrawVLine(r - i, i, b - i);
      painter.SetColor(upper);
      painter.DrawHLine(i, r - i, i);
      painter.DrawVLine(i, i, b - i);
    }
  }
}

namespace {

// The list and tree views live in the view port of a scroll view of their
// own, which shows either bar when needed.
template <typename View>
View* InOwnScrollView(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                      HCtrlAbstractFactory* factory) {
  auto* frame = new HScrollView(parent, 0x8000, x, y, width, height, factory);
  auto* view = new View(frame->GetViewPort(), id, 0, 0, width, height);
  frame->GetViewPort()->SetView(view);
  frame->SetHScrollBarMode(2);
  frame->SetVScrollBarMode(2);
  return view;
}

}  // namespace

HWidget* CreateWidgetOfKind(int32_t kind, HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                            int32_t height, HCtrlAbstractFactory* factory) {
  switch (kind) {
    case 4: return new HViewPort(parent, id, x, y, width, height);
    case 5: return new HComboBox(parent, id, x, y, width, height, factory);
    case 6: return new HColorChangableWidget(parent, id, x, y, width, height);
    case 7: return new HButton(parent, id, x, y, width, height);
    case 8: return new HEditText(parent, id, x, y, width, height);
    case 12: return new HDialogTitle(parent, id, x, y, width, height);
    case 14: return new HPicture(parent, id, x, y, width, height);
    case 15: return new HProgressCtrl(parent, id, x, y, width, height);
    case 16: return new HSplitVLine(parent, id, x, y, width, height);
    case 17: return new HSplitHLine(parent, id, x, y, width, height);
    case 18: return CreateListViewInScrollView(parent, id, x, y, width, height, factory);
    case 19: {
      // The edit box fills the view port of a scroll view of its own, which
      // scrolls it vertically when needed and never horizontally.
      auto* frame = new HScrollView(parent, 0, x, y, width, height, factory);
      frame->SetVScrollBarMode(2);
      frame->SetHScrollBarMode(0);
      auto* box = new HEditBox(frame->GetViewPort(), id);
      frame->GetViewPort()->SetView(box);
      return box;
    }
    case 21: return new HLabel(parent, id, x, y, width, height);
    case 22: return new HMultiText(parent, id, x, y, width, height);
    case 25: return new HGroupBox(parent, id, x, y, width, height, factory);
    case 26: return new HCheckBox(parent, id, x, y, width, height);
    case 27: return new HRadioButton(parent, id, x, y, width, height);
    case 38: return new HScrollView(parent, id, x, y, width, height, factory);
    case 43: return new HPanelCtrl(parent, id, x, y, width, height);
    case 44:
      return new HVScrollBar(parent, id, x, y, width, height, factory, static_cast<int16_t>(height) > 300);
    case 45:
      return new HHScrollBar(parent, id, x, y, width, height, factory, static_cast<int16_t>(width) > 300);
    case 46: return InOwnScrollView<HTreeView>(parent, id, x, y, width, height, factory);
    case 48: return InOwnScrollView<HNewListView>(parent, id, x, y, width, height, factory);
    case 49: return new HButtonWithPtn(parent, id, x, y, width, height);
    case 50: return new HHeadButton(parent, id, x, y, width, height);
    case 51: return new HSlideBlock(parent, id, x, y, width, height);
    case 52: return new HClickNodeT(parent, id, x, y, width, height);
    case 53: return new HFormatEditText(parent, id, x, y, width, height);
    case 54: return new HHelpBar(parent, id, x, y, width, height);
    case 56: return new HComboBoxLabel(parent, id, x, y, width, height);
    case 58: return new HUpDown(parent, id, x, y, width, height, factory);
    case 59: return new HSpinBox(parent, id, x, y, width, height, factory);
    case 60: return new HLeftRight(parent, id, x, y, width, height, factory);
    case 63: return new HHSliderBar(parent, id, x, y, width, height, 0, factory);
    default: return new HWidget(parent, id, x, y, width, height, kind);
  }
}
