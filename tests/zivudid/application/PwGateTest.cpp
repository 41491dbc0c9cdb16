// The PW gate in the whole running program on the simulated probe: the
// trackball moves the gate over the B picture, the front end takes it, and
// the spectrum on the screen comes from where it is: the phantom's vessel
// (its lumen some 2 to 3 cm deep where it crosses the convex probe's centre
// line) gives a bright pulsatile spectrum and the loudspeaker its shift,
// the still tissue below it only noise. The Optimize key measures the
// vessel's spectrum and sets the PW scale and base line from it, and the
// spectrum follows both. On the phased probe in CW+B the trackball moves
// the CW gate: the front end focuses there and the probe receives the
// gate's time; CW's wider scale shows the -3 m/s level that the mitral
// regurgitation dP/dt measures to.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "AppFixture.h"
#include "DialogStepDriver.h"
#include "MeasureSteps.h"
#include "support/RunProgram.h"
#include "zivudid/application/Gui/HMeasRulerView.h"
#include "zivudid/application/Gui/HParamLayer.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscParamFacade.h"
#include "zivudid/application/report/HCurExamReport.h"
#include "zivudid/component/measure/calipers/HMeasInputDialogs.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/runtime/HMeasMenuInputController.h"
#include "zivudid/component/measure/runtime/HMeasMenus.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "UltraSys/ImagingTreeSupport.h"
#include "support/FindBArea.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/HTouchMeasButtons.h"
#include "zivudid/component/measure/results/HAssignedResultWindow.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/runtime/HAutoCalcController.h"
#include "zivudid/component/measure/runtime/HMeasManager.h"
#include "zivudid/component/measure/HMeasLayer.h"
#include "zivudid/component/measure/HPWAutoCalcEngine.h"
#include "zivudid/application/UltraSys/FeCalc/HAutoZivudidScale.h"
#include "src/kernel/HInputMails.h"
#include "src/kernel/KernelGlue.h"
#include "src/kernel/HResManager.h"
#include "support/ImageArea.h"
#include "GrayCurveSteps.h"
#include "MeasImgFacadeRecorder.h"
#include "zivudid/component/imaging/views/HMenuFunctionItems.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/HScanTimingState.h"
#include "zivudid/application/UltraSys/Para/HTimeLineScanPara.h"
#include "zivudid/application/Gui/TouchScreen/HImgParamTouchPanel.h"
#include "zivudid/application/Gui/TouchScreen/HTouchManager.h"
#include "zivudid/application/HProjectOptionStore.h"
#include "src/kernel/HProjectOption.h"
#include "zivudid/component/imaging/marks/HImgZoomCtrl.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/imaging/views/HImageLayer.h"
#include "zivudid/component/imaging/views/HMarkLines.h"
#include "zivudid/component/imaging/views/HTimeLineViews.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/application/UltraSys/Para/HTimeLineScanPara.h"
#include "zivudid/application/UltraSys/Para/HZivudidDspPara.h"
#include "zivudid/application/UltraSys/Para/HDepth.h"
#include "zivudid/application/UltraSys/SysCtrl/HZivudidProcTable.h"
#include "zivudid/component/imaging/marks/HCDDispRange.h"
#include "zivudid/component/imaging/dispmode/HRulerParamQuery.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/imaging/dispmode/HCoordiConvert.h"
#include "zivudid/component/imaging/dispmode/HScanGeometryFill.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/image/HMarkValues.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/simulator/HPresenter.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"
#include "zivudid/peripheral/usb/simprobe/HSimPhantom.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"
#include "zivudid/application/UltraSys/Image/Algm/HSpectrumFft.h"
#include "pal/HMonotonicClock.h"
#include "zivudid/component/ultrasys/src/algorithm/sound/HDirectSound.h"

namespace {

// The sound device's output as a loudspeaker would take it, by the clock:
// the samples it played since the last Clear, as left and right.
class SoundTap : public HSoundSink {
 public:
  const char* Name() const override { return "tap"; }
  int32_t Open(HDirectSound& device, uint32_t frequency) override {
    std::lock_guard<std::mutex> g(m_lock);
    m_device = &device;
    m_rate = frequency;
    return 0;
  }
  void Close() override {
    std::lock_guard<std::mutex> g(m_lock);
    m_device = nullptr;
  }
  void SetFrequency(uint32_t hertz) override {
    std::lock_guard<std::mutex> g(m_lock);
    m_rate = hertz;
    Restart();
    m_played.clear();
  }
  void SetRunning(bool on) override {
    std::lock_guard<std::mutex> g(m_lock);
    m_running = on;
    Restart();
  }
  void Advance() override {
    std::lock_guard<std::mutex> g(m_lock);
    ++m_calls;
    if (!m_device || !m_running) return;
    const int64_t due = (Now() - m_startUs) * m_rate / 1000000 - m_frames;
    if (due <= 0) return;
    m_frames += due;
    std::vector<uint8_t> bytes(static_cast<size_t>(std::min<int64_t>(due, m_rate)) * HDirectSound::kFrameBytes);
    m_device->Render(bytes.data(), static_cast<uint32_t>(bytes.size()));
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
      m_played.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
  }
  void Clear() {
    std::lock_guard<std::mutex> g(m_lock);
    m_played.clear();
  }
  // How often the device has been asked where it plays.
  int64_t Calls() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_calls;
  }
  std::vector<int16_t> Played(uint32_t* rate) {
    std::lock_guard<std::mutex> g(m_lock);
    *rate = m_rate;
    return m_played;
  }

 private:
  static int64_t Now() { return HOperationSystem::GetMonotonicClock().NowUs(); }
  void Restart() {
    m_startUs = Now();
    m_frames = 0;
  }
  std::mutex m_lock;
  HDirectSound* m_device = nullptr;
  uint32_t m_rate = 0;
  bool m_running = false;
  int64_t m_startUs = 0, m_frames = 0, m_calls = 0;
  std::vector<int16_t> m_played;
};

// The power of stereo sound (left + j right) at Doppler shifts of more
// than 150 Hz either way, above the wall's slow clutter, window by window:
// one 256-point transform each.
std::vector<double> ShiftPowerByWindow(const std::vector<int16_t>& stereo, uint32_t rate) {
  HSpectrumFft fft;
  constexpr int32_t n = HSpectrumFft::kPoints;
  std::vector<double> windows;
  for (size_t at = 0; at + 2 * n <= stereo.size(); at += 2 * n) {
    for (int32_t i = 0; i < n; ++i)
      fft.Input()[i] = {static_cast<double>(stereo[at + 2 * i]), static_cast<double>(stereo[at + 2 * i + 1])};
    fft.Run();
    double power = 0;
    for (int32_t k = 0; k < n; ++k) {
      const double hz = static_cast<double>(k < n / 2 ? k : n - k) * rate / n;
      if (hz > 150) power += std::norm(fft.Output()[k]);
    }
    windows.push_back(power);
  }
  return windows;
}

// The same over the whole recording.
double ShiftPowerAbove150Hz(const std::vector<int16_t>& stereo, uint32_t rate) {
  const std::vector<double> windows = ShiftPowerByWindow(stereo, rate);
  double power = 0;
  for (const double w : windows) power += w;
  return power;
}

// The beat of a sound's loudness: the lag between 0.4 and 1.2 s (one beat
// of the phantom's heart, not two) at which its shift power, window by
// window, is most like itself, and how alike (the correlation, 1 for a
// strict repetition, about 0 for steady noise); and its swing, how much
// louder the loudest tenth of the windows is than the faintest tenth.
struct Beat {
  double periodMs = 0, likeness = 0, swing = 0;
};
Beat BeatOf(const std::vector<int16_t>& stereo, uint32_t rate) {
  const std::vector<double> power = ShiftPowerByWindow(stereo, rate);
  const double windowMs = 1000.0 * HSpectrumFft::kPoints / rate;
  double mean = 0;
  for (const double p : power) mean += p;
  mean /= std::max<size_t>(1, power.size());
  const auto lag = [&](size_t l) {
    double together = 0, alone = 0;
    for (size_t i = 0; i < power.size(); ++i) {
      alone += (power[i] - mean) * (power[i] - mean);
      if (i + l < power.size()) together += (power[i] - mean) * (power[i + l] - mean);
    }
    return alone > 0 ? together / alone * static_cast<double>(power.size()) / static_cast<double>(power.size() - l) : 0.0;
  };
  Beat best;
  best.likeness = -1;
  for (auto l = static_cast<size_t>(400 / windowMs); l <= static_cast<size_t>(1200 / windowMs) && l < power.size();
       ++l)
    if (const double r = lag(l); r > best.likeness) best = {static_cast<double>(l) * windowMs, r};
  std::vector<double> sorted = power;
  std::sort(sorted.begin(), sorted.end());
  if (!sorted.empty()) {
    const double faint = sorted[sorted.size() / 10], loud = sorted[sorted.size() * 9 / 10];
    best.swing = faint > 0 ? loud / faint : 0.0;
  }
  return best;
}

// The root mean square of a sound's samples, in full scales.
double LevelOf(const std::vector<int16_t>& stereo) {
  double sum = 0;
  for (const int16_t s : stereo) sum += static_cast<double>(s) * s;
  return stereo.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(stereo.size())) / 32768.0;
}

// What SDL's audio device plays, as the file SDL's disk driver writes it
// (16-bit stereo at the device's rate, by the clock): the sound a listener
// of the program's own loudspeaker would hear, headless. Opening the device
// at a new rate starts the file again.
class SdlDiskSound {
 public:
  explicit SdlDiskSound(std::string path) : m_path(std::move(path)) {}
  // The sound from now on is what Since answers.
  void Mark() {
    m_mark = Size();
    m_rate = HDirectSound::GetInstance().GetFrequency();
  }
  // True once seconds of sound have been played since the mark (or since
  // the device last started again, when that came after it).
  bool Holds(double seconds) {
    const uint32_t rate = HDirectSound::GetInstance().GetFrequency();
    if (Size() < m_mark || rate != m_rate) {
      m_mark = 0;
      m_rate = rate;
    }
    return Size() >= m_mark + Bytes(seconds);
  }
  // The seconds of sound that came after the first `after` seconds since
  // the mark.
  std::vector<int16_t> Since(double seconds, uint32_t* rate, double after = 0) const {
    *rate = m_rate;
    std::vector<int16_t> samples(Bytes(seconds) / 2);
    std::FILE* f = std::fopen(m_path.c_str(), "rb");
    if (!f) return {};
    std::vector<uint8_t> bytes(Bytes(seconds));
    const bool read = std::fseek(f, static_cast<long>(m_mark + Bytes(after)), SEEK_SET) == 0 &&
                      std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    std::fclose(f);
    if (!read) return {};
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return samples;
  }

 private:
  size_t Size() const {
    std::FILE* f = std::fopen(m_path.c_str(), "rb");
    if (!f) return 0;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    return size > 0 ? static_cast<size_t>(size) : 0;
  }
  size_t Bytes(double seconds) const {
    return static_cast<size_t>(seconds * m_rate) * HDirectSound::kFrameBytes;
  }
  std::string m_path;
  size_t m_mark = 0;
  uint32_t m_rate = 0;
};

