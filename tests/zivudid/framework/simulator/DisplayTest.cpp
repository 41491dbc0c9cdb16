#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <thread>
#include <vector>

#include "pal/HAssert.h"
#include "src/kernel/HInputQueues.h"
#include "support/ScratchFolder.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HInputEventRing.h"
#include "zivudid/framework/simulator/HLocks.h"
#include "zivudid/framework/simulator/HPresenter.h"

namespace {
class DisplayFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(HDisplayDeviceManager::EnumDisplayDevices(1), 1);
    device = GetDisplayDevice(0);
    ASSERT_TRUE(device->InitDisplayDevice(&presenter, true, 16, 8));
  }
  void TearDown() override {
    GetFrameDeviceRegistry().DeleteAll();
    HDisplayDeviceManager::CloseAllDisplayDevices();
  }
  std::vector<uint32_t> Frame() {
    std::vector<uint32_t> f;
    int32_t w, h;
    EXPECT_TRUE(presenter.CopyFrame(f, w, h));
    return f;
  }
  HHeadlessPresenter presenter;
  HDisplayDevice* device = nullptr;
};
}  // namespace

TEST_F(DisplayFixture, LayersComposeBottomToTopWithTheirKeyColour) {
  int32_t image = device->CreateBufferedSurface(false, 0);
  int32_t overlay = device->CreateBufferedSurface(true, 0);
  ASSERT_TRUE(device->AddLayer(image, -1));
  ASSERT_TRUE(device->AddLayer(overlay, -1));
  HFrameDevice frame(0);
  EXPECT_EQ(device->LayerCount(), 3);
  EXPECT_FALSE(device->GetSurface(image)->IsTransparent());  // position 0 stays opaque

  device->GetSurface(image)->Fill(0x112233, nullptr);
  HRect o(2, 0, 4, 8);
  device->GetSurface(overlay)->Fill(0x00FF00, &o);
  frame.FillRect(3, 0, 5, 7, 0xABCDEF);
  frame.SetPixel(0, 0, 0);  // black is the frame layer's key: the layers beneath show
  ASSERT_TRUE(frame.Flush());
  device->SetChanged();
  ASSERT_EQ(device->PresentFrame(), DISPLAY_OK);
  std::vector<uint32_t> f = Frame();
  EXPECT_EQ(f[0], 0x112233u);
  EXPECT_EQ(f[1], 0x112233u);
  EXPECT_EQ(f[2], 0x00FF00u);
  EXPECT_EQ(f[3], 0xABCDEFu);
  EXPECT_EQ(f[5 + 16 * 7], 0xABCDEFu);
  EXPECT_EQ(f[6], 0x112233u);

  // Nothing changed: the whole source still reaches the presenter.
  uint64_t before = presenter.FrameCount();
  device->PresentFrame();
  EXPECT_EQ(presenter.FrameCount(), before + 1);
}

TEST_F(DisplayFixture, SurfaceAndLayerLimitsAndRefusals) {
  bool quiet = HSetAssertQuiet(true);
  std::vector<int32_t> handles;
  for (int i = 0; i < MAX_SURFACES_PER_DEVICE; ++i) handles.push_back(device->CreateBufferedSurface(false, 0));
  EXPECT_EQ(device->CreateBufferedSurface(false, 0), SURFACE_HANDLE_NULL);  // a ninth surface
  for (int32_t h : handles) EXPECT_TRUE(device->AddLayer(h, -1));
  device->DestroySurface(handles[3]);
  EXPECT_EQ(device->LayerCount(), 7);
  HRect outside(0, 0, 17, 8);
  EXPECT_FALSE(device->SetSourceRect(&outside));
  EXPECT_FALSE(device->ClearSurface(handles[0], &outside));
  EXPECT_TRUE(device->IsChanged());  // set even when refused
  HSetAssertQuiet(quiet);
  HDisplayDevice fresh(1);
  EXPECT_EQ(fresh.PresentFrame(), DISPLAY_NOT_INITED);
}

