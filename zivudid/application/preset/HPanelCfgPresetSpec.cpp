/*
 * Holds the key-to-functions table as an ordered list and edits it by linear search. The outer
 * methods find the entry for a key and pass the work to that entry, which takes in a value through
 * AddValue or ReplaceValue only when it does not hold it yet. AddEntry does not look for the key,
 * so a key can stand twice, and then only its first entry is reached by key.
 */
#include "zivudid/application/preset/HPanelCfgPresetSpec.h"

#include <algorithm>

void HPanelCfgPresetSpec::HPanelCfgSpec::AddValue(int32_t value) {
  if (!HasValue(value)) values.push_back(value);
}

bool HPanelCfgPresetSpec::HPanelCfgSpec::HasValue(int32_t value) const {
  return std::find(values.begin(), values.end(), value) != values.end();
}

void HPanelCfgPresetSpec::HPanelCfgSpec::RemoveValue(int32_t value) {
  auto it = std::find(values.begin(), values.end(), value);
  // An entry that loses its last value stays in the list, still counts in Count and can be filled
  // again by AddValue.
  if (it != values.end()) values.erase(it);
}

bool HPanelCfgPresetSpec::HPanelCfgSpec::ReplaceValue(int32_t oldValue, int32_t newValue) {
  if (oldValue == newValue || HasValue(newValue)) return false;
  auto it = std::find(values.begin(), values.end(), oldValue);
  if (it != values.end()) *it = newValue;
  return true;
}

void HPanelCfgPresetSpec::AddValue(int32_t key, int32_t value) {
  if (HPanelCfgSpec* e = FindEntry(key)) e->AddValue(value);
  else AddEntry(key, value);
}

HPanelCfgPresetSpec::HPanelCfgSpec* HPanelCfgPresetSpec::FindEntry(int32_t key) {
  for (HPanelCfgSpec& e : m_entries)
    if (e.key == key) return &e;
  return nullptr;
}

const HPanelCfgPresetSpec::HPanelCfgSpec* HPanelCfgPresetSpec::FindEntry(int32_t key) const {
  // The search changes nothing, so one loop can serve both overloads.
  return const_cast<HPanelCfgPresetSpec*>(this)->FindEntry(key);
}

HPanelCfgPresetSpec::HPanelCfgSpec HPanelCfgPresetSpec::GetEntryAt(int32_t index) const {
  // An index out of range gives a default entry, key 0 with no values.
  if (index < 0 || index >= Count()) return {};
  return m_entries[static_cast<size_t>(index)];
}

std::vector<int32_t> HPanelCfgPresetSpec::GetValues(int32_t key) const {
  const HPanelCfgSpec* e = FindEntry(key);
  return e ? e->values : std::vector<int32_t>{};
}

int32_t HPanelCfgPresetSpec::GetValueCount(int32_t key) const {
  const HPanelCfgSpec* e = FindEntry(key);
  return e ? static_cast<int32_t>(e->values.size()) : 0;
}

std::vector<int32_t> HPanelCfgPresetSpec::GetKeysWithValue(int32_t value) const {
  std::vector<int32_t> keys;
  if (value == NoPanelFunction) return keys;
  for (const HPanelCfgSpec& e : m_entries)
    if (e.HasValue(value)) keys.push_back(e.key);
  return keys;
}

// Sums over entries, so a function held by two keys counts twice.
int32_t HPanelCfgPresetSpec::TotalValueCount() const {
  int32_t n = 0;
  for (const HPanelCfgSpec& e : m_entries) n += static_cast<int32_t>(e.values.size());
  return n;
}

void HPanelCfgPresetSpec::RemoveValue(int32_t key, int32_t value) {
  if (HPanelCfgSpec* e = FindEntry(key)) e->RemoveValue(value);
}

bool HPanelCfgPresetSpec::ReplaceValue(int32_t key, int32_t oldValue, int32_t newValue) {
  if (HPanelCfgSpec* e = FindEntry(key)) return e->ReplaceValue(oldValue, newValue);
  AddEntry(key, newValue);
  return true;
}
