// The rulers that read the frozen image: the profile line hands the grey
// levels under it once drawn, the histogram ellipse the counts of the grey
// levels inside it, both from the frame the imaging side lends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "support/CaliperScreen.h"
#include "zivudid/component/measure/calipers/HRulerGreyLevels.h"
#include "zivudid/component/measure/calipers/HBasicControllerInterface.h"
#include "zivudid/component/measure/calipers/HRulerStore.h"
#include "zivudid/component/measure/calipers/HTwoAnchorDrawer.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/peripheral/file/HDataSet.h"

namespace {

// A 200 x 150 frame whose grey level a function of the point gives.
class FrameImage : public HMeasImgInterface {
 public:
  explicit FrameImage(int32_t (*grey)(int32_t x, int32_t y)) : m_grey(grey) {}
  bool GetWorkingImage(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) override {
    width = 200;
    height = 150;
    pixels.resize(200 * 150);
    for (int32_t y = 0; y < 150; ++y)
      for (int32_t x = 0; x < 200; ++x) {
        const auto g = static_cast<uint32_t>(m_grey(x, y));
        pixels[static_cast<size_t>(y * 200 + x)] = g << 16 | g << 8 | g;
      }
    ++lent;
    return true;
  }
  int lent = 0;

 private:
  int32_t (*m_grey)(int32_t, int32_t);
};

class CurveListener : public HBasicControllerInterface {
 public:
  void OnRulerValues(const std::vector<float>& v) override { values.push_back(v); }
  void OnRulerCurve(int32_t meaning, const std::vector<int32_t>& samples) override {
    meanings.push_back(meaning);
    curves.push_back(samples);
  }
  void OnRulerFinished() override { ++complete; }
  std::vector<std::vector<float>> values;
  std::vector<int32_t> meanings;
  std::vector<std::vector<int32_t>> curves;
  int complete = 0;
};

class FrozenView : public CaliperScreenView {
 public:
  bool IsImageFrozen() override { return frozen; }
  bool frozen = true;
};

class GreyLevelCalipers : public CaliperScreen {
 protected:
  ~GreyLevelCalipers() override { GetMeasImgInterfaceHolder().DeleteHeld(); }
  FrameImage* Install(int32_t (*grey)(int32_t, int32_t)) {
    auto* image = new FrameImage(grey);
    GetMeasImgInterfaceHolder().Set(image);
    return image;
  }
  std::unique_ptr<HRuler> Ruler(int32_t method) {
    HRulerRequest r;
    r.methodCode = method;
    r.listener = &listener;
    return std::unique_ptr<HRuler>(CreateCaliperRuler(screen, &frozen, r));
  }
  static void Place(HRuler& ruler, const std::vector<HPoint>& points) {
    for (HPoint p : points) {
      ruler.MoveTo(p.x, p.y);
      ruler.SetPoint(p.x, p.y);
    }
  }
  FrozenView frozen;
  CurveListener listener;
};

TEST_F(GreyLevelCalipers, TheProfileLineHandsTheGreyUnderItOnceDrawn) {
  FrameImage* image = Install([](int32_t x, int32_t) { return x; });
  auto ruler = Ruler(62);
  ASSERT_NE(ruler, nullptr);
  EXPECT_STREQ(ruler->GetClassName(), "HRulerProfileLine");
  ruler->MoveTo(40, 30);
  ruler->SetPoint(40, 30);
  ruler->MoveTo(45, 30);
  EXPECT_TRUE(listener.values.empty() || listener.values.back().empty()) << "no value while it is drawn";
  EXPECT_EQ(image->lent, 0) << "the frame is read only once the line stands";
  ruler->MoveTo(50, 30);
  ruler->SetPoint(50, 30);
  ASSERT_TRUE(ruler->IsFinished());
  EXPECT_EQ(image->lent, 1);
  ASSERT_EQ(listener.meanings, (std::vector<int32_t>{16}));
  std::vector<int32_t> want(11);
  std::iota(want.begin(), want.end(), 40);
  EXPECT_EQ(listener.curves[0], want) << "a 10-pixel line has 11 points";
  ASSERT_FALSE(listener.values.empty());
  EXPECT_FLOAT_EQ(listener.values.back()[0], 1.0f) << "its length in millimetres";
  EXPECT_EQ(listener.complete, 1);
}

// Over the edge between two grey levels the counts fall into two bins that
// add up to the pixels inside; one grey level fills one bin.
TEST_F(GreyLevelCalipers, TheHistogramEllipseCountsTheGreyLevelsInsideIt) {
  Install([](int32_t x, int32_t) { return x < 100 ? 60 : 180; });
  auto ruler = Ruler(59);
  ASSERT_NE(ruler, nullptr);
  Place(*ruler, {{70, 75}, {130, 75}, {130, 75}});
  ASSERT_TRUE(ruler->IsFinished());
  ASSERT_EQ(listener.meanings, (std::vector<int32_t>{12}));
  const std::vector<int32_t>& counts = listener.curves[0];
  ASSERT_EQ(counts.size(), 256u);
  const int32_t n = std::accumulate(counts.begin(), counts.end(), 0);
  EXPECT_EQ(n, counts[60] + counts[180]) << "no other grey level";
  EXPECT_NEAR(n, M_PI * 30 * 30, 0.05 * M_PI * 30 * 30) << "about the circle's pixels";
  EXPECT_NEAR(counts[60], counts[180], 0.05 * n) << "half on each side";

  listener.curves.clear();
  listener.meanings.clear();
  Install([](int32_t, int32_t) { return 97; });
  auto flat = Ruler(59);
  Place(*flat, {{70, 75}, {130, 75}, {130, 75}});
  ASSERT_EQ(listener.curves.size(), 1u);
  EXPECT_EQ(listener.curves[0][97], std::accumulate(listener.curves[0].begin(), listener.curves[0].end(), 0));
}

// B Hist's Trace tool: the outline traced by hand, joined to its start,
// counts the pixels it encloses.
TEST_F(GreyLevelCalipers, TheHistogramTraceCountsTheGreyLevelsInsideItsOutline) {
  Install([](int32_t x, int32_t) { return x < 100 ? 60 : 180; });
  auto ruler = Ruler(58);
  ASSERT_NE(ruler, nullptr);
  EXPECT_STREQ(ruler->GetClassName(), "HRulerHistTrace");
  ruler->MoveTo(60, 50);
  ruler->SetPoint(60, 50);
  for (int32_t x = 62; x <= 140; x += 2) ruler->MoveTo(x, 50);
  for (int32_t y = 52; y <= 100; y += 2) ruler->MoveTo(140, y);
  for (int32_t x = 138; x >= 60; x -= 2) ruler->MoveTo(x, 100);
  for (int32_t y = 98; y >= 56; y -= 2) ruler->MoveTo(60, y);
  ruler->SetPoint(60, 56);
  ASSERT_TRUE(ruler->IsFinished());
  ASSERT_EQ(listener.meanings, (std::vector<int32_t>{12}));
  const std::vector<int32_t>& counts = listener.curves[0];
  const int32_t n = std::accumulate(counts.begin(), counts.end(), 0);
  EXPECT_EQ(n, counts[60] + counts[180]);
  EXPECT_NEAR(n, 81 * 51, 0.05 * 81 * 51) << "the square's pixels";
  EXPECT_NEAR(counts[60], counts[180], 0.05 * n);
}

// The axes of the histogram ellipse come in the order they were drawn.
TEST_F(GreyLevelCalipers, TheHistogramEllipsesAxesKeepTheirOrder) {
  Install([](int32_t, int32_t) { return 10; });
  HRulerRequest r;
  r.methodCode = 59;
  r.meanings = {7, 8};
  r.listener = &listener;
  std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &frozen, r));
  Place(*ruler, {{80, 75}, {130, 75}});
  ruler->MoveTo(130, 100);  // narrows the width to 50 pixels across
  std::vector<HRulerValue> set;
  ruler->FillResults(set);
  ASSERT_EQ(set.size(), 2u);
  EXPECT_NEAR(set[0].value, 5.0f, 1e-4f) << "the 50-pixel fixed axis";
  EXPECT_LT(set[1].value, set[0].value);
}

