// The volume engine's hot paths beside references doing the same amount of
// plain work in the same run:
//  - the 3D port (320 x 240) per ray-cast way on a volume resampled from
//    61 slices of 128 lines x 240 samples, beside the axis-aligned
//    reductions numpy does for minimum, maximum and mean (plain loops over
//    the same grid) and beside the 20 ms a 50 Hz present leaves a frame;
//  - the resampling of those slices, and the gather of a volume out of the
//    frame store beside a memcpy of the same bytes;
//  - 10,000 argument posts to a busy active-volume thread beside as many
//    condition-variable round trips to a worker;
//  - the render display's trackball step (the rendered image turns its
//    scene, the engine renders the working copy of every shown view and
//    presents them into a frame) beside the engine's render of the 3D view
//    alone, and its whole quad frame at full quality beside the 20 ms
//    present period above.
// Each pair alternates for its ratio (the maximum-intensity way, trilinear,
// beside the maximum reduction); the quad frame's ratio is over the present
// period, its budget. The maximum-intensity port is also set beside VTK's
// fixed-point ray caster (python3-vtk9, one thread, linear, sample distance
// one voxel, 320 x 240, the same grid) rendering off screen in its own
// process under Xvfb, its median time a render; goal: at most VTK's.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchRatio.h"
#include "bench/BenchSpawn.h"
#include "zivudid/component/VolumeAlgorithm/HVolumeRayCaster.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderImage.h"
#include "zivudid/component/VolumeAlgorithm/HVolumeResampler.h"
#include "zivudid/component/VolumeImaging/HActiveVolumeThread.h"
#include "zivudid/component/VolumeImaging/HVolumeDataBuffer.h"

