#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "src/kernel/HEnvironmentConfig.h"
#include "support/GoldenFrame.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWideCapBuf.h"
#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWideViewRender.h"
#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWidesweepPara.h"
#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWidesweepReal.h"

using AuxImaging::HAuxImagePara;
using AuxImaging::HWideViewRender;

namespace {

// What the renderer hands on: the last picture of each view and its place.
class Screen : public AuxImaging::HWideViewOutput {
 public:
  void Show(const uint32_t* pixels, int32_t left, int32_t top, int32_t right, int32_t bottom,
            int32_t rowLength) override {
    Shown& s = left >= 1000 ? thumb : main;
    s.rect = {left, top, right, bottom};
    s.pixels.assign(pixels, pixels + static_cast<size_t>(rowLength) * (bottom - top));
  }
  struct Shown {
    std::array<int32_t, 4> rect{};
    std::vector<uint32_t> pixels;
    int32_t Count(uint32_t colour) const {
      int32_t n = 0;
      for (uint32_t p : pixels) n += p == colour ? 1 : 0;
      return n;
    }
  };
  Shown main, thumb;
};

// A panorama with tissue inside an empty margin, so that turning it leaves
// empty corners to trim.
std::vector<uint8_t> Panorama(int32_t w, int32_t h) {
  std::vector<uint8_t> p(static_cast<size_t>(w) * h, 0);
  uint32_t seed = 12345;
  for (int32_t y = 20; y < h - 20; ++y)
    for (int32_t x = 30; x < w - 30; ++x) {
      seed = seed * 1103515245U + 12345U;
      p[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(1 + ((seed >> 16) % 127));
    }
  return p;
}

class WideView : public ::testing::Test {
 protected:
  void SetUp() override { para.ResetAll(); }
  HAuxImagePara para;
};

}  // namespace

TEST_F(WideView, TheDefaultsAreTheMainViewTheThumbnailAndTheCaptureRegion) {
  EXPECT_EQ(para.View(0).x, 256);
  EXPECT_EQ(para.View(0).y, 110);
  EXPECT_EQ(para.View(0).width, 800);
  EXPECT_EQ(para.View(0).height, 600);
  EXPECT_EQ(para.View(1).x, 1056);
  EXPECT_EQ(para.View(1).y, 542);
  EXPECT_EQ(para.View(1).width, 224);
  EXPECT_EQ(para.View(1).height, 168);
  EXPECT_EQ(para.RoiWidth() * para.RoiHeight(), 800 * 541);
  EXPECT_FLOAT_EQ(para.m_FitZoom, 0.1F);
}

TEST_F(WideView, FittingNeverEnlargesAndPanStopsWhereTheContentEnds) {
  std::vector<uint8_t> small(400 * 300, 1);
  para.SetImage(small.data(), 400, 300);
  EXPECT_FLOAT_EQ(para.FitZoom(0), 1.0F);
  // 30 pixels wider than the view: the offset goes no further than 15.
  std::vector<uint8_t> wide(830 * 600, 1);
  para.SetImage(wide.data(), 830, 600);
  EXPECT_TRUE(para.Pan(10, 0));
  EXPECT_FALSE(para.Pan(10, 0));
  EXPECT_EQ(para.View(0).panX, -10);
  para.Pan(100, -100);
  EXPECT_EQ(para.View(0).panX, -15);
  EXPECT_EQ(para.View(0).panY, 0);
  para.Pan(-100, 0);
  EXPECT_EQ(para.View(0).panX, 15);
}

TEST_F(WideView, RotatingToTheSameAngleChangesNothingAndAngleZeroTrimsOnePixel) {
  std::vector<uint8_t> full(200 * 100, 9);
  para.SetImage(full.data(), 200, 100);
  EXPECT_FALSE(para.Rotate(0));
  EXPECT_TRUE(para.Rotate(5));
  EXPECT_EQ(para.View(1).angle, 5);
  EXPECT_TRUE(para.Rotate(0));
  EXPECT_EQ(para.m_ExtentWidth, 199);
  EXPECT_EQ(para.m_ExtentHeight, 99);
}

TEST_F(WideView, TheColourTableTakesEverySecondEntryAndRedrawsOnlyAHeldPanorama) {
  uint32_t map[256];
  for (uint32_t i = 0; i < 256; ++i) map[i] = i % 2 ? 0xFF0000 : i;
  EXPECT_FALSE(para.SetBlackMap(map, 256)) << "no panorama held";
  EXPECT_EQ(para.BlackMap()[3], 6u);
  EXPECT_EQ(para.BlackMap()[127], 254u);
  EXPECT_EQ(para.BlackMap()[128], 0u);
  EXPECT_FALSE(para.SetBlackMap(map, 100)) << "a short table is not read";
  const uint8_t pixel = 1;
  para.SetImage(&pixel, 1, 1);
  map[0] = 7;
  EXPECT_TRUE(para.SetBlackMap(map, 256));
}

// The table keeps only every second entry of a map: a map given again, or
// one that differs only where nothing is kept, leaves the table as it was
// and asks for no redraw; one whose kept entries differ does.
TEST_F(WideView, TheColourTableChangesOnlyWhenTheEntriesItKeepsDo) {
  const uint8_t pixel = 1;
  para.SetImage(&pixel, 1, 1);
  uint32_t map[256];
  for (uint32_t i = 0; i < 256; ++i) map[i] = i * 0x010101U;
  ASSERT_TRUE(para.SetBlackMap(map, 256));
  const std::vector<uint32_t> kept(para.BlackMap(), para.BlackMap() + 256);
  EXPECT_FALSE(para.SetBlackMap(map, 256)) << "the same map again";
  map[5] = 0xFF0000;
  EXPECT_FALSE(para.SetBlackMap(map, 256)) << "only an entry that is not kept";
  EXPECT_EQ(std::vector<uint32_t>(para.BlackMap(), para.BlackMap() + 256), kept);
  map[254] = 0x00FF00;
  EXPECT_TRUE(para.SetBlackMap(map, 256)) << "a kept entry";
  EXPECT_EQ(para.BlackMap()[127], 0x00FF00U);
  EXPECT_FALSE(para.SetBlackMap(map, 256)) << "that map again";
}

TEST_F(WideView, AStoredPanoramaRoundTripsAndAShortBlobChangesNothing) {
  std::vector<uint8_t> pano = Panorama(120, 90);
  para.SetImage(pano.data(), 120, 90);
  std::vector<uint8_t> blob(para.GetImageBlobSize());
  ASSERT_EQ(para.CopyImage(blob.data(), blob.size()), 8u + 120 * 90);
  EXPECT_EQ(para.CopyImage(blob.data(), blob.size() - 1), 0u);
  HAuxImagePara other;
  EXPECT_FALSE(other.SetImageBlob(blob.data(), blob.size() - 1));
  int32_t w = 0, h = 0;
  EXPECT_EQ(other.GetImage(w, h), nullptr);
  ASSERT_TRUE(other.SetImageBlob(blob.data(), blob.size()));
  const uint8_t* back = other.GetImage(w, h);
  ASSERT_EQ(w * h, 120 * 90);
  EXPECT_EQ(std::memcmp(back, pano.data(), pano.size()), 0);
  EXPECT_FLOAT_EQ(other.m_FitZoom, 1.0F);
  // Sizes claiming more than the blob holds are refused before anything
  // is made of them.
  uint8_t liar[8] = {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0};
  EXPECT_FALSE(other.SetImageBlob(liar, sizeof liar));
  // So are sizes of no picture, whose product the bytes would cover: none,
  // and two negatives making one.
  const uint8_t none[8 + 4] = {0, 0, 0, 0, 4, 0, 0, 0, 1, 2, 3, 4};
  const uint8_t negatives[8 + 1] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 7};
  for (const auto& [bytes, size] : {std::pair{none, sizeof none}, std::pair{negatives, sizeof negatives}}) {
    EXPECT_FALSE(other.SetImageBlob(bytes, size));
    ASSERT_EQ(other.GetImage(w, h), back) << "the picture held was given up";
    EXPECT_EQ(w * h, 120 * 90);
  }
}

