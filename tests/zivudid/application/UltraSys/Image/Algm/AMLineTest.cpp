// The anatomical M trace: each B frame kept in its display cine gives as
// many AM lines as the line period asks for, sampled bilinearly in the
// newest pair of frames along the sampling points; the strip's image stores
// them and sweeps them in as columns; frozen, a moved line samples every
// stored line again from its own frames.
#include <gtest/gtest.h>

#include <array>

#include <cstring>
#include <vector>

#include "support/MemoryCine.h"
#include "zivudid/application/UltraSys/Image/Algm/HAMImgAlgm.h"
#include "zivudid/application/UltraSys/Image/Algm/SurfaceRecorder.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscParamFacade.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgFactory.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealTImg.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {
constexpr int32_t kAmFrameLines = 8, kAmFrameSamples = 64;
constexpr int32_t kAmFrameBytes = HAMLine::kFrameHeaderBytes + kAmFrameLines * HAMLine::kFrameLinePitch;

class HAmFactory : public HImgFactory {
 public:
  HTImgAlgm* CreateAmAlgm() override { return new HAMImgAlgm; }
};

class AMLines : public ::testing::Test {
 protected:
  void SetUp() override {
    HFeImgParam::GetInstance().ResetForTests();
    HBaseImgParam::ResetForTests();
    HImgFactory::Install(&factory);
    HAMSamplingParams::GetInstance().Reset();
    HAMCapture::GetInstance().ResetPhase();
    HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(0);
    ASSERT_NE(r, nullptr);
    savedSamples = r->bSamplesPerLine;
    r->bSamplesPerLine = kAmFrameSamples;
    ASSERT_TRUE(CreateMemoryCine(bBlock, CINE_KIND_2D, 0, kAmFrameBytes, 3));
    ASSERT_TRUE(CreateMemoryCine(amBlock, CINE_KIND_AM, 0, HAMLine::kBytes, 64));
    sn = HBaseImgParam::AddAmParam();
    HBaseImgParam::SetAmRect(sn, 100, 50, 400, 290);
    HBaseImgParam::SetAmShow(sn, true);
  }
  void TearDown() override {
    HRealCineDevice::GetInstance().RemovePartition(CINE_KIND_2D, 0);
    HRealCineDevice::GetInstance().RemovePartition(CINE_KIND_AM, 0);
    HBeImgParam::GetInstance()->GetRecord(0)->bSamplesPerLine = savedSamples;
    HAMSamplingParams::GetInstance().Reset();
    HImgFactory::Install(nullptr);
    HBaseImgParam::ResetForTests();
  }
  // Points: the first at `at`, the rest on the lowest line (outside).
  static void SamplePoints(HAMSamplePoint at, float rate = 50.0f, int32_t period = 10) {
    HAMSamplingParams& p = HAMSamplingParams::GetInstance();
    HAMSamplingParams::Points points;
    points.fill(HAMSamplePoint{0, 5});
    points[0] = at;
    points[1] = {-1, -1};
    points[2] = {3, kAmFrameSamples - 1};
    p.SetSourceImage(0);
    p.SetPointCount(HAMSamplingParams::kPoints);
    p.SetPoints(points);
    p.SetLineTiming(rate, period);
    p.Apply();
  }
  // The strip started on the points at (2.5, 3.5), and the lines of two B
  // frames 40 apart taken and stored.
  static void StoreTwoFramesOfLines(HRealAMImg& image) {
    image.Start(8);
    SamplePoints({2.5f, 3.5f});
    for (int32_t f = 0; f < 2; ++f) {
      AddFrame(static_cast<uint32_t>(10 + f), 40 * f);
      HAMCapture::GetInstance().Capture();
    }
    while (image.Step()) {
    }
  }
  // A B frame whose sample (l, s) is 2 s + 10 l + offset, stamped time.
  static void AddFrame(uint32_t time, int32_t offset, uint8_t area = 0) {
    std::vector<uint8_t> frame(kAmFrameBytes, 0);
    PutLE32(frame.data(), time);
    for (int32_t l = 0; l < kAmFrameLines; ++l)
      for (int32_t s = 0; s < kAmFrameSamples; ++s)
        frame[static_cast<size_t>(HAMLine::kFrameHeaderBytes + l * HAMLine::kFrameLinePitch + s)] =
            static_cast<uint8_t>(2 * s + 10 * l + offset);
    HCineMemoryAccess cine(CINE_KIND_2D, area);
    ASSERT_TRUE(cine && cine->WriteFrame(frame.data(), kAmFrameBytes, -1));
  }
  // The lines the strip's image has waiting, taken out.
  static std::vector<std::vector<uint8_t>> Queued(HTImgAlgm& algm) {
    std::vector<std::vector<uint8_t>> lines;
    std::vector<uint8_t> line(HAMLine::kBytes);
    while (algm.TakeLine(line.data(), 0)) lines.push_back(line);
    return lines;
  }
  static std::vector<uint8_t> StoredLine(int32_t index, uint8_t area = 0) {
    std::vector<uint8_t> line(HAMLine::kBytes);
    HCineMemoryAccess cine(CINE_KIND_AM, area);
    EXPECT_TRUE(cine && cine->ReadFrame(line.data(), HAMLine::kBytes, index));
    return line;
  }
  HAmFactory factory;
  HSurfaceRecorder surface;
  std::vector<uint8_t> bBlock, amBlock;
  uint16_t savedSamples = 0;
  int32_t sn = -1;
};