class PwGate : public AppFixture {
 protected:
  // The spectrum goes to the screen's main layer, which needs a display.
  explicit PwGate(void (*prepare)(const TempRoot& root) = WithProbeData) : AppFixture(prepare) {
    started = StartDisplay(&presenter);
  }
  ~PwGate() override {
    app->ReleaseUiSources();
    if (started) StopDisplay();
  }
  void SetUp() override { ASSERT_TRUE(started); }
  static const HCDDispRange* Range() {
    return dynamic_cast<const HCDDispRange*>(FindObjectById(HCDDispRange::kObjectId));
  }
  // A trackball step of dy (and dx) pixels as the panel hands it to the
  // pointer manager, which moves the gate at once; one pass of the loop
  // draws it.
  void Trackball(int16_t dy, int16_t dx = 0) { AppFixture::Trackball(dx, dy); }
  // The trackball's [Set] button, pressed and let go.
  void Set() {
    HObject sender;
    sender.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_LEFT_BUTTON, 0, 0);
    sender.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_LEFT_BUTTON + 1, 0, 0);
    app->RunPass();
  }
  // Trackball steps until the gate's centre is within half a millimetre of
  // depth (cm): steps of ten pixels (the pointer speeds larger ones up),
  // then single pixels. Then the trackball rests until the probe has taken
  // the gate (it holds the gate back while the user moves it).
  void MoveGateTo(float depth) {
    for (int16_t step : {10, 1})
      for (int32_t i = 0; i < 200 && std::fabs(Range()->GetGateDepth() - depth) > 0.05f; ++i) {
        const float before = Range()->GetGateDepth();
        const int16_t dy = depth > before ? step : static_cast<int16_t>(-step);
        Trackball(dy);
        // Past the depth by more than half a step: the finer steps go back.
        if ((Range()->GetGateDepth() - depth) * (before - depth) < 0 && step > 1) break;
      }
    EXPECT_TRUE(Eventually([] { return Range()->GetAdjustState() == HCDDispRange::kIdle; }))
        << "the moved gate never reaches the probe";
  }
  struct Point {
    double x = -1, y = -1;
  };
  // The mean point on the screen of one of the PW line's layers (the line,
  // the gate's top bar); -1, -1 while it is not drawn.
  static Point Drawn(int32_t which) {
    HObject* layer = FindObjectById(IMAGE_LAYER_ID);
    HBImageArea* area = layer ? FindBArea(layer) : nullptr;
    const HMarkLine* line = area && area->GetMarkLines() ? area->GetMarkLines()->GetLine() : nullptr;
    const HSinglePtn* p = line ? line->GetLayers()[static_cast<size_t>(which)] : nullptr;
    if (!p || p->GetPointCount() == 0) return {};
    Point m{0, 0};
    for (int32_t i = 0; i < p->GetPointCount(); ++i) {
      m.x += p->GetPoint(i).x;
      m.y += p->GetPoint(i).y;
    }
    return {m.x / p->GetPointCount(), m.y / p->GetPointCount()};
  }
  // PW running beside the B picture (Update handed it the scan), the gate
  // drawn over the picture.
  void RunPwBesideTheBPicture() {
    PwKeysToPwB();
    ASSERT_EQ(Mode(), 0x4008);
    Key(SDLK_F6);
    ASSERT_EQ(Mode(), 0x4004);
    ASSERT_NE(Range(), nullptr);
    ASSERT_TRUE(Eventually([] { return Drawn(HDMarkLine::GATE_TOP).x >= 0; })) << "no gate drawn";
  }
  // The scan geometry of the B picture the B transmitter shows; false
  // without one.
  static bool BGeometry(HScanGeometry& g) {
    HObject asker;
    const auto* b = dynamic_cast<const HBCImgQueryProxy*>(reinterpret_cast<const HImgQueryProxy*>(
        asker.SendMail(B_TRANSMITTER_ID, IMG_MAIL_QUERY_PROXY, IMG_PROXY_BC, 0)));
    if (!b) return false;
    FillScanGeometry(b, &g);
    return true;
  }
  // The depth of a pixel of the B picture, as the picture's converter
  // draws the scan; 0 without a B picture.
  static double BPixelMm() {
    HScanGeometry g;
    return BGeometry(g) ? HCoordiConvert(&g).PixelsToDistance(1.0) : 0.0;
  }
  static int32_t PwLines() {
    HCineMemoryAccess cine(CINE_KIND_PW, 0);
    return cine && cine->GetFrameCount() > 0 ? cine->GetLastWritten() + 1 : 0;
  }
  // The spectrum strip's pixels (their mean of red, green and blue, row by
  // row), once the strip has filled with lines taken since the call.
  struct Strip {
    int32_t width = 0, height = 0;
    std::vector<double> grey;
    double at(int32_t x, int32_t y) const { return grey[static_cast<size_t>(y) * width + x]; }
  };
  Strip FreshStrip() {
    const int32_t sn = HBaseImgParam::GetPwSn(0);
    const HImgRect r = HBaseImgParam::GetPwRect(sn);
    const int32_t lines = PwLines();
    EXPECT_TRUE(Eventually([&] { return PwLines() > lines + (r.right - r.left) + 20; })) << "no spectral lines come";
    const std::vector<uint32_t> layer = ScreenArea::Layer();
    const int32_t screen = GetDisplayDevice(0)->GetWidth();
    Strip s{std::max(0, r.right - r.left), std::max(0, r.bottom - r.top), {}};
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x) {
        const uint32_t p = layer[static_cast<size_t>(y) * screen + x];
        s.grey.push_back(((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3);
      }
    return s;
  }
  // The share of the strip's pixels brighter than a dim grey, the gate
  // where it is.
  float BrightShare() {
    const Strip s = FreshStrip();
    const auto bright = std::count_if(s.grey.begin(), s.grey.end(), [](double g) { return g > 60; });
    return s.grey.empty() ? 0.0f : static_cast<float>(bright) / static_cast<float>(s.grey.size());
  }
  // How much the spectrum's noise changes from one column to the next (mean
  // grey step) and its mean grey, in the top quarter of the strip: the
  // highest velocities of the scale, which the vessel's flow at the widest
  // scale does not reach.
  struct Noise {
    double change = 0, grey = 0;
  };
  static Noise NoiseOf(const Strip& s) {
    double steps = 0, sum = 0;
    int64_t n = 0;
    for (int32_t y = 0; y < s.height / 4; ++y)
      for (int32_t x = 0; x + 1 < s.width; ++x, ++n) {
        steps += std::abs(s.at(x + 1, y) - s.at(x, y));
        sum += s.at(x, y);
      }
    if (n == 0) return {};
    return {steps / static_cast<double>(n), sum / static_cast<double>(n)};
  }
  // The deepest picture, beside it the PW cursor: its depth (cm, 0 when
  // none can be read).
  float DeepestPictureBesideTheCursor() {
    HObject asker;
    asker.SendMail(HDepth::kObjectId, HDepth::kMailId, ParaOp::kSet,
                   asker.SendMail(HDepth::kObjectId, HDepth::kMailId, ParaOp::kMaximum, 0));
    Pump();
    PwKeysToPwB();
    const auto* depth = dynamic_cast<const HDepth*>(FindObjectById(HDepth::kObjectId));
    return depth ? depth->CurrentDepth() : 0.0f;
  }
  // PW alone on the deepest picture, the gate first moved to gateCm beside
  // the B picture; the picture's depth.
  float PwAloneWithTheGateAt(float gateCm) {
    const float deepest = DeepestPictureBesideTheCursor();
    EXPECT_EQ(Mode(), 0x4008);
    MoveGateTo(gateCm);
    Key(SDLK_F6);
    EXPECT_EQ(Mode(), 0x4004);
    return deepest;
  }
  // The spectrum's PRF (Hz) and its velocity axis's span, as the picture
  // has them, and how often the probe fires.
  struct Shown {
    int32_t prf;
    float span;
    double pulseUs;
  };
  static Shown ShownNow(const HPwImg& pw, HSimProbe& probe) {
    const HDopDispParaRec& d = pw.GetDispParaRec();
    return Shown{pw.GetParaRec().prf, d.velocity[1] - d.velocity[0], probe.Timing().PulsePeriodUs()};
  }
  // The passes until the probe fires at the PRF the front end sets and the
  // spectrum has it.
  void ExpectRunningAtTheFrontEndsPrf(const HPwImg& pw, HSimProbe& probe) {
    const float prf = GetFeParaInfo().D_Prf;
    EXPECT_TRUE(Eventually([&] {
      return pw.GetParaRec().prf == static_cast<int32_t>(prf * 1000.0f + 0.5f) &&
             std::fabs(probe.Timing().PulsePeriodUs() * prf / 1000.0 - 1.0) < 0.1;
    })) << "the spectrum has " << pw.GetParaRec().prf << " Hz, the probe fires every "
        << probe.Timing().PulsePeriodUs() << " us, at " << prf << " kHz";
  }
  // PW with the gate in the vessel, Update, and the spectrum running.
  void RunSpectrumInTheVessel() {
    PwKeysToPwB();
    ASSERT_EQ(Mode(), 0x4008);
    MoveGateTo(2.4f);
    Key(SDLK_F6);
    ASSERT_EQ(Mode(), 0x4004);
    ASSERT_GT(BrightShare(), 0.02f) << "no flow in the gate";
  }
  HHeadlessPresenter presenter;
  bool started = false;
};

TEST_F(PwGate, TheSpectrumComesFromWhereTheTrackballPutsTheGate) {
  // The sound device plays into a tap from before the spectrum starts. It
  // is released once the frozen program no longer asks it where it plays
  // (the device's users hold no lock on its sink).
  auto* tap = new SoundTap;
  ASSERT_EQ(HDirectSound::GetInstance().Create(std::unique_ptr<HSoundSink>(tap)), 0);
  struct AtEnd {
    std::function<void()> run;
    ~AtEnd() { run(); }
  } releaseSound{[&] {
    if (!Frozen()) ToggleFreeze();
    Eventually([&] {
      const int64_t calls = tap->Calls();
      Pump();
      return tap->Calls() == calls;
    });
    HDirectSound::GetInstance().Release();
  }};
  Pump();
  // PW's B side: the trackball holds the gate.
  PwKeysToPwB();
  ASSERT_EQ(Mode(), 0x4008);
  ASSERT_NE(Range(), nullptr);
  struct Case {
    const char* name;
    float depth;  // cm
  };
  float share[2] = {};
  double sound[2] = {};
  int32_t focus[2] = {};
  const Case cases[] = {{"in the vessel", 2.4f}, {"in the tissue below", 3.9f}};
  for (size_t i = 0; i < 2; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    // First beside the live B picture, then while the spectrum runs.
    const float before = GetFeParaInfo().PW_GatePos;
    MoveGateTo(c.depth);
    ASSERT_NEAR(Range()->GetGateDepth(), c.depth, 0.05f);
    ASSERT_GT(std::fabs(before - c.depth), 0.5f) << "the gate must move to show that the probe follows";
    EXPECT_FLOAT_EQ(GetFeParaInfo().PW_GatePos, Range()->GetGateDepth()) << "the front end's gate";
    EXPECT_FLOAT_EQ(Range()->GatePosParameter().GetValue(), Range()->GetGateDepth()) << "the gate's parameter";
    EXPECT_FLOAT_EQ(GetFeParaInfo().PW_GateSize, Range()->GateSizeParameter().GetValue());
    // The Zivudid focus is the one the front end gave the gate, and the
    // probe fires from that focus's aperture.
    {
      HObject asker;
      focus[i] = static_cast<int32_t>(asker.SendMail(HDopFocus::kObjectId, HDopFocus::kMailId, 9, 0));
      EXPECT_EQ(focus[i], GetFeParaInfo().PW_FocusNo) << "the focus parameter and the front end";
      auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
      ASSERT_NE(probe, nullptr);
      EXPECT_TRUE(Eventually([&] {
        return (probe->CtrlWord(19) >> 24) == (PodGetCDEmitAper(GetFeParaInfo().PW_Freq + 2, focus[i]) & 0xFFu);
      })) << "the probe's Zivudid aperture is not the focus's";
    }
    // Update: the spectrum runs.
    if (Mode() == 0x4008) Key(SDLK_F6);
    ASSERT_EQ(Mode(), 0x4004);
    share[i] = BrightShare();
    std::printf("bright share of the spectrum, gate %s: %.4f\n", c.name, share[i]);
    // A second of what the loudspeaker plays with the gate here.
    tap->Clear();
    uint32_t rate = 0;
    ASSERT_TRUE(Eventually([&] { return tap->Played(&rate).size() >= 2u * rate && rate > 0; })) << "no sound plays";
    sound[i] = ShiftPowerAbove150Hz(tap->Played(&rate), rate);
    std::printf("sound power above 150 Hz, gate %s: %.3g\n", c.name, sound[i]);
  }
  EXPECT_GT(share[0], 0.02f) << "the vessel's flow shows";
  EXPECT_LT(share[1], share[0] / 4) << "the tissue gives noise, not the flow of the vessel above it";
  EXPECT_GT(sound[0], 0) << "the vessel's flow sounds";
  EXPECT_LT(sound[1], sound[0] / 20) << "the sound comes from the gate, not from the vessel above it";
  EXPECT_GT(focus[1], focus[0]) << "the deeper gate, the deeper focus";
}

// The program's own loudspeaker, the device main opens beside a headless
// window when HALCYRA_SOUND asks for SDL, SDL's disk driver standing for the
// card: with the gate in the vessel the Doppler sound beats with the
// phantom's heart, loud in systole and faint between beats; with the gate
// in the still tissue below it the loudspeaker falls near silent.
TEST_F(PwGate, TheLoudspeakerBeatsWithTheVesselsFlowAndFallsNearSilentInTheTissueBelow) {
  const std::string file = root.Path() + "/loudspeaker.raw";
  const std::pair<const char*, std::string> settings[] = {
      {"HALCYRA_SOUND", "sdl"}, {"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", file}};
  for (const auto& [name, value] : settings) setenv(name, value.c_str(), 1);
  struct AtEnd {
    std::function<void()> run;
    ~AtEnd() { run(); }
  } releaseSound{[&] {
    if (!Frozen()) ToggleFreeze();
    HDirectSound::GetInstance().Release();
    for (const auto& setting : settings) unsetenv(setting.first);
  }};
  ASSERT_EQ(HDirectSound::GetInstance().Create("headless"), 0) << "SDL's disk audio device does not open";
  ASSERT_STREQ(HDirectSound::GetInstance().SinkName(), "sdl");
  Pump();
  PwKeysToPwB();
  ASSERT_EQ(Mode(), 0x4008);
  ASSERT_NE(Range(), nullptr);
  SdlDiskSound loudspeaker(file);
  constexpr double kSeconds = 5.0;  // six beats
  struct Heard {
    double level = 0, shift = 0;
    Beat beat;
  };
  const auto listen = [&](float depth, const char* where) {
    MoveGateTo(depth);
    if (Mode() == 0x4008) Key(SDLK_F6);
    EXPECT_EQ(Mode(), 0x4004);
    // The spectrum runs from the gate's new place before the listening.
    BrightShare();
    loudspeaker.Mark();
    // What the ring held ahead of the cursor when the gate moved still
    // plays first: the writer's lead, which the output keeps within four
    // chunks (half a second here) and a device that fell behind can stretch
    // until the next check; the second after the mark is not judged.
    constexpr double kLatency = 1.0;
    EXPECT_TRUE(Eventually([&] { return loudspeaker.Holds(kLatency + kSeconds); }, 60)) << "the loudspeaker plays nothing";
    uint32_t rate = 0;
    const std::vector<int16_t> sound = loudspeaker.Since(kSeconds, &rate, kLatency);
    Heard h;
    if (sound.empty() || rate == 0) return h;
    h = {LevelOf(sound), ShiftPowerAbove150Hz(sound, rate), BeatOf(sound, rate)};
    std::printf("the gate %s: level %.4f, shift power %.3g, beat %.0f ms alike %.2f, swing %.1f\n", where, h.level,
                h.shift, h.beat.periodMs, h.beat.likeness, h.beat.swing);
    return h;
  };
  const Heard vessel = listen(2.4f, "in the vessel");
  const Heard tissue = listen(3.9f, "in the tissue below");
  EXPECT_GT(vessel.level, 0.01) << "the vessel's flow is heard";
  EXPECT_NEAR(vessel.beat.periodMs, HSimHeart::kPeriodMs, 0.1 * HSimHeart::kPeriodMs) << "it beats with the heart";
  EXPECT_GT(vessel.beat.likeness, 0.4) << "beat after beat alike";
  EXPECT_GT(vessel.beat.swing, 10) << "loud in systole, faint between beats";
  EXPECT_LT(tissue.level, vessel.level / 10) << "the tissue is near silent";
  EXPECT_LT(tissue.shift, vessel.shift / 100) << "no flow's shift sounds from the tissue";
}

