/*
 * Translates between the stored keys of fetal weight formulas and the names shown for them. The
 * two lookups search one table of translated names, built on first use, whereas the map translates
 * the source texts again at each fill.
 */
#include "zivudid/component/measure/model/HEfwAuthors.h"

#include <cstring>

#include "zivudid/framework/commontool/HTranslate.h"

namespace {
// The count must match the rows: a missing one would leave null pointers that the string
// comparisons then read.
constexpr EfwAuthorEntry kEfwAuthorTexts[kEfwAuthorCount] = {
    {"Hadlock1", "Hadlock1(AC,FL)"},        {"Hadlock2", "Hadlock2(AC,FL,BPD)"},
    {"Hadlock3", "Hadlock3(AC,FL,HC)"},     {"Hadlock4", "Hadlock4(AC,FL,HC,BPD)"},
    {"Shepard", "Shepard(AC,BPD)"},         {"Merz1", "Merz1(AC,BPD)"},
    {"Merz2", "Merz2(AC)"},                 {"Hansmann", "Hansmann(BPD,THD)"},
    {"Tokyo", "Tokyo(BPD,APTD,TTD,FL)"},    {"Osaka", "Osaka(FL,BPD,FTA)"},
    {"Campbell", "Campbell(AC)"},
};
}  // namespace

const EfwAuthorEntry* EfwAuthorTable() {
  // Translated once, on first use, and never again.
  static const struct Table {
    EfwAuthorEntry rows[kEfwAuthorCount];
    Table() {
      for (int32_t i = 0; i < kEfwAuthorCount; ++i)
        rows[i] = {kEfwAuthorTexts[i].key, Translate(kEfwAuthorTexts[i].displayName)};
    }
  } table;
  return table.rows;
}

// The result is either the table's own string or the caller's pointer handed back, so it may live
// no longer than the argument.
const char* GetEfwAuthorKey(const char* text) {
  if (!text) return text;
  const EfwAuthorEntry* rows = EfwAuthorTable();
  for (int32_t i = 0; i < kEfwAuthorCount; ++i)
    if (std::strcmp(rows[i].displayName, text) == 0) return rows[i].key;
  return text;
}

const char* GetEfwAuthorDisplayName(const char* text) {
  if (!text) return text;
  const EfwAuthorEntry* rows = EfwAuthorTable();
  for (int32_t i = 0; i < kEfwAuthorCount; ++i)
    if (std::strcmp(rows[i].key, text) == 0) return rows[i].displayName;
  return text;
}

// Filling again overwrites the same keys, so no duplicates arise.
void HEfwAuthorMap::Fill() {
  for (const EfwAuthorEntry& e : kEfwAuthorTexts) Add(e.key, Translate(e.displayName));
}
