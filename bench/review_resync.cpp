// The review's re-sync after a save: which of an exam's files the strip
// does not show yet, for an exam of 5,000 files of which the strip shows
// all but the last, beside the plain hash-set difference of the two name
// lists; the two alternated for their ratio.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "bench/BenchRatio.h"
#include "zivudid/application/patient/HImgReviewDialog.h"

namespace {

constexpr int32_t kFiles = 5000;

struct Exam {
  std::vector<std::string> paths, names, shown;
  Exam() {
    for (int32_t i = 0; i < kFiles; ++i) {
      names.push_back("IMG" + std::to_string(100000 + i) + ".SFR");
      paths.push_back("D:\\T7\\PATIENTDATA\\REX0001\\20260301091500\\US20260301091500\\" + names.back());
    }
    shown.assign(names.begin(), names.end() - 1);
  }
};

const Exam& TheExam() {
  static const Exam exam;
  return exam;
}

bool FoundByReview(const Exam& exam) {
  const int32_t missing = FirstUnshownFile(exam.paths, exam.shown);
  benchmark::DoNotOptimize(missing);
  return missing == kFiles - 1;
}

// The reference: the names (already cut from their paths) not in the set
// of shown names.
bool FoundByHashSet(const Exam& exam) {
  const std::unordered_set<std::string> shown(exam.shown.begin(), exam.shown.end());
  std::vector<const std::string*> missing;
  for (const std::string& name : exam.names)
    if (shown.count(name) == 0) missing.push_back(&name);
  benchmark::DoNotOptimize(missing.data());
  return missing.size() == 1;
}

void BM_FirstUnshownFile(benchmark::State& state) {
  const Exam& exam = TheExam();
  for (auto _ : state)
    if (!FoundByReview(exam)) state.SkipWithError("the new file was not found");
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_FirstUnshownFile);

void BM_HashSetDifference(benchmark::State& state) {
  const Exam& exam = TheExam();
  for (auto _ : state)
    if (!FoundByHashSet(exam)) state.SkipWithError("the new file was not found");
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_HashSetDifference);

void BM_UnshownBesideHashSet(benchmark::State& state) {
  const Exam& exam = TheExam();
  bool found = true;
  benchratio::Alternate(
      state, "first unshown file", "hash-set difference", [&] { found = FoundByReview(exam) && found; },
      [&] { found = FoundByHashSet(exam) && found; });
  if (!found) state.SkipWithError("the new file was not found");
}
BENCHMARK(BM_UnshownBesideHashSet)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCH_RATIO_MAIN({"first unshown file", "hash-set difference", "review re-sync of 5,000 beside a hash set", 0})