// On a mirrored, upside-down or turned picture the trackball still moves
// the PW line and gate the way the hand goes on the screen, while the line
// the probe fires along and the gate's depth run along the picture's own
// axes: the other way along a flipped one, across for a quarter turn.
TEST_F(PwGate, OnAFlippedOrTurnedPictureTheTrackballMovesTheLineAndGateTheWayTheHandGoes) {
  Pump();
  constexpr uint8_t kCtrl = 4;
  // The program before this one ended on a shallower picture: the gate
  // starts at the middle of the depth this one sets (the picture, to the
  // depth, cm, of its last sample, reaches beyond it), not of that one.
  const auto depthShown = [] {
    HScanGeometry g;
    return BGeometry(g) ? (g.SampleLast * g.SampleSpacing + g.StartDepth) / 10 : 0.0;
  };
  const double fullDepth = depthShown();
  ASSERT_GT(fullDepth, 4.0);
  for (int32_t i = 0; i < 12 && depthShown() >= fullDepth / 2; ++i) Key(SDLK_COMMA, kCtrl);
  ASSERT_LT(depthShown(), fullDepth / 2) << "the depth keys give no shallower picture";
  app->ReleaseUiSources();
  StopDisplay();
  Restart();
  ASSERT_TRUE(started = StartDisplay(&presenter));
  Pump();
  ASSERT_NEAR(depthShown(), fullDepth, 0.01) << "the start shows the exam's own depth";
  PwKeysToPwB();
  ASSERT_EQ(Mode(), 0x4008);
  ASSERT_NE(Range(), nullptr);
  float depthSet = 0.0f;
  HObject().SendMail(DEPTH_PARAMETER_ID, DEPTH_MAIL_LEVEL, ParaOp::kQueryAlt, reinterpret_cast<intptr_t>(&depthSet));
  ASSERT_GT(depthSet, fullDepth / 2) << "the depth set of the exam, deeper than the earlier picture";
  EXPECT_NEAR(Range()->GetGateDepth(), depthSet / 2, 0.05f) << "the gate starts in the middle of the depth set";
  constexpr int32_t kRotationItem = 53319;
  const auto drawn = [] { return std::pair<Point, Point>{Drawn(HDMarkLine::CURSOR), Drawn(HDMarkLine::GATE_TOP)}; };
  // Off the picture's middle and depth centre, so that a flip shows.
  for (int32_t i = 0; i < 6; ++i) Trackball(10, 10);
  ASSERT_TRUE(Eventually([] { return Range()->GetAdjustState() == HCDDispRange::kIdle; }));
  const auto flip = [this](int32_t key, int32_t turn) {
    if (key) Key(key, kCtrl);
    if (turn) PostUiInput(kRotationItem, UI_INC_DEC, turn);
  };
  const struct {
    const char* name;
    int32_t key, turn;  // the flip's key, the quarters turned
    int16_t dx, dy;
    int32_t lineSense, depthSense;  // how the probe's line and depth follow (0: not asked)
  } drags[] = {{"upright", 0, 0, 10, 10, 1, 1},
               {"mirrored", SDLK_BACKSLASH, 0, 10, 0, -1, 0},
               {"upside down", SDLK_QUOTE, 0, 0, 10, 0, -1},
               {"a quarter turn", 0, 1, 10, 10, 1, -1}};
  for (const auto& d : drags) {
    SCOPED_TRACE(d.name);
    const auto upright = drawn();
    ASSERT_GT(upright.first.x, 0) << "no PW line drawn";
    flip(d.key, d.turn);
    if (d.key || d.turn) {
      EXPECT_TRUE(Eventually([&] { return std::fabs(drawn().second.x - upright.second.x) +
                                              std::fabs(drawn().second.y - upright.second.y) > 10; }))
          << "the gate does not move with the picture";
    }
    const auto before = drawn();
    const int32_t line = Range()->GetLine();
    const float depth = Range()->GetGateDepth();
    for (int32_t i = 0; i < 3; ++i) Trackball(d.dy, d.dx);
    ASSERT_TRUE(Eventually([] { return Range()->GetAdjustState() == HCDDispRange::kIdle; }));
    const auto after = drawn();
    // How far each moved along the hand's way on the screen. A count steps
    // the line a fiftieth of the shown lines in whole sixteenths of a line:
    // 2/16 of the convex probe's 128, so the 30 counts across move it
    // about 5 px at this depth.
    const auto along = [&](const Point& from, const Point& to) { return (to.x - from.x) * d.dx + (to.y - from.y) * d.dy; };
    EXPECT_GT(along(before.second, after.second), 3 * 10) << "the gate goes against the hand";
    if (d.lineSense) {
      EXPECT_GT((Range()->GetLine() - line) * d.lineSense, 0) << "the probe's line moves the wrong way";
    }
    if (d.depthSense) {
      EXPECT_GT((Range()->GetGateDepth() - depth) * static_cast<float>(d.depthSense), 0.1f)
          << "the depth moves the wrong way";
    }
    EXPECT_FLOAT_EQ(GetFeParaInfo().PW_GatePos, Range()->GetGateDepth()) << "the front end's gate";
    for (int32_t i = 0; i < 3; ++i) Trackball(static_cast<int16_t>(-d.dy), static_cast<int16_t>(-d.dx));
    ASSERT_TRUE(Eventually([] { return Range()->GetAdjustState() == HCDDispRange::kIdle; }));
    flip(d.key, -d.turn);
  }
}

// While the spectrum runs a trackball count moves the PW gate one pixel of
// the picture along its line: its depth by the picture's depth of a pixel,
// its bars on the screen by a pixel; once the moves pause the probe
// listens at the new depth.
TEST_F(PwGate, ATrackballCountMovesTheGateAPixelOfThePictureAndTheProbeListensThere) {
  Pump();
  ASSERT_NO_FATAL_FAILURE(RunPwBesideTheBPicture());
  auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
  ASSERT_NE(probe, nullptr);
  const double mmPerPixel = BPixelMm();
  ASSERT_GT(mmPerPixel, 0.05);
  // Single counts down, then as many up, one at a time: the pointer passes
  // single counts on as they come.
  constexpr int32_t kCounts = 12;
  for (const int16_t way : {1, -1}) {
    SCOPED_TRACE(way > 0 ? "down" : "up");
    ASSERT_TRUE(Eventually([] { return Range()->GetAdjustState() == HCDDispRange::kIdle; }));
    const float depth = Range()->GetGateDepth();
    const double probeMm = probe->ZivudidBeam().gateMm;
    const Point top = Drawn(HDMarkLine::GATE_TOP);
    for (int32_t i = 0; i < kCounts; ++i) {
      const float before = Range()->GetGateDepth();
      Trackball(way);
      EXPECT_NEAR((Range()->GetGateDepth() - before) * way, mmPerPixel / 10, 1e-4) << "count " << i;
    }
    EXPECT_NEAR((Range()->GetGateDepth() - depth) * way, kCounts * mmPerPixel / 10, 1e-3);
    const auto movedPx = [&] {
      const Point now = Drawn(HDMarkLine::GATE_TOP);
      return std::hypot(now.x - top.x, now.y - top.y);
    };
    EXPECT_TRUE(Eventually([&] { return std::fabs(movedPx() - kCounts) <= 1.0; }))
        << "the gate's bar moved " << movedPx() << " px on the screen";
    EXPECT_GT((Drawn(HDMarkLine::GATE_TOP).y - top.y) * way, 0) << "the bar goes against the hand";
    ASSERT_TRUE(Eventually([] { return Range()->GetAdjustState() == HCDDispRange::kIdle; }));
    EXPECT_FLOAT_EQ(GetFeParaInfo().PW_GatePos, Range()->GetGateDepth()) << "the front end's gate";
    const auto probeMoved = [&] { return (probe->ZivudidBeam().gateMm - probeMm) * way; };
    EXPECT_TRUE(Eventually([&] { return std::fabs(probeMoved() - kCounts * mmPerPixel) < probe->SampleMm(); }))
        << "the probe's gate moved " << probeMoved() << " mm, " << kCounts << " pixels are " << kCounts * mmPerPixel;
  }
}

// High PRF from the PW page: the gate deep, the gate's round trip holds the
// PRF down and the scale opens no wider than that PRF; the page's key lets
// the probe fire the next pulse before the gate's echo is back, so wider
// scales open, the PRF rises with the widest, the probe fires faster and the
// gates in flight are worked out; the key again holds the PRF and the scale
// to the depth once more.
TEST_F(PwGate, TheHprfKeyFreesADeepGatesPrfFromItsDepth) {
  Pump();
  HObject asker;
  const auto set = [&](int32_t object, int32_t mail, intptr_t value) {
    asker.SendMail(object, mail, ParaOp::kSet, value);
    Pump();
  };
  // The deepest picture, the gate near its foot, the widest scale it lets open.
  const float deepest = DeepestPictureBesideTheCursor();
  ASSERT_EQ(Mode(), 0x4008);
  ASSERT_GT(deepest, 12.0f) << "cm";
  MoveGateTo(deepest - 1.5f);
  Key(SDLK_F6);
  ASSERT_EQ(Mode(), 0x4004);
  ASSERT_EQ(GetFeParaInfo().CurScanMode, 5) << "PW alone";
  set(PW_SCALE_ID, 24369, asker.SendMail(PW_SCALE_ID, 24369, ParaOp::kMaximum, 0));
  auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
  ASSERT_NE(probe, nullptr);
  const auto hprf = [&] { return asker.SendMail(HPwHprfSwitch::kObjectId, HPwHprfSwitch::kMailId, 9, 0); };
  const auto gates = [&] {
    const auto* r = reinterpret_cast<const HPwHprfSampGate::Record*>(
        asker.SendMail(HPwHprfSampGate::kObjectId, HPwHprfSampGate::kMailId, 9, 0));
    return r ? r->count : -1;
  };
  const auto scale = [&] { return static_cast<int32_t>(asker.SendMail(PW_SCALE_ID, 24369, 9, 0)); };
  const auto widen = [&] { set(PW_SCALE_ID, 24369, asker.SendMail(PW_SCALE_ID, 24369, ParaOp::kMaximum, 0)); };
  ASSERT_EQ(hprf(), 0);
  const int32_t held = scale();
  EXPECT_LT(held, HPwScale::kLevels - 1) << "the depth lets every scale open";
  const float heldPrf = GetFeParaInfo().D_Prf;
  double heldPulse = 0;
  ASSERT_TRUE(Eventually([&] {
    heldPulse = probe->Timing().PulsePeriodUs();
    return heldPulse > 1000.0 / heldPrf * 0.9;
  })) << "the probe fires every " << heldPulse << " us at " << heldPrf << " kHz";
  EXPECT_LE(gates(), 1);
  float fastPrf = 0;
  double fastPulse = 0;
  int32_t fastWidest = 0;
  for (const int32_t on : {1, 0}) {
    SCOPED_TRACE(on ? "high PRF" : "high PRF off again");
    PostUiInput(53356, UI_CLICK, 0);
    Pump();
    ASSERT_EQ(hprf(), on) << "the page's HPRF";
    if (on) {
      widen();
      EXPECT_GT(scale(), held) << "high PRF opens no wider scale";
      fastWidest = scale();
      fastPrf = GetFeParaInfo().D_Prf;
      EXPECT_GT(GetFeParaInfo().D_Prf, heldPrf * 1.3f);
      EXPECT_GT(gates(), 1) << "no gates in flight";
      EXPECT_TRUE(Eventually([&] { return probe->Timing().PulsePeriodUs() < heldPulse / 1.3; }))
          << "the probe still fires every " << probe->Timing().PulsePeriodUs() << " us";
      fastPulse = probe->Timing().PulsePeriodUs();
    } else {
      EXPECT_EQ(scale(), held) << "the scale stays wider than the depth's PRF gives";
      EXPECT_FLOAT_EQ(GetFeParaInfo().D_Prf, heldPrf);
      EXPECT_LE(gates(), 1);
      EXPECT_TRUE(Eventually([&] { return std::fabs(probe->Timing().PulsePeriodUs() - heldPulse) < 0.01 * heldPulse; }))
          << "the probe fires every " << probe->Timing().PulsePeriodUs() << " us";
    }
  }
  // Off, a narrower scale; the key again takes the scale back to the one
  // high PRF had, and the PRF the probe fires at with it.
  set(PW_SCALE_ID, 24369, held - 6);
  ASSERT_EQ(scale(), held - 6);
  PostUiInput(53356, UI_CLICK, 0);
  Pump();
  ASSERT_EQ(hprf(), 1);
  EXPECT_EQ(scale(), fastWidest) << "the scale stays where it was put without high PRF";
  EXPECT_EQ(GetFeParaInfo().D_Scale_Level, fastWidest);
  EXPECT_FLOAT_EQ(GetFeParaInfo().D_Prf, fastPrf);
  EXPECT_TRUE(Eventually([&] { return std::fabs(probe->Timing().PulsePeriodUs() - fastPulse) < 0.01 * fastPulse; }))
      << "the probe fires every " << probe->Timing().PulsePeriodUs() << " us, with high PRF before " << fastPulse;
}

// The PW page's scale key steps only over the scales the gate's PRF can
// give. Near the face every step it takes widens the spectrum's velocity
// axis; the trackball then moves the gate deep while the spectrum runs, and
// the scale comes down to the widest that the gate's round trip leaves: the
// key opens it no further, and the scale it stands on is the one the probe
// fires at and the axis shows, so one step narrower narrows both. Back near
// the face the key opens the scale again.
TEST_F(PwGate, TheScaleKeyStepsOnlyOverScalesTheGatesPrfReaches) {
  Pump();
  HObject asker;
  const float deepest = PwAloneWithTheGateAt(2.4f);
  ASSERT_GT(deepest, 12.0f) << "cm";
  ASSERT_EQ(asker.SendMail(HPwHprfSwitch::kObjectId, HPwHprfSwitch::kMailId, 9, 0), 0) << "high PRF";
  auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
  ASSERT_NE(probe, nullptr);
  const auto* pw = dynamic_cast<const HPwImg*>(FindObjectById(HPwImg::kObjectId));
  ASSERT_NE(pw, nullptr);
  const auto scale = [&] { return static_cast<int32_t>(asker.SendMail(PW_SCALE_ID, 24369, 9, 0)); };
  const auto shown = [&] { return ShownNow(*pw, *probe); };
  const auto key = [&](int32_t step) {
    PostUiInput(53465, UI_INC_DEC, step);
    Pump();
    ExpectRunningAtTheFrontEndsPrf(*pw, *probe);
  };
  // Which way of the key widens the scale (the level counts up).
  const int32_t first = scale();
  key(1);
  const int32_t wider = scale() > first ? 1 : -1;
  ASSERT_NE(scale(), first) << "the key moves no scale";
  key(-1);
  ASSERT_EQ(scale(), first);
  // Up to where the key stops: each step it takes widens what is shown.
  const auto openFully = [&] {
    for (int32_t i = 0; i < HPwScale::kLevels; ++i) {
      const int32_t before = scale();
      const Shown was = shown();
      key(wider);
      if (scale() == before) break;
      EXPECT_GT(shown().prf, was.prf) << "the step to level " << scale() << " leaves the PRF";
      EXPECT_GT(shown().span, was.span) << "the step to level " << scale() << " leaves the axis";
    }
    return scale();
  };
  const int32_t nearFace = openFully();

  MoveGateTo(deepest - 1.5f);
  const int32_t deep = scale();
  EXPECT_LT(deep, nearFace) << "the deep gate's PRF opens every scale the shallow one did";
  EXPECT_EQ(GetFeParaInfo().D_Scale_Level, deep) << "the front end's scale";
  key(wider);
  EXPECT_EQ(scale(), deep) << "the key opens a scale the deep gate cannot give";
  const Shown widest = shown();
  key(-wider);
  ASSERT_EQ(scale(), deep - 1);
  const Shown narrower = shown();
  EXPECT_LT(narrower.prf, widest.prf) << "the scale the key left was not the PRF the spectrum had";
  EXPECT_LT(narrower.span, widest.span);
  EXPECT_GT(narrower.pulseUs, widest.pulseUs) << "the probe fires as fast";
  key(wider);
  EXPECT_EQ(scale(), deep);
  EXPECT_EQ(shown().prf, widest.prf);

  MoveGateTo(2.4f);
  EXPECT_EQ(scale(), deep) << "the scale stays where the deep gate left it";
  EXPECT_EQ(openFully(), nearFace) << "the gate near the face opens the scales again";
}

