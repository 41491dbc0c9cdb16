// The engine's shared tool routines: the display path's orientation and
// surface copy, the transform and filter kernels, the stopwatch and the
// data-file helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>

#include "support/FakeClock.h"
#include "support/TempRoot.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/component/ultrasys/src/algorithm/tools/HImgTools.h"

using namespace HImgTools;

namespace {

// Surface 1 as a 1000 x 600 array; a lock can be refused. Also answers the
// engine's two folders.
class SurfaceTool : public HRealImgTool {
 public:
  // The surface is larger than the 800 x 480 picture, so a full-size picture can be placed away
  // from the origin, for instance at 100, 50, and still fit.
  static constexpr int32_t kWidth = 1000, kHeight = 600;
  // Pixels start with 0xAA in the top byte so the drawing tests can tell whether that byte was
  // kept. The object installs itself as the engine's tool and its destructor takes it out again,
  // so it must stay alive while drawing calls are made.
  SurfaceTool() : pixels(static_cast<size_t>(kWidth) * kHeight, 0xAA000000u) { HRealImgTool::Install(this); }
  ~SurfaceTool() override { HRealImgTool::Install(nullptr); }
  bool LockSurface(int32_t kind, uint32_t** out, int32_t* pitchBytes, const HImgRect* rect) override {
    // A refusal comes before the count and before the outputs are set, so locks counts granted
    // locks alone and the caller's pointer and pitch stay as they were.
    if (refuse || kind != 1) return false;
    // The pointer handed out is the rectangle's own top left pixel, not the surface's: left 100
    // and top 50 give element 50 * 1000 + 100 = 50100. The pitch is in bytes, 4000 a row, while
    // the pointer steps in pixels.
    ++locks;
    *out = pixels.data() + static_cast<size_t>(rect->top) * kWidth + rect->left;
    *pitchBytes = kWidth * 4;
    return true;
  }
  bool UnlockSurface(int32_t, const HImgRect*) override {
    ++unlocks;
    return true;
  }
  const char* GetBaseTempDir() override { return tempDir.c_str(); }
  const char* GetImgSimData() override { return simDir.c_str(); }
  uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * kWidth + x]; }

  std::vector<uint32_t> pixels;
  bool refuse = false;
  int32_t locks = 0, unlocks = 0;
  std::string tempDir, simDir;
};

// A picture whose every pixel tells where it came from.
std::vector<uint32_t> Numbered() {
  // The row goes in the upper 16 bits and the column in the lower 16, so row 2, column 5 holds
  // 0x00020005. Both stay below 65536, so no two pixels share a value.
  std::vector<uint32_t> p(kImagePixels);
  for (int32_t r = 0; r < kImageHeight; ++r)
    for (int32_t c = 0; c < kImageWidth; ++c) p[static_cast<size_t>(r) * kImageWidth + c] = uint32_t(r) << 16 | c;
  return p;
}
// Packs a source position the same way as Numbered; the two must change together.
uint32_t From(int32_t r, int32_t c) { return uint32_t(r) << 16 | uint32_t(c); }

}  // namespace

// The values 1, 3 and 4 each choose a placement and the rest share a fourth. A fraction does not
// matter here, as 1.9 acts as 1 and 3.5 as 3, while 0, 2, -1 and NaN take the shared one. NaN
// needs its own row because converting it to an integer is undefined in C++.
TEST(ImgToolsOrient, TheFlagsAndOrientationPickThePlacement) {
  struct Case {
    bool a, b;
    float orientation;
    HOrientation want;
  } cases[] = {
      {true, true, 1.0f, HOrientation::Q1},   {true, true, 3.5f, HOrientation::I},
      {true, true, 4.0f, HOrientation::Q4},   {true, true, 0.0f, HOrientation::R},
      {true, false, 1.9f, HOrientation::Q2},  {true, false, 3.0f, HOrientation::H},
      {true, false, 4.0f, HOrientation::Q3},  {true, false, 2.0f, HOrientation::V},
      {false, true, 1.0f, HOrientation::Q3},  {false, true, 3.0f, HOrientation::V},
      {false, true, 4.0f, HOrientation::Q2},  {false, true, -1.0f, HOrientation::H},
      {false, false, 1.0f, HOrientation::Q4}, {false, false, 3.0f, HOrientation::R},
      {false, false, 4.0f, HOrientation::Q1}, {false, false, 2.0f, HOrientation::I},
      {false, false, NAN, HOrientation::I},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OrientationOf(c.a, c.b, c.orientation), c.want) << c.a << c.b << " " << c.orientation;
}

