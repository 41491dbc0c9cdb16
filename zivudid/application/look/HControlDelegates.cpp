/*
 * Draws the skinned controls: each look picks colours by role, layout name, parent or the widget's
 * own values, then paints the widget in layers, background first. Apart from the split lines, the
 * looks build on HSkinUIDelegate and draw through its m_painter rather than the painter argument,
 * testing it for null before using it directly. Buttons and labels pick their picture by kind and
 * draw state, while panels and scroll views override only the background colour. The free
 * functions at the top do the gradient and keyed-picture work, and they skip empty sizes or
 * missing pixels.
 */
#include "zivudid/application/look/HControlDelegates.h"

#include <algorithm>

#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HWidget.h"
#include "zivudid/framework/widgets/HWidgetUIDelegate.h"

namespace {

// Not 0, because the scroll view reads a parent colour of 0 as no colour and answers with this key
// instead.
constexpr uint32_t kTransparentKey = 0x010101;

uint32_t LayoutColour(const char* name) {
  return static_cast<uint32_t>(HLayoutInfoFile::Instance().GetValue(name));
}

uint32_t ParentBack(HWidget* widget) { return static_cast<uint32_t>(widget->NotifyParentData(WN_BACK_COLOR, 0)); }

void DrawKeyed(HPainter& p, const HImage* image, int32_t x, int32_t y, uint32_t key) {
  if (!image || !image->GetPixels()) return;
  p.DrawImageTransparent(x, y, image->GetWidth(), image->GetHeight(), image->GetPixels(), key);
}

}  // namespace

void FillTwoBands(HPainter& painter, int32_t width, int32_t height, int32_t split, uint32_t upperFrom,
                  uint32_t upperTo, uint32_t lowerFrom, uint32_t lowerTo) {
  if (width <= 0 || height <= 0) return;
  // The last column and row are size minus one, so a width of 100 ends at column 99.
  const auto w = static_cast<int16_t>(width - 1);
  painter.GradientFill(0, 0, w, static_cast<int16_t>(split), upperFrom, upperTo, 1);
  // Both bands name the split row; the lower one is painted second, so it must stay after the
  // upper.
  painter.GradientFill(0, static_cast<int16_t>(split), w, static_cast<int16_t>(height - 1), lowerFrom, lowerTo, 1);
}

bool DrawCentredPicture(HPainter& painter, HWidget* widget, const HImage* picture, uint32_t key) {
  if (!picture || picture->GetWidth() <= 0 || picture->GetHeight() <= 0 || !picture->GetPixels()) return false;
  // The offset goes negative when the picture is larger than the widget: width 20 with a picture
  // 30 wide starts at x = -5, overhanging both sides equally.
  painter.DrawImageTransparent((widget->GetWidth() - picture->GetWidth()) / 2,
                               (widget->GetHeight() - picture->GetHeight()) / 2, picture->GetWidth(),
                               picture->GetHeight(), picture->GetPixels(), key);
  return true;
}

void FillTitleGradient(HPainter& painter, int32_t width, int32_t height, int32_t split) {
  const uint32_t title = LayoutColour("Dialog_Title_Color");
  const uint32_t light = LayoutColour("Main_Color_Light");
  const uint32_t dark = LayoutColour("Main_Color_Dark");
  // The light colour ends the upper band and starts the lower one, so the two meet at the split
  // without a visible step.
  FillTwoBands(painter, width, height, split, title, light, light, dark);
}

// Split lines.

void HLineUIDelegate::Paint(HPainter& painter, HRectView* view) {
  const int32_t r = view->GetWidth() - 1, b = view->GetHeight() - 1;
  // A zero width or height gives -1 here, and nothing is drawn.
  if (r < 0 || b < 0) return;
  painter.SetColor(HColorRoleLib::Instance().GetColor(116, 0));
  // Either branch fills the whole rectangle; the orientation only decides whether it is done by
  // columns or by rows.
  if (m_orientation == 1) {
    for (int32_t x = 0; x <= r; ++x) painter.DrawVLine(x, 0, b);
  } else {
    for (int32_t y = 0; y <= b; ++y) painter.DrawHLine(0, r, y);
  }
}

HWidget* HLineUIDelegate::Create(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                 int32_t height, HCtrlAbstractFactory* factory) {
  return CreateWidgetOfKind(m_orientation == 1 ? 16 : 17, parent, id, x, y, width, height, factory);
}

// Buttons.

HButtonUIDelegate::HButtonUIDelegate(int32_t kind) : HSkinUIDelegate(kind) {
  // States without a role of their own keep 20; only states 1 to 3 differ.
  std::fill(std::begin(m_textRoles), std::end(m_textRoles), 20);
  m_textRoles[1] = 24;
  m_textRoles[2] = 28;
  m_textRoles[3] = 32;
}

