// The live picture's palette step: the 800 x 480 picture drawn unscaled
// through a gray palette into the 1368 x 768 display frame by the renderer,
// beside the plain lookup of one 32-bit palette entry per pixel over the
// same rows (what any palette step does at least); warm, and with the
// caches emptied before each run, as between two frames of the program.
// Then pictures of a fan in black, one after another, into a frame that
// counts its writes as the screen's layer does (the renderer redraws only
// where a picture can differ from the one before), beside the same
// pictures drawn whole.
#include <cmath>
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

// A frame that counts the writes into it, as the screen's layer does.
class CountingFrame : public HImgDisplayTarget {
 public:
  explicit CountingFrame(std::vector<uint32_t>& pixels) : m_pixels(pixels) {}
  int32_t Width() const override { return kFrameW; }
  int32_t Height() const override { return kFrameH; }
  uint32_t* Lock(const HViewRect& rect, int32_t* pitch) override {
    *pitch = kFrameW;
    return m_pixels.data() + static_cast<size_t>(rect.top) * kFrameW + rect.left;
  }
  void Unlock(const HViewRect&) override { ++m_writes; }
  uint64_t WritesSoFar() const override { return m_writes; }
  uint64_t UnlockRows(const HViewRect&, const int32_t*, const int32_t*) override { return ++m_writes; }

 private:
  std::vector<uint32_t>& m_pixels;
  uint64_t m_writes = 1;
};

// Two pictures of a convex fan (its speckle differs), black around it, as
// the converter leaves them: 640 x 480 of the picture, the fan a little
// over half of it.
struct FanPictures {
  std::vector<uint8_t> picture[2] = {std::vector<uint8_t>(DSC_PIXELS), std::vector<uint8_t>(DSC_PIXELS)};
  FanPictures() {
    uint32_t seed = 11;
    for (int32_t k = 0; k < 2; ++k)
      for (int32_t y = 0; y < DSC_HEIGHT; ++y)
        for (int32_t x = 0; x < 640; ++x) {
          const double dx = x - 320.0, dy = y + 160.0, r = std::hypot(dx, dy);
          const bool inFan = r > 170.0 && r < 540.0 && std::fabs(std::atan2(dx, dy)) < 0.75;
          seed = seed * 1103515245u + 12345u;
          picture[k][static_cast<size_t>(y) * DSC_WIDTH + x] = inFan ? static_cast<uint8_t>(1 + (seed >> 24) % 255) : 0;
        }
  }
};

void BM_FanRedrawnWhereItCanDiffer(benchmark::State& state) {
  PaletteStep step;
  FanPictures fan;
  CountingFrame counting(step.frame);
  HImgDisplayRenderer* renderer = HImgDisplayRenderer::GetInstance();
  const HViewRect zoom{0, 0, 640, DSC_HEIGHT}, screen{160, 60, 800, 540};
  int32_t next = 0;
  const auto draw = [&] {
    renderer->Render(fan.picture[next].data(), zoom, screen, step.palette, DSC_WIDTH, false, false, 1.0f, false, false);
    next ^= 1;
    benchmark::DoNotOptimize(step.frame.data());
  };
  // Each run draws into its own frame with the picture before drawn there
  // first, outside the time; which goes first alternates.
  const auto run = [&](bool redrawn) {
    if (redrawn) renderer->SetTarget(&counting);
    else renderer->SetTarget(step.frame.data(), kFrameW, kFrameH);
    draw();
    benchratio::Scope t(redrawn ? "fan redrawn where it can differ" : "fan drawn whole");
    draw();
  };
  bool oursFirst = true;
  for (auto _ : state) {
    run(oursFirst);
    run(!oursFirst);
    oursFirst = !oursFirst;
  }
}
BENCHMARK(BM_FanRedrawnWhereItCanDiffer)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_RATIO_MAIN({"gray palette step", "palette lookup", "800 x 480 picture into the frame / plain lookup", 1.0},
                 {"gray palette step cold", "palette lookup cold", "the same, caches emptied before each", 1.0},
                 {"fan redrawn where it can differ", "fan drawn whole", "live fan picture / the same drawn whole", 0})
