// Composing the three display layers of a full 1368 x 768 frame and handing
// it to the presenter, against a plain memcpy of the same bytes. The scene is
// the scanner's: a user interface on the frame layer with the image area left
// in its key colour, an echo picture on the main layer, and an overlay that
// is empty or holds a few widgets (a result window, calipers, a comment, a
// body mark). Every compose is a whole one (all layers marked dirty), the
// worst a present meets; a live image frame (new pixels in the image area,
// then a present) is timed too. Each alternates with the memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/BenchRatio.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HPresenter.h"

namespace {

constexpr int32_t kW = 1368, kH = 768;
const HRect kImageArea(20, 64, 1020, 692);

// Speckle over a smooth field, grey, as an echo picture.
std::vector<uint32_t> EchoPicture(uint32_t seed) {
  std::vector<uint32_t> px(static_cast<size_t>(kImageArea.Width()) * kImageArea.Height());
  for (int32_t y = 0; y < kImageArea.Height(); ++y)
    for (int32_t x = 0; x < kImageArea.Width(); ++x) {
      seed = seed * 1103515245 + 12345;
      uint32_t v = ((x + y) / 8 + ((seed >> 16) & 31)) & 0xFF;
      px[static_cast<size_t>(y) * kImageArea.Width() + x] = v << 16 | v << 8 | v;
    }
  return px;
}

// The user interface: a title bar, a menu panel on the right, a thumbnail
// bar below, their texts; the image area stays black, the frame layer's key.
void DrawInterface(HFrameDevice* f) {
  f->FillRect(0, 0, kW - 1, kH - 1, 0);
  f->FillRect(0, 0, kW - 1, 63, 0x1C2430);
  f->FillRect(1040, 64, kW - 1, 691, 0x252D3A);
  f->FillRect(0, 692, kW - 1, kH - 1, 0x1C2430);
  for (int32_t y = 8; y < 56; y += 16)
    for (int32_t x = 12; x < 900; x += 90) f->FillRect(x, y, x + 60, y + 9, 0xE0E0E0);
  for (int32_t y = 80; y < 680; y += 26) f->FillRect(1056, y, 1350, y + 10, y % 52 ? 0xC8D0DC : 0x3C8CE0);
  for (int32_t x = 10; x < kW - 120; x += 130) f->FillRect(x, 700, x + 120, 760, 0x405060);
  f->Flush();
}

// A few widgets of the overlay: a measurement result window with its lines,
// two caliper crosses, a comment and a body mark.
void DrawWidgets(HDisplaySurface* o) {
  auto fill = [o](int32_t l, int32_t t, int32_t r, int32_t b, uint32_t c) {
    HRect rc(l, t, r, b);
    o->Fill(c, &rc);
  };
  fill(40, 80, 260, 220, 0x202830);
  for (int32_t y = 90; y < 210; y += 20) fill(50, y, 230, y + 10, 0xFFFFFF);
  for (int32_t cx : {400, 620}) {
    fill(cx - 8, 380, cx + 9, 382, 0xFFFF00);
    fill(cx, 372, cx + 2, 390, 0xFFFF00);
  }
  fill(300, 500, 460, 518, 0x00FF00);
  fill(900, 560, 964, 624, 0x808080);
  fill(904, 564, 960, 620, 0x0000FF);
}

struct Scene {
  HHeadlessPresenter presenter;
  HDisplayDevice* device = nullptr;
  HFrameDevice* frame = nullptr;
  std::vector<uint32_t> echo[2];
  // The reference: a plain copy of a frame's bytes.
  std::vector<uint32_t> from, to;

  explicit Scene(bool widgets) : from(static_cast<size_t>(kW) * kH, 0x336699), to(from.size()) {
    StartDisplay(&presenter, kW, kH);
    device = GetDisplayDevice(0);
    frame = RegisterMainFrameDevice();
    DrawInterface(frame);
    echo[0] = EchoPicture(1);
    echo[1] = EchoPicture(2);
    device->WriteSurface(MainLayerHandle(), echo[0].data(), kImageArea.Width(), &kImageArea, true);
    if (widgets) DrawWidgets(device->GetSurface(OverlayLayerHandle()));
    device->MarkAllDirty();
    device->PresentFrame();
  }
  ~Scene() { StopDisplay(); }
  void Memcpy() {
    std::memcpy(to.data(), from.data(), from.size() * 4);
    benchmark::DoNotOptimize(to.data());
  }
};

void ComposeWhole(benchmark::State& state, bool widgets, const char* name, const char* reference) {
  Scene scene(widgets);
  benchratio::Alternate(
      state, name, reference,
      [&] {
        scene.device->MarkAllDirty();
        scene.device->PresentFrame();
      },
      [&] { scene.Memcpy(); });
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
}

void BM_ComposePresentEmptyOverlay(benchmark::State& state) { ComposeWhole(state, false, "empty", "memcpy-1"); }
BENCHMARK(BM_ComposePresentEmptyOverlay)->Unit(benchmark::kMillisecond);

void BM_ComposePresentTypicalOverlay(benchmark::State& state) { ComposeWhole(state, true, "widgets", "memcpy-2"); }
BENCHMARK(BM_ComposePresentTypicalOverlay)->Unit(benchmark::kMillisecond);

// A live frame: the imaging side writes a new picture into the main layer's
// image area, then the timer presents.
void BM_LiveImageFrame(benchmark::State& state) {
  Scene scene(true);
  size_t n = 0;
  benchratio::Alternate(
      state, "live", "memcpy-3",
      [&] {
        const std::vector<uint32_t>& px = scene.echo[++n & 1];
        scene.device->WriteSurface(MainLayerHandle(), px.data(), kImageArea.Width(), &kImageArea, true);
        scene.device->PresentFrame();
      },
      [&] { scene.Memcpy(); });
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
}
BENCHMARK(BM_LiveImageFrame)->Unit(benchmark::kMillisecond);

void BM_FlushFullFrame(benchmark::State& state) {
  HHeadlessPresenter presenter;
  StartDisplay(&presenter, kW, kH);
  HFrameDevice* frame = RegisterMainFrameDevice();
  DrawInterface(frame);
  for (auto _ : state) {
    frame->SetUpdateRect(0, 0, kW, kH);
    frame->Flush();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
  StopDisplay();
}
BENCHMARK(BM_FlushFullFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_RATIO_MAIN({"empty", "memcpy-1", "compose + present, empty overlay", 2.0},
                 {"widgets", "memcpy-2", "compose + present, a few widgets", 2.0},
                 {"live", "memcpy-3", "live image frame + present", 2.0})
