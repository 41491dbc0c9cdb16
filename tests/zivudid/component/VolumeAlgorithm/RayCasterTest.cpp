#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/GoldenFrame.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/component/VolumeAlgorithm/HVolumeRayCaster.h"
#include "zivudid/framework/simulator/HPresenter.h"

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

// The inverted set casts the 3D view through each sample's inverse: its
// maximum is 255 less the plain minimum and its mean 255 less the plain
// mean (to a rounding), while the sections keep the voxels as they are.
TEST(RayCaster, TheInvertedSetCastsTheViewThroughEachSamplesInverse) {
  HVolumeRayCaster caster;
  caster.SetGrid(Ramp(12, 10, 8));
  const auto render = [&](int32_t way, bool inverted, int32_t port) {
    HVolumeScene scene;
    scene.way = way;
    scene.inverted = inverted;
    std::vector<uint8_t> out(12 * 10);
    EXPECT_TRUE(caster.RenderPort(scene, port, out.data(), 12, 10));
    return out;
  };
  const std::vector<uint8_t> minimum = render(HVolumeScene::kMinimum, false, 0),
                             maximum = render(HVolumeScene::kMaximum, true, 0),
                             mean = render(HVolumeScene::kMean, false, 0), meanInverted = render(HVolumeScene::kMean, true, 0);
  for (size_t i = 0; i < minimum.size(); ++i) {
    ASSERT_EQ(maximum[i], 255 - minimum[i]) << i;
    ASSERT_LE(std::abs(meanInverted[i] - (255 - mean[i])), 1) << i;
  }
  EXPECT_EQ(render(HVolumeScene::kMaximum, true, 1), render(HVolumeScene::kMaximum, false, 1)) << "section A";
}

TEST(RayCaster, UnsetOriginsPlaceTheSectionsBySharesOfEachSide) {
  HVolumeRayCaster caster;
  caster.SetGrid(Ramp(12, 10, 8));
  const HVolumeGrid& g = caster.Grid();
  // Section A is the slice at z: the middle, a quarter on, the last face,
  // and beyond the face kept on it.
  struct Case {
    float share;
    int32_t z;
  } cases[] = {{0.0F, 4}, {0.25F, 6}, {-0.5F, 0}, {0.5F, 7}, {3.0F, 7}};
  for (const Case& c : cases) {
    HVolumeScene scene;
    scene.sectionOffset[2] = c.share;
    std::vector<uint8_t> a(12 * 10);
    ASSERT_TRUE(caster.RenderPort(scene, 1, a.data(), 12, 10));
    for (int32_t y = 0; y < 10; ++y)
      for (int32_t x = 0; x < 12; ++x) ASSERT_EQ(a[y * 12 + x], g.At(x, y, c.z)) << c.share;
  }
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A grid of noise with a bright block, so that minimum, maximum and mean
// along a column all differ.
HVolumeGrid Noisy(int32_t nx, int32_t ny, int32_t nz) {
  HVolumeGrid g;
  g.Resize(nx, ny, nz);
  uint32_t s = 12345;
  for (auto& v : g.voxels) {
    s = s * 1664525u + 1013904223u;
    v = static_cast<uint8_t>(s >> 24);
  }
  for (int32_t z = 10; z < 20; ++z)
    for (int32_t y = 5; y < 15; ++y)
      for (int32_t x = 8; x < 30; ++x) g.voxels[g.Index(x, y, z)] = 250;
  return g;
}

TEST(RayCaster, AxisAlignedPicturesMatchNumpyOverTheVoi) {
  constexpr int32_t nx = 40, ny = 30, nz = 24;
  HVolumeRayCaster caster;
  caster.SetGrid(Noisy(nx, ny, nz));
  HVolumeScene scene;
  const int32_t voi[6] = {3, 35, 2, 27, 4, 21};
  std::copy(voi, voi + 6, scene.voi);
  scene.origin[0] = 17;
  scene.origin[1] = 9;
  scene.origin[2] = 13;
  TempRoot root;
  const std::string dir = root.Path();
  {
    std::ofstream f(dir + "/grid.txt");
    f << nx << " " << ny << " " << nz << "\n";
    for (int32_t v : voi) f << v << " ";
    f << "\n17 9 13\n";
  }
  WriteBytes(dir + "/grid.raw", caster.Grid().voxels);
  std::vector<uint8_t> image(static_cast<size_t>(nx) * ny);
  for (int32_t way = 1; way <= 3; ++way) {
    scene.way = way;
    ASSERT_TRUE(caster.RenderPort(scene, 0, image.data(), nx, ny));
    WriteBytes(dir + "/way" + std::to_string(way) + ".raw", image);
  }
  const char* names[3] = {"a", "b", "c"};
  const int32_t sizes[3][2] = {{nx, ny}, {nz, ny}, {nx, nz}};
  for (int32_t port = 1; port <= 3; ++port) {
    std::vector<uint8_t> section(static_cast<size_t>(sizes[port - 1][0]) * sizes[port - 1][1]);
    ASSERT_TRUE(caster.RenderPort(scene, port, section.data(), sizes[port - 1][0], sizes[port - 1][1]));
    WriteBytes(dir + "/" + names[port - 1] + ".raw", section);
  }
  HVolumeCut cut;
  cut.rectangle = true;
  cut.xy = {10, 6, 22, 19};
  cut.width = nx;
  cut.height = ny;
  ASSERT_TRUE(caster.ApplyCut(scene, cut));
  scene.way = HVolumeScene::kMaximum;
  ASSERT_TRUE(caster.RenderPort(scene, 0, image.data(), nx, ny));
  WriteBytes(dir + "/cutmax.raw", image);
  {
    std::ofstream f(dir + "/cut.txt");
    f << "10 6 22 19\n";
  }
  const ProgramResult r = RunProgram(
      {"/usr/bin/python3", std::string(HALCYRA_SOURCE_DIR) + "/tests/tools/volume_reference.py", dir}, "", {}, true);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "ok\n");
}

