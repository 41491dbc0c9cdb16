// The sweep of the time-line strips and M line processing: columns per
// present, the presented groups, frozen redraws from the M cine, and each M
// line resampled and mapped to a column.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/MemoryCine.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/application/UltraSys/Image/Algm/HMImgAlgm.h"
#include "zivudid/application/UltraSys/Image/Algm/SurfaceRecorder.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgFactory.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealTImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"

namespace {
// Builds one M line record: the header bytes stay zero and the callback gives the value of each
// sample by its index, so a test can tell from a drawn pixel which sample reached it.
std::vector<uint8_t> MLine(const std::function<uint8_t(int32_t)>& sample) {
  std::vector<uint8_t> line(HMImgAlgm::kLineBytes, 0);
  for (int32_t k = 0; k < HMImgAlgm::kSamples; ++k) line[HMImgAlgm::kHeaderBytes + k] = sample(k);
  return line;
}

// Googletest builds a new fixture for each test, so every test starts with a black surface and no
// recorded locks. The front-end parameters, cine partitions and probe link are shared singletons,
// so they are reset around each test instead.
class TimeLine : public ::testing::Test {
 protected:
  void SetUp() override { HFeImgParam::GetInstance().ResetForTests(); }
  void TearDown() override {
    // This runs before the fixture's members are destroyed, so the partitions go while the block
    // given to them still exists.
    HRealCineDevice::GetInstance().RemovePartition(-1, -1);
    HProbeLink::GetInstance().SetLinkType(0);
  }
  // An M cine of lines whose samples all carry the line's number.
  HRealCinePartition* MCine(int32_t lines) {
    EXPECT_TRUE(CreateMemoryCine(block, CINE_KIND_M, 0, HMImgAlgm::kLineBytes, 200));
    HRealCinePartition* cine = HRealCineDevice::GetInstance().GetCineMemory(CINE_KIND_M, 0);
    for (int32_t n = 0; n < lines; ++n) {
      const auto line = MLine([&](int32_t) { return static_cast<uint8_t>(n + 1); });
      AppendLineToCine(cine, line.data(), HMImgAlgm::kLineBytes, nullptr);
    }
    return cine;
  }
  // Its constructor installs it as the image tool, so columns drawn by an algorithm land in its
  // pixel array.
  HSurfaceRecorder surface;
  std::vector<uint8_t> block;
};

// Repeats a value of 0 to 255 in the three low bytes and leaves the top byte zero: 11 becomes
// 0x000B0B0B.
uint32_t Grey(int32_t v) { return static_cast<uint32_t>(v) * 0x010101u; }
}  // namespace

TEST_F(TimeLine, ColumnsPerPresentFollowTheSpeedAndTheProbeLink) {
  // With link 0, divisors 1, 8 and 16 give 16 / divisor columns: 8 gives 2. Link 4 makes that four
  // times as many, 8 for divisor 8, but divisor 6 stays at 2 even on that link.
  struct Case {
    int32_t div, link, columns;
  };
  // Divisors outside 1..16 are taken as the nearest of them.
  for (const Case& c : {Case{8, 4, 8}, Case{8, 5, 8}, Case{8, 0, 2}, Case{6, 4, 2}, Case{12, 0, 1}, Case{1, 0, 16},
                        Case{16, 0, 1}, Case{0, 0, 16}, Case{-3, 4, 64}, Case{17, 0, 1}, Case{1000, 4, 4}}) {
    HMImgAlgm algm;
    // From no link: a USB link would not give way to a wireless one.
    HProbeLink::GetInstance().SetLinkType(0);
    HProbeLink::GetInstance().SetLinkType(c.link);
    algm.Start(c.div);
    EXPECT_EQ(algm.ColumnsPerPresent(), c.columns) << "divisor " << c.div << " link " << c.link;
  }
}

TEST_F(TimeLine, TheSweepPresentsEachGroupBehindItAndTheWholeStripAtItsEnd) {
  HMImgAlgm algm;
  algm.Start(8);  // two columns a present
  const HImgRect rect{100, 50, 200, 150};
  std::vector<std::pair<int32_t, int32_t>> presented;
  for (int32_t x = 0; x < 100; ++x) {
    // Cleared before each draw, so only the rectangles locked by this column are added below.
    surface.locks.clear();
    std::fill_n(algm.ColumnBuffer(), 100, Grey(x));
    algm.DrawColumn(rect);
    for (const HImgRect& r : surface.locks) presented.emplace_back(r.left - rect.left, r.right - rect.left);
    // Once column 2 is drawn, only columns 0 and 1 have been presented; column 2 waits for its
    // group. Right edges are exclusive.
    if (x == 2) {
      EXPECT_EQ(presented, (std::vector<std::pair<int32_t, int32_t>>{{0, 2}}));
    }
  }
  // Columns 98 and 99 get no present of their own before this one: the last group ahead of the
  // whole strip is 96 to 98. The sweep then wraps to column 0.
  EXPECT_EQ(presented.back(), std::make_pair(0, 100));
  EXPECT_EQ(presented[presented.size() - 2], std::make_pair(96, 98));
  EXPECT_EQ(algm.SweepColumn(), 0);
  // Columns land left to right, each from its own line.
  for (int32_t x : {0, 37, 99}) EXPECT_EQ(surface.At(rect.left + x, rect.top + 60), Grey(x));
}

