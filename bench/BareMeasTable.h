#pragma once
// The exam's measurement table made straight on SQLite for the references
// that time bare statements beside the database layer.
#include <sqlite3.h>

// A new in-memory database holding the table and its main index.
inline sqlite3* OpenBareMeasTable() {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db,
               "CREATE TABLE TempHistTable (TAG_PatientIndex,TAG_StudyIndex,TAG_SeriesIndex,Category,StudyId,"
               "StudyGUId,MeasId,MeasGUId,Qualifier,DataId,DataGUId,DataItemId,ResultNo DEFAULT 0,Value,Edit DEFAULT 0,"
               "Unit,DataType,Valid DEFAULT 1,ScanMode);"
               "CREATE INDEX TempHistTable_INDEX ON TempHistTable(DataId,DataItemId,Qualifier,ResultNo);",
               nullptr, nullptr, nullptr);
  return db;
}