TEST_F(WideView, AContentThatFitsHidesTheThumbnailAndALargerOneFramesItsPart) {
  std::vector<uint8_t> pano = Panorama(1600, 500);
  para.SetImage(pano.data(), 1600, 500);
  para.m_NavEnabled = true;
  para.SetViewOn(true, 0);
  Screen screen;
  HWideViewRender render(para, screen);
  para.FitToView();
  render.Render(0, true);
  render.Render(1, true);
  EXPECT_FALSE(para.View(1).on);
  EXPECT_EQ(screen.thumb.Count(0), static_cast<int32_t>(screen.thumb.pixels.size())) << "the thumbnail stays black";
  // At 1:1 the panorama overhangs the view: the thumbnail shows it with a
  // green frame inside a grey border.
  para.ActualSize();
  render.Render(0, true);
  render.Render(1, true);
  EXPECT_TRUE(para.View(1).on);
  EXPECT_GT(screen.thumb.Count(HWideViewRender::kNavFrame), 100);
  EXPECT_GT(screen.thumb.Count(HWideViewRender::kNavBorder), 400);
  EXPECT_EQ(screen.thumb.rect[3] - screen.thumb.rect[1], 168 + HWideViewRender::kSpareRows);
}

TEST_F(WideView, WhileTheSweepRunsTheNewestFrameIsOutlinedInTheColourOfItsState) {
  std::vector<uint8_t> pano = Panorama(300, 200);
  para.SetImage(pano.data(), 300, 200);
  para.SetViewOn(true, 0);
  para.m_RealTime = true;
  para.m_Corner[0] = {10, 10};
  para.m_Corner[1] = {100, 10};
  para.m_Corner[2] = {10, 150};
  para.m_Corner[3] = {100, 150};
  Screen screen;
  HWideViewRender render(para, screen);
  for (const auto& [status, colour] : {std::pair{2, 0xFF0000U}, {0, 0x0000FFU}, {1, 0x00FF00U}, {7, 0x00FF00U}}) {
    para.SetStatus(status);
    render.Render(0, true);
    // Two edges of 91 and two of 141 points, the corners shared.
    EXPECT_EQ(screen.main.Count(colour), 2 * 91 + 2 * 141 - 4) << status;
  }
  para.m_RealTime = false;
  render.Render(0, false);
  EXPECT_EQ(screen.main.Count(0x00FF00U), 0) << "no outline in review";
}

