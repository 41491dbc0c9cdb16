// The front-end parameter block: what a fresh block holds, which stores
// tell the read thread (seen by a window that stands in for it), and the
// text form the parameter dump writes its records in.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "zivudid/component/ultrasys/RecordingWindow.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/HParamText.h"

namespace {
// A value of any kind beside the one it should have.
struct ValueCase {
  // Both sides widen to double, so one table can mix int, float and bool-like fields. A float
  // field needs its expected value written with an f: 7.1f widens to the same double as the field,
  // while 7.1 would not, and the comparison would fail.
  template <class V, class E>
  ValueCase(const char* w, V v, E e) : what(w), value(static_cast<double>(v)), expected(static_cast<double>(e)) {}
  const char* what;
  double value, expected;
};

// The block is a singleton, so it is reset both before and after a test; otherwise one test's
// stores would become the next one's start values. The recording window is a member, so it exists
// before SetUp runs and outlasts TearDown.
class FrontEndBlock : public ::testing::Test {
 protected:
  void SetUp() override { HFeImgParam::GetInstance().ResetForTests(); }
  void TearDown() override { HFeImgParam::GetInstance().ResetForTests(); }
  using Sends = std::vector<std::pair<uint32_t, intptr_t>>;
  // Keeps only id and wparam, in order of arrival, so comparing the result with a list checks the
  // number and order of messages as well as their content.
  Sends Sent() const {
    Sends out;
    for (const auto& m : read.messages) out.emplace_back(m.id, m.wparam);
    return out;
  }
  RecordingWindow read{IMG_WINDOW_READ};
};
}  // namespace