TEST(AMLineTime, FramesPerLineAndTheLinesAFrameSpanGives) {
  const HAMProcessUtil util(50.0f, 8);
  EXPECT_FLOAT_EQ(util.FramesPerLine(), 0.4f);
  EXPECT_EQ(util.LineCountForFrames(0), 0);
  EXPECT_EQ(util.LineCountForFrames(1), 1);
  EXPECT_EQ(util.LineCountForFrames(11), 26);
  EXPECT_EQ(HAMProcessUtil(50.0f, 0).LineCountForFrames(5), 0) << "no period, no lines";
}

TEST(AMLineTime, FramePairsOfARangeInterpolateTheirTimesAndNeverGoBack) {
  const HAMProcessUtil util(50.0f, 10);  // half a frame a line
  std::vector<HAMSourceRecord> r;
  auto timeOf = [](int32_t f) { return static_cast<uint32_t>(100 + 20 * f); };
  ASSERT_EQ(util.BuildFramePairs(2, 4, 0, 4, timeOf, r), 5);
  const int32_t a[] = {2, 2, 3, 3, 4};
  const float w[] = {0, 0.5f, 0, 0.5f, 0};
  const uint32_t t[] = {140, 150, 160, 170, 180};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(r[i].frameA, a[i]) << i;
    EXPECT_FLOAT_EQ(r[i].weight, w[i]) << i;
    EXPECT_EQ(r[i].time, t[i]) << i;
  }
  EXPECT_EQ(util.BuildFramePairs(3, 3, 0, 9, timeOf, r), 1);
  EXPECT_EQ(r[0].frameB, 3);
  EXPECT_EQ(util.BuildFramePairs(4, 2, 0, 9, timeOf, r), 0) << "reversed";
  EXPECT_EQ(util.BuildFramePairs(2, 4, 5, 4, timeOf, r), 0) << "empty line range";
}

// The first frame alone gives one line of weight 0; every later frame
// gives the lines its share of the line period holds (a phase of exactly 1
// still gives one): at 10 ms two a frame, at 8 ms two or three.
TEST_F(AMLines, EachFrameQueuesTheLinesItsShareOfTheLinePeriodGives) {
  struct Case {
    int32_t period;
    std::vector<int32_t> counts;
    std::vector<float> secondFrameWeights;
  };
  for (const Case& c : {Case{10, {1, 2, 2, 2}, {0.5f, 1.0f}}, Case{8, {1, 2, 3, 2}, {0.4f, 0.8f}}}) {
    SCOPED_TRACE(c.period);
    HRealCineDevice::GetInstance().RemovePartition(CINE_KIND_2D, 0);
    ASSERT_TRUE(CreateMemoryCine(bBlock, CINE_KIND_2D, 0, kAmFrameBytes, 8));
    HAMCapture::GetInstance().ResetPhase();
    HAMImgAlgm algm;
    SamplePoints({2.5f, 3.5f}, 50.0f, c.period);
    for (size_t f = 0; f < c.counts.size(); ++f) {
      AddFrame(static_cast<uint32_t>(1000 + f), 0);
      ASSERT_EQ(HAMCapture::GetInstance().Capture(), c.counts[f]) << f;
      const auto lines = Queued(algm);
      ASSERT_EQ(static_cast<int32_t>(lines.size()), c.counts[f]);
      for (size_t k = 0; k < lines.size(); ++k) {
        const HAMSourceRecord s = HAMSourceRecord::Read(lines[k].data());
        // Every line carries the older frame's stamp, in its header too.
        EXPECT_EQ(s.time, f == 0 ? 1000u : 1000u + f - 1) << f;
        EXPECT_EQ(GetLE32(lines[k].data()), s.time);
        EXPECT_EQ(s.frameB, static_cast<int32_t>(f));
        EXPECT_EQ(s.frameA, f == 0 ? 0 : static_cast<int32_t>(f) - 1);
        if (f == 0) {
          EXPECT_EQ(s.weight, 0.0f);
        }
        if (f == 1) {
          EXPECT_NEAR(s.weight, c.secondFrameWeights[k], 1e-6) << k;
        }
      }
    }
  }
}