// The high-pass energy of a picture: the mean square of each pixel less the
// mean of its four neighbours, over the inner pixels.
double Roughness(const std::vector<uint8_t>& p, int32_t w, int32_t h) {
  double sum = 0.0;
  for (int32_t y = 1; y < h - 1; ++y)
    for (int32_t x = 1; x < w - 1; ++x) {
      const auto at = [&](int32_t i, int32_t j) { return static_cast<double>(p[size_t(j) * size_t(w) + size_t(i)]); };
      const double d = at(x, y) - 0.25 * (at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1));
      sum += d * d;
    }
  return sum / ((w - 2.0) * (h - 2.0));
}

// The texture value smooths the 3D view: the cast picture under a Gaussian
// of variance value / 20 voxels squared as the zoom draws them (each step
// adds as much), as numpy computes it from the
// unsmoothed cast, on the surface and the mean ways, at zoom 1, 2 and 3;
// the roughness falls with every step up, a value past the top smooths as the
// top does, and the sections stay as the voxels are.
TEST(RayCaster, TheSmoothValueBlursTheViewAsNumpysGaussianAndLeavesTheSections) {
  constexpr int32_t nx = 40, ny = 30, nz = 24;
  HVolumeRayCaster caster;
  caster.SetGrid(Noisy(nx, ny, nz));
  struct Case {
    const char* name;
    int32_t way, smooth;
    float zoom;
  } cases[] = {{"surface10", HVolumeScene::kSurface, 10, 1.0F},
               {"surface20", HVolumeScene::kSurface, 20, 1.0F},
               {"mean5zoom2", HVolumeScene::kMean, 5, 2.0F},
               {"mean1zoom3", HVolumeScene::kMean, 1, 3.0F}};
  TempRoot root;
  const std::string dir = root.Path();
  std::ofstream list(dir + "/cases.txt");
  std::vector<uint8_t> plain(static_cast<size_t>(nx) * ny), smooth(plain.size());
  for (const Case& c : cases) {
    HVolumeScene scene;
    scene.way = c.way;
    scene.levelA = 120;
    scene.zoom = c.zoom;
    ASSERT_TRUE(caster.RenderPort(scene, 0, plain.data(), nx, ny));
    scene.smooth = c.smooth;
    ASSERT_TRUE(caster.RenderPort(scene, 0, smooth.data(), nx, ny));
    EXPECT_NE(plain, smooth) << c.name;
    WriteBytes(dir + "/" + c.name + "_plain.raw", plain);
    WriteBytes(dir + "/" + c.name + "_smooth.raw", smooth);
    list << c.name << " " << nx << " " << ny << " " << HVolumeScene::SmoothSigma(c.smooth, c.zoom) << "\n";
  }
  list.close();
  const ProgramResult r = RunProgram(
      {"/usr/bin/python3", std::string(HALCYRA_SOURCE_DIR) + "/tests/tools/volume_smooth_reference.py", dir}, "", {},
      true);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "ok\n");

  // As the render display draws a volume: some three pixels a voxel.
  HVolumeScene scene;
  scene.levelA = 120;
  scene.zoom = 3.0F;
  double last = 1e30;
  for (int32_t value : {0, 1, 2, 5, 10, 19, 20}) {
    scene.smooth = value;
    ASSERT_TRUE(caster.RenderPort(scene, 0, smooth.data(), nx, ny));
    const double rough = Roughness(smooth, nx, ny);
    EXPECT_LT(rough, last) << "smooth " << value;
    last = rough;
  }
  std::vector<uint8_t> past(plain.size());
  scene.smooth = 99;
  ASSERT_TRUE(caster.RenderPort(scene, 0, past.data(), nx, ny));
  EXPECT_EQ(past, smooth) << "a value past the top";
  for (int32_t port = 1; port <= 3; ++port) {
    scene.smooth = 0;
    ASSERT_TRUE(caster.RenderPort(scene, port, plain.data(), nx, ny));
    scene.smooth = 20;
    ASSERT_TRUE(caster.RenderPort(scene, port, smooth.data(), nx, ny));
    EXPECT_EQ(plain, smooth) << "section " << port;
  }
}

