// The front end's heavy steps: the bulk write of the whole register image
// to the simulated probe (116,736 bytes over the USB link), and a depth step
// (the parameter batch with its table updates, the scan sequence and that
// write), each beside a plain copy of those bytes; and selecting a probe's
// block set from the probe data store the build writes, beside reading its
// package with fread; a gain step of the knob beside the front end's gain
// call alone. Each pair alternates for its ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "bench/StepClock.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/FeCtrl/HFeCtrlParams.h"
#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/application/UltraSys/probedata/HPodFileSys.h"
#include "zivudid/application/periapp/usbprobe/HUsbProbeMng.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/peripheral/file/HHostPath.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

constexpr size_t kImageBytes = 116736;

// The simulated probe opened on the USB link, on a clock that moves only
// when someone waits.
struct SimFrontEnd {
  explicit SimFrontEnd(benchmark::State& state)
      : previous(HOperationSystem::InstallMonotonicClock(&clock)), sim(HSimProbeConfig{}, clock) {
    InstallUsbTransport(&sim);
    HUsbProbeMng* mng = HUsbProbeMng::Instance();
    if (mng->BuildProbeList() != 1) state.SkipWithError("no simulated probe");
    mng->SelectProbe(0, "", 1);
  }
  ~SimFrontEnd() {
    HUsbProbeMng::DestroyInstance();
    InstallUsbTransport(nullptr);
    HProbeLink::GetInstance().SetLinkType(0);
    HOperationSystem::InstallMonotonicClock(previous);
  }
  StepClock clock;
  HOperationSystem::HMonotonicClock* previous;
  HSimProbe sim;
};

void BM_WriteAllToTheSimulatedProbe(benchmark::State& state) {
  SimFrontEnd fe(state);
  HFeCtrlParams& ctrl = HFeCtrlParams::GetInstance();
  for (auto _ : state) benchmark::DoNotOptimize(ctrl.WriteAll());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kImageBytes));
}
BENCHMARK(BM_WriteAllToTheSimulatedProbe);

// Steps of one front-end value on the simulated probe with the probe's data,
// each in its own parameter batch (the table updates, the scan sequence and
// the register write at its end).
// The drive tree the build writes, set before the probe is opened on it.
benchmark::State& AtDriveRoot(benchmark::State& state) {
  HHostPath::SetRoot(HAL_DRIVE_ROOT);
  return state;
}

// The simulated probe with the probe's data, taking batches of steps.
struct ProbeWithData {
  explicit ProbeWithData(benchmark::State& state) : fe(AtDriveRoot(state)) {
    if (SelectProbePodSet(5, 0, 0).empty()) state.SkipWithError("no probe data store in the drive tree");
    HFeParamCalc* calc = HFeParamCalc::GetInstance();
    calc->RunProbeComputations();
    calc->EndParaChange();
  }
  ~ProbeWithData() {
    HFeParamCalc::DeleteInstance();
    ReleasePodStore();
  }
  ProbeWithData(const ProbeWithData&) = delete;
  ProbeWithData& operator=(const ProbeWithData&) = delete;
  template <class Step>
  void Batch(Step step) {
    HFeParamFacade::BeginDeferredUpdates();
    HFeParamFacade::BeginParaChange();
    step(up);
    up = !up;
    HFeParamFacade::EndDeferredUpdates();
    HFeParamFacade::EndParaChange();
  }
  SimFrontEnd fe;
  bool up = true;
};

template <class Step>
void BatchedSteps(benchmark::State& state, Step step) {
  ProbeWithData probe(state);
  for (auto _ : state) probe.Batch(step);
}

void DepthStep(bool up) { HFeParamCalc::GetInstance()->SetDepth(up ? 8 : 5); }

// The gain parameter as the knob reaches it.
struct GainKnob {
  GainKnob() { gain->SetValue(26); }
  void Step(bool up) {
    HMessage step(nullptr, reinterpret_cast<intptr_t>(gain), HBGain::kMailId, up ? 2 : 3, 1, 0, 0);
    gain->OnMail(step);
  }
  HObject root{nullptr, HObject::AutoId{}};
  HBGain* gain = new HBGain(&root);
};

void GainCall(bool up) { HFeParamFacade::SetBGain(up ? 27 : 26); }

struct RegisterImageCopy {
  void Copy() {
    std::memcpy(to.data(), from.data(), kImageBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  std::vector<uint8_t> from = std::vector<uint8_t>(kImageBytes, 0x5A);
  std::vector<uint8_t> to = std::vector<uint8_t>(kImageBytes);
};

void BM_DepthStepOnTheSimulatedProbe(benchmark::State& state) {
  BatchedSteps(state, DepthStep);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kImageBytes));
}
BENCHMARK(BM_DepthStepOnTheSimulatedProbe);

