#pragma once
// Small SQL pieces shared by the code that moves exam rows between tables
// and databases (the recycle bin, backup and restore). Keys are numbers
// formatted here and table names come from the table definitions; no text
// from outside is ever put into these statements.
#include <cstdint>
#include <string>

class HDBSession;
struct HDBTableDef;

// The table's columns, comma-separated, without its integer key unless asked.
std::string ArchiveColumnList(const HDBTableDef& table, bool withKey);
// The first column of the first row as a number (0 when none).
int64_t ArchiveQueryInt(HDBSession* db, const std::string& sql);
// The first column of the first row as text (empty when none).
std::string ArchiveQueryText(HDBSession* db, const std::string& sql);
// " WHERE column=value".
std::string ArchiveWhere(const char* column, int64_t value);