// B Hist's Rect tool: a 10 by 10 rectangle of one grey level puts all its
// 100 pixels into that level's bin, whichever corner is set first; a [Set]
// on the start corner places nothing; the rectangle comes back from the
// image file point for point. Rect alone asks for no histogram.
TEST_F(GreyLevelCalipers, TheHistogramRectangleCountsEveryPixelBetweenItsCorners) {
  Install([](int32_t x, int32_t) { return x < 100 ? 77 : 200; });
  const struct {
    const char* name;
    HPoint first, second;
    int32_t grey;
  } cases[] = {{"down and right", {30, 40}, {39, 49}, 77}, {"up and left", {139, 49}, {130, 40}, 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    listener.curves.clear();
    listener.meanings.clear();
    auto ruler = Ruler(61);
    ASSERT_NE(ruler, nullptr);
    EXPECT_STREQ(ruler->GetClassName(), "HRulerHistRectangle");
    Place(*ruler, {c.first, c.first});
    EXPECT_FALSE(ruler->IsFinished()) << "a [Set] on the start corner";
    Place(*ruler, {c.second});
    ASSERT_TRUE(ruler->IsFinished());
    ASSERT_EQ(listener.meanings, (std::vector<int32_t>{12}));
    std::vector<int32_t> want(256, 0);
    want[static_cast<size_t>(c.grey)] = 100;
    EXPECT_EQ(listener.curves[0], want);
    const auto* drawer = static_cast<const HRectangleDrawer*>(ruler->GetDrawer());
    EXPECT_EQ(drawer->Rectangle().GetTopLeft(), HPoint(std::min(c.first.x, c.second.x), std::min(c.first.y, c.second.y)));
    const std::vector<HPoint> outline = drawer->ShapePoints(0);
    EXPECT_FALSE(outline.empty());

    HDataSet root(TAG_KIND_INT);
    ASSERT_TRUE(WriteRulers({ruler.get()}, &root));
    std::vector<std::unique_ptr<HRuler>> back = RestoreRulers(screen, &frozen, &root);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->GetDrawer()->ShapePoints(0), outline);
  }

  frozen.frozen = false;
  listener.curves.clear();
  auto plain = Ruler(7);
  ASSERT_NE(plain, nullptr);
  EXPECT_STREQ(plain->GetClassName(), "HRulerRectangle");
  Place(*plain, {{30, 40}, {39, 49}});
  EXPECT_TRUE(plain->IsFinished()) << "no histogram asked: a live image will do";
  EXPECT_TRUE(listener.curves.empty());
  auto live = Ruler(61);
  live->SetPoint(30, 40);
  EXPECT_FALSE(live->IsStarted()) << "the histogram refuses a live image";
}

