// The B-frame enhancement against a numpy transcription computed here from
// the same input, its steps' edge cases, the engine's two roads and the
// library processor's layout rules.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pal/HAssert.h"
#include "support/RunProgram.h"
#include "zivudid/application/UltraSys/Image/Algm/HBCineEnhanceAlgm.h"
#include "zivudid/application/UltraSys/Image/Algm/HBEnhanceProcessor.h"
#include "zivudid/application/UltraSys/Image/Algm/HBImgEnhAlgm.h"
#include "zivudid/application/UltraSys/Image/Algm/HBImgEnhEngine.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"

namespace {

// The exit status of a bare import decides: without the interpreter or the module it is not 0, and
// the comparison with the reference is skipped instead of failing.
bool NumpyAvailable() { return RunProgram({"/usr/bin/python3", "-c", "import numpy"}).status == 0; }

// Speckle over a mid-grey, two bright lines (one steep, one diagonal), a
// dark line and scattered dark points: every response sign and direction.
std::vector<uint8_t> SpeckleFrame(int32_t H, int32_t W, uint32_t seed) {
  // The same seed gives the same frame on each run, since the generator is plain unsigned
  // arithmetic that wraps at 32 bits. Later assignments win over earlier ones, so a dark point can
  // interrupt a bright line.
  std::vector<uint8_t> f(static_cast<size_t>(H) * static_cast<size_t>(W));
  uint32_t s = seed;
  for (int32_t r = 0; r < H; ++r)
    for (int32_t c = 0; c < W; ++c) {
      s = s * 1664525u + 1013904223u;
      // The top byte modulo 50 puts the speckle at 70 to 119, clear of the lines at 220, 200 and
      // 15 and of the points at 5.
      int32_t v = 70 + static_cast<int32_t>((s >> 24) % 50);
      // Integer division moves this line one column to the right every four rows, and the
      // tolerance of 1 makes it three columns wide. With W = 96, row 0 lights columns 31 to 33 and
      // row 4 columns 32 to 34.
      if (std::abs(c - W / 3 - r / 4) <= 1) v = 220;
      if (std::abs(c - r - W / 2) <= 1) v = 200;
      if (std::abs(r - (2 * H) / 3) <= 1 && c > W / 4) v = 15;
      if ((s >> 8) % 37 == 0) v = 5;
      f[static_cast<size_t>(r * W + c)] = static_cast<uint8_t>(v);
    }
  return f;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  // The stream buffer iterator takes the bytes as they are, white space included; a file that
  // cannot be opened gives an empty vector.
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), {});
}

std::string TempName(const char* stem) {
  // The process id keeps test programs that run side by side apart. Within one process a stem
  // gives the same name each time, so a user has to remove its file before the next case.
  return (std::filesystem::temp_directory_path() / (std::string(stem) + std::to_string(getpid()))).string();
}

// The reference's output for a frame, or empty when it failed.
std::vector<uint8_t> EnhanceReference(const std::vector<uint8_t>& in, int32_t H, int32_t W, const HBImgEnhPara& p) {
  const std::string inPath = TempName("enh_in_"), outPath = TempName("enh_out_");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the reference program opens it.
  std::ofstream(inPath, std::ios::binary).write(reinterpret_cast<const char*>(in.data()),
                                                static_cast<std::streamsize>(in.size()));
  // The arguments go by position. std::to_string writes a double with six decimals, so a factor
  // that needs more digits would reach the reference rounded, while the algorithm under test uses
  // it in full.
  const ProgramResult r = RunProgram({"/usr/bin/python3",
                                      std::string(HALCYRA_SOURCE_DIR) +
                                          "/tests/zivudid/application/UltraSys/Image/Algm/enhance_reference.py",
                                      inPath, outPath, std::to_string(H), std::to_string(W),
                                      std::to_string(p.structureFactor), std::to_string(p.grayMapGain),
                                      std::to_string(p.addGradGain), std::to_string(p.erosionType)});
  // A failed run gives an empty vector, which the caller's size check turns into a test failure.
  std::vector<uint8_t> out = r.status == 0 ? ReadAll(outPath) : std::vector<uint8_t>{};
  std::filesystem::remove(inPath);
  std::filesystem::remove(outPath);
  return out;
}