uint32_t HButtonUIDelegate::GetTextColor(HWidget* widget) {
  const int32_t state = widget->GetDrawState();
  int32_t role = state >= 0 && state < 12 ? m_textRoles[state] : 20;
  // Focus overrides whatever role the draw state chose, including the fallback for a state outside
  // 0 to 11.
  if (widget->GetFocusState() != 0) role = 2;
  return RoleColour(widget->GetStyle(), role);
}

void HButtonUIDelegate::DrawBackground(HWidget* widget) {
  std::string name;
  GetBitmapName(name, widget->GetKind(), widget->GetDrawState());
  DrawNamedPicture(widget, name.c_str(), false);
}

// The order is the stacking: icon over background, text over icon, focus frame on top.
// DrawBackground is virtual, so the header button swaps in its gradient and keeps the rest.
void HButtonUIDelegate::DrawWidget(HPainter&, HWidget* widget) {
  DrawBackground(widget);
  DrawIcon(widget);
  DrawText(widget);
  DrawFocusFrame(widget);
}

// A quarter of the space the font leaves, plus one, but at least 2. Height 40 with font height 16
// gives 24 / 4 = 6, so 7; height 20 with the same font gives 1, so 2.
int32_t HButtonUIDelegate::FocusInset(int32_t height, int32_t fontHeight) {
  const int32_t e = (height - fontHeight) / 4;
  return e < 2 ? 2 : e + 1;
}

// rx and ry are changed in place; an rx of 0 leaves both as they are. For width 100, height 40,
// inset 7 and radii 20, rx fits in 86, but ry does not fit in 26 and becomes 12, so both end as
// 12.
void HButtonUIDelegate::FocusRadii(int32_t width, int32_t height, int32_t inset, int32_t& rx, int32_t& ry) {
  if (rx == 0) return;
  // Radii that still fit inside the inset frame, the smaller for both.
  if (2 * rx >= width - 2 * inset) rx = (width - 2 * inset - 1) / 2;
  if (2 * ry >= height - 2 * inset) ry = (height - 2 * inset - 1) / 2;
  rx = ry = std::min(rx, ry);
}

void HButtonUIDelegate::DrawFocusFrame(HWidget* widget) {
  if (!m_painter || widget->GetFocusState() == 0) return;
  const int32_t fontHeight = widget->GetFont() ? widget->GetFont()->GetHeight() : 0;
  const int32_t W = widget->GetWidth(), H = widget->GetHeight();
  const int32_t f = FocusInset(H, fontHeight);
  int32_t rx = widget->RadiusX(), ry = widget->RadiusY();
  FocusRadii(W, H, f, rx, ry);
  const uint32_t edges = kRoundTopEdge | kRoundBottomEdge | kRoundLeftEdge | kRoundRightEdge;
  // Tested after the radii are reduced: a square frame asks for all four edges, a rounded one
  // follows the widget's own corners.
  const uint32_t flags = rx != 0 || ry != 0 ? CornerFlags(widget) : edges;
  // In a very low widget the reduced radii can fall below zero, hence the clamp: height 3 with
  // inset 2 gives -1.
  m_painter->DrawRoundRect(f, f, W - f, H - f, std::max(rx, 0), std::max(ry, 0), 0xFFFFFF, 0xFFFFFF, flags, true,
                           false);
}

void HButtonUIDelegate::DrawIcon(HWidget* widget) {
  auto* button = dynamic_cast<HButton*>(widget);
  if (!m_painter || !button) return;
  // Unlike the text colour, which falls back to a default role, an out-of-range state here uses
  // the nearest valid icon.
  const int32_t state = std::clamp(widget->GetDrawState(), 0, HButton::kStates - 1);
  const ButtonIconInfo& icon = button->GetIcon(state);
  const HImage* image = icon.image.get();
  if (!image) return;
  DrawKeyed(*m_painter, image, button->GetIconX(state), (widget->GetHeight() - image->GetHeight()) / 2,
            icon.transparent);
}

void HHeadButtonUIDel::DrawBackground(HWidget* widget) {
  if (m_painter) FillTitleGradient(*m_painter, widget->GetWidth(), widget->GetHeight(), widget->GetHeight() / 2);
}

// Labels, check boxes and radio buttons.

void HLabelUIDel::DrawWidget(HPainter&, HWidget* widget) {
  std::string name;
  GetBitmapName(name, widget->GetKind(), widget->GetDrawState());
  if (!name.empty()) {
    DrawNamedPicture(widget, name.c_str(), false);
  } else {
    // With no picture name for this kind and state, the label takes the colour beneath it and so
    // blends into its surroundings.
    FillBackground(widget, ColourBeneath(widget));
  }
  if (auto* label = dynamic_cast<HLabel*>(widget); label && m_painter) {
    // The icon's first pixel serves as its transparent key, so that corner must hold the icon's
    // background colour.
    if (const HImage* icon = label->GetIconImage(); icon && icon->GetPixels())
      DrawKeyed(*m_painter, icon, label->GetIconX(), label->GetIconY(), icon->GetPixels()[0]);
  }
  DrawText(widget);
}

