// Composing the three display layers of a full 1368 x 768 frame and handing
// it to the presenter, against a plain memcpy of the same bytes. The scene is
// the scanner's: a user interface on the frame layer with the image area left
// in its key colour, an echo picture on the main layer, and an overlay that
// is empty or holds a few widgets (a result window, calipers, a comment, a
// body mark). Every compose is a whole one (all layers marked dirty), the
// worst a present meets; a live image frame (new pixels in the image area,
// then a present) is timed too. Each alternates with the memcpy.
//
// The headless presenter's present only records where the frame lies, so
// the same three are timed again with the window presenter in a window of an
// X server the benchmark starts (Xvfb): there the present is the real one,
// the texture upload of what changed and the window drawn from it. Their
// reference is a memcpy of the frame plus the upload of the same bytes (the
// same rectangle) into a texture of the same renderer's kind. With SDL's
// software renderer the present copies the rectangle into the window's
// image, and the X server copies it once more into its screen while the
// present waits for it: work the reference's upload does not do. The window
// rows' counters split ours into the present and the rest, so that each run
// says where its time went.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "tests/support/TiedChild.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HPresenter.h"
#include "zivudid/framework/simulator/HSdlPresenter.h"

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
  HPresenter* presenter;
  HDisplayDevice* device = nullptr;
  HFrameDevice* frame = nullptr;
  std::vector<uint32_t> echo[2];
  // The reference: a plain copy of a frame's bytes.
  std::vector<uint32_t> from, to;
  size_t live = 0;
  // When set, each present's part of ours (the pump: the window's copy and
  // the X server's put of it) is recorded under this name as well.
  const char* presentPart = nullptr;

  Scene(HPresenter* p, bool widgets) : presenter(p), from(static_cast<size_t>(kW) * kH, 0x336699), to(from.size()) {
    StartDisplay(presenter, kW, kH);
    device = GetDisplayDevice(0);
    frame = RegisterMainFrameDevice();
    DrawInterface(frame);
    echo[0] = EchoPicture(1);
    echo[1] = EchoPicture(2);
    device->WriteSurface(MainLayerHandle(), echo[0].data(), kImageArea.Width(), &kImageArea, true);
    if (widgets) DrawWidgets(device->GetSurface(OverlayLayerHandle()));
    device->MarkAllDirty();
    device->PresentFrame();
    presenter->Pump(0);
  }
  ~Scene() { StopDisplay(); }
  void Memcpy() {
    std::memcpy(to.data(), from.data(), from.size() * 4);
    benchmark::DoNotOptimize(to.data());
  }
  // A whole compose, presented (a window shows it from the pump).
  void Whole() {
    device->MarkAllDirty();
    device->PresentFrame();
    Show();
  }
  void Show() {
    if (!presentPart) {
      presenter->Pump(0);
      return;
    }
    benchratio::Scope t(presentPart);
    presenter->Pump(0);
  }
  // A live frame: the imaging side writes a new picture into the main
  // layer's image area, then the timer presents.
  void Live() {
    const std::vector<uint32_t>& px = echo[++live & 1];
    device->WriteSurface(MainLayerHandle(), px.data(), kImageArea.Width(), &kImageArea, true);
    device->PresentFrame();
    Show();
  }
};

void ComposeWhole(benchmark::State& state, bool widgets, const char* name, const char* reference) {
  HHeadlessPresenter presenter;
  Scene scene(&presenter, widgets);
  benchratio::Alternate(state, name, reference, [&] { scene.Whole(); }, [&] { scene.Memcpy(); });
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
}

void BM_ComposePresentEmptyOverlay(benchmark::State& state) { ComposeWhole(state, false, "empty", "memcpy-1"); }
BENCHMARK(BM_ComposePresentEmptyOverlay)->Unit(benchmark::kMillisecond);

void BM_ComposePresentTypicalOverlay(benchmark::State& state) { ComposeWhole(state, true, "widgets", "memcpy-2"); }
BENCHMARK(BM_ComposePresentTypicalOverlay)->Unit(benchmark::kMillisecond);

void BM_LiveImageFrame(benchmark::State& state) {
  HHeadlessPresenter presenter;
  Scene scene(&presenter, true);
  benchratio::Alternate(state, "live", "memcpy-3", [&] { scene.Live(); }, [&] { scene.Memcpy(); });
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
}
BENCHMARK(BM_LiveImageFrame)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------- the real present