TEST_F(TimeLine, FrozenRedrawsPlaceStoredLinesAtTheRightEdgeOrBehindTheSweep) {
  HRealCinePartition* cine = MCine(40);
  HMImgAlgm algm;
  algm.Start(8);
  const HImgRect rect{0, 0, 100, 64};
  TImgPageRange range;
  range.StartPage = 10;
  range.EndPage = 19;
  algm.ShowPages(cine, rect, range, HMImgAlgm::kLineBytes, 0);
  for (int32_t x = 90; x < 100; ++x) EXPECT_EQ(surface.At(x, 10), Grey(x - 90 + 11)) << x;
  EXPECT_EQ(surface.At(89, 10), 0u);

  std::fill(surface.pixels.begin(), surface.pixels.end(), 0u);
  // The old partition must go before MCine creates another of the same kind and number in the same
  // block; the earlier cine pointer is replaced with it.
  HRealCineDevice::GetInstance().RemovePartition(-1, -1);
  cine = MCine(30);
  // Thirty lines do not fill the strip, so they start at the left edge and the sweep goes on at
  // column 30.
  algm.ShowLatest(cine, rect, HMImgAlgm::kLineBytes, 0);
  for (int32_t x = 0; x < 30; ++x) EXPECT_EQ(surface.At(x, 10), Grey(x + 1)) << x;
  EXPECT_EQ(surface.At(30, 10), 0u);
  EXPECT_EQ(algm.SweepColumn(), 30);
  // An empty range draws nothing.
  surface.locks.clear();
  range.EndPage = -1;
  algm.ShowPages(cine, rect, range, HMImgAlgm::kLineBytes, 0);
  EXPECT_TRUE(surface.locks.empty());
}

TEST_F(TimeLine, MResamplingTablesStepByTheLineLengthOverTheRows) {
  HMImgAlgm algm;
  HMImgAlgm::HDisplay d;
  d.lineLength = 256;
  algm.SetDisplay(d);
  // Row r reads at r * 256 / 480 samples, kept as an index and a fraction in 1024ths. Row 1 is at
  // 0.533, fraction 546. Row 479 is at 255.467, fraction 478; adding up the rounded step of 546
  // would give 414 instead.
  algm.BuildResampleTables(480, 0);
  EXPECT_EQ(algm.RowIndex(1), 0);
  EXPECT_EQ(algm.RowFixed(1), 546);
  EXPECT_EQ(algm.RowIndex(479), 255);
  EXPECT_EQ(algm.RowFixed(479), 478);
}

TEST_F(TimeLine, EachMLineBecomesAColumnOfTheAreaHeight) {
  HMImgAlgm algm;
  HMImgAlgm::HDisplay d;
  // The low byte of a mapped colour is the grey value itself, and the set top byte tells a mapped
  // black from an untouched 0.
  for (int32_t i = 0; i < 256; ++i) d.map[i] = 0xFF000000u | static_cast<uint32_t>(i);
  // Samples alternate 0 and 255.
  const auto line = MLine([](int32_t k) { return static_cast<uint8_t>(k % 2 ? 255 : 0); });
  struct Case {
    int32_t length, rows;
    std::vector<std::pair<int32_t, uint32_t>> expect;  // row, colour
  };
  // Neighbouring samples are blended and the result truncated. For 256 samples on 480 rows, row 1
  // is 255 * 546 / 1024 = 135; row 479 blends sample 255 with sample 256, beyond the set length,
  // and also gives 135. Equal counts take each sample as it is, and 512 on 256 rows lands on even
  // samples, all 0.
  for (const Case& c : {Case{256, 480, {{0, 0}, {1, 135}, {479, 135}}}, Case{100, 100, {{0, 0}, {1, 255}, {99, 255}}},
                        Case{512, 256, {{0, 0}, {1, 0}, {255, 0}}}}) {
    SCOPED_TRACE(testing::Message() << c.length << " samples on " << c.rows << " rows");
    d.lineLength = c.length;
    d.mapOn = true;
    algm.SetDisplay(d);
    ASSERT_TRUE(algm.LineToColumn(line.data(), HImgRect{0, 0, 10, c.rows}, 0));
    for (const auto& [row, v] : c.expect) EXPECT_EQ(algm.ColumnBuffer()[row], 0xFF000000u | v) << "row " << row;
  }
  // Without the display map the column stays black.
  d.mapOn = false;
  algm.SetDisplay(d);
  ASSERT_TRUE(algm.LineToColumn(line.data(), HImgRect{0, 0, 10, 480}, 0));
  EXPECT_EQ(algm.ColumnBuffer()[1], 0u);
}

