// imaging_sim: the imaging engine on the simulated probe, without a screen.
// It starts the imaging threads, scans in a mode for some seconds, freezes
// and stops, and checks what arrived: the engine's 2-D frames in order and
// each announced to the 2-D thread once, time-line records in stamp order,
// dropped packages counted and reported. It can dump the raw packages, and
// write the seed corpora of the imaging fuzz targets. In the wide view
// (--mode wide) the probe slides across the phantom while the frames are
// stitched; after the freeze the panorama is drawn in both views, and --out
// writes what a reader needs to check it: the frames the stitching read,
// their geometry, the panorama and view 0's 8-bit picture.
//
//   imaging_sim [--mode b|bc|m|pw|wide] [--seconds S] [--seed N] [--frame-ms F]
//               [--root DIR] [--dump] [--drop N] [--out DIR]
//   imaging_sim --write-seeds DIR
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <memory>
#include <string>
#include <vector>

#include "pal/HMonotonicClock.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HMail.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/application/UltraSys/Image/HImagingStarter.h"
#include "zivudid/application/UltraSys/Image/HImgDataSource.h"
#include "zivudid/application/UltraSys/Image/HImgFactoryImp.h"
#include "zivudid/application/UltraSys/Image/HImgPreProcImp.h"
#include "zivudid/application/UltraSys/Image/PackageProc/HPackProc.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgPostProc.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"
#include "zivudid/component/ultrasys/src/algorithm/thread/HImgThreads.h"
#include "zivudid/component/ultrasys/src/algorithm/thread/HVirtualMachine.h"
#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWideViewRender.h"
#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWidesweepReal.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HHostPath.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace fs = std::filesystem;

namespace {

struct Options {
  std::string mode = "b";
  double seconds = 5.0;
  uint64_t seed = 1;
  double frameMs = 33.3;
  std::string root;
  bool dump = false;
  int32_t drop = 0;
  std::string seeds;
  std::string out;
};

// The wide view's sweep: lines the probe slides a frame, and the pixels
// that makes in view 0's 800-pixel picture of 256 lines.
constexpr int32_t kSlideLines = 8;

int32_t ScanCode(const std::string& mode) {
  if (mode == "bc") return 8;
  if (mode == "m") return 9;
  if (mode == "pw") return 7;
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: imaging_sim [--mode b|bc|m|pw|wide] [--seconds S] [--seed N] [--frame-ms F] [--root DIR] [--dump] "
               "[--drop N] [--out DIR]\n       imaging_sim --write-seeds DIR\n");
  return 2;
}

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (a == "--dump") o.dump = true;
    else if (a == "--mode" && (v = next())) o.mode = v;
    else if (a == "--seconds" && (v = next())) o.seconds = std::atof(v);
    else if (a == "--seed" && (v = next())) o.seed = std::strtoull(v, nullptr, 10);
    else if (a == "--frame-ms" && (v = next())) o.frameMs = std::atof(v);
    else if (a == "--root" && (v = next())) o.root = v;
    else if (a == "--drop" && (v = next())) o.drop = std::atoi(v);
    else if (a == "--write-seeds" && (v = next())) o.seeds = v;
    else if (a == "--out" && (v = next())) o.out = v;
    else return false;
  }
  return ScanCode(o.mode) != 0 || o.mode == "b" || o.mode == "wide";
}

// The application thread's queue: the mails the engine sends are counted.
class MailCounter {
 public:
  MailCounter() : m_buffer(64 * sizeof(HMessage)) {
    m_queue = KernelCreateMsgQueue(m_buffer.data(), static_cast<uint32_t>(m_buffer.size()), sizeof(HMessage));
    SetAppMsgQueue(m_queue);
  }
  ~MailCounter() {
    SetAppMsgQueue(nullptr);
    KernelDeleteMsgQueue(m_queue);
  }
  int32_t Count(int32_t id) {
    HMessage m;
    uint32_t length = 0;
    while (KernelReceiveMsg(m_queue, &m, sizeof m, &length, 0) == 0) m_counts[m.mailId & 0xFFFF] += 1;
    return m_counts[id & 0xFFFF];
  }

