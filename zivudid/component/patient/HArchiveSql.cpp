/*
 * Builds column lists and WHERE clauses and runs single-value queries, whose row call-back writes
 * into the caller's local through the void pointer.
 */
#include "zivudid/component/patient/HArchiveSql.h"

#include <cstdlib>

#include "zivudid/component/patient/database/HDBSession.h"

std::string ArchiveColumnList(const HDBTableDef& table, bool withKey) {
  std::string list;
  for (int32_t i = 0; i < table.columnCount; ++i) {
    if (!withKey && table.columns[i].primaryKey) continue;
    // The comma depends on the list, not on i, so a key skipped in first place leaves no leading
    // comma.
    if (!list.empty()) list += ",";
    list += table.columns[i].name;
  }
  return list;
}

int64_t ArchiveQueryInt(HDBSession* db, const std::string& sql) {
  int64_t value = 0;
  db->Execute(sql.c_str(),
              [](void* out, int, char** values, char**) {
                // A NULL, such as MAX gives over no rows, leaves the 0 standing.
                if (values[0]) *static_cast<int64_t*>(out) = std::strtoll(values[0], nullptr, 10);
                return 0;
              },
              &value);
  return value;
}

std::string ArchiveQueryText(HDBSession* db, const std::string& sql) {
  std::string value;
  db->Execute(sql.c_str(),
              [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) = values[0] ? values[0] : "";
                return 0;
              },
              &value);
  return value;
}

std::string ArchiveWhere(const char* column, int64_t value) {
  return std::string(" WHERE ") + column + "=" + std::to_string(value);
}