TEST(ImgToolsOrient, EachPlacementTakesTheRightSourcePixel) {
  const std::vector<uint32_t> src = Numbered();
  std::vector<uint32_t> dst(kImagePixels);
  auto D = [&](int32_t r, int32_t c) { return dst[static_cast<size_t>(r) * kImageWidth + c]; };

  HImgDisplayOutput::Orient(dst.data(), nullptr, src.data(), false, false, 2.0f);
  EXPECT_EQ(dst, src);
  // Both axes run backwards: row r and column c come from row 479 - r and column 799 - c.
  HImgDisplayOutput::Orient(dst.data(), nullptr, src.data(), false, false, 3.0f);  // half turn
  EXPECT_EQ(D(0, 0), From(479, 799));
  EXPECT_EQ(D(479, 799), From(0, 0));
  // Rows alone are reversed, so row 10 comes from 479 - 10 = 469.
  HImgDisplayOutput::Orient(dst.data(), nullptr, src.data(), true, false, 2.0f);  // upside down
  EXPECT_EQ(D(10, 20), From(469, 20));
  // Columns alone are reversed, so column 20 comes from 799 - 20 = 779.
  HImgDisplayOutput::Orient(dst.data(), nullptr, src.data(), false, true, 2.0f);  // mirrored
  EXPECT_EQ(D(10, 20), From(10, 779));

  // Quarter turns fill one 480 x 480 square and leave the rest alone.
  std::fill(dst.begin(), dst.end(), 7u);
  // Row r, column c comes from source row c, column 640 - r, so the last corner reads column 640 -
  // 479 = 161. The filler 7 at column 480 shows that the square ends there.
  HImgDisplayOutput::Orient(dst.data(), nullptr, src.data(), true, true, 1.0f);  // Q1
  EXPECT_EQ(D(0, 0), From(0, 640));
  EXPECT_EQ(D(479, 479), From(479, 161));
  EXPECT_EQ(D(0, 480), 7u);
  std::fill(dst.begin(), dst.end(), 7u);
  // The same square, but the source column now grows with the row: 160 + 5 = 165.
  HImgDisplayOutput::Orient(dst.data(), nullptr, src.data(), true, false, 1.0f);  // Q2
  EXPECT_EQ(D(5, 9), From(9, 165));
  std::fill(dst.begin(), dst.end(), 7u);
  // Here the square sits at the right, from column 320 on. Counted from there, column 9 reads
  // source row 479 - 9 = 470, and row 5 reads column 640 - 5 = 635.
  HImgDisplayOutput::Orient(dst.data(), nullptr, src.data(), false, true, 1.0f);  // Q3
  EXPECT_EQ(D(5, 320 + 9), From(470, 635));
  EXPECT_EQ(D(5, 319), 7u);
  std::fill(dst.begin(), dst.end(), 7u);
  HImgDisplayOutput::Orient(dst.data(), nullptr, src.data(), false, false, 1.0f);  // Q4
  EXPECT_EQ(D(5, 320 + 9), From(470, 165));
}

TEST(ImgToolsOrient, AnIndexPictureIsReadThroughItsTableAndOfferedToTheMailboxOnce) {
  std::vector<uint8_t> index(kImagePixels);
  // The pattern repeats every 251 pixels, which does not divide the 800 pixel row, so neighbouring
  // rows differ and a slipped row would show.
  for (size_t i = 0; i < index.size(); ++i) index[i] = static_cast<uint8_t>(i % 251);
  uint32_t table[256];
  for (int32_t i = 0; i < 256; ++i) table[i] = 0xFF000000u | uint32_t(i) * 3;
  HDisplayImageMailbox& box = HDisplayImageMailbox::GetInstance();
  box.SetSize(kImageWidth, kImageHeight);

  std::vector<uint32_t> dst(kImagePixels);
  HImgDisplayOutput::Orient(dst.data(), index.data(), table, false, false, 0.0f);
  EXPECT_EQ(dst[1000], table[1000 % 251]);
  // A second picture waits until the reader took the first.
  std::vector<uint32_t> other(kImagePixels, 1u);
  // Source and destination are the same buffer, which works for this placement because each pixel
  // stays where it is.
  HImgDisplayOutput::Orient(other.data(), nullptr, other.data(), false, false, 0.0f);
  std::vector<uint32_t> got;
  int32_t w = 0, h = 0;
  ASSERT_TRUE(box.Take(&got, &w, &h));
  EXPECT_EQ(got, dst);
  EXPECT_EQ(w, kImageWidth);
  EXPECT_EQ(h, kImageHeight);
  // The picture offered while the first was pending was not queued, so nothing is left after one
  // Take.
  EXPECT_FALSE(box.Take(&got, &w, &h));
}