// Keeps the algorithm together with its parameters and both maps, so that these live as long as it
// does. Change para before Setup, because the maps are computed from it there.
struct Enhancer {
  HBImgEnhPara para;
  HBImgEnhAlgm algm;
  std::vector<uint8_t> gray = std::vector<uint8_t>(ENH_MAP_BYTES), grad = std::vector<uint8_t>(ENH_MAP_BYTES);
  bool Setup(int32_t H, int32_t W) {
    CalcEnhGrayMap(para.grayMapGain, gray.data());
    CalcEnhAddGradMap(para.addGradGain, grad.data());
    // The chain stops at the first step that fails: the size is set first, then the buffers are
    // allocated, then the maps are handed over.
    return algm.SetPara(&para, H, W) && algm.AllocateBuffer() && algm.SetGrayMap(gray.data()) &&
           algm.SetAddGradMap(grad.data());
  }
  std::vector<uint8_t> Run(const std::vector<uint8_t>& in) {
    // The fill value makes pixels that GetOutput leaves unwritten show up in a comparison. A
    // failed step returns an empty vector, which cannot be taken for a frame.
    std::vector<uint8_t> out(in.size(), 0xEE);
    if (!algm.SetInput(in.data()) || !algm.EnhanceMain() || !algm.GetOutput(out.data())) return {};
    return out;
  }
};

// One run against the reference: frame size, the three gains and the erosion element, where 0
// stands for no erosion.
struct RefCase {
  int32_t H, W;
  double factor, grayGain, gradGain;
  int32_t erosion;
};

TEST(BImgEnhAlgm, EqualsTheReferenceByteForByte) {
  if (!NumpyAvailable()) GTEST_SKIP() << "python3 with numpy is not installed";
  const RefCase cases[] = {
      {64, 96, 1.5, 1.2, 5.0, 1},  // the engine's defaults
      {64, 96, 1.0, 1.6, 3.0, 2}, {48, 64, 2.0, 0.8, 8.0, 3}, {48, 64, 1.5, 1.2, 5.0, 4},
      {40, 40, 0.5, 1.2, 5.0, 0},  // no erosion
      {8, 12, 1.5, 1.2, 5.0, 1},   // half size below 5: no cleaning, no vote
  };
  for (const RefCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.H << "x" << c.W << " erosion " << c.erosion << " factor " << c.factor);
    Enhancer e;
    e.para.structureFactor = c.factor;
    e.para.grayMapGain = c.grayGain;
    e.para.addGradGain = c.gradGain;
    e.para.erosionType = c.erosion;
    ASSERT_TRUE(e.Setup(c.H, c.W));
    // The erosion type goes into the seed so that cases of one size get different frames: 64 rows
    // give 8385 with type 1 and 8386 with type 2.
    const std::vector<uint8_t> in = SpeckleFrame(c.H, c.W, static_cast<uint32_t>(c.H * 131 + c.erosion));
    const std::vector<uint8_t> got = e.Run(in);
    const std::vector<uint8_t> want = EnhanceReference(in, c.H, c.W, e.para);
    // Both sizes are asserted before the loop, since it indexes want by the positions of got.
    ASSERT_EQ(want.size(), in.size());
    ASSERT_EQ(got.size(), in.size());
    size_t bad = 0;
    // The counter goes up for every differing pixel, but only the first five are printed; the
    // total is checked after the loop.
    for (size_t i = 0; i < got.size(); ++i)
      if (got[i] != want[i] && ++bad <= 5)
        ADD_FAILURE() << "pixel (" << i / c.W << ", " << i % c.W << "): " << int(got[i]) << " vs " << int(want[i]);
    EXPECT_EQ(bad, 0u);
    // Equality with the reference alone would also hold if both sides handed the input back.
    EXPECT_NE(got, in) << "the enhancement changed nothing";
  }
}

TEST(BImgEnhAlgm, AConstantFrameComesOutThroughTheGrayMapAlone) {
  // Every response is 0, so every pixel is a structure of strength 0 and
  // direction 1, and the output is G[v][v]: 31 becomes 30 at gain 1.2.
  for (const uint8_t v : {31, 0, 77, 128, 200, 255}) {
    Enhancer e;
    ASSERT_TRUE(e.Setup(16, 20));
    // The map is indexed by pixel * 256 + local mean, and in a constant frame the mean is the
    // pixel itself.
    const uint8_t want = e.gray[static_cast<size_t>(v) * 256 + v];
    // A fixed number for one value, because want comes from the same map that the algorithm uses
    // and would follow a change in it.
    if (v == 31) {
      EXPECT_EQ(want, 30);
    }
    const std::vector<uint8_t> out = e.Run(std::vector<uint8_t>(16 * 20, v));
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out, std::vector<uint8_t>(16 * 20, want)) << "value " << int(v);
  }
  // The structure step is called directly on a frame of half the size of Setup's 16 x 20. Strength
  // starts at 9 and the mask at 0, so the expected 0 and 255 have to be written by the call.
  std::vector<uint8_t> half(8 * 10, 77), mask(80), direction(80);
  std::vector<int8_t> strength(80, 9);
  Enhancer e;
  ASSERT_TRUE(e.Setup(16, 20));
  ASSERT_TRUE(e.algm.StructureRecognition(half.data(), mask.data(), direction.data(), strength.data(), 8, 10, 1.5));
  EXPECT_EQ(mask, std::vector<uint8_t>(80, 255));
  EXPECT_EQ(direction, std::vector<uint8_t>(80, 1));
  EXPECT_EQ(strength, std::vector<int8_t>(80, 0));
}

