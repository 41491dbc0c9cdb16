#include "zivudid/component/imaging/views/HParamViewItems.h"

#include <cstdio>

#include "zivudid/framework/simulator/HPainter.h"

HValueItem::HValueItem(HObject* parent, int32_t id, const HValueRowLayout& row)
    : HRectView(parent, id, row.x, row.y, row.width, kRowHeight),
      m_label(row.label ? row.label : ""),
      m_unit(row.unit ? row.unit : "") {}

void HValueItem::SetValueText(const char* text) {
  m_value = text ? text : "";
  if (IsShown()) Draw();
}

void HValueItem::SetValueInt(int32_t value) { SetValueText(std::to_string(value).c_str()); }

void HValueItem::SetValueFloat(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
  SetValueText(text);
}

void HValueItem::Paint(HPainter& painter) {
  painter.SetColor(m_color);
  const int32_t x = GetRect().left, y = GetRect().top;
  painter.DrawText(x, y, m_label.c_str(), static_cast<int32_t>(m_label.size()));
  std::string shown = m_value + (m_unit.empty() ? "" : " " + m_unit);
  painter.DrawText(x + GetWidth() / 2, y, shown.c_str(), static_cast<int32_t>(shown.size()));
}