// The renderer against an independent numpy model: a panorama turned by
// 25 degrees, zoomed by 1.4 and panned past its limits gives the same
// extent, the same clamped offset, the same placement and the same bytes
// in both views.
TEST_F(WideView, ZoomRotatePanAndTheRenderersSamplingEqualTheNumpyModel) {
  const int32_t w = 700, h = 420;
  std::vector<uint8_t> pano = Panorama(w, h);
  para.SetImage(pano.data(), w, h);
  para.m_NavEnabled = true;
  para.SetViewOn(true, 0);
  ASSERT_TRUE(para.Rotate(25));
  ASSERT_TRUE(para.SetZoom(1.4F, 0));
  para.m_ActualSize = true;
  para.Pan(400, -300);
  Screen screen;
  HWideViewRender render(para, screen);
  render.Render(0, true);
  render.Render(1, true);
  ASSERT_TRUE(para.View(1).on);

  TempRoot dir;
  auto write = [&](const std::string& name, const void* data, size_t n) {
    std::ofstream(dir.Path() + "/" + name, std::ios::binary).write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
  };
  write("pano.bin", pano.data(), pano.size());
  write("view0.bin", render.View8(0).data(), render.View8(0).size());
  write("view1.bin", render.View8(1).data(), render.View8(1).size());
  std::ofstream(dir.Path() + "/got.txt") << "extent " << para.m_ExtentWidth << " " << para.m_ExtentHeight << "\n"
                                          << "pan " << para.View(0).panX << " " << para.View(0).panY << "\n"
                                          << "place " << para.m_PlaceX[0] << " " << para.m_PlaceY[0] << "\n"
                                          << "thumbzoom " << static_cast<double>(para.View(1).zoom) << "\n";
  const std::string check = R"(
import sys, numpy as np
sys.path.insert(0, sys.argv[1] + "/tests/support")
import wideview_model as m
d = sys.argv[2]
got = m.read_pairs(d + "/got.txt")
pano = np.fromfile(d + "/pano.bin", np.uint8).reshape(420, 700)
ext = m.trimmed_extent(pano, 25)
assert [int(v) for v in got["extent"]] == list(ext), (got["extent"], ext)
ox, oy = m.clamp_pan(400, -300, ext, np.float32(1.4), (800, 600))
assert [int(v) for v in got["pan"]] == [-ox, -oy], (got["pan"], ox, oy)
v0, place = m.render_view(pano, np.float32(1.4), 25, (-ox, -oy), (800, 600))
assert [int(v) for v in got["place"]] == list(place), (got["place"], place)
bad = np.count_nonzero(v0 != np.fromfile(d + "/view0.bin", np.uint8).reshape(600, 800))
assert bad == 0, "%d view-0 pixels differ" % bad
tz = np.float32(min(1.0, min(np.float32(224) / np.float32(ext[0]), np.float32(168) / np.float32(ext[1]))))
v1, _ = m.render_view(pano, tz, 25, (0, 0), (224, 168))
bad = np.count_nonzero(v1 != np.fromfile(d + "/view1.bin", np.uint8).reshape(168, 224))
assert bad == 0, "%d view-1 pixels differ" % bad
print("model ok", ext, place)
)";
  const ProgramResult r = RunProgram({"/usr/bin/python3", "-c", check, HALCYRA_SOURCE_DIR, dir.Path()});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("model ok"), std::string::npos) << r.out;
}