TEST(BImgEnhAlgm, ALoneDarkPointTakesItsNeighbourhoodsSixthValue) {
  // 3 x 3 around (2, 2): the dark centre 1 and eight values 10..80.
  std::vector<uint8_t> in(5 * 5, 90);
  const uint8_t ring[8] = {10, 20, 30, 40, 50, 60, 70, 80};
  // The ring is filled row by row without the centre: 10, 20, 30 above it, 40 and 50 beside it,
  // 60, 70, 80 below.
  int32_t k = 0;
  for (int32_t dr = -1; dr <= 1; ++dr)
    for (int32_t dc = -1; dc <= 1; ++dc)
      if (dr || dc) in[static_cast<size_t>((2 + dr) * 5 + 2 + dc)] = ring[k++];
  // Index 12 is row 2, column 2 of the 5 x 5 frame.
  in[12] = 1;
  in[0] = 0;   // a dark corner stays
  in[10] = 0;  // as does a dark point on the left border
  std::vector<uint8_t> out(in.size());
  ASSERT_TRUE(HBImgEnhAlgm::SmoothMinPoints(in.data(), out.data(), 5, 5));
  EXPECT_EQ(out[12], 50) << "sorted 1,10,20,30,40,50,...: index 5";
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[10], 0);
  // The neighbour 10 lies below 15, so the centre is no longer the minimum of its 3 x 3 field.
  in[12] = 15;  // not the smallest: kept
  ASSERT_TRUE(HBImgEnhAlgm::SmoothMinPoints(in.data(), out.data(), 5, 5));
  EXPECT_EQ(out[12], 15);
  in[12] = 10;  // tied with the least neighbour: still the smallest
  ASSERT_TRUE(HBImgEnhAlgm::SmoothMinPoints(in.data(), out.data(), 5, 5));
  EXPECT_EQ(out[12], 50) << "sorted 10,10,20,30,40,50,...: index 5";
}

TEST(BImgEnhAlgm, BadArgumentsFailWithoutTouchingAnything) {
  HBImgEnhAlgm fresh;
  HBImgEnhPara para;
  EXPECT_FALSE(fresh.SetPara(nullptr, 4, 4));
  EXPECT_FALSE(fresh.SetPara(&para, 0, 4));
  EXPECT_FALSE(fresh.SetPara(&para, 4, -1));
  uint8_t frame[16] = {};
  // Neither SetPara nor AllocateBuffer has succeeded on this object, so a valid frame is refused
  // too.
  EXPECT_FALSE(fresh.SetInput(frame)) << "no buffers yet";
  EXPECT_FALSE(fresh.EnhanceMain());
  Enhancer e;
  // Setup accepts the negative factor; the failure comes only when the frame is run, and Run
  // reports it as an empty vector.
  e.para.structureFactor = -0.5;
  ASSERT_TRUE(e.Setup(16, 16));
  EXPECT_FALSE(e.algm.SetInput(nullptr));
  EXPECT_FALSE(e.algm.GetOutput(nullptr));
  EXPECT_FALSE(e.algm.SetGrayMap(nullptr));
  EXPECT_TRUE(e.Run(std::vector<uint8_t>(256, 50)).empty()) << "a negative factor fails the structure step";
  uint8_t small[4] = {};
  // The sizes fit a halving from 2 x 2 to 1 x 1, which leaves the mode as the reason for the
  // refusal. The two calls below likewise each have one bad argument: a null output and a row
  // count of 0.
  EXPECT_FALSE(HBImgEnhAlgm::ZoomOut(small, 2, 2, small, 1, 1, 2)) << "mode 2";
  EXPECT_FALSE(HBImgEnhAlgm::ZoomIn(small, 1, 1, nullptr, 2, 2, 0));
  EXPECT_FALSE(HBImgEnhAlgm::Erode(1, small, small, 0, 1, small));
}

