// Spatial compounding of steered B frames through the tables published for
// the image's area: against a numpy model of the running sum over the same
// tables and frames, over the tables the coefficient control builds, and
// following each published entry.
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
#include "zivudid/application/UltraSys/SysCtrl/HSpatCoefTable.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"

namespace {

// Builds parameters for three angles, -steer, 0 and steer, so a steer of 0 makes all three
// unsteered. The middle angle weighs 1.0 and the outer two 0.75; a caller that needs equal shares
// must overwrite m_Frame_Weight.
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
  // The three sizes narrow to 16 bits, so callers must stay at or below 32767.
  p.m_BeforeLineCount = static_cast<int16_t>(lines);
  p.m_LineCount = static_cast<int16_t>(rows);
  p.m_DotPerLine = static_cast<int16_t>(cols);
  return p;
}

// Repeatable noise: the same seed gives the same frame. Plain samples lie in 40..167. Where (c + r
// * seed) is a multiple of 23, 120 is added and the cast wraps sums above 255, for example 40 +
// 100 + 120 = 260 becomes 4. The seed also shifts that pattern from row to row, so frames with
// different seeds differ in structure as well as in noise.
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

// Nine significant digits are enough for a float to survive the trip through text, so the model
// parses exactly the value the compounder is given.
std::string Arg(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
  return text;
}

// Passed to the model only. Run takes no probe argument, so the probe reaches the compounder
// solely through the tables the model returns.
constexpr int32_t kProbeLinear = 0, kProbeConvex = 1;

// The table must hold at least SPAT_SLOT_ENTRIES entries, since that count is passed whatever the
// vector's size. A failed ASSERT_TRUE returns from this helper alone; the calling test carries on.
void Publish(int32_t area, int32_t slot, const std::vector<SpatCoefEntry>& table) {
  HBeImgParamLock lock(HBeImgParam::GetInstance());
  ASSERT_TRUE(HBeImgParam::GetInstance()->SetSpatCompTable(area, table.data(), SPAT_SLOT_ENTRIES, slot));
}

// Both members stay empty when the script fails, which callers detect by the number of tables.
struct Reference {
  std::vector<uint8_t> out;
  std::vector<std::vector<SpatCoefEntry>> tables;
};

// The model's last frame, and the steered tables it ran the frames through.
Reference CompoundReference(const std::vector<std::vector<uint8_t>>& frames, const std::vector<int32_t>& angles,
                            int32_t probe, const HBSpatCompPara& p) {
  // The process id keeps test processes running side by side from sharing files. Calls within one
  // process reuse the names, which works because each call removes its files before returning.
  const std::string stem = (std::filesystem::temp_directory_path() / std::to_string(getpid())).string();
  const std::string inPath = stem + "_comp_in", outPath = stem + "_comp_out", tablesPath = stem + "_comp_tables";
  {
    // The inner block closes the stream, so all bytes are on disk before the script opens the
    // file.
    std::ofstream in(inPath, std::ios::binary);
    for (size_t i = 0; i < frames.size(); ++i) {
      // Each record is one byte of angle index followed by rows * cols samples, so angles needs an
      // element for every frame.
      in.put(static_cast<char>(angles[i]));
      in.write(reinterpret_cast<const char*>(frames[i].data()), static_cast<std::streamsize>(frames[i].size()));
    }
  }
  std::vector<std::string> args = {
      "/usr/bin/python3",
      std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/UltraSys/Image/Algm/compound_reference.py",
      inPath,
      outPath,
      tablesPath,
      std::to_string(probe),
      std::to_string(p.m_BeforeLineCount),
      std::to_string(p.m_LineCount),
      std::to_string(p.m_DotPerLine),
      std::to_string(p.m_nScanAngleNum)};
  // The script receives these by position: three values per field, the float fields first, then
  // the window lengths, then the weights. Reordering here has to be matched in the script.
  for (const float* field : {p.m_ScanAngle, p.m_SteerOffsetAngle, p.m_SteerOffsetDist})
    for (int32_t k = 0; k < 3; ++k) args.push_back(Arg(field[k]));
  for (const uint8_t* field : {p.m_Win_Len_L, p.m_Win_Len_R})
    for (int32_t k = 0; k < 3; ++k) args.push_back(std::to_string(field[k]));
  for (int32_t k = 0; k < 3; ++k) args.push_back(Arg(p.m_Frame_Weight[k]));
  Reference ref;
  if (RunProgram(args).status == 0) {
    std::ifstream f(outPath, std::ios::binary);
    ref.out.assign(std::istreambuf_iterator<char>(f), {});
    std::ifstream t(tablesPath, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(t), {}};
    // An entry is six 16-bit values, hence 12 bytes. The loop takes whole tables only and ignores
    // a shorter tail.
    const size_t perTable = static_cast<size_t>(SPAT_SLOT_ENTRIES) * 12;
    for (size_t at = 0; at + perTable <= bytes.size(); at += perTable) {
      std::vector<SpatCoefEntry>& table = ref.tables.emplace_back(static_cast<size_t>(SPAT_SLOT_ENTRIES));
      for (size_t e = 0; e < table.size(); ++e) {
        int16_t v[6];
        // Values are assembled low byte first, independent of the host's byte order: 0x55, 0x05
        // gives 0x0555 = 1365, and 0xFF, 0xFF gives -1.
        for (size_t k = 0; k < 6; ++k)
          v[k] = static_cast<int16_t>(bytes[at + e * 12 + 2 * k] | (bytes[at + e * 12 + 2 * k + 1] << 8));
        table[e] = SpatCoefEntry{v[0], v[1], v[2], v[3], v[4], v[5]};
      }
    }
  }
  std::filesystem::remove(inPath);
  std::filesystem::remove(outPath);
  std::filesystem::remove(tablesPath);
  return ref;
}

