// The live program's share of one processor core while it scans, per mode:
// live B headless, and B, colour, B&M and PW in a window of an X server the
// benchmark starts (Xvfb), where the mode keys are pressed as a user would
// (xdotool). Beside them, the reference: a program that brings the same
// display up and presents one new picture per frame period, measured the
// same way. The share is read from /proc (the process's user and system
// time over a few seconds of wall time), after the program has settled in
// its mode. Each program runs on a copy of the build's drive tree in a
// folder of the benchmark's own, removed when it ends.
// With HALCYRA_BESIDE naming another build of the program (an earlier
// commit's, say), each mode runs that one too, the two alternating which
// goes first, and the medians are printed side by side.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchRatio.h"
#include "bench/DriveTreeCopy.h"
#include "tests/support/TiedChild.h"
#include "tests/support/XvfbServer.h"

namespace {

using std::chrono::milliseconds;

// Processor seconds (user and system) the process has used; -1 once it has gone.
double ProcessSeconds(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(f, text)) return -1;
  // The name in parentheses may hold spaces: the fields after it count from
  // its closing parenthesis (utime and stime are the 12th and 13th there).
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 1; i <= 13 && rest >> field; ++i) {
    if (i == 12) utime = std::strtoull(field.c_str(), nullptr, 10);
    if (i == 13) stime = std::strtoull(field.c_str(), nullptr, 10);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The share of a core the process takes over the window, in percent.
double Share(pid_t pid, milliseconds window) {
  const double before = ProcessSeconds(pid);
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(window);
  const double after = ProcessSeconds(pid);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (before < 0 || after < 0) return -1;
  return 100.0 * (after - before) / wall;
}

DriveTreeCopy& Tree() {
  static DriveTreeCopy tree("/tmp/halcyra-share-bench-XXXXXX");
  return tree;
}

XvfbServer& Server() {
  static XvfbServer server;
  return server;
}

constexpr milliseconds kStart{4000};   // to the first live picture, loaded machine
constexpr milliseconds kSettle{2500};  // after a mode key
constexpr milliseconds kWindow{5000};  // the measured stretch

// The program given beside this build's, or empty.
std::string Beside() {
  const char* other = std::getenv("HALCYRA_BESIDE");
  return other ? other : "";
}

std::string BesideName(const std::string& name) { return name + " beside"; }

// Starts `args` with the display chosen, presses the keys (window only),
// and records the share of a core under `name`, once per iteration; with
// `beside` (args[0] swapped for it), that program as well under
// BesideName(name), the two in turns.
void Measure(benchmark::State& state, const char* name, const std::vector<std::string>& args, bool window,
             const std::vector<std::string>& keys, bool beside = false) {
  if (Tree().dir.empty()) {
    state.SkipWithError("no copy of the drive tree");
    return;
  }
  if (window && (Server().Display().empty() || std::system("command -v xdotool >/dev/null 2>&1") != 0)) {
    state.SkipWithError("no X server or no xdotool (packages xvfb, xdotool)");
    return;
  }
  setenv("HALCYRA_DISPLAY", window ? "sdl" : "headless", 1);
  if (window) setenv("DISPLAY", Server().Display().c_str(), 1);
  const auto once = [&](const std::vector<std::string>& program) {
    const pid_t pid = SpawnTied(program, true);
    if (pid <= 0) return -2.0;
    std::this_thread::sleep_for(kStart);
    for (const std::string& key : keys) {
      RunTied({"xdotool", "search", "--sync", "--name", "^Zivudid$", "windowfocus", "--sync"}, true);
      RunTied({"xdotool", "key", "--clearmodifiers", key}, true);
      std::this_thread::sleep_for(kSettle);
    }
    const double share = Share(pid, kWindow);
    StopChild(pid);
    return share;
  };
  std::vector<std::string> other = args;
  const bool twice = beside && !Beside().empty();
  if (twice) other[0] = Beside();
  double sum = 0;
  bool thisFirst = true;
  for (auto _ : state) {
    double share = 0, otherShare = 0;
    if (thisFirst) share = once(args);
    if (twice) otherShare = once(other);
    if (!thisFirst) share = once(args);
    thisFirst = !thisFirst;
    if (share == -2.0 || otherShare == -2.0) {
      state.SkipWithError("the program did not start");
      break;
    }
    if (share < 0 || otherShare < 0) {
      state.SkipWithError("the program ended before it was measured");
      break;
    }
    benchratio::Record(name, share);
    if (twice) benchratio::Record(BesideName(name), otherShare);
    sum += share;
  }
  state.counters["% of a core"] = sum / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}

std::vector<std::string> Program() { return {HAL_HALCYRA, "--root", Tree().dir + "/root"}; }

void BM_ReferenceHeadless(benchmark::State& s) { Measure(s, "reference headless", {HAL_PRESENT_PERIODIC}, false, {}); }
void BM_LiveBHeadless(benchmark::State& s) { Measure(s, "B headless", Program(), false, {}, true); }
void BM_ReferenceWindow(benchmark::State& s) { Measure(s, "reference window", {HAL_PRESENT_PERIODIC}, true, {}); }
void BM_LiveBWindow(benchmark::State& s) { Measure(s, "B window", Program(), true, {}, true); }
// The panel's colour, M and PW keys on the host keyboard.
void BM_LiveColourWindow(benchmark::State& s) { Measure(s, "colour window", Program(), true, {"F3"}, true); }
void BM_LiveMWindow(benchmark::State& s) { Measure(s, "B&M window", Program(), true, {"F2"}, true); }
void BM_LivePwWindow(benchmark::State& s) { Measure(s, "PW window", Program(), true, {"F5"}, true); }
BENCHMARK(BM_ReferenceHeadless)->Iterations(2)->Unit(benchmark::kSecond);
BENCHMARK(BM_LiveBHeadless)->Iterations(2)->Unit(benchmark::kSecond);
BENCHMARK(BM_ReferenceWindow)->Iterations(2)->Unit(benchmark::kSecond);
BENCHMARK(BM_LiveBWindow)->Iterations(2)->Unit(benchmark::kSecond);
BENCHMARK(BM_LiveColourWindow)->Iterations(2)->Unit(benchmark::kSecond);
BENCHMARK(BM_LiveMWindow)->Iterations(2)->Unit(benchmark::kSecond);
BENCHMARK(BM_LivePwWindow)->Iterations(2)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Medians of the runs, in percent of one core, each beside its reference
  // and the window's modes beside B.
  std::printf("\nShare of one core (medians, %%):\n");
  struct Row {
    const char* name;
    const char* beside;
    double goal;  // at most, percent; 0: none
  };
  const Row rows[] = {{"reference headless", "", 0},      {"B headless", "reference headless", 6},
                      {"reference window", "", 0},        {"B window", "reference window", 20},
                      {"colour window", "B window", 0},   {"B&M window", "B window", 0},
                      {"PW window", "B window", 0}};
  for (const Row& r : rows) {
    const double v = benchratio::Median(r.name);
    if (v <= 0) {
      std::printf("  %-20s not measured\n", r.name);
      continue;
    }
    std::printf("  %-20s %6.1f", r.name, v);
    if (*r.beside) std::printf("   (%s %.1f)", r.beside, benchratio::Median(r.beside));
    if (r.goal > 0) std::printf("   goal <= %.0f %s", r.goal, v <= r.goal ? "met" : "MISSED");
    const double other = benchratio::Median(BesideName(r.name));
    if (other > 0) std::printf("   beside %s: %.1f", Beside().c_str(), other);
    std::printf("\n");
  }
  return 0;
}
