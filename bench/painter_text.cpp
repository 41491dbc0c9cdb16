// A screen of text through the painter (font adapter, clip region, the
// device's blending point sink) against the font descriptor drawing the same
// text straight into the same sink, and wrapped text against the
// descriptor's wrapped measuring of it. Each pair alternates (the wrapped
// texts 100 a run) for its ratio.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/BenchRatio.h"
#include "graphics/src/HFreeTypeFontDriver.h"
#include "graphics/src/HPainterFontAdapter.h"
#include "graphics/src/Hfontdesc.h"
#include "zivudid/framework/simulator/HPainter.h"

namespace {

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kLine = "Depth 16 cm  Gain 52 dB  Frequency 7.5 MHz  Frame rate 32 Hz  Power 100%";
// At 18 pixels a line, the last of the 40 starts at y = 702, inside the 768 rows.
constexpr int kW = 1368, kH = 768, kLines = 40;

// One constant colour for every point, so looking up the background costs next to nothing in
// either side's blending.
class Paper : public HBackgroundSource {
 public:
  uint32_t GetColorAt(int32_t, int32_t) override { return 0xFFFFFF; }
};

// The descriptor is given the driver's address and the painter and sink those of clip and paper,
// so a Scene must stay in place and outlive whatever draws into it.
struct Scene {
  Scene() : driver(kFont, 14), device(0xFFFFFF, kW, kH), clip(HRect(0, 0, kW, kH)) {
    // One driver serves as both the narrow and the wide face, so either kind of character comes
    // from the same font at the same size.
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

// The scene's painter with the descriptor as its font.
struct ScenePainter {
  explicit ScenePainter(Scene& s) : font(&s.d), painter(&s.device, &s.paper, &s.clip, 0, 0) { painter.SetFont(&font); }
  HPainterFontAdapter font;
  HPainter painter;
};

// The device's point sink set up to draw into the scene.
HDevExport* SceneSink(Scene& s) {
  HDevExport* sink = s.device.GetPointSink();
  sink->SetColor(0);
  sink->SetRegion(&s.clip);
  sink->SetBackgroundSource(&s.paper);
  return sink;
}

void PainterScreen(Scene& s, HPainter& painter) {
  // The painter takes an explicit length, the descriptor's call only the text; measuring it once
  // keeps strlen out of the line loop.
  const int32_t n = static_cast<int32_t>(std::strlen(kLine));
  for (int i = 0; i < kLines; ++i) painter.DrawText(4, i * 18, kLine, n);
  benchmark::DoNotOptimize(s.device.GetBuffer());
}

void DescriptorScreen(Scene& s, HDevExport* sink) {
  for (int i = 0; i < kLines; ++i) s.d.DrawText(sink, 4, i * 18, kLine);
  benchmark::DoNotOptimize(s.device.GetBuffer());
}

// Same width, height, text and last argument as the painter's DrawTextWrapped calls, so both sides
// break the same lines; this one gets no sink and only yields a size.
void MeasureWrapped(Scene& s) {
  int16_t w = 0, h = 0;
  s.d.MeasureWrapped(300, kH, kLine, 2, w, h);
  benchmark::DoNotOptimize(h);
}

void PainterText(benchmark::State& state) {
  Scene s;
  ScenePainter p(s);
  for (auto _ : state) PainterScreen(s, p.painter);
  // Items are characters: 40 lines of 72 make 2,880 an iteration.
  state.SetItemsProcessed(state.iterations() * kLines * static_cast<int64_t>(std::strlen(kLine)));
}
BENCHMARK(PainterText);

void DescriptorText(benchmark::State& state) {
  Scene s;
  HDevExport* sink = SceneSink(s);
  for (auto _ : state) DescriptorScreen(s, sink);
  state.SetItemsProcessed(state.iterations() * kLines * std::strlen(kLine));
}
BENCHMARK(DescriptorText);

void PainterWrapped(benchmark::State& state) {
  Scene s;
  ScenePainter p(s);
  // Items here are the 72 characters of a single text, against the 2,880 of the full screen.
  for (auto _ : state) benchmark::DoNotOptimize(p.painter.DrawTextWrapped(0, 0, 300, kH, kLine, 2));
  state.SetItemsProcessed(state.iterations() * std::strlen(kLine));
}
BENCHMARK(PainterWrapped);

void DescriptorMeasureWrapped(benchmark::State& state) {
  Scene s;
  for (auto _ : state) MeasureWrapped(s);
  state.SetItemsProcessed(state.iterations() * std::strlen(kLine));
}
BENCHMARK(DescriptorMeasureWrapped);

void PainterTextBesideDescriptor(benchmark::State& state) {
  Scene s;
  ScenePainter p(s);
  HDevExport* sink = SceneSink(s);
  // Both sides draw the same lines at the same places into one device, over what the previous run
  // left there.
  benchratio::Alternate(
      state, "screen of text through the painter", "the same through the descriptor",
      [&] { PainterScreen(s, p.painter); }, [&] { DescriptorScreen(s, sink); });
}
BENCHMARK(PainterTextBesideDescriptor)->Unit(benchmark::kMicrosecond);

void PainterWrappedBesideMeasure(benchmark::State& state) {
  Scene s;
  ScenePainter p(s);
  // Each lambda handles one text; the repeat count of 100 makes a run long enough to time, and the
  // labels speak of 100 for that reason.
  benchratio::AlternateRepeated(
      state, 100, "100 wrapped texts", "100 wrapped measures", [&] { benchmark::DoNotOptimize(p.painter.DrawTextWrapped(0, 0, 300, kH, kLine, 2)); },
      [&] { MeasureWrapped(s); });
}
BENCHMARK(PainterWrappedBesideMeasure)->Unit(benchmark::kMicrosecond);

}  // namespace

// The first two strings of each row repeat the labels given to Alternate and AlternateRepeated;
// change them together.
BENCH_RATIO_MAIN({"screen of text through the painter", "the same through the descriptor",
                  "40 lines, painter beside the descriptor", 0},
                 {"100 wrapped texts", "100 wrapped measures", "wrapped text beside its measuring", 0})