// Both views as the user sees them: the panorama turned, zoomed past the
// view and panned, through a grey ramp, with the navigation frame on the
// thumbnail (the committed pictures were looked at).
TEST_F(WideView, TheMainViewAndTheThumbnailMatchTheirCommittedPictures) {
  const int32_t w = 900, h = 400;
  std::vector<uint8_t> pano(static_cast<size_t>(w) * h, 0);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // Bands across, a dark disc and a bright bar: where each lands shows.
      int32_t v = 20 + (x / 60 % 2) * 30 + y / 8;
      if ((x - 300) * (x - 300) + (y - 200) * (y - 200) < 60 * 60) v = 5;
      if (x > 600 && x < 640 && y > 80) v = 120;
      pano[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(std::min(v, 127));
    }
  para.SetImage(pano.data(), w, h);
  uint32_t ramp[256];
  for (uint32_t i = 0; i < 256; ++i) ramp[i] = i * 0x010101U;
  para.SetBlackMap(ramp, 256);
  para.m_NavEnabled = true;
  para.SetViewOn(true, 0);
  para.Rotate(25);
  // The fit the sweep's end stores sizes the navigation frame.
  para.FitZoom(0);
  para.SetZoom(1.4F, 0);
  para.m_ActualSize = true;
  para.Pan(120, 40);
  Screen screen;
  HWideViewRender render(para, screen);
  render.Render(0, true);
  render.Render(1, true);
  const std::string golden = std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/component/ultrasys/core/golden/";
  ExpectGoldenFrame(golden + "wide_view0.png", screen.main.pixels, 800, 600 + HWideViewRender::kSpareRows);
  ExpectGoldenFrame(golden + "wide_view1.png", screen.thumb.pixels, 224, 168 + HWideViewRender::kSpareRows);
}

namespace {
// Frames of 4 lines of 8 samples, numbered by their first sample; frames
// below `oldest` are gone.
class FakeFrames : public AuxImaging::HWideCapBuf {
 public:
  FakeFrames() : HWideCapBuf(std::make_unique<AuxImaging::HWidesweepDscLines>()) {}
  int32_t ReadFrame(uint8_t* frame, int32_t frameNo) override {
    ++reads;
    if (frameNo < oldest) return -1;
    for (int32_t i = 0; i < 32; ++i) frame[32 + i] = static_cast<uint8_t>(2 * (frameNo * 10 + i));
    return 32;
  }
  int32_t SetFrameGeometry(int32_t dots, int32_t lines) override {
    ++geometries;
    return dots * lines + 32;
  }
  int32_t GetFrameCount() override { return count; }
  int32_t GetFirstFrame() override { return first; }
  int32_t reads = 0, geometries = 0, oldest = 0, count = 0, first = 0;
};

// The shared parameters for a 16 x 8 picture of 4 lines of 8 samples,
// capturing its rows top to bottom; put back as they were at the end.
class WideCapture : public ::testing::Test {
 protected:
  void SetUp() override { Configure(AuxImaging::kBuiltInWidesweepName); }
  // The configuration the program reads, naming the panorama's stitching.
  void Configure(const std::string& stitching) {
    root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\nRealWidesweep=" + stitching + "\n");
    HEnvironmentConfig::Instance().Reset();
    HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
    HEnvironmentConfig::Instance().Load();
  }
  TempRoot root;
  void Capture(int32_t top, int32_t bottom) {
    p.ResetAll();
    p.SetViewRect(256, 110, 16, 8, 0);
    p.SetLineRange(0, 3, 8);
    p.SetRoi(top, 0, bottom, 15);
  }
  void TearDown() override {
    p.ResetAll();
    HEnvironmentConfig::Instance().Reset();
  }
  HAuxImagePara& p = HAuxImagePara::Instance();
};
}  // namespace

TEST_F(WideCapture, AllocatesOnceConvertsWithoutADestinationAndRefusesAFrameGone) {
  Capture(2, 2);
  FakeFrames buf;
  std::vector<uint8_t> row(16, 0xEE);
  ASSERT_EQ(buf.FillBuffer(row.data(), 5, 16), row.data());
  EXPECT_EQ(buf.geometries, 1);
  // Column x shows line x / 4, row 2 its sample 2 (8 rows of 8 samples),
  // as 7-bit levels.
  EXPECT_EQ(row[0], 5 * 10 + 2);
  EXPECT_EQ(row[15], 5 * 10 + 3 * 8 + 2);
  EXPECT_EQ(buf.FillBuffer(nullptr, 6, 16), nullptr);
  EXPECT_EQ(buf.Image()[2 * 16], 6 * 10 + 2) << "converted all the same";
  EXPECT_EQ(buf.geometries, 1) << "the buffers are kept";
  buf.oldest = 7;
  EXPECT_EQ(buf.FillBuffer(row.data(), 6, 16), nullptr);
  EXPECT_EQ(buf.Image()[2 * 16], 6 * 10 + 2) << "a frame gone leaves the picture";
  std::vector<uint8_t> big(32, 0xEE);
  EXPECT_EQ(buf.FillBuffer(big.data(), 8, 32), big.data());
  EXPECT_EQ(big[0], 0xEE) << "a size not the region's copies nothing";
  // More lines than the frame buffer holds: it is made again before the
  // converter reads them.
  p.SetLineRange(0, 8, 8);
  ASSERT_EQ(buf.FillBuffer(row.data(), 8, 16), row.data());
  EXPECT_EQ(buf.geometries, 2);
}

