/*
 * Paints dialog titles, message dialogs, view headers, result panels, body mark and bitmap items,
 * custom panels and plain items. The painting methods lay the background first, then pictures or
 * texts, so that later parts stay visible over the fill. Several looks depend on the delegate's
 * kind or the widget's draw state, and casts to a concrete widget type decide whether its extra
 * parts are drawn.
 */
#include "zivudid/application/look/HPanelDelegates.h"

#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/widgets/HItem.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HStockDialogs.h"
#include "zivudid/framework/widgets/HWidget.h"

void HDialogTitleUIDelegate::DrawWidget(HPainter& painter, HWidget* widget) {
  const int32_t W = widget->GetWidth(), H = widget->GetHeight();
  // The frame below ends at W - 1 and H - 1, which an empty title would make negative.
  if (W <= 0 || H <= 0) return;
  FillTitleGradient(painter, W, H, H / 2);
  const uint32_t frame = GetBorderColor(widget);
  painter.DrawRoundRect(0, 0, W - 1, H - 1, widget->RadiusX(), widget->RadiusY(), frame, frame, CornerFlags(widget),
                        true, false);
  const char* text = widget->GetDisplayText();
  if (!TextReady() || !text || !*text || !widget->GetFont()) return;
  painter.SetColor(GetTextColor(widget));
  painter.DrawTextEllipsis(10, (H - widget->GetFont()->GetHeight()) / 2, W, text);
}

void HMessageDialogUIdel::DrawWidget(HPainter& painter, HWidget* widget) {
  // The dialog is painted first, because its background would otherwise cover the icon.
  HDialogUIDelegate::DrawWidget(painter, widget);
  auto* dialog = dynamic_cast<HMessageDialog*>(widget);
  const HImage* icon = dialog ? dialog->GetIcon() : nullptr;
  if (!icon || !icon->GetPixels()) return;
  painter.DrawImageTransparent(dialog->GetIconX(), dialog->GetIconY(), icon->GetWidth(), icon->GetHeight(),
                               icon->GetPixels(), dialog->GetKeyColour());
}

void HViewHeaderUIdel::DrawWidget(HPainter& painter, HWidget* widget) {
  FillTitleGradient(painter, widget->GetWidth(), widget->GetHeight(), widget->GetHeight() / 2);
}

// Kind 75 gets the top edge only and 76 all but the top; 78 gets top and bottom without sides, and
// other kinds get all four.
void HResultUIDel::Edges(int32_t kind, bool& top, bool& bottom, bool& left, bool& right) {
  top = kind != 76;
  bottom = left = right = kind != 75;
  if (kind == 78) left = right = false;
}

uint32_t HResultUIDel::GetBorderColor(HWidget* widget) {
  return RoleColour(widget->GetStyle(), GetKind() == 78 ? 394 : 393);
}

void HResultUIDel::DrawWidget(HPainter& painter, HWidget* widget) {
  // The cast is tried for kind 78 alone, so a markable item under another kind keeps the ordinary
  // background.
  auto* row = GetKind() == 78 ? dynamic_cast<HMarkableItem*>(widget) : nullptr;
  if (row && row->IsMarked())
    FillTitleGradient(painter, widget->GetWidth(), widget->GetHeight(), (widget->GetHeight() - 1) / 2);
  else
    DrawBackground(widget);
  if (GetKind() == 78) DrawText(widget);
  bool top = false, bottom = false, left = false, right = false;
  Edges(GetKind(), top, bottom, left, right);
  DrawBorder(widget, top, bottom, left, right);
}

uint32_t HBodyMarkBrowserUIDel::GetTextColor(HWidget* widget) {
  switch (widget->GetDrawState()) {
    case 1: return 0x666666;
    case 2: return 0xAFB4F5;
    default: return 0xA4BBD6;
  }
}

uint32_t HBitmapItemUIDel::GetTextColor(HWidget* widget) {
  const int32_t state = widget->GetDrawState();
  return state == 1 || state == 2 ? 0xAFB4F5 : 0xA4BBD6;
}

uint32_t HBitmapItemUIDel::GetBackColor(HWidget* widget) {
  const int32_t state = widget->GetDrawState();
  return state == 1 || state == 2 ? 0x0F0F0F : 0;
}

void HBitmapItemUIDel::DrawBorder(HWidget* widget, bool top, bool bottom, bool left, bool right) {
  // A disabled item uses one grey for both line colours, which removes the light and dark contrast
  // of the border.
  const bool off = widget->IsDisabled();
  DrawBorderLines(widget, off ? 0x666666 : 0xAFB4F5, off ? 0x666666 : 0x254D76, top, bottom, left, right);
}

void HCustomPanelUIDel::DrawWidget(HPainter& painter, HWidget* widget) {
  DrawBackground(widget);
  std::string name;
  widget->GetSkinBitmapName(name);
  if (name.empty()) return;
  DrawCentredPicture(painter, widget, HIconLib::Instance().GetIcon(name.c_str(), true), 0x010101);
}

void HSkinItemUIDel::DrawWidget(HPainter& painter, HWidget* widget) {
  DrawBackground(widget);
  auto* item = dynamic_cast<HItem*>(widget);
  const char* caption = widget->GetDisplayText();
  if (item && TextReady() && caption && *caption) {
    const int32_t W = widget->GetWidth();
    int32_t x = 0, y = 0;
    widget->GetTextOrigin(x, y, caption);
    // The origin shares the coordinates of the widget's position, while painting starts at its
    // corner: with the widget at 50, 200 wide, an origin of 60 gives x 10 and leaves the caption
    // 190.
    x -= widget->GetX();
    painter.SetColor(GetTextColor(widget));
    painter.DrawTextEllipsis(x, y - widget->GetY(), W - x, caption);
    // The value is reached only when a caption was drawn, and it is centred on the item's height
    // whatever the caption's y.
    if (const char* value = item->GetValueText()) {
      const int32_t vx = item->GetValueX(HWidget::TextWidth(widget->GetFont(), value) + 2) - widget->GetX();
      painter.DrawTextEllipsis(vx, (widget->GetHeight() - widget->GetFont()->GetHeight()) / 2, W - vx, value);
    }
  }
  DrawBorder(widget, true, true, true, true);
}

HWidget* HSkinItemUIDel::Create(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                int32_t height, HCtrlAbstractFactory*) {
  // DrawWidget shows texts only for an HItem, so an item made here passes its cast.
  return new HItem(parent, id, x, y, width, height, "", "", 0);
}
