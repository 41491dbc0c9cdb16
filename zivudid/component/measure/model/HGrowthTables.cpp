/*
 * Turns tab-separated growth text into tables of daily rows and finds a table by its id. The
 * parser cuts one line after another into six fields and gathers neighbouring rows into tables.
 * The built-in text goes through it on first use, and lookups search that one shared result, so a
 * found pointer stays good until the program ends.
 */
#include "zivudid/component/measure/model/HGrowthTables.h"

#include <charconv>
#include <string_view>

const char* GrowthTablesText();
size_t GrowthTablesTextSize();

namespace {

// The next tab-separated field of the line; empty at its end.
std::string_view NextField(std::string_view& line) {
  const size_t tab = line.find('\t');
  const std::string_view field = line.substr(0, tab);
  line = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
  return field;
}

template <typename T>
bool ParseNumber(std::string_view text, T& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The number has to fill the whole field: 12 passes, while 12x or an empty field fails.
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::vector<HGrowthTable> ParseGrowthTables(const char* text, size_t size) {
  std::vector<HGrowthTable> tables;
  std::string_view rest(text ? text : "", text ? size : 0);
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    int32_t table = 0;
    HGrowthRow row;
    if (!ParseNumber(NextField(line), table)) continue;
    const std::string_view key = NextField(line);
    // The checks run left to right, each taking the next field, so their order is the column
    // order. Text left after the sixth field rejects the row.
    if (key.empty() || !ParseNumber(NextField(line), row.day) || !ParseNumber(NextField(line), row.lower) ||
        !ParseNumber(NextField(line), row.mean) || !ParseNumber(NextField(line), row.upper) || !line.empty())
      continue;
    // A change of id starts a new table, so the rows of one table must stand together.
    if (tables.empty() || tables.back().tableId != table) tables.push_back({table, std::string(key), {}});
    tables.back().rows.push_back(row);
  }
  return tables;
}

const std::vector<HGrowthTable>& BuiltinGrowthTables() {
  static const std::vector<HGrowthTable> tables = ParseGrowthTables(GrowthTablesText(), GrowthTablesTextSize());
  return tables;
}

const HGrowthTable* FindGrowthTable(int32_t tableId) {
  for (const HGrowthTable& t : BuiltinGrowthTables())
    if (t.tableId == tableId) return &t;
  return nullptr;
}