// Given where the B picture has its scan, a frame is drawn there as the B
// picture shows it: its first line on the area's left column, its last on
// the right, its samples (after each line's lead) from the top row to the
// bottom one, the nearest of each; around it the picture is black. An area
// that cannot be drawn leaves the lines over the whole view.
TEST_F(WideCapture, AFrameIsDrawnWhereTheBPictureHasItsScan) {
  Capture(0, 7);
  FakeFrames buf;
  // Line L, byte b of frame 5 shows as 50 + 8 L + b.
  const AuxImaging::HAuxImagePara::HScanArea area{4, 1, 10, 6, 0, 3, 0, 5, 2};
  ASSERT_TRUE(p.SetScanArea(area));
  EXPECT_EQ(buf.FillBuffer(nullptr, 5, 0), nullptr);
  struct Pixel {
    int32_t x, y, level;
  };
  const Pixel pixels[] = {{4, 1, 50 + 2},          {10, 1, 50 + 24 + 2}, {4, 6, 50 + 7},  {10, 6, 50 + 24 + 7},
                          {7, 3, 50 + 16 + 2 + 2}, {3, 3, 0},            {11, 3, 0},      {6, 0, 0},
                          {6, 7, 0}};
  for (const Pixel& px : pixels)
    EXPECT_EQ(buf.Image()[static_cast<size_t>(px.y) * 16 + px.x], px.level) << px.x << ", " << px.y;
  const AuxImaging::HAuxImagePara::HScanArea refused[] = {
      {4, 1, 4, 6, 0, 3, 0, 5, 0}, {4, 1, 10, 1, 0, 3, 0, 5, 0}, {4, 1, 10, 6, 0, 0, 0, 5, 0},
      {4, 1, 10, 6, 0, 3, 5, 5, 0}, {4, 1, 10, 6, 0, 3, 0, 5, -1}};
  for (const auto& a : refused) {
    ASSERT_TRUE(p.SetScanArea(area));
    EXPECT_FALSE(p.SetScanArea(a));
    EXPECT_FALSE(p.ScanArea().set);
    buf.FillBuffer(nullptr, 5, 0);
    EXPECT_EQ(buf.Image()[2 * 16], 50 + 2) << "column 0, row 2: line 0, sample 2 over the whole view";
  }
}

namespace {
// A speckled tissue with a bright layer across it, under a probe the hand
// slides: frame k is the region at the hand's place[k], with receiver noise
// of up to `noise` levels either way; frames below `first` are gone.
class SlidingTissue : public AuxImaging::HWideCapBuf {
 public:
  static constexpr int32_t kWidth = 1200, kHeight = 48;
  SlidingTissue(std::vector<int32_t> places, int32_t noise)
      : HWideCapBuf(std::make_unique<AuxImaging::HWidesweepDscLines>()), place(std::move(places)), m_noise(noise) {
    uint32_t seed = 99;
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        seed = seed * 1103515245U + 12345U;
        const int32_t layer = (y >= 30 && y < 34) ? 60 : 0;
        tissue[static_cast<size_t>(y) * kWidth + x] = static_cast<uint8_t>(10 + layer + (seed >> 16) % 50);
      }
  }
  void* FillBuffer(void* dst, int32_t frameNo, int32_t size) override {
    const int32_t w = Para().RoiWidth(), h = Para().RoiHeight();
    if (frameNo < first || frameNo >= first + count || size != w * h) return nullptr;
    auto* out = static_cast<uint8_t*>(dst);
    uint32_t seed = 7u + static_cast<uint32_t>(frameNo);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        seed = seed * 1103515245U + 12345U;
        const int32_t jitter = m_noise ? static_cast<int32_t>((seed >> 16) % (2 * m_noise + 1)) - m_noise : 0;
        out[static_cast<size_t>(y) * w + x] =
            InFan(x, y, w) ? static_cast<uint8_t>(At(frameNo, x, y) + jitter) : 0;
      }
    return dst;
  }
  // The tissue under column x of frame k: at place[k], or, sliding `slide`
  // columns a frame, between two columns of the speckle as a scan converter
  // draws it, a few columns wide.
  int32_t At(int32_t k, int32_t x, int32_t y) const {
    const uint8_t* row = tissue.data() + static_cast<size_t>(y) * kWidth;
    if (slide <= 0) return row[place[static_cast<size_t>(k)] + x];
    const auto spread = [row](int32_t i) {
      int32_t sum = 0;
      for (int32_t d = -2; d <= 2; ++d) sum += row[std::clamp(i + d, 0, kWidth - 1)];
      return sum / 5.0;
    };
    const double at = k * slide + x;
    const auto i = static_cast<int32_t>(at);
    const double f = at - i;
    return static_cast<int32_t>(std::lround(spread(i) * (1.0 - f) + spread(i + 1) * f));
  }
  double slide = 0;
  int32_t ReadFrame(uint8_t*, int32_t) override { return -1; }
  int32_t SetFrameGeometry(int32_t, int32_t) override { return 0; }
  int32_t GetFrameCount() override { return count; }
  int32_t GetFirstFrame() override { return first; }
  // With fan set, a region's rows above 30 hold the scan only 30 - y
  // columns in from either side, black beyond, as a fan's box does.
  bool InFan(int32_t x, int32_t y, int32_t w) const {
    const int32_t edge = fan ? std::max(0, 30 - y) : 0;
    return x >= edge && x < w - edge;
  }
  std::vector<uint8_t> tissue = std::vector<uint8_t>(static_cast<size_t>(kWidth) * kHeight);
  std::vector<int32_t> place;
  int32_t first = 0, count = 0;
  bool fan = false;

 private:
  int32_t m_noise;
};
}  // namespace

