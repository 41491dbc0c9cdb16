/*
 * Finds a gestational age for a measured value, and a value for an age, in tables of rows, and
 * manages entries that hold a growth table, an age table or both. LookUpGa converts the value into
 * the table's unit, checks the range and leaves the search to FindGa. Both searches are binary and
 * interpolate between neighbouring rows, so rows must ascend in value and in age. Entries own
 * their tables and copy them in full.
 */
#include "zivudid/component/measure/model/HObTables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "zivudid/framework/commontool/HUnits.h"

namespace {
template <typename Row>
std::vector<Row> TakeRows(HObTableHeader& h, const std::vector<Row>& rows) {
  // The header's count never runs past the rows present.
  const size_t n = h.rowCount > 0 ? std::min(static_cast<size_t>(h.rowCount), rows.size()) : 0;
  // Written back so that the header agrees with the rows kept: a count of 5 with 3 rows becomes 3,
  // and a negative count becomes 0.
  h.rowCount = static_cast<int32_t>(n);
  return std::vector<Row>(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(n));
}
}  // namespace

// The limits are widened by half a step of the unit's last decimal. With one decimal and limits 10
// to 100, 9.96 is accepted and 9.94 is not.
bool HObTable::IsInRange(float x) const {
  const double t = 0.5 * std::pow(0.1, GetUnitDecimals(header.valueUnit));
  return x >= header.minValue - t && x <= header.maxValue + t;
}

void HObTable::FindGa(float x, int32_t lo, int32_t hi, int16_t& ga, float& sd) const {
  const int32_t n = RowCount();
  ga = 0;
  sd = 0;
  if (n <= 0) return;
  lo = std::max(lo, 0);
  hi = std::min(hi, n - 1);
  const double xv = x;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) / 2;
    const double k = GetKeyValue(mid);
    // Keys are floats, so equality is taken within 1e-6.
    if (k - 1e-6 < xv && xv < k + 1e-6) {
      ga = static_cast<int16_t>(GetGa(mid));
      sd = header.sdType ? GetSd(mid) : 0.f;
      return;
    }
    if (xv < k) hi = mid - 1;
    else lo = mid + 1;
  }
  // After a miss hi is the row below the value and lo the row above. Beyond either end of the
  // table both clamp to the end row, so its age is given without extrapolation.
  const int32_t a = std::max(hi, 0);
  const int32_t b = std::min(n - 1, lo);
  const double ka = GetKeyValue(a), kb = GetKeyValue(b);
  const double gaA = GetGa(a), gaB = GetGa(b);
  // Covers the clamped case and neighbours with equal keys, where the interpolation would divide
  // by zero.
  if (std::fabs(kb - ka) <= 1e-6) {
    ga = static_cast<int16_t>(gaA);
    sd = header.sdType ? GetSd(a) : 0.f;
    return;
  }
  const double v = gaA + (gaA - gaB) / (ka - kb) * (xv - ka);
  // Adding 0.5 before the cut rounds to the nearest day. With keys 10 and 20 at days 70 and 84,
  // the value 17 gives 79.8 and so day 80.
  ga = static_cast<int16_t>(static_cast<int32_t>(v + 0.5));
  if (header.sdType) {
    const double sa = GetSd(a), sb = GetSd(b);
    sd = static_cast<float>(sa + (sa - sb) / (ka - kb) * (xv - ka));
  }
}

void HObTable::LookUpGa(float x, int32_t unit, int16_t& ga, float& sd, bool& hasSd) const {
  ga = 0;
  sd = 0;
  const float v = ConvertUnit(unit, x, header.valueUnit);
  if (IsInRange(v)) {
    FindGa(v, 0, RowCount() - 1, ga, sd);
    ConvertSd(sd, unit);
  }
  // Set even when the value was out of range, so it describes the table and not a hit; a miss
  // shows as ga 0.
  hasSd = header.sdType != 0;
}

// The reverse of FindGa, answering in the table's own unit. With keys 10 and 20 at days 70 and 84,
// day 77 gives 15. Days beyond the ends get the end row's value, and a table without rows gives
// -1.
float HObTable::FindValueAtGa(int32_t g, int32_t lo, int32_t hi) const {
  const int32_t n = RowCount();
  if (n <= 0) return -1;
  lo = std::max(lo, 0);
  hi = std::min(hi, n - 1);
  while (lo <= hi) {
    const int32_t mid = (lo + hi) / 2;
    const int32_t gm = GetGa(mid);
    if (g == gm) return GetKeyValue(mid);
    if (g < gm) hi = mid - 1;
    else lo = mid + 1;
  }
  const int32_t a = std::clamp(hi, 0, n - 1);
  const int32_t b = std::clamp(lo, 0, n - 1);
  const double k1 = GetKeyValue(a), k2 = GetKeyValue(b);
  const double g1 = GetGa(a), g2 = GetGa(b);
  if (g1 == g2) return static_cast<float>(k1);
  return static_cast<float>(k1 + (k1 - k2) / (g1 - g2) * (g - g1));
}