// With high PRF the levels the gate's PRF gives are not all those below
// one limit: each depth leaves its own gaps, where a pulse in flight would
// come back with the gate's echo. The user's scale outlives the depths that
// take it away: the gate deep takes it and the scale comes down to an open
// level; deeper still that level closes while the user's opens again, and
// the scale goes back to the user's, not one further down: the spectrum's
// PRF and velocity axis and the probe's pulse rate are the user's again.
TEST_F(PwGate, WithHighPrfTheGateThatOpensTheUsersScaleAgainBringsItBack) {
  Pump();
  HObject asker;
  ASSERT_GT(PwAloneWithTheGateAt(2.4f), 20.0f) << "cm";
  PostUiInput(53356, UI_CLICK, 0);
  Pump();
  ASSERT_EQ(asker.SendMail(HPwHprfSwitch::kObjectId, HPwHprfSwitch::kMailId, 9, 0), 1) << "high PRF";
  auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
  ASSERT_NE(probe, nullptr);
  const auto* pw = dynamic_cast<const HPwImg*>(FindObjectById(HPwImg::kObjectId));
  ASSERT_NE(pw, nullptr);
  const auto scale = [&] { return static_cast<int32_t>(asker.SendMail(PW_SCALE_ID, 24369, 9, 0)); };
  const auto open = [](int32_t level) { return GetScanTimingState().dLevelReachable[static_cast<size_t>(level)] != 0; };
  const auto settled = [&] {
    ExpectRunningAtTheFrontEndsPrf(*pw, *probe);
    return ShownNow(*pw, *probe);
  };
  constexpr int32_t kUsers = HPwScale::kFactoryLevel;
  asker.SendMail(PW_SCALE_ID, 24369, ParaOp::kSet, kUsers);
  Pump();
  ASSERT_EQ(scale(), kUsers);
  const Shown users = settled();

  MoveGateTo(17.0f);
  ASSERT_FALSE(open(kUsers)) << "the deep gate leaves the user's scale open";
  const int32_t left = scale();
  EXPECT_LT(left, kUsers);
  EXPECT_TRUE(open(left)) << "the scale stands on a level the gate's PRF cannot give";
  EXPECT_LT(settled().prf, users.prf);

  MoveGateTo(19.5f);
  ASSERT_FALSE(open(left)) << "the deeper gate keeps the level the deep one left";
  ASSERT_TRUE(open(kUsers)) << "the deeper gate leaves the user's scale closed";
  EXPECT_EQ(scale(), kUsers) << "the scale went to another level, not back to the user's";
  EXPECT_EQ(GetFeParaInfo().D_Scale_Level, kUsers) << "the front end's scale";
  const Shown back = settled();
  EXPECT_EQ(back.prf, users.prf) << "the spectrum's PRF";
  EXPECT_FLOAT_EQ(back.span, users.span) << "the velocity axis";
  EXPECT_NEAR(back.pulseUs, users.pulseUs, 0.01 * users.pulseUs) << "the probe's pulse period";
}

// The PW page's own keys (they reached nobody): the scale, gain, wall
// filter, sample volume, frequency and acoustic power each step their
// parameter and what the front end or the spectrum's engine takes from it.
TEST_F(PwGate, ThePwPagesKeysStepWhatTheyName) {
  Pump();
  PwKeysToPwB();
  Key(SDLK_F6);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x4004; }));
  const FeParaInfo& fe = GetFeParaInfo();
  ExpectPageKeysStep({
      {"Vel", 53465, PW_SCALE_ID, 24369, [&] { return double{fe.D_Prf}; }},
      {"Gain", 53286, PW_TRANSMITTER_ID, 25206, [] { return double(GetZivudidProcSelection()->pwGain); }},
      {"WF", 53495, HPwFilter::kObjectId, HPwFilter::kMailId, [&] { return double(fe.D_WallFilterLevel); }},
      {"SV", 53482, HPwSampleGateSize::kObjectId, HPwSampleGateSize::kMailId, [&] { return double{fe.PW_GateSize}; },
       [] { return double{Range()->GateSizeParameter().GetValue()}; }},
      {"Frequency PW", 53484, HPwProbeFrq::kObjectId, 24403, [&] { return double(fe.PW_Freq); }},
      {"A.power", 53505, 3604, 24413, [&] { return double(fe.ApowerLevel); }},
  });
}

// The gate in the vessel, then the Optimize key while the spectrum runs: the
// scale opens wide, the spectrum is measured on the time-line thread, and
// the scale level and base line the optimisation sets from it are the front
// end's PRF, the spectrum's velocity range and the engine's base line.
TEST_F(PwGate, TheOptimizeKeySetsTheScaleAndBaseLineFromTheVesselsSpectrum) {
  Pump();
  ASSERT_NO_FATAL_FAILURE(RunSpectrumInTheVessel());
  const HAutoZivudidScale& scale = HAutoZivudidScale::GetInstance();
  PostUiInput(IMG_FUNC_OPTIMIZE, UI_CLICK, 0);
  Pump();
  ASSERT_TRUE(scale.Waiting()) << "the key started no optimisation";
  ASSERT_TRUE(Eventually([&] { return !scale.Waiting(); })) << "the measurements never came";
  ASSERT_TRUE(scale.LastSucceeded());
  const FeParaInfo& fe = GetFeParaInfo();
  EXPECT_EQ(fe.D_Scale_Level, scale.LastLevel());
  EXPECT_LT(scale.LastLevel(), HAutoZivudidScale::kLevels - 1) << "the scale stayed opened wide";
  const auto* pw = dynamic_cast<const HPwImg*>(FindObjectById(HPwImg::kObjectId));
  ASSERT_NE(pw, nullptr);
  EXPECT_EQ(pw->GetParaRec().prf, static_cast<int32_t>(fe.D_Prf * 1000.0f + 0.5f)) << "the spectrum's PRF";
  EXPECT_EQ(pw->GetDispParaRec().baseline, scale.LastBaseLine());
  EXPECT_EQ(HBeImgParam::GetPwBaseLine(0), scale.LastBaseLine() * 32) << "the engine draws at the new base line";
  const HVelocityPair range =
      PwVelocityRange(static_cast<float>(pw->GetParaRec().prf), pw->GetParaRec().txFreq, pw->GetDispParaRec().angle,
                      scale.LastBaseLine());
  EXPECT_FLOAT_EQ(pw->GetDispParaRec().velocity[0], range.bottom);
  EXPECT_FLOAT_EQ(pw->GetDispParaRec().velocity[1], range.top);
  EXPECT_GT(BrightShare(), 0.0f) << "the spectrum goes on under the new scale";

  // "T/F Res" steps the PW resolution round its four levels, each a window
  // length of the PW processing: a longer window holds the spectrum's noise
  // speckle over more lines, so it changes less from one column to the next.
  // The window is a whole number of lines, held to 64..256 samples: at the
  // low PRF the optimisation just chose (some 8 samples a line) the short
  // windows all stand at 64 samples, so the check takes the widest scale,
  // where every level has a window of its own. It reads the noise above the
  // flow, which looks the same at every moment of the heart cycle, so two
  // strips taken at different times compare.
  {
    HFuncItem item;
    GetFuncItemCatalog().Find(item, 53622);
    ASSERT_EQ(item.id, 53622);
    HObject sender;
    const auto resolution = [&] { return static_cast<int32_t>(sender.SendMail(HPwResolution::kObjectId, HPwResolution::kMailId, ParaOp::kQuery, 0)); };
    const auto stepTo = [&](int32_t level) {
      for (int32_t i = 0; i < 4 && resolution() != level; ++i) {
        HMessage record;
        HUICenter::BuildItemMail(UI_INC_DEC, 1, item, record);
        sender.SendMail(static_cast<int32_t>(record.receiver), record.mailId, record.param, record.data);
        Pump();
      }
      ASSERT_EQ(resolution(), level) << "the key does not reach the resolution";
    };
    const int32_t start = resolution();
    const int32_t optimised = GetFeParaInfo().D_Scale_Level;
    constexpr int32_t kPwScaleMail = 24369;
    const auto setScale = [&](int32_t level) {
      sender.SendMail(HPwScale::kObjectId, kPwScaleMail, ParaOp::kSet, level);
      Pump();
      ASSERT_EQ(GetFeParaInfo().D_Scale_Level, level) << "the front end's scale";
    };
    const auto widest = static_cast<int32_t>(sender.SendMail(HPwScale::kObjectId, kPwScaleMail, ParaOp::kMaximum, 0));
    ASSERT_NO_FATAL_FAILURE(setScale(widest));
    const HFeImgParam& fe = HFeImgParam::GetInstance();
    ASSERT_NO_FATAL_FAILURE(stepTo(0));
    const Noise coarse = NoiseOf(FreshStrip());
    EXPECT_FLOAT_EQ(fe.m_PwProc.windowLines, 4.0f) << "the shortest window";
    ASSERT_NO_FATAL_FAILURE(stepTo(3));
    const Noise fine = NoiseOf(FreshStrip());
    EXPECT_FLOAT_EQ(fe.m_PwProc.windowLines, 12.0f) << "the longest window";
    std::printf("noise change between columns at %.0f Hz: resolution 0 %.2f (grey %.1f), resolution 3 %.2f (grey %.1f)\n",
                GetFeParaInfo().D_Prf * 1000.0f, coarse.change, coarse.grey, fine.change, fine.grey);
    EXPECT_GT(coarse.grey, 5.0) << "no spectrum at the shortest window";
    EXPECT_GT(fine.grey, 5.0) << "no spectrum at the longest window";
    EXPECT_LT(fine.change, coarse.change * 0.75) << "the longest window does not steady the spectrum";
    ASSERT_NO_FATAL_FAILURE(stepTo(start));
    ASSERT_NO_FATAL_FAILURE(setScale(optimised));
  }

  // A service tool's ruler question, as the console's debug object hands it
  // to the imaging root: the spectrum's scale as the PW image now holds it.
  HObject tool;
  const auto ask = [&](const char* command) {
    const auto* reply = reinterpret_cast<const char*>(
        tool.SendMail(IMAGING_SYSTEM_ID, RULER_QUERY_MAIL, 0, reinterpret_cast<intptr_t>(command)));
    return std::string(reply ? reply : "(none)");
  };
  const HDopDispParaRec& d = pw->GetDispParaRec();
  char lines[256];
  std::snprintf(lines, sizeof lines,
                "Query D Ruler Param\nOK!\nn_DPrf=%d\nn_DFrq=%d\nn_DBaseLine=%d\nn_DAngle=%d\nn_DReverse=%d\n"
                "f_DUpScale=%0.3f\nf_DDownScale=%0.3f\n",
                static_cast<int>(pw->GetParaRec().prf), static_cast<int>(pw->GetParaRec().txFreq + 0.5f),
                static_cast<int>(scale.LastBaseLine()), static_cast<int>(d.angle), d.reverse ? 1 : 0,
                static_cast<double>(d.reverse ? d.velocity[0] : d.velocity[1]),
                static_cast<double>(d.reverse ? d.velocity[1] : d.velocity[0]));
  EXPECT_EQ(ask("Query D Ruler Param"), lines);
}

