#include "zivudid/application/Gui/TouchScreen/HTouchUIDelegates.h"

#include "zivudid/application/Gui/TouchScreen/HTouchButton.h"
#include "zivudid/application/Gui/TouchScreen/HTouchKeyBoard.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/simulator/HUIManager.h"

namespace {
constexpr int32_t kRoleLit = 86;
constexpr uint32_t kLitFallback = 0x3060A0, kKeyFallback = 0x2A3140;
}  // namespace

void HTouchButtonUIDel::Paint(HPainter& painter, HRectView* view) {
  auto* key = dynamic_cast<HTouchButton*>(view);
  if (!key) {
    HWidgetUIDelegate::Paint(painter, view);
    return;
  }
  const int32_t width = key->GetWidth(), height = key->GetHeight();
  if (width <= 0 || height <= 0) return;
  const bool lit = key->IsKeyHighlighted() || key->IsPressed();
  painter.SetBackColor(lit ? RoleColour(key->GetStyle(), kRoleLit, kLitFallback)
                           : RoleColour(key->GetStyle(), ROLE_WIDGET_NORMAL_BACK, kKeyFallback));
  painter.FillRect(0, 0, width - 1, height - 1);
  if (!key->GetPictureName().empty())
    if (const HImage* icon = HIconLib::Instance().GetIcon(key->GetPictureName().c_str(), true))
      DrawDelegateIcon(painter, icon, (width - icon->GetWidth()) / 2, (height - icon->GetHeight()) / 2, 0x010101);
  HDelegateFontScope font(painter, key);
  const char* text = key->GetDisplayText();
  if (font.Usable() && text && *text) {
    const int32_t x = std::max(0, (width - HWidget::TextWidth(key->GetFont(), text)) / 2);
    const int32_t y = (height - key->GetFont()->GetHeight()) / 2;
    painter.SetColor(key->GetTextColor() ? key->GetTextColor() : GetTextColor(key));
    painter.DrawTextEllipsis(x, y, width - x, text);
  }
  PaintBorder(painter, key);
}

HWidget* HTouchButtonUIDel::Create(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                   int32_t height, HCtrlAbstractFactory*) {
  return new HTouchButton(parent, id, x, y, width, height);
}

HWidget* HTouchKeyBoardUIDel::Create(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                     int32_t height, HCtrlAbstractFactory*) {
  return new HTouchKeyBoard(parent, id, x, y, width, height);
}

void RegisterTouchDelegates(HUIManager& ui) {
  ui.RegisterDelegate(61, new HTouchButtonUIDel);
  ui.RegisterDelegate(62, new HTouchKeyBoardUIDel);
}
