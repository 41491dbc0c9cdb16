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