// A unit with a touch screen: the pad's "Auto Calc" while the spectrum of
// the vessel runs finds its beats, and the cycle's systolic peak and end
// diastole are the phantom's own (its heart's peak velocity as a beam down
// the centre line sees it, at 60 degrees to the flow). This shows that the
// pad reaches the calculation, live and frozen; its accuracy on every probe
// is measured by the live-picture cases. The phantom's flow here stops
// between beats, so its end diastole is noise about the zero line: it is
// checked to lie on the flow's side and low, not to a share of itself.
class PwGateOnTouchScreen : public PwGate {
 protected:
  PwGateOnTouchScreen() : PwGate(&WithTouchScreen) {}
  ~PwGateOnTouchScreen() override { SetProjectOptionNumber(PROJECT_OPTION_TOUCH_SCREEN, 0); }
  static void WithTouchScreen(const TempRoot& root) {
    WithProbeData(root);
    LoadProjectOptions();
    SetProjectOptionNumber(PROJECT_OPTION_TOUCH_SCREEN, 1);
  }
  // A finger down and up at the widget's middle, a second apart from the
  // last, so never a double tap.
  void Tap(HWidget* w) {
    const int32_t x = w->GetX() + w->GetWidth() / 2, y = w->GetY() + w->GetHeight() / 2;
    m_tapMs += 1000;
    WindowInputCapture().Touch(HInputCapture::TOUCH_MOVE, x, y, m_tapMs);
    WindowInputCapture().Touch(HInputCapture::TOUCH_DOWN, x, y, m_tapMs);
    Pump();
    WindowInputCapture().Touch(HInputCapture::TOUCH_UP, x, y, m_tapMs);
    Pump();
  }
  // The width of the B picture's window the engine shows.
  static int32_t ShownColumns() {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    const HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(0);
    return r ? r->zoomWindow[2] - r->zoomWindow[0] : 0;
  }
  // Live B zoomed a step by Ctrl+Z; on a touch screen the zoom takes no
  // trackball.
  void ZoomLiveToTheFirstStep() {
    ASSERT_TRUE(UntilLive());
    const auto* zoom = dynamic_cast<const HImgZoomCtrl*>(FindObjectById(HImgZoomCtrl::kObjectId));
    ASSERT_NE(zoom, nullptr);
    Key(SDLK_z, 4);
    ASSERT_TRUE(Eventually([&] { return std::abs(ShownColumns() - DSC_WIDTH * 5 / 6) <= 2; })) << ShownColumns();
    ASSERT_FALSE(zoom->GetRes()->IsTrackballHeld()) << "the zoom took the trackball";
  }
  static HPoint PictureMiddle() {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    const HViewRect r = HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
    return HPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // A finger put down at a point and drawn by (dx, dy) in six moves 20 ms
  // apart, resting at the end until the drag has carried all of it, then
  // lifted.
  void Drag(HPoint from, int32_t dx, int32_t dy) {
    constexpr int32_t kMoves = 6;
    const auto touch = [&](HInputCapture::TouchPhase phase, int32_t x, int32_t y) {
      m_tapMs += 20;
      WindowInputCapture().Touch(phase, x, y, m_tapMs);
      Pump();
    };
    m_tapMs += 1000;
    touch(HInputCapture::TOUCH_MOVE, from.x, from.y);
    touch(HInputCapture::TOUCH_DOWN, from.x, from.y);
    for (int32_t i = 1; i <= kMoves; ++i) touch(HInputCapture::TOUCH_MOVE, from.x + dx * i / kMoves, from.y + dy * i / kMoves);
    touch(HInputCapture::TOUCH_UP, from.x + dx, from.y + dy);
  }
  static HWidget* Shown(HWidget* page, const char* text) {
    HObject* found = page->FindChildIfForward(
        [](HObject* child, intptr_t name) {
          auto* w = dynamic_cast<HWidget*>(child);
          return w && w->IsShown() && w->GetText() && std::strcmp(w->GetText(), reinterpret_cast<const char*>(name)) == 0;
        },
        reinterpret_cast<intptr_t>(text));
    return dynamic_cast<HWidget*>(found);
  }
  uint32_t m_tapMs = 0;
};

// On a touch screen the display zoom leaves the trackball to whoever has
// it (the finger pans the zoom on its thumbnail), and a turn of the knob
// still zooms the picture a step closer or back.
TEST_F(PwGateOnTouchScreen, TheDisplayZoomLeavesTheTrackballAndTheKnobStillZoomsIt) {
  constexpr uint8_t kCtrl = 4;
  ASSERT_NO_FATAL_FAILURE(ZoomLiveToTheFirstStep());
  const auto width = ShownColumns;
  const struct {
    const char* name;
    int32_t wheel;
    float factor;
  } turns[] = {{"closer", -120, 1.4f}, {"back", 120, 1.2f}};
  for (const auto& t : turns) {
    SCOPED_TRACE(t.name);
    WindowInputCapture().Wheel(t.wheel);
    Pump();
    EXPECT_TRUE(Eventually([&] { return std::abs(width() - static_cast<int32_t>(DSC_WIDTH / t.factor)) <= 2; }))
        << "the engine shows " << width() << " columns";
  }
  Key(SDLK_z, kCtrl);
  EXPECT_TRUE(Eventually([&] { return width() == DSC_WIDTH; }));
}

// The zoom's touch step, as the navigation's buttons send it, reaches the
// displayed zoom although the zoom holds no trackball there: closer or back
// by the step's count, and answered taken; with no zoom shown nothing takes
// it.
TEST_F(PwGateOnTouchScreen, TheTouchZoomStepZoomsThePictureWithoutTheTrackball) {
  constexpr uint8_t kCtrl = 4;
  ASSERT_NO_FATAL_FAILURE(ZoomLiveToTheFirstStep());
  const struct {
    const char* name;
    uint16_t op;
    intptr_t steps;
    float factor;
  } steps[] = {{"two closer", 2, 2, 1.6f}, {"one back", 3, 1, 1.4f}, {"back to the first", 3, 1, 1.2f}};
  HObject finger;
  for (const auto& t : steps) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(finger.SendMail(HImgZoomCtrl::kObjectId, INPUT_MAIL_TOUCH_STEP, t.op, t.steps), 1);
    Pump();
    EXPECT_TRUE(Eventually([&] { return std::abs(ShownColumns() - static_cast<int32_t>(DSC_WIDTH / t.factor)) <= 2; }))
        << "the engine shows " << ShownColumns() << " columns";
  }
  Key(SDLK_z, kCtrl);
  ASSERT_TRUE(Eventually([&] { return ShownColumns() == DSC_WIDTH; }));
  EXPECT_EQ(finger.SendMail(HImgZoomCtrl::kObjectId, INPUT_MAIL_TOUCH_STEP, 2, 1), 0) << "taken unzoomed";
  Pump();
  EXPECT_EQ(ShownColumns(), DSC_WIDTH);
}

TEST_F(PwGateOnTouchScreen, ThePadsAutoCalcMeasuresTheVesselsCycle) {
  ASSERT_TRUE(UntilLive());
  // Zoomed live B first: a finger dragged on the navigation thumbnail pans
  // the zoomed picture as the trackball does, four times its travel; it
  // drags the picture, so the window moves the other way.
  {
    constexpr uint8_t kCtrl = 4;
    const auto window = [] {
      HBeImgParamLock lock(HBeImgParam::GetInstance());
      const HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(0);
      return r ? std::vector<int32_t>(r->zoomWindow, r->zoomWindow + 4) : std::vector<int32_t>{};
    };
    Key(SDLK_z, kCtrl);
    ASSERT_TRUE(Eventually([&] { return window().size() == 4u && window()[2] - window()[0] < DSC_WIDTH; }));
    auto* navigation = dynamic_cast<HPostZoomImageView*>(FindObjectById(POST_ZOOM_VIEW_ID));
    ASSERT_NE(navigation, nullptr);
    HZoomImageViewRect* handle = navigation->GetNavigationRect();
    ASSERT_NE(handle, nullptr) << "no handle on a touch screen";
    ASSERT_TRUE(Eventually([&] { return navigation->IsZoomShown() && handle->IsShown(); }));
    const HRect thumbnail = HPostZoomImageView::Thumbnail();
    EXPECT_EQ(std::vector<int32_t>({handle->GetX(), handle->GetY(), handle->GetWidth(), handle->GetHeight()}),
              std::vector<int32_t>({thumbnail.left, thumbnail.top, thumbnail.Width(), thumbnail.Height()}))
        << "the handle lies over the thumbnail";
    const std::vector<int32_t> before = window();
    const HPostZoomImageView::FinderRect finder = HPostZoomImageView::PublishedFinder();
    const int32_t x = handle->GetX() + handle->GetWidth() / 2, y = handle->GetY() + handle->GetHeight() / 2;
    m_tapMs += 1000;
    WindowInputCapture().Touch(HInputCapture::TOUCH_MOVE, x, y, m_tapMs);
    WindowInputCapture().Touch(HInputCapture::TOUCH_DOWN, x, y, m_tapMs);
    Pump();
    for (int32_t step = 1; step <= 4; ++step) {
      m_tapMs += 20;
      WindowInputCapture().Touch(HInputCapture::TOUCH_MOVE, x - 3 * step, y, m_tapMs);
      Pump();
    }
    EXPECT_TRUE(handle->IsTouchDragging());
    WindowInputCapture().Touch(HInputCapture::TOUCH_UP, x - 12, y, m_tapMs);
    Pump();
    ASSERT_TRUE(Eventually([&] { return window() != before; })) << "the drag moved nothing";
    const std::vector<int32_t> after = window();
    EXPECT_GT(after[0], before[0]) << "the window moves against the finger";
    EXPECT_EQ(after[2] - after[0], before[2] - before[0]) << "the zoom stays";
    EXPECT_EQ(after[1], before[1]);
    EXPECT_TRUE(Eventually([&] { return HPostZoomImageView::PublishedFinder().left > finder.left; }))
        << "the finder follows the window";
    // Its touch buttons: zoom in narrows the window, zoom out widens it
    // again, exit leaves the zoom.
    HWidget* zoomIn = navigation->GetButton(HPostZoomImageView::kZoomInButton);
    HWidget* zoomOut = navigation->GetButton(HPostZoomImageView::kZoomOutButton);
    HWidget* exit = navigation->GetButton(HPostZoomImageView::kExitButton);
    ASSERT_TRUE(zoomIn && zoomOut && exit) << "no touch buttons on the navigation view";
    EXPECT_TRUE(zoomIn->IsShown() && zoomOut->IsShown() && exit->IsShown());
    const auto width = [&] { return window()[2] - window()[0]; };
    const int32_t zoomed = width();
    Tap(zoomIn);
    ASSERT_TRUE(Eventually([&] { return width() < zoomed; })) << "zoom in keeps the window at " << zoomed;
    Tap(zoomOut);
    ASSERT_TRUE(Eventually([&] { return width() == zoomed; })) << "zoom out leaves the window at " << width();
    Tap(exit);
    ASSERT_TRUE(Eventually([&] { return width() == DSC_WIDTH; })) << "exit keeps the zoom";
    EXPECT_TRUE(Eventually([&] { return !navigation->IsZoomShown(); }));
  }
  // The pad opened over live B follows the imaging into PW.
  auto* touch = dynamic_cast<HTouchManager*>(FindObjectById(TOUCH_KEYBOARD_MANAGER_ID));
  ASSERT_NE(touch, nullptr);
  auto* pad = dynamic_cast<HImgParamTouchPanel*>(touch->GetImgParamPanel());
  ASSERT_NE(pad, nullptr);
  ASSERT_NE(touch->GetTouchPadSwitch(), nullptr) << "a touch screen offers the pad";
  Tap(touch->GetTouchPadSwitch());
  ASSERT_TRUE(pad->IsPanelShown());
  ASSERT_NO_FATAL_FAILURE(RunSpectrumInTheVessel());
  ASSERT_TRUE(pad->IsPanelShown());
  HWidget* autoCalc = nullptr;
  ASSERT_TRUE(Eventually([&] { return (autoCalc = Shown(pad->GetPage(0), "Auto Calc")) != nullptr; }))
      << "the pad's PW page has no Auto Calc";
  HRealImgTool* tool = HRealImgTool::GetInstance();
  ASSERT_NE(tool, nullptr);
  ASSERT_FALSE(tool->GetCycleMark(HSpecAutoCalcView::kPwStrip).measured) << "measured before the press";
  // The gate's trackball mode holds the pointer while PW runs; a finger on
  // the pad is the touch screen's and presses the button all the same.
  auto* mouse = dynamic_cast<HResManager*>(FindObjectById(MOUSE_MANAGER_ID));
  ASSERT_NE(mouse, nullptr);
  const ResUserInfo* holder = mouse->GetHolder();
  ASSERT_TRUE(holder && holder->applicant);
  EXPECT_NE(holder->applicant->GetOwner(), static_cast<HObject*>(HMsgManager::Instance()->GetScreen()))
      << "something holds the pointer";
  HMeasImgInterface* images = GetMeasImgInterfaceHolder().Get();
  ASSERT_NE(images, nullptr);
  EXPECT_FALSE(images->IsAutoCalcOn()) << "the measurement side sees the calculation off before the press";
  Tap(autoCalc);
  const HRealDImgBePara* engine = HBeImgParam::GetPwPara(0);
  ASSERT_NE(engine, nullptr);
  ASSERT_TRUE(engine->AutoTraceSwitch) << "the engine's calculation is not on";
  EXPECT_TRUE(images->IsAutoCalcOn()) << "the measurement side sees the spectrum's calculation on";
  ASSERT_TRUE(Eventually([&] { return tool->GetCycleMark(HSpecAutoCalcView::kPwStrip).measured; }))
      << "Auto Calc measured no cycle";
  const HSpecCycleMark mark = tool->GetCycleMark(HSpecAutoCalcView::kPwStrip);
  // The measurement side is handed the cycle the strip shows marked (the
  // strip runs on, so its columns are checked against what it holds).
  HPWAutoTraceSegment segment;
  ASSERT_TRUE(Eventually([&] { return (segment = images->GetAutoTraceSegment()).valid == 1; }))
      << "no marked cycle reached the measurement side";
  EXPECT_EQ(segment.envelopeKind, mark.side);
  EXPECT_GT(segment.sampleCount, 0);
  EXPECT_EQ(segment.sampleCount, segment.end.column - segment.start.column);
  EXPECT_GE(segment.start.column, tool->FirstHeldColumn(HSpecAutoCalcView::kPwStrip));
  EXPECT_EQ(images->GetPeakVelocitySegment().envelopeKind, mark.side == 2 ? 2 : 1);
  // The measurement side draws the cycle it measures over the running
  // strip (whose columns are the spectrum area's pixel columns): a line
  // down the strip at each end, the envelope between them and the peak's
  // mark.
  const int32_t sn = HBaseImgParam::GetPwSn(0);
  const HImgRect strip = HBaseImgParam::GetPwRect(sn);
  EXPECT_EQ(segment.start.x, strip.left + segment.start.column);
  EXPECT_EQ(segment.end.x, strip.left + segment.end.column);
  auto* toMeasure = dynamic_cast<HImg2MeasLayerMsgProcessor*>(FindObjectById(IMG_TO_MEAS_PROCESSOR_ID));
  ASSERT_NE(toMeasure, nullptr);
  // Its half-second refresh runs on the program's 10 ms clock, which the
  // harness moves by hand.
  const HPWAutoCalcEngine& calc = toMeasure->GetEngine();
  const auto lineAt = [&](int32_t shape) {
    const std::vector<HPoint> points = calc.TraceDrawer()->ShapePoints(shape);
    return points.empty() ? -1 : points.front().x;
  };
  EXPECT_TRUE(Eventually([&] {
    for (int32_t tick = 0; tick < 60; ++tick) KernelTickIncrement();
    Pump();
    const HPWAutoTraceSegment now = images->GetAutoTraceSegment();
    return calc.TraceDrawer() && now.valid && lineAt(1) == now.start.x && lineAt(2) == now.end.x &&
           !calc.TraceDrawer()->ShapePoints(0).empty() && !calc.MarkDrawer()->ShapePoints(3).empty();
  })) << "no cycle drawn over the live strip";
  const auto* pw = dynamic_cast<const HPwImg*>(FindObjectById(HPwImg::kObjectId));
  ASSERT_NE(pw, nullptr);
  const double cmPerBin = (pw->GetDispParaRec().velocity[1] - pw->GetDispParaRec().velocity[0]) / 256.0;
  // The phantom's cycle, one millisecond at a time.
  const HSimHeart heart;
  double systole = 0;
  for (double t = 0; t < heart.periodMs; t += 1.0) systole = std::max(systole, heart.PeakVelocity(t));
  const double truePs = 100.0 * HSimPhantom::FlowTowardsFace(systole, 0.0);
  const double trueEd = 100.0 * HSimPhantom::FlowTowardsFace(heart.PeakVelocity(heart.periodMs - 1.0), 0.0);
  const double ps = mark.peak * cmPerBin, ed = mark.endDiastole * cmPerBin;
  std::printf("Auto Calc from the pad: PS %.1f cm/s (phantom %.1f), ED %.1f cm/s (phantom %.1f)\n", ps, truePs, ed,
              trueEd);
  EXPECT_NEAR(ps, truePs, truePs * 0.05) << "systolic peak";
  EXPECT_GE(ed, 0.0);
  EXPECT_LT(ed, trueEd + truePs / 4) << "end diastole";

  // Measuring on the frozen spectrum with the calculation on, the
  // measurement side calculates the marked cycle itself. Freezing replays
  // the strip and its calculation starts over on the replayed lines, so the
  // strip must show more than two heart cycles: the PW-only format's does
  // (the duplex strip's second of lines holds less than two).
  for (int32_t step = 0; step < 3; ++step) PressFunctionKey(*app, IMG_FUNC_PWB_FORMAT);
  ASSERT_EQ(Mode(), 0x400D);
  ASSERT_TRUE(Eventually([&] { return StoredFrames(CINE_KIND_PW) > 3 * static_cast<int32_t>(heart.periodMs / 4); }));
  // A mark needs two cycle starts in one sweep: one marked past the duplex
  // strip's width shows the wider strip holds enough lines to mark again.
  const int32_t duplexColumns = 239;
  ASSERT_TRUE(Eventually([&] {
    const HSpecCycleMark live = tool->GetCycleMark(HSpecAutoCalcView::kPwStrip);
    return live.valid && live.endColumn > duplexColumns;
  })) << "the PW-only strip marked no cycle past the duplex width";
  PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually(Frozen));
  // The replay runs on the time-line thread, which a loaded machine can
  // hold back far longer than the live strip needs.
  ASSERT_TRUE(Eventually([&] { return images->GetAutoTraceSegment().valid == 1; }, 120))
      << "the replayed strip marked no cycle";
  // The measurement side reads the marked cycle and its envelope through
  // the imaging root's facade.
  MeasImgFacadeRecorder facade;
  Key(SDLK_c, 4);  // Ctrl+C, the calipers
  auto* manager = dynamic_cast<HMeasManager*>(FindObjectById(MEAS_MANAGER_OBJECT_ID));
  ASSERT_NE(manager, nullptr);
  auto* automatic = dynamic_cast<HAutoCalcController*>(manager->GetRoot()->FindChildByKey(kMeasAutocalcId));
  ASSERT_NE(automatic, nullptr);
  HUnivMeasData peak;
  ASSERT_TRUE(Eventually([&] { return automatic->GetDataRecord(100136, peak); })) << "no automatic PS";
  EXPECT_TRUE(facade.Heard("GetCycleMark") && facade.Heard("ReadEnvelopeColumns"))
      << ::testing::PrintToString(facade.heard);
  EXPECT_EQ(automatic->Records().size(), 16u) << "15 values and the region's own";
  // The result window shows every group; the automatic one keeps its panel
  // at the top beside the velocity measurement Ctrl+C started, which has
  // the same group id.
  auto* window = dynamic_cast<HAssignedResultWindow*>(FindObjectById(MEAS_RESULT_WINDOW_ID));
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->GetAllGroups());
  EXPECT_TRUE(Eventually([&] { return window->HasAutoCalcPanel(); })) << "the automatic group in the result window";
  const HPWAutoTraceSegment frozen = images->GetAutoTraceSegment();
  EXPECT_NEAR(frozen.sampleCount, heart.periodMs / 4, heart.periodMs / 16) << "one heart cycle of 4-ms lines";
  ASSERT_FALSE(peak.values.empty());
  EXPECT_EQ(peak.values.front().unit, 5002) << "cm/s";
  // The frozen strip's marked beat is the one the freeze lands on: its peak
  // differs from beat to beat by the speckle of the flow's echoes. Its end
  // diastole and lowest velocity lie on the flow's side of the zero line
  // (within a bin's rounding), not on the other side's noise.
  HUnivMeasData end, lowest;
  ASSERT_TRUE(automatic->GetDataRecord(100137, end));
  ASSERT_TRUE(automatic->GetDataRecord(100138, lowest));
  ASSERT_FALSE(end.values.empty());
  ASSERT_FALSE(lowest.values.empty());
  const double frozenPs = peak.values.front().number, frozenEd = end.values.front().number,
               frozenMd = lowest.values.front().number;
  std::printf("Automatic PS, ED, MD on the frozen strip: %g, %g, %g cm/s\n", frozenPs, frozenEd, frozenMd);
  EXPECT_NEAR(frozenPs, truePs, truePs * 0.12) << "the frozen cycle's systolic peak";
  EXPECT_GE(frozenEd, -cmPerBin) << "end diastole";
  EXPECT_LT(frozenEd, trueEd + truePs / 4) << "end diastole";
  EXPECT_GE(frozenMd, -cmPerBin) << "lowest velocity";
  EXPECT_LE(frozenMd, frozenEd) << "lowest velocity";
  HUnivMeasData rate;
  ASSERT_TRUE(automatic->GetDataRecord(100144, rate));
  ASSERT_FALSE(rate.values.empty());
  // The rate is the marked cycle's: its columns at the strip's sweep time;
  // the phantom's own rate bounds it more loosely, as where the cycle starts
  // moves with the noise of its quiet diastole.
  const double msPerColumn = pw->GetParaRec().SweepTime();
  ASSERT_GT(msPerColumn, 0.0);
  std::printf("Automatic HR on the frozen strip: %d bpm over %d columns\n", rate.values.front().integer,
              frozen.sampleCount);
  EXPECT_NEAR(rate.values.front().integer, 60000.0 / (frozen.sampleCount * msPerColumn), 1.0)
      << frozen.sampleCount << " columns of " << msPerColumn << " ms";
  const double beats = 60000.0 / heart.periodMs;
  EXPECT_NEAR(rate.values.front().integer, beats, beats * 0.2) << "the phantom's rate";
}