TEST(SpatialCompounder, FramesOnceEveryAngleCameEqualTheModelOverTheTables) {
  if (RunProgram({"/usr/bin/python3", "-c", "import numpy"}).status != 0)
    GTEST_SKIP() << "python3 with numpy is not installed";
  struct Case {
    const char* what;
    int32_t probe, lines, rows, cols;
    float steer;
    std::vector<int32_t> angles;
    // Counter of the first Run expected to return true: not before 3, and not before every angle
    // has come. With {0, 1, 0, 1, 2} angle 2 arrives at counter 4, so 4; with {1, 1, 2, 0, ...}
    // the set is complete at counter 3, so 3.
    int32_t firstWritten;
  };
  const Case cases[] = {
      // Counters 0..2 fill the sum; counter 3 is the first compounded frame.
      {"linear, the first compounded frame", kProbeLinear, 64, 64, 96, 0.12f, {0, 1, 2, 0}, 3},
      {"linear, a frame replacing its angle's", kProbeLinear, 64, 64, 96, 0.12f, {0, 1, 2, 0, 1, 2}, 3},
      {"convex", kProbeConvex, 48, 48, 128, 0.1f, {0, 1, 2, 0}, 3},
      // A sequence that restarted repeats an angle before the last came:
      // the repeated angle's newer frame replaces its older one, and the sum
      // is written once the third angle came.
      {"linear, an angle repeated before every angle came", kProbeLinear, 64, 64, 96, 0.12f,
       {0, 1, 0, 1, 2}, 4},
      {"linear, after a repeat, a frame replacing its angle's", kProbeLinear, 64, 64, 96, 0.12f,
       {1, 1, 2, 0, 2, 1}, 3},
  };
  constexpr int32_t kArea = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HBSpatCompPara p = CompoundPara(c.lines, c.rows, c.cols, c.steer);
    std::vector<std::vector<uint8_t>> frames;
    // Seeds differ even between frames of the same angle, so keeping an older frame instead of its
    // replacement would show in the sum.
    for (size_t n = 0; n < c.angles.size(); ++n) frames.push_back(SteeredFrame(c.rows, c.cols, static_cast<int32_t>(n) + 1));
    const Reference want = CompoundReference(frames, c.angles, c.probe, p);
    ASSERT_EQ(want.tables.size(), 3u);
    // The compounder runs over the model's own tables, so a mismatch points at the summing and not
    // at how tables are built.
    for (int32_t slot = 0; slot < 3; ++slot) Publish(kArea, slot, want.tables[static_cast<size_t>(slot)]);
    HSpatialCompounder compounder;
    std::vector<uint8_t> last;
    for (size_t n = 0; n < c.angles.size(); ++n) {
      const int32_t counter = static_cast<int32_t>(n);
      // Run writes its result into the buffer it is given; the copy keeps the input for the
      // comparisons below.
      last = frames[n];
      EXPECT_EQ(compounder.Run(last.data(), c.angles[n], counter, p, kArea), counter >= c.firstWritten)
          << "frame " << n;
      if (counter < c.firstWritten) {
        EXPECT_EQ(last, frames[n]) << "a frame before every angle came changed";
      }
    }
    ASSERT_EQ(want.out.size(), last.size());
    // Every mismatch is counted, but only the first five are printed.
    size_t bad = 0;
    for (size_t i = 0; i < last.size(); ++i)
      if (last[i] != want.out[i] && ++bad <= 5)
        ADD_FAILURE() << "(" << i / c.cols << ", " << i % c.cols << "): " << int(last[i]) << " vs " << int(want.out[i]);
    EXPECT_EQ(bad, 0u);
    EXPECT_NE(last, frames.back()) << "the sum did not replace the frame";
    EXPECT_GT(std::count_if(last.begin(), last.end(), [](uint8_t v) { return v > 30; }),
              static_cast<std::ptrdiff_t>(last.size() / 2))
        << "most of the grid has no source";
  }
}

