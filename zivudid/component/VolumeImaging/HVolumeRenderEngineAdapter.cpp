/*
 * Feeds one ray-caster, guarded by one mutex, with grids and scenes. Gathered frames, from a
 * motor's sweep or a hand's, are turned into a grid outside the lock and swapped in through
 * SetGrid, as is a grid read back from a saved state. Renders and cuts pass the scene model
 * through ComposeScene, which lays the last set render parameters over it, so a cut is worked out
 * on the scene as it is rendered. The mutex is not recursive: a method holding it may call
 * ComposeScene and the caster, but not this class's SetGrid or another locking method.
 */
#include "zivudid/component/VolumeImaging/HVolumeRenderEngineAdapter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pal/HLog.h"

namespace {
// PutWord writes the low byte first, so this value goes out as the bytes 48 56 52 44, the four
// letters in reading order.
constexpr uint32_t kEngineStateMagic = 0x44525648;  // "HVRD"
constexpr uint32_t kEngineStateVersion = 1;
// The render type of the second texture set, the inverted one.
constexpr int32_t kInvertedRenderType = 1;

// Shifts instead of a memory copy fix the byte order whatever the host's is; GetWord is the exact
// inverse.
void PutWord(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutFloat(std::vector<uint8_t>& out, float f) {
  // The copy moves the float's bit pattern unchanged; a pointer cast would break the aliasing
  // rules.
  uint32_t v;
  std::memcpy(&v, &f, 4);
  PutWord(out, v);
}
// Needs four readable bytes at p, of any alignment. The casts come before the shifts because a
// plain uint8_t widens to a signed int, and a top byte of 0x80 or more would run into its sign
// bit.
uint32_t GetWord(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
float GetFloat(const uint8_t* p) {
  const uint32_t v = GetWord(p);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}
}  // namespace

HVolumeRenderEngineAdapter& HVolumeRenderEngineAdapter::GetInstance() {
  static HVolumeRenderEngineAdapter adapter;
  return adapter;
}

void HVolumeRenderEngineAdapter::StartEngine() {}

void HVolumeRenderEngineAdapter::StopEngine() {
  std::lock_guard<std::mutex> guard(m_lock);
  // An empty grid takes the volume's place; the render parameters and the pod records stay as they
  // are.
  m_caster.SetGrid(HVolumeGrid{});
}

bool HVolumeRenderEngineAdapter::IsSceneReady(const HVolumeSceneModel&) {
  std::lock_guard<std::mutex> guard(m_lock);
  // The model plays no part: a scene counts as ready as soon as the caster holds a volume.
  return m_caster.HasVolume();
}

// Reads m_way and m_block without locking, so the caller must hold m_lock, as the renders and cuts
// here do. Until SetRenderParameters has run, the model's scene goes through unchanged.
HVolumeScene HVolumeRenderEngineAdapter::ComposeScene(const HVolumeSceneModel& model) {
  HVolumeScene scene = model.Scene();
  if (m_parametersSet) {
    scene.way = m_way;
    scene.inverted = m_block.RenderType == kInvertedRenderType;
    scene.smooth = std::clamp(m_block.Smooth, 0, HVolumeScene::kMaxSmooth);
    // The levels come as fractions: A of the voxel range (the surface's
    // threshold), B and C of the whole opacity and shading.
    if (m_way == HVolumeScene::kSurface) {
      // Param[0] at 0.5 gives a threshold of 127.5, Param[1] at 0.3 a level of 30. For the other
      // ways the model's own levels stay.
      scene.levelA = m_block.Param[0] * 255.0F;
      scene.levelB = m_block.Param[1] * 100.0F;
      scene.levelC = m_block.Param[2] * 100.0F;
    }
  }
  return scene;
}

bool HVolumeRenderEngineAdapter::RenderPort(std::vector<uint8_t>& image, int32_t width, int32_t height,
                                            const HVolumeSceneModel& model, int32_t port) {
  if (width <= 0 || height <= 0) return false;
  // Both sides are widened before the product, which could overflow 32 bits. The image is resized
  // before the caster is asked, so a render that fails there can still leave it with a new size; a
  // side of zero or less leaves it alone.
  image.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  std::lock_guard<std::mutex> guard(m_lock);
  return m_caster.RenderPort(ComposeScene(model), port, image.data(), width, height);
}

bool HVolumeRenderEngineAdapter::RenderView(std::vector<uint32_t>& image, int32_t width, int32_t height,
                                            const HVolumeSceneModel& scene, int32_t option,
                                            const std::vector<int32_t>& colours) {
  // The tones go to a local buffer first, so a failed render leaves the caller's image untouched.
  std::vector<uint8_t> tones;
  if (!RenderPort(tones, width, height, scene, option >= 0 && option <= 3 ? option : 0)) return false;
  image.resize(tones.size());
  // Each tone is an index into colours, and the mask drops the entry's top byte. With a table of
  // 128 entries a tone of 200 comes out as 0.
  for (size_t i = 0; i < tones.size(); ++i)
    image[i] = tones[i] < colours.size() ? static_cast<uint32_t>(colours[tones[i]]) & 0xFFFFFFU : 0U;
  return true;
}

// At direction 1 a curve of {0.1, 0.5} gives the point (0.5, 0.1), at direction 0 (-0.5, 0.1), and
// at direction 4 (0.1, 0). The third curve value is not read; direction 2 and unknown ones take
// the default case.
void HVolumeRenderEngineAdapter::CurveToControlPoint(const float curve[3], int32_t direction, float& x, float& y) {
  const float offset = curve[0], reach = curve[1];
  switch (direction) {
    case 0: x = -reach, y = offset; return;
    case 1: x = reach, y = offset; return;
    case 3: x = offset, y = -reach; return;
    // Looking from the front or the back no side curves: the reach is kept
    // about the side, which the range of those directions holds.
    case 4: case 5: x = offset, y = reach - 0.5F; return;
    default: x = offset, y = reach; return;
  }
}

// Undoes CurveToControlPoint case by case, so a sign or shift changed in one must change in the
// other. At direction 4 the point (0.1, 0) gives back offset 0.1 and reach 0.5.
void HVolumeRenderEngineAdapter::ControlPointToCurve(float x, float y, int32_t direction, float curve[3]) {
  switch (direction) {
    case 0: curve[0] = y, curve[1] = -x; break;
    case 1: curve[0] = y, curve[1] = x; break;
    case 3: curve[0] = x, curve[1] = -y; break;
    case 4: case 5: curve[0] = x, curve[1] = y + 0.5F; break;
    default: curve[0] = x, curve[1] = y; break;
  }
  curve[2] = 0.0F;
}

void HVolumeRenderEngineAdapter::BuildColorTable(std::vector<int32_t>& table, const std::vector<int32_t>& source,
                                                 const float p[7], float a, float b) {
  static constexpr float kDefaults[7] = {2.0F, 1.0F, 3.0F, 0.25F, 1.0F, 0.02F, 50.0F};
  float q[7];
  for (int i = 0; i < 7; ++i) {
    // A null p gives the defaults for all seven; otherwise each value is judged alone, and one bad
    // entry does not discard the rest.
    const float v = p ? p[i] : kDefaults[i];
    // Gamma base, gains and span must be positive; the cut lies in [0, 1).
    const bool fits = std::isfinite(v) && (i == 5 ? v >= 0.0F && v < 1.0F : i == 2 || i == 6 ? v >= 0.0F : v > 0.0F);
    q[i] = fits ? v : kDefaults[i];
  }
  // A brightness or contrast that is not finite counts as the neutral 0.5, since clamping would
  // let a NaN through.
  const double bright = std::isfinite(a) ? std::clamp(static_cast<double>(a), 0.0, 1.0) : 0.5;
  const double contrast = std::isfinite(b) ? std::clamp(static_cast<double>(b), 0.0, 1.0) : 0.5;
  // With the default base of 2, brightness 0 gives exponent 2, 0.5 gives 1 and 1 gives 0.5, which
  // lifts the middle tones.
  const double exponent = std::pow(static_cast<double>(q[0]), 1.0 - 2.0 * bright);
  // With the defaults, contrast 1 gives a gain of 2.5, while contrast 0 would give -0.5 and is
  // held at 0.25. The positive floor keeps the ramp from going flat or running backwards.
  const double gain = std::max(static_cast<double>(q[3]), q[1] + (contrast - 0.5) * q[2]);
  const double saturation = q[6] / 50.0;
  table.assign(256, 0);
  for (int32_t i = 0; i < 256; ++i) {
    // Contrast turns the ramp about its middle, then brightness shifts it by up to half the span
    // either way. At neutral settings the tone is i / 255, so with the default cut of 0.02 entry 5
    // (0.0196) stays black and entry 6 (0.0235) is the first to get a colour.
    double tone = (i / 255.0 - 0.5) * gain + 0.5 + (bright - 0.5) * q[4];
    // The cut is at least 0, so negative tones leave here too and the power below gets no negative
    // base. The entry keeps the 0 from assign.
    if (tone < q[5]) continue;  // black below the cut
    tone = std::pow(std::min(tone, 1.0), exponent);
    // The tone now lies in 0 to 1 and the exponent is positive, so j stays within 0 to 255.
    const auto j = static_cast<size_t>(std::lround(tone * 255.0));
    // The test is made for each entry: a source that is too short gives its colours as far as it
    // reaches and greys beyond, such as 0x101010 for j = 16.
    const uint32_t c = source.size() > j ? static_cast<uint32_t>(source[j]) : static_cast<uint32_t>(j) * 0x010101U;
    const double rgb[3] = {static_cast<double>((c >> 16) & 0xFF), static_cast<double>((c >> 8) & 0xFF),
                           static_cast<double>(c & 0xFF)};
    // Saturation moves each channel away from or toward the plain mean. For the colour 200, 100,
    // 60 the mean is 120: p[6] at 100 doubles the distances to give 255 (280 clamped), 80 and 0,
    // while p[6] at 0 gives 120 for all three.
    const double grey = (rgb[0] + rgb[1] + rgb[2]) / 3.0;
    uint32_t out = 0;
    for (double v : rgb)
      out = out << 8 | static_cast<uint32_t>(std::lround(std::clamp(grey + (v - grey) * saturation, 0.0, 255.0)));
    table[static_cast<size_t>(i)] = static_cast<int32_t>(out);
  }
}

void HVolumeRenderEngineAdapter::SetRenderParameters(int32_t way, const HVolumeRenderParameters& block) {
  std::lock_guard<std::mutex> guard(m_lock);
  // From here on the block overrides the way, inversion and smoothing of the models handed in.
  // Nothing in this class lowers the flag again, StopEngine included.
  m_parametersSet = true;
  // A way outside 0 to 3 is stored as 0, whereas the block is kept as given and its smoothing is
  // clamped in ComposeScene.
  m_way = way >= 0 && way <= 3 ? way : 0;
  m_block = block;
}

HVolumeRenderParameters HVolumeRenderEngineAdapter::RenderParameters() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_block;
}

HVolumeRenderGeometry& HVolumeRenderEngineAdapter::GetRenderGeometry(HVolumeRenderGeometry& out,
                                                                     const HVolumeRenderGeometryInputs& in,
                                                                     float voxelMm) {
  out.kind = in.kind;
  out.shape = (in.linear ? HVolumeRenderGeometry::kLinear : 0) | (in.sweptByRange ? HVolumeRenderGeometry::kSweptByRange : 0);
  std::copy(std::begin(in.clip), std::end(in.clip), out.clip);
  out.sweep = in.sweep;
  // A voxel size that is zero, negative or not finite gives 0, which matches the 0 VoxelSizeMm
  // returns without a volume.
  out.voxelMm = std::isfinite(voxelMm) && voxelMm > 0.0F ? in.unit * voxelMm : 0.0F;
  // The two factors and the angle have the same roles here as AcquisitionOf gives them in a
  // descriptor.
  out.apexRadiusMm = in.factor1;
  out.lineSpacing = in.angle;
  out.sampleMm = in.factor2;
  out.volumeValue = in.setting7;
  out.quality = in.quality;
  out.modeFloat = in.modeFloat;
  out.index = in.modeInt;
  return out;
}

// Leaves sweepKind at the type's default; HandSweepOf sets it for a hand's sweep.
HVolumeAcquisition AcquisitionOf(const HVolumeDescription& d) {
  HVolumeAcquisition a;
  a.lineKind = d.setting1 == 0 ? HVolumeAcquisition::kLinear : HVolumeAcquisition::kFan;
  a.lineSpacing = d.angle;
  a.sampleMm = d.factor2;
  a.apexRadiusMm = d.factor1;
  // The setting holds hundredths of a degree: 4500 is 45 degrees.
  a.motorCentreDeg = static_cast<float>(d.setting8) / 100.0F;
  a.motorRadiusMm = d.setting9;
  return a;
}

bool HVolumeRenderEngineAdapter::LoadVolumeData(const HVolumeDescription& description,
                                                const HVolumeDataBuffer& buffer) {
  const HSliceRecords records = buffer.Slices();
  // Refuses records that claim more bytes than were gathered, before the resampler reads them. The
  // product is taken in 64 bits so that large counts cannot wrap past the test.
  if (static_cast<int64_t>(records.frames) * records.frameBytes > static_cast<int64_t>(buffer.Data.size())) return false;
  int32_t side;
  {
    // The lock covers just the reading of the side. Resampling runs without it, so renders and
    // queries go on with the old volume meanwhile, and SetGrid can take the lock itself.
    std::lock_guard<std::mutex> guard(m_lock);
    side = m_gridSide;
  }
  HVolumeGrid grid;
  if (!ResampleSlices(records, AcquisitionOf(description), side, grid)) return false;
  // The cuts stay over the next volume of the sweep.
  SetGrid(std::move(grid), true);
  return true;
}

HVolumeAcquisition HandSweepOf(const HVolumeDescription& d, int32_t lines, float& extent) {
  HVolumeAcquisition a = AcquisitionOf(d);
  // A hand's sweep has no motor, so the motor values from the descriptor are replaced here and
  // below.
  a.motorCentreDeg = 0.0F;
  if (d.setting2 == 0) {
    a.sweepKind = HVolumeAcquisition::kSlide;
    a.motorRadiusMm = 0.0F;
    extent = d.sweepRange;
    return a;
  }
  // The hand rocks the probe on the skin; the axis lies just behind the
  // shallowest sample of the frame, so that every sample stays in front of it.
  a.sweepKind = HVolumeAcquisition::kTilt;
  // Half the fan's opening in radians: lines - 1 gaps, halved. It has a meaning just for a fan,
  // where the spacing is an angle; the kind test below keeps it out of use for a linear probe.
  const double half = (lines - 1) * 0.5 * a.lineSpacing * kVolumeDegToRad;
  // On a fan the outermost line starts at the apex radius times cos(half), behind the middle
  // line's start by the radius times 1 - cos(half). For 129 lines half a degree apart, half is 32
  // degrees, and a radius of 60 mm gives about 9.1 mm. The limit of 1.5 keeps half below a right
  // angle; a wider fan gets 0.
  a.motorRadiusMm = a.lineKind == HVolumeAcquisition::kFan && half < 1.5
                        ? static_cast<float>(a.apexRadiusMm * (1.0 - std::cos(half)))
                        : 0.0F;
  extent = d.sweepAngle;
  return a;
}

namespace {
// The gathered frames as slice records: frame i lies at i of frames - 1
// shares of the sweep's extent, the extent's middle at the sweep's centre.
std::vector<uint8_t> HandSweepRecords(const HVolumeDataBuffer& buffer, float extent, HSliceRecords& records) {
  const int32_t lines = buffer.LineCount, rows = buffer.SampleCount, frames = buffer.FrameCount;
  records.lines = lines;
  records.samples = rows;
  records.frames = frames;
  // The counts go in first, because NeededBytes takes no arguments and has to find them in the
  // record.
  records.frameBytes = static_cast<int32_t>(records.NeededBytes());
  std::vector<uint8_t> bytes;
  // A single frame spans no extent, and the division by frames - 1 below would be by zero. The
  // empty result tells LoadCineVolume to fall back to unscaled slices.
  if (records.frameBytes == 0 || frames < 2) return bytes;
  bytes.assign(static_cast<size_t>(records.frameBytes) * static_cast<size_t>(frames), 0);
  const size_t slice = static_cast<size_t>(lines) * static_cast<size_t>(rows);
  for (int32_t f = 0; f < frames; ++f) {
    uint8_t* frame = bytes.data() + static_cast<size_t>(f) * static_cast<size_t>(records.frameBytes);
    // Five frames over an extent of 40 lie at -20, -10, 0, 10 and 20.
    const float place = extent * (static_cast<float>(f) / static_cast<float>(frames - 1) - 0.5F);
    uint32_t bits;
    std::memcpy(&bits, &place, sizeof bits);
    // A record holds a position for each line, a float written low byte first. A gathered frame
    // lies at one place, so its lines all get the same one.
    for (int32_t i = 0; i < lines; ++i)
      for (int b = 0; b < 4; ++b)
        frame[HSliceRecords::kHeaderBytes + 4 * i + b] = static_cast<uint8_t>(bits >> (8 * b));
    const uint8_t* in = buffer.Data.data() + static_cast<size_t>(f) * slice;
    uint8_t* out = frame + HSliceRecords::kHeaderBytes + 4 * lines;
    // Row 0 of a gathered frame is the deepest sample; a record's line runs
    // from the face down.
    for (int32_t i = 0; i < lines; ++i)
      for (int32_t s = 0; s < rows; ++s)
        out[static_cast<size_t>(i) * rows + s] = in[static_cast<size_t>(rows - 1 - s) * lines + i];
  }
  // The record points into the vector returned. Returning it keeps the same storage, but the
  // caller must hold the vector for as long as it uses the record.
  records.data = bytes.data();
  return bytes;
}
}  // namespace

bool HVolumeRenderEngineAdapter::LoadCineVolume(const HVolumeDescription& d, const HVolumeDataBuffer& buffer) {
  const int32_t lines = buffer.LineCount, rows = buffer.SampleCount, frames = buffer.FrameCount;
  // The counts must be positive before the product means anything: two negative ones would give a
  // positive product and pass the size test.
  if (lines <= 0 || rows <= 0 || frames <= 0 ||
      static_cast<int64_t>(lines) * rows * frames > static_cast<int64_t>(buffer.Data.size()))
    return false;
  int32_t side;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    side = m_gridSide;
  }
  HVolumeGrid grid;
  float extent = 0.0F;
  const HVolumeAcquisition acq = HandSweepOf(d, lines, extent);
  HSliceRecords records;
  // Kept in a named variable because records.data points into it while ResampleSlices reads. An
  // extent of zero or less, or one that is not finite, gives an empty vector and so the fallback
  // below.
  const std::vector<uint8_t> bytes = std::isfinite(extent) && extent > 0.0F
                                         ? HandSweepRecords(buffer, extent, records)
                                         : std::vector<uint8_t>{};
  if (!bytes.empty() && ResampleSlices(records, acq, side, grid)) {
    HLogFormat(HLogLevel::Info, "freehand volume: %s over %g, lines %g apart, samples %g mm, voxel %g mm\n",
               acq.sweepKind == HVolumeAcquisition::kSlide ? "drawn" : "rocked", static_cast<double>(extent),
               static_cast<double>(acq.lineSpacing), static_cast<double>(acq.sampleMm),
               static_cast<double>(grid.spacingMm[0]));
    // keepCuts stays false here, unlike in LoadVolumeData, so a new freehand sweep starts uncut.
    SetGrid(std::move(grid));
    return true;
  }
  // Without the scan's geometry or the sweep's extent there is nothing to
  // place the frames by: each frame is one slice, each voxel a line and a
  // sample (their spacing told as far as it is known).
  HLogFormat(HLogLevel::Warning, "freehand volume: no geometry for %d frames, shown unscaled\n", frames);
  // Each side is capped at the grid's limit by itself, so the steps below are 1 or more: 800 lines
  // under a limit of 256 give 256 voxels with a step of 3.125 lines.
  grid.Resize(std::min(lines, side), std::min(rows, side), std::min(frames, side));
  const float step[3] = {static_cast<float>(lines) / grid.nx, static_cast<float>(rows) / grid.ny,
                         static_cast<float>(frames) / grid.nz};
  // A spacing that is not known counts as 1 a line or sample. Times the step it gives the voxel's
  // size, so the proportions hold when a side was capped.
  grid.spacingMm[0] = (d.angle > 0.0F ? d.angle : 1.0F) * step[0];
  grid.spacingMm[1] = (d.factor2 > 0.0F ? d.factor2 : 1.0F) * step[1];
  grid.spacingMm[2] = step[2];
  const size_t slice = static_cast<size_t>(lines) * static_cast<size_t>(rows);
  for (int32_t z = 0; z < grid.nz; ++z) {
    // Takes the one frame at the voxel's middle, without blending. With a step of 3, z = 0 reads
    // frame 1, the middle of frames 0 to 2; with a step of 1 each voxel reads its own frame. The
    // minimum guards the last index against float rounding.
    const auto f = static_cast<size_t>(std::min(frames - 1, static_cast<int32_t>((z + 0.5F) * step[2])));
    for (int32_t y = 0; y < grid.ny; ++y) {
      // Row 0 of a slice is the deepest sample: depth grows with y here.
      const auto row = static_cast<size_t>(rows - 1 - std::min(rows - 1, static_cast<int32_t>((y + 0.5F) * step[1])));
      for (int32_t x = 0; x < grid.nx; ++x) {
        const auto line = static_cast<size_t>(std::min(lines - 1, static_cast<int32_t>((x + 0.5F) * step[0])));
        // The buffer runs line fastest, then row, then frame, the order the size test at the top
        // counted.
        grid.voxels[grid.Index(x, y, z)] = buffer.Data[f * slice + row * static_cast<size_t>(lines) + line];
      }
    }
  }
  SetGrid(std::move(grid));
  return true;
}