TEST(ImgToolsSurface, ShowImageCopiesOrRescalesIntoSurfaceOne) {
  SurfaceTool tool;
  const std::vector<uint32_t> src = Numbered();
  HImgDisplayOutput& out = HImgDisplayOutput::GetInstance();
  const HImgRect full{0, 0, 800, 480};

  // Equal full-size rectangles: a plain copy at the destination.
  out.ShowImage(nullptr, full, HImgRect{100, 50, 900, 530}, src.data(), 800, false, false, 2.0f);
  EXPECT_EQ(tool.At(100, 50), From(0, 0));
  // Right and bottom are exclusive: the rectangle ending at 900, 530 has its last pixel at 899,
  // 529.
  EXPECT_EQ(tool.At(899, 529), From(479, 799));
  EXPECT_EQ(tool.locks, 1);
  EXPECT_EQ(tool.unlocks, 1);

  // Half size: every second source pixel.
  out.ShowImage(nullptr, full, HImgRect{0, 0, 400, 240}, src.data(), 800, false, false, 2.0f);
  EXPECT_EQ(tool.At(10, 3), From(6, 20));
  EXPECT_EQ(tool.At(399, 239), From(478, 798));

  // A refused lock draws nothing.
  tool.refuse = true;
  std::fill(tool.pixels.begin(), tool.pixels.end(), 0u);
  out.ShowImage(nullptr, full, full, src.data(), 800, false, false, 2.0f);
  // The pixel at 0, 0 would prove nothing, since its source value is 0 as well; the one at 5, 5
  // would have become 0x00050005.
  EXPECT_EQ(tool.At(5, 5), 0u);
  // Two unlocks belong to the two earlier draws; a lock that was not granted must not be unlocked.
  EXPECT_EQ(tool.unlocks, 2);
  HDisplayImageMailbox::GetInstance().SetSize(kImageWidth, kImageHeight);
}

TEST(ImgToolsSurface, CopyRowsRefusesARectWiderThanTheSourceRows) {
  std::vector<uint32_t> src(40, 5u), dst(40, 0u);
  EXPECT_FALSE(HImgDisplayOutput::CopyRows(src.data(), dst.data(), 10, HImgRect{0, 0, 11, 2}, 10));
  EXPECT_EQ(dst[0], 0u);
  // The rectangle is 4 wide and 2 high, and its copy lands at the start of the destination, in
  // elements 0 to 3 and 10 to 13. Its left edge of 3 does not move the output, so element 4 stays
  // 0.
  EXPECT_TRUE(HImgDisplayOutput::CopyRows(src.data(), dst.data(), 10, HImgRect{3, 1, 7, 3}, 10));
  EXPECT_EQ(dst[3], 5u);
  EXPECT_EQ(dst[4], 0u);
  EXPECT_EQ(dst[13], 5u);
}

TEST(ImgToolsSurface, IndexedAndGrayDrawingKeepEachPixelsFourthByte) {
  SurfaceTool tool;
  uint32_t table[256] = {};
  table[3] = 0x11223344u;
  const uint8_t index[6] = {3, 3, 3, 0, 0, 3};
  // Six index bytes fill a 3 x 2 rectangle row after row without padding, so byte 3 is the first
  // pixel of the second row.
  HImgDisplayOutput::GetInstance().DrawIndexed(index, table, HImgRect{10, 10, 13, 12});
  EXPECT_EQ(tool.At(10, 10), 0xAA223344u);
  EXPECT_EQ(tool.At(10, 11), 0xAA000000u);
  EXPECT_EQ(tool.At(12, 11), 0xAA223344u);
  const uint8_t grey[2] = {0x40, 0xFF};
  HImgDisplayOutput::GetInstance().DrawGrey(grey, HImgRect{0, 0, 2, 1});
  // One gray byte is repeated in the three lower bytes.
  EXPECT_EQ(tool.At(0, 0), 0xAA404040u);
  EXPECT_EQ(tool.At(1, 0), 0xAAFFFFFFu);
}