// A finger dragged over the picture moves the mark the trackball holds, as
// the trackball does on the screen: while PW runs the gate goes down the
// line a pixel of the picture for each pixel the finger went down, the line
// goes the finger's way across, and once the finger rests the probe fires
// along the new line and listens at the new depth.
TEST_F(PwGateOnTouchScreen, AFingerDraggedOverThePictureCarriesTheGateAndTheProbeListensThere) {
  ASSERT_TRUE(UntilLive());
  ASSERT_NO_FATAL_FAILURE(RunPwBesideTheBPicture());
  auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
  ASSERT_NE(probe, nullptr);
  const double mmPerPixel = BPixelMm();
  ASSERT_GT(mmPerPixel, 0.05);
  ASSERT_TRUE(Eventually([] { return Range()->GetAdjustState() == HCDDispRange::kIdle; }));
  const Point top = Drawn(HDMarkLine::GATE_TOP), cursor = Drawn(HDMarkLine::CURSOR);
  const float depth = Range()->GetGateDepth();
  const int32_t line = Range()->GetLine();
  const double probeMm = probe->ZivudidBeam().gateMm;
  const HSimZivudidBeam firedAlong = probe->ZivudidBeam();
  constexpr int32_t kDown = 24, kAcross = 30;
  ASSERT_NO_FATAL_FAILURE(Drag(PictureMiddle(), kAcross, kDown));
  const auto moved = [&] { return Drawn(HDMarkLine::GATE_TOP).y - top.y; };
  EXPECT_TRUE(Eventually([&] { return std::fabs(moved() - kDown) <= 1.5; }))
      << "the gate's bar went " << moved() << " px down, the finger " << kDown;
  EXPECT_GT(Drawn(HDMarkLine::CURSOR).x, cursor.x + 5) << "the line stays where it was across the picture";
  EXPECT_NEAR(Range()->GetGateDepth() - depth, kDown * mmPerPixel / 10, 2e-3) << "cm";
  EXPECT_GT(Range()->GetLine(), line) << "the line moves against the finger";
  ASSERT_TRUE(Eventually([] { return Range()->GetAdjustState() == HCDDispRange::kIdle; }));
  EXPECT_FLOAT_EQ(GetFeParaInfo().PW_GatePos, Range()->GetGateDepth()) << "the front end's gate";
  const auto probeMoved = [&] { return probe->ZivudidBeam().gateMm - probeMm; };
  EXPECT_TRUE(Eventually([&] { return std::fabs(probeMoved() - kDown * mmPerPixel) < probe->SampleMm(); }))
      << "the probe's gate moved " << probeMoved() << " mm, " << kDown << " pixels are " << kDown * mmPerPixel;
  const auto turned = [&] {
    const HSimZivudidBeam now = probe->ZivudidBeam();
    return std::fabs(now.x0 - firedAlong.x0) + std::fabs(now.angle - firedAlong.angle);
  };
  EXPECT_TRUE(Eventually([&] { return turned() > 1e-3; })) << "the probe fires along the line it fired before";
}

// In M beside B the finger carries the M line across the picture the way
// it goes, and the probe fires the M line where the finger left it.
TEST_F(PwGateOnTouchScreen, AFingerDraggedOverTheMPictureCarriesTheMLineAndTheProbeFiresIt) {
  ASSERT_TRUE(UntilLive());
  MKeysToMB();
  ASSERT_TRUE(Eventually([] { return Mode() == 0x2001; })) << "no M/B " << std::hex << Mode();
  auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
  ASSERT_NE(probe, nullptr);
  ASSERT_TRUE(Eventually([] { return Drawn(HMMarkLine::CURSOR).x >= 0; })) << "no M line drawn";
  ASSERT_TRUE(Eventually([] { return Range()->GetAdjustState() == HCDDispRange::kIdle; }));
  const Point cursor = Drawn(HMMarkLine::CURSOR);
  const int32_t line = Range()->GetLine(), fired = probe->MLine();
  ASSERT_NO_FATAL_FAILURE(Drag(PictureMiddle(), -48, 0));
  ASSERT_TRUE(Eventually([] { return Range()->GetAdjustState() == HCDDispRange::kIdle; }));
  EXPECT_LT(Drawn(HMMarkLine::CURSOR).x, cursor.x - 10) << "the M line is drawn where it was";
  EXPECT_LT(Range()->GetLine(), line) << "the M line moves against the finger";
  EXPECT_TRUE(Eventually([&] { return probe->MLine() < fired - 5; }))
      << "the probe fires line " << probe->MLine() << ", was " << fired;
}

// The phased probe, which can do CW.
class CwGate : public PwGate {
 protected:
  static constexpr uint8_t kCtrl = 4;
  static constexpr int32_t kCwB = 0x5004;
  static constexpr int32_t kCardiacPackage = 2;
  // MOPID.CAR.MR.dP.dt, CAR.MR.dt, CAR.MR.dP.dt
  static constexpr int32_t kMrDpDtOperation = 104986, kMrDtItem = 103092, kMrDpDtItem = 103836;
  CwGate() : PwGate(WithPhasedProbe) {}
  ~CwGate() override { unsetenv("HALCYRA_SIM_PROBE"); }
  // The gate's one-way time the probe holds (control 0x802E, 160-MHz
  // ticks) as a depth.
  static double ProbeGateMm(HSimProbe& probe) {
    return static_cast<double>(probe.CtrlWord(kGateTimeWord) >> 16) * HSimPhantom::kSoundMmPerUs / 160.0;
  }
  static constexpr int32_t kGateTimeWord = 11;
  static float ImageGate() {
    return CwMarkValues(dynamic_cast<const HImg*>(FindObjectById(HCwImg::kObjectId))).gateDepth;
  }
};

// The PW page's trace key draws PW's trace. Then PW over tissue Doppler:
// the tissue page's base line and volume (which reached nobody) step the
// tissue spectrum's own values through the key arbiter, and the PW
// spectrum's stay; the volume shows on the parameter layer. The tissue
// page's "Curve" opens the dialog of the tissue maps the spectrum is drawn
// through now.
TEST_F(CwGate, InTissueDopplerTheSpectrumsBaseLineAndVolumeAreTheTissueOnes) {
  Pump();
  HObject asker;
  const auto pw = [&](int32_t mail) { return static_cast<int32_t>(asker.SendMail(3811, mail, 9, 0)); };
  // First plain PW: the PW page's own trace key (it reached nobody) draws
  // the maximum-velocity trace, and again takes it away.
  PwKeysToPwB();
  Key(SDLK_F6);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x4004; }));
  const int32_t trace = pw(24999);
  for (const int32_t expected : {1 - trace, trace}) {
    PressFunctionKey(asker, 53349);
    Pump();
    EXPECT_EQ(pw(24999), expected) << "PW's maximum trace";
    EXPECT_EQ(HBeImgParam::GetPwMaxVelTrace(0) != 0, expected != 0);
  }
  // The PW page's "Dynamic Range" steps PW's compression.
  const int32_t range = pw(25208);
  PostUiInput(53420, UI_INC_DEC, range > 48 ? -1 : 1);
  Pump();
  EXPECT_NE(pw(25208), range) << "PW's dynamic range";
  // The PW page's "Speed" steps the sweep speed and the lines the front
  // end sends together.
  const auto sweep = [&] { return static_cast<int32_t>(asker.SendMail(HMDESpeed::kObjectId, HMDESpeed::kMailId, 9, 0)); };
  const int32_t speed = sweep();
  PostUiInput(53770, UI_INC_DEC, speed > 1 ? -1 : 1);
  Pump();
  EXPECT_NE(sweep(), speed) << "PW's sweep speed";
  EXPECT_EQ(GetFeParaInfo().M_LineCount, HMDESpeed::SpeedFactor(sweep()));
  // Back, so that the strip sweeps its width as fast as before.
  PostUiInput(53770, UI_INC_DEC, speed > 1 ? 1 : -1);
  Pump();
  EXPECT_EQ(sweep(), speed) << "PW's sweep speed back";
  // The PW page's "Invert" turns PW's spectrum over, and back.
  for (const int32_t expected : {1, 0}) {
    PressFunctionKey(asker, 53347);
    Pump();
    EXPECT_EQ(pw(25021), expected) << "PW's spectrum turned over";
  }
  Key(SDLK_F1);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; }));
  Key(SDLK_u, kCtrl);
  ASSERT_EQ(asker.SendMail(3668, 24487, 9, 0), 3) << "tissue velocity";
  PwKeysToPwB();
  Key(SDLK_F6);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x4004; })) << "the spectrum side of PW+B";
  ASSERT_TRUE(Eventually([&] { return pw(25160) == 1; })) << "the spectrum is not in its tissue mode";
  const int32_t baseLine = pw(25210), pwBaseLine = pw(25193);
  PostUiInput(53697, UI_INC_DEC, baseLine > 4 ? -1 : 1);
  Pump();
  EXPECT_NE(pw(25210), baseLine) << "the tissue spectrum's base line";
  EXPECT_EQ(pw(25193), pwBaseLine) << "PW's base line";
  const int32_t volume = pw(25212), pwVolume = pw(24322);
  PostUiInput(53722, UI_INC_DEC, volume > 50 ? -3 : 3);
  Pump();
  EXPECT_NE(pw(25212), volume) << "the tissue spectrum's volume";
  EXPECT_EQ(pw(24322), pwVolume) << "PW's volume";
  EXPECT_NE(FindObjectById(PARAM_ID_VOLUME), nullptr) << "the parameter layer shows no volume";
  // The tissue page's gamma key: the tissue spectrum's grey-map table, and
  // the map it is drawn through; PW's table stays. Then set back.
  {
    const auto map = [] {
      const uint32_t* m = HBeImgParam::GetPwColorMap(HBaseImgParam::GetPwSn(0));
      return m ? std::vector<uint32_t>(m, m + 256) : std::vector<uint32_t>{};
    };
    const int32_t gamma = pw(25165), pwGamma = pw(25157);
    const std::vector<uint32_t> drawn = map();
    PressFunctionKey(asker, 53684);
    Pump();
    EXPECT_NE(pw(25165), gamma) << "the tissue spectrum's gamma";
    EXPECT_EQ(pw(25157), pwGamma) << "PW's gamma";
    EXPECT_NE(map(), drawn) << "the tissue spectrum is drawn through the same map";
    asker.SendMail(3811, 25165, ParaOp::kSet, gamma);
    Pump();
  }
  // The tissue page's "Curve", while no trace is drawn over the spectrum
  // (a trace is not drawn through the map).
  ExpectSpectrumCurveDarkens(
      app, kTvdGrayCurve, FUNC_TVD_GRAY_CURVE,
      {[] {
         const HImgRect r = HBaseImgParam::GetPwRect(HBaseImgParam::GetPwSn(0));
         return BrightPixelsIn(r.left, r.top, r.right, r.bottom);
       },
       [] { return HBeImgParam::GetPwColorMap(HBaseImgParam::GetPwSn(0)); }, BrightBesidePixels},
      [&](const std::function<bool()>& done) { return Eventually(done, 60); });
  // The tissue page's trace, calculation and inversion keys: the tissue
  // spectrum's values, PW's stay.
  const int32_t tissueRange = pw(25209), pwRange = pw(25208);
  PostUiInput(53710, UI_INC_DEC, tissueRange > 48 ? -1 : 1);
  Pump();
  EXPECT_NE(pw(25209), tissueRange) << "the tissue spectrum's dynamic range";
  EXPECT_EQ(pw(25208), pwRange) << "PW's dynamic range";
  const struct {
    int32_t item, mail, pwMail;
  } keys[] = {{53676, 25180, 24999}, {53677, 25182, 25000}, {53694, 25191, 25092}, {53675, 25179, 25021}};
  for (const auto& k : keys) {
    const int32_t before = pw(k.mail), pwBefore = pw(k.pwMail);
    PressFunctionKey(asker, k.item);
    Pump();
    EXPECT_EQ(pw(k.mail), 1 - before) << k.item;
    EXPECT_EQ(pw(k.pwMail), pwBefore) << k.item << ": PW's";
  }
}

