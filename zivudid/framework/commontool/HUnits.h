#pragma once
// Measurement units: the fixed table of 69 units in blocks of 1000 ids per
// kind of quantity, conversions within a block, and value-with-unit texts.
// Square units end in the byte 0x1A, cubic ones in 0x1B; the angle unit is
// the single byte 0x0C (the fonts draw them as superscript 2, 3 and degree).
#include <cstdint>

struct HUnitRow {
  int32_t id;
  const char* name;
  int32_t decimals;
  double factor;
  float minimum;
  float maximum;
};

const HUnitRow* FindUnit(int32_t id);
// Translated name; empty for an id not in the table.
const char* GetUnitName(int32_t id);
int32_t GetUnitDecimals(int32_t id);
float GetUnitMinimum(int32_t id);
float GetUnitMaximum(int32_t id);
// Where a unit's scale starts: its lowest value (0 for most units, below
// 0 for signed ones; 0 for an id not in the table).
inline float GetUnitOffset(int32_t id) { return GetUnitMinimum(id); }
float ConvertUnit(int32_t from, float value, int32_t to);
void SplitLengthUnits(int32_t from, float value, int32_t wholeUnit, int32_t& whole, int32_t restUnit, float& rest);
// Converted value with the target unit's decimals and name, cut to size - 1.
char* FormatValueWithUnit(float value, int32_t from, int32_t to, char* out, int32_t size);
int32_t GetUnitBase(int32_t id);
bool IsUnitOfBase(int32_t id, int32_t base);

class UnitIterator {
 public:
  // The units of one block.
  explicit UnitIterator(int32_t base) : m_base(base), m_all(false) {}
  // Every unit except the signed distance.
  UnitIterator() : m_base(0), m_all(true) {}
  bool Next();
  int32_t Id() const;
  const HUnitRow* Row() const;

 private:
  int32_t m_base;
  int16_t m_row = -1;
  bool m_all;
};

int32_t UnitTableSize();
const HUnitRow& UnitTableRow(int32_t i);
