/*
 * Carries a volume probe's motor from settings to motion through one plan block that fits the
 * probe. SelectVariant makes the block, and until then the settings and the start do nothing.
 * SetSwingAngle and SetMode fill in its inputs, and Apply adds the rates and angles that depend on
 * both, so it comes after them. Start works out the plan, hands it to the controller and waits for
 * the motor; Stop withdraws it. The outcome of these waits goes to the diagnose log, not to the
 * caller.
 */
#include "zivudid/application/UltraSys/SysCtrl/HVolumeProbeCmdMng.h"

#include <algorithm>
#include <cmath>

#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/SysCtrl/HFeNotifier.h"
#include "zivudid/application/UltraSys/SysCtrl/HVolumeProbeData.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/peripheral/file/HHostPath.h"
#include "zivudid/component/VolumeImaging/HVolumeCapture.h"

namespace {
// Written in the GBK code page: "swing finished" and "swing not finished".
constexpr const char* kSwingDone = "swing \xB0\xDA\xB6\xAF\xBD\xE1\xCA\xF8 !";
constexpr const char* kSwingNotDone = "swing \xB0\xDA\xB6\xAF\xCE\xB4\xBD\xE1\xCA\xF8!";
}  // namespace

HVolumeProbeCmdMng& HVolumeProbeCmdMng::GetInstance() {
  static HVolumeProbeCmdMng manager;
  return manager;
}

// The link keeps a pointer to this object and reaches it through that, so the destructor takes the
// pointer back.
HVolumeProbeCmdMng::HVolumeProbeCmdMng() { HProbeLink::GetInstance().SetVolumeCommands(this); }

HVolumeProbeCmdMng::~HVolumeProbeCmdMng() { HProbeLink::GetInstance().SetVolumeCommands(nullptr); }

// This sends no stop to the controller, while a plan given to Load dies with the block. A running
// motor must be stopped first. The registration with the link stays.
void HVolumeProbeCmdMng::Reset() {
  m_kind = kNone;
  m_block.reset();
  m_running = false;
  m_data = nullptr;
  m_mode = 0;
  m_versionReads = -1;
  m_version = 0;
  m_versionValid = false;
  m_controller = nullptr;
  m_clock = nullptr;
  m_superSpeed = nullptr;
}

HVolumeProbeCmdMng::Kind HVolumeProbeCmdMng::VariantOf(int32_t probeId) {
  if (probeId == 216 || probeId == 232) return kNdk;
  if (probeId == 231) return kSonic;
  return kNone;
}

HOperationSystem::HMonotonicClock& HVolumeProbeCmdMng::Clock() const {
  return m_clock ? *m_clock : HOperationSystem::GetMonotonicClock();
}

void HVolumeProbeCmdMng::SelectVariant(int32_t probeId) {
  const Kind kind = VariantOf(probeId);
  // The same variant keeps its block with all the inputs set so far. A new variant starts with a
  // fresh block, so mode and rates must be set again.
  if (kind == m_kind) return;
  m_kind = kind;
  m_block.reset();
  if (kind == kNdk) m_block = std::make_unique<H4DProbeNDKCmd>();
  if (kind == kSonic) m_block = std::make_unique<H4DProbeSonicCmd>();
  // The capture may have set its swing before the probe's scan made the
  // block: the new block starts from the swing the link was given last.
  const int32_t swing = HProbeLink::GetInstance().Sockets().swingAngle;
  if (m_block && swing != 0) SetSwingAngle(static_cast<uint32_t>(swing));
}

void HVolumeProbeCmdMng::SetSwingAngle(uint32_t value) {
  if (!m_block) return;
  // Only the low 16 bits count, and they are held to 10 to 70: 0 gives 10, 90 gives 70. The lower
  // bound also keeps the swing from being 0 where the volume rate is divided by it.
  const auto swing = static_cast<int32_t>(std::clamp<uint32_t>(value & 0xFFFF, 10, 70));
  H4DProbeParams& in = m_block->Input();
  in.swing = swing;
  in.WobbleAngle = static_cast<float>(swing);
  in.angle_mov = static_cast<float>(swing);
}

