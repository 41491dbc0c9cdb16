// The OB report provider's measured values, one item's average a request,
// over an exam of 60 items (three repetitions and an average each), beside
// the least the same answers take straight on SQLite: one prepared SELECT
// on the same table and index, stepped once an item.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/BareMeasTable.h"
#include "zivudid/application/report/HReportDataProvider.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/report/presets/HReportTemplate.h"

namespace {

constexpr int32_t kItems = 60;
constexpr int32_t kFirstItem = 7001;

void FillExam(HDBMeasManage& db) {
  for (int32_t i = 0; i < kItems; ++i)
    for (int32_t rep = 0; rep < 3; ++rep) {
      HMeasValueRecord v;
      v.dataId = kFirstItem + i;
      v.measId = 100 + i;
      v.resultNo = rep;
      v.unit = 3001;
      v.value = std::to_string(i + rep) + ".25";
      db.StoreRecord(v);
    }
}

void BM_ProviderAverageValues(benchmark::State& state) {
  HDBMeasManage db(MeasPatientInfo{}, HDBMeasManage::kHistoryTable, nullptr);
  FillExam(db);
  HDBInterface source(&db, -1);
  HReportTemplate t;
  HOBReportDataProvider provider(&t, BuildReportPageData(&t, &source, &db, 1), &source, 1, 0);
  std::vector<HReportDataPair> tags(1);
  for (auto _ : state)
    for (int32_t i = 0; i < kItems; ++i) {
      tags[0].key = "MEAS_AVER_VALUE";
      provider.GetTagData(kFirstItem + i, "", tags);
      benchmark::DoNotOptimize(tags[0].value);
    }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ProviderAverageValues);

// The reference: the same rows, one prepared look-up an item for its average.
void BM_PreparedSqliteLookups(benchmark::State& state) {
  sqlite3* db = OpenBareMeasTable();
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO TempHistTable (DataId,DataItemId,Qualifier,ResultNo,Value,Unit,DataType) "
                     "VALUES (?,0,'',?,?,3001,0);", -1, &ins, nullptr);
  for (int32_t i = 0; i < kItems; ++i)
    for (int32_t rep = -1; rep < 3; ++rep) {
      const std::string value = std::to_string(i + rep) + ".25";
      sqlite3_bind_int(ins, 1, kFirstItem + i);
      sqlite3_bind_int(ins, 2, rep);
      sqlite3_bind_text(ins, 3, value.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
  sqlite3_finalize(ins);
  sqlite3_stmt* sel = nullptr;
  sqlite3_prepare_v2(db, "SELECT Value,Unit FROM TempHistTable WHERE DataId=? AND DataItemId=0 AND Qualifier='' AND "
                     "ResultNo=-1;", -1, &sel, nullptr);
  std::string value;
  for (auto _ : state)
    for (int32_t i = 0; i < kItems; ++i) {
      sqlite3_bind_int(sel, 1, kFirstItem + i);
      if (sqlite3_step(sel) == SQLITE_ROW) value = reinterpret_cast<const char*>(sqlite3_column_text(sel, 0));
      sqlite3_reset(sel);
      benchmark::DoNotOptimize(value);
    }
  state.SetItemsProcessed(state.iterations() * kItems);
  sqlite3_finalize(sel);
  sqlite3_close(db);
}
BENCHMARK(BM_PreparedSqliteLookups);

}  // namespace

BENCHMARK_MAIN();