// The panorama follows the hand, whatever it does, either way: each frame
// stands where the tissue it shows lies, found from the pictures alone. Frames the cine
// let go before they were taken leave a longer move to the next; a probe
// held still adds nothing; the panorama is the tissue swept over.
TEST_F(WideCapture, TheStitchingFollowsTheTissuesTravelFromThePictures) {
  struct Sweep {
    const char* what;
    std::vector<int32_t> place;
    int32_t noise, lostFrom, lostTo;
    bool fan = false;
  };
  const Sweep sweeps[] = {
      {"steady", {0, 25, 50, 75, 100, 125}, 0, 0, 0},
      {"held, then faster", {0, 30, 30, 30, 90, 150, 151, 240}, 0, 0, 0},
      {"with the receiver's noise", {0, 17, 34, 52, 69, 86, 104, 121}, 3, 0, 0},
      {"frames 3 and 4 lost", {0, 25, 50, 75, 100, 125, 150}, 2, 3, 5},
      {"towards -x", {500, 470, 440, 410, 380}, 0, 0, 0},
      {"there and back", {300, 330, 360, 340, 300, 260}, 0, 0, 0},
      {"a fan's region", {0, 25, 50, 75, 100, 125}, 0, 0, 0, true},
  };
  for (const Sweep& c : sweeps) {
    SCOPED_TRACE(c.what);
    p.ResetAll();
    p.SetViewRect(256, 110, 200, SlidingTissue::kHeight, 0);
    p.SetRoi(0, 0, SlidingTissue::kHeight - 1, 199);
    SlidingTissue hand(c.place, c.noise);
    hand.fan = c.fan;
    AuxImaging::HWidesweepReal real;
    real.Init(&hand);
    EXPECT_FALSE(real.Step()) << "nothing came yet";
    const auto frames = static_cast<int32_t>(c.place.size());
    std::vector<int32_t> expected;
    if (c.lostTo > c.lostFrom) {
      // The first frames, then the cine moves on past the lost ones.
      hand.count = c.lostFrom;
      ASSERT_TRUE(real.Step());
      hand.first = c.lostTo;
      hand.count = frames - c.lostTo;
      for (int32_t k = 0; k < frames; ++k)
        if (k < c.lostFrom || k >= c.lostTo) expected.push_back(c.place[static_cast<size_t>(k)]);
    } else {
      hand.count = frames;
      expected = c.place;
    }
    ASSERT_TRUE(real.Step());
    EXPECT_FALSE(real.Step()) << "every frame is stitched once";
    // Places count from the sweep's first frame.
    ASSERT_EQ(real.Placements().size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
      EXPECT_NEAR(real.Placements()[k], expected[k] - expected[0], c.noise ? 1 : 0) << "frame " << k;
    const int32_t least = *std::min_element(expected.begin(), expected.end());
    const int32_t most = *std::max_element(expected.begin(), expected.end());
    EXPECT_EQ(real.Origin(), expected[0] - least) << "the first frame's column";
    // While the sweep runs the view shows the newest frame, at whichever
    // end of the panorama it stands, outlined whole.
    real.GetResult(true, 1.0F);
    EXPECT_EQ(p.m_Corner[0].x, 0);
    EXPECT_EQ(p.m_Corner[1].x, 199);
    real.GetResult(false, 1.0F);
    int32_t w = 0, h = 0;
    const uint8_t* pano = p.GetImage(w, h);
    ASSERT_NE(pano, nullptr);
    EXPECT_EQ(w, most - least + 200);
    EXPECT_EQ(h, SlidingTissue::kHeight);
    if (c.noise == 0) {
      // Where some frame's scan passed (a fan leaves black beside it that
      // covers nothing a frame before put there).
      const auto swept = [&](int32_t x, int32_t y) {
        for (const int32_t at : expected)
          if (x - (at - least) >= 0 && x - (at - least) < 200 && hand.InFan(x - (at - least), y, 200)) return true;
        return false;
      };
      int32_t differ = 0;
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
          differ += pano[static_cast<size_t>(y) * w + x] !=
                    (swept(x, y) ? hand.tissue[static_cast<size_t>(y) * SlidingTissue::kWidth + least + x] : 0);
      EXPECT_EQ(differ, 0) << "the panorama is the tissue swept over";
    }
    real.Release();
    EXPECT_FALSE(real.Step()) << "a released run takes no more frames";
  }
}

// A hand sliding between whole columns a frame: the frames stand where
// it really is, not a rounding a frame further on each time.
TEST_F(WideCapture, ASlideBetweenColumnsAddsUpToTheHandsTravel) {
  for (const double slide : {16.5, 16.52, 12.25}) {
    SCOPED_TRACE(slide);
    p.ResetAll();
    p.SetViewRect(256, 110, 200, SlidingTissue::kHeight, 0);
    p.SetRoi(0, 0, SlidingTissue::kHeight - 1, 199);
    SlidingTissue hand({}, 0);
    hand.slide = slide;
    AuxImaging::HWidesweepReal real;
    real.Init(&hand);
    EXPECT_FALSE(real.Step());
    hand.count = 50;
    ASSERT_TRUE(real.Step());
    ASSERT_EQ(real.Placements().size(), 50u);
    // Whole columns a frame would be 12 or 25 columns out by the last.
    for (size_t k = 0; k < 50; ++k) EXPECT_NEAR(real.Placements()[k], k * slide, 2.0) << "frame " << k;
    real.Release();
  }
}

// The newest frame's outline tells the hand how the sweep goes, frame by
// frame: sliding as it should, held still, too fast (the frame fits
// nowhere and is left out), and followed again once the hand is back within
// reach of the last frame that fitted.
TEST_F(WideCapture, TheSweepsStateFollowsTheHandAndAFrameTooFarIsLeftOut) {
  p.ResetAll();
  p.SetViewRect(256, 110, 200, SlidingTissue::kHeight, 0);
  p.SetRoi(0, 0, SlidingTissue::kHeight - 1, 199);
  using Real = AuxImaging::HWidesweepReal;
  SlidingTissue hand({0, 20, 40, 40, 190, 100, 120}, 2);
  const int32_t states[] = {Real::kFollowing, Real::kFollowing, Real::kFollowing, Real::kHeld,
                            Real::kLost,      Real::kFollowing, Real::kFollowing};
  Real real;
  real.Init(&hand);
  for (int32_t k = 0; k < static_cast<int32_t>(hand.place.size()); ++k) {
    hand.count = k + 1;
    ASSERT_TRUE(real.Step()) << "frame " << k;
    real.GetResult(true, 1.0F);
    EXPECT_EQ(p.GetStatus(), states[k]) << "frame " << k;
  }
  EXPECT_EQ(real.Placements(), (std::vector<int32_t>{0, 20, 40, 40, 100, 120}));
  EXPECT_EQ(real.FrameNumbers(), (std::vector<int32_t>{0, 1, 2, 3, 5, 6})) << "frame 4 left out";
}

// Only the name of the stitching built into the program binds, as each
// sweep's start reads it from the configuration; with any other the wide
// view takes no frame and makes no panorama.
TEST_F(WideCapture, AStitchingNameThatSelectsNoneStitchesNothing) {
  p.ResetAll();
  p.SetViewRect(256, 110, 200, SlidingTissue::kHeight, 0);
  p.SetRoi(0, 0, SlidingTissue::kHeight - 1, 199);
  AuxImaging::HWidesweepLibrary& library = AuxImaging::HWidesweepLibrary::Instance();
  for (const char* name : {"", "../halsweep", "libhalsweep.so", "HALSWEEP", "halsweep"}) {
    SCOPED_TRACE(name);
    const bool builtIn = std::string(name) == AuxImaging::kBuiltInWidesweepName;
    Configure(name);
    SlidingTissue hand({0, 20, 40}, 0);
    AuxImaging::HWidesweepReal real;
    real.Init(&hand);
    EXPECT_EQ(library.Bound(), builtIn);
    hand.count = 3;
    EXPECT_EQ(real.Step(), builtIn);
    real.GetResult(false, 1.0F);
    int32_t w = 0, h = 0;
    EXPECT_EQ(p.GetImage(w, h) != nullptr, builtIn);
    real.Release();
    EXPECT_EQ(library.GetHandle(), 0) << "the run's instance goes with it";
  }
}

// A fan's region: the tissue slides under the scan while the black beside
// the fan stays where it is; the shift is the tissue's, found clearly.
TEST(SweepRegistration, AFansTissueSlidesUnderItsStandingEdges) {
  constexpr int32_t kW = 200, kH = 48;
  std::vector<uint8_t> tissue(static_cast<size_t>(kW + 40) * kH);
  uint32_t seed = 5;
  for (uint8_t& v : tissue) {
    seed = seed * 1103515245U + 12345U;
    v = static_cast<uint8_t>(20 + (seed >> 16) % 80);
  }
  // Row y of the fan holds columns 60 - y .. kW - 61 + y.
  const auto fan = [&](int32_t offset) {
    std::vector<uint8_t> region(static_cast<size_t>(kW) * kH, 0);
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 60 - y; x < kW - 60 + y; ++x)
        region[static_cast<size_t>(y) * kW + x] = tissue[static_cast<size_t>(y) * (kW + 40) + 20 + offset + x];
    return region;
  };
  const std::vector<uint8_t> first = fan(0);
  for (const int32_t moved : {12, -9, 0}) {
    const std::vector<uint8_t> next = fan(moved);
    bool sure = false;
    EXPECT_EQ(AuxImaging::RegisterSweepShift(first.data(), next.data(), kW, kH, kW / 2, 0, &sure), moved);
    EXPECT_TRUE(sure) << moved;
  }
}