// The strip's rate code (a sweep speed's milliseconds a column) is the line
// period: after two frames at 8 ms the phase stands at 0.2; the same code
// again keeps it, another one starts the time base over (the next frame's
// first line of weight 0) at its own period, and a code of 0 is no period.
TEST_F(AMLines, TheRateCodeIsTheLinePeriodAndANewOneStartsItOver) {
  struct Case {
    int32_t index, period;
    std::vector<float> weights;
  } cases[] = {{2, 8, {0.2f, 0.6f, 1.0f}}, {3, 16, {0.0f, 0.8f}}, {1, 4, {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f}},
               {0, 8, {0.2f, 0.6f, 1.0f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    HRealCineDevice::GetInstance().RemovePartition(CINE_KIND_2D, 0);
    ASSERT_TRUE(CreateMemoryCine(bBlock, CINE_KIND_2D, 0, kAmFrameBytes, 8));
    HAMCapture::GetInstance().ResetPhase();
    HAMImgAlgm algm;
    SamplePoints({2.5f, 3.5f}, 50.0f, 8);
    for (uint32_t f = 0; f < 2; ++f) {
      AddFrame(1000 + f, 0);
      HAMCapture::GetInstance().Capture();
    }
    Queued(algm);
    ApplyAMRateIndex(c.index);
    EXPECT_EQ(HAMSamplingParams::GetInstance().Get().linePeriod, c.period);
    AddFrame(1002, 0);
    ASSERT_EQ(HAMCapture::GetInstance().Capture(), static_cast<int32_t>(c.weights.size()));
    const auto lines = Queued(algm);
    for (size_t k = 0; k < lines.size(); ++k)
      EXPECT_NEAR(HAMSourceRecord::Read(lines[k].data()).weight, c.weights[k], 1e-5) << k;
  }
}

// A point inside is the bilinear mix of its four samples in each frame,
// then of the two frames by the line's weight; a gap point and points on
// the range's edge (the lowest line, the last sample) take the fill.
TEST_F(AMLines, TheGreySamplesMixTheFourNeighboursAndThePairEdgesAreOutside) {
  HAMImgAlgm algm;
  SamplePoints({2.5f, 3.5f});
  AddFrame(10, 0);
  ASSERT_EQ(HAMCapture::GetInstance().Capture(), 1);
  AddFrame(11, 40);
  ASSERT_EQ(HAMCapture::GetInstance().Capture(), 2);
  const auto lines = Queued(algm);
  ASSERT_EQ(lines.size(), 3u);
  // (2.5, 3.5): samples 26, 28, 36, 38 average 32 in the first frame, 72
  // in the second; the weight of the second is 0.5 and then 1.
  const int32_t want[] = {32, 52, 72};
  for (size_t k = 0; k < 3; ++k) {
    const uint8_t* grey = lines[k].data() + HAMLine::kGreyAt;
    EXPECT_EQ(grey[0], want[k]) << k;
    for (int32_t i : {1, 2, 3, 479}) EXPECT_EQ(grey[i], 0) << k << " point " << i;
    EXPECT_EQ(lines[k][HAMLine::kVelocityAt], 128) << "no flow in the colour layer";
  }
}

// The capture samples along the line as the strip's back-end record holds
// it, whatever the sampling values held before they were handed over.
TEST_F(AMLines, TheCaptureSamplesAlongTheLineTheRecordHolds) {
  HAMImgAlgm algm;
  SamplePoints({2.5f, 3.5f});
  std::array<HAMSamplePoint, HRealAMImgBePara::kDots> table{};
  HBeImgParam::LockAm(0);
  HBeImgParam::GetAmSampleDotCoord(0, table.data());
  EXPECT_FLOAT_EQ(table[0].sample, 3.5f) << "handed over in the picture's own samples";
  table[0] = {4.5f, 6.5f};  // 52, 54, 62 and 64
  HBeImgParam::SetAmSampleDotCoord(0, table.data());
  HBeImgParam::UnlockAm(0);
  AddFrame(10, 0);
  ASSERT_EQ(HAMCapture::GetInstance().Capture(), 1);
  const auto lines = Queued(algm);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0][HAMLine::kGreyAt], 58);
}

