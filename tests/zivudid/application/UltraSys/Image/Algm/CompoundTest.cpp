// Spatial compounding of steered B frames against a numpy model of its
// tables and running sum, computed here from the same frames; and when the
// tables are rebuilt.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/RunProgram.h"
#include "zivudid/application/UltraSys/Image/Algm/HSpatialCompounder.h"

namespace {

HBSpatCompPara CompoundPara(int32_t lines, int32_t rows, int32_t cols, float steer) {
  HBSpatCompPara p;
  p.m_bSpatComp = 1;
  p.m_nScanAngleNum = 3;
  const float angles[3] = {-steer, 0.0f, steer};
  for (int32_t k = 0; k < 3; ++k) {
    p.m_ScanAngle[k] = angles[k];
    p.m_SteerOffsetAngle[k] = 0.0f;
    p.m_SteerOffsetDist[k] = 2.0f;
    p.m_Win_Len_L[k] = 6;
    p.m_Win_Len_R[k] = 9;
    p.m_Frame_Weight[k] = k == 1 ? 1.0f : 0.75f;
  }
  p.m_BeforeLineCount = static_cast<int16_t>(lines);
  p.m_LineCount = static_cast<int16_t>(rows);
  p.m_DotPerLine = static_cast<int16_t>(cols);
  return p;
}

std::vector<uint8_t> SteeredFrame(int32_t rows, int32_t cols, int32_t seed) {
  std::vector<uint8_t> f(static_cast<size_t>(rows * cols));
  uint32_t s = static_cast<uint32_t>(seed) * 2654435761u;
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < cols; ++c) {
      s = s * 1664525u + 1013904223u;
      f[static_cast<size_t>(r * cols + c)] =
          static_cast<uint8_t>(40 + (s >> 25) + ((c + r * seed) % 23 == 0 ? 120 : 0));
    }
  return f;
}

std::string Arg(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
  return text;
}

std::vector<uint8_t> CompoundReference(const std::vector<std::vector<uint8_t>>& frames, const std::vector<int32_t>& angles,
                               int32_t probe, const HBSpatCompPara& p) {
  const std::string stem = (std::filesystem::temp_directory_path() / std::to_string(getpid())).string();
  const std::string inPath = stem + "_comp_in", outPath = stem + "_comp_out";
  {
    std::ofstream in(inPath, std::ios::binary);
    for (size_t i = 0; i < frames.size(); ++i) {
      in.put(static_cast<char>(angles[i]));
      in.write(reinterpret_cast<const char*>(frames[i].data()), static_cast<std::streamsize>(frames[i].size()));
    }
  }
  std::vector<std::string> args = {
      "/usr/bin/python3",
      std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/UltraSys/Image/Algm/compound_reference.py",
      inPath,
      outPath,
      std::to_string(probe),
      std::to_string(p.m_BeforeLineCount),
      std::to_string(p.m_LineCount),
      std::to_string(p.m_DotPerLine),
      std::to_string(p.m_nScanAngleNum)};
  for (const float* field : {p.m_ScanAngle, p.m_SteerOffsetAngle, p.m_SteerOffsetDist})
    for (int32_t k = 0; k < 3; ++k) args.push_back(Arg(field[k]));
  for (const uint8_t* field : {p.m_Win_Len_L, p.m_Win_Len_R})
    for (int32_t k = 0; k < 3; ++k) args.push_back(std::to_string(field[k]));
  for (int32_t k = 0; k < 3; ++k) args.push_back(Arg(p.m_Frame_Weight[k]));
  std::vector<uint8_t> out;
  if (RunProgram(args).status == 0) {
    std::ifstream f(outPath, std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(f), {});
  }
  std::filesystem::remove(inPath);
  std::filesystem::remove(outPath);
  return out;
}

