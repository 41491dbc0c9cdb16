#include "zivudid/component/measure/model/HMeasQualifier.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {
const char* const kKeys[5] = {"Fetus", "Loc", "Dist", "Wall", "Angle"};
const char* const kFetus[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O"};
const char* const kLoc[] = {"Left", "Right"};
const char* const kDist[] = {"Far", "Mid", "Near"};
const char* const kWall[] = {"Near", "Far", "Empty"};
const char* const kAngle[] = {"60",  "90",       "120",     "150",       "180",  "210", "240",
                              "270", "300", "Anterior", "Lateral", "Posterior", "Empty"};
struct Table {
  const char* const* names;
  int32_t count;     // names the parser accepts
  int32_t writable;  // highest value the text builder writes
};
const Table kTables[5] = {{kFetus, 15, 15}, {kLoc, 2, 2}, {kDist, 3, 3}, {kWall, 3, 3}, {kAngle, 13, 12}};
bool IsSlot(int32_t t) { return t >= 0 && t < 5; }
bool Contains(const std::vector<int32_t>& v, int32_t x) { return std::find(v.begin(), v.end(), x) != v.end(); }
}  // namespace

const char* HMeasQualifier::ValueName(int32_t type, int32_t value) {
  if (!IsSlot(type) || value < 1 || value > kTables[type].count) return "";
  return kTables[type].names[value - 1];
}

void HMeasQualifier::SetSlot(int32_t type, int32_t value) {
  if (!IsSlot(type)) return;
  m_slots[type] = value;
  m_valid = true;
  m_textCurrent = false;
}

const std::string& HMeasQualifier::GetText() {
  if (m_textCurrent) return m_text;
  m_text.clear();
  if (!m_valid) return m_text;
  for (int32_t t = 0; t < 5; ++t) {
    const int32_t v = m_slots[t];
    if (v < 1 || v > kTables[t].writable) continue;
    if (!m_text.empty()) m_text += ';';
    m_text += kKeys[t];
    m_text += '=';
    m_text += kTables[t].names[v - 1];
  }
  m_textCurrent = true;
  return m_text;
}

void HMeasQualifier::SetText(const char* text) {
  if (!text) text = "";
  if (text != m_text.c_str()) m_text = text;
  m_valid = false;
  if (m_text.empty()) {
    m_textCurrent = false;
    return;
  }
  m_textCurrent = true;
  std::string_view all = m_text;
  int32_t parts = 0;
  size_t at = 0;
  while (at < all.size() && parts < 5) {
    while (at < all.size() && all[at] == ';') ++at;
    if (at >= all.size()) break;
    size_t end = all.find(';', at);
    if (end == std::string_view::npos) end = all.size();
    std::string_view part = all.substr(at, end - at);
    at = end;
    ++parts;
    size_t k = part.find_first_not_of('=');
    if (k == std::string_view::npos) continue;
    size_t kEnd = part.find('=', k);
    std::string_view key = part.substr(k, kEnd == std::string_view::npos ? std::string_view::npos : kEnd - k);
    if (kEnd == std::string_view::npos) continue;
    size_t v = part.find_first_not_of('=', kEnd);
    if (v == std::string_view::npos) continue;
    size_t vEnd = part.find('=', v);
    std::string_view value = part.substr(v, vEnd == std::string_view::npos ? std::string_view::npos : vEnd - v);
    for (int32_t t = 0; t < 5; ++t) {
      if (key != kKeys[t]) continue;
      for (int32_t n = 0; n < kTables[t].count; ++n)
        if (value == kTables[t].names[n]) {
          m_slots[t] = n + 1;
          m_valid = true;
        }
    }
  }
}

void HMeasQualifier::GetSetSlotTypes(std::vector<int32_t>& out) const {
  out.clear();
  if (!m_valid) return;
  for (int32_t t = 0; t < 5; ++t)
    if (m_slots[t] != -1) out.push_back(t);
}

bool HMeasQualifier::MatchSlots(const HMeasQualifier& other, const std::vector<int32_t>& types) const {
  for (int32_t t : types)
    if (!IsSlot(t) || m_slots[t] != other.Effective(t)) return false;
  return true;
}

bool HMeasQualifier::HasExactlySlots(const std::vector<int32_t>& types) const {
  std::vector<int32_t> set;
  GetSetSlotTypes(set);
  if (set.size() != types.size()) return false;
  return std::all_of(set.begin(), set.end(), [&](int32_t t) { return Contains(types, t); });
}

void HMeasQualifier::GetSlotsNotIn(const std::vector<int32_t>& types, std::vector<int32_t>& out) const {
  std::vector<int32_t> set;
  GetSetSlotTypes(set);
  out.clear();
  for (int32_t t : set)
    if (!Contains(types, t)) out.push_back(t);
}

void HMeasQualifier::GetMissingSlots(const std::vector<int32_t>& types, std::vector<int32_t>& out) const {
  std::vector<int32_t> set;
  GetSetSlotTypes(set);
  out.clear();
  for (int32_t t : types)
    if (!Contains(set, t)) out.push_back(t);
}

void HMeasQualifier::FillQualifierSlots(HMeasQualifier& out, const std::vector<int32_t>& types) const {
  for (int32_t t : types)
    if (IsSlot(t)) out.SetSlot(t, m_slots[t]);
}
