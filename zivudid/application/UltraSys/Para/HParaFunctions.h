#pragma once
// Arithmetic that many imaging parameters share: positions and sizes in
// sixteenths (the unit of the front-end tables and the image records; a
// pair keeps its second value in the high 16 bits), the step a box moves
// by, and tables of values some of whose entries the probe lacks. No state
// of their own.
#include <cstdint>

// ceil(x) and floor(x) as int32.
int32_t CeilToInt(float x);
int32_t FloorToInt(float x);
inline float SixteenthsToFloat(int32_t v) { return static_cast<float>(v) * 0.0625f; }
// Each half read unsigned.
inline float LowSixteenthsToFloat(uint32_t v) { return static_cast<float>(v & 0xFFFF) * 0.0625f; }
inline float HighSixteenthsToFloat(uint32_t v) { return static_cast<float>(v >> 16 & 0xFFFF) * 0.0625f; }
// Truncated toward zero.
inline int32_t FloatToSixteenths(float x) { return static_cast<int32_t>(x * 16.0f); }
// a in the low half, b in the high half, each rounded to the nearest
// sixteenth (half up).
uint32_t PackSixteenthsPair(float a, float b);

// The step a box moves by for a value of v: a fiftieth of v's low 28 bits
// read as a signed number (the top four bits carry flags), at least 1.
int32_t StepOfRange(int32_t v);

// A USB or wireless probe link: its transfer carries a box of at most half
// the lines and points of the range.
inline bool IsHalvingLink(int32_t linkType) { return linkType == 4 || linkType == 5; }
// The probe link now.
int32_t ProbeLinkType();

// A view over a table of values with a code per index; code 0 marks an index
// the probe does not offer.
struct HIndexedTable {
  const float* values = nullptr;
  const uint8_t* codes = nullptr;
  int32_t count = 0;

  bool Available(int32_t i) const { return i >= 0 && i < count && codes[i] != 0; }
  // last ends before the first index from first on that is not offered; it
  // stays where first..last are all offered (or last < first).
  void TrimToAvailable(int32_t first, int32_t& last) const;
};
