// volume_sim: runs the simulated mechanical volume probe for a while on a
// clock of its own (as fast as the host goes, the same every run), through
// the package parser, the volume collector and the volume cine, hands each
// closed volume to the volume imaging facade, lets the active-volume thread
// render it with the ray-caster, and writes the four ports of each volume
// ("volNNN_3d.png", "volNNN_a.png", "volNNN_b.png", "volNNN_c.png") with
// "volumes.txt", one line a volume and the grid's geometry. --save-raw
// writes the engine's last volume as an image file keeps it; --load-raw
// gives such a file to the facade before the volume starts, so that it
// is shown in place of the first volume captured. Beside the ports the
// colour view ("volNNN_view.png") shows port --view N (0 to 3) through its
// colours; --pseudo A,B colours the 3D port with the pseudo-colour table
// of brightness A and contrast B (0 to 1) over a warm map.
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "pal/HStepClock.h"
#include "zivudid/application/UltraSys/Image/HParsePacketImp.h"
#include "zivudid/application/UltraSys/Image/Volume/HVolumeFrameCollector.h"
#include "zivudid/component/VolumeImaging/HVolumeCapture.h"
#include "zivudid/component/VolumeImaging/IVolumeRenderInterface.h"
#include "zivudid/framework/simulator/HPresenter.h"
#include "zivudid/peripheral/usb/simprobe/HSimVolumeProbe.h"

namespace {

// The volume area: the ports' pictures land here.
class Canvas : public IVolumeSurface {
 public:
  Canvas(int32_t w, int32_t h) : m_w(w), m_h(h), m_pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0) {}
  void Write(const HVolumeRect& r, const uint32_t* pixels) override {
    std::lock_guard<std::mutex> guard(m_lock);
    for (int32_t y = 0; y < r.Height(); ++y)
      for (int32_t x = 0; x < r.Width(); ++x) {
        const int32_t cx = r.left + x, cy = r.top + y;
        if (cx >= 0 && cy >= 0 && cx < m_w && cy < m_h)
          m_pixels[static_cast<size_t>(cy) * m_w + cx] = pixels[static_cast<size_t>(y) * r.Width() + x];
      }
  }
  void Clear(const HVolumeRect& r) override {
    std::vector<uint32_t> zero(static_cast<size_t>(std::max(r.Width(), 0)) * std::max(r.Height(), 0), 0);
    Write(r, zero.data());
  }
  bool Save(const std::string& path, const HVolumeRect& r) {
    std::lock_guard<std::mutex> guard(m_lock);
    return WritePngFile(path, m_pixels.data() + static_cast<size_t>(r.top) * m_w + r.left, r.Width(), r.Height(), m_w);
  }

 private:
  int32_t m_w, m_h;
  std::mutex m_lock;
  std::vector<uint32_t> m_pixels;
};