// The strip's image stores each line into the AM cine and sweeps it in as
// a column: the 480 points over the strip's 240 rows take every second
// point, the last row the pair before the end.
TEST_F(AMLines, TheImageStoresEachLineAndSweepsItInAsAColumn) {
  HRealAMImg image;
  image.Start(8);
  SamplePoints({2.5f, 3.5f});
  AddFrame(10, 0);
  ASSERT_EQ(HAMCapture::GetInstance().Capture(), 1);
  ASSERT_TRUE(image.HasData(false));
  ASSERT_TRUE(image.Step());
  EXPECT_FALSE(image.Step());
  {
    HCineMemoryAccess cine(CINE_KIND_AM, 0);
    ASSERT_TRUE(cine);
    EXPECT_EQ(cine->GetFrameCount(), 1);
  }
  EXPECT_EQ(StoredLine(0)[HAMLine::kGreyAt], 32);
  // The rows of a column, straight from the algorithm.
  HAMImgAlgm algm;
  std::vector<uint8_t> line(HAMLine::kBytes, 0);
  for (int32_t k = 0; k < 480; ++k) line[static_cast<size_t>(HAMLine::kGreyAt + k)] = static_cast<uint8_t>(k / 2);
  line[HAMLine::kGreyAt + 478] = 100;
  line[HAMLine::kGreyAt + 479] = 200;
  ASSERT_TRUE(algm.LineToColumn(line.data(), HImgRect{0, 0, 10, 240}, sn));
  EXPECT_EQ(algm.ColumnBuffer()[0], 0u);
  EXPECT_EQ(algm.ColumnBuffer()[100], 100u * 0x010101u);
  EXPECT_EQ(algm.ColumnBuffer()[239], 100u * 0x010101u) << "row 239 takes point 478";
  ASSERT_TRUE(algm.LineToColumn(line.data(), HImgRect{0, 0, 10, 480}, sn));
  EXPECT_EQ(algm.ColumnBuffer()[479], 100u * 0x010101u) << "the last row is moved back one point";
}

// Each B area's trace keeps its lines in a channel of its own: sampled from
// the third picture, the lines go to the third AM channel (the first takes
// none more) and the strip starts over with them rather than run on after
// the first area's columns; a new live period starts every trace's channel
// over but for one standing frozen beside the scan.
TEST_F(AMLines, EachAreasLinesGoToItsOwnChannel) {
  constexpr uint8_t kArea = 2;
  HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(kArea);
  ASSERT_NE(r, nullptr);
  const uint16_t samples = r->bSamplesPerLine;
  r->bSamplesPerLine = kAmFrameSamples;
  std::vector<uint8_t> b2, am2;
  ASSERT_TRUE(CreateMemoryCine(b2, CINE_KIND_2D, kArea, kAmFrameBytes, 3));
  ASSERT_TRUE(CreateMemoryCine(am2, CINE_KIND_AM, kArea, HAMLine::kBytes, 64));
  HRealAMImg image;
  StoreTwoFramesOfLines(image);
  auto lines = [](uint8_t area) {
    HCineMemoryAccess cine(CINE_KIND_AM, area);
    return cine ? cine->GetFrameCount() : -1;
  };
  const int32_t firstLines = lines(0);
  const HImgRect rect = HBaseImgParam::GetAmRect(sn);
  auto litColumns = [&] {
    int32_t lit = 0;
    for (int32_t x = rect.left; x < rect.right; ++x)
      for (int32_t y = rect.top; y < rect.bottom; ++y)
        if (surface.At(x, y) != 0) {
          ++lit;
          break;
        }
    return lit;
  };
  ASSERT_GT(firstLines, 1);
  ASSERT_GE(litColumns(), 2) << "the first area's lines are drawn";
  HAMSamplingParams::GetInstance().SetSourceImage(kArea);
  HAMSamplingParams::GetInstance().Apply();
  AddFrame(10, 40, kArea);
  ASSERT_EQ(HAMCapture::GetInstance().Capture(), 1);
  ASSERT_TRUE(image.Step());
  EXPECT_EQ(lines(kArea), 1);
  EXPECT_EQ(lines(0), firstLines) << "the first area's trace took the line";
  EXPECT_EQ(StoredLine(0, kArea)[HAMLine::kGreyAt], 72) << "the line is not the third picture's";
  EXPECT_LE(litColumns(), 1) << "the strip runs on after the first area's columns";
  {
    HCineMemoryAccess cine(CINE_KIND_AM, kArea);
    cine->SetStanding(true);
  }
  image.Start(8);
  EXPECT_EQ(lines(kArea), 1) << "a standing trace lost its lines";
  {
    HCineMemoryAccess cine(CINE_KIND_AM, kArea);
    cine->SetStanding(false);
  }
  image.Start(8);
  EXPECT_EQ(lines(kArea), 0);
  HRealCineDevice::GetInstance().RemovePartition(CINE_KIND_2D, kArea);
  HRealCineDevice::GetInstance().RemovePartition(CINE_KIND_AM, kArea);
  r->bSamplesPerLine = samples;
}