 private:
  std::vector<uint8_t> m_buffer;
  KernelMsgQueue* m_queue;
  int32_t m_counts[65536] = {};
};

// Checks the engine's 2-D frames: consecutive cine indices with rising frame
// numbers. Answers the number of frames held.
int32_t Check2d(std::string& failure, int32_t* lastNumber) {
  HCineMemoryAccess cine(CINE_KIND_PRE_2D, 0);
  if (!cine || cine->GetFrameCount() == 0) {
    failure = "no 2-D frames in the engine's cine memory";
    return 0;
  }
  uint8_t header[32];
  int64_t last = -1;
  for (int32_t i = cine->GetFirstIndex(); i <= cine->GetLastIndex(); ++i) {
    if (!cine->ReadFrame(header, 32, i)) {
      failure = "a held frame does not read back";
      break;
    }
    auto n = static_cast<int32_t>(GetLE32(header));
    if (n <= last) {
      failure = "frame numbers do not rise at index " + std::to_string(i);
      break;
    }
    last = n;
  }
  *lastNumber = static_cast<int32_t>(last);
  return cine->GetFrameCount();
}

int32_t CheckM(std::string& failure) {
  HCineMemoryAccess cine(CINE_KIND_M, 0);
  if (!cine || cine->GetFrameCount() == 0) {
    failure = "no M lines reached the time-line thread";
    return 0;
  }
  uint8_t line[544];
  uint32_t last = 0;
  for (int32_t i = cine->GetFirstIndex(); i <= cine->GetLastIndex(); ++i) {
    cine->ReadFrame(line, sizeof line, i);
    uint32_t n = GetLE32(line);
    if (i > cine->GetFirstIndex() && n < last) failure = "M lines out of stamp order at " + std::to_string(i);
    last = n;
  }
  return cine->GetFrameCount();
}

void WriteFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Seeds of the packages target: packages of each mode as the frame source
// builds them from the simulated probe's data (first byte: the mode flags the
// target sets), and of the cine-file target: small cine files with their
// section header.
int WriteSeeds(const std::string& dir) {
  HSimPhantom phantom(7);
  auto package = [](uint8_t mode, const std::vector<uint8_t>& payload, uint32_t number, uint8_t frames) {
    std::vector<uint8_t> p(PACKAGE_HEADER_BYTES + payload.size());
    HPackageHeader h;
    h.number = number;
    h.mode = mode;
    h.payloadWords = static_cast<uint32_t>(payload.size() / 4);
    h.blockLength = h.payloadWords / (frames ? frames : 1);
    h.frames = frames;
    h.counter = 0x00050012;
    h.Encode(p.data());
    std::copy(payload.begin(), payload.end(), p.begin() + PACKAGE_HEADER_BYTES);
    return p;
  };
  auto seed = [&](const char* name, uint8_t flags, const std::vector<uint8_t>& pkg) {
    std::vector<uint8_t> bytes{flags};
    bytes.insert(bytes.end(), pkg.begin(), pkg.end());
    WriteFile(fs::path(dir) / "imaging_packages" / name, bytes);
  };
  // Small frames keep the corpus small: 8 lines of B and of colour.
  std::vector<uint8_t> b(HSimPhantom::kLines * HSimPhantom::kLineBytes);
  phantom.MakeBFrame(b.data(), 1);
  b.resize(8 * 512);
  seed("b", 0x01, package(1, b, 1, 1));
  seed("c", 0x03, package(2, b, 1, 1));
  std::vector<uint8_t> m(2 * 520);
  for (int32_t i = 0; i < 2; ++i) phantom.MakeMLine(m.data() + i * 520 + 8, i, static_cast<uint64_t>(i));
  seed("m", 0x04, package(4, m, 3, 1));
  std::vector<uint8_t> iq(16 * 8), pw(16 * 16);
  phantom.MakePwSamples(iq.data(), 0, 16);
  for (int32_t i = 0; i < 16; ++i) std::copy(iq.begin() + i * 8, iq.begin() + i * 8 + 8, pw.begin() + i * 16 + 8);
  seed("pw", 0x10, package(16, pw, 4, 1));
  std::vector<uint8_t> ecg(48 * 16);
  std::vector<uint16_t> table = HSimPhantom::MakeEcgTable();
  for (int32_t i = 0; i < 48; ++i) PutLE32(&ecg[static_cast<size_t>(i) * 16 + 12], table[static_cast<size_t>(i)] >> 5);
  seed("ecg", 0x40, package(64, ecg, 5, 48));
  std::vector<uint8_t> volume(2 * 64);
  seed("volume", 0x80, package(128, volume, 6, 2));
  // A cine file: 64 bytes of padding, two frames of 40 bytes, their page
  // table; the section header comes first in the seed.
  std::vector<uint8_t> file(64 + 80, 0x11);
  for (int32_t i = 0; i < 2; ++i) {
    HImgDef::PageInfo page;
    page.frameNo = i;
    page.size = 40;
    page.offset = 40 * i;
    uint8_t rec[32];
    page.Encode(rec);
    file.insert(file.end(), rec, rec + 32);
  }
  HRealCineFileHeader h;
  h.frameCount = 2;
  h.totalBytes = 80;
  h.dataOffset = 64;
  h.pageTableOffset = 144;
  h.volumeTableOffset = 208;
  h.frameSize = 40;
  std::vector<uint8_t> cineSeed(CINE_HEADER_BYTES);
  h.Encode(cineSeed.data());
  cineSeed.insert(cineSeed.end(), file.begin(), file.end());
  WriteFile(fs::path(dir) / "imaging_cine_file" / "two_frames", cineSeed);
  std::printf("imaging_sim: seeds written to %s\n", dir.c_str());
  return 0;
}