TEST_F(DisplayFixture, FrameDeviceGrowsOneDirtyRectangleAndFlushesIt) {
  HFrameDevice frame(0);
  frame.SetPixel(5, 7, 1);
  EXPECT_EQ(frame.GetDirtyRect(), HRect(5, 7, 6, 8));
  frame.HLine(10, 12, 7, 1);
  EXPECT_EQ(frame.GetDirtyRect(), HRect(5, 7, 13, 8));
  ASSERT_TRUE(frame.Flush());
  EXPECT_TRUE(frame.GetDirtyRect().IsEmpty());
  uint32_t block[6] = {1, 2, 3, 4, 5, 6};
  frame.WriteBlock(1, 2, 3, 2, block);
  EXPECT_EQ(frame.GetDirtyRect(), HRect(1, 2, 4, 4));
  uint32_t out[6] = {};
  EXPECT_EQ(frame.ReadBlock(1, 2, 3, 0, out), out);
  EXPECT_EQ(frame.ReadBlock(1, 2, 3, 2, out), out + 6);
  EXPECT_EQ(out[5], 6u);
  // A failed flush (no surface to take it) keeps the rectangle for the next.
  device->DestroySurface(frame.GetSurfaceHandle());
  bool quiet = HSetAssertQuiet(true);
  EXPECT_FALSE(frame.Flush());
  HSetAssertQuiet(quiet);
  EXPECT_EQ(frame.GetDirtyRect(), HRect(1, 2, 4, 4));
}

TEST_F(DisplayFixture, LostSurfacesRecomposeTheWholeFrame) {
  int32_t image = device->CreateBufferedSurface(false, 0);
  device->AddLayer(image, -1);
  device->GetSurface(image)->Fill(0x445566, nullptr);
  device->PresentFrame();
  device->LoseSurfaces();
  EXPECT_EQ(device->PresentFrame(), DISPLAY_OK);
  EXPECT_EQ(Frame()[16 * 8 - 1], 0x445566u);
}

namespace {
// The composition rule pixel by pixel, from the surfaces' own pixels: over
// the rectangles, start from what the target held and let each layer, bottom
// to top, replace the pixel unless it is keyed and the pixel (its colour
// bits) is its key colour.
void ComposeByTheRule(HDisplayDevice* d, int32_t firstLayer, int32_t lastLayer, const std::vector<HRect>& rects,
                      std::vector<uint32_t>& target) {
  int32_t handles[MAX_SURFACES_PER_DEVICE];
  int32_t n = d->GetLayerOrder(handles, MAX_SURFACES_PER_DEVICE);
  const int32_t w = d->GetWidth();
  for (int32_t y = 0; y < d->GetHeight(); ++y)
    for (int32_t x = 0; x < w; ++x) {
      bool inside = false;
      for (const HRect& r : rects) inside = inside || r.ContainsPoint(x, y);
      if (!inside) continue;
      uint32_t& out = target[static_cast<size_t>(y) * w + x];
      for (int32_t i = firstLayer; i <= lastLayer && i < n; ++i) {
        HDisplaySurface* s = d->GetSurface(handles[i]);
        uint32_t p = s->Pixels()[static_cast<size_t>(y) * w + x];
        if (!s->IsTransparent() || (p & 0x00FFFFFF) != s->GetColorKey()) out = p;
      }
    }
}

HRect RandomRect(std::mt19937& rng, int32_t w, int32_t h) {
  int32_t l = static_cast<int32_t>(rng() % w), t = static_cast<int32_t>(rng() % h);
  int32_t r = l + 1 + static_cast<int32_t>(rng() % (w - l)), b = t + 1 + static_cast<int32_t>(rng() % (h - t));
  return HRect(l, t, r, b);
}
}  // namespace