bool HVolumeRenderEngineAdapter::ApplyCut(const HVolumeSceneModel& scene, const HVolumeCut& cut) {
  std::lock_guard<std::mutex> guard(m_lock);
  // The composed scene carries the way and levels the renders use, so the cut meets the volume as
  // it is displayed; PreviewCut does the same.
  return m_caster.ApplyCut(ComposeScene(scene), cut);
}

bool HVolumeRenderEngineAdapter::PreviewCut(const HVolumeSceneModel& scene, const HVolumeCut& cut) {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_caster.PreviewCut(ComposeScene(scene), cut);
}

void HVolumeRenderEngineAdapter::DiscardCutPreview() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_caster.DiscardCutPreview();
}

void HVolumeRenderEngineAdapter::UndoCut() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_caster.UndoCut();
}

void HVolumeRenderEngineAdapter::RedoCut() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_caster.RedoCut();
}

void HVolumeRenderEngineAdapter::UndoAllCuts() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_caster.UndoAllCuts();
}

void HVolumeRenderEngineAdapter::ClearCuts() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_caster.ClearCuts();
}

void HVolumeRenderEngineAdapter::GetCutHistory(int32_t* count, int32_t* position) {
  std::lock_guard<std::mutex> guard(m_lock);
  // Either pointer may be null. Both values are read under one lock, so they belong to the same
  // state of the history.
  if (count) *count = m_caster.CutCount();
  if (position) *position = m_caster.CutPosition();
}

