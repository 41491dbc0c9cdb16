#pragma once
// The one point through which volume imaging hands work to the render
// engine; behind it stands our ray-caster. Called on the active-volume
// thread (renders, loads, cuts); the lock keeps a query from another thread
// off a half-loaded grid.
#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "zivudid/component/VolumeAlgorithm/HVolumeRayCaster.h"
#include "zivudid/component/VolumeAlgorithm/HVolumeResampler.h"
#include "zivudid/component/VolumeImaging/HCurrentVolumeData.h"
#include "zivudid/component/VolumeImaging/HVolumeDataBuffer.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderGeometry.h"
#include "zivudid/component/VolumeImaging/HVolumeSceneModel.h"

// The render parameter block: the render type, then Param1 to Param8, and
// the texture value, which smooths the 3D view (0 none to 20).
struct HVolumeRenderParameters {
  int32_t RenderType = 0;
  float Param[8] = {};
  int32_t Smooth = 0;
};

class HVolumeRenderEngineAdapter {
 public:
  HVolumeRenderEngineAdapter() = default;
  virtual ~HVolumeRenderEngineAdapter() = default;
  static HVolumeRenderEngineAdapter& GetInstance();

  void StartEngine();
  void StopEngine();
  bool IsSceneReady(const HVolumeSceneModel& scene);
  // Sizes image to width x height and renders port 0 to 3 into it.
  bool RenderPort(std::vector<uint8_t>& image, int32_t width, int32_t height, const HVolumeSceneModel& scene,
                  int32_t port);
  // The colour view: port `option` (0 to 3; any other the 3D port) at
  // width x height, each value through colours (past the table: black).
  bool RenderView(std::vector<uint32_t>& image, int32_t width, int32_t height, const HVolumeSceneModel& scene,
                  int32_t option, const std::vector<int32_t>& colours);
  // The 3D pseudo colour: table[i] is the source colour at the tone of i,
  // shaped by brightness a and contrast b (0 to 1, 0.5 leaves the tone)
  // and the pod's seven colour-map parameters: p[0] the gamma at the
  // darkest brightness (the exponent is p[0]^(1 - 2a)), p[1] the gain at
  // contrast 0.5, p[2] the gain a unit of contrast adds, p[3] the least
  // gain, p[4] the brightness span, p[5] the tone below which an entry is
  // black, p[6] the saturation in percent of the source's (50: as it is).
  // A parameter out of its range takes its default (2, 1, 3, 0.25, 1,
  // 0.02, 50). The table gets 256 entries; an empty source is the grey ramp.
  static void BuildColorTable(std::vector<int32_t>& table, const std::vector<int32_t>& source, const float p[7],
                              float a, float b);
  void SetRenderParameters(int32_t way, const HVolumeRenderParameters& block);
  // The block last set (what the renders are composed with).
  HVolumeRenderParameters RenderParameters();
  // The render geometry of the composed inputs: the two shape flags folded
  // into one word, the unit scaled by the millimetres one voxel of the
  // engine's volume spans (0 without a volume).
  static HVolumeRenderGeometry& GetRenderGeometry(HVolumeRenderGeometry& out, const HVolumeRenderGeometryInputs& in,
                                                  float voxelMm);
  // Resamples a gathered volume (modes 0 and 1) with the descriptor's
  // acquisition values; false (the old volume stays) when they do not fit.
  bool LoadVolumeData(const HVolumeDescription& description, const HVolumeDataBuffer& buffer);
  // Freehand 3D: gathered B-mode slices (frame after frame along the hand's
  // sweep) resampled to equal-sided voxels as a swept volume is: each slice
  // placed by the B scan's geometry, the slices spread evenly over the
  // sweep's range (sweep type 0, drawn along, mm) or angle (type 1, rocked,
  // degrees). Without a usable geometry or extent each slice is one z step
  // and each line and sample one voxel.
  bool LoadCineVolume(const HVolumeDescription& description, const HVolumeDataBuffer& buffer);
  int32_t GetMarkIndex() const { return 0; }
  // The VOI's curved side of a section, and the probe's VOI proportions:
  // neutral answers, as no scene geometry is computed here.
  int32_t GetCurvedSide(int32_t section) const {
    (void)section;
    return -1;
  }
  void GetVoiProportions(int32_t probeType, float out[2]) const { Proportions(probeType, out); }
  // The VOI's share of the capture box, lateral then axial: the sweep
  // keeps a margin off the box's sides and ends. A linear (type 0) box
  // narrows by the lateral share; a fan keeps its outer lines and loses
  // more of its depth, where the lines spread apart.
  static void Proportions(int32_t probeType, float out[2]) {
    out[0] = probeType == 0 ? 0.9F : 1.0F;
    out[1] = probeType == 0 ? 0.9F : 0.85F;
  }
  // The VOI's curved edge: the curve value is {offset along the curved
  // side (-0.4 to 0.4), reach from the VOI's centre (0 to 1; 0.5 lies on
  // the side, so the edge is straight), unused}. The control point is that
  // reach toward the side the view direction curves (0 left, 1 right, 2
  // bottom, 3 top; 4 and 5, which curve no side, the reach about the lower
  // side) in shares of the VOI's width (x) and height (y), and the offset
  // across it.
  static void CurveToControlPoint(const float curve[3], int32_t direction, float& x, float& y);
  static void ControlPointToCurve(float x, float y, int32_t direction, float curve[3]);
  // Largest grid side a load makes.
  void SetGridSide(int32_t side) { m_gridSide = side; }

