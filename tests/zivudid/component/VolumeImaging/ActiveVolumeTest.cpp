#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <sstream>

#include <cmath>
#include <set>

#include "VolumeFixture.h"
#include "zivudid/component/VolumeImaging/IVolumeRenderInterface.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"

namespace {

struct ActiveVolumeOnGrid : ::testing::Test {
  RecordingSurface surface;
  IVolumeSurface* previous = nullptr;
  HVolumeRenderEngineAdapter adapter;
  FakeStore store;
  HVolumeRenderArguments args;
  void SetUp() override { previous = InstallVolumeSurface(&surface); }
  void TearDown() override { InstallVolumeSurface(previous); }
  HVolumeRenderPortLayout TwoPorts() {
    HVolumeRenderPortLayout l;
    l.AreaLeft = 10;
    l.AreaTop = 20;
    l.AreaRight = 110;
    l.AreaBottom = 70;
    l.Ports[0] = {0, 0, 50, 50, 1, 1};
    l.Ports[1] = {50, 0, 100, 50, 1, 1};
    return l;
  }
  // The two ports and the colour view shown at view (screen coordinates).
  HVolumeRenderPortLayout TwoPortsAndView(const HVolumeRect& view) {
    HVolumeRenderPortLayout l = TwoPorts();
    l.ViewLeft = view.left;
    l.ViewTop = view.top;
    l.ViewRight = view.right;
    l.ViewBottom = view.bottom;
    l.ViewEnabled = l.ViewShowImage = 1;
    return l;
  }
  HVolumeBlock Renderable() {
    HVolumeBlock b;
    b.description.frameStatus.index = 0;
    b.description.frameStatus.count = 5;
    // A linear array 1 mm a line and a sample, the motor at its axis.
    b.description.angle = 1.0F;
    b.description.factor2 = 1.0F;
    b.frameStatusChanged = 1;
    return b;
  }
};

TEST_F(ActiveVolumeOnGrid, AnUpdateTakesTheLayoutRendersAndPresentsTheEnabledPorts) {
  adapter.SetGrid(SphereGrid(16, 16, 16, 8, 8, 8, 4));
  HActiveVolume volume(&adapter, &store);
  volume.Start();
  args.SetArgument(&HVolumeRenderArgumentSet::PortLayout, TwoPorts());
  volume.UpdateVolume(Renderable(), &args);
  EXPECT_EQ(volume.Loads(), 1);
  EXPECT_EQ(volume.Renders(), 1);
  EXPECT_EQ(volume.Image(0).bytes.size(), 2500u);
  EXPECT_EQ(volume.Image(1).width, 50);
  EXPECT_EQ(surface.writes, 2);
  ASSERT_EQ(surface.byLeft.count(10 * 10000 + 20), 1u) << "port 0 lies at the area's origin";
  ASSERT_EQ(surface.byLeft.count(60 * 10000 + 20), 1u);
  // Section A is grey through the palette's ramp and not all black.
  const auto& a = surface.byLeft[60 * 10000 + 20];
  uint32_t brightest = 0;
  for (uint32_t p : a) {
    EXPECT_EQ(p, (p & 0xFF) * 0x010101u);
    brightest = std::max(brightest, p & 0xFF);
  }
  EXPECT_GT(brightest, 0u);
}

TEST_F(ActiveVolumeOnGrid, ArgumentsBeforeAnyVolumeStayPendingAndTheFirstHandOverTakesThemAll) {
  adapter.SetGrid(SphereGrid(8, 8, 8, 4, 4, 4, 2));
  HActiveVolume volume(&adapter, &store);
  volume.Start();
  args.SetArgument(&HVolumeRenderArgumentSet::ViewOption, 3);
  volume.ApplyArguments(&args);
  EXPECT_TRUE(args.AnyChanged()) << "nothing was taken without a volume";
  EXPECT_EQ(volume.Renders(), 0);
  volume.UpdateVolume(Renderable(), &args);
  EXPECT_FALSE(args.AnyChanged());
}

TEST_F(ActiveVolumeOnGrid, AColourChangeAloneRecoloursWithoutARender) {
  adapter.SetGrid(SphereGrid(16, 16, 16, 8, 8, 8, 4));
  HActiveVolume volume(&adapter, &store);
  volume.Start();
  args.SetArgument(&HVolumeRenderArgumentSet::PortLayout, TwoPorts());
  volume.UpdateVolume(Renderable(), &args);
  ASSERT_EQ(volume.Renders(), 1);
  const std::vector<uint32_t> grey = surface.byLeft[60 * 10000 + 20];
  std::vector<int32_t> reds(256);
  for (int32_t i = 0; i < 256; ++i) reds[static_cast<size_t>(i)] = i << 16;
  args.SetArgument(&HVolumeRenderArgumentSet::SectionColourTable, reds);
  volume.ApplyArguments(&args);
  EXPECT_EQ(volume.Renders(), 1) << "no new render";
  const std::vector<uint32_t>& red = surface.byLeft[60 * 10000 + 20];
  ASSERT_EQ(red.size(), grey.size());
  for (size_t i = 0; i < red.size(); ++i) ASSERT_EQ(red[i], (grey[i] & 0xFF) << 16) << i;
  args.SetArgument(&HVolumeRenderArgumentSet::RenderParam1, 10.0F);
  volume.ApplyArguments(&args);
  EXPECT_EQ(volume.Renders(), 2);
}

// The texture value handed over as the engine option smooths the 3D port as
// the ray-caster smooths it at that value; the section beside it stays, and
// the value back at 0 gives the sharp picture back.
TEST_F(ActiveVolumeOnGrid, TheTextureValueSmoothsThe3DPortAndLeavesTheSection) {
  adapter.SetGrid(SphereGrid(16, 16, 16, 8, 8, 8, 4));
  HActiveVolume volume(&adapter, &store);
  volume.Start();
  args.SetArgument(&HVolumeRenderArgumentSet::PortLayout, TwoPorts());
  args.SetArgument(&HVolumeRenderArgumentSet::RayCastWay, HVolumeRenderMode::Mean);
  volume.UpdateVolume(Renderable(), &args);
  const std::vector<uint8_t> sharp = volume.Image(0).bytes, section = volume.Image(1).bytes;
  ASSERT_EQ(sharp.size(), 2500u);
  ASSERT_GT(*std::max_element(sharp.begin(), sharp.end()), 0) << "the ball is not cast";
  args.SetArgument(&HVolumeRenderArgumentSet::EngineOption, 20);
  volume.ApplyArguments(&args);
  EXPECT_EQ(adapter.RenderParameters().Smooth, 20);
  HVolumeScene scene = adapter.ComposeScene(HVolumeSceneModel{});
  EXPECT_EQ(scene.smooth, 20);
  HVolumeRayCaster caster;
  caster.SetGrid(adapter.GridCopy());
  std::vector<uint8_t> want(sharp.size());
  ASSERT_TRUE(caster.RenderPort(scene, 0, want.data(), 50, 50));
  EXPECT_EQ(volume.Image(0).bytes, want);
  EXPECT_NE(volume.Image(0).bytes, sharp);
  EXPECT_EQ(volume.Image(1).bytes, section);
  args.SetArgument(&HVolumeRenderArgumentSet::EngineOption, 0);
  volume.ApplyArguments(&args);
  EXPECT_EQ(volume.Image(0).bytes, sharp);
}

// A still volume stays shown while the sweep goes on and the volume cine's
// ring overwrites its slices: the engine of the next start (the ROI set
// again while frozen) renders the same volume from the slices the first
// gathered; another volume whose slices are gone is not rendered.
TEST_F(ActiveVolumeOnGrid, AVolumeWhoseSlicesTheRingOverwroteIsRenderedAgainAsGathered) {
  const auto gathered = std::make_shared<HGatheredVolume>();
  HVolumeGrid shown;
  {
    HActiveVolume first(&adapter, &store, nullptr, gathered);
    first.Start();
    args.SetArgument(&HVolumeRenderArgumentSet::PortLayout, TwoPorts());
    first.UpdateVolume(Renderable(), &args);
    ASSERT_EQ(first.Loads(), 1);
    shown = adapter.GridCopy();
    first.Stop();
  }
  store.first = 40;
  store.last = 99;
  HActiveVolume volume(&adapter, &store, nullptr, gathered);
  volume.Start();
  args.SetArgument(&HVolumeRenderArgumentSet::PortLayout, TwoPorts());
  volume.UpdateVolume(Renderable(), &args);
  EXPECT_EQ(volume.Loads(), 1) << "the overwritten volume was not loaded again";
  EXPECT_EQ(volume.Renders(), 1) << "nor rendered";
  EXPECT_EQ(adapter.GridCopy().voxels, shown.voxels);
  HVolumeBlock other = Renderable();
  other.description.frameStatus.index = 5;
  volume.UpdateVolume(other, &args);
  EXPECT_EQ(volume.Loads(), 1) << "a volume never gathered came from the kept slices";
  // Slices the store holds are gathered from it.
  HVolumeBlock held = Renderable();
  held.description.frameStatus.index = 50;
  volume.UpdateVolume(held, &args);
  EXPECT_EQ(volume.Loads(), 2);
  EXPECT_NE(adapter.GridCopy().voxels, shown.voxels);
}

TEST_F(ActiveVolumeOnGrid, StopClearsTheAreaAndAVolumeThatNeverStartedStopsQuietly) {
  HActiveVolume never(&adapter, &store);
  never.Stop();
  EXPECT_EQ(surface.clears, 0) << "an empty area is not cleared";
  adapter.SetGrid(SphereGrid(8, 8, 8, 4, 4, 4, 2));
  HActiveVolume volume(&adapter, &store);
  volume.Start();
  args.SetArgument(&HVolumeRenderArgumentSet::PortLayout, TwoPorts());
  volume.UpdateVolume(Renderable(), &args);
  volume.Stop();
  EXPECT_EQ(surface.clears, 1);
  EXPECT_FALSE(volume.IsRunning());
  EXPECT_FALSE(adapter.IsSceneReady(HVolumeSceneModel{}));
  volume.ResetVolume();  // without a volume: nothing
}

TEST_F(ActiveVolumeOnGrid, ARotationRecordsEveryRenderAndPlaysItBackFrameByFrame) {
  HActiveVolume volume(&adapter, &store);
  bool ok = true;
  volume.BeginRotationRecording(&ok);
  EXPECT_FALSE(ok) << "not started";
  volume.Start();
  TempRoot root;
  volume.SetRotationFolder(root.Path() + "/rotation");
  args.SetArgument(&HVolumeRenderArgumentSet::PortLayout, TwoPorts());
  volume.UpdateVolume(Renderable(), &args);
  volume.BeginRotationRecording(&ok);
  ASSERT_TRUE(ok);
  struct stat st {};
  ASSERT_EQ(stat((root.Path() + "/rotation").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  std::vector<std::vector<uint8_t>> shown;
  for (float way : {1.0F, 2.0F, 3.0F}) {
    args.SetArgument(&HVolumeRenderArgumentSet::RayCastWay, static_cast<HVolumeRenderMode::HRayCastWay>(way));
    volume.ApplyArguments(&args);
    shown.push_back(volume.Image(0).bytes);
  }
  int32_t frames = 0;
  volume.EndRotationRecording(&frames);
  EXPECT_EQ(frames, 3);
  const std::string file = volume.RotationFile();
  // The header as od shows it: 0, two images a frame, three frames, 5,000
  // bytes a frame.
  const ProgramResult od = RunProgram({"od", "-A", "d", "-t", "d4", "-N", "16", file});
  ASSERT_EQ(od.status, 0);
  std::istringstream words(od.out);
  std::vector<std::string> tokens{std::istream_iterator<std::string>(words), {}};
  EXPECT_EQ(tokens, (std::vector<std::string>{"0000000", "0", "2", "3", "5000", "0000016"}));
  volume.OpenRotationPlayback();
  volume.ShowRotationFrame(1);
  EXPECT_EQ(volume.Image(0).bytes, shown[0]);
  volume.ShowRotationFrame(3);
  EXPECT_EQ(volume.Image(0).bytes, shown[2]);
  volume.ShowRotationFrame(0);
  volume.ShowRotationFrame(4);
  EXPECT_EQ(volume.Image(0).bytes, shown[2]) << "frames outside the recording change nothing";
  volume.CloseRotationPlayback();
  EXPECT_NE(access(file.c_str(), F_OK), 0) << "the file is removed after playback";
  volume.Stop();
  EXPECT_EQ(volume.RecordedFrames(), -1);
}

// What one engine gives as raw data another takes back and shows the same.
TEST_F(ActiveVolumeOnGrid, RawDataTakenFromOneVolumeShowsTheSamePictureInAnother) {
  HActiveVolume first(&adapter, &store);
  first.Start();
  args.SetArgument(&HVolumeRenderArgumentSet::PortLayout, TwoPorts());
  first.UpdateVolume(Renderable(), &args);
  const HVolumeGrid sphere = adapter.GridCopy();  // the store's volume, resampled
  ASSERT_FALSE(sphere.Empty());
  HVolumeRawData raw;
  first.GetRawData(&raw);
  ASSERT_EQ(raw.bytes.size(), HVolumeRenderEngineAdapter::kEngineStateHeaderBytes + sphere.voxels.size());
  EXPECT_EQ(std::string(raw.bytes.begin(), raw.bytes.begin() + 4), "HVRD");
  EXPECT_EQ(raw.bytes[8], sphere.nx);
  EXPECT_EQ(raw.bytes[12], sphere.ny);
  EXPECT_EQ(raw.bytes[16], sphere.nz);
  raw.value1 = 41;
  raw.value2 = 42;

  HVolumeRenderEngineAdapter otherAdapter;
  HVolumeRenderArguments otherArgs;
  HActiveVolume second(&otherAdapter, &store);
  second.Start();
  otherArgs.SetArgument(&HVolumeRenderArgumentSet::PortLayout, TwoPorts());
  // A volume on screen whose frames are not in the store: nothing to show
  // until the raw data comes.
  store.first = store.last = 100;
  second.UpdateVolume(Renderable(), &otherArgs);
  EXPECT_EQ(second.Renders(), 0);
  second.SetRawData(raw);
  EXPECT_EQ(second.Renders(), 1);
  EXPECT_EQ(otherAdapter.GridCopy().voxels, sphere.voxels);
  EXPECT_EQ(second.Image(0).bytes, first.Image(0).bytes);
  EXPECT_EQ(second.Image(1).bytes, first.Image(1).bytes);
  HVolumeRawData back;
  second.GetRawData(&back);
  EXPECT_EQ(back, raw) << "the two words come back as given";
  // The voxel's size comes with the volume; a stopped engine holds none.
  EXPECT_GT(sphere.spacingMm[1], 0.0F);
  EXPECT_FLOAT_EQ(first.VoxelSizeMm(), sphere.spacingMm[1]);
  EXPECT_FLOAT_EQ(second.VoxelSizeMm(), sphere.spacingMm[1]);
  second.Stop();
  EXPECT_FLOAT_EQ(second.VoxelSizeMm(), 0.0F);
}

// Bytes from a file that are not a whole volume state leave the engine's
// volume and picture as they were.
TEST_F(ActiveVolumeOnGrid, RawDataThatIsNoWholeVolumeIsRefused) {
  HActiveVolume volume(&adapter, &store);
  volume.Start();
  args.SetArgument(&HVolumeRenderArgumentSet::PortLayout, TwoPorts());
  volume.UpdateVolume(Renderable(), &args);
  const HVolumeGrid sphere = adapter.GridCopy();
  ASSERT_FALSE(sphere.Empty());
  HVolumeRawData good;
  volume.GetRawData(&good);
  const auto word = [](std::vector<uint8_t> b, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    return b;
  };
  const uint32_t nan = 0x7FC00000;
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"empty", {}},
      {"header only", std::vector<uint8_t>(good.bytes.begin(), good.bytes.begin() + 44)},
      {"one voxel short", std::vector<uint8_t>(good.bytes.begin(), good.bytes.end() - 1)},
      {"one byte more", [&] { auto b = good.bytes; b.push_back(0); return b; }()},
      {"another mark", word(good.bytes, 0, 0x12345678)},
      {"another version", word(good.bytes, 4, 2)},
      {"a side of 0", word(good.bytes, 8, 0)},
      {"a side past the largest", word(good.bytes, 16, 161)},
      {"a side that wraps the size", word(good.bytes, 12, 0x80000001)},
      {"no spacing", word(good.bytes, 20, 0)},
      {"an origin that is no number", word(good.bytes, 32, nan)},
  };
  for (const auto& [name, bytes] : cases) {
    volume.SetRawData(HVolumeRawData{bytes, 1, 2});
    EXPECT_EQ(volume.Renders(), 1) << name;
    EXPECT_EQ(adapter.GridCopy().voxels, sphere.voxels) << name;
    HVolumeRawData now;
    volume.GetRawData(&now);
    EXPECT_EQ(now, good) << name;
  }
}

// A freehand volume whose sweep has no extent: the cine's frames along z,
// the lines along x and the depth along y, each slice as its frame holds it.
TEST_F(ActiveVolumeOnGrid, AFreehandUpdateGathersTheCineFramesOntoTheGrid) {
  FakeCine cine;
  HActiveVolume volume(&adapter, &store, &cine);
  volume.Start();
  args.SetArgument(&HVolumeRenderArgumentSet::PortLayout, TwoPorts());
  HVolumeBlock block = Renderable();
  block.description.captureMode = 2;
  block.description.frameStatus.count = 5;
  volume.UpdateVolume(block, &args);
  EXPECT_EQ(volume.Loads(), 1);
  EXPECT_EQ(volume.Renders(), 1);
  const HVolumeGrid grid = adapter.GridCopy();
  ASSERT_EQ(grid.nx, 3);
  ASSERT_EQ(grid.ny, 4);
  ASSERT_EQ(grid.nz, 5);
  for (int32_t z = 0; z < 5; ++z)
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 3; ++x) ASSERT_EQ(grid.At(x, y, z), FakeCine::Value(z, x, y)) << x << y << z;
  // Frames the cine does not hold leave the volume as it was.
  block.description.frameStatus.count = 6;
  volume.UpdateVolume(block, &args);
  EXPECT_EQ(volume.Loads(), 1);
  EXPECT_EQ(adapter.GridCopy().voxels, grid.voxels);
}