float HVolumeRenderEngineAdapter::VoxelSizeMm() {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_caster.HasVolume() ? m_caster.Grid().spacingMm[1] : 0.0F;
}

std::array<int32_t, 3> HVolumeRenderEngineAdapter::VolumeSides() {
  std::lock_guard<std::mutex> guard(m_lock);
  // The empty braces make an array of three zeros.
  if (!m_caster.HasVolume()) return {};
  const HVolumeGrid& g = m_caster.Grid();
  return {g.nx, g.ny, g.nz};
}

HVolumeGrid HVolumeRenderEngineAdapter::GridCopy() {
  std::lock_guard<std::mutex> guard(m_lock);
  // Copies the whole grid, voxels included, while holding the lock, so the caller's copy is
  // unaffected by a later load.
  return m_caster.Grid();
}

void HVolumeRenderEngineAdapter::SetGrid(HVolumeGrid grid, bool keepCuts) {
  std::lock_guard<std::mutex> guard(m_lock);
  // The grid was built before the lock was taken and is moved in, so the lock is held for the swap
  // and not for the resampling.
  m_caster.SetGrid(std::move(grid), keepCuts);
}

void HVolumeRenderEngineAdapter::TakePodRecord(int32_t item, const uint8_t* bytes, size_t size) {
  std::lock_guard<std::mutex> guard(m_lock);
  // The first record of an item makes its entry and a later one replaces the bytes, while the
  // count goes on: two records of one item leave the second's bytes and a count of 2.
  m_podRecords[item].assign(bytes, bytes + size);
  ++m_podRecordsTaken[item];
}

