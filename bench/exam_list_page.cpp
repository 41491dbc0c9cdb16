// The Patient List's first page over an archive of 50,000 exams: the exam
// list source's listing, newest first, and the rows of the first 50 exams,
// beside the same statements run on SQLite directly; the two alternated for
// their ratio. Goal: at most 3 times the SQL, as for the whole list.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "BenchRatio.h"
#include "PatientListArchive.h"

namespace {

using benchpatient::Archive;
using benchpatient::Texts;

constexpr int32_t kExams = 50000;
constexpr int32_t kPage = 50;

Archive& TheArchive() {
  static Archive archive(kExams);
  return archive;
}

bool PageThroughSource(Archive& a) {
  HExamListSource source(a.archives);
  const std::vector<int32_t> keys = source.QueryByDate(nullptr);
  int64_t sum = 0;
  for (int32_t i = 0; i < kPage && i < static_cast<int32_t>(keys.size()); ++i)
    sum += source.GetExam(keys[static_cast<size_t>(i)]).TAG_ImageNumber;
  benchmark::DoNotOptimize(sum);
  return keys.size() == static_cast<size_t>(kExams);
}

// The same listing and rows as statements on the archive's file.
bool PageDirectly(sqlite3* db, std::vector<std::string>& row) {
  static const Texts texts;
  int64_t sum = 0;
  const std::vector<int32_t> keys = benchpatient::ListDirectly(db, texts, row, sum);
  sqlite3_stmt* one = nullptr;
  sqlite3_prepare_v2(db, texts.row.c_str(), -1, &one, nullptr);
  int32_t read = 0;
  for (int32_t i = 0; i < kPage && i < static_cast<int32_t>(keys.size()); ++i) {
    sqlite3_reset(one);
    sqlite3_bind_int(one, texts.keyParameter, keys[static_cast<size_t>(i)]);
    if (sqlite3_step(one) == SQLITE_ROW && sqlite3_column_int(one, 0) == keys[static_cast<size_t>(i)]) {
      benchpatient::ReadRow(one, row, sum);
      ++read;
    }
  }
  sqlite3_finalize(one);
  benchmark::DoNotOptimize(sum);
  return keys.size() == static_cast<size_t>(kExams) && read == kPage;
}

void BM_FirstPageThroughTheListSource(benchmark::State& state) {
  Archive& a = TheArchive();
  if (!a.archives) {
    state.SkipWithError("no archive");
    return;
  }
  for (auto _ : state)
    if (!PageThroughSource(a)) state.SkipWithError("not every exam listed");
  state.SetItemsProcessed(state.iterations() * kExams);
}
BENCHMARK(BM_FirstPageThroughTheListSource)->Unit(benchmark::kMillisecond);

// The archive's file opened read-only; null, the benchmark skipped, when
// there is no archive.
sqlite3* OpenArchiveFile(Archive& a, benchmark::State& state) {
  if (!a.archives) {
    state.SkipWithError("no archive");
    return nullptr;
  }
  sqlite3* db = nullptr;
  sqlite3_open_v2(a.file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  return db;
}

void BM_FirstPageDirectly(benchmark::State& state) {  // reference
  sqlite3* db = OpenArchiveFile(TheArchive(), state);
  if (!db) return;
  // The series key is the statements' first column.
  std::vector<std::string> row;
  for (auto _ : state)
    if (!PageDirectly(db, row)) state.SkipWithError("not the same rows");
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kExams);
}
BENCHMARK(BM_FirstPageDirectly)->Unit(benchmark::kMillisecond);

void BM_FirstPageBesideTheSql(benchmark::State& state) {
  Archive& a = TheArchive();
  sqlite3* db = OpenArchiveFile(a, state);
  if (!db) return;
  std::vector<std::string> row;
  bool same = true;
  benchratio::Alternate(
      state, "first page through the list source", "the same statements in sqlite3",
      [&] { same = PageThroughSource(a) && same; }, [&] { same = PageDirectly(db, row) && same; });
  sqlite3_close(db);
  if (!same) state.SkipWithError("not the same rows");
}
BENCHMARK(BM_FirstPageBesideTheSql)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_RATIO_MAIN({"first page through the list source", "the same statements in sqlite3",
                  "first page of 50,000 exams beside its SQL", 3.0})