// A hand's sweep of a 10 mm ball: however far apart the frames, lines and
// samples lie, the ball comes out round and of its size in the sections
// through its middle. The frames are made here from the probe's geometry:
// drawn along, each frame's plane slides over the range; rocked, it turns
// about an axis just behind the face's corners, over the angle. The probe
// is described as a B image's record keeps its scan: a picture scale half
// the samples' spacing, so that a line's samples span 240 of the picture's
// rows.
TEST(HandSweep, ABallSweptByHandRendersRoundAndToSizeInEverySection) {
  struct Case {
    const char* name;
    int32_t probeType;  // 0 linear, 1 convex
    float lineSpacing, sampleMm, apexMm;
    int32_t sweepType;  // 0 drawn along, 1 rocked
    float extent;       // mm or degrees
    int32_t frames, lines, samples;
  };
  const Case cases[] = {
      {"linear drawn 30 mm, frames 1.3 mm apart", 0, 0.4F, 0.2F, 0.0F, 0, 30.0F, 24, 96, 128},
      {"linear drawn 20 mm, frames 0.2 mm apart", 0, 0.3F, 0.25F, 0.0F, 0, 20.0F, 100, 128, 100},
      {"convex rocked 40 degrees", 1, 0.6F, 0.25F, 40.0F, 1, 40.0F, 40, 96, 128},
  };
  constexpr double kRadius = 5.0, kDepth = 14.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double half = (c.lines - 1) * 0.5 * c.lineSpacing * kVolumeDegToRad;
    const double pivot = c.probeType == 1 ? c.apexMm * (1.0 - std::cos(half)) : 0.0;
    HVolumeDataBuffer buffer;
    buffer.LineCount = c.lines, buffer.SampleCount = c.samples, buffer.FrameCount = c.frames;
    buffer.Data.assign(static_cast<size_t>(c.lines) * c.samples * c.frames, 0);
    for (int32_t f = 0; f < c.frames; ++f) {
      const double place = c.extent * (static_cast<double>(f) / (c.frames - 1) - 0.5);
      for (int32_t l = 0; l < c.lines; ++l)
        for (int32_t s = 0; s < c.samples; ++s) {
          double x, depth;
          if (c.probeType == 0) {
            x = (l - (c.lines - 1) * 0.5) * c.lineSpacing, depth = s * c.sampleMm;
          } else {
            const double theta = (l - (c.lines - 1) * 0.5) * c.lineSpacing * kVolumeDegToRad;
            const double r = c.apexMm + s * c.sampleMm;
            x = r * std::sin(theta), depth = r * std::cos(theta) - c.apexMm;
          }
          double y = depth, z = place;
          if (c.sweepType == 1) {
            const double phi = place * kVolumeDegToRad;
            y = (pivot + depth) * std::cos(phi) - pivot, z = (pivot + depth) * std::sin(phi);
          }
          const bool inside = std::hypot(x, y - kDepth, z) <= kRadius;
          // Row 0 of a gathered frame is its deepest sample.
          const size_t at = (static_cast<size_t>(f) * c.samples + static_cast<size_t>(c.samples - 1 - s)) * c.lines + l;
          buffer.Data[at] = inside ? 200 : static_cast<uint8_t>(20 + (l * 7 + s * 3 + f * 5) % 40);
        }
    }
    HVolumeScanGeometry scan;
    scan.probeType = c.probeType;
    scan.scale = c.sampleMm / 2.0F;
    scan.lineSamples = HVolumeScanGeometry::kPictureRows / 2;
    scan.radiusSamples = c.apexMm / scan.scale;
    scan.lineSpacing = c.probeType == 0 ? c.lineSpacing / scan.scale
                                        : static_cast<float>(c.lineSpacing * kVolumeDegToRad);
    HVolumeDescription d;
    scan.WriteTo(d);
    d.captureMode = 2, d.setting2 = c.sweepType;
    (c.sweepType == 0 ? d.sweepRange : d.sweepAngle) = c.extent;
    HVolumeRenderEngineAdapter adapter;
    ASSERT_TRUE(adapter.LoadCineVolume(d, buffer));
    const HVolumeGrid grid = adapter.GridCopy();
    ASSERT_FALSE(grid.Empty());
    const float voxel = grid.spacingMm[0];
    EXPECT_FLOAT_EQ(grid.spacingMm[1], voxel);
    EXPECT_FLOAT_EQ(grid.spacingMm[2], voxel);
    HVolumeRayCaster caster;
    caster.SetGrid(grid);
    HVolumeScene scene;
    const double centre[3] = {0.0, kDepth, 0.0};
    for (int k = 0; k < 3; ++k)
      scene.origin[k] = static_cast<int32_t>(std::floor((centre[k] - grid.originMm[k]) / voxel));
    // Port n x m at zoom 1: one pixel a voxel.
    const int32_t sides[3][2] = {{grid.nx, grid.ny}, {grid.nz, grid.ny}, {grid.nx, grid.nz}};
    const double expected = 2.0 * kRadius / voxel;
    for (int32_t port = 1; port <= 3; ++port) {
      const int32_t w = sides[port - 1][0], h = sides[port - 1][1];
      std::vector<uint8_t> picture(static_cast<size_t>(w) * h);
      ASSERT_TRUE(caster.RenderPort(scene, port, picture.data(), w, h)) << port;
      int32_t x0 = w, x1 = -1, y0 = h, y1 = -1;
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
          if (picture[static_cast<size_t>(y) * w + x] >= 128)
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      ASSERT_GE(x1, x0) << "no ball in port " << port;
      const double across = x1 - x0 + 1, down = y1 - y0 + 1;
      EXPECT_NEAR(across / down, 1.0, 0.12) << "port " << port << ": " << across << " x " << down;
      EXPECT_NEAR(across, expected, 0.12 * expected) << "port " << port;
      EXPECT_NEAR(down, expected, 0.12 * expected) << "port " << port;
    }
  }
}

