// 10,000 C-FIND study answers written into the query/retrieve store (level
// row, columns and attribute tree per answer, one transaction) beside the
// reference: the same rows inserted with two prepared statements straight
// on SQLite, with nothing parsed; the two alternated for their ratio.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALFactory.h"
#include "zivudid/component/dicom/dicomapp/src/qr/HDataSetParse.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmDict.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/patient/database/HDBSession.h"

namespace {

constexpr int kAnswers = 10000;

// What an archive answers per study: the columns the list shows and six
// further attributes for the tree.
const std::vector<std::unique_ptr<DcmDataset>>& Answers() {
  // Built by the lambda on the first call and never changed afterwards, so the raw pointers
  // AnswerStore takes from it stay valid until the program ends.
  static const std::vector<std::unique_ptr<DcmDataset>> answers = [] {
    // Both set-up calls come before the first dataset, and run once with it.
    MyDcmPALFactory::Install();
    DcmDict::Instance().Load(true);
    std::vector<std::unique_ptr<DcmDataset>> list;
    for (int i = 0; i < kAnswers; ++i) {
      auto ds = std::make_unique<DcmDataset>();
      // The number makes patient, accession and study unique. Answer 7 is VET-7, Dog7^Rex, F (7 is
      // odd), ACC7 and 1.2.826.0.1.99.7; dates, description and study ID are the same for all, so
      // the indexes on those columns hold one key 10,000 times.
      const std::string n = std::to_string(i);
      // (0008,0052) is the query/retrieve level and marks this as a study answer.
      ds->PutString(0x0008, 0x0052, "STUDY");
      ds->PutString(0x0010, 0x0020, ("VET-" + n).c_str());
      ds->PutString(0x0010, 0x0010, ("Dog" + n + "^Rex").c_str());
      ds->PutString(0x0010, 0x0040, i % 2 ? "F" : "M");
      ds->PutString(0x0008, 0x0020, "20240105");
      ds->PutString(0x0008, 0x0030, "101010");
      ds->PutString(0x0008, 0x0050, ("ACC" + n).c_str());
      ds->PutString(0x0020, 0x000D, ("1.2.826.0.1.99." + n).c_str());
      ds->PutString(0x0020, 0x0010, "S1");
      ds->PutString(0x0008, 0x1030, "Abdomen");
      ds->PutString(0x0010, 0x0030, "20200101");
      ds->PutString(0x0010, 0x1030, "42.5");
      ds->PutString(0x0008, 0x0090, "Vet^Anna");
      list.push_back(std::move(ds));
    }
    return list;
  }();
  return answers;
}

// The query/retrieve store in memory, taking the answers.
struct AnswerStore {
  // Both members are initialised before this body runs, so db is open here although it is declared
  // last. The list only borrows the datasets; Answers() owns them.
  AnswerStore() {
    for (const auto& a : Answers()) list.push_back(a.get());
    CreateQRTables(db);
  }
  // DoNotOptimize uses Parse's result, so the call cannot be dropped as unused.
  void Store() { benchmark::DoNotOptimize(HStudyDataSetParse(db).Parse(&list)); }
  std::vector<const DcmDataset*> list;
  // A :memory: database belongs to its own connection: each store starts empty and no disk time
  // enters the figures.
  HDBSession db{":memory:"};
};

void BM_StoreStudyAnswers(benchmark::State& state) {
  // Made before the loop, so building the answers and the tables is not timed.
  AnswerStore store;
  for (auto _ : state) store.Store();
  state.SetItemsProcessed(state.iterations() * kAnswers);
}
BENCHMARK(BM_StoreStudyAnswers)->Unit(benchmark::kMillisecond);

// The reference: one level row and six tree rows per answer, the values
// already at hand, in one transaction.
class BareInserts {
 public:
  BareInserts();
  // The statements go first, because sqlite3_close refuses to close a connection that still has
  // unfinalised ones.
  ~BareInserts() {
    sqlite3_finalize(row);
    sqlite3_finalize(node);
    sqlite3_close(db);
  }
  // The class owns raw SQLite handles; a copy would finalise and close them a second time.
  BareInserts(const BareInserts&) = delete;
  BareInserts& operator=(const BareInserts&) = delete;
  void Insert();

