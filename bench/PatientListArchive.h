#pragma once
// An archive of the program's own layout in a drive tree of its own (the
// program creates the database), its exams written with SQLite in one
// transaction, and the statement the Patient List runs to list them,
// newest first, for the benchmarks to run beside it on SQLite directly.
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "zivudid/component/patient/HDBHostImp.h"
#include "zivudid/component/patient/HExamListSource.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/database/HDBPropertyExp.h"
#include "zivudid/component/patient/database/HPatientTables.h"
#include "zivudid/component/patient/database/HPersistObject.h"
#include "zivudid/component/patient/database/HSqlText.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace benchpatient {

constexpr const char* kFolder = "D:\\T7\\PATIENTDATA";

struct Archive {
  std::string root;
  std::string file;
  HPatientArchives* archives = nullptr;
  explicit Archive(int32_t exams) {
    char name[] = "/tmp/patient-list-archive-XXXXXX";
    if (!mkdtemp(name)) return;
    root = name;
    std::filesystem::create_directories(root + "/D/T7/PATIENTDATA");
    HHostPath::SetRoot(root);
    InstallDatabaseHost();
    archives = new HPatientArchives(kFolder);
    if (!archives->Open(nullptr)) return;
    HHostPath::ToHost(archives->GetDatabasePath(), file);
    const std::string n = "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < " +
                          std::to_string(exams) + ") ";
    const std::string sql =
        "BEGIN IMMEDIATE;" + n +
        "INSERT INTO PatientBasicInfo (TAG_PatientIndex, TAG_PatientID, TAG_PatientsLastName, "
        "TAG_PatientsSex) SELECT k, printf('VET-%06d', k), printf('Animal%d', k % 977), k % 5 FROM n;" +
        n +
        "INSERT INTO PatientStudyInfo (TAG_PatientIndex, TAG_StudyIndex, TAG_StudyID, "
        "TAG_PatientsAgeValue, TAG_PatientsAgeUnit) SELECT k, k, printf('S%d', k), k % 12, 21003 FROM n;" +
        n +
        "INSERT INTO PatientSeriesInfo (TAG_PatientIndex, TAG_StudyIndex, TAG_SeriesIndex, TAG_SeriesID, "
        "TAG_SeriesDateTime, TAG_ImageNumber, TAG_ExamType) SELECT k, k, k, printf('E%d', k), "
        "1700000000000 + ((k * 7919) % " +
        std::to_string(exams) + ") * 60000, k % 9, k % 10 FROM n;COMMIT;";
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  ~Archive() {
    delete archives;
    if (!root.empty()) std::filesystem::remove_all(root);
  }
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;
};

// The statements the list runs: the whole listing in date order, and one
// exam's row by its series key.
struct Texts {
  std::string listing, row;
  int32_t keyParameter = 1;
  Texts() {
    HExamNodeData r;
    HObjectReader reader(PatientBrowserColumns(), kPatientBrowserColumnCount, &r);
    HSqlText base;
    base.BuildJoinSelectSql(reader, nullptr, nullptr);
    HDBPropertyExp tail(5);
    tail.AddOrderByDesc("TAG_SeriesDateTime");
    HQueryExpression all(1);
    HSqlText listingText;
    listingText.BuildFromText(base.GetText(), &all, &tail);
    listing = listingText.GetText();
    HQueryExpression one(1);
    one.AddAnd(MakeIntEqual("TAG_SeriesIndex", 0));
    HSqlText rowText;
    rowText.BuildFromText(base.GetText(), &one, nullptr);
    row = rowText.GetText();
    keyParameter = rowText.GetValueBase();
  }
};

// Every column of a row read as the layer reads it: numbers as numbers,
// texts copied out.
inline void ReadRow(sqlite3_stmt* s, std::vector<std::string>& texts, int64_t& sum) {
  const int columns = sqlite3_column_count(s);
  texts.resize(static_cast<size_t>(columns));
  for (int c = 0; c < columns; ++c) {
    if (sqlite3_column_type(s, c) == SQLITE_TEXT)
      texts[static_cast<size_t>(c)] = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
    else
      sum += sqlite3_column_int64(s, c);
  }
}

// The listing run on SQLite directly, every row read; the series keys (the
// statement's first column) in order.
inline std::vector<int32_t> ListDirectly(sqlite3* db, const Texts& texts, std::vector<std::string>& row, int64_t& sum) {
  std::vector<int32_t> keys;
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, texts.listing.c_str(), -1, &s, nullptr);
  while (sqlite3_step(s) == SQLITE_ROW) {
    ReadRow(s, row, sum);
    keys.push_back(sqlite3_column_int(s, 0));
  }
  sqlite3_finalize(s);
  return keys;
}

}  // namespace benchpatient