void HVolumeProbeCmdMng::SetMode(int32_t mode, bool) {
  if (!m_block) return;
  int32_t options[3] = {};
  // Without an answer the options are not used and the block keeps its earlier start delay.
  const bool haveOptions = m_data && m_data->SyncMode(options);
  m_mode = mode;
  H4DProbeParams& in = m_block->Input();
  int32_t type = 0;
  int32_t run = 0;
  switch (mode) {
    case 0:
      // Run mode 0 is the sweep, 1 the static steps, 2 the beta view. When the probe data gives no
      // type, mode 0 falls back to the sweep, but mode 2 to the static steps.
      run = m_data && m_data->VolumeType(0, type) && type == 1 ? 1 : 0;
      if (haveOptions) in.startDelayOption = options[2];
      break;
    case 1:
      run = 2;
      if (haveOptions) in.startDelayOption = options[0];
      break;
    case 2:
      run = m_data && m_data->VolumeType(2, type) && type != 1 ? 0 : 1;
      if (haveOptions) in.startDelayOption = options[1];
      break;
    default: run = 0; break;
  }
  in.runMode = run;
}

bool HVolumeProbeCmdMng::VolumeRateFromProbeData(int32_t mode, const HVolumeProbeData* data, uint32_t swing,
                                                 float frameRate, float& rate) {
  float angle = 0;
  if ((mode != 0 && mode != 2) || !data || !data->FrameAngle(mode, angle)) return false;
  // A frame angle of 2 at 60 frames a second covers 120 a second, which over a swing of 40 makes 3
  // sweeps. On failure the caller's rate is left untouched.
  const float r = angle * frameRate / static_cast<float>(swing);
  // No frame rate (or no swing) gives no sweep to time.
  if (!std::isfinite(r) || r <= 0) return false;
  rate = r;
  return true;
}

void HVolumeProbeCmdMng::Apply() {
  if (!m_block) return;
  HObject asker(nullptr, HObject::AutoId{});
  // The frame rate parameter's value (24397, query).
  const intptr_t answer = asker.SendMail(FeNotice::kFrameRate, FeNotice::kFrameRateMail, FeNotice::kOpQuery, 0);
  const auto* reported = reinterpret_cast<const float*>(answer);
  // No answer counts as a frame rate of 0, which VolumeRateFromProbeData refuses, so the default
  // rate applies and the scan period becomes 0.165 s.
  const float frameRate = reported ? *reported : 0.0F;
  H4DProbeParams& in = m_block->Input();
  if (m_mode == 0 || m_mode == 2) {
    float rate = kDefaultVolumeRate;
    if (!VolumeRateFromProbeData(m_mode, m_data, static_cast<uint32_t>(in.swing), frameRate, rate))
      rate = kDefaultVolumeRate;
    in.ScanPeriod = 1.0F / rate;
  }
  in.FrameRate = frameRate;
  // The running state begins here and not in Start; Stop ends it.
  m_running = true;
  float angle = 0;
  bool superSpeed = false;
  if (m_mode == 0) {
    if (!m_data || !m_data->FrameAngle(0, angle)) angle = kDefaultFrameAngle;
    superSpeed = m_superSpeed && m_superSpeed(in.swing, m_data);
  } else if (m_mode == 2) {
    if (!m_data || !m_data->FrameAngle(2, angle)) angle = kDefaultFrameAngle;
  }
  in.angle_frame = angle;
  in.bSupperSpeed = superSpeed ? 1 : 0;
  // The preview lets the imaging side have the volume rate and frame count before the motor
  // starts. Nothing goes to the controller yet.
  if (in.runMode == 0) {
    PointDiagnose();
    m_block->ComputePreview(m_data);
    ReportSweep();
  }
}

// Call this only after a plan has been computed, as it reads the block's output. The rate comes
// from the plan's own scan period, not from the one asked for in Apply.
void HVolumeProbeCmdMng::ReportSweep() {
  const H4DProbeParams& out = m_block->Output();
  if (m_mode == 0 || m_mode == 2) {
    const float rate = 1.0F / out.ScanPeriod;
    HFeNotifier::GetInstance().SetVolumeCaptureRate(rate);
    HFeImgParam::GetInstance().m_VolumeRate.store(rate);
  }
  int32_t frames = out.effective_frame_count_pervolume;
  // The volume capture (3476) takes the frames of one sweep (2228).
  HObject sender(nullptr, HObject::AutoId{});
  // The mail carries the address of a local variable, so the receiver must read the count before
  // the call returns.
  sender.SendMail(HVolumeCapture::kObjectId, VolumeCaptureMail::kSweepFrames, 0, reinterpret_cast<intptr_t>(&frames));
}

