#include "zivudid/component/measure/presets/obtable/HObTableUnits.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "zivudid/component/measure/presets/obtable/HObTableCharFilters.h"
#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {
const char* SkipSpace(const char* t) {
  while (*t == ' ' || *t == '\t' || *t == '\n' || *t == '\r' || *t == '\f' || *t == '\v') ++t;
  return t;
}
std::string Digits(int32_t n) {
  char b[16];
  return IntToDecimal(n, b);
}
}  // namespace

double LeadingDouble(const char* text) {
  if (!text) return 0;
  const char* t = SkipSpace(text);
  bool negative = false;
  if (*t == '+' || *t == '-') negative = *t++ == '-';
  double v = 0;
  auto r = std::from_chars(t, t + std::strlen(t), v);
  if (r.ec != std::errc()) return 0;
  return negative ? -v : v;
}

int32_t LeadingInt(const char* text) {
  if (!text) return 0;
  const char* t = SkipSpace(text);
  bool negative = false;
  if (*t == '+' || *t == '-') negative = *t++ == '-';
  int64_t v = 0;
  // Saturated, as the C library's reader is for a value out of range.
  for (; *t >= '0' && *t <= '9'; ++t) v = std::min<int64_t>(v * 10 + (*t - '0'), int64_t{INT32_MAX} + 1);
  if (negative) v = -v;
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// --- gestational age ---

int32_t HGAUnitTransformer::WeeksOf(const std::string& text) {
  size_t w = text.find('w');
  if (w == std::string::npos) return 0;
  return LeadingInt(text.substr(0, w).c_str());
}

int32_t HGAUnitTransformer::DaysOf(const std::string& text) {
  size_t w = text.find('w');
  if (w == std::string::npos) w = 0;
  size_t d = text.find('d');
  if (d == std::string::npos || d == 0 || w + 1 > d) return 0;
  size_t from = w == 0 ? 0 : w + 1;
  return LeadingInt(text.substr(from, d - from).c_str());
}

int32_t HGAUnitTransformer::DaysOnly(const std::string& text) {
  size_t d = text.find('d');
  if (d == std::string::npos || d == 0) return 0;
  return LeadingInt(text.substr(0, d).c_str());
}

std::string HGAUnitTransformer::DaysForm(int32_t days) { return Digits(days) + "d"; }

std::string HGAUnitTransformer::WeekDayForm(int32_t days) { return Digits(days / 7) + "w" + Digits(days % 7) + "d"; }

void HGAUnitTransformer::ConvertText(std::string& out, const char* text, UnitType target) {
  const std::string t = text ? text : "";
  if (target == OB_UNIT_GA_DAYS) {
    int64_t sum = int64_t{WeeksOf(t)} * 7 + DaysOf(t);
    if (sum >= 0 && sum <= INT32_MAX) out = DaysForm(static_cast<int32_t>(sum));
  } else if (target == OB_UNIT_GA_WEEK_DAY) {
    int32_t d = DaysOnly(t);
    if (d >= 0) out = WeekDayForm(d);
  }
}

bool HGAUnitTransformer::FormatValue(std::string& out, double value, UnitType unit) {
  double tr = std::trunc(value);
  int32_t n = std::isfinite(tr) ? static_cast<int32_t>(std::clamp(tr, -2147483648.0, 2147483647.0)) : 0;
  if (unit == OB_UNIT_GA_DAYS)
    out = (n >= 0 ? Digits(n) : std::string()) + "d";
  else
    out = WeekDayForm(n);
  return true;
}

bool HGAUnitTransformer::NormalizeText(std::string& out, const char* text, UnitType unit) {
  const std::string t = text ? text : "";
  const bool hasW = t.find('w') != std::string::npos, hasD = t.find('d') != std::string::npos;
  if (unit == OB_UNIT_GA_DAYS) {
    if (!t.empty() && hasD)
      out = t;
    else if (LeadingDouble(t.c_str()) >= 0)
      out = t + "d";
    return true;
  }
  out = t;
  if (!hasW && (t.empty() || !hasD)) out += "w0d";
  if (hasW && !hasD) out += "0d";
  if (hasW && out.find('w') == 0) out.insert(0, "0");
  return true;
}

int16_t HGAUnitTransformer::ParseDays(const char* text, UnitType unit) {
  const std::string t = text ? text : "";
  if (unit == OB_UNIT_GA_DAYS) return static_cast<int16_t>(DaysOnly(t));
  if (unit == OB_UNIT_GA_WEEK_DAY) return static_cast<int16_t>(WeeksOf(t) * 7 + DaysOf(t));
  return 0;
}

// --- measured values ---

double HMeasValueUnitTransformer::ConvertValue(double value, UnitType target) {
  switch (target) {
    case OB_UNIT_CM:
    case OB_UNIT_AREA_CM:
    case OB_UNIT_KG:
      return value / m_factor;
    case OB_UNIT_MM:
    case OB_UNIT_AREA_MM:
    case OB_UNIT_G:
      return value * m_factor;
    default:
      return value;
  }
}

void HMeasValueUnitTransformer::ConvertText(std::string& out, const char* text, UnitType target) {
  out = FormatFloatString(ConvertValue(LeadingDouble(text), target), 2);
}

// --- choice lists ---

void HOBTableUnitTypeStrategy::Add(UnitType unit, const char* text) {
  int32_t index = static_cast<int32_t>(m_entries.size());
  m_entries[index] = {unit, text};
}
int32_t HOBTableUnitTypeStrategy::GetCount() { return static_cast<int32_t>(m_entries.size()); }
std::string HOBTableUnitTypeStrategy::GetText(int32_t index) {
  auto it = m_entries.find(index);
  return it == m_entries.end() ? std::string() : it->second.text;
}
int32_t HOBTableUnitTypeStrategy::IndexOfUnit(UnitType unit) {
  for (const auto& [index, entry] : m_entries)
    if (entry.unit == unit) return index;
  return GetCount();
}
UnitType HOBTableUnitTypeStrategy::GetUnit(int32_t index) {
  auto it = m_entries.find(index);
  return it == m_entries.end() ? OB_UNIT_NONE : it->second.unit;
}

HMeasValueLengthUnitTypeStrategy::HMeasValueLengthUnitTypeStrategy() {
  Add(OB_UNIT_MM, Translate("mm"));
  Add(OB_UNIT_CM, Translate("cm"));
}
HMeasValueAreaUnitTypeStrategy::HMeasValueAreaUnitTypeStrategy() {
  Add(OB_UNIT_AREA_CM, Translate("cm\x1a"));
  Add(OB_UNIT_AREA_MM, Translate("mm\x1a"));
}
HMeasValueWeightUnitTypeStrategy::HMeasValueWeightUnitTypeStrategy() {
  Add(OB_UNIT_G, Translate("g"));
  Add(OB_UNIT_KG, Translate("kg"));
}
HGAUnitTypeStrategy::HGAUnitTypeStrategy() {
  Add(OB_UNIT_GA_DAYS, Translate("Days"));
  Add(OB_UNIT_GA_WEEK_DAY, Translate("Week&Day"));
}
HFGNumStrategy::HFGNumStrategy() {
  Add(OB_UNIT_NONE, Translate("1"));
  Add(OB_UNIT_NONE, Translate("4"));
}
HNullUintStrategy::HNullUintStrategy() { Add(OB_UNIT_PLAIN, Translate("NULL#01")); }

bool HOBTableMeasValueDotLimitStrategy::Apply(std::string& text) {
  size_t dot = text.find('.');
  if (dot == std::string::npos) return false;
  size_t allowed = m_decimals > 0 ? static_cast<size_t>(m_decimals) : 0;
  if (text.size() - dot - 1 <= allowed) return false;
  text.resize(dot + 1 + allowed);
  return true;
}

// --- registry ---

HOBTableUnitRegistry::HOBTableUnitRegistry() {
  struct Row {
    UnitType unit;
    UnitCategoryType family;
    float maxValue;
    int16_t maxChars;
  };
  // A largest value of 0 means none; its longest text is the default.
  static const Row kRows[] = {
      {OB_UNIT_NONE, 0, 0, 0},          {OB_UNIT_AREA_CM, 2000, 1000, 7},    {OB_UNIT_AREA_MM, 2000, 100000, 9},
      {OB_UNIT_CM, 3000, 1000, 7},      {OB_UNIT_MM, 3000, 10000, 8},        {OB_UNIT_KG, 8000, 1000, 7},
      {OB_UNIT_G, 8000, 1000000, 10},   {OB_UNIT_PLAIN, 13000, 1000000, 10}, {OB_UNIT_GA_DAYS, 21000, 0, 0},
      {OB_UNIT_GA_WEEK_DAY, 21000, 0, 0}};
  for (const Row& r : kRows) m_family[r.unit] = r.family;
  for (const Row& r : kRows)
    if (r.maxValue > 0) m_maxValue[r.unit] = r.maxValue;
  for (const Row& r : kRows)
    if (r.maxChars > 0) m_maxChars[r.unit] = r.maxChars;
}

UnitCategoryType HOBTableUnitRegistry::GetCategory(UnitType unit) const {
  auto it = m_family.find(unit);
  return it == m_family.end() ? 0 : it->second;
}
float HOBTableUnitRegistry::GetMaxValue(UnitType unit) const {
  auto it = m_maxValue.find(unit);
  return it == m_maxValue.end() ? 0.f : it->second;
}
int16_t HOBTableUnitRegistry::GetMaxChars(UnitType unit) const {
  auto it = m_maxChars.find(unit);
  return it == m_maxChars.end() ? int16_t{10} : it->second;
}

HOBTableUnitTypeStrategy* HOBTableUnitRegistry::CreateUnitTypeStrategy(UnitType unit) const {
  if (!IsKnownUnit(unit)) return nullptr;
  switch (GetCategory(unit)) {
    case 0:
      return new HFGNumStrategy;
    case 2000:
      return new HMeasValueAreaUnitTypeStrategy;
    case 3000:
      return new HMeasValueLengthUnitTypeStrategy;
    case 8000:
      return new HMeasValueWeightUnitTypeStrategy;
    case 13000:
      return new HNullUintStrategy;
    case 21000:
      return new HGAUnitTypeStrategy;
    default:
      return nullptr;
  }
}

HOBTableUnitTransformer* HOBTableUnitRegistry::CreateUnitTransformer(UnitType unit) const {
  switch (GetCategory(unit)) {
    case 2000:
      return new HMeasValueAreaUnitTransformer;
    case 3000:
      return new HMeasValueLengthUnitTransformer;
    case 8000:
      return new HMeasValueWeightUnitTransformer;
    case 13000:
      return new HNullUnitTransformer;
    case 21000:
      return new HGAUnitTransformer;
    default:
      return nullptr;
  }
}

HOBTableCharFilterStrategy* HOBTableUnitRegistry::CreateCharFilter(UnitType unit) const {
  return GetCategory(unit) == 21000 ? new HWeekDayCharFilter : nullptr;
}

HOBTableDotLimitStrategy* HOBTableUnitRegistry::CreateDotLimitStrategy(int32_t decimals) {
  return new HOBTableMeasValueDotLimitStrategy(decimals);
}

// --- SD types ---

HSDTypeStringMapMng::HSDTypeStringMapMng() {
  m_entries[0] = {0, Translate("None")};
  m_entries[1] = {1, "\x06" "1SD"};
  m_entries[2] = {2, "\x06" "2SD"};
  m_entries[3] = {3, "3%~97%"};
  m_entries[4] = {4, "5%~95%"};
}
std::string HSDTypeStringMapMng::GetText(int32_t index) const {
  auto it = m_entries.find(index);
  return it == m_entries.end() ? std::string() : it->second.text;
}
int32_t HSDTypeStringMapMng::GetType(int32_t index) const {
  auto it = m_entries.find(index);
  return it == m_entries.end() ? 0 : it->second.sdType;
}
int32_t HSDTypeStringMapMng::IndexOfType(int32_t type) const {
  for (const auto& [index, entry] : m_entries)
    if (entry.sdType == type) return index;
  return GetCount();
}

int32_t HOBTableUnitStrategyFactory::MeasValueDecimals(int32_t itemId) {
  return itemId == 38012 || itemId == 38013 || itemId == 38016 || itemId == 38017 ? 3 : 2;
}