TEST(SpatialCompounder, AnUnsteeredFlatFrameComesBackFlatThroughTheBuiltTables) {
  // Three unsteered angles of equal weight, the tables built and published
  // as the coefficient control builds them: each takes a third, and the sum
  // of three flat frames is the frame again (within the weights' rounding)
  // where the rows' profiles are full.
  constexpr int32_t kArea = 4;
  HBSpatCompPara p = CompoundPara(40, 40, 64, 0.0f);
  for (int32_t k = 0; k < 3; ++k) p.m_Frame_Weight[k] = 1.0f;
  {
    // The lock spans filling the record, building and publishing, and ends with this block before
    // any frame is run. BuildSector receives only the line count and the area, so the record is
    // filled first.
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(kArea);
    r->spatCompPara = p;
    r->bSamplesPerLine = 64;
    HSpatCoefTable tables;
    tables.BuildSector(40, kArea);
    tables.Publish(kArea);
  }
  HSpatialCompounder compounder;
  std::vector<uint8_t> f;
  for (int32_t n = 0; n < 4; ++n) {
    f.assign(40 * 64, 150);
    compounder.Run(f.data(), n % 3, n, p, kArea);
  }
  for (int32_t r = 8; r < 30; ++r)
    for (int32_t c = 2; c < 60; ++c) EXPECT_NEAR(f[static_cast<size_t>(r * 64 + c)], 150, 4) << r << ", " << c;
}

