#include "zivudid/application/Gui/HSoftKeyUIDelegate.h"

#include <algorithm>

#include "zivudid/application/Gui/HParamMultiButton.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/simulator/HUIManager.h"

namespace {
constexpr int32_t kRoleProgress = 26;
constexpr uint32_t kProgressFallback = 0x236ED5;
constexpr int32_t kBarHeight = 3;
}  // namespace

void HSoftKeyUIDelegate::Paint(HPainter& painter, HRectView* view) {
  HWidgetUIDelegate::Paint(painter, view);
  auto* key = dynamic_cast<HParamMultiButton*>(view);
  if (!key) return;
  const int32_t width = key->GetWidth(), height = key->GetHeight();
  if (key->HasRange() && width > 2 && height > kBarHeight + 1) {
    const int32_t filled = static_cast<int32_t>(std::clamp(key->GetFraction(), 0.0f, 1.0f) * (width - 2));
    if (filled > 0) {
      painter.SetBackColor(RoleColour(key->GetStyle(), kRoleProgress, kProgressFallback));
      painter.FillRect(1, height - 1 - kBarHeight, filled, height - 2);
    }
  }
  const char* value = key->GetValueText();
  HDelegateFontScope font(painter, key);
  if (!value || !*value || !font.Usable()) return;
  const int32_t textWidth = HWidget::TextWidth(key->GetFont(), value);
  const int32_t x = std::max(0, width - Layout("PARAMMULTIBUTTON_PARAM_RIGHT_MARGIN") - textWidth - 1);
  const int32_t y = (height - key->GetFont()->GetHeight()) / 2;
  painter.SetColor(key->GetTextColor() ? key->GetTextColor() : GetTextColor(key));
  painter.DrawTextEllipsis(x, y, width - x, value);
}

void RegisterSoftKeyDelegates(HUIManager& ui) {
  for (int32_t kind : {68, 113}) ui.RegisterDelegate(kind, new HSoftKeyUIDelegate(kind));
}
