#pragma once
// The engine's section across a hand's rocked sweep (port 2): frames placed
// by B's geometry into equal-sided voxels make a wedge whose width grows
// with depth by 2 tan(angle / 2) voxels a voxel; frames put a voxel apart
// make a rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "zivudid/component/VolumeImaging/HVolumeRenderEngineAdapter.h"

struct SweepWedge {
  bool rendered = false;
  int32_t rows = 0;      // rows with echoes the slope is fitted over
  double slope = 0.0;    // width gained a row of depth
  std::string widths;    // every tenth row's width, for the failure text
};

// Fitted over the rows that hold echoes (a dark band has none), from a fifth
// of the depth to nine tenths.
inline SweepWedge WedgeAcrossTheSweep(HVolumeRenderEngineAdapter& engine, const HVolumeGrid& grid) {
  SweepWedge out;
  std::vector<uint8_t> across;
  out.rendered = engine.RenderPort(across, grid.nz, grid.ny, HVolumeSceneModel{}, 2);
  if (!out.rendered) return out;
  const auto width = [&](int32_t y) {
    int32_t first = grid.nz, last = -1;
    for (int32_t z = 0; z < grid.nz; ++z)
      if (across[size_t(y) * size_t(grid.nz) + size_t(z)] != 0) first = std::min(first, z), last = std::max(last, z);
    return last >= first ? last - first + 1 : 0;
  };
  double n = 0, sy = 0, sw = 0, syy = 0, syw = 0;
  std::ostringstream widths;
  for (int32_t y = grid.ny / 5; y < grid.ny * 9 / 10; ++y)
    if (const int32_t w = width(y); w > 0) {
      n += 1, sy += y, sw += w, syy += double(y) * y, syw += double(y) * w;
      if (y % 10 == 0) widths << " " << w << "@" << y;
    }
  out.rows = static_cast<int32_t>(n);
  out.widths = widths.str();
  if (n >= 2) out.slope = (n * syw - sy * sw) / (n * syy - sy * sy);
  return out;
}

// A hand's rocked sweep of `angleDeg` placed to scale: equal-sided voxels,
// and the section across it widening as the angle says.
inline void ExpectSweepToScale(HVolumeRenderEngineAdapter& engine, const HVolumeGrid& grid, int32_t angleDeg,
                               const std::string& what) {
  EXPECT_FLOAT_EQ(grid.spacingMm[1], grid.spacingMm[0]) << what;
  EXPECT_FLOAT_EQ(grid.spacingMm[2], grid.spacingMm[0]) << what;
  const SweepWedge wedge = WedgeAcrossTheSweep(engine, grid);
  ASSERT_TRUE(wedge.rendered) << what;
  ASSERT_GT(wedge.rows, grid.ny / 2) << what << ": rows without echoes:" << wedge.widths;
  EXPECT_NEAR(wedge.slope, 2.0 * std::tan(angleDeg * 0.5 * 3.14159265358979 / 180.0), 0.08)
      << what << ": widths" << wedge.widths << " of " << grid.nz << " x " << grid.ny << " at " << angleDeg
      << " degrees";
}