TEST(SpatialCompounder, FramesOnceEveryAngleCameEqualTheModelOverTheTables) {
  if (RunProgram({"/usr/bin/python3", "-c", "import numpy"}).status != 0)
    GTEST_SKIP() << "python3 with numpy is not installed";
  struct Case {
    const char* what;
    int32_t probe, lines, rows, cols;
    float steer;
    std::vector<int32_t> angles;
    int32_t firstWritten;
  };
  const Case cases[] = {
      // Counters 0..2 fill the sum; counter 3 is the first compounded frame.
      {"linear, the first compounded frame", HSpatialCompounder::kLinear, 64, 64, 96, 0.12f, {0, 1, 2, 0}, 3},
      {"linear, a frame replacing its angle's", HSpatialCompounder::kLinear, 64, 64, 96, 0.12f, {0, 1, 2, 0, 1, 2}, 3},
      {"convex", HSpatialCompounder::kConvex, 48, 48, 128, 0.1f, {0, 1, 2, 0}, 3},
      // A sequence that restarted repeats an angle before the last came:
      // the repeated angle's newer frame replaces its older one, and the sum
      // is written once the third angle came.
      {"linear, an angle repeated before every angle came", HSpatialCompounder::kLinear, 64, 64, 96, 0.12f,
       {0, 1, 0, 1, 2}, 4},
      {"linear, after a repeat, a frame replacing its angle's", HSpatialCompounder::kLinear, 64, 64, 96, 0.12f,
       {1, 1, 2, 0, 2, 1}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HBSpatCompPara p = CompoundPara(c.lines, c.rows, c.cols, c.steer);
    HSpatialCompounder compounder;
    std::vector<std::vector<uint8_t>> frames;
    std::vector<uint8_t> last;
    for (size_t n = 0; n < c.angles.size(); ++n) {
      const int32_t counter = static_cast<int32_t>(n);
      frames.push_back(SteeredFrame(c.rows, c.cols, counter + 1));
      last = frames.back();
      EXPECT_EQ(compounder.Run(last.data(), c.angles[n], counter, p, c.probe), counter >= c.firstWritten)
          << "frame " << n;
      if (counter < c.firstWritten) {
        EXPECT_EQ(last, frames.back()) << "a frame before every angle came changed";
      }
    }
    const std::vector<uint8_t> want = CompoundReference(frames, c.angles, c.probe, p);
    ASSERT_EQ(want.size(), last.size());
    size_t bad = 0;
    for (size_t i = 0; i < last.size(); ++i)
      if (last[i] != want[i] && ++bad <= 5)
        ADD_FAILURE() << "(" << i / c.cols << ", " << i % c.cols << "): " << int(last[i]) << " vs " << int(want[i]);
    EXPECT_EQ(bad, 0u);
    EXPECT_NE(last, frames.back()) << "the sum did not replace the frame";
    EXPECT_GT(std::count_if(last.begin(), last.end(), [](uint8_t v) { return v > 30; }),
              static_cast<std::ptrdiff_t>(last.size() / 2))
        << "most of the grid has no source";
  }
}

TEST(SpatialCompounder, AnUnsteeredFlatFrameComesBackFlat) {
  // Three unsteered angles of equal weight: each takes a third, and the sum
  // of three flat frames is the frame again (within the weights' rounding)
  // where the rows' profiles are full.
  HBSpatCompPara p = CompoundPara(40, 40, 64, 0.0f);
  for (int32_t k = 0; k < 3; ++k) p.m_Frame_Weight[k] = 1.0f;
  HSpatialCompounder compounder;
  std::vector<uint8_t> f;
  for (int32_t n = 0; n < 4; ++n) {
    f.assign(40 * 64, 150);
    compounder.Run(f.data(), n % 3, n, p, HSpatialCompounder::kConvex);
  }
  for (int32_t r = 8; r < 30; ++r)
    for (int32_t c = 2; c < 60; ++c) EXPECT_NEAR(f[static_cast<size_t>(r * 64 + c)], 150, 4) << r << ", " << c;
}

TEST(SpatialCompounder, TablesAreRebuiltOnlyWhenTheGeometryChanges) {
  HBSpatCompPara p = CompoundPara(32, 32, 64, 0.1f);
  HSpatialCompounder compounder;
  std::vector<uint8_t> f(32 * 64, 90);
  compounder.Run(f.data(), 0, 0, p, HSpatialCompounder::kLinear);
  EXPECT_EQ(compounder.Builds(), 1);
  p.m_ScanAngle[2] += 0.000004f;
  compounder.Run(f.data(), 1, 1, p, HSpatialCompounder::kLinear);
  EXPECT_EQ(compounder.Builds(), 1) << "a change below the bound";
  p.m_ScanAngle[0] += 0.01f;
  compounder.Run(f.data(), 2, 2, p, HSpatialCompounder::kLinear);
  EXPECT_EQ(compounder.Builds(), 2);
  compounder.Run(f.data(), 0, 3, p, HSpatialCompounder::kConvex);
  EXPECT_EQ(compounder.Builds(), 3) << "another probe kind";
  // A probe of neither kind has no tables: the compounded frame is all 0.
  HSpatialCompounder other;
  for (int32_t n = 0; n < 4; ++n) {
    f.assign(32 * 64, 90);
    other.Run(f.data(), n % 3, n, p, 2);
  }
  EXPECT_EQ(f, std::vector<uint8_t>(32 * 64, 0));
  // Sizes past the tables and angles past the count leave the frame alone.
  HBSpatCompPara big = p;
  big.m_DotPerLine = 513;
  f.assign(32 * 64, 90);
  EXPECT_FALSE(other.Run(f.data(), 0, 5, big, HSpatialCompounder::kLinear));
  EXPECT_FALSE(other.Run(f.data(), 3, 5, p, HSpatialCompounder::kLinear));
  EXPECT_EQ(f, std::vector<uint8_t>(32 * 64, 90));
}

}  // namespace