// Each angle's table as published is what the frames go through: an entry
// changed and published anew changes the compound at its position (and
// only there), after the sum started over.
TEST(SpatialCompounder, TheCompoundFollowsEachPublishedEntry) {
  constexpr int32_t kRows = 16, kCols = 32, kR = 5, kC = 7;
  const HBSpatCompPara p = CompoundPara(kRows, kRows, kCols, 0.0f);
  // Every angle a third of the frame in place: 150 comes back as 3 x 49.
  std::vector<SpatCoefEntry> thirds(static_cast<size_t>(SPAT_SLOT_ENTRIES));
  // Rows are 512 entries apart whatever the frame's width. Entries outside the 16 x 32 grid stay
  // zero and carry no weight. Each share is cut to an integer before summing: 1365 * 150 >> 12 =
  // 49, so three give 147, not 150.
  for (int32_t r = 0; r < kRows; ++r)
    for (int32_t c = 0; c < kCols; ++c)
      thirds[static_cast<size_t>(r * 512 + c)] = SpatCoefEntry{static_cast<int16_t>(r), static_cast<int16_t>(c), 1365, 0, 0, 0};
  struct Case {
    const char* what;
    int32_t slot;
    SpatCoefEntry entry;
    int32_t want;
  };
  // An entry holds a source row and column, then four weights. The cases show the first weight
  // acting on the source itself and the third on the same column one row down. Expected values:
  // 98, then 98 + 19 = 117, then 98 + 29 = 127, and 98 for row 16, the first past the frame.
  const Case cases[] = {
      {"the first angle's weight taken away", 0, {kR, kC, 0, 0, 0, 0}, 2 * 49},
      {"the second angle's source one sample on", 1, {kR, kC + 1, 1365, 0, 0, 0}, 3 * 49 - 49 + (1365 * 60 >> 12)},
      {"the third angle's weight moved to the line below", 2, {kR, kC, 0, 0, 1365, 0}, 2 * 49 + (1365 * 90 >> 12)},
      {"a source below the frame adds nothing", 1, {kRows, kC, 1365, 0, 0, 0}, 2 * 49},
  };
  std::vector<uint8_t> frame;
  // The neighbours to the right (60) and below (90) differ from the 150 around them, so the result
  // tells which sample was read. Run overwrites the frame, so it is refilled before each call.
  const auto fill = [&] {
    frame.assign(kRows * kCols, 150);
    frame[(kR + 1) * kCols + kC] = 90;
    frame[kR * kCols + kC + 1] = 60;
  };
  // One area a case, so that each starts from tables of its own.
  int32_t area = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int32_t slot = 0; slot < 3; ++slot) Publish(area, slot, thirds);
    HSpatialCompounder compounder;
    int32_t counter = 0;
    for (; counter < 4; ++counter) {
      fill();
      compounder.Run(frame.data(), counter % 3, counter, p, area);
    }
    EXPECT_EQ(frame[kR * kCols + kC], 3 * 49);
    std::vector<SpatCoefEntry> changed = thirds;
    // Index 5 * 512 + 7 = 2567; every other entry keeps its third.
    changed[static_cast<size_t>(kR * 512 + kC)] = c.entry;
    Publish(area, c.slot, changed);
    EXPECT_TRUE(compounder.WillRestart(p, area)) << "tables published anew start the sum over";
    // The counter runs on through 4, 5 and 6, giving angles 1, 2 and 0. Only the third frame
    // completes the set again, so frames summed before the new table no longer count.
    for (int32_t n = 0; n < 3; ++n, ++counter) {
      fill();
      EXPECT_EQ(compounder.Run(frame.data(), counter % 3, counter, p, area), n == 2) << "frame " << n;
    }
    EXPECT_EQ(frame[kR * kCols + kC], c.want);
    EXPECT_EQ(frame[kR * kCols + kC + 2], 3 * 49) << "a position beside it";
    ++area;
  }
  // An area that never had tables published shows no frame and leaves it.
  HSpatialCompounder none;
  fill();
  const std::vector<uint8_t> sent = frame;
  // Four frames cover every angle and reach counter 3, where published tables would already give a
  // compound, so the refusal comes from the area and not from a sum still filling.
  for (int32_t n = 0; n < 4; ++n) EXPECT_FALSE(none.Run(frame.data(), n % 3, n, p, 1));
  EXPECT_EQ(frame, sent);
}

TEST(SpatialCompounder, SizesPastTheTablesOrAnAngleOutsideThemLeaveTheFrame) {
  const HBSpatCompPara p = CompoundPara(32, 32, 64, 0.1f);
  HSpatialCompounder compounder;
  std::vector<uint8_t> f(32 * 64, 90);
  HBSpatCompPara big = p;
  // One past the 512 entries of a table row. The buffer still holds only 32 x 64 samples, so the
  // call has to refuse before touching the frame at the claimed width.
  big.m_DotPerLine = 513;
  EXPECT_FALSE(compounder.Run(f.data(), 0, 5, big, 3));
  // Valid angle indices are 0 to 2, as m_nScanAngleNum is 3.
  EXPECT_FALSE(compounder.Run(f.data(), 3, 5, p, 3));
  EXPECT_EQ(f, std::vector<uint8_t>(32 * 64, 90));
}

}  // namespace
