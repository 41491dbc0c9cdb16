// The Patient List opened over archives of 10,000 and 100,000 exams: the
// list's manager fills its tree view with every exam, newest first, and the
// rows of the first page are read as the list draws them, beside the same
// listing run on SQLite directly in the same run. Goal: at most 3 times the
// SQL. Each archive is made once per run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "PatientListArchive.h"
#include "zivudid/application/patient/HExamListColumns.h"
#include "zivudid/component/patient/HPatientArchivesAccess.h"
#include "zivudid/component/patient/HPatientStudyListViewMng.h"
#include "zivudid/framework/widgets/HNewTreeView.h"

namespace {

using benchpatient::Archive;

constexpr double kGoal = 3.0;

Archive& TheArchive(int32_t exams) {
  // One archive at a time: each has the drive root to itself.
  static std::unique_ptr<Archive> archive;
  static int32_t made = 0;
  if (made != exams) {
    archive.reset();
    archive = std::make_unique<Archive>(exams);
    made = exams;
  }
  return *archive;
}

void FillCell(HStudyListColumn* cell, const HExamNodeData* record) { FillExamListCell(*cell, *record); }

std::string Name(const char* what, int64_t exams) { return std::string(what) + "/" + std::to_string(exams); }

// The list as the exam panel sets it up, filled, and its first page's
// cells read; the number of rows laid out.
int32_t OpenList(HPatientArchivesAccess& access) {
  HNewTreeView view(nullptr, 0x7A00, 0, 0, 1200, 500);
  HStudyListColumn cells[kExamListColumnCount];
  for (int32_t c = 0; c < kExamListColumnCount; ++c) cells[c] = StudyListColumns()[c];
  int32_t rows = 0;
  {
    HPatientStudyListViewMng manager(nullptr, &view, &FillCell, &access);
    manager.SetColumns(cells, kExamListColumnCount);
    HPatientExamModel* model = manager.GetModel();
    for (int32_t c = 0; c < kExamListColumnCount; ++c) model->SetHeaderData(c, 0, HVariant("h"), ROLE_DISPLAY);
    manager.SetFilter(nullptr, 0);
    rows = view.RowCount();
    const int32_t page = std::min(rows, view.GetHeight() / std::max<int32_t>(view.GetVLineStep(), 1) + 1);
    size_t chars = 0;
    for (int32_t r = 0; r < page; ++r)
      for (int32_t c = 0; c < kExamListColumnCount; ++c) {
        HVariant value;
        model->Data(view.IndexOfRow(r).Sibling(r, c), value, ROLE_DISPLAY);
        chars += std::strlen(value.ToString());
      }
    benchmark::DoNotOptimize(chars);
  }
  return rows;
}

void BM_OpenPatientList(benchmark::State& state) {
  const auto exams = static_cast<int32_t>(state.range(0));
  Archive& a = TheArchive(exams);
  if (!a.archives) {
    state.SkipWithError("no archive");
    return;
  }
  static const benchpatient::Texts texts;
  HPatientArchivesAccess access;
  access.Attach(a.archives);
  sqlite3* db = nullptr;
  sqlite3_open_v2(a.file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  std::vector<std::string> row;
  int32_t listed = 0;
  size_t direct = 0;
  const std::string ours = Name("list", exams), reference = Name("sqlite3", exams);
  benchratio::Alternate(
      state, ours.c_str(), reference.c_str(), [&] { listed = OpenList(access); },
      [&] {
        int64_t sum = 0;
        direct = benchpatient::ListDirectly(db, texts, row, sum).size();
        benchmark::DoNotOptimize(sum);
      });
  sqlite3_close(db);
  access.Release();
  if (listed != exams || direct != static_cast<size_t>(exams)) state.SkipWithError("not every exam listed");
}
BENCHMARK(BM_OpenPatientList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

void Report() {
  for (const int32_t exams : {10000, 100000}) {
    const std::string ours = Name("list", exams), reference = Name("sqlite3", exams);
    for (const std::string& name : {ours, reference}) {
      std::vector<double> v = benchratio::Samples()[name];
      if (v.empty()) continue;
      std::sort(v.begin(), v.end());
      std::printf("%-14s min %9.1f ms  median %9.1f ms  max %9.1f ms\n", name.c_str(), v.front() * 1e3,
                  benchratio::Median(name) * 1e3, v.back() * 1e3);
    }
    const double r = benchratio::Median(reference);
    if (r > 0)
      std::printf("%-14s %.2fx the same SQL run by sqlite3 (goal <= %.0fx)\n", ours.c_str(),
                  benchratio::Median(ours) / r, kGoal);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Report();
  return 0;
}
