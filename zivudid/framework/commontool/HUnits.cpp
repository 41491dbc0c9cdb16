/*
 * Answers questions about measurement units from one fixed table: name, decimals, value limits,
 * conversion, and texts made of a number and its unit. A conversion goes through the factors of
 * two rows and works only between ids with the same thousands part, which marks one kind of
 * quantity. Nearly everything finds its row through FindUnit, and an id that is not in the table
 * gets a neutral answer instead of an error. The iterator walks the same rows in table order,
 * which is not the order of the ids.
 */
#include "zivudid/framework/commontool/HUnits.h"

#include <cstring>
#include <string>

#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {

// Columns: id, source name for Translate, decimals shown, factor, lowest and highest value. The
// factor is the unit's size measured in the block's unit of factor 1, so among lengths mm has 1,
// cm 10 and m 1000. The limits are in the row's own unit: 9999 mm and 999.9 cm are the same
// length.
const HUnitRow kUnits[] = {
    {13000, "", 2, 1, 0, 100000},
    {13001, "K", 2, 1000, 0, 100000},
    {13002, "M", 2, 1000000, 0, 100000},
    {3002, "mm", 1, 1, 0, 9999},
    {3001, "cm", 2, 10, 0, 999.9f},
    {3000, "m", 3, 1000, 0, 9.999f},
    {3004, "ft", 2, 304.8, 0, 32.805f},
    {3003, "In", 2, 25.4, 0, 393.661f},
    {2000, "m\x1A", 2, 1, 0, 99.999f},
    {2002, "cm\x1A", 2, 0.0001, 0, 999990},
    {2001, "dm\x1A", 2, 0.01, 0, 9999.9f},
    {2003, "mm\x1A", 0, 0.000001, 0, 99999000},
    {2004, "in\x1A", 2, 0.00064516, 0, 154998.77f},
    {5000, "m/s", 2, 1, -99.999f, 99.999f},
    {5001, "mm/s", 1, 0.001, -99999, 99999},
    {5002, "cm/s", 2, 0.01, -9999.9f, 9999.9f},
    {5003, "ins/s", 2, 0.0254, -3936.969f, 3936.969f},
    {17000, "m/s", 2, 1, 0, 99.999f},
    {17001, "mm/s", 1, 0.001, 0, 99999},
    {17002, "cm/s", 2, 0.01, 0, 9999.9f},
    {17003, "ins/s", 2, 0.0254, 0, 3936.969f},
    {10000, "S", 3, 1, 0, 99.999f},
    {10001, "min", 1, 60, 0, 1.667f},
    {10002, "ms", 0, 0.001, 0, 99999},
    {8001, "g", 0, 1, 0, 999999},
    {8000, "kg", 2, 1000, 0, 999.999f},
    {8002, "mg", 1, 0.001, 0, 999999000.0f},
    {8003, "lbs", 1, 453.5924, 0, 2204.62f},
    {8004, "oz", 1, 28.34952, 0, 35273.93f},
    {6000, "cm\x1B", 2, 1, 0, 99999},
    {6001, "mm\x1B", 1, 0.001, 0, 99999000},
    {18001, "Unit_L", 2, 1000, 0, 99.999f},
    {18000, "ml", 2, 1, 0, 99999},
    {6002, "ml/min", 1, 16.387064, 0, 6102.313f},
    {1000, "g/cm\x1B", 1, 1, 0, 99999.9f},
    {1002, "ng/ml", 2, 0.000000001, 0, 99999900.0f},
    {1003, "mg/ml", 2, 0.001, 0, 99999900.0f},
    {1004, "g/ml", 2, 1, 0, 99999.9f},
    {1005, "kg/ml", 2, 1000, 0, 99.9999f},
    {1006, "ng/mm\x1B", 2, 0.000001, 0, 99999900.0f},
    {1001, "oz/in\x1B", 1, 1.729994, 0, 57803.6f},
    {4000, "N/m\x1A", 1, 1, 0, 99999.9f},
    {4001, "kg/m\x1A", 1, 9.80665, 0, 10197.2f},
    {4002, "mmHg", 2, 133.3224, 0, 750.1f},
    {4003, "lbs/in\x1A", 1, 6894.757, 0, 14.5f},
    {7000, "ml/s", 1, 1, 0, 1666.667f},
    {7001, "ml/min", 1, 0.016666668, 0, 100000.016f},
    {7002, "L/min", 3, 16.666668, 0, 99.999f},
    {7003, "m\x1B/min", 3, 16666.668, 0, 0.099999f},
    {7004, "mm\x1B/min", 0, 0.000016666667, 0, 99999000},
    {7005, "in\x1B/s", 1, 16.387064, 0, 101.70626f},
    {9000, "g/s", 1, 1, 0, 99999.9f},
    {9001, "kg/min", 1, 16.666668, 0, 5999.9f},
    {9002, "lbs/s", 1, 7.559873, 0, 13227.7f},
    {11000, "Bpm", 0, 1, 0, 999},
    {11001, "KBpm", 0, 1000, 0, 999},
    {12000, "\x0C", 0, 1, -180, 180},
    {14000, "%", 1, 1, 0, 999.999f},
    {15000, "m/s\x1A", 2, 1, 0, 99.999f},
    {15001, "mm/s\x1A", 1, 0.001, 0, 99999},
    {15002, "cm/s\x1A", 2, 0.01, 0, 9999.9f},
    {16000, "mmHg/s", 2, 1, 0, 100000},
    {19000, "cm", 2, 1, -999999.9f, 999999.9f},
    {20000, "circ/s", 2, 1, 0, 999999.9f},
    {21000, "Day", 0, 1, 0, 99999},
    {21001, "Week", 0, 7, 0, 99999},
    {21002, "Month", 0, 30, 0, 99999},
    {21003, "Year", 0, 365, 0, 99999},
    {22000, "ng/ml\x1A", 2, 1, 0, 999.999f},
};
constexpr int32_t kCount = static_cast<int32_t>(sizeof kUnits / sizeof kUnits[0]);
// UnitIterator keeps its row in 16 bits and uses kCount as its end mark, so the count has to fit
// there too.
static_assert(kCount == 69, "the unit table has 69 rows");