// The VOI as shares of each side covers every voxel its cell reaches into:
// the same pictures as the voxel ranges 3-35, 2-27, 4-21 of a 40 x 30 x 24
// grid; the whole share range is the whole grid.
TEST(RayCaster, AVoiGivenAsSharesCoversTheVoxelsItReachesInto) {
  constexpr int32_t nx = 40, ny = 30, nz = 24;
  HVolumeRayCaster caster;
  caster.SetGrid(Noisy(nx, ny, nz));
  HVolumeScene byVoxels, byShares, whole, wholeShares;
  const int32_t voi[6] = {3, 35, 2, 27, 4, 21};
  std::copy(voi, voi + 6, byVoxels.voi);
  const int32_t n[3] = {nx, ny, nz};
  for (int32_t k = 0; k < 3; ++k) {
    byShares.voiShare[2 * k] = (static_cast<float>(voi[2 * k]) + 0.5F) / static_cast<float>(n[k]) - 0.5F;
    byShares.voiShare[2 * k + 1] = (static_cast<float>(voi[2 * k + 1]) + 0.5F) / static_cast<float>(n[k]) - 0.5F;
  }
  for (int32_t k = 0; k < 3; ++k) wholeShares.voiShare[2 * k] = -3.0F, wholeShares.voiShare[2 * k + 1] = 3.0F;
  // A share that is no number keeps its side whole.
  wholeShares.voiShare[1] = std::nanf("");
  std::vector<uint8_t> a(static_cast<size_t>(nx) * ny), b(a.size()), c(a.size()), d(a.size());
  for (int32_t way = 1; way <= 3; ++way) {
    byVoxels.way = byShares.way = whole.way = wholeShares.way = way;
    ASSERT_TRUE(caster.RenderPort(byVoxels, 0, a.data(), nx, ny));
    ASSERT_TRUE(caster.RenderPort(byShares, 0, b.data(), nx, ny));
    EXPECT_EQ(a, b) << "way " << way;
    ASSERT_TRUE(caster.RenderPort(whole, 0, c.data(), nx, ny));
    ASSERT_TRUE(caster.RenderPort(wholeShares, 0, d.data(), nx, ny));
    EXPECT_EQ(c, d) << "shares beyond the faces are the whole grid, way " << way;
    EXPECT_NE(a, c) << "the VOI left the picture as it was, way " << way;
  }
}

struct SurfaceScene {
  HVolumeRayCaster caster;
  HVolumeScene scene;
  SurfaceScene() {
    HVolumeGrid g;
    g.Resize(48, 48, 48);
    // A bright ball and a slab beneath it, in dim noise-free tissue.
    for (int32_t z = 0; z < 48; ++z)
      for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 48; ++x) {
          const double d = std::hypot(x + 0.5 - 22, y + 0.5 - 20, z + 0.5 - 24);
          g.voxels[g.Index(x, y, z)] = d < 12 ? 220 : (y > 36 ? 160 : 30);
        }
    caster.SetGrid(std::move(g));
    scene.way = HVolumeScene::kSurface;
    scene.levelA = 100;
    scene.levelB = 80;
    scene.levelC = 70;
    scene.rotationDeg[0] = 25;
    scene.rotationDeg[1] = -30;
    scene.zoom = 1.6F;
  }
  std::vector<uint32_t> Picture(int32_t w, int32_t h) {
    std::vector<uint8_t> bytes(static_cast<size_t>(w) * h);
    EXPECT_TRUE(caster.RenderPort(scene, 0, bytes.data(), w, h));
    std::vector<uint32_t> rgb(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) rgb[i] = bytes[i] * 0x010101u;
    return rgb;
  }
};

