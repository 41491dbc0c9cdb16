// A screen of text through the painter (font adapter, clip region, the
// device's blending point sink) against the font descriptor drawing the same
// text straight into the same sink, and wrapped text against the
// descriptor's wrapped measuring of it.
#include <benchmark/benchmark.h>

#include <cstring>

#include "graphics/src/HFreeTypeFontDriver.h"
#include "graphics/src/HPainterFontAdapter.h"
#include "graphics/src/Hfontdesc.h"
#include "zivudid/framework/simulator/HPainter.h"

namespace {

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kLine = "Depth 16 cm  Gain 52 dB  Frequency 7.5 MHz  Frame rate 32 Hz  Power 100%";
constexpr int kW = 1368, kH = 768, kLines = 40;

class Paper : public HBackgroundSource {
 public:
  uint32_t GetColorAt(int32_t, int32_t) override { return 0xFFFFFF; }
};

struct Scene {
  Scene() : driver(kFont, 14), device(0xFFFFFF, kW, kH), clip(HRect(0, 0, kW, kH)) {
    d.SetNarrowFace(0, &driver);
    d.SetWideFace(0, &driver);
    d.SetNarrowUnicode(true);
    d.SetWideUnicode(true);
  }
  HFreeTypeFontDriver driver;
  HFontDescriptor d;
  HBufferDevice device;
  HRegion clip;
  Paper paper;
};

void PainterText(benchmark::State& state) {
  Scene s;
  HPainterFontAdapter font(&s.d);
  HPainter painter(&s.device, &s.paper, &s.clip, 0, 0);
  painter.SetFont(&font);
  const int32_t n = static_cast<int32_t>(std::strlen(kLine));
  for (auto _ : state) {
    for (int i = 0; i < kLines; ++i) painter.DrawText(4, i * 18, kLine, n);
    benchmark::DoNotOptimize(s.device.GetBuffer());
  }
  state.SetItemsProcessed(state.iterations() * kLines * n);
}
BENCHMARK(PainterText);

void DescriptorText(benchmark::State& state) {
  Scene s;
  HDevExport* sink = s.device.GetPointSink();
  sink->SetColor(0);
  sink->SetRegion(&s.clip);
  sink->SetBackgroundSource(&s.paper);
  for (auto _ : state) {
    for (int i = 0; i < kLines; ++i) s.d.DrawText(sink, 4, i * 18, kLine);
    benchmark::DoNotOptimize(s.device.GetBuffer());
  }
  state.SetItemsProcessed(state.iterations() * kLines * std::strlen(kLine));
}
BENCHMARK(DescriptorText);

void PainterWrapped(benchmark::State& state) {
  Scene s;
  HPainterFontAdapter font(&s.d);
  HPainter painter(&s.device, &s.paper, &s.clip, 0, 0);
  painter.SetFont(&font);
  for (auto _ : state) benchmark::DoNotOptimize(painter.DrawTextWrapped(0, 0, 300, kH, kLine, 2));
  state.SetItemsProcessed(state.iterations() * std::strlen(kLine));
}
BENCHMARK(PainterWrapped);

void DescriptorMeasureWrapped(benchmark::State& state) {
  Scene s;
  for (auto _ : state) {
    int16_t w = 0, h = 0;
    s.d.MeasureWrapped(300, kH, kLine, 2, w, h);
    benchmark::DoNotOptimize(h);
  }
  state.SetItemsProcessed(state.iterations() * std::strlen(kLine));
}
BENCHMARK(DescriptorMeasureWrapped);

}  // namespace

BENCHMARK_MAIN();