// Writes, fills, locked writes (some told row by row what changed),
// stretched writes, key and transparency changes on four layers in random
// order: every present shows exactly what
// the rule makes of the surfaces' pixels over their dirty rectangles, and a
// capture of the two lower layers likewise. The colours are few (and include
// each key, with and without high bits set) so that rows mix key and other
// pixels in every way the composition's row bounds must follow.
TEST_F(DisplayFixture, ComposedFrameFollowsThePixelRuleThroughRandomChanges) {
  const int32_t w = device->GetWidth(), h = device->GetHeight();
  int32_t image = device->CreateBufferedSurface(false, 0);
  int32_t overlay = device->CreateBufferedSurface(true, 0);
  int32_t green = device->CreateBufferedSurface(true, 0x00FF00);
  ASSERT_TRUE(device->AddLayer(image, -1));
  ASSERT_TRUE(device->AddLayer(overlay, -1));
  ASSERT_TRUE(device->AddLayer(green, -1));
  HFrameDevice frame(0);
  const std::vector<int32_t> handles = {image, overlay, green, frame.GetSurfaceHandle()};
  const uint32_t palette[] = {0, 0xFF000000, 0x00FF00, 0x7F00FF00, 0x123456, 0xFFFFFF, 0x010101, 0xAB000000};
  std::mt19937 rng(2024);
  auto colour = [&] { return palette[rng() % std::size(palette)]; };

  std::vector<uint32_t> expected(static_cast<size_t>(w) * h, 0);
  device->MarkAllDirty();
  for (int step = 0; step < 3000; ++step) {
    HDisplaySurface* s = device->GetSurface(handles[rng() % handles.size()]);
    HRect r = RandomRect(rng, w, h);
    switch (rng() % 11) {
      case 0:
      case 1: s->Fill(colour(), &r); break;
      case 2:
      case 3: {
        std::vector<uint32_t> px(static_cast<size_t>(r.Width()) * r.Height());
        for (uint32_t& p : px) p = colour();
        ASSERT_TRUE(s->Write(px.data(), r.Width(), &r, true));
        break;
      }
      case 4: {
        uint32_t* p = nullptr;
        int32_t pitch = 0;
        ASSERT_TRUE(s->Lock(&p, &pitch, &r, 0));
        for (int32_t y = 0; y < r.Height(); ++y)
          for (int32_t x = 0; x < r.Width(); ++x)
            if (rng() % 3) p[y * pitch + x] = colour();
        // Unlocked with a smaller rectangle, or the whole surface.
        HRect u(r.left, r.top, r.left + 1, r.top + 1);
        s->Unlock(rng() % 2 ? &u : nullptr);
        break;
      }
      case 5: {
        uint32_t src[6] = {colour(), colour(), colour(), colour(), colour(), colour()};
        ASSERT_TRUE(s->WriteStretched(src, 3, 3, 2, &r));
        break;
      }
      case 6:
        device->SetLayerTransparent(handles[rng() % 3 + 1], rng() % 4 != 0, 0);
        break;
      case 7:
        if (rng() % 4 == 0) s->SetColorKey(colour());
        else s->Clear(&r);
        break;
      case 8:
        if (rng() % 8 == 0) device->MarkAllDirty();
        else s->AddDirtyRect(&r);
        break;
      case 9: {
        // Locked, written only in a stretch of each row (some empty), and
        // told so row by row.
        uint32_t* p = nullptr;
        int32_t pitch = 0;
        ASSERT_TRUE(s->Lock(&p, &pitch, &r, 0));
        std::vector<HDirtyRow> rows(static_cast<size_t>(r.Height()));
        for (int32_t y = 0; y < r.Height(); ++y) {
          int32_t a = r.left + static_cast<int32_t>(rng() % (r.Width() + 1)), b = r.left + static_cast<int32_t>(rng() % (r.Width() + 1));
          if (a > b) std::swap(a, b);
          if (rng() % 4 == 0) b = a;
          rows[static_cast<size_t>(y)] = HDirtyRow{a, b};
          for (int32_t x = a; x < b; ++x) p[y * pitch + x - r.left] = colour();
        }
        EXPECT_GT(s->UnlockRows(r, rows.data()), 0u);
        // Each written stretch is marked, and so composed by the next present.
        const HRect box = s->GetDirtyRect();
        for (int32_t y = 0; y < r.Height(); ++y) {
          const HDirtyRow& in = rows[static_cast<size_t>(y)];
          const HDirtyRow marked = s->GetDirtyRow(r.top + y);
          if (in.left >= in.right) continue;
          ASSERT_TRUE(marked.left <= in.left && in.right <= marked.right) << "step " << step << ", row " << r.top + y;
          ASSERT_TRUE(box.ContainsPoint(in.left, r.top + y) && box.ContainsPoint(in.right - 1, r.top + y)) << "step " << step;
        }
        device->SetChanged();
        break;
      }
      default: {
        // What each surface marked, row by row: a present composes that
        // (a lock's holder may have written more than it said).
        std::vector<HRect> dirty;
        for (int32_t hd : handles) {
          HDisplaySurface* d = device->GetSurface(hd);
          HRect box = d->GetDirtyRect();
          box.IntersectWith(HRect(0, 0, w, h));
          for (int32_t y = box.top; y < box.bottom; ++y) {
            const HDirtyRow row = d->GetDirtyRow(y);
            if (row.left < row.right) dirty.push_back(HRect(row.left, y, row.right, y + 1));
          }
        }
        ComposeByTheRule(device, 0, 3, dirty, expected);
        device->SetChanged();
        ASSERT_EQ(device->PresentFrame(), DISPLAY_OK);
        ASSERT_EQ(Frame(), expected) << "step " << step;
        HRect c = RandomRect(rng, w, h);
        std::vector<uint32_t> lower(static_cast<size_t>(w) * h, 0), got(static_cast<size_t>(c.Width()) * c.Height());
        ComposeByTheRule(device, 0, 1, {c}, lower);
        ASSERT_TRUE(device->CaptureScreen(true, got.data(), 0, &c));
        for (int32_t y = 0; y < c.Height(); ++y)
          for (int32_t x = 0; x < c.Width(); ++x)
            ASSERT_EQ(got[static_cast<size_t>(y) * c.Width() + x],
                      lower[static_cast<size_t>(c.top + y) * w + c.left + x])
                << "step " << step;
      }
    }
  }
}

