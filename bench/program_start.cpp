// Start of the program to its first live B frame on the screen, headless, as
// a user meets it: the time from starting the process to the line it prints
// once the first live picture was presented. Beside it, the reference: a
// program that only brings the display up and presents one frame, timed the
// same way to its line. The two take turns (which goes first alternates) and
// the medians are compared; shut-down is outside both timings. The processor
// time of each whole run (start, a short live period, shut-down) is counted
// too. The program runs on a copy of the build's drive tree in a folder of
// the benchmark's own, removed when it ends.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "bench/DriveTreeCopy.h"
#include "tests/support/RunProgram.h"

namespace {

struct Run {
  double toLine = -1;  // seconds from the start to the line; -1: never printed
  double cpu = 0;      // processor time of the whole run, seconds
};

// Runs args with the extra environment until its standard output shows a
// line holding `marker`, then asks it to end (SIGTERM) and waits for it.
Run TimeToLine(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, const char* marker) {
  Run run;
  rusage before{}, after{};
  getrusage(RUSAGE_CHILDREN, &before);
  const auto start = std::chrono::steady_clock::now();
  RunProgram(args, "", extraEnv, false, [&](pid_t child, const std::string& out) {
    if (run.toLine >= 0 || out.find(marker) == std::string::npos) return;
    run.toLine = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    kill(child, SIGTERM);
  });
  getrusage(RUSAGE_CHILDREN, &after);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  run.cpu = seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_stime);
  return run;
}

void BM_StartToFirstLiveFrame(benchmark::State& state) {
  static DriveTreeCopy tree("/tmp/halcyra-start-bench-XXXXXX");
  if (tree.dir.empty()) {
    state.SkipWithError("no copy of the drive tree");
    return;
  }
  const std::vector<std::string> headless = {"HALCYRA_DISPLAY=headless"};
  const std::vector<std::string> program = {HAL_HALCYRA, "--root", tree.dir + "/root"};
  double programCpu = 0, referenceCpu = 0;
  bool programFirst = true;
  for (auto _ : state) {
    for (int turn = 0; turn < 2; ++turn) {
      if ((turn == 0) == programFirst) {
        const Run r = TimeToLine(program, headless, "first live frame presented");
        if (r.toLine < 0) state.SkipWithError("the program printed no first live frame");
        benchratio::Record("program", r.toLine);
        programCpu += r.cpu;
      } else {
        const Run r = TimeToLine({HAL_PRESENT_ONCE}, headless, "presented");
        if (r.toLine < 0) state.SkipWithError("the reference printed nothing");
        benchratio::Record("present once", r.toLine);
        referenceCpu += r.cpu;
      }
    }
    programFirst = !programFirst;
  }
  const double n = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["program cpu s"] = programCpu / n;
  state.counters["reference cpu s"] = referenceCpu / n;
}
BENCHMARK(BM_StartToFirstLiveFrame)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  benchratio::PrintRatios({{"program", "present once", "start to first live frame / start to one present", 0}});
  const double ms = benchratio::Median("program") * 1e3;
  constexpr double kGoalMs = 500;
  std::printf("  %-44s %8.3f ms  (goal <= %.0f ms) %s\n", "start to first live frame", ms, kGoalMs,
              ms > 0 && ms <= kGoalMs ? "met" : "MISSED");
  return 0;
}
