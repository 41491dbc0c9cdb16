// The Patient List's first page over an archive of 50,000 exams: the exam
// list source's listing, newest first, and the rows of the first 50 exams,
// beside the same statements run on SQLite directly.
#include <benchmark/benchmark.h>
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

namespace {

constexpr int32_t kExams = 50000;
constexpr int32_t kPage = 50;
constexpr const char* kFolder = "D:\\T7\\PATIENTDATA";

// An archive of the program's own layout in a drive tree of its own, its
// exams written with SQLite in one transaction.
struct Archive {
  std::string root;
  std::string file;
  HPatientArchives* archives = nullptr;
  Archive() {
    char name[] = "/tmp/exam-list-page-XXXXXX";
    if (!mkdtemp(name)) return;
    root = name;
    std::filesystem::create_directories(root + "/D/T7/PATIENTDATA");
    HHostPath::SetRoot(root);
    InstallDatabaseHost();
    archives = new HPatientArchives(kFolder);
    if (!archives->Open(nullptr)) return;
    HHostPath::ToHost(archives->GetDatabasePath(), file);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db,
                 "BEGIN IMMEDIATE;"
                 "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 50000) "
                 "INSERT INTO PatientBasicInfo (TAG_PatientIndex, TAG_PatientID, TAG_PatientsLastName, "
                 "TAG_PatientsSex) SELECT k, printf('VET-%06d', k), printf('Animal%d', k % 977), k % 5 FROM n;"
                 "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 50000) "
                 "INSERT INTO PatientStudyInfo (TAG_PatientIndex, TAG_StudyIndex, TAG_StudyID, "
                 "TAG_PatientsAgeValue, TAG_PatientsAgeUnit) SELECT k, k, printf('S%d', k), k % 12, 21003 FROM n;"
                 "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 50000) "
                 "INSERT INTO PatientSeriesInfo (TAG_PatientIndex, TAG_StudyIndex, TAG_SeriesIndex, TAG_SeriesID, "
                 "TAG_SeriesDateTime, TAG_ImageNumber, TAG_ExamType) SELECT k, k, k, printf('E%d', k), "
                 "1700000000000 + ((k * 7919) % 50000) * 60000, k % 9, k % 10 FROM n;"
                 "COMMIT;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  ~Archive() {
    delete archives;
    if (!root.empty()) std::filesystem::remove_all(root);
  }
};

Archive& TheArchive() {
  static Archive archive;
  return archive;
}

// The statements the source runs: the whole listing in date order, and
// one exam's row by its series key.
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

void BM_FirstPageThroughTheListSource(benchmark::State& state) {
  Archive& a = TheArchive();
  if (!a.archives) {
    state.SkipWithError("no archive");
    return;
  }
  for (auto _ : state) {
    HExamListSource source(a.archives);
    const std::vector<int32_t> keys = source.QueryByDate(nullptr);
    int64_t sum = 0;
    for (int32_t i = 0; i < kPage && i < static_cast<int32_t>(keys.size()); ++i)
      sum += source.GetExam(keys[static_cast<size_t>(i)]).TAG_ImageNumber;
    benchmark::DoNotOptimize(sum);
    if (keys.size() != static_cast<size_t>(kExams)) state.SkipWithError("not every exam listed");
  }
  state.SetItemsProcessed(state.iterations() * kExams);
}
BENCHMARK(BM_FirstPageThroughTheListSource)->Unit(benchmark::kMillisecond);

// Every column of a row read as the layer reads it: numbers as numbers,
// texts copied out.
void ReadRow(sqlite3_stmt* s, std::vector<std::string>& texts, int64_t& sum) {
  const int columns = sqlite3_column_count(s);
  texts.resize(static_cast<size_t>(columns));
  for (int c = 0; c < columns; ++c) {
    if (sqlite3_column_type(s, c) == SQLITE_TEXT)
      texts[static_cast<size_t>(c)] = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
    else
      sum += sqlite3_column_int64(s, c);
  }
}

void BM_FirstPageDirectly(benchmark::State& state) {  // reference
  Archive& a = TheArchive();
  if (!a.archives) {
    state.SkipWithError("no archive");
    return;
  }
  static const Texts texts;
  sqlite3* db = nullptr;
  sqlite3_open_v2(a.file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  // The series key is the statements' first column.
  std::vector<std::string> row;
  for (auto _ : state) {
    std::vector<int32_t> keys;
    int64_t sum = 0;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, texts.listing.c_str(), -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
      ReadRow(s, row, sum);
      keys.push_back(sqlite3_column_int(s, 0));
    }
    sqlite3_finalize(s);
    sqlite3_stmt* one = nullptr;
    sqlite3_prepare_v2(db, texts.row.c_str(), -1, &one, nullptr);
    int32_t read = 0;
    for (int32_t i = 0; i < kPage && i < static_cast<int32_t>(keys.size()); ++i) {
      sqlite3_reset(one);
      sqlite3_bind_int(one, texts.keyParameter, keys[static_cast<size_t>(i)]);
      if (sqlite3_step(one) == SQLITE_ROW && sqlite3_column_int(one, 0) == keys[static_cast<size_t>(i)]) {
        ReadRow(one, row, sum);
        ++read;
      }
    }
    sqlite3_finalize(one);
    benchmark::DoNotOptimize(sum);
    if (keys.size() != static_cast<size_t>(kExams) || read != kPage) state.SkipWithError("not the same rows");
  }
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kExams);
}
BENCHMARK(BM_FirstPageDirectly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