// The presenter shows the back buffer where it lies: a source rectangle is
// read out of it with the device's pitch, and when the device goes away the
// presenter keeps its own copy of the last frame.
TEST_F(DisplayFixture, PresenterShowsTheBackBufferInPlaceAndKeepsTheLastFrame) {
  int32_t image = device->CreateBufferedSurface(false, 0);
  ASSERT_TRUE(device->AddLayer(image, -1));
  std::vector<uint32_t> px(16 * 8);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint32_t>(i);
  ASSERT_TRUE(device->WriteSurface(image, px.data(), 16, nullptr, true));
  HRect src(2, 3, 7, 6);
  ASSERT_TRUE(device->SetSourceRect(&src));
  uint64_t before = presenter.FrameCount();
  ASSERT_EQ(device->PresentFrame(), DISPLAY_OK);
  EXPECT_EQ(presenter.FrameCount(), before + 1);
  std::vector<uint32_t> f;
  int32_t fw = 0, fh = 0;
  ASSERT_TRUE(presenter.CopyFrame(f, fw, fh));
  ASSERT_EQ(fw, 5);
  ASSERT_EQ(fh, 3);
  EXPECT_EQ(f[0], 3u * 16 + 2);
  EXPECT_EQ(f[14], 5u * 16 + 6);
  HDisplayDeviceManager::CloseAllDisplayDevices();
  std::vector<uint32_t> after;
  ASSERT_TRUE(presenter.CopyFrame(after, fw, fh));
  EXPECT_EQ(after, f);
}

namespace {
// A presenter that tells what its presents changed since the last look.
struct ChangeProbe : HHeadlessPresenter {
  HRect Take() {
    std::lock_guard<std::mutex> g(m_mutex);
    return TakeChanged();
  }
};
}  // namespace

