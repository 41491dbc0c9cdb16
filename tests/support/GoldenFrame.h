#pragma once
// Compares a frame with its committed picture (a PNG under the source tree).
// With HALCYRA_UPDATE_GOLDEN set the picture is written anew first, after a
// deliberate change (and looked at before it is committed).
#include <gtest/gtest.h>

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

inline void ExpectGoldenFrame(const std::string& golden, const std::vector<uint32_t>& frame, int32_t width,
                              int32_t height) {
  if (std::getenv("HALCYRA_UPDATE_GOLDEN")) {
    ASSERT_TRUE(WritePngFile(golden, frame.data(), width, height, width));
  }
  std::vector<uint32_t> committed;
  int32_t w = 0, h = 0;
  ASSERT_TRUE(ReadPngFile(golden, committed, w, h)) << "missing " << golden;
  ASSERT_EQ(w, width);
  ASSERT_EQ(h, height);
  EXPECT_EQ(committed, frame) << "differs from " << golden;
}