TEST(ImgToolsKernels, BitReversalAndTwiddles) {
  int32_t rev[256];
  BitReverseTable(rev, 256);
  EXPECT_EQ(rev[1], 128);
  EXPECT_EQ(rev[128], 1);
  // Over 8 bits the low four trade places with the high four.
  EXPECT_EQ(rev[0x0F], 0xF0);
  // A length of 8 needs three entries, not four: the table starts at one eighth of a turn and
  // leaves out the factor 1. The sine is stored negated.
  float c[3], s[3];
  TwiddleTable(c, s, 8);
  const float want_c[3] = {0.7071f, 0.0f, -0.7071f}, want_s[3] = {-0.7071f, -1.0f, -0.7071f};
  for (int32_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(c[k], want_c[k], 1e-4);
    EXPECT_NEAR(s[k], want_s[k], 1e-4);
  }
}

TEST(ImgToolsKernels, FixedTransformFollowsTheFloatingOneWithinItsRounding) {
  constexpr int32_t kStages = 7, kN = 1 << kStages;
  int32_t rev[256];
  BitReverseTable(rev, 256);
  std::vector<float> c(kN / 2), s(kN / 2);
  std::vector<int32_t> ci(kN / 2), si(kN / 2);
  TwiddleTable(c.data(), s.data(), kN);
  TwiddleTableFixed(ci.data(), si.data(), kN);
  std::mt19937 rng(7);
  std::uniform_int_distribution<int32_t> sample(-2000, 2000);
  std::vector<double> re(kN), im(kN);
  std::vector<int32_t> rei(kN), imi(kN);
  for (int32_t k = 0; k < kN; ++k) {
    // The bit-reversed order over 7 bits is the 8-bit table shifted down.
    const int32_t at = rev[k] >> 1;
    rei[at] = sample(rng);
    imi[at] = sample(rng);
    // Both transforms start from identical whole numbers, so what differs at the end comes from
    // their arithmetic alone.
    re[at] = rei[at];
    im[at] = imi[at];
  }
  EXPECT_EQ(Fft(re.data(), im.data(), c.data(), s.data(), kStages, kN), kN);
  EXPECT_EQ(FftFixed(rei.data(), imi.data(), ci.data(), si.data(), kStages, kN), kN);
  double worst = 0;
  for (int32_t k = 0; k < kN; ++k) worst = std::max({worst, std::abs(re[k] - rei[k]), std::abs(im[k] - imi[k])});
  // Q11 twiddles over seven stages of sums of values near 2000.
  EXPECT_LT(worst, 400.0);
  // Guards the bound above: two results that were all near zero would also agree within 400.
  EXPECT_GT(std::abs(re[3]), 1000.0);
}

TEST(ImgToolsKernels, BiquadRunsInPlaceAndCarriesItsStateAcrossCalls) {
  const float a[3] = {1.0f, -1.2f, 0.5f}, b[3] = {0.2f, 0.3f, 0.1f};
  std::vector<float> in(64);
  for (size_t i = 0; i < in.size(); ++i) in[i] = std::sin(0.3f * static_cast<float>(i)) + (i == 5 ? 2.0f : 0.0f);
  // The section's formula written out over a history that starts at zero.
  std::vector<float> want(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    const float x1 = i >= 1 ? in[i - 1] : 0, x2 = i >= 2 ? in[i - 2] : 0;
    const float y1 = i >= 1 ? want[i - 1] : 0, y2 = i >= 2 ? want[i - 2] : 0;
    want[i] = b[0] * in[i] + b[1] * x1 + b[2] * x2 - a[1] * y1 - a[2] * y2;
  }
  std::vector<float> data = in;
  HBiquadState state;
  // The output overwrites the input, so the last two inputs must be kept in the state. Splitting
  // 64 samples into 20 and 44 checks this, as samples 20 and 21 need inputs 18 and 19 from the
  // first call.
  Biquad(data.data(), data.data(), a, b, &state, 20);
  Biquad(data.data() + 20, data.data() + 20, a, b, &state, 44);
  // The comparison is exact, so the order of the float operations in the filter and in the formula
  // above matters.
  EXPECT_EQ(data, want);
  EXPECT_EQ(state.x1, in[63]);
  EXPECT_EQ(state.y2, want[62]);

  // In these coefficients 2048 stands for 1.0, as products are shifted right by 11. The second
  // output is 50 + 50 + 25 = 125, and the third is 50 + 50 + 63 - 12 = 151, where 512 * 50 >> 11
  // gives 12.
  const int32_t ai[3] = {2048, -1024, 512}, bi[3] = {1024, 1024, 0};
  const int32_t x[4] = {100, 100, 100, 100};
  int32_t y[4];
  HBiquadStateFixed fixedState;
  BiquadFixed(x, y, ai, bi, &fixedState, 4);
  // Each product is shifted on its own, so -1024 * 125 >> 11 is -63, not -62.5.
  EXPECT_EQ(y[0], 50);
  EXPECT_EQ(y[1], 125);
  EXPECT_EQ(y[2], 151);
}