// Frozen, the lines moved: 1044 samples every stored line again along the
// new points from its own frame pair; a line whose frames left the B cine
// goes black rather than show where the lines were.
TEST_F(AMLines, AFrozenRebuildSamplesTheStoredLinesAlongTheNewPoints) {
  HRealAMImg image;
  StoreTwoFramesOfLines(image);
  int32_t stored = 0;
  {
    HCineMemoryAccess cine(CINE_KIND_AM, 0);
    stored = cine->GetFrameCount();
  }
  ASSERT_EQ(stored, 3);
  SamplePoints({4.5f, 6.5f});  // 52, 54, 62 and 64: 58 in the first frame
  ASSERT_EQ(image.OnRequest(1044, 0), 1);
  const int32_t want[] = {58, 78, 98};
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(StoredLine(i)[HAMLine::kGreyAt], want[i]) << i;
  // Two more frames push frame 0 out of the three the B cine holds.
  for (int32_t f = 2; f < 4; ++f) AddFrame(static_cast<uint32_t>(10 + f), 40 * f);
  SamplePoints({2.5f, 3.5f});
  ASSERT_EQ(image.OnRequest(1044, 0), 1);
  for (int32_t i = 0; i < 3; ++i) {
    const std::vector<uint8_t> line = StoredLine(i);
    EXPECT_EQ(HAMSourceRecord::Read(line.data()).frameA, 0) << "the line keeps its place " << i;
    EXPECT_EQ(line[HAMLine::kGreyAt], 0) << "a line whose frame is gone shows nothing " << i;
  }
}

// Live, a redraw finds the line moved since the stored lines were taken
// (the record's changed mark): they are sampled again along it, once, and
// the mark comes down. Frozen, or with the mark down, the redraw leaves
// them as they are.
TEST_F(AMLines, ALiveRedrawAfterTheLineMovedSamplesTheStoredLinesAgain) {
  HRealAMImg image;
  StoreTwoFramesOfLines(image);
  const int32_t before = StoredLine(0)[HAMLine::kGreyAt];
  struct Case {
    const char* what;
    bool live;
    bool moved;
    int32_t first;  // grey of the first stored line after the redraw
  };
  // 52, 54, 62 and 64 give 58 in the first frame.
  const Case cases[] = {{"frozen", false, true, before}, {"live, the line where it was", true, false, before},
                        {"live, the line moved", true, true, 58}};
  for (const Case& c : cases) {
    SamplePoints({2.5f, 3.5f});
    if (c.moved) SamplePoints({4.5f, 6.5f});
    EXPECT_EQ(HBaseImgParam::GetAmChanged(sn), c.moved) << c.what;
    g_bImagingRunning = c.live;
    g_bModeAM = true;
    ASSERT_EQ(image.OnRequest(1027, 0), 1);
    g_bImagingRunning = false;
    g_bModeAM = false;
    EXPECT_EQ(StoredLine(0)[HAMLine::kGreyAt], c.first) << c.what;
    EXPECT_EQ(HBaseImgParam::GetAmChanged(sn), c.moved && !c.live) << c.what;
    if (c.moved) {
      // Back to the first line for the next case, the stored lines with it.
      SamplePoints({2.5f, 3.5f});
      ASSERT_EQ(image.OnRequest(1044, 0), 1);
      EXPECT_FALSE(HBaseImgParam::GetAmChanged(sn)) << "a frozen rebuild takes the mark down too";
    }
    HBaseImgParam::SetAmChanged(sn, false);
  }
}