  // The pod's parameter records (imaging quality, render, quality-concerned
  // and -unconcerned records, by their item id): kept, not yet used by the
  // ray-caster.
  void TakePodRecord(int32_t item, const uint8_t* bytes, size_t size);
  int32_t PodRecordsTaken(int32_t item);

  // The engine state as an image file keeps it: the grid, in little-endian
  // fields ("HVRD", version 1, nx, ny, nz, spacing and origin as floats),
  // then its voxels. Cuts are not part of it: a set state starts uncut.
  static constexpr size_t kEngineStateHeaderBytes = 44;
  void GetEngineState(std::vector<uint8_t>& out);
  // False (the engine keeps what it holds) unless the bytes are a whole
  // state of a grid within the engine's side.
  bool SetEngineState(const std::vector<uint8_t>& bytes);
  // The same check without an engine: whether the bytes are such a state,
  // and its grid (when out is given).
  static bool ReadEngineState(const std::vector<uint8_t>& bytes, HVolumeGrid* out);

  bool ApplyCut(const HVolumeSceneModel& scene, const HVolumeCut& cut);
  bool PreviewCut(const HVolumeSceneModel& scene, const HVolumeCut& cut);
  void DiscardCutPreview();
  void UndoCut();
  void RedoCut();
  void UndoAllCuts();
  void ClearCuts();
  void GetCutHistory(int32_t* count, int32_t* position);

  // The scene a render uses: the model's, with the way and levels of the
  // render parameters once they were given.
  HVolumeScene ComposeScene(const HVolumeSceneModel& scene);
  // Tests and tools look at the grid. keepCuts: as the ray-caster's.
  HVolumeGrid GridCopy();
  // The grid's voxel size along the depth (mm); 0 without a volume.
  float VoxelSizeMm();
  // The grid's voxels along x, y and z; zeros without a volume.
  std::array<int32_t, 3> VolumeSides();
  void SetGrid(HVolumeGrid grid, bool keepCuts = false);

 private:
  std::mutex m_lock;
  HVolumeRayCaster m_caster;
  bool m_parametersSet = false;
  int32_t m_way = 0;
  HVolumeRenderParameters m_block;
  int32_t m_gridSide = HVolumeGrid::kMaxSide;
  std::map<int32_t, std::vector<uint8_t>> m_podRecords;
  std::map<int32_t, int32_t> m_podRecordsTaken;
};

// The acquisition geometry a descriptor carries (see HCurrentVolumeData.h).
HVolumeAcquisition AcquisitionOf(const HVolumeDescription& description);
// A hand's sweep of frames of `lines` lines: the acquisition to resample it
// with, and the sweep's extent (mm drawn along, or degrees rocked).
HVolumeAcquisition HandSweepOf(const HVolumeDescription& description, int32_t lines, float& extent);
