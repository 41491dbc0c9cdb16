#pragma once
// Item layouts: where one label, bar or caption-and-value row of an image
// view lies and how it looks. Plain values, copied whole by whoever draws
// them; colours not given take the skin's and the layout file's defaults.
#include <cstdint>
#include <string>

struct HItemLayout {
  bool visible = false;
  std::string text;
  int16_t x = 0;
  int16_t y = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint32_t foreColor;
  uint32_t backColor;
  uint32_t highlightColor;
  int32_t hAlign = 2;
  int32_t vAlign = 1;
  std::string fontGroup = "System";
  HItemLayout();
  void Place(int32_t left, int32_t top, int32_t w, int32_t h) {
    x = static_cast<int16_t>(left);
    y = static_cast<int16_t>(top);
    width = static_cast<uint16_t>(w);
    height = static_cast<uint16_t>(h);
  }
};

// A caption with a value: parameter rows, bar labels, the angle label.
struct HValueItemLayout : HItemLayout {
  // Places of a float value; 0 prints it rounded to a whole number.
  uint8_t decimals = 1;
  std::string unitText;
  uint32_t activeForeColor;
  uint32_t activeBackColor;
  HValueItemLayout();
};

struct HTextItemLayout {
  bool shown = false;
  std::string text;
  bool value = false;
};

// The normal parameter-row colours of the layout file.
uint32_t ParamItemNormalForeColor();
uint32_t ParamItemNormalBackColor();