// Two regions of nothing but black: every shift fits alike, none clearly,
// and the move the sweep made last is kept.
TEST(SweepRegistration, AFeaturelessPictureKeepsTheLastMove) {
  const std::vector<uint8_t> black(64 * 8, 0);
  bool sure = true;
  EXPECT_EQ(AuxImaging::RegisterSweepShift(black.data(), black.data(), 64, 8, 32, 12, &sure), 12);
  EXPECT_FALSE(sure);
  EXPECT_EQ(AuxImaging::RegisterSweepShift(black.data(), black.data(), 64, 8, 32, 50), 32) << "held to the limit";
  EXPECT_EQ(AuxImaging::RegisterSweepShift(nullptr, black.data(), 64, 8, 32, 5), 0);
}

// A fan's sides lie deeper down their lines than its middle, so they are
// darker wherever the probe stands: a brightness of the frame's own, not of
// the tissue. Faint tissue slid under it is found where it went; frames of
// tissue that share nothing fit no shift clearly, rather than "not moved"
// because the frames' own brightness matches there.
TEST(SweepRegistration, AFansOwnBrightnessFitsNoMove) {
  constexpr int32_t kW = 200, kH = 48;
  const auto texture = [](uint32_t seed) {
    std::vector<uint8_t> t(static_cast<size_t>(kW + 40) * kH);
    for (uint8_t& v : t) {
      seed = seed * 1103515245U + 12345U;
      v = static_cast<uint8_t>((seed >> 16) % 24);
    }
    return t;
  };
  const auto fan = [&](const std::vector<uint8_t>& tissue, int32_t offset) {
    std::vector<uint8_t> region(static_cast<size_t>(kW) * kH);
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) {
        const double across = (x - kW / 2.0) / (kW / 2.0);
        region[static_cast<size_t>(y) * kW + x] = static_cast<uint8_t>(
            20 + 140 * (1.0 - across * across) + tissue[static_cast<size_t>(y) * (kW + 40) + 20 + offset + x]);
      }
    return region;
  };
  const std::vector<uint8_t> tissue = texture(5), first = fan(tissue, 0);
  bool sure = false;
  EXPECT_EQ(AuxImaging::RegisterSweepShift(first.data(), fan(tissue, 12).data(), kW, kH, kW / 2, 0, &sure), 12);
  EXPECT_TRUE(sure);
  const std::vector<uint8_t> other = fan(texture(77), 0);
  sure = true;
  const int32_t shift = AuxImaging::RegisterSweepShift(first.data(), other.data(), kW, kH, kW / 2, 12, &sure);
  EXPECT_FALSE(sure) << "tissue that shares nothing fits shift " << shift;
}
