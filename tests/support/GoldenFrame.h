#pragma once
// Compares a frame with its committed picture (a PNG under the source tree).
// With HALCYRA_UPDATE_GOLDEN set the picture is written anew first, after a
// deliberate change (and looked at before it is committed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "zivudid/framework/simulator/HPresenter.h"

#ifdef HALCYRA_SOURCE_DIR
// A committed frame of the whole-program tests, by its file name.
inline std::string AppGoldenPath(const char* name) {
  return std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/golden/" + name;
}
#endif

// A picture processed by a measure of its whole frame (a threshold from the
// frame's mean) moves a little with what changes from frame to frame: each
// colour byte may then differ by tolerance, and up to spare pixels by more.
// expected is the committed picture as the test lays it over this frame;
// name is the committed file's, for the message.
inline void ExpectFrameNear(const std::string& name, const std::vector<uint32_t>& expected,
                            const std::vector<uint32_t>& frame, int32_t width, int32_t height, int32_t tolerance = 0,
                            int64_t spare = 0) {
  ASSERT_EQ(frame.size(), expected.size());
  ASSERT_EQ(frame.size(), static_cast<size_t>(width) * static_cast<size_t>(height));
  if (expected == frame) return;
  auto near = [tolerance](uint32_t a, uint32_t b) {
    for (int32_t shift = 0; shift < 32; shift += 8)
      if (std::abs(static_cast<int32_t>((a >> shift) & 0xFF) - static_cast<int32_t>((b >> shift) & 0xFF)) > tolerance)
        return false;
    return true;
  };
  if (tolerance > 0 || spare > 0) {
    int64_t beyond = 0;
    for (size_t i = 0; i < frame.size(); ++i) beyond += !near(expected[i], frame[i]);
    if (beyond <= spare) return;
  }
  // Where the frames differ, and this run's frame beside the test's other
  // files, to look at: a frame that differs only on a loaded machine is
  // otherwise gone with the run.
  int64_t differing = 0;
  int32_t left = width, top = height, right = -1, bottom = -1;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
      if (near(expected[i], frame[i])) continue;
      ++differing;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  const std::string file = name.substr(name.find_last_of('/') + 1);
  const std::string shown = ::testing::TempDir() + file.substr(0, file.rfind('.')) + ".this-run.png";
  const bool kept = WritePngFile(shown, frame.data(), width, height, width);
  ADD_FAILURE() << "differs from " << name << " in " << differing << " pixels within (" << left << ", " << top
                << ")-(" << right << ", " << bottom << ")" << (kept ? "; this run's frame: " + shown : std::string());
}

// The committed picture compared as it stands. With HALCYRA_UPDATE_GOLDEN
// set it is written anew from this frame first.
inline void ExpectGoldenFrame(const std::string& golden, const std::vector<uint32_t>& frame, int32_t width,
                              int32_t height, int32_t tolerance = 0, int64_t spare = 0) {
  if (std::getenv("HALCYRA_UPDATE_GOLDEN")) {
    ASSERT_TRUE(WritePngFile(golden, frame.data(), width, height, width));
  }
  std::vector<uint32_t> committed;
  int32_t w = 0, h = 0;
  ASSERT_TRUE(ReadPngFile(golden, committed, w, h)) << "missing " << golden;
  ASSERT_EQ(w, width);
  ASSERT_EQ(h, height);
  ExpectFrameNear(golden, committed, frame, width, height, tolerance, spare);
}
