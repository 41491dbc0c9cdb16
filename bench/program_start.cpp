// Start of the program to its first live B frame on the screen, headless, as
// a user meets it: the time from starting the process to the line it prints
// once the first live picture was presented. Beside it, the reference: a
// program that only brings the display up and presents one frame, timed the
// same way to its line. The two take turns (which goes first alternates) and
// the medians are compared; shut-down is outside both timings. The processor
// time of each whole run (start, a short live period, shut-down) is counted
// too. The program runs on a copy of the build's drive tree in a folder of
// the benchmark's own, removed when it ends. With HALCYRA_BESIDE naming
// another build of the program (an earlier commit's, say), that one runs
// too, on a drive tree of its own, the three taking turns in a rotating
// order, and its medians are printed beside.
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
#include <memory>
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

std::string BesideProgram() {
  const char* other = std::getenv("HALCYRA_BESIDE");
  return other ? other : "";
}

void BM_StartToFirstLiveFrame(benchmark::State& state) {
  const std::string beside = BesideProgram();
  static DriveTreeCopy tree("/tmp/halcyra-start-bench-XXXXXX");
  static const std::unique_ptr<DriveTreeCopy> besideTree =
      beside.empty() ? nullptr : std::make_unique<DriveTreeCopy>("/tmp/halcyra-start-beside-XXXXXX");
  if (tree.dir.empty() || (besideTree && besideTree->dir.empty())) {
    state.SkipWithError("no copy of the drive tree");
    return;
  }
  const std::vector<std::string> headless = {"HALCYRA_DISPLAY=headless"};
  struct Runner {
    const char* name;
    std::vector<std::string> args;
    const char* marker;
    double cpu = 0;
  };
  std::vector<Runner> runners = {{"program", {HAL_HALCYRA, "--root", tree.dir + "/root"}, "first live frame presented"},
                                 {"present once", {HAL_PRESENT_ONCE}, "presented"}};
  if (besideTree) runners.push_back({"beside", {beside, "--root", besideTree->dir + "/root"}, "first live frame presented"});
  size_t first = 0;
  for (auto _ : state) {
    for (size_t turn = 0; turn < runners.size(); ++turn) {
      Runner& runner = runners[(first + turn) % runners.size()];
      const Run r = TimeToLine(runner.args, headless, runner.marker);
      if (r.toLine < 0) state.SkipWithError((std::string(runner.name) + " printed no line").c_str());
      benchratio::Record(runner.name, r.toLine);
      runner.cpu += r.cpu;
    }
    first = (first + 1) % runners.size();
  }
  const double n = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["program cpu s"] = runners[0].cpu / n;
  state.counters["reference cpu s"] = runners[1].cpu / n;
  if (besideTree) state.counters["beside cpu s"] = runners[2].cpu / n;
}
BENCHMARK(BM_StartToFirstLiveFrame)->Unit(benchmark::kMillisecond)->Iterations(11);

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
  if (!BesideProgram().empty()) {
    benchratio::PrintRatios({{"beside", "present once", "the program beside / start to one present", 0},
                             {"program", "beside", "this program / the program beside", 0}});
  }
  return 0;
}
