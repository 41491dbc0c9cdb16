// The colour phase smoothing against a numpy transcription computed here
// from the same frame, and its wrap-around and eligibility cases.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/RunProgram.h"
#include "zivudid/application/UltraSys/Image/Algm/HCPhaseSmoothAlgm.h"

namespace {

// One case's arguments, passed both to the Python script and to SmoothRegion so that the two work
// on the same input. L is the row stride in bytes and n the number of rows, so pixel (r, c) lies
// at r * L + c.
struct Region {
  int32_t L, n, x0, x1;
  float y0, y1;
  bool relative;
  int32_t k, level;
};

// Hands the frame to the script through a temporary file and reads its result back from another. A
// failing script yields an empty vector, which the caller's size check catches. The process id in
// the names keeps test processes running side by side apart.
std::vector<uint8_t> PhaseReference(const std::vector<uint8_t>& in, const Region& r) {
  const std::string stem = (std::filesystem::temp_directory_path() / std::to_string(getpid())).string();
  const std::string inPath = stem + "_phase_in", outPath = stem + "_phase_out";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the script opens it.
  std::ofstream(inPath, std::ios::binary).write(reinterpret_cast<const char*>(in.data()),
                                                static_cast<std::streamsize>(in.size()));
  // The script takes its arguments by position. std::to_string writes six decimals, which is exact
  // for the quarter steps used here, such as 2.25.
  const ProgramResult p = RunProgram(
      {"/usr/bin/python3",
       std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/UltraSys/Image/Algm/phase_smooth_reference.py",
       inPath, outPath, std::to_string(r.L), std::to_string(r.n), std::to_string(r.x0), std::to_string(r.x1),
       std::to_string(r.y0), std::to_string(r.y1), r.relative ? "1" : "0", std::to_string(r.k),
       std::to_string(r.level)});
  std::vector<uint8_t> out;
  if (p.status == 0) {
    std::ifstream f(outPath, std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(f), {});
  }
  std::filesystem::remove(inPath);
  std::filesystem::remove(outPath);
  return out;
}

// A flow patch whose angles run across the wrap-around point, with empty
// holes and a sparse fringe.
std::vector<uint8_t> FlowFrame(int32_t L, int32_t n, uint32_t seed) {
  std::vector<uint8_t> f(static_cast<size_t>(L) * static_cast<size_t>(n), 0);
  uint32_t s = seed;
  for (int32_t r = 0; r < n; ++r)
    for (int32_t c = 0; c < L; ++c) {
      // Unsigned overflow is well defined, so a seed gives the same frame on each run. The state
      // advances for pixels left empty too.
      s = s * 1103515245u + 12345u;
      const uint32_t noise = (s >> 16) % 23;
      const bool inside = c > L / 5 && c < (4 * L) / 5 && r > n / 6 && r < (5 * n) / 6;
      const bool fringe = !inside && noise < 3;
      // Zero means empty: inside, a noise of 0 (one value in 23) leaves a hole. The cast wraps
      // modulo 256, so column 20 with noise 5 gives 265, stored as 9, while column 13 with noise 1
      // gives 254.
      if ((inside && noise != 0) || fringe) f[static_cast<size_t>(r * L + c)] = static_cast<uint8_t>(240 + c + noise);
    }
  return f;
}

TEST(CPhaseSmoothAlgm, EqualsTheReferenceByteForByte) {
  if (RunProgram({"/usr/bin/python3", "-c", "import numpy"}).status != 0)
    GTEST_SKIP() << "python3 with numpy is not installed";
  const Region cases[] = {
      {64, 48, 6, 50, 5.0f, 40.0f, false, 1, 0},   {64, 48, 6, 50, 5.5f, 40.5f, false, 2, 4},
      {64, 48, 0, 63, 0.0f, 47.0f, false, 3, 9},   {64, 48, 10, 30, 8.0f, 30.0f, true, 1, 7},
      {40, 30, 3, 36, 2.25f, 27.75f, false, 0, 5},
  };
  HCPhaseSmoothAlgm algm;
  for (const Region& r : cases) {
    SCOPED_TRACE(testing::Message() << "x " << r.x0 << ".." << r.x1 << " y " << r.y0 << ".." << r.y1 << " k " << r.k
                                    << " level " << r.level);
    std::vector<uint8_t> frame = FlowFrame(r.L, r.n, static_cast<uint32_t>(r.x0 * 7 + r.level));
    // The reference has to be taken first, because SmoothRegion overwrites the frame in place.
    const std::vector<uint8_t> want = PhaseReference(frame, r);
    ASSERT_EQ(want.size(), frame.size());
    algm.SmoothRegion(frame.data(), r.L, r.n, r.x0, r.x1, r.y0, r.y1, r.relative, r.k, r.level);
    size_t bad = 0;
    // Each mismatch is counted, but only the first five are printed.
    for (size_t i = 0; i < frame.size(); ++i)
      if (frame[i] != want[i] && ++bad <= 5)
        ADD_FAILURE() << "(" << i / r.L << ", " << i % r.L << "): " << int(frame[i]) << " vs " << int(want[i]);
    EXPECT_EQ(bad, 0u);
  }
}

// Rows alternate between 250 and 6, which are 12 steps apart across zero. A plain mean of three
// 250s and two 6s would be about 152, on the opposite side.
TEST(CPhaseSmoothAlgm, AVerticalRunAcrossTheWrapAveragesNearZero) {
  HCPhaseSmoothAlgm algm;
  const int32_t w = 5, h = 9;
  std::vector<uint8_t> src(static_cast<size_t>(w * h)), out(src.size());
  for (int32_t r = 0; r < h; ++r)
    for (int32_t c = 0; c < w; ++c) src[static_cast<size_t>(r * w + c)] = (r % 2) ? 6 : 250;
  algm.PhaseMean5(out.data(), src.data(), w, h, 1);
  const uint8_t v = out[static_cast<size_t>(4 * w + 2)];
  EXPECT_TRUE(v <= 8 || v >= 247) << int(v) << " lies on the far side of the circle";
  // A lone value with too few non-empty neighbours keeps it.
  std::vector<uint8_t> sparse(static_cast<size_t>(w * h), 0);
  // These two are the only non-empty pixels. The output must equal the input, so they are not
  // averaged together and no empty neighbour is filled.
  sparse[static_cast<size_t>(4 * w + 2)] = 90;
  sparse[static_cast<size_t>(3 * w + 2)] = 200;
  algm.PhaseMean5(out.data(), sparse.data(), w, h, 3);
  EXPECT_EQ(out, sparse);
}

TEST(CPhaseSmoothAlgm, AUniformRegionComesBackThroughTheTables) {
  HCPhaseSmoothAlgm algm;
  const HPhaseTables& t = algm.Tables();
  for (const uint8_t x : {1, 64, 128, 200, 255}) {
    const int32_t w = 8, h = 10;
    std::vector<uint8_t> src(static_cast<size_t>(w * h), x), out(src.size());
    algm.PhaseMean5(out.data(), src.data(), w, h, 1);
    // Averaging equal angles still goes through the cosine, sine and angle tables, so the expected
    // value is that round trip and not x itself.
    const uint8_t want = t.angle[static_cast<size_t>(t.cos[x]) * 256 + t.sin[x]];
    EXPECT_EQ(out[static_cast<size_t>(5 * w + 3)], want) << int(x);
    // Checks the tables apart from PhaseMean5: for 128 the centre is 127.5, so 126 to 129 pass.
    EXPECT_NEAR(want, x * 255.0 / 256.0, 1.5) << int(x);
  }
}

TEST(CPhaseSmoothAlgm, NoIterationsAndLevelZeroOnlyClearOutsideTheRegion) {
  HCPhaseSmoothAlgm algm;
  const int32_t L = 32, n = 20;
  std::vector<uint8_t> frame = FlowFrame(L, n, 5);
  const std::vector<uint8_t> before = frame;
  // With columns 8 to 20 asked for, columns 6 to 22 survive, two more on each side.
  algm.SmoothRegion(frame.data(), L, n, 8, 20, 6.0f, 14.0f, false, 0, 0);
  for (int32_t r = 0; r < n; ++r)
    for (int32_t c = 0; c < L; ++c) {
      // Lines 4..6 and 14..15 are the filters' margins; line 16 is the
      // work region's last.
      const bool kept = ((r >= 7 && r < 14) || r == 16) && c >= 6 && c <= 22;
      const size_t i = static_cast<size_t>(r * L + c);
      EXPECT_EQ(frame[i], kept ? before[i] : 0) << r << ", " << c;
    }
  // Too large a frame is not touched.
  std::vector<uint8_t> big(static_cast<size_t>(HCPhaseSmoothAlgm::kWorkBytes) + 512, 77);
  // The region is small, so it is the frame's 512 * 257 = 131584 bytes that must cause the
  // refusal. The fill of 77 would also reveal a clearing outside the region.
  algm.SmoothRegion(big.data(), 512, 257, 0, 100, 0.0f, 100.0f, false, 1, 3);
  EXPECT_EQ(big, std::vector<uint8_t>(big.size(), 77));
}

}  // namespace
