// 100,000 patient rows inserted and read back through the database layer
// (session, persist object, cached statements) beside the same statements
// run on SQLite directly; each pair alternates for its ratio.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

#include "bench/BenchRatio.h"
#include "zivudid/component/patient/database/HDBSession.h"
#include "zivudid/component/patient/database/HPatientTables.h"

namespace {

constexpr int32_t kRows = 100000;

void Fill(HPatientBasicRecord& r, int32_t i) {
  r.TAG_PatientID = "ID" + std::to_string(i);
  r.TAG_PatientPath = "P" + std::to_string(i);
  r.TAG_PatientsLastName = "Last" + std::to_string(i % 977);
  r.TAG_PatientsFirstName = "First";
  r.TAG_PatientsSex = i % 5;
  r.TAG_Birth = 2010 * 65536 + 1 * 256 + 1 + i % 28;
  r.TAG_AnimalSpecies = i % 6;
}

// The statements the layer builds for the patient record.
struct Texts {
  std::string create, insert, select;
  Texts() {
    HPatientBasicRecord r;
    HPersistObject object(PatientBasicInfoColumns(), kPatientBasicInfoColumnCount, &r);
    create = HSqlText(&PatientBasicInfo).BuildCreateTableSql(false, nullptr);
    insert = HSqlText(PatientBasicInfo.name).BuildInsertSql(object);
    HQueryExpression all(1);
    select = HSqlText(PatientBasicInfo.name).BuildSelectObjectSql(object, &all, nullptr);
  }
};

const Texts& Statements() {
  static const Texts texts;
  return texts;
}

void InsertThroughLayer(HDBSession& db) {
  db.CreateTable(PatientBasicInfo, false, nullptr, false, false);
  HPatientBasicRecord r;
  HPersistObject object(PatientBasicInfoColumns(), kPatientBasicInfoColumnCount, &r);
  object.SetStatementSlots(&PatientBasicKind().insertId, &PatientBasicKind().updateId);
  db.BeginTransaction();
  for (int32_t i = 0; i < kRows; ++i) {
    Fill(r, i);
    object.SetRowId(0);
    db.SaveObject(&object);
  }
  db.Commit();
}

void InsertDirectly(sqlite3* db) {
  sqlite3_exec(db, Statements().create.c_str(), nullptr, nullptr, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, Statements().insert.c_str(), -1, &s, nullptr);
  sqlite3_exec(db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
  HPatientBasicRecord r;
  for (int32_t i = 0; i < kRows; ++i) {
    Fill(r, i);
    sqlite3_reset(s);
    sqlite3_bind_text(s, 2, r.TAG_PatientID.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 3, r.TAG_PatientPath.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 4, r.TAG_PatientsLastName.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 5, r.TAG_PatientsFirstName.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 6, r.TAG_PatientsMiName.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 7, r.TAG_PatientsSex);
    sqlite3_bind_int(s, 8, r.TAG_Birth);
    sqlite3_bind_text(s, 9, r.TAG_OtherPatientID.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 10, r.TAG_PatientComment.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 11, r.TAG_PatientEthnicGroup.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 12, r.TAG_AnimalNumber.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 13, r.TAG_AnimalSpecies);
    sqlite3_bind_text(s, 14, r.TAG_AnimalHost.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(s);
  }
  sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_finalize(s);
}

void InsertIntoNewLayer() {
  HDBSession db(":memory:");
  InsertThroughLayer(db);
}

void InsertIntoNewDatabase() {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  InsertDirectly(db);
  sqlite3_close(db);
}

void BM_InsertPatientsThroughLayer(benchmark::State& state) {
  for (auto _ : state) InsertIntoNewLayer();
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_InsertPatientsThroughLayer)->Unit(benchmark::kMillisecond);

void BM_InsertPatientsDirectly(benchmark::State& state) {  // reference
  for (auto _ : state) InsertIntoNewDatabase();
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_InsertPatientsDirectly)->Unit(benchmark::kMillisecond);

// Every row read back through the layer into one record.
struct LayerQuery {
  LayerQuery() {
    InsertThroughLayer(db);
    object.SetCachedSelect(&PatientBasicKind().select);
  }
  void Run() {
    int64_t sum = 0;
    HQueryExpression all(1);
    for (bool more = db.Query(&all, &object); more; more = db.Query(nullptr, &object))
      sum += r.TAG_PatientIndex + static_cast<int64_t>(r.TAG_PatientID.size());
    benchmark::DoNotOptimize(sum);
  }
  HDBSession db{":memory:"};
  HPatientBasicRecord r;
  HPersistObject object{PatientBasicInfoColumns(), kPatientBasicInfoColumnCount, &r};
};

void BM_QueryPatientsThroughLayer(benchmark::State& state) {
  LayerQuery query;
  for (auto _ : state) query.Run();
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_QueryPatientsThroughLayer)->Unit(benchmark::kMillisecond);

void QueryDirectly(sqlite3* db, HPatientBasicRecord& r) {
  int64_t sum = 0;
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, Statements().select.c_str(), -1, &s, nullptr);
  while (sqlite3_step(s) == SQLITE_ROW) {
    // The same copies into the record that the layer makes.
    r.TAG_PatientIndex = sqlite3_column_int(s, 0);
    r.TAG_PatientID = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    r.TAG_PatientPath = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
    r.TAG_PatientsLastName = reinterpret_cast<const char*>(sqlite3_column_text(s, 3));
    r.TAG_PatientsFirstName = reinterpret_cast<const char*>(sqlite3_column_text(s, 4));
    r.TAG_PatientsMiName = reinterpret_cast<const char*>(sqlite3_column_text(s, 5));
    r.TAG_PatientsSex = sqlite3_column_int(s, 6);
    r.TAG_Birth = sqlite3_column_int(s, 7);
    r.TAG_OtherPatientID = reinterpret_cast<const char*>(sqlite3_column_text(s, 8));
    r.TAG_PatientComment = reinterpret_cast<const char*>(sqlite3_column_text(s, 9));
    r.TAG_PatientEthnicGroup = reinterpret_cast<const char*>(sqlite3_column_text(s, 10));
    r.TAG_AnimalNumber = reinterpret_cast<const char*>(sqlite3_column_text(s, 11));
    r.TAG_AnimalSpecies = sqlite3_column_int(s, 12);
    r.TAG_AnimalHost = reinterpret_cast<const char*>(sqlite3_column_text(s, 13));
    sum += r.TAG_PatientIndex + static_cast<int64_t>(r.TAG_PatientID.size());
  }
  sqlite3_finalize(s);
  benchmark::DoNotOptimize(sum);
}

void BM_QueryPatientsDirectly(benchmark::State& state) {  // reference
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  InsertDirectly(db);
  HPatientBasicRecord r;
  for (auto _ : state) QueryDirectly(db, r);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_QueryPatientsDirectly)->Unit(benchmark::kMillisecond);

void BM_InsertBesideDirectly(benchmark::State& state) {
  benchratio::Alternate(
      state, "100,000 inserts through the layer", "the same inserts directly", [] { InsertIntoNewLayer(); },
      [] { InsertIntoNewDatabase(); });
}
BENCHMARK(BM_InsertBesideDirectly)->Unit(benchmark::kMillisecond);

void BM_QueryBesideDirectly(benchmark::State& state) {
  LayerQuery query;
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  InsertDirectly(db);
  HPatientBasicRecord r;
  benchratio::Alternate(
      state, "100,000 rows read through the layer", "the same rows read directly", [&] { query.Run(); },
      [&] { QueryDirectly(db, r); });
  sqlite3_close(db);
}
BENCHMARK(BM_QueryBesideDirectly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_RATIO_MAIN({"100,000 inserts through the layer", "the same inserts directly", "patient inserts beside SQLite", 0},
                 {"100,000 rows read through the layer", "the same rows read directly", "patient query beside SQLite", 0})
