// The probe's stop and new start that a depth step (and a zoom or a change of
// probe side, which take the same road) makes before the first frame at the
// new depth: run mode 0, with the settle wait the probe declares, then run
// mode 2, on the simulated probe through the probe manager and the board
// device, on the host's clock. Beside it, in the same run: the same road
// on a probe that declares the wait a real probe's sequencer needs (the
// road as every probe took it before the probe declared its own), and the
// reference, one B frame interval of the simulated probe slept on the same
// clock. The goal: the road costs at most 100 ms, the third of a second
// of the old wait gone from every step.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "pal/HMonotonicClock.h"
#include "tests/support/AppMailQueue.h"
#include "zivudid/application/UltraSys/FeCtrl/HFeCtrlParams.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/application/periapp/usbprobe/HUsbProbeMng.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

constexpr int32_t kRealProbeSettleMs = 300;  // a real probe's frame-end stop

// A simulated probe that declares settleMs, opened by the probe manager.
class ProbeOnLink {
 public:
  explicit ProbeOnLink(int32_t settleMs) : m_sim(Config(settleMs), HOperationSystem::HostMonotonicClock()) {
    InstallUsbTransport(&m_sim);
    HProbeLink::GetInstance().SetLinkType(0);
    HBackboneDev::Instance().ResetForTests();
    HUsbProbeMng* mng = HUsbProbeMng::Instance();
    m_opened = mng->BuildProbeList() == 1;
    mng->SelectProbe(0, "", 1);
    GetFeRegImage().Clear();
    HFeCtrlParams::GetInstance().Init();
    HFeCtrlParams::GetInstance().SetRunMode(2);
  }
  ~ProbeOnLink() {
    HUsbProbeMng::DestroyInstance();
    InstallUsbTransport(nullptr);
    GetFeRegImage().Clear();
  }
  bool Opened() const { return m_opened; }
  int32_t FramePeriodUs() { return m_sim.BFramePeriodUs(); }

 private:
  static HSimProbeConfig Config(int32_t settleMs) {
    HSimProbeConfig config;
    config.stopSettleMs = settleMs;
    return config;
  }
  HSimProbe m_sim;
  bool m_opened = false;
};

void Restart() {
  HFeCtrlParams& fe = HFeCtrlParams::GetInstance();
  fe.SetRunMode(0);
  fe.SetRunMode(2);
}

void BM_DepthStepProbeRestart(benchmark::State& state) {
  AppMailQueue app;
  int32_t frameMs = 0;
  for (auto _ : state) {
    {
      ProbeOnLink probe(0);
      if (!probe.Opened()) {
        state.SkipWithError("the simulated probe did not open");
        return;
      }
      frameMs = (probe.FramePeriodUs() + 999) / 1000;
      benchratio::Scope t("restart, simulated probe's settle");
      Restart();
    }
    {
      ProbeOnLink probe(kRealProbeSettleMs);
      benchratio::Scope t("restart, real probe's 300 ms settle");
      Restart();
    }
    {
      benchratio::Scope t("one B frame interval");
      HOperationSystem::HostMonotonicClock().SleepMs(std::max(frameMs, 1));
    }
  }
}
BENCHMARK(BM_DepthStepProbeRestart)->Unit(benchmark::kMillisecond)->Iterations(15);

void PrintSpread(const char* name) {
  std::vector<double> s = benchratio::Samples()[name];
  if (s.empty()) return;
  std::sort(s.begin(), s.end());
  std::printf("  %-40s min %8.3f ms  median %8.3f ms  max %8.3f ms (%zu runs)\n", name, s.front() * 1e3,
              benchratio::Median(name) * 1e3, s.back() * 1e3, s.size());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\nEach road, every run:\n");
  PrintSpread("restart, simulated probe's settle");
  PrintSpread("restart, real probe's 300 ms settle");
  PrintSpread("one B frame interval");
  const double after = benchratio::Median("restart, simulated probe's settle") * 1e3;
  std::printf("  goal: the restart at most 100 ms median: %.3f ms, %s\n", after, after <= 100 ? "met" : "MISSED");
  benchratio::PrintRatios({{"restart, simulated probe's settle", "one B frame interval",
                       "depth-step restart / one B frame interval", 0},
                      {"restart, real probe's 300 ms settle", "one B frame interval",
                       "300 ms-settle restart / one B frame interval", 0}});
  benchmark::Shutdown();
  return 0;
}