// A window shows anew only what a present changed: the rectangles composed
// since the last present, in the frame's (source rectangle's) coordinates;
// nothing when a present only repeats the last frame; all of it when the
// source rectangle, the buffer or a copy makes the last frame say nothing.
TEST(PresenterChanges, APresentReportsWhatItComposed) {
  ASSERT_GE(HDisplayDeviceManager::EnumDisplayDevices(1), 1);
  HDisplayDevice* device = GetDisplayDevice(0);
  ChangeProbe presenter;
  ASSERT_TRUE(device->InitDisplayDevice(&presenter, true, 16, 8));
  int32_t image = device->CreateBufferedSurface(false, 0);
  ASSERT_TRUE(device->AddLayer(image, -1));
  device->SetChanged();
  ASSERT_EQ(device->PresentFrame(), DISPLAY_OK);
  EXPECT_EQ(presenter.Take(), HRect(0, 0, 16, 8)) << "the first frame is new everywhere";

  struct Case {
    const char* what;
    HRect fill;          // filled before the present; empty: nothing
    HRect source;        // the device's source rectangle; empty: the whole frame
    HRect expected;      // what the present reports, in frame coordinates
  };
  const Case cases[] = {
      {"nothing changed", HRect(), HRect(), HRect()},
      {"one band of rows", HRect(0, 2, 16, 4), HRect(), HRect(0, 2, 16, 4)},
      {"a small rectangle", HRect(3, 1, 5, 7), HRect(), HRect(3, 1, 5, 7)},
      {"a new source rectangle shows all of it", HRect(), HRect(2, 3, 10, 7), HRect(0, 0, 8, 4)},
      {"inside the source, moved to its corner", HRect(4, 4, 6, 5), HRect(2, 3, 10, 7), HRect(2, 1, 4, 2)},
      {"outside the source shows nothing", HRect(12, 0, 16, 2), HRect(2, 3, 10, 7), HRect()},
      {"back to the whole frame", HRect(), HRect(), HRect(0, 0, 16, 8)},
  };
  HRect source;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!(c.source == source)) {
      ASSERT_TRUE(device->SetSourceRect(c.source.IsEmpty() ? nullptr : &c.source));
      source = c.source;  // which presents at once: its report joins the case's
    }
    if (!c.fill.IsEmpty()) device->GetSurface(image)->Fill(0x123456 + static_cast<uint32_t>(c.fill.left), &c.fill);
    device->SetChanged();
    const uint64_t before = presenter.FrameCount();
    ASSERT_EQ(device->PresentFrame(), DISPLAY_OK);
    EXPECT_EQ(presenter.FrameCount(), before + 1) << "every present still reaches the presenter";
    EXPECT_EQ(presenter.Take(), c.expected);
  }
  // A copied frame may hold anything.
  std::vector<uint32_t> px(4, 7);
  presenter.Present(px.data(), 2, HRect(0, 0, 2, 2));
  EXPECT_EQ(presenter.Take(), HRect(0, 0, 2, 2));
  HDisplayDeviceManager::CloseAllDisplayDevices();
}

