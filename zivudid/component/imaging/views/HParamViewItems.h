#pragma once
// Parameter views: a group that lists imaging parameters as rows of label,
// value and unit (the deliver panel, the mode parameter panels, the image
// views' parameter areas and legend labels). So far the group and the rows,
// drawn in the painter's default font.
#include <cstddef>
#include <cstdint>
#include <string>

#include "zivudid/component/imaging/views/HChangeInterestedViews.h"
#include "zivudid/component/imaging/views/HItemLayouts.h"
#include "zivudid/framework/simulator/HRectView.h"

class HPainterFont;

// Where a row lies and what it is called.
struct HValueRowLayout {
  int32_t x;
  int32_t y;
  int32_t width;
  const char* label;
  const char* unit;
};

class HValueItem : public HRectView {
 public:
  static constexpr int32_t kRowHeight = 22;
  // The longest text value a row takes.
  static constexpr size_t kMaxTextLength = 31;

  // The label and unit are shown as given (the caller translates).
  HValueItem(HObject* parent, int32_t id, const HValueRowLayout& row);
  // A row of a parameter area or a legend label: place, caption, unit,
  // colour and decimals from its layout.
  HValueItem(HObject* parent, int32_t id, const HValueItemLayout& layout);
  const char* GetClassName() const override { return "HValueItem"; }

  // Takes a layout's caption, unit, colour and decimals (the caller places
  // and sizes the row).
  virtual void ApplyLayout(const HValueItemLayout& layout);
  // As ApplyLayout, and the next value is drawn even when it equals the one
  // shown.
  void ResetLayout(const HValueItemLayout& layout);

  // An unchanged value is not drawn again.
  void SetStringValue(const char* text);
  void SetIntValue(int32_t value);
  // With the row's decimals (one unless its layout says otherwise); with
  // none, rounded half up.
  void SetFloatValue(float value);
  // A text value, translated; the probe's frequency modes read as their
  // mode names under the frequency caption. Longer texts are cut.
  void SetText(const char* text);
  // Rows whose caption follows a value (an unchanged one is not drawn again).
  void SetLabel(const std::string& label, const std::string& unit);
  void SetFontColor(uint32_t color) { m_color = color; }
  uint32_t GetFontColor() const { return m_color; }

  const std::string& GetLabel() const { return m_label; }
  const std::string& GetUnit() const { return m_unit; }
  const std::string& GetValueText() const { return m_value; }
  void Paint(HPainter& painter) override;
  // The value with its unit, as the row shows it.
  std::string ShownValue() const { return m_value + (m_unit.empty() ? "" : " " + m_unit); }
  // The line the row draws from its left end in that font: the caption,
  // fill spaces, then the value, which ends where the unit's room at the
  // right end begins (the unit is drawn in that room).
  std::string ComposedText(HPainterFont* font) const { return ComposeRow(font, m_label, m_value, m_unit, GetWidth()); }
  static std::string ComposeRow(HPainterFont* font, const std::string& label, const std::string& value,
                                const std::string& unit, int32_t width);
  // Where the unit starts: flush with the row's right end.
  int32_t UnitColumn(HPainterFont* font) const;

 private:
  std::string m_label;
  std::string m_unit;
  std::string m_value;
  uint32_t m_color = 0xFFFFFF;
  int32_t m_decimals = 1;
  bool m_valueForgotten = false;
};