 private:
  sqlite3* db = nullptr;
  sqlite3_stmt* row = nullptr;
  sqlite3_stmt* node = nullptr;
};

// The tables must exist before the two statements are prepared, as SQLite resolves their names
// against the schema at that point.
BareInserts::BareInserts() {
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db,
               "CREATE TABLE QRTableName (TAG_PatientIndex INTEGER PRIMARY KEY,TAG_PatientID,TAG_PatientLastName,"
               "TAG_PatientFirstName,TAG_PatientsMiName,TAG_PatientsSex,TAG_Birth,TAG_Accession,TAG_ExamDate,"
               "TAG_ScheduledPerformingPhysicianName,TAG_ExamDescription,TAG_StudyID,TAG_ExamTime,TAG_RetrieveStatus,"
               "TAG_StudyInstanceUID);"
               "CREATE TABLE MultiQR (TAG_MultiQR_TreeID,TAG_MultiQR_UID,TAG_MultiQR_ParentUID,TAG_MultiQR_Tag,"
               "TAG_MultiQR_Value);"
               // The store's indexes, so that both sides keep the same ones.
               "CREATE INDEX a ON QRTableName(TAG_PatientID);"
               "CREATE INDEX b ON QRTableName(TAG_PatientLastName,TAG_PatientFirstName,TAG_PatientsMiName);"
               "CREATE INDEX c ON QRTableName(TAG_Accession); CREATE INDEX d ON QRTableName(TAG_StudyID);"
               "CREATE INDEX e ON QRTableName(TAG_ExamDate); CREATE INDEX f ON QRTableName(TAG_RetrieveStatus);"
               "CREATE INDEX g ON QRTableName(TAG_StudyInstanceUID); CREATE INDEX h ON QRTableName(TAG_PatientsSex);"
               "CREATE INDEX i ON QRTableName(TAG_Birth); CREATE INDEX j ON MultiQR(TAG_MultiQR_TreeID);",
               nullptr, nullptr, nullptr);
  // NULL for the INTEGER PRIMARY KEY makes SQLite assign the row number. The eleven parameters
  // follow the column order, with the middle name and physician fixed as empty and the retrieve
  // status as 0, so a change to the table's columns must be carried over here and to the binds in
  // Insert().
  sqlite3_prepare_v2(db, "INSERT INTO QRTableName VALUES (NULL,?1,?2,?3,'',?4,?5,?6,?7,'',?8,?9,?10,0,?11);", -1, &row,
                     nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO MultiQR VALUES (?1,0,0,?2,?3);", -1, &node, nullptr);
}

void BareInserts::Insert() {
  const char* const tree[] = {"20240105", "101010", "Abdomen", "20200101", "42.5", "Vet^Anna"};
  // Emptying the tables inside the same transaction keeps them from growing: each pass ends with
  // 10,000 level rows and 60,000 tree rows, however many passes went before.
  sqlite3_exec(db, "BEGIN; DELETE FROM QRTableName; DELETE FROM MultiQR;", nullptr, nullptr, nullptr);
  for (int i = 0; i < kAnswers; ++i) {
    const std::string n = std::to_string(i), id = "VET-" + n, last = "Dog" + n, acc = "ACC" + n,
                      uid = "1.2.826.0.1.99." + n;
    // SQLITE_TRANSIENT has SQLite copy the text, since these strings die at the end of each turn
    // while a binding outlives sqlite3_reset. The literals bound with SQLITE_STATIC last for the
    // whole program and need no copy.
    sqlite3_bind_text(row, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(row, 2, last.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(row, 3, "Rex", -1, SQLITE_STATIC);
    // The sex goes in as a number, 1 for odd answers and 0 for even ones.
    sqlite3_bind_int(row, 4, i % 2);
    sqlite3_bind_text(row, 5, "20200101", -1, SQLITE_STATIC);
    sqlite3_bind_text(row, 6, acc.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(row, 7, "20240105", -1, SQLITE_STATIC);
    sqlite3_bind_text(row, 8, "Abdomen", -1, SQLITE_STATIC);
    sqlite3_bind_text(row, 9, "S1", -1, SQLITE_STATIC);
    sqlite3_bind_text(row, 10, "101010", -1, SQLITE_STATIC);
    sqlite3_bind_text(row, 11, uid.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(row);
    // A statement must be reset before it can be bound and stepped again. The old bindings survive
    // that, but all eleven are replaced in the next turn.
    sqlite3_reset(row);
    // Read before the tree inserts, each of which changes the last row number. It is the level
    // row's TAG_PatientIndex and links the six tree rows to it.
    const sqlite3_int64 key = sqlite3_last_insert_rowid(db);
    for (int t = 0; t < 6; ++t) {
      sqlite3_bind_int64(node, 1, key);
      // Group and element share one integer, the group in the upper half: 0x00080020 is
      // (0008,0020). Adding t from 0 to 5 gives the six rows of a key different tags.
      sqlite3_bind_int64(node, 2, 0x00080020 + t);
      sqlite3_bind_text(node, 3, tree[t], -1, SQLITE_STATIC);
      sqlite3_step(node);
      sqlite3_reset(node);
    }
  }
  // One commit covers all 70,000 rows; without the BEGIN above, each insert would be a transaction
  // of its own.
  sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
}

void BM_BareSqliteInserts(benchmark::State& state) {
  BareInserts bare;
  for (auto _ : state) bare.Insert();
  state.SetItemsProcessed(state.iterations() * kAnswers);
}
BENCHMARK(BM_BareSqliteInserts)->Unit(benchmark::kMillisecond);

// The two sides work in separate in-memory databases, so neither sees the other's rows or locks.
void BM_StoreBesideBareInserts(benchmark::State& state) {
  AnswerStore store;
  BareInserts bare;
  benchratio::Alternate(
      state, "10,000 answers stored", "the same rows inserted bare", [&] { store.Store(); }, [&] { bare.Insert(); });
}
BENCHMARK(BM_StoreBesideBareInserts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_RATIO_MAIN({"10,000 answers stored", "the same rows inserted bare", "C-FIND answers beside bare inserts", 0})