namespace {

constexpr int32_t kLines = 128, kSamples = 240, kSlices = 61;

HVolumeAcquisition Fan() {
  HVolumeAcquisition a;
  a.lineKind = HVolumeAcquisition::kFan;
  a.lineSpacing = 0.5F;
  a.sampleMm = 0.3F;
  a.apexRadiusMm = 40.0F;
  a.motorRadiusMm = 25.0F;
  return a;
}

// 61 slice records of a 60-degree sweep with speckle-like bytes.
std::vector<uint8_t> Slices(int32_t& frameBytes) {
  HSliceRecords shape;
  shape.lines = kLines;
  shape.samples = kSamples;
  frameBytes = static_cast<int32_t>(shape.NeededBytes());
  std::vector<uint8_t> data(static_cast<size_t>(frameBytes) * kSlices, 0);
  uint32_t s = 99;
  for (int32_t f = 0; f < kSlices; ++f) {
    uint8_t* r = data.data() + static_cast<size_t>(f) * frameBytes;
    for (int32_t i = 0; i < kLines; ++i) {
      const float angle = -30.0F + 60.0F * (f + static_cast<float>(i) / kLines) / (kSlices - 1);
      std::memcpy(r + 32 + 4 * i, &angle, 4);
    }
    for (int32_t k = 0; k < kLines * kSamples; ++k) {
      s = s * 1664525u + 1013904223u;
      r[32 + 4 * kLines + k] = static_cast<uint8_t>(s >> 24);
    }
  }
  return data;
}

const HVolumeGrid& Grid() {
  static const HVolumeGrid grid = [] {
    int32_t bytes = 0;
    const std::vector<uint8_t> data = Slices(bytes);
    HSliceRecords r{data.data(), kSlices, bytes, kLines, kSamples};
    HVolumeGrid g;
    ResampleSlices(r, Fan(), HVolumeGrid::kMaxSide, g);
    return g;
  }();
  return grid;
}

// The 3D port's caster over the grid, one way and interpolation.
struct PortRender {
  PortRender(int32_t way, bool trilinear) {
    caster.SetGrid(Grid());
    scene.way = way;
    scene.levelA = 120;
    scene.zoom = 1.5F;
    scene.trilinear = trilinear;
  }
  void Render() {
    caster.RenderPort(scene, 0, out.data(), 320, 240);
    benchmark::DoNotOptimize(out.data());
  }
  HVolumeRayCaster caster;
  HVolumeScene scene;
  std::vector<uint8_t> out = std::vector<uint8_t>(320 * 240);
};

void BM_RenderPort0(benchmark::State& state) {
  PortRender port(static_cast<int32_t>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) port.Render();
  state.SetLabel(port.scene.trilinear ? "trilinear" : "nearest");
}
BENCHMARK(BM_RenderPort0)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: numpy's g.min(axis=0) / g.max(axis=0) / g.mean(axis=0) over the
// same grid, as plain loops.
struct AxisReduction {
  explicit AxisReduction(int64_t w) : way(w), acc(plane) {}
  void Reduce() {
    std::fill(acc.begin(), acc.end(), way == 1 ? 255 : 0);
    for (int32_t z = 0; z < g.nz; ++z) {
      const uint8_t* p = g.voxels.data() + z * plane;
      if (way == 1)
        for (size_t i = 0; i < plane; ++i) acc[i] = std::min<int32_t>(acc[i], p[i]);
      else if (way == 2)
        for (size_t i = 0; i < plane; ++i) acc[i] = std::max<int32_t>(acc[i], p[i]);
      else
        for (size_t i = 0; i < plane; ++i) acc[i] += p[i];
    }
    benchmark::DoNotOptimize(acc.data());
  }
  const HVolumeGrid& g = Grid();
  const int64_t way;
  const size_t plane = static_cast<size_t>(g.nx) * g.ny;
  std::vector<int32_t> acc;
};

void BM_ReferenceAxisReduction(benchmark::State& state) {
  AxisReduction reduction(state.range(0));
  for (auto _ : state) reduction.Reduce();
}
BENCHMARK(BM_ReferenceAxisReduction)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MaximumWayBesideReduction(benchmark::State& state) {
  PortRender port(2, true);
  AxisReduction reduction(2);
  benchratio::Alternate(
      state, "3D port, maximum, trilinear", "maximum reduction", [&] { port.Render(); }, [&] { reduction.Reduce(); });
}
BENCHMARK(BM_MaximumWayBesideReduction)->Unit(benchmark::kMillisecond)->UseRealTime();

// VTK's median time a maximum-intensity render of the grid; -1 when python3
// with VTK or Xvfb is not there.
double VtkMaximumIntensitySeconds() {
  const HVolumeGrid& g = Grid();
  char raw[] = "/tmp/bench_volume_grid_XXXXXX";
  const int fd = mkstemp(raw);
  if (fd < 0) return -1;
  const bool written = ::write(fd, g.voxels.data(), g.voxels.size()) == static_cast<ssize_t>(g.voxels.size());
  ::close(fd);
  double seconds = -1;
  if (written) {
    const std::string script =
        "import sys, time\nimport numpy as np\nimport vtk\nfrom vtk.util import numpy_support\n"
        "nx, ny, nz = " + std::to_string(g.nx) + ", " + std::to_string(g.ny) + ", " + std::to_string(g.nz) +
        "\nvox = np.fromfile('" + raw + R"py(', dtype=np.uint8)
assert vox.size == nx * ny * nz
img = vtk.vtkImageData(); img.SetDimensions(nx, ny, nz)
img.GetPointData().SetScalars(numpy_support.numpy_to_vtk(vox, deep=1, array_type=vtk.VTK_UNSIGNED_CHAR))
m = vtk.vtkFixedPointVolumeRayCastMapper(); m.SetInputData(img); m.SetBlendModeToMaximumIntensity()
m.SetAutoAdjustSampleDistances(0); m.SetSampleDistance(1.0); m.SetNumberOfThreads(1)
p = vtk.vtkVolumeProperty(); p.SetInterpolationTypeToLinear()
o = vtk.vtkPiecewiseFunction(); o.AddPoint(0, 1); o.AddPoint(255, 1); p.SetScalarOpacity(o)
c = vtk.vtkColorTransferFunction(); c.AddRGBPoint(0, 0, 0, 0); c.AddRGBPoint(255, 1, 1, 1); p.SetColor(c)
v = vtk.vtkVolume(); v.SetMapper(m); v.SetProperty(p)
r = vtk.vtkRenderer(); r.AddVolume(v)
w = vtk.vtkRenderWindow(); w.SetOffScreenRendering(1); w.SetSize(320, 240); w.AddRenderer(r)
r.ResetCamera(); r.GetActiveCamera().Zoom(1.5); w.Render()
times = []
for i in range(9):
    r.GetActiveCamera().Azimuth(2)
    t = time.perf_counter(); w.Render(); times.append(time.perf_counter() - t)
open(sys.argv[1], 'w').write(repr(sorted(times)[len(times) // 2]))
)py";
    seconds = benchspawn::PythonSeconds(script, {"/usr/bin/xvfb-run", "-a"});
  }
  std::remove(raw);
  return seconds;
}

void BM_VtkFixedPointMaximumIntensity(benchmark::State& state) {
  const double seconds = VtkMaximumIntensitySeconds();
  if (seconds < 0) {
    state.SkipWithError("python3 with VTK (python3-vtk9) under Xvfb is not there");
    return;
  }
  benchratio::Record("VTK fixed-point ray cast, maximum", seconds);
  for (auto _ : state) state.SetIterationTime(seconds);
}
BENCHMARK(BM_VtkFixedPointMaximumIntensity)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Reference: the frame time of a 50 Hz present, the budget a render shares.
constexpr std::chrono::milliseconds kPresentPeriod{20};

void BM_ReferencePresentBudget(benchmark::State& state) {
  for (auto _ : state) std::this_thread::sleep_for(kPresentPeriod);
}
BENCHMARK(BM_ReferencePresentBudget)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_ResampleSlices(benchmark::State& state) {
  int32_t bytes = 0;
  const std::vector<uint8_t> data = Slices(bytes);
  HSliceRecords r{data.data(), kSlices, bytes, kLines, kSamples};
  for (auto _ : state) {
    HVolumeGrid g;
    ResampleSlices(r, Fan(), HVolumeGrid::kMaxSide, g);
    benchmark::DoNotOptimize(g.voxels.data());
  }
}
BENCHMARK(BM_ResampleSlices)->Unit(benchmark::kMillisecond)->UseRealTime();

struct MemoryStore : IVolumeFrameStore {
  std::vector<uint8_t> data;
  int32_t bytes = 0;
  void Lock() override {}
  void Unlock() override {}
  bool IsFrameHeld(int32_t f) override { return f >= 0 && f < kSlices; }
  int32_t FrameBytes() override { return bytes; }
  int32_t FrameLines() override { return kLines; }
  int32_t FrameSamples() override { return kSamples; }
  bool ReadFrame(int32_t f, uint8_t* out, int32_t n) override {
    std::memcpy(out, data.data() + static_cast<size_t>(f) * bytes, static_cast<size_t>(n));
    return true;
  }
};

// A volume gathered out of a store holding the slices.
struct Gather {
  Gather() {
    store.data = Slices(store.bytes);
    s.count = kSlices;
  }
  void Run() {
    buffer.GatherVolumeFrames(s, store);
    benchmark::DoNotOptimize(buffer.Data.data());
  }
  MemoryStore store;
  HVolumeDataBuffer buffer;
  HVolumeFrameStatus s;
};

void BM_GatherBesideMemcpy(benchmark::State& state) {
  Gather gather;
  std::vector<uint8_t> out(gather.store.data.size());
  benchratio::Alternate(
      state, "volume gather", "memcpy of the slices", [&] { gather.Run(); },
      [&] {
        std::memcpy(out.data(), gather.store.data.data(), gather.store.data.size());
        benchmark::DoNotOptimize(out.data());
      });
}
BENCHMARK(BM_GatherBesideMemcpy)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_GatherVolume(benchmark::State& state) {
  Gather gather;
  for (auto _ : state) gather.Run();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * gather.store.bytes * kSlices);
}
BENCHMARK(BM_GatherVolume)->UseRealTime();

void BM_ReferenceMemcpyVolume(benchmark::State& state) {
  int32_t bytes = 0;
  const std::vector<uint8_t> data = Slices(bytes);
  std::vector<uint8_t> out(data.size());
  for (auto _ : state) {
    std::memcpy(out.data(), data.data(), data.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_ReferenceMemcpyVolume)->UseRealTime();

// The active volume's thread, started and stopped with the object.
struct BusyVolume {
  BusyVolume() { volume.Start(); }
  ~BusyVolume() { volume.Stop(); }
  BusyVolume(const BusyVolume&) = delete;
  BusyVolume& operator=(const BusyVolume&) = delete;
  void Posts() {
    for (int32_t i = 0; i < 10000; ++i) volume.ApplyArguments(nullptr);
    volume.Flush();
  }
  HWin32ActiveVolume volume{[] { return std::make_unique<HIdleActiveVolume>(); }};
};

void BM_TenThousandPostsToTheActiveVolume(benchmark::State& state) {
  BusyVolume volume;
  for (auto _ : state) volume.Posts();
}
BENCHMARK(BM_TenThousandPostsToTheActiveVolume)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: 10,000 hand-overs to a worker through a mutex and condition
// variable, each waited for.
class RoundTripWorker {
 public:
  RoundTripWorker()
      : m_worker([this] {
          std::unique_lock<std::mutex> g(m_lock);
          for (;;) {
            m_cv.wait(g, [&] { return m_quit || m_posted > m_done; });
            if (m_quit) return;
            m_done = m_posted;
            m_cv.notify_all();
          }
        }) {}
  ~RoundTripWorker() {
    {
      std::lock_guard<std::mutex> g(m_lock);
      m_quit = true;
    }
    m_cv.notify_all();
    m_worker.join();
  }
  RoundTripWorker(const RoundTripWorker&) = delete;
  RoundTripWorker& operator=(const RoundTripWorker&) = delete;
  void RoundTrips() {
    for (int32_t i = 0; i < 10000; ++i) {
      std::unique_lock<std::mutex> g(m_lock);
      ++m_posted;
      m_cv.notify_all();
      m_cv.wait(g, [&] { return m_done >= m_posted; });
    }
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_cv;
  int64_t m_posted = 0, m_done = 0;
  bool m_quit = false;
  std::thread m_worker;
};

void BM_ReferenceConditionVariableRoundTrips(benchmark::State& state) {
  RoundTripWorker worker;
  for (auto _ : state) worker.RoundTrips();
}
BENCHMARK(BM_ReferenceConditionVariableRoundTrips)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PostsBesideRoundTrips(benchmark::State& state) {
  BusyVolume volume;
  RoundTripWorker worker;
  benchratio::Alternate(
      state, "10,000 posts to the active volume", "10,000 condition-variable round trips", [&] { volume.Posts(); },
      [&] { worker.RoundTrips(); });
}
BENCHMARK(BM_PostsBesideRoundTrips)->Unit(benchmark::kMillisecond)->UseRealTime();

// The program's surface: the engine's pictures copied into a 1368 x 768
// frame.
struct FrameSurface : IVolumeSurface {
  static constexpr int32_t kW = 1368, kH = 768;
  std::vector<uint32_t> frame = std::vector<uint32_t>(static_cast<size_t>(kW) * kH);
  void Write(const HVolumeRect& r, const uint32_t* p) override {
    for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, kH); ++y)
      for (int32_t x = std::max(r.left, 0); x < std::min(r.right, kW); ++x)
        frame[static_cast<size_t>(y) * kW + x] = p[static_cast<size_t>(y - r.top) * r.Width() + (x - r.left)];
  }
  void Clear(const HVolumeRect&) override {}
};

struct GreyPalette : HSectionPalette {
  int32_t CountMaps() override { return 1; }
  bool BuildTable(int32_t, bool, std::vector<int32_t>& out) override {
    out.resize(256);
    for (int32_t i = 0; i < 256; ++i) out[static_cast<size_t>(i)] = i * 0x010101;
    return true;
  }
};

// The render display as the program has it, the active volume run on the
// calling thread: the rendered image over the facade, its quad arrangement
// in the 640 x 480 imaging area.
struct RenderDisplay {
  FrameSurface surface;
  IVolumeSurface* previous = InstallVolumeSurface(&surface);
  HVolumeRenderEngineAdapter adapter;
  MemoryStore store;
  HVolumeRenderArguments args;
  HActiveVolume* volume = new HActiveVolume(&adapter, &store);
  IVolumeRenderInterface vr{std::unique_ptr<IActiveVolume>(volume), &args};
  GreyPalette palette;
  HVolumeRenderImage image{nullptr, vr, HOperationSystem::GetMonotonicClock(), HVolumeRenderImage::kRenderImageId,
                           palette};
  RenderDisplay() {
    adapter.SetGrid(Grid());
    store.data = Slices(store.bytes);
    vr.CurrentData().Change([](HVolumeDescription& d) { d.captureMode = 1; });
    image.ApplyImageRect(160, 60, 640, 480);
    image.StartRendering();
    // The capture's volume arrives (its slices are the store's; the engine
    // keeps the grid above when it cannot take them).
    HVolumeFrameStatus s;
    s.count = kSlices;
    vr.SetFrameStatus(s);
  }
  ~RenderDisplay() {
    image.StopRendering();
    InstallVolumeSurface(previous);
  }
};

void TrackballStep(RenderDisplay& d) {
  const float step[3] = {0.0F, 2.0F, 0.0F};
  d.image.RotateView(step);
  benchmark::DoNotOptimize(d.surface.frame.data());
}

void BM_TrackballStep(benchmark::State& state) {
  RenderDisplay d;
  const int64_t before = d.volume->Renders();
  for (auto _ : state) TrackballStep(d);
  if (d.volume->Renders() - before != static_cast<int64_t>(state.iterations())) state.SkipWithError("a step rendered no frame");
}
BENCHMARK(BM_TrackballStep)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: the engine's render of the same 3D view alone (the working
// copy a step asks for), no facade, no sections, no present.
struct EngineRenderOf3DView {
  explicit EngineRenderOf3DView(RenderDisplay& d)
      : scene(d.image.Scene()),
        r(d.image.Record().rects[0]),
        out(static_cast<size_t>(r.right - r.left) * static_cast<size_t>(r.bottom - r.top)) {
    scene.quick = true;
    caster.SetGrid(d.adapter.GridCopy());
  }
  void Render() {
    scene.rotationDeg[1] += 2.0F;
    caster.RenderPort(scene, 0, out.data(), r.right - r.left, r.bottom - r.top);
    benchmark::DoNotOptimize(out.data());
  }
  HVolumeScene scene;
  const HRect r;
  HVolumeRayCaster caster;
  std::vector<uint8_t> out;
};

void BM_ReferenceEngineRenderOf3DView(benchmark::State& state) {
  RenderDisplay d;
  EngineRenderOf3DView view(d);
  for (auto _ : state) view.Render();
}
BENCHMARK(BM_ReferenceEngineRenderOf3DView)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TrackballBesideEngineRender(benchmark::State& state) {
  RenderDisplay d;
  EngineRenderOf3DView view(d);
  const int64_t before = d.volume->Renders();
  benchratio::Alternate(
      state, "trackball step", "engine render of the 3D view", [&] { TrackballStep(d); }, [&] { view.Render(); });
  if (d.volume->Renders() - before != static_cast<int64_t>(state.iterations())) state.SkipWithError("a step rendered no frame");
}
BENCHMARK(BM_TrackballBesideEngineRender)->Unit(benchmark::kMillisecond)->UseRealTime();

// The quad frame at full quality (a view direction's new look): every view
// rendered and presented; its budget is BM_ReferencePresentBudget.
void BM_QuadFrame(benchmark::State& state) {
  RenderDisplay d;
  int32_t rotation = 0;
  const int64_t before = d.volume->Renders();
  for (auto _ : state) {
    benchratio::Scope timed("quad frame");
    rotation = (rotation + 90) % 360;
    d.image.SetViewDirection(3, rotation);
    benchmark::DoNotOptimize(d.surface.frame.data());
  }
  benchratio::Record("present period", std::chrono::duration<double>(kPresentPeriod).count());
  if (d.volume->Renders() - before != static_cast<int64_t>(state.iterations())) state.SkipWithError("a frame rendered nothing");
  int32_t shown = 0;
  for (int32_t v = 0; v < 4; ++v) shown += d.image.Record().valid[static_cast<size_t>(v)] ? 1 : 0;
  state.SetLabel(std::to_string(shown) + " views");
}
BENCHMARK(BM_QuadFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCH_RATIO_MAIN({"3D port, maximum, trilinear", "maximum reduction", "maximum-intensity port beside a reduction", 0},
                 {"3D port, maximum, trilinear", "VTK fixed-point ray cast, maximum",
                  "maximum-intensity port beside VTK", 1.0},
                 {"volume gather", "memcpy of the slices", "volume gather beside memcpy", 0},
                 {"10,000 posts to the active volume", "10,000 condition-variable round trips",
                  "posts beside condition-variable round trips", 0},
                 {"trackball step", "engine render of the 3D view", "trackball step beside the 3D view alone", 0},
                 {"quad frame", "present period", "quad frame within a 50 Hz present period", 1.0})