// The colour view: the chosen port at the view's own place and size, each
// tone through the port's colours, presented as a 32-bit picture.
TEST_F(ActiveVolumeOnGrid, TheColourViewShowsItsPortThroughThePseudoColourTable) {
  HActiveVolume volume(&adapter, &store);
  volume.Start();
  HVolumeRenderPortLayout layout = TwoPortsAndView({200, 300, 240, 330});
  std::vector<int32_t> warm(256);
  for (int32_t i = 0; i < 256; ++i) warm[static_cast<size_t>(i)] = i << 16 | (i / 2) << 8 | (i / 4);
  std::vector<int32_t> table;
  IVolumeRenderInterface vr{std::make_unique<HIdleActiveVolume>(), &args};
  vr.BuildPseudoColorTable(table, warm, 0.6F, 0.7F);
  args.SetArgument(&HVolumeRenderArgumentSet::PortLayout, layout);
  args.SetArgument(&HVolumeRenderArgumentSet::RenderColourTable, table);
  // The brightest along each ray: the store's slices, not the background.
  args.SetArgument(&HVolumeRenderArgumentSet::RayCastWay, HVolumeRenderMode::Mean);
  volume.UpdateVolume(Renderable(), &args);
  // A sphere in speckle in place of the store's flat slices, for tones.
  adapter.SetGrid(SphereGrid(16, 16, 16, 8, 8, 8, 5));
  args.SetArgument(&HVolumeRenderArgumentSet::ViewOption, 0);
  volume.ApplyArguments(&args);
  ASSERT_EQ(volume.Renders(), 2);
  const auto tones = [&](int32_t port) {
    std::vector<uint8_t> t;
    EXPECT_TRUE(adapter.RenderPort(t, 40, 30, HVolumeSceneModel{}, port));
    EXPECT_NE(t, std::vector<uint8_t>(t.size(), 0)) << port;
    return t;
  };
  const std::vector<uint8_t> port0 = tones(0);
  ASSERT_EQ(surface.byLeft.count(200 * 10000 + 300), 1u) << "the view lies where it says, not in the area";
  const std::vector<uint32_t>& view = surface.byLeft[200 * 10000 + 300];
  ASSERT_EQ(view.size(), 1200u);
  std::set<uint32_t> colours;
  for (size_t i = 0; i < view.size(); ++i) {
    ASSERT_EQ(view[i], static_cast<uint32_t>(table[port0[i]])) << i;
    colours.insert(view[i]);
  }
  EXPECT_GT(colours.size(), 2u);
  EXPECT_TRUE(std::any_of(view.begin(), view.end(), [](uint32_t p) { return (p >> 16) != (p & 0xFF); }))
      << "coloured, not grey";

  // Another option shows section B through the section palette (grey).
  args.SetArgument(&HVolumeRenderArgumentSet::ViewOption, 2);
  volume.ApplyArguments(&args);
  const std::vector<uint8_t> sectionB = tones(2);
  const std::vector<uint32_t>& grey = surface.byLeft[200 * 10000 + 300];
  for (size_t i = 0; i < grey.size(); ++i) ASSERT_EQ(grey[i], sectionB[i] * 0x010101u) << i;

  // Hiding the view blanks its area; the stop deletes nothing twice.
  layout.ViewEnabled = 0;
  args.SetArgument(&HVolumeRenderArgumentSet::PortLayout, layout);
  volume.ApplyArguments(&args);
  EXPECT_EQ(surface.byLeft[200 * 10000 + 300], std::vector<uint32_t>(1200, 0u));
  volume.Stop();
}

