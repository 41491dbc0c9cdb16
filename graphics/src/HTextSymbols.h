#pragma once
// The low control codes that the system's texts use for symbols (unit marks
// such as the square and cube signs, the degree sign, arrows, Greek letters),
// with the Unicode character each is shown as. The text drawing maps them
// and the grid glyph sets are rendered with them in those codes' places.
#include <cstdint>

struct HTextSymbol {
  uint16_t code;
  uint32_t shown;
};

inline constexpr HTextSymbol kTextSymbols[] = {
    {2, 0x25CF},  {3, 0x25CB},  {4, 0x03B8},  {5, 0x03C3},  {6, 0x00B1},  {7, 0x2264},  {8, 0x2265},
    {11, 0xFF5E}, {12, 0x00B0}, {14, 0x2642}, {15, 0x2640}, {16, 0x2191}, {17, 0x2193}, {18, 0x2190},
    {19, 0x2192}, {20, 0x2199}, {21, 0x2198}, {22, 0x2196}, {23, 0x2197}, {24, 0x00D7}, {25, 0x221A},
    {26, 0x00B2}, {27, 0x00B3}, {28, 0x03B1}, {29, 0x03B2}, {30, 0x03B3}, {31, 0x03C1},
};

// The character a symbol code is shown as; other codes as they are.
constexpr uint32_t ShownTextSymbol(uint32_t code) {
  for (const HTextSymbol& s : kTextSymbols)
    if (s.code == code) return s.shown;
  return code;
}
