#include "zivudid/framework/widgets/HWidget.h"

#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HPainter.h"

HWidget::HWidget(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, int32_t kind)
    : HRectView(parent, id, x, y, width, height), m_kind(kind) {}

void HWidgetUIDelegate::ApplyStyle(HWidget* widget, int32_t style) {
  if (!widget) return;
  widget->SetStyle(style);
  widget->SetEdgeVisible(4, false);  // square corners on all four sides
}

HWidget* HWidgetUIDelegate::Create(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                   int32_t height, HCtrlAbstractFactory* /*factory*/) {
  return new HWidget(parent, id, x, y, width, height, m_kind);
}

void HWidgetUIDelegate::Paint(HPainter& painter, HRectView* view) {
  if (!view) return;
  const HColorGroup* group = HColorRoleLib::Instance().GetGroup(view->GetStyle());
  if (!group) return;  // no colours before the skin is set up
  const int32_t r = view->GetWidth() - 1, b = view->GetHeight() - 1;
  if (r < 0 || b < 0) return;
  painter.SetBackColor(group->GetColor(view->IsDisabled() ? ROLE_WIDGET_DISABLED_BACK : ROLE_WIDGET_NORMAL_BACK));
  painter.FillRect(0, 0, r, b);
  painter.SetColor(group->GetColor(ROLE_WIDGET_NORMAL_LU_BORDER));
  painter.DrawHLine(0, r, 0);
  painter.DrawVLine(0, 0, b);
  painter.SetColor(group->GetColor(ROLE_WIDGET_NORMAL_RD_BORDER));
  painter.DrawHLine(0, r, b);
  painter.DrawVLine(r, 0, b);
}
