// The live picture's palette step: the 800 x 480 picture drawn unscaled
// through a gray palette into the 1368 x 768 display frame by the renderer,
// beside the plain lookup of one 32-bit palette entry per pixel over the
// same rows (what any palette step does at least); warm, and with the
// caches emptied before each run, as between two frames of the program.
#include <vector>

#include "bench/BenchRatio.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgDisplayRenderer.h"

namespace {

constexpr int32_t kFrameW = 1368, kFrameH = 768;
const HViewRect kScreen{160, 100, 160 + DSC_WIDTH, 100 + DSC_HEIGHT};

struct PaletteStep {
  std::vector<uint8_t> picture = std::vector<uint8_t>(DSC_PIXELS);
  std::vector<uint32_t> frame = std::vector<uint32_t>(static_cast<size_t>(kFrameW) * kFrameH);
  std::vector<uint32_t> reference = std::vector<uint32_t>(static_cast<size_t>(kFrameW) * kFrameH);
  uint32_t palette[256];
  PaletteStep() {
    uint32_t seed = 7;
    for (uint8_t& v : picture) v = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
    // A gray map's levels: a curve, not the identity.
    for (uint32_t i = 0; i < 256; ++i) palette[i] = (i * i / 255) * 0x010101u;
    HImgDisplayRenderer::GetInstance()->SetTarget(frame.data(), kFrameW, kFrameH);
  }
  ~PaletteStep() { HImgDisplayRenderer::GetInstance()->SetTarget(nullptr, 0, 0); }
  void Ours() {
    HImgDisplayRenderer::GetInstance()->Render(picture.data(), HViewRect{0, 0, DSC_WIDTH, DSC_HEIGHT}, kScreen,
                                               palette, DSC_WIDTH, false, false, 1.0f, false, false);
    benchmark::DoNotOptimize(frame.data());
  }
  void Lookup() {
    for (int32_t y = 0; y < DSC_HEIGHT; ++y) {
      const uint8_t* from = picture.data() + static_cast<size_t>(y) * DSC_WIDTH;
      uint32_t* out = reference.data() + static_cast<size_t>(kScreen.top + y) * kFrameW + kScreen.left;
      for (int32_t x = 0; x < DSC_WIDTH; ++x) out[x] = palette[from[x]];
    }
    benchmark::DoNotOptimize(reference.data());
  }
};

void BM_GrayPaletteStep(benchmark::State& state) {
  PaletteStep step;
  benchratio::Alternate(state, "gray palette step", "palette lookup", [&] { step.Ours(); }, [&] { step.Lookup(); });
}
BENCHMARK(BM_GrayPaletteStep)->Unit(benchmark::kMillisecond);

void BM_GrayPaletteStepCold(benchmark::State& state) {
  PaletteStep step;
  benchratio::AlternateCold(state, "gray palette step cold", "palette lookup cold", [&] { step.Ours(); },
                            [&] { step.Lookup(); });
}
BENCHMARK(BM_GrayPaletteStepCold)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_RATIO_MAIN({"gray palette step", "palette lookup", "800 x 480 picture into the frame / plain lookup", 1.0},
                 {"gray palette step cold", "palette lookup cold", "the same, caches emptied before each", 1.0})