// A rotation recorded with the colour view shown keeps its picture too.
TEST_F(ActiveVolumeOnGrid, ARotationWithTheColourViewPlaysItsPictureBack) {
  HActiveVolume volume(&adapter, &store);
  volume.Start();
  TempRoot root;
  volume.SetRotationFolder(root.Path() + "/rotation");
  HVolumeRenderPortLayout layout = TwoPortsAndView({0, 100, 20, 110});
  args.SetArgument(&HVolumeRenderArgumentSet::PortLayout, layout);
  volume.UpdateVolume(Renderable(), &args);
  bool ok = false;
  volume.BeginRotationRecording(&ok);
  ASSERT_TRUE(ok);
  std::vector<std::vector<uint32_t>> views;
  for (int way : {1, 2}) {
    args.SetArgument(&HVolumeRenderArgumentSet::RayCastWay, static_cast<HVolumeRenderMode::HRayCastWay>(way));
    volume.ApplyArguments(&args);
    views.push_back(volume.ViewImage());
  }
  ASSERT_NE(views[0], views[1]);
  int32_t frames = 0;
  volume.EndRotationRecording(&frames);
  ASSERT_EQ(frames, 2);
  // Two ports of 2,500 bytes and the view's 200 pixels of four bytes.
  struct stat st {};
  ASSERT_EQ(stat(volume.RotationFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 16 + 2 * (5000 + 800));
  volume.OpenRotationPlayback();
  volume.ShowRotationFrame(1);
  EXPECT_EQ(volume.ViewImage(), views[0]);
  EXPECT_EQ(surface.byLeft[0 * 10000 + 100], views[0]);
  volume.ShowRotationFrame(2);
  EXPECT_EQ(volume.ViewImage(), views[1]);
  volume.Stop();
}

// The pseudo colour's tone curve, on the grey ramp unless said.
TEST(VolumePseudoColour, BrightnessContrastAndSaturationShapeTheTable) {
  const float defaults[7] = {2.0F, 1.0F, 3.0F, 0.25F, 1.0F, 0.02F, 50.0F};
  const float broken[7] = {NAN, 0.0F, -1.0F, 0.0F, INFINITY, 1.5F, -5.0F};
  const float grey[7] = {2.0F, 1.0F, 3.0F, 0.25F, 1.0F, 0.02F, 0.0F};
  const std::vector<int32_t> red(256, 0xC04020);
  const struct {
    const char* name;
    const float* p;
    float a, b;
    const std::vector<int32_t>* source;
    std::vector<std::pair<int32_t, uint32_t>> entries;  // index, colour
  } cases[] = {
      {"neutral: the source, black below the cut", defaults, 0.5F, 0.5F, nullptr,
       {{0, 0}, {5, 0}, {6, 0x060606}, {128, 0x808080}, {255, 0xFFFFFF}}},
      {"parameters out of range take their defaults", broken, 0.5F, 0.5F, nullptr,
       {{5, 0}, {6, 0x060606}, {200, 0xC8C8C8}}},
      {"full brightness lifts and bends the tones", defaults, 1.0F, 0.5F, nullptr,
       {{0, 0xB4B4B4}, {128, 0xFFFFFF}}},
      {"least contrast squeezes them round the middle", defaults, 0.5F, 0.0F, nullptr,
       {{0, 0x606060}, {255, 0x9F9F9F}}},
      {"saturation 0 turns a colour grey", grey, 0.5F, 0.5F, &red, {{100, 0x606060}}},
      {"saturation 50 keeps it", defaults, 0.5F, 0.5F, &red, {{100, 0xC04020}}},
  };
  for (const auto& c : cases) {
    std::vector<int32_t> table;
    HVolumeRenderEngineAdapter::BuildColorTable(table, c.source ? *c.source : std::vector<int32_t>{}, c.p, c.a, c.b);
    ASSERT_EQ(table.size(), 256u) << c.name;
    for (const auto& [index, colour] : c.entries)
      EXPECT_EQ(static_cast<uint32_t>(table[static_cast<size_t>(index)]), colour) << c.name << " entry " << index;
  }
}

// The curve value and the control point of the VOI's curved edge: the
// first curve lies on the side the view direction curves, and a control
// point comes back as the curve it was made from.
TEST(VolumeEngineAdapter, TheCurvedEdgesControlPointLiesTowardTheCurvedSide) {
  struct Case {
    int32_t direction;
    float x, y;
  } cases[] = {{0, -0.5F, 0.0F}, {1, 0.5F, 0.0F}, {2, 0.0F, 0.5F}, {3, 0.0F, -0.5F}, {4, 0.0F, 0.0F}};
  const float initial[3] = {0.0F, 0.5F, 0.0F};
  for (const Case& c : cases) {
    float x = 9.0F, y = 9.0F;
    HVolumeRenderEngineAdapter::CurveToControlPoint(initial, c.direction, x, y);
    EXPECT_EQ(x, c.x) << "direction " << c.direction;
    EXPECT_EQ(y, c.y) << "direction " << c.direction;
    const float bent[3] = {0.25F, 0.75F, 0.0F};
    HVolumeRenderEngineAdapter::CurveToControlPoint(bent, c.direction, x, y);
    float back[3] = {9.0F, 9.0F, 9.0F};
    HVolumeRenderEngineAdapter::ControlPointToCurve(x, y, c.direction, back);
    EXPECT_EQ(back[0], 0.25F) << "direction " << c.direction;
    EXPECT_EQ(back[1], 0.75F) << "direction " << c.direction;
    EXPECT_EQ(back[2], 0.0F);
  }
}

TEST(VolumeEngineAdapter, AnEmptyEngineAnswersNeutralValues) {
  HVolumeRenderEngineAdapter adapter;
  EXPECT_FALSE(adapter.IsSceneReady(HVolumeSceneModel{}));
  EXPECT_EQ(adapter.GetMarkIndex(), 0);
  EXPECT_EQ(adapter.GetCurvedSide(1), -1);
  // The VOI keeps a margin inside the capture box: a linear box narrows,
  // a fan keeps its outer lines; both lose some depth.
  float linear[2] = {0, 0}, fan[2] = {0, 0};
  adapter.GetVoiProportions(0, linear);
  adapter.GetVoiProportions(1, fan);
  for (float share : {linear[0], linear[1], fan[1]}) {
    EXPECT_GT(share, 0.5F);
    EXPECT_LT(share, 1.0F);
  }
  EXPECT_EQ(fan[0], 1.0F);
  std::vector<uint8_t> image;
  EXPECT_FALSE(adapter.RenderPort(image, 10, 10, HVolumeSceneModel{}, 0));
  int32_t count = 5, position = 5;
  adapter.GetCutHistory(&count, &position);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(&HVolumeRenderEngineAdapter::GetInstance(), &HVolumeRenderEngineAdapter::GetInstance());
}

}  // namespace