TEST(ImgToolsKernels, PositionsAndBinWidthsCoverTheWholeLength) {
  float frac[7];
  int32_t idx[7];
  // Four positions over a length of 10 are 2.5 apart, so entry 1 is 2 with a fraction of 0.5 and
  // entry 3 is 7.
  PositionTable(frac, idx, 10.0f, 4);
  EXPECT_EQ(idx[1], 2);
  EXPECT_FLOAT_EQ(frac[1], 0.5f);
  EXPECT_EQ(idx[3], 7);
  uint32_t total = 0;
  // Widths are whole numbers, so they must vary for the sum to come out right; cutting each 2.37
  // to 2 would cover only 200.
  for (int32_t i = 0; i < 100; ++i) total += BinWidth(2.37f, i);
  EXPECT_EQ(total, static_cast<uint32_t>(std::floor(100 * 2.37f)));
}

TEST(ImgToolsKernels, LinePointsStepAlongTheLongerSide) {
  using P = std::vector<HToolPoint>;
  EXPECT_EQ(LinePoints({0, 0}, {3, 1}), (P{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
  // A line of no length has no longer side to divide by and still yields its one point.
  EXPECT_EQ(LinePoints({4, 4}, {4, 4}), (P{{4, 4}}));
  EXPECT_EQ(LinePoints({2, 5}, {2, 2}), (P{{2, 5}, {2, 4}, {2, 3}, {2, 2}}));
  EXPECT_EQ(LinePoints({3, 0}, {0, 0}), (P{{3, 0}, {2, 0}, {1, 0}, {0, 0}}));
  EXPECT_EQ(LinePoints({0, 0}, {1, 3}), (P{{0, 0}, {0, 1}, {1, 2}, {1, 3}}));
}

TEST(ImgToolsKernels, SequenceDistancesScaleCodesAndShiftedProducts) {
  // Numbers count modulo 65536: 2 after 65530 is 8 ahead, and 65543 equals 7. A small step back
  // stays negative, like -7, but 10 against 1000 is read as a long way forward, 10 - 1000 + 65536
  // = 64546.
  struct Seq {
    int32_t a, b, want;
  } seqs[] = {{5, 5, 0},         {10, 3, 7},       {3, 10, -7},      {2, 65530, 8},
              {65530, 2, -8},    {1000, 10, 990},  {10, 1000, 64546}, {65536 + 7, 7, 0},
              {200, 0, 200},     {201, 0, 201}};
  for (const Seq& s : seqs) EXPECT_EQ(SeqDistance(s.a, s.b), s.want) << s.a << " " << s.b;
  // The groups 1, 2 and 3 multiply the factor by 1, 8 and 64; group 0 and the factor 3 give 0.
  struct Code {
    int32_t group, factor, want;
  } codes[] = {{1, 1, 1}, {1, 4, 4}, {2, 1, 8}, {2, 4, 32}, {3, 2, 128}, {3, 4, 256}, {0, 1, 0}, {2, 3, 0}};
  for (const Code& c : codes) EXPECT_EQ(ScaleCode(c.group, c.factor), c.want) << c.group << " " << c.factor;
  // The product is 2 to the 40th, so it must be formed in 64 bits before the shift.
  EXPECT_EQ(MulShift(1 << 20, 1 << 20, 20), 1 << 20);
  // The shift rounds down, so -15 halved is -8 and not -7.
  EXPECT_EQ(MulShift(-3, 5, 1), -8);
  EXPECT_EQ(MulShift(0x7FFFFFFF, 4, 0), -4);  // the low 32 bits, wrapped on purpose
}

TEST(ImgToolsStopwatch, AppendsElapsedMillisecondsToItsLog) {
  TempRoot root;
  SurfaceTool tool;
  // The log's name is appended straight to this folder, so the trailing slash is needed.
  tool.tempDir = root.Path() + "/";
  ScopedFakeClock clock(5);
  {
    HTimeLog log("frame");
    ASSERT_TRUE(log.HasLog());
    clock->AdvanceUs(1500);
    EXPECT_EQ(log.ElapsedUs(), 1500);
    // Stopping here also keeps the destructor from logging again: the file ends up with one line
    // for this log, not two.
    EXPECT_EQ(log.StopAndLog(), 1500);
    HTimeLog second("frame");
    clock->AdvanceUs(250);
  }  // the second stops and logs as it goes
  std::ifstream in(root.Path() + "/frame.txt");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "1.500\n0.250\n");
  HPerfClock perf;
  // The clock began at 5 ms and moved by 1.75 ms; 6.75 is cut to 6.
  EXPECT_EQ(perf.NowMs(), 6);
}

TEST(ImgToolsFiles, NextBlockCyclesThroughTheFileAndAMissingFileLeavesTheBuffer) {
  TempRoot root;
  SurfaceTool tool;
  // The folder is configured as a system path; the drive table places it.
  tool.simDir = "D:\\sim\\";
  // Writing a file here creates the folder, without which the WriteFile below would fail.
  root.WriteFile("D:\\sim\\keep", "");
  const uint8_t blocks[8] = {1, 1, 1, 1, 2, 2, 2, 2};
  ASSERT_TRUE(WriteFile((tool.simDir + "two.bin").c_str(), blocks, 8, true));
  // The reading position is kept between calls, so it is set back before the sequence is checked.
  ResetNextBlock();
  uint8_t got[4];
  std::vector<int32_t> seen;
  for (int32_t k = 0; k < 5; ++k) {
    ReadNextBlock("two.bin", got, 4);
    seen.push_back(got[0]);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 1, 2, 1}));
  uint8_t untouched[4] = {9, 9, 9, 9};
  testing::internal::CaptureStdout();
  ReadDataFile("missing.bin", untouched, 4);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), tool.simDir + "missing.binopen failed\n");
  EXPECT_EQ(untouched[0], 9);
  ReadDataFile("two.bin", got, 4);
  EXPECT_EQ(got[3], 1);
  EXPECT_TRUE(WriteStreamFile((tool.simDir + "two.bin").c_str(), blocks, 4));
  // The stream write appends: 8 bytes were there and 4 were added.
  EXPECT_EQ(std::filesystem::file_size(root.Host("D:\\sim\\two.bin")), 12u);
  EXPECT_FALSE(WriteFile((root.Path() + "/no/such/folder/x").c_str(), blocks, 4, true));
}

