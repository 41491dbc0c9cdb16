#pragma once
// Every iteration's time of the benchmarks of one program, and after the run
// the ratio of the medians of each pair (ours over the reference measured in
// the same run). The medians keep a neighbour's burst on a shared machine out
// of the comparison, which the mean or the last iteration would not.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace benchratio {

inline std::map<std::string, std::vector<double>>& Samples() {
  static std::map<std::string, std::vector<double>> samples;
  return samples;
}

inline void Record(const std::string& name, double seconds) { Samples()[name].push_back(seconds); }

// 0 when nothing was recorded under the name.
inline double Median(const std::string& name) {
  auto it = Samples().find(name);
  if (it == Samples().end() || it->second.empty()) return 0;
  std::vector<double> v = it->second;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Times the rest of the scope and records it under the name.
class Scope {
 public:
  explicit Scope(const char* name) : m_name(name), m_start(std::chrono::steady_clock::now()) {}
  ~Scope() { Record(m_name, std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count()); }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  const char* m_name;
  std::chrono::steady_clock::time_point m_start;
};

// Runs ours and the reference one after the other in every iteration (which
// goes first alternates), each timed on its own, so that a neighbour's burst
// on a shared machine falls on both alike; `before` runs ahead of each of
// them, outside the time.
template <typename Ours, typename Reference, typename Before>
void AlternateAfter(benchmark::State& state, const char* ours, const char* reference, Ours&& runOurs,
                    Reference&& runReference, Before&& before) {
  bool oursFirst = true;
  for (auto _ : state) {
    if (oursFirst) {
      before();
      Scope t(ours);
      runOurs();
    }
    {
      before();
      Scope t(reference);
      runReference();
    }
    if (!oursFirst) {
      before();
      Scope t(ours);
      runOurs();
    }
    oursFirst = !oursFirst;
  }
}

template <typename Ours, typename Reference>
void Alternate(benchmark::State& state, const char* ours, const char* reference, Ours&& runOurs,
               Reference&& runReference) {
  AlternateAfter(state, ours, reference, runOurs, runReference, [] {});
}

// Alternate, each run doing its work the given number of times: for work
// too short for one run to be timed on its own.
template <typename Ours, typename Reference>
void AlternateRepeated(benchmark::State& state, int32_t times, const char* ours, const char* reference,
                       Ours&& runOurs, Reference&& runReference) {
  Alternate(
      state, ours, reference,
      [&] {
        for (int32_t i = 0; i < times; ++i) runOurs();
      },
      [&] {
        for (int32_t i = 0; i < times; ++i) runReference();
      });
}

// Pushes what the caches hold out (64 MB written over), so that the run
// after it meets its data as the program does between two frames, when the
// other threads' work has been through the caches.
inline void EmptyCaches() {
  static std::vector<uint8_t> other(64u << 20, 1);
  for (size_t i = 0; i < other.size(); i += 64) other[i] = static_cast<uint8_t>(other[i] + 1);
  benchmark::ClobberMemory();
}

// Alternate, with the caches emptied before each run.
template <typename Ours, typename Reference>
void AlternateCold(benchmark::State& state, const char* ours, const char* reference, Ours&& runOurs,
                   Reference&& runReference) {
  AlternateAfter(state, ours, reference, runOurs, runReference, [] { EmptyCaches(); });
}

struct Pair {
  const char* ours;
  const char* reference;
  const char* what;
  double goal;  // the ratio the pair must stay at or below; 0: no goal
};

// The ratio of each pair of runs that Alternate timed side by side (the
// i-th of ours beside the i-th of the reference); empty when the two were
// not recorded pair by pair.
inline std::vector<double> PairRatios(const std::string& ours, const std::string& reference) {
  const std::vector<double>& a = Samples()[ours];
  const std::vector<double>& b = Samples()[reference];
  std::vector<double> r;
  if (a.size() != b.size()) return r;
  for (size_t i = 0; i < a.size(); ++i)
    if (b[i] > 0) r.push_back(a[i] / b[i]);
  return r;
}

inline void PrintRatios(std::initializer_list<Pair> pairs) {
  std::printf("\nRatios of medians (ours / reference, same run):\n");
  for (const Pair& p : pairs) {
    double a = Median(p.ours), b = Median(p.reference);
    if (a <= 0 || b <= 0) {
      std::printf("  %-44s not measured\n", p.what);
      continue;
    }
    double r = a / b;
    std::printf("  %-44s %8.3f ms / %8.3f ms = %5.2f", p.what, a * 1e3, b * 1e3, r);
    if (p.goal > 0) std::printf("  (goal <= %.2f) %s", p.goal, r <= p.goal ? "met" : "MISSED");
    std::printf("\n");
    // Pair by pair, a neighbour's burst falls on both runs of a pair alike:
    // the spread of these ratios says how far one run's figure can be trusted.
    std::vector<double> each = PairRatios(p.ours, p.reference);
    if (each.size() < 3) continue;
    std::sort(each.begin(), each.end());
    const size_t n = each.size();
    const double mid = n % 2 ? each[n / 2] : (each[n / 2 - 1] + each[n / 2]) / 2;
    std::printf("  %-44s %zu pairs: ratio %.2f to %.2f, median %.2f", "", n, each.front(), each.back(), mid);
    if (p.goal > 0) {
      const auto within = std::count_if(each.begin(), each.end(), [&](double x) { return x <= p.goal; });
      std::printf(", %zu of %zu within the goal", static_cast<size_t>(within), n);
    }
    std::printf("\n");
  }
  std::fflush(stdout);
}

}  // namespace benchratio

// A main that runs the benchmarks and then prints the ratios of the pairs.
#define BENCH_RATIO_MAIN(...)                          \
  int main(int argc, char** argv) {                    \
    benchmark::Initialize(&argc, argv);                \
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
    benchmark::RunSpecifiedBenchmarks();               \
    benchmark::Shutdown();                             \
    benchratio::PrintRatios({__VA_ARGS__});            \
    return 0;                                          \
  }
