#pragma once
// The CPU ray-caster behind the volume render engine. It holds one voxel
// grid, a cut mask over it with its history, and renders for a scene:
//   port 0, the 3D view: rays along the view direction through the VOI
//     (less what the cuts removed), way 0 a shaded surface, 1 the minimum,
//     2 the maximum, 3 the mean of the samples;
//   ports 1 to 3, the sections A (x across, y down, at the origin's z),
//     B (z across, y down, at the origin's x) and C (x across, z down, at
//     the origin's y) through the coordinate system's origin.
// Image pixel (px, py) of a w x h port looks at the view-plane point
// ((px + 0.5 - w / 2) / zoom, (py + 0.5 - h / 2) / zoom) voxels from the
// grid's centre, so with no rotation, zoom 1 and the grid's own size each
// pixel meets one voxel column and the samples fall on voxel centres.
// Rows are rendered by several threads; a render reads the grid and the
// mask only, so renders may run while nothing changes them.
#include <cstdint>
#include <vector>

#include "zivudid/component/VolumeAlgorithm/HVolumeGrid.h"

struct HVolumeScene {
  enum Way : int32_t { kSurface = 0, kMinimum = 1, kMaximum = 2, kMean = 3 };
  // Rotation of the volume under the view, degrees about x, then y, then z.
  float rotationDeg[3] = {0.0F, 0.0F, 0.0F};
  float zoom = 1.0F;
  // The volume of interest, voxel index ranges (inclusive); x1 < x0 (the
  // default) means the whole grid.
  int32_t voi[6] = {0, -1, 0, -1, 0, -1};
  // The VOI's upper face bends down by this many voxels in its middle
  // (negative: up), as a parabola across x.
  float camber = 0.0F;
  // The VOI again, as shares of each side from the grid's middle (-0.5 the
  // first face, 0.5 the last; x, y, z pairs): what the screens set. A ray
  // samples where both this and the voxel ranges above allow.
  float voiShare[6] = {-0.5F, 0.5F, -0.5F, 0.5F, -0.5F, 0.5F};
  // The upper face's further bend in its middle, as a share of the grid's
  // depth (positive: down), on top of camber.
  float camberShare = 0.0F;
  int32_t way = kSurface;
  // Surface: level A is the threshold, B the opacity of a sample above it
  // (percent), C the share of the shading (percent).
  float levelA = 40.0F;
  float levelB = 60.0F;
  float levelC = 60.0F;
  // Coordinate system C: the sections pass through this voxel; -1 takes the
  // grid's middle.
  int32_t origin[3] = {-1, -1, -1};
  // Where the origin is unset: the sections' place from the grid's middle
  // as a share of each side, -0.5 (the first face) to 0.5 (the last).
  float sectionOffset[3] = {0.0F, 0.0F, 0.0F};
  // Quick render: half the pixels, each shown twice each way.
  bool quick = false;
  // Trilinear samples in place of the nearest voxel.
  bool trilinear = false;
  // The inverted texture set: the 3D view is cast through each sample's
  // inverse (255 less it), so that what echoes least, the fluid, shows
  // brightest; the sections stay as the voxels are.
  bool inverted = false;
  // The 3D view's smoothing, 0 (none) to kMaxSmooth: the cast picture is
  // blurred by a Gaussian whose variance is smooth / 20 voxels squared (as the
  // zoom shows them), so that speckle on the surface softens; the sections
  // stay sharp.
  int32_t smooth = 0;
  static constexpr int32_t kMaxSmooth = 20;
  // The Gaussian's sigma in pixels of a port drawn at this zoom (0: none).
  static double SmoothSigma(int32_t smooth, float zoom);
};

// A cut: a polygon (or a rectangle, two corners) in port-0 pixels of a
// width x height port as the scene shows the volume, or the pixels of
// horizontal runs; voxels whose centre projects inside (or, with
// keepInside, outside) it are removed.
struct HVolumeCut {
  std::vector<int32_t> xy;  // x0, y0, x1, y1, ...
  // Row, first and last column (inclusive) of each run; when there are
  // runs, xy is not looked at.
  std::vector<int32_t> runs;
  bool rectangle = false;
  bool keepInside = false;
  // How deep from the viewer's side the cut reaches, as a share of the
  // volume's extent along the view (1 the whole way through).
  float depth = 1.0F;
  int32_t width = 0;
  int32_t height = 0;
};

class HVolumeRayCaster {
 public:
  static constexpr int32_t kMaxPortSide = 2048;
  static constexpr int32_t kMaxCutHistory = 16;
  // Where a point, in voxels from the grid's middle, shows in a width x
  // height 3D port of the scene (as the cuts take its pixels).
  static void ProjectToPort(const HVolumeScene& scene, const double (&p)[3], int32_t width, int32_t height, double& x,
                            double& y);
  // The voxel (0 to side - 1) a section's plane lies in when its place is
  // the share of the side from the grid's middle (sectionOffset).
  static int32_t SectionVoxel(float share, int32_t side);

  // Takes the grid and forgets the cuts; keepCuts keeps them over a grid of
  // the same shape (the next volume of a live sweep).
  void SetGrid(HVolumeGrid grid, bool keepCuts = false);
  const HVolumeGrid& Grid() const { return m_grid; }
  bool HasVolume() const { return !m_grid.Empty(); }
  void SetThreads(int32_t n) { m_threads = n < 1 ? 1 : n; }

  // Fills width x height bytes; false (nothing written) for a bad port or
  // size or without a volume.
  bool RenderPort(const HVolumeScene& scene, int32_t port, uint8_t* out, int32_t width, int32_t height) const;

  // The cut mask and its history. A new cut drops the preview.
  bool ApplyCut(const HVolumeScene& scene, const HVolumeCut& cut);
  // A cut shown but not yet in the history: its voxels are hidden until it
  // is discarded, replaced or a cut is applied; undo and redo keep it.
  bool PreviewCut(const HVolumeScene& scene, const HVolumeCut& cut);
  void DiscardCutPreview();
  bool HasCutPreview() const { return m_previewShown; }
  bool UndoCut();
  bool RedoCut();
  void UndoAllCuts();
  void ClearCuts();
  int32_t CutCount() const { return static_cast<int32_t>(m_history.size()); }
  int32_t CutPosition() const { return m_position; }
  bool IsCut(int32_t x, int32_t y, int32_t z) const { return !m_mask.empty() && m_mask[m_grid.Index(x, y, z)] != 0; }

 private:
  void RenderRows(const HVolumeScene& scene, int32_t port, uint8_t* out, int32_t width, int32_t height,
                  int32_t row0, int32_t row1) const;
  // The whole port cast, then smoothed as the scene asks (the 3D view).
  void Cast(const HVolumeScene& scene, int32_t port, uint8_t* out, int32_t width, int32_t height) const;

  // The voxels the cut removes of those not yet removed.
  bool SelectCut(const HVolumeScene& scene, const HVolumeCut& cut, std::vector<uint32_t>& out) const;
  // The preview's voxels back in, and out again over the committed mask.
  void LiftPreview();
  void LayPreview();

  HVolumeGrid m_grid;
  // 1: removed by a cut step; 2: hidden by the preview.
  std::vector<uint8_t> m_mask;
  bool m_previewShown = false;
  HVolumeScene m_previewScene;
  HVolumeCut m_previewCut;
  std::vector<uint32_t> m_preview;
  // Each cut's newly removed voxels; the first m_position are in force.
  std::vector<std::vector<uint32_t>> m_history;
  int32_t m_position = 0;
  int32_t m_threads = 4;
};
