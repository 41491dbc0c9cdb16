#include "zivudid/component/imaging/views/HParamViewItems.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HPainter.h"

HValueItem::HValueItem(HObject* parent, int32_t id, const HValueRowLayout& row)
    : HRectView(parent, id, row.x, row.y, row.width, kRowHeight),
      m_label(row.label ? row.label : ""),
      m_unit(row.unit ? row.unit : "") {
  SetSeeThrough(true);
}

HValueItem::HValueItem(HObject* parent, int32_t id, const HValueItemLayout& layout)
    : HRectView(parent, id, layout.x, layout.y, layout.width, layout.height),
      m_label(layout.text),
      m_unit(layout.unitText),
      m_color(layout.foreColor),
      m_decimals(layout.decimals) {
  // A row draws its texts on nothing: a new value wipes the old one only by
  // what lies beneath the row painting first.
  SetSeeThrough(true);
}

void HValueItem::SetValueText(const char* text) {
  const char* value = text ? text : "";
  if (m_value == value) return;
  m_value = value;
  if (IsShown()) Draw();
}

void HValueItem::SetText(const char* text) {
  // Frequency modes of the probe and of its harmonic imaging.
  static const struct {
    const char* mode;
    const char* shown;
    const char* caption;
  } kModes[] = {{"Gen", "Gen MD", "Freq"},    {"Pen", "Pen MD", "Freq"},    {"Res", "Res MD", "Freq"},
                {"HGen", "HGen MD", "HFreq"}, {"HPen", "HPen MD", "HFreq"}, {"HRes", "HRes MD", "HFreq"}};
  // A row takes at most 31 characters of a text: the rest is cut before the
  // mode names and the translation see it.
  char kept[kMaxTextLength + 1] = {};
  if (text) std::strncpy(kept, text, kMaxTextLength);
  text = kept;
  for (const auto& m : kModes) {
    if (std::strcmp(text, m.mode) != 0) continue;
    m_label = Translate(m.caption);
    SetValueText(Translate(m.shown));
    return;
  }
  SetValueText(Translate(text));
}

void HValueItem::SetLabel(const std::string& label, const std::string& unit) {
  if (m_label == label && m_unit == unit) return;
  m_label = label;
  m_unit = unit;
  if (IsShown()) Draw();
}

void HValueItem::SetValueInt(int32_t value) { SetValueText(std::to_string(value).c_str()); }

void HValueItem::SetValueFloat(float value) {
  if (m_decimals <= 0) {
    // Values beyond the row's 32 bits show as its ends.
    const double rounded = std::trunc(static_cast<double>(value) + 0.5);
    SetValueInt(static_cast<int32_t>(std::clamp(rounded, -2147483648.0, 2147483647.0)));
    return;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", static_cast<int>(m_decimals), static_cast<double>(value));
  SetValueText(text);
}

void HValueItem::Paint(HPainter& painter) {
  painter.SetColor(m_color);
  // The painter's origin is the row's top-left corner.
  painter.DrawText(0, 0, m_label.c_str(), static_cast<int32_t>(m_label.size()));
  const std::string shown = ShownValue();
  painter.DrawText(ValueColumn(painter.GetFont()), 0, shown.c_str(), static_cast<int32_t>(shown.size()));
}

int32_t HValueItem::ValueColumn(HPainterFont* font) const {
  // Values line up at the middle of the row; a caption that reaches past it
  // pushes its value right, and a value that would leave the row moves left
  // as far as the caption allows.
  const int32_t middle = GetWidth() / 2;
  if (!font) return middle;
  const int32_t captionEnd =
      m_label.empty() ? 0 : font->GetTextWidth(m_label.c_str(), static_cast<int32_t>(m_label.size())) + kCaptionGap;
  const std::string shown = ShownValue();
  const int32_t valueWidth = font->GetTextWidth(shown.c_str(), static_cast<int32_t>(shown.size()));
  const int32_t x = std::max(middle, captionEnd);
  return x + valueWidth > GetWidth() ? std::max(captionEnd, GetWidth() - valueWidth) : x;
}