TEST_F(GreyLevelCalipers, ALiveImageOrNoFrameGivesNoGrey) {
  frozen.frozen = false;
  auto live = Ruler(62);
  live->SetPoint(40, 30);
  EXPECT_FALSE(live->IsStarted()) << "[Set] is refused on a live image";
  frozen.frozen = true;
  auto lost = Ruler(62);
  Place(*lost, {{40, 30}, {44, 30}});
  ASSERT_EQ(listener.curves.size(), 1u);
  EXPECT_EQ(listener.curves[0], std::vector<int32_t>(5, -1)) << "no frame lent";
  auto empty = Ruler(59);
  Place(*empty, {{70, 75}, {130, 75}, {130, 75}});
  ASSERT_EQ(listener.curves.size(), 2u);
  EXPECT_EQ(std::accumulate(listener.curves[1].begin(), listener.curves[1].end(), 0), 0) << "nothing counted";
}

// A frame of chosen words: the samplers read the 4-bit value and the colour
// code of each point under a line, with the documented values off the frame
// and with nothing lent; each lending is handed back.
class WordFrame : public HMeasImgInterface {
 public:
  bool GetWorkingImage(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) override {
    width = 4;
    height = 2;
    // Nibble in bits 20-23, colour code in byte 1.
    pixels = {0x00300000u | (200u << 8), 0x00F00000u | (128u << 8), 0x00000000u | (56u << 8), 0x00A00000u,
              0, 0, 0, 0};
    return true;
  }
  void ReleaseWorkingImage() override { ++released; }
  int released = 0;
};

TEST(FrozenImageSampling, NibblesAndColourCodesAlongALineAndNothingOffTheFrame) {
  auto* frame = new WordFrame;
  GetMeasImgInterfaceHolder().Set(frame);
  HFrozenImageView view;
  const HLine row(HPoint(0, 0), HPoint(4, 0));  // its last point lies off the 4-pixel frame
  EXPECT_EQ(SampleNibbleAlong(view, row), std::vector<float>(5, 0.0f)) << "nothing lent";
  ASSERT_TRUE(LendFrozenImage(view));
  EXPECT_EQ(SampleNibbleAlong(view, row), (std::vector<float>{3, 15, 0, 10, 0}));
  // Over (-64, 64): a step of 0.5 a code, the middle code 0 (128 is no flow).
  const std::vector<float> converted = SampleConvertedAlong(view, row, -64.0f, 64.0f);
  EXPECT_EQ(converted, (std::vector<float>{(200 - 128) * 0.5f, 0.0f, (56 - 128) * 0.5f, -64.0f, -64.0f}));
  EXPECT_EQ(ConvertedPixelAt(view, HPoint(1, 0), -64.0f, 64.0f), 0.0f);
  ReturnFrozenImage(view);
  EXPECT_TRUE(view.IsEmpty());
  EXPECT_GE(frame->released, 1) << "the working copy is handed back";
  struct Case {
    float low, high;
    int32_t code;
    float value;
  } cases[] = {
      {-64, 64, 128, 0.0f},        // no flow, whatever the range
      // Over (0, 128) the middle step d is 128: codes count from it, wrapping.
      {0, 128, 0, 64.0f},
      {0, 128, 200, 36.0f},
      {5, 5, 10, 0.0f},            // a range without width converts nothing
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(ConvertColourCode(c.low, c.high, c.code), c.value) << c.code;
  GetMeasImgInterfaceHolder().DeleteHeld();
}

}  // namespace