// Own colours.

uint32_t HColorChangableWidgetUIDel::GetTextColor(HWidget* widget) {
  auto* c = dynamic_cast<HColorChangableWidget*>(widget);
  return c ? c->GetOwnTextColor() : HSkinUIDelegate::GetTextColor(widget);
}

uint32_t HColorChangableWidgetUIDel::GetBorderColor(HWidget* widget) {
  auto* c = dynamic_cast<HColorChangableWidget*>(widget);
  return c ? c->GetOwnBorderColor() : HSkinUIDelegate::GetBorderColor(widget);
}

uint32_t HColorChangableWidgetUIDel::GetBackColor(HWidget* widget) {
  auto* c = dynamic_cast<HColorChangableWidget*>(widget);
  return c ? c->GetOwnBackColor() : HSkinUIDelegate::GetBackColor(widget);
}

uint32_t HPanelCtrlUIDel::GetBackColor(HWidget* widget) {
  // A panel laid on a page ground of its own (the Setup pages) shows the
  // ground's face, not its parent's colour: its labels lay on black boxes.
  // A ground without its picture asks what lies beneath it, which is this
  // panel again: the panel then answers with what lies beneath itself.
  constexpr int32_t kPageLook = 42;
  static thread_local const HWidget* asking = nullptr;
  // On the nested call for the same panel the loop is skipped, which ends the recursion between
  // panel and ground.
  if (asking != widget)
    for (HGraphObject* c : widget->GraphChildren())
      if (auto* ground = dynamic_cast<HWidget*>(c); ground && ground->GetKind() == kPageLook && ground->IsShown()) {
        // The previous value is put back afterwards, so a query made while another panel is asking
        // does not lose that panel's mark.
        const HWidget* outer = asking;
        asking = widget;
        const uint32_t colour = ground->GetBackColor();
        asking = outer;
        return colour;
      }
  return ColourBeneath(widget);
}

uint32_t HScrollViewUIDel::GetBackColor(HWidget* widget) {
  const uint32_t back = ParentBack(widget);
  return back ? back : kTransparentKey;
}

// Dialogs: raised edges, except where the dialog is the whole screen.

void HDialogUIDelegate::DrawWidget(HPainter&, HWidget* widget) {
  if (!m_painter) return;
  const int32_t W = widget->GetWidth(), H = widget->GetHeight();
  const int32_t style = widget->GetStyle();
  FillBackground(widget, RoleColour(style, 118));
  const bool atOrigin = widget->GetX() == 0 && widget->GetY() == 0;
  // Both position and size must match; an 800 by 600 dialog placed anywhere but the origin still
  // gets its edges.
  if (atOrigin && ((W == 1368 && H == 768) || (W == 800 && H == 600))) return;
  m_painter->SetColor(RoleColour(style, 119));
  m_painter->DrawHLine(0, W - 1, 0);
  m_painter->DrawVLine(0, 0, H - 1);
  // Drawn after the top and left edges, so the shared top-right and bottom-left corners take this
  // colour.
  m_painter->SetColor(RoleColour(style, 120));
  m_painter->DrawHLine(0, W - 1, H - 1);
  m_painter->DrawVLine(W - 1, 0, H - 1);
}

void HPictureUIDel::DrawWidget(HPainter&, HWidget* widget) {
  auto* picture = dynamic_cast<HPicture*>(widget);
  if (!m_painter || !picture || !picture->GetPixels()) {
    DrawBackground(widget);
    return;
  }
  const int32_t W = widget->GetWidth(), H = widget->GetHeight();
  if (picture->IsTransparent()) {
    // Pixels matching the key are left undrawn, so this fill of 0 is what shows through them.
    FillBackground(widget, 0);
    // The widget's size is passed as the picture's size, so the pixel buffer must have those
    // dimensions.
    m_painter->DrawImageTransparent(0, 0, W, H, picture->GetPixels(), picture->GetTransparentColor());
  } else {
    m_painter->DrawImage(0, 0, W, H, picture->GetPixels());
  }
}

void HMultiTextUIDel::DrawWidget(HPainter&, HWidget* widget) {
  DrawBackground(widget);
  const char* text = widget->GetText();
  if (m_painter && text && *text && m_painter->GetFont() && widget->GetFont() && widget->GetFont()->IsBound()) {
    m_painter->SetColor(GetTextColor(widget));
    // Leaves 4 pixels at each side and 2 above and below: a 200 by 100 widget wraps its text in
    // 192 by 96.
    m_painter->DrawTextWrapped(4, 2, widget->GetWidth() - 8, widget->GetHeight() - 4, text, 0);
  }
  // Drawn last and outside the text check, so an empty text still gets its border on all four
  // sides.
  DrawBorder(widget, true, true, true, true);
}