// An X server of the benchmark's own, ended with it; empty display when
// Xvfb is not there.
struct XServer {
  pid_t pid = -1;
  std::string display;
  XServer() {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = SpawnTied({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1400x800x24", "-nolisten", "tcp"},
                    true);
    close(fds[1]);
    char buf[32] = {};
    // The server writes its display number when it is ready.
    if (pid > 0 && read(fds[0], buf, sizeof buf - 1) > 0) display = ":" + std::to_string(std::atoi(buf));
    close(fds[0]);
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
  }
  ~XServer() { StopChild(pid); }
};

XServer& Server() {
  static XServer server;
  return server;
}

// The reference's upload: a texture of its own on the renderer the window
// presenter chose (in a hidden window), updated with the same rectangle of the same
// bytes the window presenter uploads.
class Upload {
 public:
  explicit Upload(const char* renderer) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, renderer);
    m_window = SDL_CreateWindow("reference", 0, 0, kW, kH, SDL_WINDOW_HIDDEN);
    if (m_window) m_renderer = SDL_CreateRenderer(m_window, -1, 0);
    if (m_renderer)
      m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kW, kH);
  }
  ~Upload() {
    if (m_texture) SDL_DestroyTexture(m_texture);
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_window) SDL_DestroyWindow(m_window);
  }
  bool Ready() const { return m_texture != nullptr; }
  void Run(const std::vector<uint32_t>& pixels, const HRect& r) {
    const SDL_Rect rect{r.left, r.top, r.Width(), r.Height()};
    SDL_UpdateTexture(m_texture, &rect, pixels.data() + r.left + static_cast<size_t>(r.top) * kW, kW * 4);
  }

 private:
  SDL_Window* m_window = nullptr;
  SDL_Renderer* m_renderer = nullptr;
  SDL_Texture* m_texture = nullptr;
};

// ours: compose and the window's present; the reference: memcpy of the frame
// and the upload of the rectangle ours uploads.
template <typename Ours>
void InWindow(benchmark::State& state, bool widgets, const char* name, const char* reference, Ours ours) {
  if (Server().display.empty()) {
    state.SkipWithError("no X server (package xvfb)");
    return;
  }
  setenv("SDL_VIDEODRIVER", "x11", 1);
  // The X library now and then fails to connect right after the last
  // window closed; a second try connects.
  std::unique_ptr<HSdlPresenter> made;
  for (int attempt = 0; attempt < 3 && !made; ++attempt) {
    made = std::make_unique<HSdlPresenter>();
    if (!made->Create("bench", kW, kH)) made.reset();
  }
  if (!made) {
    const std::string why = std::string("no window: ") + SDL_GetError();
    state.SkipWithError(why.c_str());
    return;
  }
  HSdlPresenter& window = *made;
  {
    Scene scene(&window, widgets);
    Upload upload(window.RendererName());
    state.SetLabel(window.RendererName());
    if (!upload.Ready()) {
      state.SkipWithError("no reference texture");
      return;
    }
    const std::string presentPart = std::string(name) + " present";
    scene.presentPart = presentPart.c_str();
    const uint64_t before = window.UploadCount();
    benchratio::Alternate(
        state, name, reference, [&] { ours(scene); },
        [&] {
          scene.Memcpy();
          upload.Run(scene.from, window.LastUpload());
        });
    if (window.UploadCount() - before < static_cast<uint64_t>(state.iterations()))
      state.SkipWithError("a present uploaded nothing");
    const HRect r = window.LastUpload();
    state.counters["uploaded rows"] = r.Height();
    state.counters["uploaded columns"] = r.Width();
    // Where ours spends its time: the present's median, and the rest (the
    // new picture's write and the compose) as the row's median less it.
    state.counters["present ms"] = benchratio::Median(presentPart) * 1e3;
    state.counters["compose ms"] = (benchratio::Median(name) - benchratio::Median(presentPart)) * 1e3;
    state.counters["reference ms"] = benchratio::Median(reference) * 1e3;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
}

void BM_WindowComposePresentEmptyOverlay(benchmark::State& state) {
  InWindow(state, false, "window empty", "memcpy + upload-1", [](Scene& s) { s.Whole(); });
}
BENCHMARK(BM_WindowComposePresentEmptyOverlay)->Unit(benchmark::kMillisecond);

void BM_WindowComposePresentTypicalOverlay(benchmark::State& state) {
  InWindow(state, true, "window widgets", "memcpy + upload-2", [](Scene& s) { s.Whole(); });
}
BENCHMARK(BM_WindowComposePresentTypicalOverlay)->Unit(benchmark::kMillisecond);

void BM_WindowLiveImageFrame(benchmark::State& state) {
  InWindow(state, true, "window live", "memcpy + upload-3", [](Scene& s) { s.Live(); });
}
BENCHMARK(BM_WindowLiveImageFrame)->Unit(benchmark::kMillisecond);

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
                 {"live", "memcpy-3", "live image frame + present", 2.0},
                 {"window empty", "memcpy + upload-1", "compose + window present, empty overlay", 2.0},
                 {"window widgets", "memcpy + upload-2", "compose + window present, a few widgets", 2.0},
                 {"window live", "memcpy + upload-3", "live image frame + window present", 2.0})