TEST(HeadlessPresenter, SavesPngThatAnotherReaderReadsBack) {
  HHeadlessPresenter p;
  std::vector<uint32_t> px = {0x102030, 0xFFFFFF, 0x000000, 0x0000FF, 0x00FF00, 0xFF0000};
  p.Present(px.data(), 3, HRect(0, 0, 3, 2));
  const ScratchFolder scratch("frame-png");
  const std::string path = scratch / "frame.png";
  ASSERT_TRUE(p.SaveFramePng(path));
  std::vector<uint32_t> back;
  int32_t w, h;
  ASSERT_TRUE(ReadPngFile(path, back, w, h));
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(back, px);
  // Python's imaging library reads the same pixels.
  std::string cmd = "/usr/bin/python3 -c \"from PIL import Image; im=Image.open('" + path +
                    "').convert('RGB'); print(im.size, im.getpixel((0,0)), im.getpixel((2,1)))\"";
  FILE* f = popen(cmd.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char line[128] = {};
  ASSERT_NE(fgets(line, sizeof line, f), nullptr);
  pclose(f);
  EXPECT_STREQ(line, "(3, 2) (16, 32, 48) (255, 0, 0)\n");

  // A read-only snapshot file stays as it is.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  std::vector<uint32_t> other(6, 0x123456);
  p.Present(other.data(), 3, HRect(0, 0, 3, 2));
  EXPECT_FALSE(p.SaveFramePng(path));
  ASSERT_TRUE(ReadPngFile(path, back, w, h));
  EXPECT_EQ(back, px);
}

TEST(InputRing, HoldsFiveHundredElevenAndMergesMoves) {
  ResetInputRing();
  ClearKeyInputs();
  for (int i = 0; i < INPUT_RING_SLOTS; ++i) PostInputEvent(INPUT_KEY, i, 0, 0);
  EXPECT_EQ(InputEventCount(), 511);
  HInputEvent e;
  ASSERT_TRUE(PopInputEvent(e));
  EXPECT_EQ(e.code, 0);
  PostInputEvent(INPUT_KEY, 999, 0, 0);
  PostInputEvent(INPUT_KEY, 1000, 0, 0);  // full again: dropped
  EXPECT_EQ(InputEventCount(), 511);
  ResetInputRing();

  PostInputEvent(INPUT_BUTTON_REL, 0, 0x100, 0);
  EXPECT_FALSE(PopInputEventIfType(e, INPUT_POINTER_REL));
  EXPECT_EQ(InputEventCount(), 1);
  ResetInputRing();

  ClearUiInputs();
  PostInputEvent(INPUT_FUNCTION, 1, 23, 0);
  EXPECT_EQ(InputEventCount(), 0);
  HStandardUi ui;
  ASSERT_TRUE(PopUiInput(ui));
  EXPECT_EQ(ui.itemId, 0xD008);
  EXPECT_EQ(ui.action, 5);
  EXPECT_EQ(ui.value, 1);

  PostInputEvent(INPUT_POINTER_REL, PackRelativeMove(-1, 2), 0, 0);
  EXPECT_EQ(PackRelativeMove(-1, 2), 0x0002FFFF);
  PostInputEvent(INPUT_POINTER_REL, PackRelativeMove(-32768, 1), 0, 0);
  PostInputEvent(INPUT_BUTTON_REL, 0, 0x100, 1);
  PostInputEvent(INPUT_POINTER_REL, PackRelativeMove(3, 3), 0, 0);
  EXPECT_TRUE(DrainInputRing());
  HStandardKio k;
  ASSERT_TRUE(PopKeyInput(k));
  EXPECT_EQ(k.type, INPUT_POINTER_REL);
  EXPECT_EQ(k.value, PackRelativeMove(32767, 3));  // 16-bit wrap-around sum
  ASSERT_TRUE(PopKeyInput(k));
  EXPECT_EQ(k.type, INPUT_BUTTON_REL);
  EXPECT_EQ(k.key, 0x100);
  EXPECT_EQ(k.extra, 1);
  ASSERT_TRUE(PopKeyInput(k));
  EXPECT_EQ(k.value, PackRelativeMove(3, 3));
  EXPECT_FALSE(PopKeyInput(k));
  ClearUiInputs();
}

TEST(InputRing, SeveralProducersLoseNothingBelowCapacity) {
  ResetInputRing();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 100; ++i) PostInputEvent(INPUT_KEY, t * 1000 + i, static_cast<int16_t>(t), 0);
    });
  for (auto& th : threads) th.join();
  std::vector<int> next(4, 0);
  HInputEvent e;
  int n = 0;
  while (PopInputEvent(e)) {
    ASSERT_EQ(e.code, e.value * 1000 + next[static_cast<size_t>(e.value)]);  // each producer's order kept
    ++next[static_cast<size_t>(e.value)];
    ++n;
  }
  EXPECT_EQ(n, 400);
}

TEST(Locks, SpinMutexAndCappedCounter) {
  HSpinLock spin;
  ASSERT_TRUE(spin.TryLock());
  EXPECT_FALSE(spin.TryLock());
  spin.Unlock();
  EXPECT_TRUE(spin.TryLock());
  spin.Unlock();
  HMutexLock m;
  m.Lock();
  m.Lock();
  m.Unlock();
  m.Unlock();
  std::thread other([&] {
    EXPECT_TRUE(m.TryLock());
    m.Unlock();
  });
  other.join();
  HCappedCounter c(8, 10);
  c.Add(5);
  EXPECT_EQ(c.Value(), 10);
  HCappedCounter z(0, 3);
  EXPECT_FALSE(z.TryTake());
  // Counted spin-lock increments from several threads.
  int counter = 0;
  std::vector<std::thread> ts;
  for (int t = 0; t < 4; ++t)
    ts.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        HLockGuard g(&spin);
        ++counter;
      }
    });
  for (auto& t : ts) t.join();
  EXPECT_EQ(counter, 40000);
}