// The front end as the capture drives it: every setting is written down
// (registers.txt), and the scan mode, splay, quality and the line and point
// ranges become the simulated probe's sweep and the collector's window.
class ToolFrontEnd : public IVolumeCaptureFrontEnd {
 public:
  std::string log;
  int32_t scanMode = 0, splay = 0, quality = 0, frames = 0;
  uint32_t lineRange = 0, pointRange = 0;
  void Note(const char* what, int64_t value) {
    char line[96];
    std::snprintf(line, sizeof line, "%s %lld\n", what, static_cast<long long>(value));
    log += line;
  }
  void BeginParaBatch() override { log += "batch open\n"; }
  void EndParaBatch() override { log += "batch close\n"; }
  void SetScanMode(int32_t m) override { Note("scan mode", scanMode = m); }
  void SetVolumeSplayAngle(int32_t d) override { Note("splay angle", splay = d); }
  void SetVolumeScanQuality(int32_t q) override { Note("scan quality", quality = q); }
  void SetVolumeCaptureMode(int32_t m) override { Note("capture mode", m); }
  void SetVolumeFrameCount(int32_t f) override { Note("volume frames", frames = f); }
  void RestartVolumeAcquisition() override { log += "restart\n"; }
  bool IsImagingFrozen() override { return false; }
  void SetLineDensity(int32_t d) override { Note("line density", d); }
  void SetLineRange(uint32_t r) override {
    lineRange = r;
    Note("line range high", r >> 16);
    Note("line range low", r & 0xFFFF);
  }
  void SetPointRange(uint32_t r) override {
    pointRange = r;
    Note("point range high", r >> 16);
    Note("point range low", r & 0xFFFF);
  }
  int32_t VolumeLineDensity(int32_t, int32_t) override { return 1; }
  void LateralRangeToLines(float l, float r, int32_t& first, int32_t& last) override {
    first = static_cast<int32_t>(std::lround(l));
    last = static_cast<int32_t>(std::lround(r));
  }
  void AxialRangeToSamples(float t, float b, int32_t& first, int32_t& last) override {
    first = static_cast<int32_t>(std::lround(t));
    last = static_cast<int32_t>(std::lround(b));
  }
  bool BuildVolumeEngineConfig(std::vector<uint8_t>&) override { return false; }
  HVolumeLineWindow Roi() const {
    return {static_cast<int32_t>((lineRange & 0xFFFF) / 16), static_cast<int32_t>((lineRange >> 16) / 16),
            static_cast<int32_t>(pointRange & 0xFFFF), static_cast<int32_t>(pointRange >> 16)};
  }
};

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  out.clear();
  uint8_t chunk[65536];
  size_t n;
  // Bounded: an engine state is at most a full grid and its header.
  constexpr size_t kMost = HVolumeRenderEngineAdapter::kEngineStateHeaderBytes +
                           static_cast<size_t>(HVolumeGrid::kMaxSide) * HVolumeGrid::kMaxSide * HVolumeGrid::kMaxSide;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && out.size() <= kMost) out.insert(out.end(), chunk, chunk + n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  if (out.size() > kMost) errno = EFBIG;
  return ok && out.size() <= kMost;
}

// Written aside and renamed over, so that a failed run leaves no half file.
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string aside = path + ".part";
  FILE* f = std::fopen(aside.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0 || !ok || std::rename(aside.c_str(), path.c_str()) != 0) {
    std::remove(aside.c_str());
    return false;
  }
  return true;
}

void Usage() {
  std::fprintf(stderr,
               "usage: volume_sim --mode 4d|3d [--seconds S] --png DIR [--splay DEG] [--quality 0-4]\n"
               "                  [--way 0-3] [--seed N] [--grid SIDE] [--nearest] [--origin-sphere] [--moving]\n"
               "                  [--rotate X,Y,Z] [--save-raw FILE] [--load-raw FILE] [--view 0-3]\n"
               "                  [--pseudo A,B]\n");
}