// The views go into a screen-sized frame, as in the program.
class ScreenOutput : public AuxImaging::HWideViewOutput {
 public:
  void Show(const uint32_t* pixels, int32_t left, int32_t top, int32_t right, int32_t bottom,
            int32_t rowLength) override {
    ++shown;
    for (int32_t y = std::max(top, 0); y < std::min(bottom, kHeight); ++y)
      for (int32_t x = std::max(left, 0); x < std::min(right, kWidth); ++x)
        frame[static_cast<size_t>(y) * kWidth + x] = pixels[static_cast<size_t>(y - top) * rowLength + (x - left)];
  }
  static constexpr int32_t kWidth = 1368, kHeight = 768;
  std::vector<uint32_t> frame = std::vector<uint32_t>(static_cast<size_t>(kWidth) * kHeight, 0);
  int32_t shown = 0;
};

// The application's factory but for the wide view's converter: the
// engine's own, which lays the lines side by side as the numpy model does.
// Here no imaging root gives the B image its scan conversion, which the
// application's converter draws the frames through.
class EngineWideCaptureFactory : public HImgFactory {
 public:
  explicit EngineWideCaptureFactory(HImgFactory& app) : m_app(app) {}
  void Init() override { m_app.Init(); }
  HTImgPreprocAlgm* CreatePwPreproc() override { return m_app.CreatePwPreproc(); }
  HTImgPreprocAlgm* CreateCwPreproc() override { return m_app.CreateCwPreproc(); }
  HTImgPreprocAlgm* CreateEcgPreproc() override { return m_app.CreateEcgPreproc(); }
  HImgPreProc* CreatePreProc() override { return m_app.CreatePreProc(); }
  HTImgPostprocAlgm* CreatePwPostproc() override { return m_app.CreatePwPostproc(); }
  HTImgPostprocAlgm* CreateCwPostproc() override { return m_app.CreateCwPostproc(); }
  HTImgPostprocAlgm* CreateEcgPostproc() override { return m_app.CreateEcgPostproc(); }
  HTImgAlgm* CreateMAlgm() override { return m_app.CreateMAlgm(); }
  HTImgAlgm* CreateAmAlgm() override { return m_app.CreateAmAlgm(); }
  HImgPostProcAlgmBC* CreatePostProcBc(bool cine) override { return m_app.CreatePostProcBc(cine); }
  HFileInterface* CreateFileInterface(int32_t a, int32_t b) override { return m_app.CreateFileInterface(a, b); }
  AuxImaging::HWidesweepReal* CreateWideReal(int32_t kind) override { return m_app.CreateWideReal(kind); }