TEST(ImgToolsMisc, TimeStampHasNoSeparatorsOrLeadingZeros) {
  // Month 3, day 5, hour 9 and minute 7 each give a single digit, so the length of the text varies
  // with the date.
  EXPECT_EQ(TimeStamp(1709629620), "20243597");  // 2024-03-05 09:07 UTC
  EXPECT_EQ(TimeStamp(1735689599), "202412312359");  // 2024-12-31 23:59 UTC
  EXPECT_FALSE(ModuleDirectory().empty());
  EXPECT_EQ(ModuleDirectory().back(), '/');
}

TEST(ImgToolsMisc, StreamCopyMatchesAPlainCopyForEverySizeAndAlignment) {
  for (int64_t count : {0, 5, 1024, 3000}) {
    for (size_t offset : {size_t{0}, size_t{4}}) {
      // The count is in units of 8 bytes. The 16 spare bytes leave room for the offset of 4 and
      // for the byte checked behind the copy.
      std::vector<uint8_t> src(static_cast<size_t>(count) * 8 + 16), dst(src.size(), 0);
      std::iota(src.begin(), src.end(), uint8_t{1});
      StreamCopy(dst.data() + offset, src.data(), count);
      EXPECT_EQ(std::memcmp(dst.data() + offset, src.data(), static_cast<size_t>(count) * 8), 0) << count;
      // The first byte past the copy must still be 0, which shows that nothing was written beyond
      // the end.
      EXPECT_EQ(dst[static_cast<size_t>(count) * 8 + offset], 0) << count;
    }
  }
}