TEST(BImgEnhAlgm, OddSizesReportTheZoomAssertionsAndGoOn) {
  // The call returns the previous setting, which is put back at the end so that later tests report
  // their assertions as before.
  const bool quiet = HSetAssertQuiet(true);
  // The count runs on through the whole process, so only its growth during this test is compared.
  const uint64_t before = HAssertCount();
  Enhancer e;
  ASSERT_TRUE(e.Setup(15, 21));
  EXPECT_FALSE(e.Run(SpeckleFrame(15, 21, 3)).empty());
  EXPECT_GE(HAssertCount() - before, 2u);
  HSetAssertQuiet(quiet);
}

TEST(BImgEnhAlgm, ZoomAndErosionFollowTheirRules) {
  // 2 x 3 signed input doubled with interpolation: the last two rows and
  // columns stay 0; negative halves shift arithmetically.
  const int8_t in[6] = {-4, 2, 7, 6, -9, 1};
  // Declared without values, so the zeros expected in the last two rows and columns must be
  // written by ZoomIn.
  int8_t out[4 * 6];
  ASSERT_TRUE(HBImgEnhAlgm::ZoomIn(in, 2, 3, out, 4, 6, 1));
  // Even rows and columns hold the input, the others the means between. In the first row -4 and 2
  // give -1, and 2 and 7 give 9 >> 1 = 4. Below the 2, the mean with -9 is -7 >> 1 = -4, where a
  // division would give -3.
  const int8_t want[4 * 6] = {-4, -1, 2, 4, 0, 0,  //
                              1, -2, -4, 0, 0, 0,  //
                              0, 0, 0, 0, 0, 0,    //
                              0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(std::equal(out, out + 24, want));
  // A single 0 in a field of 255: each element's reach.
  struct Case {
    // The number of zeros gives the size of the element, not its shape.
    int32_t type, zeros;
  };
  for (const Case c : {Case{1, 5}, Case{2, 9}, Case{3, 13}, Case{4, 25}}) {
    // The work buffer is two cells larger than the mask on each side: 9 + 2 * 2 = 13.
    std::vector<uint8_t> mask(9 * 9, 255), eroded(81), pad(13 * 13);
    // Index 40 is the centre (4, 4), so even the 25 cells of type 4 stay inside the mask and none
    // is lost at the border.
    mask[40] = 0;
    ASSERT_TRUE(HBImgEnhAlgm::Erode(c.type, mask.data(), eroded.data(), 9, 9, pad.data()));
    EXPECT_EQ(std::count(eroded.begin(), eroded.end(), 0), c.zeros) << "type " << c.type;
  }
}

TEST(BImgEnhAlgm, MapsPassThroughTheirAnchors) {
  std::vector<uint8_t> G(ENH_MAP_BYTES), A(ENH_MAP_BYTES);
  CalcEnhGrayMap(1.2, G.data());
  CalcEnhAddGradMap(5.0, A.data());
  struct Case {
    int32_t pixel, mean, want;
  };
  // The wanted values fit mean + 1.2 * (pixel - mean), held to 0..255: 150 + 60 = 210, 50 + 12 =
  // 62, 40 - 48 becomes 0 and 200 + 66 becomes 255.
  for (const Case c :
       {Case{100, 100, 100}, Case{200, 150, 210}, Case{0, 40, 0}, Case{60, 50, 62}, Case{255, 200, 255}}) {
    EXPECT_EQ(G[static_cast<size_t>(c.pixel * 256 + c.mean)], c.want) << c.pixel << " at mean " << c.mean;
  }
  // The column is the signed strength plus 128, so column 0 is strength -128 and column 255 is
  // 127. A dark step takes 1.5 instead of 5: 100 - 15 = 85.
  EXPECT_EQ(A[100 * 256 + 128 + 10], 150) << "bright strength: 5 per step";
  EXPECT_EQ(A[100 * 256 + 128 - 10], 85) << "dark strength: 0.3 of that";
  // The two ends of the strength range run past the grey scale and are held to 255 and 0.
  EXPECT_EQ(A[250 * 256 + 255], 255);
  EXPECT_EQ(A[5 * 256 + 0], 0);
}

// ------------------------------------------------------------------ engine

TEST(BImgEnhEngine, BothRoadsGiveTheEnhancersResult) {
  HBImgEnhEngine engine;
  ASSERT_EQ(engine.Rows(), 256);
  ASSERT_EQ(engine.RowLength(), 512);
  // The engine runs on its own parameters and the Enhancer below on its defaults, so the
  // comparison holds only while the two sets agree.
  ASSERT_TRUE(engine.PreProcess(&engine.Para(), 48, 64));
  Enhancer e;
  ASSERT_TRUE(e.Setup(48, 64));
  const std::vector<uint8_t> a = SpeckleFrame(48, 64, 7), b = SpeckleFrame(48, 64, 8);
  std::vector<uint8_t> sync(a.size());
  ASSERT_TRUE(engine.EnhanceSync(a.data(), sync.data()));
  EXPECT_EQ(sync, e.Run(a));
  // The asynchronous road hands back the latest finished frame (the cleared
  // buffer before the first); a frame handed over may or may not be done by
  // the time the call copies, so each check asks for a frame already done.
  const std::vector<uint8_t> ea = e.Run(a), eb = e.Run(b);
  std::vector<uint8_t> got(a.size(), 0xEE);
  // What this call returns is not checked, as it may still be the cleared buffer; it only puts the
  // first frame to work.
  ASSERT_TRUE(engine.EnhanceAsync(a.data(), got.data()));
  engine.WaitIdle();
  // Frame a is finished by now and is handed over again, so the result is the same whether or not
  // the new run ends before the copy.
  ASSERT_TRUE(engine.EnhanceAsync(a.data(), got.data()));
  EXPECT_EQ(got, ea);
  engine.WaitIdle();
  // The first call with b may return either frame: a if the copy comes first, b if the worker
  // does.
  ASSERT_TRUE(engine.EnhanceAsync(b.data(), got.data()));
  EXPECT_TRUE(got == ea || got == eb);
  engine.WaitIdle();
  ASSERT_TRUE(engine.EnhanceAsync(b.data(), got.data()));
  EXPECT_EQ(got, eb);
  engine.WaitIdle();
  EXPECT_EQ(engine.BusyWorkers(), 0);
  EXPECT_FALSE(engine.PreProcess(nullptr, 48, 64));
  EXPECT_FALSE(engine.EnhanceAsync(nullptr, got.data()));
}

// With all three workers busy a fourth frame is not enhanced; it still
// gets the latest finished result, and none of the busy ones is lost.
TEST(BImgEnhEngine, AFourthFrameWhileAllWorkersAreBusyIsNotEnhanced) {
  HBImgEnhEngine engine;
  ASSERT_TRUE(engine.PreProcess(&engine.Para(), 32, 48));
  Enhancer e;
  ASSERT_TRUE(e.Setup(32, 48));
  std::vector<std::vector<uint8_t>> frames, enhanced;
  // Five frames: one finished beforehand, three to occupy the workers and one to be turned away.
  // Their results are computed in advance with the plain algorithm.
  for (uint32_t seed = 20; seed < 25; ++seed) {
    frames.push_back(SpeckleFrame(32, 48, seed));
    enhanced.push_back(e.Run(frames.back()));
  }
  std::vector<uint8_t> got(frames[0].size());
  ASSERT_TRUE(engine.EnhanceAsync(frames[0].data(), got.data()));
  engine.WaitIdle();
  {
    // While this thread holds the result lock no worker can deliver its frame, so the three stay
    // busy and the latest result remains that of frame 0. Without it a worker could become free in
    // time to take the fourth frame.
    HOperationSystem::HLockGuard hold(engine.ResultLock());
    for (int32_t i = 1; i <= 3; ++i) {
      ASSERT_TRUE(engine.EnhanceAsync(frames[static_cast<size_t>(i)].data(), got.data()));
      EXPECT_EQ(got, enhanced[0]) << "frame " << i << " gets the last finished one";
    }
    EXPECT_EQ(engine.BusyWorkers(), 3);
    ASSERT_TRUE(engine.EnhanceAsync(frames[4].data(), got.data()));
    EXPECT_EQ(got, enhanced[0]);
    EXPECT_EQ(engine.BusyWorkers(), 3);
  }
  // The wait has to come after the guard's block, because the workers need the lock to finish.
  engine.WaitIdle();
  // (A frame of the three again, in case its new run is done first.)
  ASSERT_TRUE(engine.EnhanceAsync(frames[1].data(), got.data()));
  // The order in which the three finish is not fixed, so any of them may be the latest; the result
  // of frame 4 must not appear.
  EXPECT_TRUE(got == enhanced[1] || got == enhanced[2] || got == enhanced[3]) << "one of the busy three";
  EXPECT_NE(got, enhanced[4]);
  engine.WaitIdle();
}

// --------------------------------------------------------------- processor

// A library that writes 255 - x over what it was given (twice the lines
// when the block asks for doubling) and keeps what it last saw.
struct FakeLibrary {
  // The entries are plain function pointers without an object, so what the library saw is kept in
  // static members. All processors share them, and a test clears them before it relies on them.
  static inline std::vector<uint8_t> seen;
  static inline int32_t width = 0, lines = 0, instances = 0;
  static intptr_t Instance() {
    // Counts the instances alive: up here, down in Destroy. The handle's value is not used by the
    // other entries.
    ++instances;
    return 42;
  }
  static void Destroy(intptr_t) { --instances; }
  static int32_t Enhance(intptr_t, uint8_t* out, const uint8_t* in, int32_t w, int32_t n, const uint8_t* block) {
    width = w;
    lines = n;
    // A copy, so the test can look at the input after the processor and its buffers are gone.
    seen.assign(in, in + static_cast<size_t>(w) * static_cast<size_t>(n));
    const int32_t outLines = block[ENH_BLOCK_DOUBLING] ? 2 * n : n;
    // With doubling the index wraps round, so the second n lines repeat the first n: for 8 x 4
    // values, output 32 comes from input 0.
    for (int32_t i = 0; i < outLines * w; ++i) out[i] = static_cast<uint8_t>(255 - in[i % (w * n)]);
    return 0;
  }
  static HBEnhanceEntries Entries() { return {&Instance, &Destroy, &Enhance}; }
};

std::vector<uint8_t> Block(int32_t bw, int32_t bh, int32_t minAcross, int32_t minDown, bool on, bool doubling) {
  // Fields that are not set below stay 0. The two minimums count blocks, not pixels, as the cases
  // of the layout test show.
  std::vector<uint8_t> b(ENH_BLOCK_BYTES, 0);
  SetEnhBlockInt(b.data(), ENH_BLOCK_WIDTH, bw);
  SetEnhBlockInt(b.data(), ENH_BLOCK_HEIGHT, bh);
  SetEnhBlockInt(b.data(), 24, minAcross);  // the second pair
  SetEnhBlockInt(b.data(), 60, minDown);    // the fourth pair
  b[ENH_BLOCK_ENABLED] = on;
  b[ENH_BLOCK_DOUBLING] = doubling;
  return b;
}

TEST(BEnhanceProcessor, LaysFramesOutAsTheLibraryWantsOrPassesThemOn) {
  // A frame of n lines, s bytes apart, whose columns a to b, both included, are to be enhanced;
  // width and lines are what the library should be given.
  struct Case {
    const char* what;
    int32_t n, a, b, s;
    std::vector<uint8_t> block;
    bool enhanced;
    int32_t width, lines;
  };
  // Columns are rounded down to whole blocks and lines rounded up. Columns 2 to 8 are seven and
  // give 4; three lines give 4. For the minimum of 4 x 2 blocks, 16 columns and 8 lines just
  // suffice, while columns 0 to 11 make only 3 blocks.
  const Case cases[] = {
      {"off", 8, 0, 15, 16, Block(4, 4, 1, 1, false, false), false, 0, 0},
      {"7 columns give 4", 4, 2, 8, 12, Block(4, 4, 1, 1, true, false), true, 4, 4},
      {"3 lines padded to 4", 3, 0, 7, 8, Block(4, 4, 1, 1, true, false), true, 8, 4},
      {"exactly the minimum", 8, 0, 15, 16, Block(4, 4, 4, 2, true, false), true, 16, 8},
      {"one block fewer across", 8, 0, 11, 16, Block(4, 4, 4, 2, true, false), false, 0, 0},
      {"one block fewer down", 4, 0, 15, 16, Block(4, 4, 4, 2, true, false), false, 0, 0},
      {"smaller than a block", 3, 0, 2, 4, Block(4, 4, 0, 0, true, false), false, 0, 0},
      {"columns outside the line", 4, 0, 16, 16, Block(4, 4, 1, 1, true, false), false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HBEnhanceProcessor p(FakeLibrary::Entries());
    ASSERT_TRUE(p.HasLibrary());
    // A width still 0 after the call shows that the library was not used.
    FakeLibrary::width = FakeLibrary::lines = 0;
    std::vector<uint8_t> source(static_cast<size_t>(c.n * c.s));
    // Steps of 7 do not repeat within 256 bytes and the largest frame has 128, so a read from a
    // wrong position cannot match by chance.
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 7 + 3);
    std::vector<uint8_t> out(source.size(), 0xAB);
    p.EnhanceFrame(out.data(), source.data(), c.n, c.a, c.b, c.s, c.block.data());
    if (!c.enhanced) {
      EXPECT_EQ(out, source);
      EXPECT_EQ(FakeLibrary::width, 0) << "the library was called";
      continue;
    }
    ASSERT_EQ(FakeLibrary::width, c.width);
    ASSERT_EQ(FakeLibrary::lines, c.lines);
    for (int32_t line = 0; line < c.lines; ++line)
      for (int32_t x = 0; x < c.width; ++x)
        EXPECT_EQ(FakeLibrary::seen[static_cast<size_t>(line * c.width + x)],
                  source[static_cast<size_t>(std::min(line, c.n - 1) * c.s + c.a + x)])
            << "input line " << line << " column " << x;
    // Outside the enhanced width the source comes through unchanged, including columns cut off by
    // the rounding: with a = 2 and width 4, columns 6 to 8 are copied. The padded line is not
    // written back.
    for (int32_t line = 0; line < c.n; ++line)
      for (int32_t x = 0; x < c.s; ++x) {
        const uint8_t in = source[static_cast<size_t>(line * c.s + x)];
        const bool inside = x >= c.a && x < c.a + c.width;
        EXPECT_EQ(out[static_cast<size_t>(line * c.s + x)], inside ? 255 - in : in) << line << ", " << x;
      }
  }
  // Checked after the loop, when the processors of all cases have gone out of scope.
  EXPECT_EQ(FakeLibrary::instances, 0) << "every instance destroyed with its processor";
}

TEST(BEnhanceProcessor, LineDoublingWritesTwiceTheLinesAndClearsAround) {
  HBEnhanceProcessor p(FakeLibrary::Entries());
  const int32_t n = 4, a = 2, b = 9, s = 12;  // d = 8
  std::vector<uint8_t> source(static_cast<size_t>(n * s), 100);
  std::vector<uint8_t> out(static_cast<size_t>(2 * n * s), 0xAB);
  const std::vector<uint8_t> block = Block(4, 4, 1, 1, true, true);
  p.EnhanceFrame(out.data(), source.data(), n, a, b, s, block.data());
  // Columns 2 to 9 hold 255 - 100 = 155 in all eight lines. The rest must be 0, neither the 0xAB
  // fill nor the source's 100, so with doubling the surroundings are not copied.
  for (int32_t line = 0; line < 2 * n; ++line)
    for (int32_t x = 0; x < s; ++x)
      EXPECT_EQ(out[static_cast<size_t>(line * s + x)], x >= a && x < a + 8 ? 155 : 0) << line << ", " << x;
  // The buffers stay while the padded size does.
  p.EnhanceFrame(out.data(), source.data(), n, a, b, s, block.data());
  // Two calls of the same size count as one resize.
  EXPECT_EQ(p.Resizes(), 1);
}

TEST(BEnhanceAlgmDll, TakesOnlyAPlainNameFromTheInstallation) {
  HBEnhanceAlgmDll::SetLibraryFolder("/opt/halcyra/");
  EXPECT_EQ(HBEnhanceAlgmDll::LibraryPath("libhalenhance.so"), "/opt/halcyra/libhalenhance.so");
  // Path separators, a drive prefix, an empty name and null all yield an empty path. Null gets its
  // own label because a null character pointer must not be streamed.
  for (const char* bad :
       std::initializer_list<const char*>{"/tmp/evil.so", "../evil.so", "sub/evil.so", "C:\\evil.so", "", nullptr})
    EXPECT_EQ(HBEnhanceAlgmDll::LibraryPath(bad), "") << (bad ? bad : "null");
  // The folder is static and would otherwise stay set for the processor below and for later tests.
  HBEnhanceAlgmDll::SetLibraryFolder("");
  // Without a configured library nothing is bound and frames pass through.
  HBEnhanceProcessor none;
  EXPECT_FALSE(none.HasLibrary());
  std::vector<uint8_t> source(64, 9), out(64, 0);
  // Enhancement is switched on and the frame is large enough, so only the lack of a library
  // explains the unchanged output.
  const std::vector<uint8_t> block = Block(4, 4, 1, 1, true, false);
  none.EnhanceFrame(out.data(), source.data(), 4, 0, 15, 16, block.data());
  EXPECT_EQ(out, source);
}

// Frames queued from the display cine are enhanced in place and marked: a
// drain takes every frame queued, a single step the oldest; an index the
// cine no longer holds is skipped; with enhancement off, or without a
// processor, the frames stay as stored.
TEST(BCineEnhance, QueuedCineFramesAreEnhancedInPlaceAndMarked) {
  // A reference into the shared parameters: the changes below act on the singleton, and assigning
  // saved at the end puts them back.
  HBcFePara& bc = HFeImgParam::GetInstance().m_Bc;
  const HBcFePara saved = bc;
  bc.BLineCount = 4;
  bc.BDotInRect = 16;
  // A header of 32 bytes and 4 lines of 16 dots, 96 bytes in all.
  constexpr int32_t kFrame = 32 + 4 * 16;
  std::vector<uint8_t> store(8 * kFrame);
  HRealCinePartitionDesc d;
  d.kind = CINE_KIND_2D;
  d.index = 0;
  d.storage = CINE_STORAGE_MEMORY;
  d.totalBytes = static_cast<int64_t>(store.size());
  d.frameSize = kFrame;
  // The partition works in the test's own vector, so it has to be removed before store goes out of
  // scope.
  d.block = store.data();
  ASSERT_TRUE(HRealCineDevice::GetInstance().CreatePartition(d));
  std::vector<uint8_t> stored[3];
  for (int32_t f = 0; f < 3; ++f) {
    stored[f].resize(kFrame);
    for (int32_t i = 0; i < kFrame; ++i) stored[f][static_cast<size_t>(i)] = static_cast<uint8_t>(f * 50 + i);
    // Byte 16 of the header is the mark. The pattern would put 16, 66 or 116 there, so it is
    // cleared to tell a stored frame from an enhanced one.
    stored[f][16] = 0;
    HCineMemoryAccess cine(CINE_KIND_2D, 0);
    ASSERT_TRUE(cine->WriteFrame(stored[f].data(), kFrame, -1));
  }
  const auto frame = [&](int32_t f) {
    std::vector<uint8_t> out(kFrame);
    HCineMemoryAccess cine(CINE_KIND_2D, 0);
    EXPECT_TRUE(cine->ReadFrame(out.data(), kFrame, f));
    return out;
  };
  // Enhanced means that the mark is 1 and each byte after the header is the complement of the
  // stored one, as FakeLibrary writes it.
  const auto isEnhanced = [&](int32_t f) {
    const std::vector<uint8_t> now = frame(f);
    if (now[16] != 1) return false;
    for (int32_t i = 32; i < kFrame; ++i)
      if (now[static_cast<size_t>(i)] != 255 - stored[f][static_cast<size_t>(i)]) return false;
    return true;
  };
  HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(0);
  ASSERT_NE(r, nullptr);
  // A copy of the record's block, put back at the end because the record is shared with other
  // tests.
  const auto block = r->enhanceBlock;
  const std::vector<uint8_t> on = Block(4, 4, 1, 1, true, false);
  std::copy(on.begin(), on.end(), r->enhanceBlock.begin());

  HBCineEnhanceAlgm& algm = HBCineEnhanceAlgm::GetInstance();
  // The instance is shared, so frames queued earlier must not count here.
  algm.Reset();
  for (int32_t f : {0, 1}) algm.AddFrame(f);
  algm.Process(true, 0);
  EXPECT_EQ(frame(0), stored[0]) << "no processor: the frames stay";
  algm.SetProcessor(std::make_unique<HBEnhanceProcessor>(FakeLibrary::Entries()));
  r->enhanceBlock[ENH_BLOCK_ENABLED] = 0;
  algm.Process(true, 0);
  EXPECT_EQ(frame(1), stored[1]) << "enhancement off";
  // Neither of the two drains above took anything from the queue: frames wait until there is a
  // processor and enhancement is on.
  EXPECT_EQ(algm.Pending(), 2);
  r->enhanceBlock[ENH_BLOCK_ENABLED] = 1;
  // The storage has room for index 7, but only frames 0 to 2 were written.
  algm.AddFrame(7);  // never stored
  algm.AddFrame(2);
  algm.Process(false, 0);
  EXPECT_TRUE(isEnhanced(0));
  EXPECT_EQ(frame(1), stored[1]) << "one step takes the oldest only";
  // The queue now holds 1, 7 and 2. The missing 7 must be dropped without ending the drain, or
  // frame 2 would stay unenhanced.
  algm.Process(true, 0);
  EXPECT_TRUE(isEnhanced(1));
  EXPECT_TRUE(isEnhanced(2)) << "past the index the cine does not hold";
  EXPECT_EQ(algm.Pending(), 0);

  algm.Reset();
  r->enhanceBlock = block;
  bc = saved;
  HRealCineDevice::GetInstance().RemovePartition(CINE_KIND_2D, 0);
}

}  // namespace
