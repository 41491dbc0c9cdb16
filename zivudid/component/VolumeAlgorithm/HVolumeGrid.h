#pragma once
// A volume resampled to a regular grid of 8-bit voxels, x fastest (across
// the lines of a slice), then y (depth), then z (across the sweep). The
// spacing says how many millimetres one voxel step is along each axis.
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr double kVolumeDegToRad = 3.14159265358979323846 / 180.0;

struct HVolumeGrid {
  static constexpr int32_t kMaxSide = 160;
  int32_t nx = 0;
  int32_t ny = 0;
  int32_t nz = 0;
  float spacingMm[3] = {1.0F, 1.0F, 1.0F};
  // Where voxel (0, 0, 0)'s corner lies in the probe's frame (mm): x across
  // the lines, y depth below the motor axis' tangent plane, z across the
  // sweep.
  float originMm[3] = {0.0F, 0.0F, 0.0F};
  std::vector<uint8_t> voxels;

  bool Empty() const { return voxels.empty(); }
  size_t Index(int32_t x, int32_t y, int32_t z) const {
    return (static_cast<size_t>(z) * static_cast<size_t>(ny) + static_cast<size_t>(y)) * static_cast<size_t>(nx) +
           static_cast<size_t>(x);
  }
  uint8_t At(int32_t x, int32_t y, int32_t z) const { return voxels[Index(x, y, z)]; }
  void Resize(int32_t x, int32_t y, int32_t z) {
    nx = x;
    ny = y;
    nz = z;
    voxels.assign(static_cast<size_t>(x) * static_cast<size_t>(y) * static_cast<size_t>(z), 0);
  }
};
