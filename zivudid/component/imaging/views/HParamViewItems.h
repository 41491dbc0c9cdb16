#pragma once
// Parameter views: a group that lists imaging parameters as rows of label,
// value and unit (the deliver panel, the mode parameter panels). So far the
// group and the rows, drawn in the painter's default font.
#include <cstdint>
#include <string>

#include "zivudid/component/imaging/views/HChangeInterestedViews.h"
#include "zivudid/framework/simulator/HRectView.h"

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

  // The label and unit are shown as given (the caller translates).
  HValueItem(HObject* parent, int32_t id, const HValueRowLayout& row);
  const char* GetClassName() const override { return "HValueItem"; }

  void SetValueText(const char* text);
  void SetValueInt(int32_t value);
  // One decimal, as the parameter rows show their real values.
  void SetValueFloat(float value);
  void SetFontColor(uint32_t color) { m_color = color; }

  const std::string& GetLabel() const { return m_label; }
  const std::string& GetUnit() const { return m_unit; }
  const std::string& GetValueText() const { return m_value; }
  void Paint(HPainter& painter) override;

 private:
  std::string m_label;
  std::string m_unit;
  std::string m_value;
  uint32_t m_color = 0xFFFFFF;
};
