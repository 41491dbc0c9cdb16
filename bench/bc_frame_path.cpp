// The whole B + colour frame path on one core, from the package the parser
// hands over to the 32-bit picture in the display frame: pre-processing and
// the acquisition cine write, then fetch, persistence, scan conversion,
// colour overlay, write-back and drawing. The counter x_realtime is how many
// 60 fps streams one core keeps up with (goal: 4); beside it, a plain copy
// of the same package bytes, and the two alternated for their ratio (no goal
// of its own: the copy is only the floor under any path). The goal of four
// streams is the frame's time over a quarter of a 60 fps period.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/BenchRatio.h"
#include "tests/zivudid/application/UltraSys/SysCtrl/DscGeometry.h"
#include "zivudid/application/UltraSys/Image/PostProc/HImgPostProcAlgm.h"
#include "zivudid/application/UltraSys/Image/PreProc/HPreProcessing.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgDisplayRenderer.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"

namespace {

constexpr int32_t kLines = 256;
constexpr int32_t kPackageBytes = 2 * kLines * 512;  // B lines, then colour pairs

std::vector<uint8_t> Package() {
  std::vector<uint8_t> p(kPackageBytes);
  for (int32_t l = 0; l < kLines; ++l)
    for (int32_t s = 0; s < 512; ++s) {
      p[static_cast<size_t>(l * 512 + s)] = static_cast<uint8_t>((l * 3 + s / 4) & 0xFF);
      p[static_cast<size_t>(kLines * 512 + l * 512 + s)] = static_cast<uint8_t>(s % 2 ? 90 : (l + s) & 0x7F);
    }
  return p;
}

// The engine set up for B + colour into a screen, taken down again after.
struct FramePath {
  FramePath();
  ~FramePath();
  FramePath(const FramePath&) = delete;
  FramePath& operator=(const FramePath&) = delete;
  void Frame() {
    ++tag.frameNumber;
    benchmark::DoNotOptimize(pre.Process(package.data(), kPackageBytes, tag));
    benchmark::DoNotOptimize(live.Process(request));
    benchmark::ClobberMemory();
  }
  std::vector<uint8_t> acquired = std::vector<uint8_t>(64 * 262176);
  std::vector<uint8_t> display = std::vector<uint8_t>(64 * 393248);
  std::vector<uint32_t> screen = std::vector<uint32_t>(1368 * 768);
  HBcPreProcessor pre;
  HImgPostProcAlgmRealBC live;
  const std::vector<uint8_t> package = Package();
  HFrameTag tag;
  const int32_t request[4] = {0, -1, -1, -1};
};

FramePath::FramePath() {
  HFeImgParam& fe = HFeImgParam::GetInstance();
  fe.ResetForTests();
  fe.m_Bc.BPersistWeight = 128;
  fe.m_Bc.CPersistWeight = 128;
  fe.m_Bc.FlashEnable = 1;
  fe.m_Bc.FlashWidth = 40;
  std::memset(fe.m_Bc.CPersistTable, 96, sizeof fe.m_Bc.CPersistTable);
  HBaseImgParam::ResetForTests();
  HBaseImgParam::AddBcParam();
  const int32_t area = 0;
  HBaseImgParam::GetInstance()->SetActiveAreas(&area, 1);
  DscFan::Of(DscProbe::Convex).Apply(area);
  HDscCoefCtrl::GetInstance()->UpdateArea(area);
  HBeImgRecord* R = HBeImgParam::GetInstance()->GetRecord(area);
  R->active = true;
  R->imageId = 0;
  R->colourOn = true;
  R->lineRange = HLineRange{0, kLines - 1, 0.0f, kLines - 1.0f};
  R->colourWindow = HColourWindow{0, 255, 0.0f, kLines - 1.0f};
  R->colourWindowChanged = true;
  R->colourThreshold = 10;

  HRealCinePartitionDesc d;
  d.kind = CINE_KIND_PRE_2D;
  d.storage = CINE_STORAGE_MEMORY;
  d.totalBytes = static_cast<int64_t>(acquired.size());
  d.frameSize = 32 + kPackageBytes;
  d.block = acquired.data();
  HRealCineDevice::GetInstance().CreatePartition(d);
  d.kind = CINE_KIND_2D;
  d.totalBytes = static_cast<int64_t>(display.size());
  d.frameSize = 32 + 3 * kLines * 512;
  d.block = display.data();
  HRealCineDevice::GetInstance().CreatePartition(d);
  HImgDisplayRenderer::GetInstance()->SetTarget(screen.data(), 1368, 768);
  SetModeB();
  SetModeC();

  pre.Holder().Reset(true);
  live.Restart();
}

FramePath::~FramePath() {
  HImgDisplayRenderer::GetInstance()->SetTarget(nullptr, 0, 0);
  HRealCineDevice::GetInstance().RemovePartition(-1, -1);
  ClearAllModes();
}

void BM_BcFramePackageToScreen(benchmark::State& state) {
  FramePath path;
  for (auto _ : state) path.Frame();
  state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) / 60.0,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BcFramePackageToScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyOfThePackage(benchmark::State& state) {
  const std::vector<uint8_t> package = Package();
  std::vector<uint8_t> copy(package.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), package.data(), package.size());
    benchmark::ClobberMemory();
  }
  state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) / 60.0,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CopyOfThePackage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BcFramePathBesideCopy(benchmark::State& state) {
  FramePath path;
  std::vector<uint8_t> copy(path.package.size());
  benchratio::Alternate(
      state, "package to screen", "memcpy of the package", [&] { path.Frame(); },
      [&] {
        std::memcpy(copy.data(), path.package.data(), path.package.size());
        benchmark::ClobberMemory();
      });
  // Four 60 fps streams on one core leave each frame a quarter of the period.
  benchratio::Record("a quarter of a 60 fps period", 1.0 / 240);
}
BENCHMARK(BM_BcFramePathBesideCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCH_RATIO_MAIN({"package to screen", "memcpy of the package", "B + colour frame beside a copy", 0},
                 {"package to screen", "a quarter of a 60 fps period", "B + colour frame, four 60 fps streams", 1.0})