// In live B on the phased probe the colour key (F3), the power key (Ctrl+Q)
// and the tissue key (Ctrl+U) step the front end's colour mode round the
// key table: {tissue flag, B colour mode} after each key, 1 colour flow,
// 2 power, 3 tissue velocity, 4 tissue power; B (F1) turns colour off.
TEST_F(CwGate, TheColourPowerAndTissueKeysStepTheColourModeRoundInB) {
  Pump();
  HObject asker;
  const auto values = [&] {
    int32_t v[4] = {-1, -1, -1, -1};
    asker.SendMail(3668, 24440, 9, reinterpret_cast<intptr_t>(v));
    return std::vector<int32_t>{v[0], v[1]};
  };
  ASSERT_EQ(values(), (std::vector<int32_t>{0, 0}));
  constexpr int32_t kColour = SDLK_F3, kPower = SDLK_q, kTissue = SDLK_u, kB = SDLK_F1;
  const struct {
    int32_t key;
    std::vector<int32_t> after;
  } steps[] = {
      {kColour, {0, 1}}, {kPower, {0, 2}}, {kColour, {0, 1}}, {kColour, {0, 0}}, {kTissue, {1, 3}},
      {kPower, {1, 4}},  {kColour, {1, 3}}, {kColour, {0, 0}}, {kPower, {0, 2}},  {kTissue, {1, 4}},
      {kTissue, {0, 2}}, {kPower, {0, 0}},  {kTissue, {1, 3}}, {kB, {0, 0}},
  };
  int32_t n = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(n++);
    Key(step.key, step.key == kPower || step.key == kTissue ? kCtrl : 0);
    Pump();
    EXPECT_EQ(values(), step.after);
    EXPECT_EQ(Mode(), 0x1101) << "the keys stay in B";
  }
}

// In live B with colour on the phased probe, colour flow and tissue Doppler
// each keep the colour box they were left with: the box the trackball moved
// in colour flow is not tissue Doppler's, and the tissue key (Ctrl+U) back
// and forth brings each mode's own box back to the front end.
TEST_F(CwGate, ColourFlowAndTissueDopplerEachScanTheColourBoxTheyWereLeftWith) {
  Pump();
  HObject asker;
  const auto tissueOn = [&] { return asker.SendMail(3668, 24496, 9, 0) == 1; };
  using Box = std::vector<int32_t>;
  const auto scanned = [] {
    const FeParaInfo& f = GetFeParaInfo();
    return Box{f.C_DispLineStart, f.C_DispLineEnd, f.C_DispPointStart, f.C_DispPointEnd};
  };
  const auto text = [](const Box& b) {
    return "lines " + std::to_string(b[0]) + ".." + std::to_string(b[1]) + ", points " + std::to_string(b[2]) +
           ".." + std::to_string(b[3]);
  };
  // The probe takes the box once the trackball rests.
  const auto moveBox = [&](int16_t dx, int16_t dy) {
    const Box before = scanned();
    for (int32_t i = 0; i < 4; ++i) Trackball(dy, dx);
    EXPECT_TRUE(Eventually([&] { return scanned() != before; })) << "the front end's box stays at " << text(before);
    return scanned();
  };
  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == 8; })) << "B with colour";
  ASSERT_FALSE(tissueOn());
  const Box flow = moveBox(10, 10);

  Key(SDLK_u, kCtrl);
  ASSERT_TRUE(tissueOn());
  EXPECT_TRUE(Eventually([&] { return scanned() != flow; }))
      << "tissue Doppler scans colour flow's moved box, " << text(flow);
  const Box tissue = moveBox(-10, -10);
  ASSERT_NE(tissue, flow);

  Key(SDLK_u, kCtrl);
  ASSERT_FALSE(tissueOn());
  EXPECT_TRUE(Eventually([&] { return scanned() == flow; }))
      << "colour flow's box is " << text(flow) << ", the front end scans " << text(scanned());
  Key(SDLK_u, kCtrl);
  ASSERT_TRUE(tissueOn());
  EXPECT_TRUE(Eventually([&] { return scanned() == tissue; }))
      << "tissue Doppler's box is " << text(tissue) << ", the front end scans " << text(scanned());
}

// The CW page's own keys (they reached nobody): the scale, the acoustic
// power and the correction angle, by the step and the quick angle; its
// "Curve" opens the spectrum's own curve dialog, through whose map the
// spectrum is drawn.
TEST_F(CwGate, TheCwPagesKeysStepWhatTheyName) {
  Pump();
  CwKeysToCwB();
  ASSERT_EQ(Mode(), kCwB) << "CW+B";
  const FeParaInfo& fe = GetFeParaInfo();
  HObject asker;
  const auto angle = [&] { return double(asker.SendMail(3812, 24993, 9, 0)); };
  ExpectPageKeysStep({
      {"Scale", 53466, CW_SCALE_ID, CW_SCALE_MAIL, [&] { return double(fe.CW_ScaleIndex); }},
      {"A.power", 53779, 3604, 24413, [&] { return double(fe.ApowerLevel); }},
      {"Angle", 53427, 3812, 24993, angle},
      {"Quick Angle", 53459, 3812, 24993, angle},
  });
  ExpectSpectrumCurveDarkens(
      app, kCwGrayCurve, FUNC_CW_GRAY_CURVE,
      {[] {
         const HImgRect r = HBaseImgParam::GetCwRect(HBaseImgParam::GetCwSn(0));
         return BrightPixelsIn(r.left, r.top, r.right, r.bottom);
       },
       [] { return HBeImgParam::GetCwColorMap(HBaseImgParam::GetCwSn(0)); }, BrightBesidePixels},
      [&](const std::function<bool()>& done) { return Eventually(done, 60); });
}

