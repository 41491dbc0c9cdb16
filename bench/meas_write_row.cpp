// One result written through the exam database's write path (delete and
// insert of the row, the average kept, then a recalculation request to each
// dependant that a subscriber answers by reading the dependant's rows), with
// 1, 10 and 100 dependants, beside the bare statements the write needs at the
// least: one prepared DELETE and one prepared INSERT on the same table. With
// 10 dependants the write and the statements alternate for their ratio.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <vector>

#include "bench/BareMeasTable.h"
#include "bench/BenchRatio.h"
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

// The exam database with the given number of dependants of the item, and a
// subscriber answering their requests.
struct WritePath {
  explicit WritePath(int32_t dependants) {
    for (int32_t i = 0; i < dependants; ++i) list.push_back(8000 + i);
    SetMeasDependentsProvider([this](int32_t item, int32_t) { return item == kItem ? list : std::vector<int32_t>{}; });
  }
  ~WritePath() { SetMeasDependentsProvider(nullptr); }
  WritePath(const WritePath&) = delete;
  WritePath& operator=(const WritePath&) = delete;
  void Write() { benchmark::DoNotOptimize(db.WriteRow(Record(v += 0.5f), true)); }
  std::vector<int32_t> list;
  MeasPatientInfo info;
  HDBMeasManage db{info, nullptr, nullptr};
  Answerer answerer;
  float v = 1;
};

void BM_WriteRowWithDependants(benchmark::State& state) {
  WritePath path(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) path.Write();
  state.counters["requests"] =
      benchmark::Counter(static_cast<double>(path.answerer.answered), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WriteRowWithDependants)->Arg(1)->Arg(10)->Arg(100);

// The reference: the same row replaced with two prepared statements, straight
// on SQLite, no average, no requests.
class RawStatements {
 public:
  RawStatements() : m_db(OpenBareMeasTable()) {
    sqlite3_prepare_v2(m_db, "DELETE FROM TempHistTable WHERE DataId=? AND DataItemId=0 AND Qualifier=? AND ResultNo=0;",
                       -1, &m_del, nullptr);
    sqlite3_prepare_v2(m_db,
                       "INSERT INTO TempHistTable (Category,Qualifier,DataId,DataItemId,ResultNo,Value,Unit,DataType,"
                       "Valid) VALUES (2,?,?,0,0,?,3001,0,2);",
                       -1, &m_ins, nullptr);
  }
  ~RawStatements() {
    sqlite3_finalize(m_del);
    sqlite3_finalize(m_ins);
    sqlite3_close(m_db);
  }
  RawStatements(const RawStatements&) = delete;
  RawStatements& operator=(const RawStatements&) = delete;
  void Write() {
    sqlite3_bind_int(m_del, 1, kItem);
    sqlite3_bind_text(m_del, 2, "", -1, SQLITE_STATIC);
    sqlite3_step(m_del);
    sqlite3_reset(m_del);
    sqlite3_bind_text(m_ins, 1, "", -1, SQLITE_STATIC);
    sqlite3_bind_int(m_ins, 2, kItem);
    sqlite3_bind_double(m_ins, 3, m_v += 0.5);
    sqlite3_step(m_ins);
    sqlite3_reset(m_ins);
  }

 private:
  sqlite3* m_db;
  sqlite3_stmt* m_del = nullptr;
  sqlite3_stmt* m_ins = nullptr;
  double m_v = 1;
};

void BM_RawDeleteInsert(benchmark::State& state) {
  RawStatements raw;
  for (auto _ : state) raw.Write();
}
BENCHMARK(BM_RawDeleteInsert);

void BM_WriteRowBesideRawStatements(benchmark::State& state) {
  WritePath path(10);
  RawStatements raw;
  benchratio::Alternate(state, "row write, 10 dependants", "DELETE + INSERT", [&] { path.Write(); }, [&] { raw.Write(); });
}
BENCHMARK(BM_WriteRowBesideRawStatements)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCH_RATIO_MAIN({"row write, 10 dependants", "DELETE + INSERT", "result row write beside two statements", 0})