TEST_F(FrontEndBlock, AFreshBlockHoldsItsStartValues) {
  const HFeImgParam& fe = HFeImgParam::GetInstance();
  const ValueCase cases[] = {
      {"BLineCount", fe.m_Bc.BLineCount, 256},     {"BFrmK", fe.m_Bc.BFrmK, 51},
      {"BDotInRect", fe.m_Bc.BDotInRect, 512},     {"CLineCount", fe.m_Bc.CLineCount, 256},
      {"CDotInRect", fe.m_Bc.CDotInRect, 256},     {"BStartLineNo", fe.m_Bc.BStartLineNo, 6},
      {"CStartLineNo", fe.m_Bc.CStartLineNo, 4},   {"BcZoomRate", fe.m_Bc.BcZoomRate, 1.0},
      {"depth", fe.m_fDepth, 86.0},                {"PW Prf", fe.m_Pw.Prf, 7.1f},
      {"CW Prf", fe.m_Cw.Prf, 96.0},               {"PW DownSampRate", fe.m_Pw.DownSampRate, 1},
      {"CW DownSampRate", fe.m_Cw.DownSampRate, 10}, {"PW ReadDotCount", fe.m_Pw.ReadDotCount, 8000},
      {"CW ReadDotCount", fe.m_Cw.ReadDotCount, 8000}, {"CW HilbertFilterRank", fe.m_Cw.HilbertFilterRank, 3},
      {"PW DataClearLineCount", fe.m_Pw.DataClearLineCount, 10}, {"CW SampleGateSize", fe.m_Cw.SampleGateSize, 1},
      {"CW WallFiltA[4]", fe.m_Cw.WallFiltA[4], -1.6823f}, {"CW WallFiltB[8]", fe.m_Cw.WallFiltB[8], 0.8568f},
      {"PW TeqPara[3]", fe.m_Pw.TeqPara[3], 0.7f}, {"M LineCoefft", fe.m_M.LineCoefft, 51},
      {"volume ProbeSplayAngle", fe.m_Volume.ProbeSplayAngle, 40},
      {"splay entry 20", fe.m_Volume.SplayAngleTable[20].angle, 100.0},
      {"splay entry 20's index", fe.m_Volume.SplayAngleTable[20].index, 100},
      {"position entry 0", fe.m_Volume.AnglePositionTable[0].angle, -50.0},
      {"position entry 100", fe.m_Volume.AnglePositionTable[100].index, 50},
      {"gate mark", fe.m_bPwGateChanged.load(), 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.value, c.expected) << c.what;
  // The stores tested further down scale by 2048, and on that scale 1769 is about 0.864.
  EXPECT_EQ(std::vector<int32_t>(fe.m_Pw.WallFiltBFix, fe.m_Pw.WallFiltBFix + 9),
            (std::vector<int32_t>{1769, -3554, 1784, 1769, -3539, 1769, 1769, -3524, 1754}));
  EXPECT_EQ(fe.m_Cw.WallFiltBFix[0], 0) << "only PW keeps the fixed-point copy";
}

// The compounded picture's sub-frames: its own count of angles only when
// it steers; the volume box as the volume side set it.
TEST_F(FrontEndBlock, TheCompoundingCountsItsAnglesOnlyWhenItSteers) {
  HFeImgParam& fe = HFeImgParam::GetInstance();
  const struct {
    // Only type 1 passes the angle count through, and the 5 shows the count is not fixed at 3.
    // Types 0, 2 and -1 give 1 whatever count is set.
    int32_t type, angles, expected;
  } cases[] = {{0, 3, 1}, {1, 3, 3}, {1, 5, 5}, {2, 3, 1}, {-1, 7, 1}};
  for (const auto& c : cases) {
    HBSpatCompPara p;
    p.m_SpatCompType = c.type;
    p.m_nScanAngleNum = c.angles;
    fe.SetCompounding(p, 0);
    EXPECT_EQ(fe.GetSpatCompAngleNum(), c.expected) << c.type << " " << c.angles;
  }
  EXPECT_FLOAT_EQ(HFeImgParam::GetSpatCompConst1(), 137.16017f);
  EXPECT_FLOAT_EQ(HFeImgParam::GetSpatCompConst2(), 395.91415f);
  EXPECT_FLOAT_EQ(HFeImgParam::GetSpatCompConst3(), 0.632f);
  // Starting from -1 makes the zeros below proof that the getter wrote both values.
  int32_t first = -1, last = -1;
  fe.GetVolLineRange(first, last);
  EXPECT_EQ(std::make_pair(first, last), std::make_pair(0, 0));
  // Lines and dots are both set before either is read back, with different numbers, so a mix-up of
  // the two ranges would show.
  fe.SetVolLineRange(20, 200);
  fe.SetVolDotRange(8, 400);
  fe.GetVolLineRange(first, last);
  EXPECT_EQ(std::make_pair(first, last), std::make_pair(20, 200));
  fe.GetVolDotRange(first, last);
  EXPECT_EQ(std::make_pair(first, last), std::make_pair(8, 400));
}

// The rows run in order on one block and build on each other: the running flag and the stored
// values carry over from row to row, and the checks after the loop read what all of them left.
// Rows that send carry 4 for PW and 5 for CW. Wall filter A is silent and B sends, so a change of
// both is announced only if A is stored first.
TEST_F(FrontEndBlock, EveryZivudidStoreTellsTheReadThreadItsKind) {
  HFeImgParam& fe = HFeImgParam::GetInstance();
  // Static, so the lambdas can use it without a capture; only lambdas without captures convert to
  // the plain function pointer in the table.
  static const float kWall[9] = {1.0f, -1.7356f, 0.5f, 0.25f, -0.25f, 2.0f, 3.0f, 4.0f, 5.0f};
  const struct {
    const char* what;
    void (*store)(HFeImgParam&);
    Sends sent;
  } cases[] = {
      {"PW PRF", [](HFeImgParam& f) { f.SetPwPrf(5000.0f); }, {{1063, 4}}},
      {"the same PW PRF again", [](HFeImgParam& f) { f.SetPwPrf(5000.0f); }, {{1063, 4}}},
      {"CW scale", [](HFeImgParam& f) { f.SetCwScale(40); }, {{1063, 5}}},
      {"a PRF that names no rate", [](HFeImgParam& f) { f.SetPwPrf(0.0f); }, {}},
      {"PW gate", [](HFeImgParam& f) { f.SetPwSampleGateSize(1); }, {{1063, 4}}},
      {"PW wall filter A", [](HFeImgParam& f) { f.SetPwWallFiltA(kWall, 3); }, {}},
      {"PW wall filter B", [](HFeImgParam& f) { f.SetPwWallFiltB(kWall, 9); }, {{1063, 4}}},
      {"CW wall filter A", [](HFeImgParam& f) { f.SetCwWallFiltA(kWall); }, {}},
      {"CW wall filter B", [](HFeImgParam& f) { f.SetCwWallFiltB(kWall); }, {{1063, 5}}},
      {"PW gap filler", [](HFeImgParam& f) {
         HGapFillPara g;
         g.halfTaper = 7;
         f.SetPwGapFillPara(g);
       }, {{1063, 4}}},
      {"PW continuous samples, live", [](HFeImgParam& f) {
         // Stays set for the two live gap rows that follow, where the stores are refused and send
         // nothing.
         g_bImagingRunning = true;
         f.SetPwContinueDotCount(120);
       }, {{1063, 4}}},
      {"B gap, live", [](HFeImgParam& f) { f.SetPwBGapDotCount(9); }, {}},
      {"colour gap, live", [](HFeImgParam& f) { f.SetPwCGapDotCount(9); }, {}},
      {"B gap, frozen", [](HFeImgParam& f) {
         g_bImagingRunning = false;
         f.SetPwBGapDotCount(6);
       }, {{1063, 4}}},
      {"colour gap, frozen", [](HFeImgParam& f) { f.SetPwCGapDotCount(4); }, {{1063, 4}}},
  };
  for (const auto& c : cases) {
    // Each row is judged on its own messages only.
    read.messages.clear();
    c.store(fe);
    EXPECT_EQ(Sent(), c.sent) << c.what;
  }
  // The flag is a global outside the block, so it is put back here by hand.
  g_bImagingRunning = false;
  EXPECT_EQ(fe.m_Pw.ContinueDotCount, 120);
  EXPECT_EQ(fe.m_Pw.BGapDotCount, 6) << "the live 9 was not taken";
  EXPECT_EQ(fe.m_Pw.CGapDotCount, 4);
  EXPECT_EQ(fe.CopyGapFill().halfTaper, 7);
  EXPECT_FLOAT_EQ(fe.m_Cw.WallFiltA[1], -1.7356f);
  EXPECT_FLOAT_EQ(fe.m_Cw.WallFiltB[8], 5.0f);
  // The store takes 5000 and keeps 5.0, a thousandth of it; the later store of 0 left that alone.
  EXPECT_FLOAT_EQ(fe.m_Pw.Prf, 5.0f);
  EXPECT_FLOAT_EQ(fe.m_Cw.Prf, 200.0f);
  EXPECT_EQ(fe.m_bPwGateChanged.load(), 1) << "set although the size stayed 1";
  // Truncated toward zero, and only the first n.
  EXPECT_EQ(std::vector<int32_t>(fe.m_Pw.WallFiltAFix, fe.m_Pw.WallFiltAFix + 4),
            (std::vector<int32_t>{2048, -3554, 1024, 0}));
  // 5.0 * 2048 = 10240; B was stored with a count of 9, so its last entry is converted too.
  EXPECT_EQ(fe.m_Pw.WallFiltBFix[8], 10240);
  // The count of 3 limits only the fixed-point copy; the float array took all nine values.
  EXPECT_FLOAT_EQ(fe.m_Pw.WallFiltA[8], 5.0f);
}

TEST(ParamText, FieldsArraysGridsAndRecordsKeepTheirLineForms) {
  std::ostringstream out;
  {
    HParamText t(out);
    // Any nonzero flag is written as 1.
    t.Flag("m_bOn", 7);
    t.Int("Count", -3);
    // Reals keep six significant digits, giving 0.123457.
    t.Real("Rate", 0.1234567);
    // A stream prints uint8_t as a character, so 200 checks that bytes are written as numbers.
    const uint8_t bytes[2] = {0, 200};
    t.Ints("Bytes", bytes, 2);
    // Each value equals its flat position, so the text shows the last index running fastest:
    // [2][1][0] is 2 * 4 + 1 * 2 + 0 = 10.
    const double grid[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    t.Grid("m_F", grid, {3, 2, 2});
    const HVolumeAngleEntry pairs[1] = {{-5, 2.5f}};
    t.Pairs("Table", pairs, 1);
    // Each array holds two values, but only the first pair is expected in the text.
    const float cols[2] = {1.5f, 2}, rows[2] = {3, 4};
    t.Points("Dots", cols, rows, 1, 2);
    t.Rect("Rect", 1, 2, 3, 4);
    t.Range("m_PageRange", 5, 9);
  }
  std::string expected =
      "m_bOn = 1\r\nCount = -3\r\nRate = 0.123457\r\n"
      "\r\nBytes:\r\nBytes[0] = 0\r\nBytes[1] = 200\r\n\r\n"
      "\r\nm_F:\r\n";
  for (int32_t i = 0; i < 3; ++i)
    for (int32_t j = 0; j < 2; ++j)
      for (int32_t k = 0; k < 2; ++k)
        expected += "m_F[" + std::to_string(i) + "][" + std::to_string(j) + "][" + std::to_string(k) +
                    "] = " + std::to_string(i * 4 + j * 2 + k) + "\r\n";
  // The first line break closes the grid. Rect, unlike the other headed forms, puts no blank line
  // before its name.
  expected +=
      "\r\n\r\nTable:\r\nTable[0] = -5 , 2.5\r\n\r\n"
      "\r\nDots:\r\nDots[0] = col:1.5 , row:3\r\n\r\n"
      "Rect:\r\nleft:1 , top:2 , right:3 , bottom:4\r\n"
      "\r\nm_PageRange:\r\nnStart:5 , nEnd:9\r\n";
  EXPECT_EQ(out.str(), expected);
  // The odometer stops once its first index wraps.
  int32_t index[2] = {1, 2};
  const int32_t dims[2] = {2, 3};
  EXPECT_FALSE(HParamText::NextIndex(index, dims, 2));
  EXPECT_EQ(index[0], 0);
  EXPECT_EQ(index[1], 0);
}