bool ParseInt(const char* text, int32_t lo, int32_t hi, int32_t& out) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (errno || end == text || *end || v < lo || v > hi) return false;
  out = static_cast<int32_t>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool fourD = true, nearest = false, originAtSphere = false, moving = false;
  double seconds = 5.0;
  int32_t splay = 60, quality = 2, way = 0, gridSide = 160, seed = 7;
  float rotation[3] = {20.0F, -25.0F, 0.0F};
  std::string dir, saveRaw, loadRaw;
  int32_t viewPort = 0;
  float pseudo[2] = {0.5F, 0.5F};
  bool usePseudo = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
    bool ok = true;
    if (a == "--mode" && next) {
      ok = std::strcmp(next, "4d") == 0 || std::strcmp(next, "3d") == 0;
      fourD = std::strcmp(next, "4d") == 0;
      ++i;
    } else if (a == "--seconds" && next) {
      char* end = nullptr;
      seconds = std::strtod(next, &end);
      ok = end != next && !*end && seconds > 0 && seconds <= 600;
      ++i;
    } else if (a == "--png" && next) {
      dir = next;
      ++i;
    } else if (a == "--splay" && next) {
      ok = ParseInt(argv[++i], 10, 70, splay);
    } else if (a == "--quality" && next) {
      ok = ParseInt(argv[++i], 0, 4, quality);
    } else if (a == "--way" && next) {
      ok = ParseInt(argv[++i], 0, 3, way);
    } else if (a == "--seed" && next) {
      ok = ParseInt(argv[++i], 0, 1 << 30, seed);
    } else if (a == "--grid" && next) {
      ok = ParseInt(argv[++i], 16, HVolumeGrid::kMaxSide, gridSide);
    } else if (a == "--rotate" && next) {
      ok = std::sscanf(argv[++i], "%f,%f,%f", &rotation[0], &rotation[1], &rotation[2]) == 3;
    } else if (a == "--nearest") {
      nearest = true;
    } else if (a == "--view" && next) {
      ok = ParseInt(argv[++i], 0, 3, viewPort);
    } else if (a == "--pseudo" && next) {
      ok = std::sscanf(argv[++i], "%f,%f", &pseudo[0], &pseudo[1]) == 2 && pseudo[0] >= 0.0F && pseudo[0] <= 1.0F &&
           pseudo[1] >= 0.0F && pseudo[1] <= 1.0F;
      usePseudo = true;
    } else if (a == "--save-raw" && next) {
      saveRaw = argv[++i];
    } else if (a == "--load-raw" && next) {
      loadRaw = argv[++i];
    } else if (a == "--origin-sphere") {
      originAtSphere = true;
    } else if (a == "--moving") {
      moving = true;
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "volume_sim: bad argument %s\n", a.c_str());
      Usage();
      return 2;
    }
  }
  if (dir.empty()) {
    Usage();
    return 2;
  }
  if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "volume_sim: cannot make %s: %s\n", dir.c_str(), std::strerror(errno));
    return 1;
  }

  HVolumeRawData raw;
  if (!loadRaw.empty() && !ReadWholeFile(loadRaw, raw.bytes)) {
    std::fprintf(stderr, "volume_sim: cannot read %s: %s\n", loadRaw.c_str(), std::strerror(errno));
    return 1;
  }

  HOperationSystem::HStepClock clock;
  HSimVolumeProbeConfig config;
  config.seed = static_cast<uint64_t>(seed);
  // The sections are measured against the phantom's geometry: it stands
  // still unless its beat and sway are asked for.
  config.moving = moving;
  HSimVolumeProbe probe(config, clock);
  const HVolumeAcquisition& acq = probe.Config().acquisition;

  HVolumeFrameCollector collector;
  collector.SetAngleStep(config.angleStepDeg);
  IVolumeRenderInterface& vr = IVolumeRenderInterface::GetInstance();
  // The capture sets the front end; its settings make the sweep.
  ToolFrontEnd frontEnd;
  HVolumeCapture capture(frontEnd, vr, clock);
  capture.SetCaptureMode(fourD ? 1 : 0);
  capture.SetSplayAngle(splay);
  capture.SetScanQuality(quality);
  capture.SetScanRegion(0.0F, 0.0F, static_cast<float>(probe.Config().lines - 1),
                        static_cast<float>(probe.Config().samples - 1));
  capture.StartCapture();
  fourD = frontEnd.scanMode == 15;
  splay = frontEnd.splay;
  quality = frontEnd.quality;
  if (!collector.Reset(frontEnd.Roi(), fourD)) {
    std::fprintf(stderr, "volume_sim: the volume cine could not be made\n");
    return 1;
  }
  std::mutex closedLock;
  std::deque<HImgDef::VolumeInfo> closed;
  collector.SetListener([&](const HImgDef::VolumeInfo& v) {
    std::lock_guard<std::mutex> guard(closedLock);
    closed.push_back(v);
  });
  HParsePacketImp parser;
  HVolumeCollectorSink sink(collector);

  constexpr int32_t kW = 640, kH = 480;
  // The colour view stands right of the area, as large as a port.
  const HVolumeRect viewRect{kW, 0, kW + kW / 2, kH / 2};
  Canvas canvas(kW + kW / 2, kH);
  InstallVolumeSurface(&canvas);
  HVolumeRenderEngineAdapter::GetInstance().SetGridSide(gridSide);
  vr.CurrentData().Change([&](HVolumeDescription& d) {
    d.captureMode = fourD ? 1 : 0;
    d.setting1 = acq.lineKind == HVolumeAcquisition::kFan ? 1 : 0;
    d.angle = acq.lineSpacing;
    d.factor1 = acq.apexRadiusMm;
    d.factor2 = acq.sampleMm;
    d.setting6 = static_cast<float>(splay);
    d.setting8 = static_cast<int32_t>(std::lround(probe.CentreAngleDeg() * 100.0));
    d.setting9 = acq.motorRadiusMm;
  });
  if (!loadRaw.empty()) vr.SetVolumeRawData(raw);
  vr.StartVolume();
  vr.BeginUpdate();
  vr.SetMainPort(0, 0, kW, kH, {0, 0, 0, 0});
  const HVolumeRect ports[4] = {{0, 0, kW / 2, kH / 2}, {kW / 2, 0, kW, kH / 2}, {0, kH / 2, kW / 2, kH},
                                {kW / 2, kH / 2, kW, kH}};
  for (int32_t i = 0; i < 4; ++i) {
    vr.SetViewRect(i, ports[i].left, ports[i].top, ports[i].Width(), ports[i].Height());
    vr.SetViewValid(i, true);
  }
  vr.SetColourView(viewRect.left, viewRect.top, viewRect.Width(), viewRect.Height(), true);
  vr.SetArgument(&HVolumeRenderArgumentSet::ViewOption, viewPort);
  if (usePseudo) {
    // A warm map: red rises first, then green, blue last.
    std::vector<int32_t> warm(256), table;
    for (int32_t i = 0; i < 256; ++i)
      warm[static_cast<size_t>(i)] = std::min(255, i * 3 / 2) << 16 | i << 8 | (i * i / 255);
    vr.BuildPseudoColorTable(table, warm, pseudo[0], pseudo[1]);
    vr.SetArgument(&HVolumeRenderArgumentSet::RenderColourTable, table);
  }
  if (way == 0) vr.SetRayCastWay0(0, 0, 110.0F / 255.0F, 1.0F, 0.7F);
  else if (way == 1) vr.SetRayCastWay1(0, 0, 0.0F, 0.0F);
  else if (way == 2) vr.SetRayCastWay2(0, 0, 0.0F);
  else vr.SetRayCastWay3(0, 0, 0.0F);
  HVolumeScene scene;
  scene.trilinear = !nearest;
  for (int k = 0; k < 3; ++k) scene.rotationDeg[k] = rotation[k];
  vr.SetScene(scene);
  vr.EndUpdate();

  probe.Start(splay, quality, fourD);
  capture.SetVolumeFrameCount(probe.SlicesPerSweep());
  capture.SetCaptureRate(static_cast<float>(1e6 / static_cast<double>(probe.SweepPeriodUs() * (fourD ? 2 : 1))));
  const auto end = static_cast<int64_t>(seconds * 1e6);
  int32_t shown = 0;
  std::string report;
  char line[512];
  std::snprintf(line, sizeof line, "mode %s splay %d quality %d slices/sweep %d sweep_us %lld\n", fourD ? "4d" : "3d",
                splay, quality, probe.SlicesPerSweep(), static_cast<long long>(probe.SweepPeriodUs()));
  report += line;
  bool failed = false;
  while (clock.NowUs() < end && !failed) {
    clock.Advance(probe.SlicePeriodUs());
    for (auto& package : probe.TakePackages())
      parser.Parse(package.data(), static_cast<int32_t>(package.size()), 0, reinterpret_cast<intptr_t>(&sink));
    std::deque<HImgDef::VolumeInfo> now;
    {
      std::lock_guard<std::mutex> guard(closedLock);
      now.swap(closed);
    }
    for (const auto& v : now) {
      if (!fourD && shown > 0) continue;  // a static capture keeps its first volume
      // The first volume places the sections and fits the grid to the ports.
      HVolumeFrameStatus status;
      status.index = v.firstFrame;
      status.count = v.frameCount;
      vr.SetFrameStatus(status);
      vr.FlushVolume();
      const HVolumeGrid grid = HVolumeRenderEngineAdapter::GetInstance().GridCopy();
      if (grid.Empty()) {
        std::fprintf(stderr, "volume_sim: volume %d did not render\n", shown);
        failed = true;
        break;
      }
      const float fit = static_cast<float>(std::min(kW / 2, kH / 2)) /
                        static_cast<float>(std::max({grid.nx, grid.ny, grid.nz}));
      if (scene.zoom != fit || (originAtSphere && scene.origin[0] < 0)) {
        scene.zoom = fit;
        if (originAtSphere) {
          const auto& s = probe.Phantom().Sphere();
          for (int k = 0; k < 3; ++k)
            scene.origin[k] = static_cast<int32_t>(std::floor((s.centre[k] - grid.originMm[k]) / grid.spacingMm[k]));
        }
        vr.SetScene(scene);
        vr.FlushVolume();
      }
      static const char* names[5] = {"3d", "a", "b", "c", "view"};
      for (int32_t i = 0; i < 5; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/vol%03d_%s.png", shown, names[i]);
        if (!canvas.Save(dir + name, i < 4 ? ports[i] : viewRect)) {
          std::fprintf(stderr, "volume_sim: cannot write %s%s\n", dir.c_str(), name);
          failed = true;
        }
      }
      std::snprintf(line, sizeof line,
                    "volume %d first %d slices %d at_us %lld grid %d %d %d spacing %.6f origin %.6f %.6f %.6f "
                    "zoom %.6f sections %d %d %d\n",
                    shown, v.firstFrame, v.frameCount, static_cast<long long>(clock.NowUs()), grid.nx, grid.ny,
                    grid.nz, grid.spacingMm[0], grid.originMm[0], grid.originMm[1], grid.originMm[2], scene.zoom,
                    scene.origin[0] < 0 ? grid.nx / 2 : scene.origin[0],
                    scene.origin[1] < 0 ? grid.ny / 2 : scene.origin[1],
                    scene.origin[2] < 0 ? grid.nz / 2 : scene.origin[2]);
      report += line;
      std::fputs(line, stdout);
      ++shown;
    }
  }
  const auto& s = probe.Phantom().Sphere();
  std::snprintf(line, sizeof line, "sphere %.3f %.3f %.3f radius %.3f\nrefused %lld\n", s.centre[0], s.centre[1],
                s.centre[2], s.radii[0], static_cast<long long>(collector.Refused()));
  report += line;
  if (!saveRaw.empty()) {
    HVolumeRawData last;
    vr.GetVolumeRawData(last);
    if (last.bytes.empty() || !WriteWholeFile(saveRaw, last.bytes)) {
      std::fprintf(stderr, "volume_sim: cannot write the volume to %s\n", saveRaw.c_str());
      failed = true;
    }
  }
  capture.StopCapture();
  vr.StopVolume();
  InstallVolumeSurface(nullptr);
  char rate[64];
  std::snprintf(rate, sizeof rate, "capture rate %.2f\n", static_cast<double>(capture.CaptureRate()));
  frontEnd.log += rate;
  FILE* regs = std::fopen((dir + "/registers.txt").c_str(), "w");
  if (!regs || std::fputs(frontEnd.log.c_str(), regs) < 0 || std::fclose(regs) != 0) {
    std::fprintf(stderr, "volume_sim: cannot write %s/registers.txt\n", dir.c_str());
    return 1;
  }
  FILE* f = std::fopen((dir + "/volumes.txt").c_str(), "w");
  if (!f || std::fputs(report.c_str(), f) < 0 || std::fclose(f) != 0) {
    std::fprintf(stderr, "volume_sim: cannot write %s/volumes.txt\n", dir.c_str());
    return 1;
  }
  if (failed) return 1;
  std::printf("volume_sim: %d volumes written to %s\n", shown, dir.c_str());
  return shown > 0 ? 0 : 1;
}