std::string Golden(const char* name) {
  return std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/component/VolumeAlgorithm/golden/" + name;
}

TEST(RayCaster, TheSurfaceWayMatchesItsGoldenPictures) {
  SurfaceScene s;
  ExpectGoldenFrame(Golden("surface.png"), s.Picture(96, 80), 96, 80);
  s.scene.trilinear = true;
  ExpectGoldenFrame(Golden("surface_trilinear.png"), s.Picture(96, 80), 96, 80);
  s.scene.quick = true;
  ExpectGoldenFrame(Golden("surface_quick.png"), s.Picture(96, 80), 96, 80);
}

TEST(RayCaster, UndoingACutRestoresThePictureBitForBitAndRedoRemovesItAgain) {
  SurfaceScene s;
  const std::vector<uint32_t> before = s.Picture(96, 80);
  HVolumeCut cut;
  cut.rectangle = true;
  cut.xy = {30, 20, 60, 50};
  cut.width = 96;
  cut.height = 80;
  ASSERT_TRUE(s.caster.ApplyCut(s.scene, cut));
  const std::vector<uint32_t> after = s.Picture(96, 80);
  EXPECT_NE(after, before);
  // Inside the rectangle the ball is gone: the slab behind shows, or nothing.
  EXPECT_EQ(s.caster.CutCount(), 1);
  ASSERT_TRUE(s.caster.UndoCut());
  EXPECT_EQ(s.Picture(96, 80), before);
  EXPECT_EQ(s.caster.CutPosition(), 0);
  ASSERT_TRUE(s.caster.RedoCut());
  EXPECT_EQ(s.Picture(96, 80), after);
  EXPECT_FALSE(s.caster.RedoCut()) << "nothing left to redo";
  s.caster.UndoAllCuts();
  EXPECT_EQ(s.Picture(96, 80), before);
}

// The same rectangle as runs of pixels, one a row.
HVolumeCut RunsOf(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t w, int32_t h) {
  HVolumeCut cut;
  cut.width = w;
  cut.height = h;
  for (int32_t y = top; y < bottom; ++y) cut.runs.insert(cut.runs.end(), {y, left, right - 1});
  return cut;
}

TEST(RayCaster, APreviewHidesItsVoxelsUntilDiscardedAndOutlivesUndoAndRedo) {
  SurfaceScene s;
  const std::vector<uint32_t> before = s.Picture(96, 80);
  HVolumeCut rect;
  rect.rectangle = true;
  rect.xy = {30, 20, 60, 50};
  rect.width = 96;
  rect.height = 80;
  ASSERT_TRUE(s.caster.ApplyCut(s.scene, rect));
  const std::vector<uint32_t> cut = s.Picture(96, 80);
  ASSERT_TRUE(s.caster.UndoCut());
  // The runs form removes what the rectangle does.
  ASSERT_TRUE(s.caster.PreviewCut(s.scene, RunsOf(30, 20, 60, 50, 96, 80)));
  EXPECT_TRUE(s.caster.HasCutPreview());
  EXPECT_EQ(s.Picture(96, 80), cut);
  EXPECT_EQ(s.caster.CutCount(), 1) << "a preview is no step";
  EXPECT_EQ(s.caster.CutPosition(), 0);
  // Redo and undo of the step under the preview leave the preview shown.
  ASSERT_TRUE(s.caster.RedoCut());
  EXPECT_EQ(s.Picture(96, 80), cut);
  ASSERT_TRUE(s.caster.UndoCut());
  EXPECT_EQ(s.Picture(96, 80), cut);
  s.caster.DiscardCutPreview();
  EXPECT_EQ(s.Picture(96, 80), before);
  // A second preview replaces the first; applying a cut drops it.
  ASSERT_TRUE(s.caster.PreviewCut(s.scene, RunsOf(0, 0, 20, 20, 96, 80)));
  ASSERT_TRUE(s.caster.PreviewCut(s.scene, RunsOf(30, 20, 60, 50, 96, 80)));
  EXPECT_EQ(s.Picture(96, 80), cut);
  ASSERT_TRUE(s.caster.ApplyCut(s.scene, RunsOf(30, 20, 60, 50, 96, 80)));
  EXPECT_FALSE(s.caster.HasCutPreview());
  EXPECT_EQ(s.caster.CutCount(), 1) << "the undone step made way for the new one";
  ASSERT_TRUE(s.caster.UndoCut());
  EXPECT_EQ(s.Picture(96, 80), before) << "nothing of the preview was left behind";
  // Runs outside the view or of a broken shape cut nothing.
  HVolumeCut odd = RunsOf(0, 0, 4, 4, 96, 80);
  odd.runs.pop_back();
  EXPECT_FALSE(s.caster.PreviewCut(s.scene, odd));
  ASSERT_TRUE(s.caster.ApplyCut(s.scene, RunsOf(200, 200, 260, 260, 96, 80)));
  EXPECT_EQ(s.Picture(96, 80), before);
}