// Runs before each computation, start and stop, so a changed setting takes effect at the next of
// these. An empty setting counts as none.
void HVolumeProbeCmdMng::PointDiagnose() {
  const char* configured = HEnvironmentConfig::Instance().GetValue(kDiagnoseKey);
  const std::string path = configured && *configured ? configured : kDefaultDiagnoseFile;
  std::string host;
  // A name the drive tree cannot hold gets no log; the motor runs anyway.
  if (!HHostPath::ToHost(path, host)) host.clear();
  m_block->SetDiagnoseFile(host);
}

bool HVolumeProbeCmdMng::Start(bool probePresent) {
  if (!m_block) return false;
  return StartMotion(probePresent);
}

// True means that the plan was worked out and passed on. A motor that fails to start within the
// wait still gives true and shows only in the log.
bool HVolumeProbeCmdMng::StartMotion(bool probePresent) {
  PointDiagnose();
  const int32_t run = m_block->Input().runMode;
  switch (run) {
    case 0: m_block->ComputeSweep(m_data); break;
    case 1: m_block->ComputeStatic(m_data); break;
    case 2: m_block->ComputeBeta(m_data); break;
    default: return false;
  }
  if (run == 0) ReportSweep();
  // The controller gets a bare pointer to the block, so the block must live until Load is called
  // with null.
  if (m_controller) m_controller->Load(m_block.get());
  // The beta view waits for the swing to finish, where the other modes wait for the motor to be
  // running.
  if (run == 2) {
    if (probePresent) m_block->WriteEvent(WaitSwing() ? kSwingDone : kSwingNotDone);
    return true;
  }
  if (!probePresent)
    m_block->WriteEvent("no probe start success!");
  else
    m_block->WriteEvent(WaitMotor(true) ? "start success!" : "start fail!");
  return true;
}

void HVolumeProbeCmdMng::Stop(bool probePresent) {
  m_running = false;
  if (m_block) StopMotion(probePresent);
}

void HVolumeProbeCmdMng::StopMotion(bool probePresent) {
  PointDiagnose();
  // The stop goes out before the probe is looked at, so it is sent even when no probe is present.
  if (m_controller) m_controller->Load(nullptr);
  if (!probePresent) {
    m_block->WriteEvent("no probe stopped sucess!");
    return;
  }
  if (WaitMotor(false)) {
    m_block->WriteEvent("stopped sucess!");
    return;
  }
  m_block->WriteEvent("stopped failure! forced stop! ");
  // This comes on top of the 4 s wait that has just run out, so a failed stop holds the thread for
  // about 5 s.
  Clock().SleepMs(kForcedStopMs);
}

bool HVolumeProbeCmdMng::Poll(int32_t pauseMs, const std::function<bool()>& reached) {
  if (!m_controller || !m_controller->BoardOpen()) return true;
  HOperationSystem::HMonotonicClock& clock = Clock();
  const int64_t start = clock.NowUs();
  for (;;) {
    // The state is tested before the time, so a state already reached costs no pause, and one
    // reached during the last pause still counts.
    if (reached()) return true;
    if (clock.NowUs() - start > kMotorWaitUs) return false;
    clock.SleepMs(pauseMs);
  }
}

bool HVolumeProbeCmdMng::WaitMotor(bool running) {
  // The test may use m_controller unchecked because Poll returns before calling it when there is
  // none. The same holds for WaitSwing.
  return Poll(kMotorPollMs, [this, running] { return m_controller->MotorRunning() == running; });
}

bool HVolumeProbeCmdMng::WaitSwing() {
  return Poll(kSwingPollMs, [this] { return m_controller->SwingFinished(); });
}

bool HVolumeProbeCmdMng::ReadMotorBoardVersion(uint32_t& version) {
  // The counter starts at -1, so only the first call after construction or Reset enters the
  // branch; later calls return what it stored.
  if (++m_versionReads <= 0) {
    if (m_controller && m_controller->BoardOpen()) Clock().SleepMs(10);
    m_version = 0;
    m_versionValid = true;
  }
  version = m_version;
  return m_versionValid;
}
