#pragma once
// What a menu row shows besides its caption. The rows answer it and the
// looks read it at paint time, so a look never needs to know the row's class.
#include <cstdint>
#include <utility>
#include <vector>

// A small mark beside a menu item's texts (a tick, an arrow to a sub-menu):
// points drawn one by one in the pen colour, placed by its offsets.
struct HMarkGlyph {
  int32_t xOffset = 0, yOffset = 0, width = 0, height = 0;
  std::vector<std::pair<int16_t, int16_t>> points;
};

class HMenuItemTexts {
 public:
  virtual ~HMenuItemTexts() = default;
  virtual const char* GetValueText() { return nullptr; }
  virtual const char* GetShortcutText() { return nullptr; }
  virtual const HMarkGlyph* GetMarkGlyph() { return nullptr; }
};