// A gain step as the knob makes it: the gain parameter's step mail (the UI
// centre's op 2 or 3) inside the parameter batch, to the table update and
// the register write; beside it the front end's gain call alone in the same
// batch, which is what the parameter adds its mail handling to.
void BM_GainKnobStepToTheSimulatedProbe(benchmark::State& state) {
  GainKnob knob;
  BatchedSteps(state, [&](bool up) { knob.Step(up); });
}
BENCHMARK(BM_GainKnobStepToTheSimulatedProbe);

void BM_GainFacadeCallToTheSimulatedProbe(benchmark::State& state) {  // reference
  BatchedSteps(state, GainCall);
}
BENCHMARK(BM_GainFacadeCallToTheSimulatedProbe);

void BM_MemcpyOfTheRegisterImage(benchmark::State& state) {
  RegisterImageCopy copy;
  for (auto _ : state) copy.Copy();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kImageBytes));
}
BENCHMARK(BM_MemcpyOfTheRegisterImage);

const char* const kPackage = "/C/T7/image/PID/lv-5/pattern0/Normal.pod";

void BM_SelectProbePodSet(benchmark::State& state) {
  HHostPath::SetRoot(HAL_DRIVE_ROOT);
  for (auto _ : state) {
    if (SelectProbePodSet(5, 0, 0).empty()) {
      state.SkipWithError("no probe data store in the drive tree");
      break;
    }
  }
  ReleasePodStore();
}
BENCHMARK(BM_SelectProbePodSet);

bool FreadPackage(const std::string& path, std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), f));
  std::fclose(f);
  return true;
}

void BM_FreadOfThePackage(benchmark::State& state) {
  const std::string path = std::string(HAL_DRIVE_ROOT) + kPackage;
  std::vector<uint8_t> bytes(1 << 20);
  for (auto _ : state) {
    if (!FreadPackage(path, bytes)) {
      state.SkipWithError("no package");
      break;
    }
  }
}
BENCHMARK(BM_FreadOfThePackage);

void BM_WriteAllBesideMemcpy(benchmark::State& state) {
  SimFrontEnd fe(state);
  HFeCtrlParams& ctrl = HFeCtrlParams::GetInstance();
  RegisterImageCopy copy;
  benchratio::Alternate(
      state, "register image write", "memcpy of the image", [&] { benchmark::DoNotOptimize(ctrl.WriteAll()); },
      [&] { copy.Copy(); });
}
BENCHMARK(BM_WriteAllBesideMemcpy)->Unit(benchmark::kMicrosecond);

void BM_DepthStepBesideMemcpy(benchmark::State& state) {
  ProbeWithData probe(state);
  RegisterImageCopy copy;
  benchratio::Alternate(
      state, "depth step", "memcpy of the register image", [&] { probe.Batch(DepthStep); }, [&] { copy.Copy(); });
}
BENCHMARK(BM_DepthStepBesideMemcpy)->Unit(benchmark::kMicrosecond);

void BM_GainKnobBesideGainCall(benchmark::State& state) {
  GainKnob knob;
  ProbeWithData probe(state);
  benchratio::Alternate(
      state, "gain knob step", "gain call alone", [&] { probe.Batch([&](bool up) { knob.Step(up); }); },
      [&] { probe.Batch(GainCall); });
}
BENCHMARK(BM_GainKnobBesideGainCall)->Unit(benchmark::kMicrosecond);

void BM_SelectBesideFread(benchmark::State& state) {
  HHostPath::SetRoot(HAL_DRIVE_ROOT);
  const std::string path = std::string(HAL_DRIVE_ROOT) + kPackage;
  std::vector<uint8_t> bytes(1 << 20);
  bool ok = true;
  benchratio::Alternate(
      state, "block set selection", "fread of its package", [&] { ok = !SelectProbePodSet(5, 0, 0).empty() && ok; },
      [&] { ok = FreadPackage(path, bytes) && ok; });
  ReleasePodStore();
  if (!ok) state.SkipWithError("no probe data store in the drive tree");
}
BENCHMARK(BM_SelectBesideFread)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCH_RATIO_MAIN({"register image write", "memcpy of the image", "register image write beside memcpy", 0},
                 {"depth step", "memcpy of the register image", "depth step beside a register copy", 0},
                 {"gain knob step", "gain call alone", "gain knob step beside the gain call", 0},
                 {"block set selection", "fread of its package", "block set selection beside fread", 0})
