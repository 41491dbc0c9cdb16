#pragma once
// The fetal growth tables of the species' OB items: for each day of
// gestation the value an average fetus measures and the band around it.
// They are the readable table data/measure/growth_tables.tsv, generated from
// the items' GA formulas by tools/growth_tables and compiled in.
#include <cstdint>
#include <string>
#include <vector>

struct HGrowthRow {
  int32_t day = 0;
  float lower = 0, mean = 0, upper = 0;  // centimetres
};

struct HGrowthTable {
  int32_t tableId = 0;  // the item's OB table (its GA formula row)
  std::string itemKey;
  std::vector<HGrowthRow> rows;  // by rising day
};

// Parsed once from the compiled-in text; a line that does not parse is
// left out.
const std::vector<HGrowthTable>& BuiltinGrowthTables();
// Null for a table without growth data.
const HGrowthTable* FindGrowthTable(int32_t tableId);
// The tables in a text of the file's form.
std::vector<HGrowthTable> ParseGrowthTables(const char* text, size_t size);
