// One result written through the exam database's write path (delete and
// insert of the row, the average kept, then a recalculation request to each
// dependant that a subscriber answers by reading the dependant's rows), with
// 1, 10 and 100 dependants, beside the bare statements the write needs at the
// least: one prepared DELETE and one prepared INSERT on the same table.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <vector>

#include "bench/BareMeasTable.h"
#include "src/kernel/HObject.h"
#include "zivudid/component/measure/HDBMeasManage.h"

namespace {

constexpr int32_t kItem = 7001;

HMeasResultRecord Record(float value) {
  HMeasResultRecord r;
  r.category = 2;
  r.dataId = kItem;
  r.resultNo = 0;
  r.store = true;
  HResultDataItem e;
  e.dataItemId = 0;
  e.unit = 3001;
  e.dataType = MEAS_TYPE_FLOAT;
  e.valid = 2;
  e.number = value;
  r.items.push_back(e);
  return r;
}

// Answers each request as a calculation controller starts to: it reads the
// dependant's rows.
class Answerer : public HObject {
 public:
  Answerer() { SubscribeMail(MEAS_MAIL_RECALC, ANY_SENDER); }
  ~Answerer() override { UnsubscribeMail(MEAS_MAIL_RECALC, ANY_SENDER); }
  void OnMail(HMessage& mail) override {
    if (mail.mailId != MEAS_MAIL_RECALC) return HObject::OnMail(mail);
    const auto* r = reinterpret_cast<const HMeasRecalcRequest*>(mail.data);
    std::vector<HMeasRowData> rows(1);
    rows[0].dataId = r->item;
    rows[0].qualifier = r->qualifier;
    r->strategy->ReadRows(rows);
    ++answered;
  }
  int64_t answered = 0;
};

void BM_WriteRowWithDependants(benchmark::State& state) {
  const int32_t dependants = static_cast<int32_t>(state.range(0));
  std::vector<int32_t> list;
  for (int32_t i = 0; i < dependants; ++i) list.push_back(8000 + i);
  SetMeasDependentsProvider([&](int32_t item, int32_t) { return item == kItem ? list : std::vector<int32_t>{}; });
  MeasPatientInfo info;
  HDBMeasManage db(info, nullptr, nullptr);
  Answerer answerer;
  float v = 1;
  for (auto _ : state) benchmark::DoNotOptimize(db.WriteRow(Record(v += 0.5f), true));
  state.counters["requests"] = benchmark::Counter(static_cast<double>(answerer.answered), benchmark::Counter::kAvgIterations);
  SetMeasDependentsProvider(nullptr);
}
BENCHMARK(BM_WriteRowWithDependants)->Arg(1)->Arg(10)->Arg(100);

// The reference: the same row replaced with two prepared statements, straight
// on SQLite, no average, no requests.
void BM_RawDeleteInsert(benchmark::State& state) {
  sqlite3* db = OpenBareMeasTable();
  sqlite3_stmt* del = nullptr;
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "DELETE FROM TempHistTable WHERE DataId=? AND DataItemId=0 AND Qualifier=? AND ResultNo=0;", -1,
                     &del, nullptr);
  sqlite3_prepare_v2(db,
                     "INSERT INTO TempHistTable (Category,Qualifier,DataId,DataItemId,ResultNo,Value,Unit,DataType,"
                     "Valid) VALUES (2,?,?,0,0,?,3001,0,2);",
                     -1, &ins, nullptr);
  double v = 1;
  for (auto _ : state) {
    sqlite3_bind_int(del, 1, kItem);
    sqlite3_bind_text(del, 2, "", -1, SQLITE_STATIC);
    sqlite3_step(del);
    sqlite3_reset(del);
    sqlite3_bind_text(ins, 1, "", -1, SQLITE_STATIC);
    sqlite3_bind_int(ins, 2, kItem);
    sqlite3_bind_double(ins, 3, v += 0.5);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(del);
  sqlite3_finalize(ins);
  sqlite3_close(db);
}
BENCHMARK(BM_RawDeleteInsert);

}  // namespace

BENCHMARK_MAIN();