// A blanked strip shows clear instead of its lines, live or frozen, and
// goes on storing the lines it takes; a line moved meanwhile is not
// sampled again. Unblanked, the redraw shows the stored lines again.
// Another number of dots a line (1077) starts the strip over clear as a
// new place does.
TEST_F(AMLines, ABlankedStripShowsClearAndStillStoresItsLines) {
  HRealAMImg image;
  StoreTwoFramesOfLines(image);
  const HImgRect rect = HBaseImgParam::GetAmRect(sn);
  auto litPixels = [&] {
    int32_t lit = 0;
    for (int32_t y = rect.top; y < rect.bottom; ++y)
      for (int32_t x = rect.left; x < rect.right; ++x) lit += surface.At(x, y) != 0 ? 1 : 0;
    return lit;
  };
  ASSERT_GT(litPixels(), 0) << "the stored lines are drawn";
  const int32_t before = StoredLine(0)[HAMLine::kGreyAt];

  HBaseImgParam::SetAmBlank(sn, true);
  SamplePoints({4.5f, 6.5f});  // the line moved: the changed mark is up
  ASSERT_TRUE(HBaseImgParam::GetAmChanged(sn));
  g_bImagingRunning = true;
  g_bModeAM = true;
  ASSERT_EQ(image.OnRequest(1027, 0), 1);
  EXPECT_EQ(litPixels(), 0) << "live, blanked";
  EXPECT_FALSE(HBaseImgParam::GetAmChanged(sn));
  EXPECT_EQ(StoredLine(0)[HAMLine::kGreyAt], before) << "not sampled again";
  int32_t stored = 0;
  {
    HCineMemoryAccess cine(CINE_KIND_AM, 0);
    stored = cine->GetFrameCount();
  }
  AddFrame(12, 80);
  HAMCapture::GetInstance().Capture();
  ASSERT_TRUE(image.Step());
  while (image.Step()) {
  }
  {
    HCineMemoryAccess cine(CINE_KIND_AM, 0);
    EXPECT_GT(cine->GetFrameCount(), stored) << "the lines taken are stored";
  }
  EXPECT_EQ(litPixels(), 0) << "and not drawn";
  g_bImagingRunning = false;
  g_bModeAM = false;
  TImgPageRange range;
  range.StartPage = 0;
  range.EndPage = 2;
  ASSERT_EQ(image.OnRequest(1030, reinterpret_cast<intptr_t>(&range)), 1);
  EXPECT_EQ(litPixels(), 0) << "frozen, a page range shows clear too";

  HBaseImgParam::SetAmBlank(sn, false);
  ASSERT_EQ(image.OnRequest(1030, reinterpret_cast<intptr_t>(&range)), 1);
  EXPECT_GT(litPixels(), 0) << "unblanked, the pages are drawn";
  ASSERT_EQ(image.OnRequest(1077, 0), 1);
  EXPECT_EQ(litPixels(), 0) << "a new number of dots a line starts the strip clear";
}

// With colour on, a frame holds its B lines twice and then its colour lines
// of (velocity, power) pairs; the three colour layers of a line are the
// pair's bilinear mix at the colour points, inside the colour box only.
class AMColourLines : public AMLines {
 protected:
  static constexpr int32_t kColourLines = 8;
  static constexpr int32_t kFrameBytes =
      HAMLine::kFrameHeaderBytes + (2 * kAmFrameLines + kColourLines) * HAMLine::kFrameLinePitch;
  void SetUp() override {
    AMLines::SetUp();
    HBcFePara& fe = HFeImgParam::GetInstance().m_Bc;
    fe.BLineCount = kAmFrameLines;
    fe.CLineCount = kColourLines;
    HRealCineDevice::GetInstance().RemovePartition(CINE_KIND_2D, 0);
    ASSERT_TRUE(CreateMemoryCine(bBlock, CINE_KIND_2D, 0, kFrameBytes, 4));
    HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(0);
    saved = *r;
    r->colourOn = true;
    r->colourSampleCount = 256;
    r->colourWindow = HColourWindow{4, 40, 1.0f, 6.0f};
    r->colourThreshold = 6;
    r->colourPriority = 0.8f;
    for (uint32_t i = 0; i < 256; ++i) r->colourPalette[i] = 0xA00000u + i;
  }
  void TearDown() override {
    *HBeImgParam::GetInstance()->GetRecord(0) = saved;
    std::array<uint32_t, 256> grey{};
    for (uint32_t i = 0; i < 256; ++i) grey[i] = i * 0x010101u;
    HBeImgParam::SetAmColorMap(0, grey.data());
    HBeImgParam::SetAcmColorOn(0, true);
    AMLines::TearDown();
  }
  // Colour points: the first at `at`, the second outside the box.
  static void ColourPoints(HAMSamplePoint at) {
    HAMSamplingParams::Points points{};
    points[0] = at;
    points[1] = {3.5f, 45.5f};
    HAMSamplingParams::GetInstance().SetColourPoints(points);
    HAMSamplingParams::GetInstance().Apply();
  }
  // B as AddFrame's; the flow: velocity step v (signed) and power p at
  // colour lines 3-4, samples 10-11, still elsewhere.
  static void AddColourFrame(uint32_t time, int8_t v, uint8_t p) {
    std::vector<uint8_t> frame(kFrameBytes, 0);
    PutLE32(frame.data(), time);
    for (int32_t l = 0; l < kAmFrameLines; ++l)
      for (int32_t s = 0; s < kAmFrameSamples; ++s)
        frame[static_cast<size_t>(HAMLine::kFrameHeaderBytes + l * HAMLine::kFrameLinePitch + s)] =
            static_cast<uint8_t>(2 * s + 10 * l);
    uint8_t* colour = frame.data() + HAMLine::kFrameHeaderBytes + 2 * kAmFrameLines * HAMLine::kFrameLinePitch;
    for (int32_t l = 3; l <= 4; ++l)
      for (int32_t k = 10; k <= 11; ++k) {
        colour[l * HAMLine::kFrameLinePitch + 2 * k] = static_cast<uint8_t>(v);
        colour[l * HAMLine::kFrameLinePitch + 2 * k + 1] = p;
      }
    HCineMemoryAccess cine(CINE_KIND_2D, 0);
    ASSERT_TRUE(cine && cine->WriteFrame(frame.data(), kFrameBytes, -1));
  }
  HBeImgRecord saved;
};