// The strip spreads the samples that the displayed depth covers over its
// rows, as many as the front end says there are; a length set in between
// holds until the front end's changes again.
TEST_F(TimeLine, TheStripShowsTheSamplesOfTheDisplayedDepth) {
  HMImgAlgm algm;
  // Each sample is half its index: the bottom row tells which sample it
  // shows.
  const auto line = MLine([](int32_t k) { return static_cast<uint8_t>(k / 2); });
  const HImgRect rect{0, 0, 10, 480};
  // The bottom row reads at 479 / 480 of the length in use: for 256 samples that is 255.47,
  // between values 127 and 128, which truncates to 127.
  auto bottom = [&] {
    EXPECT_TRUE(algm.LineToColumn(line.data(), rect, 0));
    return static_cast<int32_t>(algm.ColumnBuffer()[479] & 0xFF);
  };
  EXPECT_EQ(bottom(), 255) << "all 512 samples while the front end has said nothing";
  HFeImgParam::GetInstance().m_M.DisplayDotCount = 256;
  EXPECT_EQ(bottom(), 127);
  HMImgAlgm::HDisplay d = algm.Display();
  d.lineLength = 100;
  algm.SetDisplay(d);
  EXPECT_EQ(bottom(), 49) << "a length set since holds, on the same rows";
  // A count different from the last one, 256, replaces the length of 100: row 479 now reads at
  // sample 399.17, value 199.
  HFeImgParam::GetInstance().m_M.DisplayDotCount = 400;
  EXPECT_EQ(bottom(), 199);
}

TEST_F(TimeLine, MLinesWaitInTheLineBufferUntilTaken) {
  HMImgAlgm algm;
  algm.Start(8);
  // The fill value shows that a failed take leaves the destination untouched.
  std::vector<uint8_t> dst(HMImgAlgm::kLineBytes, 0xAB);
  EXPECT_FALSE(algm.HasEnoughData());
  EXPECT_FALSE(algm.TakeLine(dst.data(), 0));
  EXPECT_EQ(dst, std::vector<uint8_t>(HMImgAlgm::kLineBytes, 0xAB));
  const auto line = MLine([](int32_t k) { return static_cast<uint8_t>(k); });
  algm.PushLines(line.data(), 1);
  // The count is set by hand, apart from the single line pushed; taking that line leaves it at 0,
  // not 2.
  HFeImgParam::GetInstance().m_M.LineUpCount = 3;
  EXPECT_TRUE(algm.HasEnoughData());
  EXPECT_TRUE(algm.TakeLine(dst.data(), 0));
  EXPECT_EQ(dst, line);
  EXPECT_EQ(HFeImgParam::GetInstance().m_M.LineUpCount.load(), 0);
}

TEST_F(TimeLine, TheMStripRedrawsItsReviewRangeUntilItsAreaChanges) {
  struct MFactory : HImgFactory {
    HTImgAlgm* CreateMAlgm() override { return new HMImgAlgm; }
  } factory;
  // Installed before the strip image is created, so that the image can get its M algorithm from
  // it.
  HImgFactory::Install(&factory);
  HBaseImgParam::ResetForTests();
  const int32_t sn = HBaseImgParam::AddMParam();
  ASSERT_EQ(sn, 0) << "the cine below is the first M memory";
  HBaseImgParam::GetInstance()->SetCurMSn(sn);
  HBaseImgParam::SetMRect(sn, 0, 0, 100, 64);
  MCine(40);
  {
    // The inner scope destroys the image before the factory is uninstalled and the parameters are
    // reset.
    HRealMImg m;
    m.Start(8);
    TImgPageRange range;
    range.StartPage = 10;
    range.EndPage = 19;
    EXPECT_EQ(m.OnRequest(1030, reinterpret_cast<intptr_t>(&range)), 1);
    EXPECT_EQ(surface.At(95, 10), Grey(16)) << "the review range at the right edge";
    // Blanked by hand, so the pixel checked next can only come from the redraw.
    std::fill(surface.pixels.begin(), surface.pixels.end(), 0u);
    EXPECT_EQ(m.OnRequest(1027, sn), 1);
    EXPECT_EQ(surface.At(95, 10), Grey(16)) << "a redraw shows the same range";
    EXPECT_EQ(m.OnRequest(1035, sn), 1);
    EXPECT_EQ(m.GetPageRange().EndPage, -1) << "a new area forgets the range";
    std::fill(surface.pixels.begin(), surface.pixels.end(), 0u);
    m.OnRequest(1027, sn);
    EXPECT_EQ(surface.At(39, 10), Grey(40)) << "then the latest lines are drawn";
    EXPECT_EQ(surface.At(40, 10), 0u);
  }
  HImgFactory::Install(nullptr);
  HBaseImgParam::ResetForTests();
}