HGATable::HGATable(const HObTableHeader& h, const std::vector<HGATableRow>& rows) : HObTable(h) {
  // Takes the base's header, already copied from h, so the corrected row count lands in the table
  // itself.
  m_rows = TakeRows(header, rows);
}

HFGTable::HFGTable(const HObTableHeader& h, const std::vector<HFGTableRow>& rows) : HObTable(h) {
  m_rows = TakeRows(header, rows);
}

void HFGTable::FillCurve(HObCurveData& curve) const {
  curve.unit = header.valueUnit;
  curve.means.clear();
  curve.gaDays.clear();
  curve.lows.clear();
  curve.highs.clear();
  for (int32_t i = 0; i < RowCount(); ++i) {
    curve.means.push_back(GetKeyValue(i));
    curve.gaDays.push_back(GetGa(i));
    // Without an sdType the lows and highs stay empty; otherwise they run parallel to the means.
    if (header.sdType) {
      curve.lows.push_back(GetLow(i));
      curve.highs.push_back(GetHigh(i));
    }
  }
}

void HFGTable::ConvertSd(float& sd, int32_t unit) const { sd = ConvertUnit(header.valueUnit, sd, unit); }

HObTableEntry::HObTableEntry(int32_t item, int32_t table, const char* name) : itemId(item), tableId(table) {
  // A null name is skipped, and a longer one is cut at the length the other constructor copies.
  if (name) std::strncpy(m_name, name, kNameChars);
  static_assert(kNameChars == kObTableNameBytes);
}

HObTableEntry::HObTableEntry(const HCustomObTable& t) : itemId(t.itemId), tableId(t.tableId) {
  std::memcpy(m_name, t.name, kObTableNameBytes);
  if (t.HasFG()) m_tables[OB_TABLE_GROWTH] = std::make_unique<HFGTable>(t.fgHeader, t.fgRows);
  if (t.HasGA()) m_tables[OB_TABLE_GA] = std::make_unique<HGATable>(t.gaHeader, t.gaRows);
}

HObTableEntry::HObTableEntry(const HObTableEntry& o) : itemId(o.itemId), tableId(o.tableId), m_enabled(o.m_enabled) {
  std::memcpy(m_name, o.m_name, sizeof m_name);
  for (int k = 0; k < 2; ++k)
    if (o.m_tables[k]) m_tables[k] = o.m_tables[k]->Copy();
}

HObTableEntry& HObTableEntry::operator=(const HObTableEntry& o) {
  if (this == &o) return *this;
  itemId = o.itemId;
  tableId = o.tableId;
  m_enabled = o.m_enabled;
  std::memcpy(m_name, o.m_name, sizeof m_name);
  // Slots empty in the source are cleared here; the copy constructor can skip them because its own
  // start out empty.
  for (int k = 0; k < 2; ++k) m_tables[k] = o.m_tables[k] ? o.m_tables[k]->Copy() : nullptr;
  return *this;
}

// A table without rows counts as none, and the kind is checked before it is used as an index.
const HObTable* HObTableEntry::GetTable(int32_t kind) const {
  if (kind != OB_TABLE_GROWTH && kind != OB_TABLE_GA) return nullptr;
  const HObTable* t = m_tables[kind].get();
  return t && t->RowCount() > 0 ? t : nullptr;
}

// Stores a copy, so the caller keeps its own table; any other kind is ignored.
void HObTableEntry::SetTable(const HObTable& table) {
  const int32_t kind = table.GetKind();
  if (kind == OB_TABLE_GROWTH || kind == OB_TABLE_GA) m_tables[kind] = table.Copy();
}

void HObTableEntry::RemoveTable(int32_t kind) {
  if (GetTable(kind)) m_tables[kind].reset();
}

// The age table wins when an entry has both.
int32_t HObTableEntry::GetTableKind() const {
  if (HasGaTable()) return OB_TABLE_GA;
  if (HasGrowthTable()) return OB_TABLE_GROWTH;
  return -1;
}