TEST(RayCaster, ACutOfPartialDepthRemovesOnlyTheViewersShareOfTheVolume) {
  HVolumeRayCaster caster;
  HVolumeGrid g;
  g.Resize(8, 8, 8);
  caster.SetGrid(std::move(g));
  HVolumeScene scene;  // looking down z, the viewer on the z = 0 side
  HVolumeCut cut = RunsOf(0, 0, 8, 8, 8, 8);
  cut.depth = 0.25F;
  ASSERT_TRUE(caster.ApplyCut(scene, cut));
  for (int32_t z = 0; z < 8; ++z) EXPECT_EQ(caster.IsCut(3, 3, z), z < 2) << "z " << z;
  cut.depth = 1.0F;
  ASSERT_TRUE(caster.ApplyCut(scene, cut));
  EXPECT_TRUE(caster.IsCut(3, 3, 7)) << "the whole way through";
  // The next volume of a sweep keeps the cuts; one of another shape, or a
  // volume taken afresh, does not.
  HVolumeGrid next;
  next.Resize(8, 8, 8);
  caster.SetGrid(next, true);
  EXPECT_TRUE(caster.IsCut(3, 3, 7));
  EXPECT_EQ(caster.CutCount(), 2);
  caster.SetGrid(next);
  EXPECT_EQ(caster.CutCount(), 0);
  ASSERT_TRUE(caster.ApplyCut(scene, cut));
  next.Resize(8, 8, 9);
  caster.SetGrid(next, true);
  EXPECT_FALSE(caster.IsCut(3, 3, 7));
  EXPECT_EQ(caster.CutCount(), 0);
}

TEST(RayCaster, APolygonCutKeepingTheInsideRemovesEverythingAround) {
  SurfaceScene s;
  s.scene.way = HVolumeScene::kMaximum;
  s.scene.rotationDeg[0] = s.scene.rotationDeg[1] = 0;
  s.scene.zoom = 1;
  HVolumeCut cut;
  cut.xy = {10, 10, 30, 10, 20, 30};  // a triangle
  cut.keepInside = true;
  cut.width = 48;
  cut.height = 48;
  ASSERT_TRUE(s.caster.ApplyCut(s.scene, cut));
  std::vector<uint8_t> max(48 * 48);
  ASSERT_TRUE(s.caster.RenderPort(s.scene, 0, max.data(), 48, 48));
  EXPECT_EQ(max[40 * 48 + 5], 0) << "outside the triangle";
  EXPECT_EQ(max[15 * 48 + 20], 220) << "inside, through the ball";
}

TEST(RayCaster, BadRequestsAreRefusedWithoutWriting) {
  HVolumeRayCaster caster;
  std::vector<uint8_t> out(16, 7);
  HVolumeScene scene;
  EXPECT_FALSE(caster.RenderPort(scene, 0, out.data(), 4, 4)) << "no volume";
  caster.SetGrid(Ramp(4, 4, 4));
  EXPECT_FALSE(caster.RenderPort(scene, 4, out.data(), 4, 4));
  EXPECT_FALSE(caster.RenderPort(scene, 0, out.data(), 0, 4));
  EXPECT_FALSE(caster.RenderPort(scene, 0, nullptr, 4, 4));
  scene.zoom = 0;
  EXPECT_FALSE(caster.RenderPort(scene, 0, out.data(), 4, 4));
  EXPECT_EQ(out, std::vector<uint8_t>(16, 7));
  HVolumeCut cut;
  cut.xy = {0, 0, 1, 1};
  cut.width = 4;
  cut.height = 4;
  scene.zoom = 1;
  EXPECT_FALSE(caster.ApplyCut(scene, cut)) << "two points are no polygon";
  cut.rectangle = true;
  cut.xy.push_back(2);
  EXPECT_FALSE(caster.ApplyCut(scene, cut)) << "an odd count";
  EXPECT_EQ(caster.CutCount(), 0);
}

}  // namespace
