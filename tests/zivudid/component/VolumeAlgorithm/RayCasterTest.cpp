#include <gtest/gtest.h>

#include <cmath>

#include "zivudid/component/VolumeAlgorithm/HVolumeRayCaster.h"

namespace {

HVolumeGrid Ramp(int32_t nx, int32_t ny, int32_t nz) {
  HVolumeGrid g;
  g.Resize(nx, ny, nz);
  for (int32_t z = 0; z < nz; ++z)
    for (int32_t y = 0; y < ny; ++y)
      for (int32_t x = 0; x < nx; ++x) g.voxels[g.Index(x, y, z)] = static_cast<uint8_t>((x * 13 + y * 7 + z * 3) % 251);
  return g;
}

TEST(RayCaster, SectionsOfAnAxisAlignedGridAreItsSlices) {
  HVolumeRayCaster caster;
  caster.SetGrid(Ramp(12, 10, 8));
  HVolumeScene scene;
  scene.origin[0] = 3;
  scene.origin[1] = 4;
  scene.origin[2] = 5;
  std::vector<uint8_t> a(12 * 10), b(8 * 10), c(12 * 8);
  ASSERT_TRUE(caster.RenderPort(scene, 1, a.data(), 12, 10));
  ASSERT_TRUE(caster.RenderPort(scene, 2, b.data(), 8, 10));
  ASSERT_TRUE(caster.RenderPort(scene, 3, c.data(), 12, 8));
  const HVolumeGrid& g = caster.Grid();
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 12; ++x) ASSERT_EQ(a[y * 12 + x], g.At(x, y, 5));
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t z = 0; z < 8; ++z) ASSERT_EQ(b[y * 8 + z], g.At(3, y, z));
  for (int32_t z = 0; z < 8; ++z)
    for (int32_t x = 0; x < 12; ++x) ASSERT_EQ(c[z * 12 + x], g.At(x, 4, z));
}

}  // namespace
