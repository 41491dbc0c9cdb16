// The OB report provider's measured values, one item's average a request,
// over an exam of 60 items (three repetitions and an average each), beside
// the least the same answers take straight on SQLite: one prepared SELECT
// on the same table and index, stepped once an item. The two alternate for
// their ratio.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/BareMeasTable.h"
#include "bench/BenchRatio.h"
#include "zivudid/application/report/HReportDataProvider.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/report/presets/HReportTemplate.h"

namespace {

constexpr int32_t kItems = 60;
constexpr int32_t kFirstItem = 7001;

// Stores three repetitions an item and no average, unlike the PreparedLookups constructor, which
// inserts its own row under ResultNo -1. Item 5 becomes dataId 7006 with the texts 5.25, 6.25 and
// 7.25.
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

// The OB provider over the exam, made once the exam is filled.
struct Provider {
  // The exam is stored before the page data is built from it. The provider is given the addresses
  // of t and of the source, which itself is given db, so it is declared after all three: members
  // are destroyed in reverse order and it goes first.
  Provider() {
    FillExam(db);
    source = std::make_unique<HDBInterface>(&db, -1);
    provider = std::make_unique<HOBReportDataProvider>(&t, BuildReportPageData(&t, source.get(), &db, 1),
                                                       source.get(), 1, 0);
  }
  void Averages() {
    for (int32_t i = 0; i < kItems; ++i) {
      // Written again for each item, so a request does not depend on what the call before left in
      // the reused vector.
      tags[0].key = "MEAS_AVER_VALUE";
      provider->GetTagData(kFirstItem + i, "", tags);
      benchmark::DoNotOptimize(tags[0].value);
    }
  }
  HDBMeasManage db{MeasPatientInfo{}, HDBMeasManage::kHistoryTable, nullptr};
  std::unique_ptr<HDBInterface> source;
  HReportTemplate t;
  std::unique_ptr<HOBReportDataProvider> provider;
  std::vector<HReportDataPair> tags = std::vector<HReportDataPair>(1);
};

void BM_ProviderAverageValues(benchmark::State& state) {
  Provider p;
  for (auto _ : state) p.Averages();
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ProviderAverageValues);

// The reference: the same rows, one prepared look-up an item for its average.
class PreparedLookups {
 public:
  PreparedLookups();
  // The statement goes before the connection, as sqlite3_close refuses with SQLITE_BUSY while a
  // prepared statement is still open.
  ~PreparedLookups() {
    sqlite3_finalize(sel);
    sqlite3_close(db);
  }
  // The raw handles have one owner; a copy would finalize and close them a second time.
  PreparedLookups(const PreparedLookups&) = delete;
  PreparedLookups& operator=(const PreparedLookups&) = delete;
  void Averages() {
    for (int32_t i = 0; i < kItems; ++i) {
      sqlite3_bind_int(sel, 1, kFirstItem + i);
      // The column's text belongs to SQLite and is valid only until the statement is stepped or
      // reset, so it is copied into value before the reset below. That reset also lets the next
      // item be bound.
      if (sqlite3_step(sel) == SQLITE_ROW) value = reinterpret_cast<const char*>(sqlite3_column_text(sel, 0));
      sqlite3_reset(sel);
      benchmark::DoNotOptimize(value);
    }
  }

 private:
  // Opened by this initialiser, before the constructor's body prepares its statements on it.
  sqlite3* db = OpenBareMeasTable();
  sqlite3_stmt* sel = nullptr;
  std::string value;
};

PreparedLookups::PreparedLookups() {
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO TempHistTable (DataId,DataItemId,Qualifier,ResultNo,Value,Unit,DataType) "
                     "VALUES (?,0,'',?,?,3001,0);", -1, &ins, nullptr);
  // Four rows an item, of which the SELECT below reads only ResultNo -1. Item 5 gets 4.25 there,
  // then 5.25, 6.25 and 7.25 for repetitions 0 to 2.
  for (int32_t i = 0; i < kItems; ++i)
    for (int32_t rep = -1; rep < 3; ++rep) {
      const std::string value = std::to_string(i + rep) + ".25";
      sqlite3_bind_int(ins, 1, kFirstItem + i);
      sqlite3_bind_int(ins, 2, rep);
      // SQLITE_TRANSIENT makes SQLite copy the text now; a reset keeps bindings, while this string
      // ends with each pass.
      sqlite3_bind_text(ins, 3, value.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
  sqlite3_finalize(ins);
  sqlite3_prepare_v2(db, "SELECT Value,Unit FROM TempHistTable WHERE DataId=? AND DataItemId=0 AND Qualifier='' AND "
                     "ResultNo=-1;", -1, &sel, nullptr);
}

void BM_PreparedSqliteLookups(benchmark::State& state) {
  PreparedLookups lookups;
  for (auto _ : state) lookups.Averages();
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_PreparedSqliteLookups);

void BM_ProviderBesideLookups(benchmark::State& state) {
  // Both sides are filled and prepared here, outside the lambdas, which hold the 60 requests
  // alone.
  Provider p;
  PreparedLookups lookups;
  benchratio::Alternate(
      state, "60 averages from the provider", "60 prepared look-ups", [&] { p.Averages(); },
      [&] { lookups.Averages(); });
}
BENCHMARK(BM_ProviderBesideLookups)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCH_RATIO_MAIN({"60 averages from the provider", "60 prepared look-ups", "report values beside prepared SELECTs", 0})
