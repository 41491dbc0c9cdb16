#include "zivudid/component/imaging/views/HParamViewItems.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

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

void HValueItem::ApplyLayout(const HValueItemLayout& layout) {
  m_label = layout.text;
  m_unit = layout.unitText;
  m_color = layout.foreColor;
  m_decimals = layout.decimals;
  if (IsShown()) Draw();
}

void HValueItem::ResetLayout(const HValueItemLayout& layout) {
  m_valueForgotten = true;
  ApplyLayout(layout);
}

void HValueItem::SetStringValue(const char* text) {
  const char* value = text ? text : "";
  if (m_value == value && !m_valueForgotten) return;
  m_valueForgotten = false;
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
    SetStringValue(Translate(m.shown));
    return;
  }
  SetStringValue(Translate(text));
}

void HValueItem::SetLabel(const std::string& label, const std::string& unit) {
  if (m_label == label && m_unit == unit) return;
  m_label = label;
  m_unit = unit;
  if (IsShown()) Draw();
}

void HValueItem::SetIntValue(int32_t value) { SetStringValue(std::to_string(value).c_str()); }

void HValueItem::SetFloatValue(float value) {
  if (m_decimals <= 0) {
    // Values beyond the row's 32 bits show as its ends.
    const double rounded = std::trunc(static_cast<double>(value) + 0.5);
    SetIntValue(static_cast<int32_t>(std::clamp(rounded, -2147483648.0, 2147483647.0)));
    return;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", static_cast<int>(m_decimals), static_cast<double>(value));
  SetStringValue(text);
}

namespace {
int32_t WidthOf(HPainterFont& font, const std::string& text) {
  return text.empty() ? 0 : font.GetTextWidth(text.c_str(), static_cast<int32_t>(text.size()));
}
// The room the unit keeps at the row's right end, a space before it.
int32_t UnitRoom(HPainterFont& font, const std::string& unit) { return unit.empty() ? 0 : WidthOf(font, " " + unit); }
}  // namespace

std::string HValueItem::ComposeRow(HPainterFont* font, const std::string& label, const std::string& value,
                                   const std::string& unit, int32_t width) {
  // Trailing spaces of a caption are fill, which is measured anew.
  std::string caption = label.substr(0, label.find_last_not_of(' ') + 1);
  if (!font) return caption.empty() ? value : caption + " " + value;
  const int32_t space = WidthOf(*font, " ");
  const int32_t room = width - UnitRoom(*font, unit) - WidthOf(*font, value);
  if (space <= 0) return caption + value;
  // Whole spaces only, the remainder left at the right end.
  int32_t fill = (room - WidthOf(*font, caption)) / space;
  if (fill < 0) {
    // Too long for the row: the value is what is read, so the caption gives
    // up characters from its end until it, a space and the value fit (or
    // nothing of it is left); the caption's own bytes are never overrun.
    std::vector<size_t> ends;
    for (const char* p = caption.c_str(); *p;) {
      const char* next = font->Next(p);
      if (next <= p) break;
      p = next;
      ends.push_back(static_cast<size_t>(p - caption.c_str()));
    }
    while (!ends.empty() && WidthOf(*font, caption) + space > room) {
      ends.pop_back();
      caption.resize(ends.empty() ? 0 : ends.back());
    }
    fill = caption.empty() ? 0 : 1;
  }
  return caption + std::string(static_cast<size_t>(fill), ' ') + value;
}

int32_t HValueItem::UnitColumn(HPainterFont* font) const {
  if (!font || m_unit.empty()) return GetWidth();
  return GetWidth() - WidthOf(*font, m_unit);
}

void HValueItem::Paint(HPainter& painter) {
  painter.SetColor(m_color);
  // The painter's origin is the row's top-left corner.
  HPainterFont* font = painter.GetFont();
  const std::string line = ComposedText(font);
  painter.DrawText(0, 0, line.c_str(), static_cast<int32_t>(line.size()));
  if (!m_unit.empty())
    painter.DrawText(UnitColumn(font), 0, m_unit.c_str(), static_cast<int32_t>(m_unit.size()));
}