int32_t HVolumeRenderEngineAdapter::PodRecordsTaken(int32_t item) {
  std::lock_guard<std::mutex> guard(m_lock);
  // Looked up with find, since the index operator would add an entry for an item that has had no
  // record.
  auto it = m_podRecordsTaken.find(item);
  return it == m_podRecordsTaken.end() ? 0 : it->second;
}

void HVolumeRenderEngineAdapter::GetEngineState(std::vector<uint8_t>& out) {
  std::lock_guard<std::mutex> guard(m_lock);
  const HVolumeGrid& grid = m_caster.Grid();
  out.clear();
  // Without a volume the result is empty, not a header with zero sides; ReadEngineState refuses
  // such bytes.
  if (grid.Empty()) return;
  // The header is five words and six floats of four bytes, 20 + 24 = 44. The field order below
  // must match the offsets in ReadEngineState.
  out.reserve(kEngineStateHeaderBytes + grid.voxels.size());
  PutWord(out, kEngineStateMagic);
  PutWord(out, kEngineStateVersion);
  PutWord(out, static_cast<uint32_t>(grid.nx));
  PutWord(out, static_cast<uint32_t>(grid.ny));
  PutWord(out, static_cast<uint32_t>(grid.nz));
  for (float f : grid.spacingMm) PutFloat(out, f);
  for (float f : grid.originMm) PutFloat(out, f);
  out.insert(out.end(), grid.voxels.begin(), grid.voxels.end());
}