TEST_F(CwGate, TheTrackballMovesTheCwGateTheProbeFocusesAndTheCursorShowsIt) {
  auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
  ASSERT_NE(probe, nullptr);
  Pump();
  // First TDI, which the phased array offers: the panel's TDI key (Ctrl+U)
  // makes the B picture scan with tissue velocity, coloured on the screen,
  // and the TDI switch shows it; the key again leaves colour flow (no TDI),
  // which the colour key turns off.
  {
    HObject asker;
    auto tdi = [&] { return asker.SendMail(3562, 25288, 9, 0); };
    auto colourKind = [&] { return asker.SendMail(3668, 24487, 9, 0); };
    auto colouredPixels = [] {
      HViewRect picture;
      {
        HBeImgParamLock lock(HBeImgParam::GetInstance());
        picture = HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
      }
      int32_t coloured = 0;
      for (uint32_t px : ScreenArea::Pixels(picture)) {
        const int32_t r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
        coloured += std::abs(r - g) > 40 || std::abs(g - b) > 40;
      }
      return coloured;
    };
    ASSERT_EQ(tdi(), 0);
    const int32_t before = colouredPixels();
    std::map<uint32_t, uint32_t> received;
    probe->TakeWriteLog();
    Key(SDLK_u, kCtrl);
    EXPECT_EQ(colourKind(), 3) << "tissue velocity";
    EXPECT_EQ(tdi(), 1);
    EXPECT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == 8; })) << "the front end scans no colour";
    EXPECT_TRUE(Eventually([&] { return colouredPixels() > before + 200; }))
        << "no tissue colour on the screen: " << colouredPixels() << " coloured pixels, " << before << " before";
    // The front end scans tissue Doppler: the colour frequency is taken from
    // the tissue entries (2 and 3), the same two colour entries of the
    // probe's data, and flow's own choice comes back after it.
    const auto colourFrequency = [&] { return asker.SendMail(3626, 24401, 9, 0); };
    EXPECT_EQ(GetFeParaInfo().TDI_Mode, 1);
    EXPECT_GE(colourFrequency(), 2);
    EXPECT_EQ(GetFeParaInfo().C_Freq, colourFrequency() - 2) << "a colour entry of the probe's";
    // The colour pulse the probe fires is its tissue folder's (3.0 or 3.5
    // MHz, in whole 160-MHz ticks), its normal folder's (2.0 or 2.5) again
    // after it.
    const auto colourPulseMhz = [&] {
      for (const HSimProbe::RegisterWrite& w : probe->TakeWriteLog()) received[w.address] = w.value;
      uint32_t words[32] = {};
      for (uint32_t w = 0; w < 32; ++w) words[w] = received[HSimProbe::kTxCodeBase + 4 * (128 + w)];
      return HSimProbe::PulseHz(words, 32) / 1e6;
    };
    const auto near = [](double mhz, std::initializer_list<double> any) {
      return std::any_of(any.begin(), any.end(), [mhz](double m) { return std::fabs(mhz - m) < 1e-6; });
    };
    EXPECT_TRUE(Eventually([&] { return near(colourPulseMhz(), {160.0 / 54, 160.0 / 46}); }))
        << colourPulseMhz() << " MHz";
    Key(SDLK_u, kCtrl);
    EXPECT_EQ(colourKind(), 1) << "colour flow";
    EXPECT_EQ(tdi(), 0);
    EXPECT_EQ(GetFeParaInfo().TDI_Mode, 0);
    EXPECT_LE(colourFrequency(), 1);
    EXPECT_EQ(GetFeParaInfo().C_Freq, colourFrequency());
    EXPECT_TRUE(Eventually([&] { return near(colourPulseMhz(), {2.0, 2.5}); })) << colourPulseMhz() << " MHz";
    PressFunctionKey(asker, 53275);
    Pump();
    ASSERT_EQ(colourKind(), 0);
    ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == 0; }));
  }
  CwKeysToCwB();
  ASSERT_EQ(Mode(), kCwB) << "CW+B";
  ASSERT_NE(Range(), nullptr);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CW_GatePos > 0.0f; })) << "the front end has no CW gate";
  ASSERT_FLOAT_EQ(GetFeParaInfo().CW_GatePos, Range()->GetCwGateDepth());
  const float start = Range()->GetCwGateDepth();
  const float pwGate = GetFeParaInfo().PW_GatePos;
  for (int16_t dy : {10, 10, 10, -4}) Trackball(dy);
  const float moved = Range()->GetCwGateDepth();
  ASSERT_GT(moved, start + 0.2f) << "the trackball moves the CW gate deeper";
  // The gate reaches the front end once the drag pauses.
  EXPECT_TRUE(Eventually([&] { return GetFeParaInfo().CW_GatePos == moved; }))
      << "the front end's CW gate " << GetFeParaInfo().CW_GatePos << ", the cursor's " << moved;
  EXPECT_FLOAT_EQ(GetFeParaInfo().PW_GatePos, pwGate) << "the PW gate stays";
  // The probe holds the gate's one-way time (within a millimetre of the
  // cursor's depth).
  ASSERT_TRUE(Eventually([&] { return std::fabs(ProbeGateMm(*probe) - moved * 10.0) < 1.0; }))
      << "the probe's gate lies at " << ProbeGateMm(*probe) << " mm, the cursor's at " << moved * 10 << " mm";
  EXPECT_FLOAT_EQ(ImageGate(), moved) << "the cursor's gate";
  for (int16_t dy : {-10, -10, -10, -10, -10}) Trackball(dy);
  const float back = Range()->GetCwGateDepth();
  ASSERT_LT(back, moved - 0.2f);
  EXPECT_TRUE(Eventually([&] { return std::fabs(ProbeGateMm(*probe) - back * 10.0) < 1.0; }))
      << "the probe's gate lies at " << ProbeGateMm(*probe) << " mm, the cursor's at " << back * 10 << " mm";

  // CW's "WF": each step takes the next of the seven wall filters into the
  // CW processing (the level's high pass, no longer PW's), and the area's
  // "WF " row shows its cut-off, the PRF times the level's ratio.
  {
    HObject asker;
    const auto level = [&] { return static_cast<int32_t>(asker.SendMail(3677, 24448, 9, 0)); };
    const auto* area = FindFirstOf<HCwParaArea>(HMsgManager::Instance());
    ASSERT_NE(area, nullptr);
    ASSERT_NE(area->GetWallFilterItem(), nullptr);
    const HFeImgParam& fe = HFeImgParam::GetInstance();
    for (int32_t step = 0; step < HFeParamFacade::kCwWallFilters; ++step) {
      const int32_t before = level();
      PressFunctionKey(asker, 53496);
      Pump();
      const int32_t now = level();
      SCOPED_TRACE(testing::Message() << "level " << now);
      EXPECT_EQ(now, (before + 1) % HFeParamFacade::kCwWallFilters);
      const float ratio = HFeParamFacade::GetZivudidWallFilterRatio(5, now);
      double a[9], b[9];
      ASSERT_TRUE(HFeParamCalc::CwWallFilterSections(ratio, a, b));
      EXPECT_EQ(std::vector<float>(fe.m_CwProc.wallB, fe.m_CwProc.wallB + 9), std::vector<float>(b, b + 9));
      EXPECT_EQ(std::vector<float>(fe.m_CwProc.wallA, fe.m_CwProc.wallA + 9), std::vector<float>(a, a + 9));
      const auto* image = dynamic_cast<const HCwImg*>(FindObjectById(HCwImg::kObjectId));
      ASSERT_NE(image, nullptr);
      ASSERT_GT(image->GetParaRec().prf, 0);
      const std::string want = std::to_string(static_cast<int32_t>(image->GetParaRec().prf * static_cast<double>(ratio)));
      EXPECT_TRUE(Eventually([&] { return area->GetWallFilterItem()->GetValueText() == want; }))
          << "the row shows " << area->GetWallFilterItem()->GetValueText() << ", not " << want;
    }
  }

  // CW's "T/F Res": each step takes the next of the four window lengths
  // into the CW processing (PW's stays), and the CW image records the level.
  {
    HObject asker;
    const auto level = [&] { return static_cast<int32_t>(asker.SendMail(3718, 24504, 9, 0)); };
    const HFeImgParam& fe = HFeImgParam::GetInstance();
    const float pwWindow = fe.m_PwProc.windowLines;
    const auto* image = dynamic_cast<const HCwImg*>(FindObjectById(HCwImg::kObjectId));
    ASSERT_NE(image, nullptr);
    const float windows[4] = {4.0f, 6.0f, 8.0f, 12.0f};
    for (int32_t step = 0; step < 4; ++step) {
      const int32_t before = level();
      PressFunctionKey(asker, 53623);
      Pump();
      const int32_t now = level();
      SCOPED_TRACE(testing::Message() << "level " << now);
      EXPECT_EQ(now, (before + 1) % 4);
      ASSERT_GE(now, 0);
      ASSERT_LT(now, 4);
      EXPECT_FLOAT_EQ(fe.m_CwProc.windowLines, windows[now]);
      EXPECT_TRUE(Eventually([&] { return image->GetParaRec().resolution == now; })) << "the CW image keeps " << image->GetParaRec().resolution;
    }
    EXPECT_FLOAT_EQ(fe.m_PwProc.windowLines, pwWindow) << "PW's window moved with CW's";
  }

  // CW's own page: its base line, volume and automatic calculation reach
  // the CW spectrum through the key arbiter (before, these keys reached
  // nobody). The base line moves the same way on the screen for a turn of
  // the knob, the spectrum turned over or not; a volume turn sets the CW
  // sound and the parameter layer shows it.
  {
    HObject asker;
    const auto cwValue = [&](int32_t mail) { return static_cast<int32_t>(asker.SendMail(3812, mail, 9, 0)); };
    HSpectrumRulerView spectrum;
    const auto turnBaseLine = [&](int32_t steps) {
      const int32_t row = spectrum.GetBaselineRow();
      PostUiInput(53490, UI_INC_DEC, steps);
      Pump();
      EXPECT_TRUE(Eventually([&] { return spectrum.GetBaselineRow() != row; })) << "the base line stands at " << row;
      return spectrum.GetBaselineRow() - row;
    };
    const int32_t baseLine = cwValue(25193);
    const int32_t upright = turnBaseLine(1);
    EXPECT_NE(cwValue(25193), baseLine) << "CW's base line";
    ASSERT_FALSE(spectrum.IsDisplayInverted());
    PressFunctionKey(asker, 53444);
    Pump();
    ASSERT_TRUE(Eventually([&] { return spectrum.IsDisplayInverted(); })) << "the CW spectrum turned over";
    const int32_t turned = turnBaseLine(1);
    EXPECT_EQ(turned > 0, upright > 0) << "the base line moved " << upright << " rows upright, " << turned
                                       << " turned over";
    turnBaseLine(-1);
    PressFunctionKey(asker, 53444);
    Pump();
    ASSERT_TRUE(Eventually([&] { return !spectrum.IsDisplayInverted(); }));
    turnBaseLine(-1);
    EXPECT_EQ(cwValue(25193), baseLine) << "the base line back where it was";

    // CW's sound, gain and dynamic range come from CW's own processing
    // set, which the probe's values fill when the probe is taken.
    EXPECT_EQ(std::memcmp(&GetZivudidProcTable()->second, &GetZivudidProcTable()->first, sizeof(HZivudidProcSet)), 0)
        << "CW's processing set is not the probe's";
    const int32_t volume = cwValue(24322);
    PostUiInput(53721, UI_INC_DEC, volume > 50 ? -3 : 3);
    Pump();
    const int32_t louder = cwValue(24322);
    EXPECT_NE(louder, volume) << "CW's volume";
    EXPECT_DOUBLE_EQ(HBeImgParam::GetCwSoundGain(0), HDscParamFacade::AudioLevelOf(GetZivudidProcTable()->second, louder))
        << "CW's sound";
    EXPECT_NE(FindObjectById(PARAM_ID_VOLUME), nullptr) << "the parameter layer shows no volume";

    // The CW page's "Dynamic Range" steps CW's compression, not PW's.
    const int32_t range = cwValue(25208), pwRange = static_cast<int32_t>(asker.SendMail(3811, 25208, 9, 0));
    PostUiInput(53421, UI_INC_DEC, range > 48 ? -1 : 1);
    Pump();
    EXPECT_NE(cwValue(25208), range) << "CW's dynamic range";
    EXPECT_EQ(asker.SendMail(3811, 25208, 9, 0), pwRange) << "PW's dynamic range";
    // The CW page's "Speed" steps the sweep speed CW's spectrum shows.
    const auto sweep = [&] { return static_cast<int32_t>(asker.SendMail(HMDESpeed::kObjectId, HMDESpeed::kMailId, 9, 0)); };
    const int32_t speed = sweep();
    PostUiInput(53771, UI_INC_DEC, speed > 1 ? -1 : 1);
    Pump();
    EXPECT_NE(sweep(), speed) << "CW's sweep speed";
    EXPECT_EQ(GetFeParaInfo().M_LineCount, HMDESpeed::SpeedFactor(sweep()));
    // The CW page's trace key draws CW's trace, not the hidden PW image's.
    const int32_t trace = cwValue(24999), pwTrace = static_cast<int32_t>(asker.SendMail(3811, 24999, 9, 0));
    for (const int32_t expected : {1 - trace, trace}) {
      PressFunctionKey(asker, 53445);
      Pump();
      EXPECT_EQ(cwValue(24999), expected) << "CW's maximum trace";
      EXPECT_EQ(HBeImgParam::GetCwMaxVelTrace(0) != 0, expected != 0);
      EXPECT_EQ(asker.SendMail(3811, 24999, 9, 0), pwTrace) << "PW's trace";
    }

    const int32_t calc = cwValue(25092);
    for (const int32_t expected : {1 - calc, calc}) {
      PressFunctionKey(asker, 53509);
      Pump();
      EXPECT_EQ(cwValue(25092), expected) << "CW's automatic calculation";
      EXPECT_EQ(HBeImgParam::GetCwAutoTraceSwitch(0) != 0, expected != 0);
    }
  }

  // Frozen, the cardiac package's mitral regurgitation dP/dt: CW's scale
  // shows the -1 and -3 m/s levels the ruler holds its points on, which
  // PW's never reaches. The heart rate the Doppler study asks first is
  // cancelled. Each [Set] lands on its level's row whatever the trackball's
  // rows; the time between the columns gives the result and the report.
  // The scale knob (Ctrl+]) widens the scale until -3 m/s shows, a little
  // above the spectrum's bottom.
  const auto* cw = dynamic_cast<const HCwImg*>(FindObjectById(HCwImg::kObjectId));
  ASSERT_NE(cw, nullptr);
  for (int32_t step = 0; step < 10 && cw->GetDispParaRec().velocity[0] > -310.0f; ++step) {
    WindowInputCapture().KeyDown(SDLK_RIGHTBRACKET, kCtrl, false, false);
    Pump();
  }
  ASSERT_LT(cw->GetDispParaRec().velocity[0], -310.0f) << "the widest CW scale";
  const int32_t lines = StoredFrames(CINE_KIND_CW);
  ASSERT_TRUE(Eventually([&] { return StoredFrames(CINE_KIND_CW) > lines + 300; }, 120));
  Key(SDLK_f, kCtrl);
  ASSERT_TRUE(Eventually(Frozen));
  DialogStepDriver driver(app, {});
  driver.OnNextDialog([] {
    HMeasStudy* study = RunningMeasStudy();
    auto* input = study ? dynamic_cast<HHRInputController*>(study->GetController()) : nullptr;
    auto* dialog = input ? dynamic_cast<HHRMenuInputDlg*>(input->GetDialog()) : nullptr;
    ASSERT_NE(dialog, nullptr);
    dialog->OnCancel();
  });
  // Ctrl+M opens the abdominal exam's own package; its title switches to
  // the Cardiac one.
  Key(SDLK_m, kCtrl);
  ASSERT_TRUE(Eventually([] { return RunningMeasStudy() && RunningMeasPackage() > 0; }));
  ASSERT_TRUE(SwitchMeasPackageByTitle(kCardiacPackage));
  ASSERT_TRUE(Eventually([&] { return RunningMeasPackage() == kCardiacPackage && driver.ran; }));
  ASSERT_TRUE(Eventually([] { return HBaseDialog::GetModalCount() == 0; }));
  auto* layer = dynamic_cast<HMeasLayer*>(FindObjectById(MEAS_LAYER_ID));
  ASSERT_NE(layer, nullptr);
  for (int32_t page = 0; page < 12 && MeasMenuSlotFor(MEAS_MAIL_SELECT_ITEM, kMrDpDtOperation) < 0; ++page) {
    HObject().SendMail(MEAS_MANAGER_OBJECT_ID, MENU_MAIL_PAGE_SHOWN_NEXT, 0, 0);
    Pump();
  }
  const int32_t slot = MeasMenuSlotFor(MEAS_MAIL_SELECT_ITEM, kMrDpDtOperation);
  ASSERT_GE(slot, 0) << "no MR dP/dt in the cardiac menu";
  PostUiInput(slot, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return layer->GetCaliper() && layer->GetLastRequestedMethod() == 35; }))
      << "the ruler refused the CW scale";
  HRuler* dpdt = layer->GetCaliper();
  ASSERT_STREQ(dpdt->GetClassName(), "HRulerMRIntegral");
  HSpectrumRulerView spectrum;
  const HRect strip = spectrum.GetImageRegion();
  char program[300];
  std::snprintf(program, sizeof program,
                "import numpy as np\nb,vs,inv=%d,np.float32(%.9g),%d\n"
                "rows=[b+(-1 if inv else 1)*int(np.float32(v)/vs) for v in (100,300)]\nprint(*rows)",
                spectrum.GetBaselineRow(), spectrum.GetVelocityPerPixel(), spectrum.IsDisplayInverted() ? 1 : 0);
  const ProgramResult levels = RunProgram({"/usr/bin/python3", "-c", program});
  ASSERT_EQ(levels.status, 0) << levels.out;
  int32_t row1 = 0, row3 = 0;
  ASSERT_EQ(std::sscanf(levels.out.c_str(), "%d %d", &row1, &row3), 2) << levels.out;
  ASSERT_TRUE(strip.top <= row3 && row3 < strip.bottom) << "-3 m/s at row " << row3;
  for (int i = 0; i < 4; ++i) Trackball(-8, -6);
  const HPoint first = dpdt->GetCursor();
  EXPECT_EQ(first.y, row1) << "held on the -1 m/s level";
  Set();
  for (int i = 0; i < 4; ++i) Trackball(9, 4);
  const HPoint second = dpdt->GetCursor();
  EXPECT_EQ(second.y, row3) << "held on the -3 m/s level";
  ASSERT_GT(second.x, first.x);
  Set();
  ASSERT_TRUE(Eventually([&] { return layer->GetFinishedRulers().size() == 1; }));
  std::snprintf(program, sizeof program,
                "import numpy as np\nt=np.float32(%d)*np.float32(%.9g)\n"
                "print('%%.3f'%%(t/1000),'%%.0f'%%t,'%%.2f'%%(32000/t))",
                second.x - first.x, spectrum.GetMsPerPixel());
  const ProgramResult python = RunProgram({"/usr/bin/python3", "-c", program});
  ASSERT_EQ(python.status, 0) << python.out;
  char seconds[16] = {}, ms[16] = {}, rate[16] = {};
  ASSERT_EQ(std::sscanf(python.out.c_str(), "%15s %15s %15s", seconds, ms, rate), 3) << python.out;
  // The window follows the ruler while it moves: it is read once it shows
  // the finished time.
  for (const std::string& want : {std::string("MR dt=") + seconds + " S", std::string("dP/dt=") + rate + " mmHg/s"})
    EXPECT_TRUE(Eventually([&] {
      const std::vector<std::string> rows = ResultWindowRows();
      return std::find(rows.begin(), rows.end(), want) != rows.end();
    })) << want << " in the result window: " << ::testing::PrintToString(ResultWindowRows());
  const HCurExamReportData report = ReadCurrentExamReport(*HPatientManager::Instance());
  std::string time, slope;
  for (const HReportValueRow& row : report.values) {
    if (row.dataId == kMrDtItem) time = row.value;
    if (row.dataId == kMrDpDtItem) slope = row.value;
  }
  EXPECT_EQ(time, ms) << "the report's regurgitation time";
  EXPECT_EQ(slope, rate) << "the report's dP/dt";
}

}  // namespace