TEST_F(AMColourLines, TheColourLayersAreSampledAtTheColourPointsInsideTheBox) {
  struct Case {
    const char* what;
    HAMSamplePoint at;
    int8_t velocity;
    int32_t wantVelocity, wantPower;
    float boxTop = 1.0f;
  };
  const Case cases[] = {
      {"in the flow", {3.5f, 10.5f}, 40, 168, 100},
      {"flow away", {3.5f, 10.5f}, -40, 88, 100},
      // Half on line 4, half on line 5 of still tissue: half the step.
      {"the flow's edge", {4.5f, 10.5f}, 40, 148, 50},
      {"still tissue in the box", {5.5f, 30.5f}, 40, 128, 0},
      {"outside the box", {6.5f, 10.5f}, 40, 128, 0},
      // A box reaching above the first line samples none above it.
      {"above the first line", {-1.5f, 10.5f}, 40, 128, 0, -4.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HRealCineDevice::GetInstance().RemovePartition(CINE_KIND_2D, 0);
    ASSERT_TRUE(CreateMemoryCine(bBlock, CINE_KIND_2D, 0, kFrameBytes, 4));
    HAMCapture::GetInstance().ResetPhase();
    HBeImgParam::GetInstance()->GetRecord(0)->colourWindow.firstLine = c.boxTop;
    HAMImgAlgm algm;
    SamplePoints({2.5f, 3.5f});
    ColourPoints(c.at);
    AddColourFrame(10, c.velocity, 100);
    ASSERT_EQ(HAMCapture::GetInstance().Capture(), 1);
    const auto lines = Queued(algm);
    ASSERT_EQ(lines.size(), 1u);
    const uint8_t* line = lines[0].data();
    EXPECT_EQ(line[HAMLine::kGreyAt], 32) << "the grey is taken from the first B copy";
    EXPECT_EQ(line[HAMLine::kVelocityAt], c.wantVelocity);
    EXPECT_EQ(line[HAMLine::kV2At], c.wantPower);
    EXPECT_EQ(line[HAMLine::kV0At], 0);
    EXPECT_EQ(line[HAMLine::kVelocityAt + 1], 128) << "a point outside the box has no flow";
  }
}

// The column shows the source picture's colour code of the flow where the
// flow's step is above the threshold and the tissue dark enough; elsewhere
// the grey through the display colours. Power shows layer V2 instead.
TEST_F(AMColourLines, TheColumnShowsTheFlowsColourOverDarkTissueOnly) {
  HAMImgAlgm algm;
  SamplePoints({2.5f, 3.5f});
  std::vector<uint8_t> line(HAMLine::kBytes, 0);
  std::memset(line.data() + HAMLine::kVelocityAt, 128, HAMLine::kMaxPoints);
  for (int32_t k = 0; k < 480; ++k) line[static_cast<size_t>(HAMLine::kGreyAt + k)] = k < 240 ? 40 : 200;
  for (int32_t k = 100; k < 300; ++k) {
    line[static_cast<size_t>(HAMLine::kVelocityAt + k)] = 168;  // 40 steps towards the face
    line[static_cast<size_t>(HAMLine::kV2At + k)] = 90;
  }
  for (int32_t k = 20; k < 40; ++k) line[static_cast<size_t>(HAMLine::kVelocityAt + k)] = 131;  // below the threshold
  // Across the wrap: 250 and 4 meet at 255 (the fastest towards the
  // face), not at 127.
  line[HAMLine::kVelocityAt + 61] = 250;
  line[HAMLine::kVelocityAt + 62] = 4;
  ASSERT_TRUE(algm.LineToColumn(line.data(), HImgRect{0, 0, 10, 480}, sn));
  const uint32_t* column = algm.ColumnBuffer();
  EXPECT_EQ(column[150], 0xA00000u + 0xC0u + 20u) << "towards the face, 40 steps";
  EXPECT_EQ(column[250], 200u * 0x010101u) << "bright tissue keeps its grey";
  EXPECT_EQ(column[30], 40u * 0x010101u) << "too slow for colour";
  EXPECT_EQ(column[400], 200u * 0x010101u);
  ASSERT_TRUE(algm.LineToColumn(line.data(), HImgRect{0, 0, 10, 320}, sn));
  EXPECT_EQ(algm.ColumnBuffer()[41], 0xA00000u + 0xFFu) << "row 41 lies half-way between points 61 and 62";
  HBeImgParam::GetInstance()->GetRecord(0)->powerDisplay = true;
  ASSERT_TRUE(algm.LineToColumn(line.data(), HImgRect{0, 0, 10, 480}, sn));
  EXPECT_EQ(algm.ColumnBuffer()[150], 0xA00000u + 90u + 128u) << "power 90 in its own code";
  EXPECT_EQ(algm.ColumnBuffer()[30], 40u * 0x010101u) << "no power there";
  HBeImgParam::GetInstance()->GetRecord(0)->colourOn = false;
  ASSERT_TRUE(algm.LineToColumn(line.data(), HImgRect{0, 0, 10, 480}, sn));
  EXPECT_EQ(algm.ColumnBuffer()[150], 40u * 0x010101u) << "colour off: grey alone";
}

// The strip's own display values: the grey shows through the map it is
// given, and its colour switch off shows the grey alone where the picture
// has flow; a colour state reset makes the look-ups again (a palette
// changed meanwhile shows).
TEST_F(AMColourLines, TheStripsMapAndColourSwitchDecideWhatTheColumnShows) {
  HAMImgAlgm algm;
  SamplePoints({2.5f, 3.5f});
  std::vector<uint8_t> line(HAMLine::kBytes, 0);
  std::memset(line.data() + HAMLine::kVelocityAt, 128, HAMLine::kMaxPoints);
  for (int32_t k = 0; k < 480; ++k) line[static_cast<size_t>(HAMLine::kGreyAt + k)] = 40;
  for (int32_t k = 100; k < 300; ++k) line[static_cast<size_t>(HAMLine::kVelocityAt + k)] = 168;
  std::array<uint32_t, 256> bluish{};
  for (uint32_t i = 0; i < 256; ++i) bluish[i] = i / 2 << 8 | i;
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    HBeImgParam::SetAmColorMap(0, bluish.data());
  }
  ASSERT_TRUE(algm.LineToColumn(line.data(), HImgRect{0, 0, 10, 480}, sn));
  EXPECT_EQ(algm.ColumnBuffer()[30], 20u << 8 | 40u) << "the grey through the strip's map";
  EXPECT_EQ(algm.ColumnBuffer()[150], 0xA00000u + 0xC0u + 20u) << "the flow in the picture's colour";
  HBeImgParam::SetAcmColorOn(0, false);
  ASSERT_TRUE(algm.LineToColumn(line.data(), HImgRect{0, 0, 10, 480}, sn));
  EXPECT_EQ(algm.ColumnBuffer()[150], 20u << 8 | 40u) << "the strip's colour off";
  HBeImgParam::SetAcmColorOn(0, true);
  for (uint32_t i = 0; i < 256; ++i) HBeImgParam::GetInstance()->GetRecord(0)->colourPalette[i] = 0x00B000u + i;
  HBeImgParam::ResetAMColorState();
  ASSERT_TRUE(algm.LineToColumn(line.data(), HImgRect{0, 0, 10, 480}, sn));
  EXPECT_EQ(algm.ColumnBuffer()[150], 0x00B000u + 0xC0u + 20u) << "the look-ups made again";
}

}  // namespace
