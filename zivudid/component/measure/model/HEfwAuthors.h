#pragma once
// The authors of the estimated fetal weight formulas: the short key the
// measurement database keeps and the name screens and reports show, which
// lists the measurements the formula takes ("Hadlock1(AC,FL)").
#include <cstdint>
#include <map>
#include <string>

constexpr int32_t kEfwAuthorCount = 11;

struct EfwAuthorEntry {
  const char* key;
  const char* displayName;
};
// The table in its fixed order; the display names translated when first
// used.
const EfwAuthorEntry* EfwAuthorTable();
// The key of the first entry showing exactly this name; the text itself
// when none does.
const char* GetEfwAuthorKey(const char* text);
// The display name of the first entry with exactly this key; the text
// itself when none has it.
const char* GetEfwAuthorDisplayName(const char* text);

// Keys to display names, filled from the table on demand.
class HEfwAuthorMap {
 public:
  void Fill();
  void Add(const std::string& key, const char* displayName) { m_names[key] = displayName; }
  const std::map<std::string, const char*>& Names() const { return m_names; }

 private:
  std::map<std::string, const char*> m_names;
};