// Converts as ConvertUnit does, telling apart "does not convert" (false).
bool Convert(int32_t from, float value, int32_t to, float& out) {
  // This comes before the lookup, so an id missing from the table still converts to itself, and a
  // source id of 0 or less passes the value through.
  if (from == to || from <= 0) {
    out = value;
    return true;
  }
  const HUnitRow* a = FindUnit(from);
  const HUnitRow* b = FindUnit(to);
  // Integer division gives the block: 3001 and 3004 both give 3 and convert, 3001 and 8000 do not.
  if (!a || !b || from / 1000 != to / 1000) {
    out = 0;
    return false;
  }
  // 2.5 m to cm is 2.5 * 1000 / 10 = 250. The sum is done in double because factors run from
  // 0.000000001 to 1000000.
  out = static_cast<float>(static_cast<double>(value) * a->factor / b->factor);
  return true;
}

}  // namespace

int32_t UnitTableSize() { return kCount; }
// No range check: i must be from 0 to UnitTableSize() - 1.
const HUnitRow& UnitTableRow(int32_t i) { return kUnits[i]; }

// The row belongs to the static table, so the pointer stays good and must not be freed.
const HUnitRow* FindUnit(int32_t id) {
  for (const HUnitRow& r : kUnits)
    if (r.id == id) return &r;
  return nullptr;
}

const char* GetUnitName(int32_t id) {
  const HUnitRow* r = FindUnit(id);
  // An unknown id skips Translate and gives an empty text, never null, so callers can append the
  // result directly.
  return r ? Translate(r->name) : "";
}

int32_t GetUnitDecimals(int32_t id) {
  const HUnitRow* r = FindUnit(id);
  return r ? r->decimals : 2;
}

float GetUnitMinimum(int32_t id) {
  const HUnitRow* r = FindUnit(id);
  return r ? r->minimum : 0.0f;
}

float GetUnitMaximum(int32_t id) {
  const HUnitRow* r = FindUnit(id);
  return r ? r->maximum : 0.0f;
}

// Convert sets out on every path, so it needs no start value. Units that do not convert give 0,
// which a caller cannot tell from a converted 0.
float ConvertUnit(int32_t from, float value, int32_t to) {
  float out;
  Convert(from, value, to, out);
  return out;
}

// Splits a length into a whole count of one unit and the remainder in another. 172.5 cm in m and
// cm gives 1.725 m, so whole is 1 and the remaining 0.725 m becomes 72.5 cm. The cast cuts towards
// zero, so a negative length gives parts that are both negative or zero.
void SplitLengthUnits(int32_t from, float value, int32_t wholeUnit, int32_t& whole, int32_t restUnit, float& rest) {
  float v = ConvertUnit(from, value, wholeUnit);
  // Whole counts beyond 32 bits are not whole counts of anything shown.
  whole = (v > -2147483648.0f && v < 2147483648.0f) ? static_cast<int32_t>(v) : 0;
  rest = ConvertUnit(wholeUnit, v - static_cast<float>(whole), restUnit);
}

// Number and name are joined without a blank: 1.5 m shown in cm gives "150.00cm".
char* FormatValueWithUnit(float value, int32_t from, int32_t to, char* out, int32_t size) {
  if (!out || size <= 0) return nullptr;
  std::string s = FormatFloatString(ConvertUnit(from, value, to), GetUnitDecimals(to));
  s += GetUnitName(to);
  // One byte is held back for the NUL, so a size of 1 gives an empty text.
  size_t n = s.size() < static_cast<size_t>(size) - 1 ? s.size() : static_cast<size_t>(size) - 1;
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
  return out;
}

int32_t GetUnitBase(int32_t id) {
  if (id < 1000) return 0;
  // Below 4000 rounding down is enough: 3004 / 1000 * 1000 = 3000. Higher ids are matched against
  // the list, whose order does not matter because the blocks do not overlap.
  if (id < 4000) return id / 1000 * 1000;
  static const int32_t kBases[] = {4000,  5000,  6000,  18000, 7000,  8000,  9000,  10000, 11000,
                                   12000, 13000, 14000, 15000, 16000, 19000, 20000, 17000, 22000};
  for (int32_t b : kBases)
    if (IsUnitOfBase(id, b)) return b;
  return 0;
}

bool IsUnitOfBase(int32_t id, int32_t base) { return base <= id && id < base + 1000; }

// Moves to the next matching row. The row starts at -1, so Next must be called once before Id or
// Row give anything.
bool UnitIterator::Next() {
  for (int32_t i = m_row + 1; i < kCount; ++i) {
    const int32_t id = kUnits[i].id;
    if (m_all ? id != 19000 : IsUnitOfBase(id, m_base)) {
      m_row = static_cast<int16_t>(i);
      return true;
    }
  }
  // Parked past the last row, so further calls return false again and Row gives null.
  m_row = static_cast<int16_t>(kCount);
  return false;
}

// 0 before the first Next and after the last one.
int32_t UnitIterator::Id() const { return Row() ? Row()->id : 0; }

const HUnitRow* UnitIterator::Row() const { return m_row >= 0 && m_row < kCount ? &kUnits[m_row] : nullptr; }
