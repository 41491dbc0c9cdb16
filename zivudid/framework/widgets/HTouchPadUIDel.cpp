#include "zivudid/framework/widgets/HTouchPadUIDel.h"

#include <algorithm>
#include <cstring>

#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/widgets/HParamTouchPadButton.h"

namespace {

constexpr uint32_t kHighlightBack = 0x2F6FAF;
constexpr uint32_t kValueText = 0xFFD040;
constexpr uint32_t kBarBack = 0x1A2230, kBarFill = 0x40A0E0;
constexpr uint32_t kMarker = 0xE0E0E0, kMarkerDisabled = 0x808080;
constexpr int32_t kBarHeight = 6;

// Filled triangles of the corner markers: 9 points long, 5 deep.
void DrawMarker(HPainter& painter, HTouchPadMarker marker, int32_t w, int32_t h) {
  if (marker == TOUCHPAD_MARKER_RIGHT) {
    const int32_t x = w - 22, y = h - 22;
    for (int32_t c = 0; c < 5; ++c) painter.DrawVLine(x + c, y + c, y + 8 - c);
  } else if (marker == TOUCHPAD_MARKER_DOWN) {
    const int32_t x = w - 26, y = h - 18;
    for (int32_t r = 0; r < 5; ++r) painter.DrawHLine(x + r, x + 8 - r, y + r);
  }
}

// A tick: a short stroke down and a long stroke up, two points thick.
void DrawCheckMark(HPainter& painter, int32_t x, int32_t y) {
  for (int32_t t = 0; t < 2; ++t) {
    painter.DrawLine(x + 1, y + 5 + t, x + 5, y + 9 + t);
    painter.DrawLine(x + 5, y + 9 + t, x + 12, y + 1 + t);
  }
}

}  // namespace

bool IsTouchPadKind(int32_t kind) {
  return (kind >= 82 && kind <= 91) || (kind >= 96 && kind <= 99) || (kind >= 101 && kind <= 105) || kind == 112;
}

uint32_t HTouchPadUIDel::GetBackColor(HWidget* widget) {
  if (widget->GetDrawState() == 7) return kHighlightBack;
  return HWidgetUIDelegate::GetBackColor(widget);
}

void HTouchPadUIDel::Paint(HPainter& painter, HRectView* view) {
  HWidgetUIDelegate::Paint(painter, view);
  auto* button = dynamic_cast<HTouchPadButton*>(view);
  if (!button) return;
  const int32_t w = button->GetWidth(), h = button->GetHeight();
  if (auto* param = dynamic_cast<HParamTouchPadButton*>(button)) {
    HDelegateFontScope font(painter, button);
    const char* value = param->GetValueText();
    if (font.Usable() && value && *value) {
      int16_t x = 0, y = 0;
      param->GetValueTextPos(x, y);
      painter.SetColor(kValueText);
      painter.DrawText(x, y, value, static_cast<int32_t>(std::strlen(value)));
    }
    if (auto* progress = dynamic_cast<HProgressTouchPadButton*>(param)) {
      const float fraction = std::clamp(progress->GetFraction(), 0.0f, 1.0f);
      painter.SetBackColor(kBarBack);
      painter.FillRect(4, h - kBarHeight - 3, w - 5, h - 4);
      const auto filled = static_cast<int32_t>(static_cast<float>(w - 10) * fraction);
      if (filled > 0) {
        painter.SetBackColor(kBarFill);
        painter.FillRect(5, h - kBarHeight - 2, 5 + filled - 1, h - 5);
      }
    }
  }
  painter.SetColor(button->IsDisabled() ? kMarkerDisabled : kMarker);
  DrawMarker(painter, button->GetMarker(), w, h);
  if (button->IsCheckMarked()) DrawCheckMark(painter, 15, 15);
}