 private:
  HImgFactory& m_app;
};

// The wide view's geometry: the B scan's lines of 512 bytes, the shown
// samples, the capture region, and the step the sweep makes.
void PrepareWideView(AuxImaging::HAuxImagePara& p) {
  p.ResetAll();
  const int32_t lines = HFeImgParam::GetInstance().m_Bc.BLineCount;
  p.SetLineRange(0, lines - 1, 512);
  p.SetRoi(6, 0, 546, 799);
  p.m_SweepStepPx = kSlideLines * p.View(0).width / lines;
  p.m_NavEnabled = true;
  p.SetViewOn(true, 0);
  // A straight grey ramp for the colour table (every second entry is taken).
  uint32_t map[256];
  for (uint32_t i = 0; i < 256; ++i) map[i] = i * 0x010101U;
  p.SetBlackMap(map, 256);
}

bool WriteBytes(const fs::path& file, const void* data, size_t n) {
  std::ofstream f(file, std::ios::binary);
  f.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
  return static_cast<bool>(f);
}

// What a reader checks the panorama against: the frames held (each the
// converter's lines), the geometry, the panorama and view 0.
bool WriteWideOutput(const std::string& dir, const AuxImaging::HAuxImagePara& p, const HImgPostProcWv& stage,
                     const ScreenOutput& screen, std::string& failure) {
  fs::create_directories(dir);
  std::vector<uint8_t> frames;
  int32_t first = 0, count = 0;
  const size_t lineBytes = static_cast<size_t>(p.m_LineCount) * p.m_DotPerLine;
  {
    HCineMemoryAccess cine(CINE_KIND_PRE_2D, HBaseImgParam::GetInstance()->GetCurBcSn());
    if (!cine) return false;
    first = cine->GetFirstIndex();
    count = cine->GetFrameCount();
    std::vector<uint8_t> frame(32 + lineBytes);
    for (int32_t i = 0; i < count; ++i) {
      if (!cine->ReadFrame(frame.data(), std::min<int32_t>(static_cast<int32_t>(frame.size()), cine->GetFrameSize()),
                           first + i))
        return false;
      frames.insert(frames.end(), frame.begin() + 32, frame.end());
    }
  }
  const AuxImaging::HWidesweepReal* real = stage.Stitcher();
  if (!real || real->FramesStitched() != count) {
    failure = "stitched " + std::to_string(real ? real->FramesStitched() : 0) + " frames of " + std::to_string(count);
    return false;
  }
  // The run is over: the panorama is the one the parameters hold.
  int32_t width = 0, height = 0;
  const uint8_t* panorama = p.GetImage(width, height);
  if (!panorama) {
    failure = "no panorama";
    return false;
  }
  const AuxImaging::HAuxViewPara& v0 = p.View(0);
  std::ofstream g(fs::path(dir) / "geometry.txt");
  g << "lines " << p.m_LineCount << "\ndots " << p.m_DotPerLine << "\nsamples 480\nview_width " << v0.width
    << "\nview_height " << v0.height << "\nroi " << p.m_RoiLeft << " " << p.m_RoiTop << " " << p.m_RoiRight << " "
    << p.m_RoiBottom << "\nstep " << p.m_SweepStepPx << "\nframes " << count << "\nwidth " << width
    << "\nheight " << height << "\nzoom " << std::setprecision(9) << static_cast<double>(v0.zoom) << "\nplace " << p.m_PlaceX[0] << " "
    << p.m_PlaceY[0] << "\nplaces";
  for (int32_t at : real->Placements()) g << " " << at;
  g << "\n";
  g.close();
  const std::vector<uint8_t>& view8 = stage.Renderer()->View8(0);
  return WriteBytes(fs::path(dir) / "frames.bin", frames.data(), frames.size()) &&
         WriteBytes(fs::path(dir) / "panorama.bin", panorama, static_cast<size_t>(width) * static_cast<size_t>(height)) &&
         WriteBytes(fs::path(dir) / "view0.bin", view8.data(), view8.size()) &&
         WriteBytes(fs::path(dir) / "screen.bin", screen.frame.data(), screen.frame.size() * 4);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) return Usage();
  if (!o.seeds.empty()) return WriteSeeds(o.seeds);

  // A drive tree of its own: the dump goes to E:\dump of it.
  bool ownRoot = o.root.empty();
  if (ownRoot) {
    std::string templ = (fs::temp_directory_path() / "imaging-sim-XXXXXX").string();
    if (!mkdtemp(templ.data())) return 1;
    o.root = templ;
  }
  HHostPath::SetRoot(o.root);
  fs::create_directories(fs::path(o.root) / "C" / "Corbanite" / "app" / "exe");
  fs::create_directories(fs::path(o.root) / "E" / "dump");
  std::ofstream(fs::path(o.root) / "C" / "Corbanite" / "app" / "exe" / "envconfig.ini")
      << "[CONFIG]\nPresetTempDir=E:\\dump\\\nRealWidesweep=halsweep\n";
  HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
  HEnvironmentConfig::Instance().Load();
  MailCounter mails;

  // The frame counter wraps at four fifths of the run.
  const auto wrapAt = static_cast<uint32_t>(o.seconds * 1000 * 0.8 * 2);
  HImgDataSource::SetDefaultCounterOrigin(0x2000000u - wrapAt);
  HSimProbeConfig config;
  config.seed = o.seed;
  config.bFramePeriodUs = static_cast<int32_t>(o.frameMs * 1000);
  const bool wide = o.mode == "wide";
  if (wide) {
    // Far enough for the whole run and some frames more.
    config.slideLinesPerFrame = kSlideLines;
    config.slideSpan = std::min(4096, kSlideLines * (static_cast<int32_t>(o.seconds * 1000 / o.frameMs) + 16));
  }
  HSimProbe probe(config, HOperationSystem::GetMonotonicClock());
  HImagingStarter& starter = HImagingStarter::Instance();
  if (!starter.Start(&probe)) {
    std::fprintf(stderr, "imaging_sim: the imaging threads did not start\n");
    return 1;
  }
  // No imaging root here: the opened probe's front end is set up directly.
  starter.StartFrontEnd(starter.OpenedProbeId());
  starter.SetScanMode(ScanCode(o.mode));
  ScreenOutput screen;
  AuxImaging::HAuxImagePara& wideView = AuxImaging::HAuxImagePara::Instance();
  std::unique_ptr<EngineWideCaptureFactory> wideFactory;
  if (wide && starter.Factory()) {
    wideFactory = std::make_unique<EngineWideCaptureFactory>(*starter.Factory());
    HImgFactory::Install(wideFactory.get());
  }
  if (wide) {
    PrepareWideView(wideView);
    HImgPostProcWv::SetOutput(&screen);
    HRealImgCmd::GetInstance().SelectWvPostProc();
  }
  const int64_t releases = SImgThreadSemReleases();
  const int64_t stored = HBcPreProcessor::FramesStoredTotal();
  if (o.dump) HRealImgCmd::GetInstance().SetGatherRead(1);
  starter.Unfreeze();
  HOperationSystem::HMonotonicClock& clock = HOperationSystem::GetMonotonicClock();
  const auto runMs = static_cast<int32_t>(o.seconds * 1000);
  clock.SleepMs(o.drop > 0 ? runMs / 2 : runMs);
  if (o.drop > 0) {
    probe.InjectDroppedPackages(o.drop);
    clock.SleepMs(runMs - runMs / 2);
  }
  if (o.dump) HRealImgCmd::GetInstance().SetGatherRead(0);
  auto countedLost = [&starter]() -> int64_t {
    if (HImgFactoryImp* f = starter.Factory())
      if (HImgPreProcImp* pre = f->LastPreProc())
        if (HDPackProc* d = pre->Parser().Zivudid()) return d->Lost().LostTotal();
    return 0;
  };
  int64_t lostCounted = countedLost();
  // The gap is seen only when the next package arrives: on a loaded machine
  // that can take longer than the run, so wait for it (bounded) rather than
  // report a loss that was merely late.
  for (int32_t waited = 0; o.drop > 0 && (lostCounted < 1 || mails.Count(2336) < 1) && waited < 30000; waited += 50) {
    clock.SleepMs(50);
    lostCounted = countedLost();
  }
  const auto freezeStart = std::chrono::steady_clock::now();
  starter.Freeze();

  std::string failure;
  const int64_t frames = HBcPreProcessor::FramesStoredTotal() - stored;
  const int64_t released = SImgThreadSemReleases() - releases;
  int32_t lastNumber = 0;
  int32_t held = 0, mLines = 0;
  HRecordingPreproc::Journal pw = HRecordingPreproc::Read(4);
  if (o.mode == "b" || o.mode == "bc" || wide) {
    held = Check2d(failure, &lastNumber);
    if (frames == 0) failure = "no frames";
    if (released != frames) failure = "SImgThreadSem released " + std::to_string(released) + " times for " +
                                      std::to_string(frames) + " frames";
  }
  if (o.mode == "m") mLines = CheckM(failure);
  if (o.mode == "pw") {
    if (pw.taken == 0) failure = "no PW records";
    if (pw.outOfOrder != 0) failure = "PW records out of stamp order";
  }
  int32_t panoramaWidth = 0;
  if (wide) {
    HSImgApp* app = HVirtualMachine::GetInstance().ProcThread();
    HSImgThread* t = app ? app->Thread() : nullptr;
    HImgPostProcWv* stage = t ? t->WideView() : nullptr;
    if (!stage || !stage->Stitcher() || stage->Stitcher()->FramesStitched() < 2)
      failure = "the wide view stitched fewer than two frames";
    else if (screen.shown == 0)
      failure = "the wide view drew nothing";
    else if (!o.out.empty() && !WriteWideOutput(o.out, wideView, *stage, screen, failure) && failure.empty())
      failure = "the wide view's output could not be written";
    int32_t height = 0;
    if (!wideView.GetImage(panoramaWidth, height)) panoramaWidth = 0;
  }
  const int32_t lostMails = mails.Count(2336);
  if (o.drop > 0 && (lostMails < 1 || lostCounted < 1)) failure = "a dropped package was not counted and reported";
  // The application's factory again, so that the stop releases it.
  if (wideFactory) HImgFactory::Install(starter.Factory());
  starter.Stop();
  HImgPostProcWv::SetOutput(nullptr);
  const auto stopMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                            freezeStart).count();
  std::printf("imaging_sim: mode %s, %.1f s: frames %lld (held %d, last number %d), M lines %d, PW records %lld, "
              "lost %lld (mails %d); freeze and stop took %lld ms\n",
              o.mode.c_str(), o.seconds, static_cast<long long>(frames), held, lastNumber, mLines,
              static_cast<long long>(pw.taken), static_cast<long long>(lostCounted), lostMails,
              static_cast<long long>(stopMs));
  if (wide) std::printf("imaging_sim: wide view %d pixels wide\n", panoramaWidth);
  if (o.dump) std::printf("imaging_sim: packages dumped to %s\n", (fs::path(o.root) / "E" / "dump").c_str());
  if (ownRoot && !o.dump) fs::remove_all(o.root);
  if (!failure.empty()) {
    std::fprintf(stderr, "imaging_sim: FAILED: %s\n", failure.c_str());
    return 1;
  }
  std::printf("imaging_sim: ok\n");
  return 0;
}