bool HVolumeRenderEngineAdapter::SetEngineState(const std::vector<uint8_t>& bytes) {
  HVolumeGrid grid;
  // The bytes are checked and decoded into a local grid before the lock is taken, so a refused
  // state leaves the engine's volume and cuts alone.
  if (!ReadEngineState(bytes, &grid)) return false;
  SetGrid(std::move(grid));
  return true;
}

bool HVolumeRenderEngineAdapter::ReadEngineState(const std::vector<uint8_t>& bytes, HVolumeGrid* out) {
  // The size test stands first, since the reads after it and those of the header fields below rely
  // on 44 bytes being there.
  if (bytes.size() < kEngineStateHeaderBytes || GetWord(bytes.data()) != kEngineStateMagic ||
      GetWord(bytes.data() + 4) != kEngineStateVersion) {
    HLogFormat(HLogLevel::Warning, "volume engine: %zu bytes are no volume state\n", bytes.size());
    return false;
  }
  // Skips the magic and the version. From here the sides lie at 0, the spacing at 12 and the
  // origin at 24.
  const uint8_t* p = bytes.data() + 8;
  uint32_t side[3];
  for (int i = 0; i < 3; ++i) side[i] = GetWord(p + 4 * i);
  for (uint32_t n : side)
    if (n == 0 || n > static_cast<uint32_t>(HVolumeGrid::kMaxSide)) {
      HLogFormat(HLogLevel::Warning, "volume engine: a volume state side of %u is out of range\n", n);
      return false;
    }
  const size_t voxels = static_cast<size_t>(side[0]) * side[1] * side[2];
  // The size must match exactly, so trailing bytes are refused as well as a state cut short. A
  // grid of 2 x 3 x 4 needs 44 + 24 = 68 bytes.
  if (bytes.size() != kEngineStateHeaderBytes + voxels) {
    HLogFormat(HLogLevel::Warning, "volume engine: a volume state of %zu bytes should hold %zu\n", bytes.size(),
               kEngineStateHeaderBytes + voxels);
    return false;
  }
  HVolumeGrid grid;
  grid.nx = static_cast<int32_t>(side[0]);
  grid.ny = static_cast<int32_t>(side[1]);
  grid.nz = static_cast<int32_t>(side[2]);
  for (int i = 0; i < 3; ++i) {
    grid.spacingMm[i] = GetFloat(p + 12 + 4 * i);
    grid.originMm[i] = GetFloat(p + 24 + 4 * i);
    // A NaN would pass the comparison with zero, so finiteness is tested by itself. The origin may
    // be zero or negative, the spacing may not.
    if (!std::isfinite(grid.spacingMm[i]) || grid.spacingMm[i] <= 0.0F || !std::isfinite(grid.originMm[i])) {
      HLogLine(HLogLevel::Warning, "volume engine: a volume state with a bad spacing or origin\n");
      return false;
    }
  }
  if (out) {
    // The voxels are copied just when a grid is wanted, so a plain check costs no large
    // allocation. The caller's grid is written after the last test and stays as it was on failure.
    grid.voxels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(kEngineStateHeaderBytes), bytes.end());
    *out = std::move(grid);
  }
  return true;
}
