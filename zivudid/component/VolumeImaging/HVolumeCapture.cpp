#include "zivudid/component/VolumeImaging/HVolumeCapture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pal/HLog.h"
#include "src/kernel/HLoopMails.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/VolumeImaging/IVolumeRenderInterface.h"

void HOperationStopMonitor::Start() {
  m_running = true;
  m_lastUs = m_clock.NowUs();
}

void HOperationStopMonitor::Touch() { m_lastUs = m_clock.NowUs(); }

void HOperationStopMonitor::OnIdle() {
  if (!m_running) return;
  const int64_t elapsedUs = std::max<int64_t>(m_clock.NowUs() - m_lastUs, 0);
  if (static_cast<double>(elapsedUs) / 1000.0 <= m_delayMs) return;
  // Stopped before the event, so that a handler may start a new run.
  m_running = false;
  m_stopped.Raise();
}

namespace {

// The capture's parameters by kind: object id, key mail, change mail.
struct ValueIds {
  int32_t object, key, change;
};
constexpr ValueIds kValueIds[4] = {{VolumeRenderMail::kCaptureModeId, VolumeRenderMail::kCaptureModeMail, 2196},
                                   {VolumeCaptureMail::kSplayId, VolumeCaptureMail::kSplayMail, 2197},
                                   {VolumeCaptureMail::kQualityId, VolumeCaptureMail::kQualityMail, 2198},
                                   {3496, 24916, 2164}};
// The B-mode changes that restart a running capture, by their senders:
// tissue, B frequency, harmonic.
constexpr ValueIds kBModeChanges[3] = {{3581, 1902, 0}, {3633, 1951, 0}, {3634, 1965, 0}};
constexpr uint16_t kOpSet = 4, kOpQuery = 9, kValueChanged = 65;
// A key steps a value: one step up or down, or the data's count of steps.
constexpr uint16_t kOpStepUp = 0, kOpStepDown = 1, kOpStepUpBy = 2, kOpStepDownBy = 3;
// The splay angle's and the scan quality's steps.
constexpr int32_t kSplayStep = 5, kQualityStep = 1;
constexpr int32_t kBatchOpen = 4001, kBatchClose = 4002;

}  // namespace

HVolumeCaptureValue::HVolumeCaptureValue(HVolumeCapture& owner, Which which)
    : HObject(&owner, kValueIds[static_cast<int32_t>(which)].object), m_owner(owner), m_which(which) {}

void HVolumeCaptureValue::OnMail(HMessage& record) {
  const ValueIds& ids = kValueIds[static_cast<int32_t>(m_which)];
  if (record.mailId != ids.key) return;
  const auto op = static_cast<uint16_t>(record.param & 0xFF);
  if (op <= kOpStepDownBy && (m_which == Which::Splay || m_which == Which::Quality)) {
    const int32_t count = op == kOpStepUpBy || op == kOpStepDownBy ? static_cast<int32_t>(record.data) : 1;
    const int32_t steps = op == kOpStepUp || op == kOpStepUpBy ? count : -count;
    if (m_which == Which::Splay)
      m_owner.SetSplayAngle(m_owner.SplayAngle() + steps * kSplayStep);
    else
      m_owner.SetScanQuality(m_owner.ScanQuality() + steps * kQualityStep);
    record.result = m_which == Which::Splay ? m_owner.SplayAngle() : m_owner.ScanQuality();
    return;
  }
  if (record.param == kOpSet) {
    switch (m_which) {
      case Which::Mode: m_owner.SetCaptureMode(static_cast<int32_t>(record.data)); break;
      case Which::Splay: m_owner.SetSplayAngle(static_cast<int32_t>(record.data)); break;
      case Which::Quality: m_owner.SetScanQuality(static_cast<int32_t>(record.data)); break;
      case Which::Rate:
        if (const auto* rate = reinterpret_cast<const float*>(record.data)) m_owner.SetCaptureRate(*rate);
        break;
    }
  } else if (record.param != kOpQuery) {
    return;
  }
  switch (m_which) {
    case Which::Mode: record.result = m_owner.CaptureMode(); break;
    case Which::Splay: record.result = m_owner.SplayAngle(); break;
    case Which::Quality: record.result = m_owner.ScanQuality(); break;
    case Which::Rate: {
      // A float answer travels in the result word's low 32 bits.
      const float rate = m_owner.CaptureRate();
      uint32_t bits = 0;
      std::memcpy(&bits, &rate, sizeof bits);
      record.result = static_cast<intptr_t>(bits);
      break;
    }
  }
}

void HVolumeCaptureValue::Published() {
  const ValueIds& ids = kValueIds[static_cast<int32_t>(m_which)];
  intptr_t value = 0;
  switch (m_which) {
    case Which::Mode: value = m_owner.CaptureMode(); break;
    case Which::Splay: value = m_owner.SplayAngle(); break;
    case Which::Quality: value = m_owner.ScanQuality(); break;
    // A float parameter publishes the address of its value.
    case Which::Rate: value = reinterpret_cast<intptr_t>(m_owner.CaptureRateAddress()); break;
  }
  PublishMail(ids.change, kValueChanged, value);
}

HVolumeCapture::HVolumeCapture(IVolumeCaptureFrontEnd& frontEnd, IVolumeRenderInterface& volume,
                               HOperationSystem::HMonotonicClock& clock, HObject* parent)
    : HObject(parent, kObjectId), m_frontEnd(frontEnd), m_volume(volume), m_monitor(clock, kQuietMs) {
  for (int32_t i = 0; i < 4; ++i)
    m_values[i] = std::make_unique<HVolumeCaptureValue>(*this, static_cast<HVolumeCaptureValue::Which>(i));
  m_monitor.StoppedEvent().Subscribe(this, &HVolumeCapture::OnChangeOperationStopped);
  for (const ValueIds& c : kBModeChanges) SubscribeMail(c.key, c.object);
  // The message loop's idle notice ends an operation after the pause.
  SubscribeMail(LOOP_MAIL_LONG_IDLE, ANY_SENDER);
  SubscribeMail(VolumeCaptureMail::kVolumeOnOffChanged, VolumeCaptureMail::kVolumeOnOffId);
  SubscribeMail(VolumePreviewMail::kCaptureModeChanged, VolumeRenderMail::kPreviewImageId);
}

HVolumeCapture::~HVolumeCapture() {
  // A change under way gives the render interface back: it outlives the
  // capture, and held it would render nothing more.
  if (m_monitor.IsRunning()) {
    m_monitor.Stop();
    m_volume.EndUpdate();
  }
  UnsubscribeMail(VolumePreviewMail::kCaptureModeChanged, VolumeRenderMail::kPreviewImageId);
  UnsubscribeMail(VolumeCaptureMail::kVolumeOnOffChanged, VolumeCaptureMail::kVolumeOnOffId);
  UnsubscribeMail(LOOP_MAIL_LONG_IDLE, ANY_SENDER);
  for (const ValueIds& c : kBModeChanges) UnsubscribeMail(c.key, c.object);
  m_monitor.StoppedEvent().Unsubscribe(this, &HVolumeCapture::OnChangeOperationStopped);
  for (auto& v : m_values) v.reset();
}

void HVolumeCapture::OnMail(HMessage& record) {
  switch (record.mailId) {
    case VolumeCaptureMail::kStart: StartCapture(); return;
    case VolumeCaptureMail::kStop: StopCapture(); return;
    case VolumeCaptureMail::kFinishOperation: record.result = FinishChangeOperation() ? 1 : 0; return;
    case VolumeCaptureMail::kScanRegion:
      if (record.param == kOpSet && record.data) {
        float r[4];
        std::memcpy(r, reinterpret_cast<const void*>(record.data), sizeof r);
        SetScanRegion(r[0], r[1], r[2], r[3]);
      }
      return;
    case LOOP_MAIL_LONG_IDLE: OnIdle(); return;
    case VolumeCaptureMail::kVolumeOnOffChanged:
      // Until the volume display modes exist, 3D/4D on starts the capture
      // of the current mode and off stops it and goes back to B.
      if (record.data != 0) {
        StartCapture();
        // Freehand 3D: the B-mode scan goes on while the hand sweeps; the
        // frames it leaves in the cine are gathered when the key ends it.
        // The volume gathered last is given up.
        if (m_mode == 2) {
          m_volume.StopVolume();
          m_freehand = true;
        }
      } else if (m_freehand) {
        FinishFreehand();
      } else {
        EndSweep();
      }
      return;
    // Freehand chosen on the preview: the hand sweeps over the B scan, so
    // the sweep the 3D/4D key started ends (the next [Update] starts the
    // capture of the mode then chosen).
    case VolumePreviewMail::kCaptureModeChanged:
      if (record.data == VolumeRenderMail::kFreehandCapture) EndSweep();
      return;
    case VolumeCaptureMail::kSweepFrames:
      if (const auto* frames = reinterpret_cast<const int32_t*>(record.data)) SetVolumeFrameCount(*frames);
      return;
    default: break;
  }
  for (const ValueIds& c : kBModeChanges)
    if (record.mailId == c.key) {
      OnBModeChange();
      return;
    }
}

void HVolumeCapture::RestoreDefaults() {
  const bool volumeProbe = NotifyParent(VolumeCaptureMail::kVolumeProbeActive, 0, 0) != 0;
  m_allowedModes = volumeProbe ? std::vector<int32_t>{0, 1, 2} : std::vector<int32_t>{2};
  SetCaptureMode(volumeProbe ? 1 : 2);
}

void HVolumeCapture::OpenBatch() {
  NotifyParent(kBatchOpen, 0, 0);
  m_frontEnd.BeginParaBatch();
}

void HVolumeCapture::CloseBatch() {
  m_frontEnd.EndParaBatch();
  NotifyParent(kBatchClose, 0, 0);
}

void HVolumeCapture::SetScanRegion(float left, float top, float right, float bottom) {
  m_region[0] = left;
  m_region[1] = top;
  m_region[2] = right;
  m_region[3] = bottom;
}

void HVolumeCapture::StartCapture() {
  std::vector<uint8_t> config;
  if (m_frontEnd.BuildVolumeEngineConfig(config)) m_volume.SetEngineConfig(config);
  if (m_mode == 2) return;
  OpenBatch();
  m_frontEnd.SetScanMode(m_mode == 1 ? 15 : 14);
  m_frontEnd.SetVolumeSplayAngle(m_splay);
  ApplyScanRegion();
  m_frontEnd.SetVolumeCaptureMode(m_mode);
  m_frontEnd.SetVolumeScanQuality(m_quality);
  m_active = true;
  CloseBatch();
}

int32_t HVolumeCapture::FinishFreehand() {
  m_freehand = false;
  ICineFrameSource& cine = CineFrameSource();
  cine.Lock();
  const int32_t frames = std::min(cine.FrameCount(), kMaxFreehandFrames);
  cine.Unlock();
  HLogFormat(HLogLevel::Info, "Freehand capture ended with %d frames\n", frames);
  if (frames < 2) return 0;
  // Until the volume display modes exist the capture stands in for them: the
  // volume starts and takes every frame the cine offers.
  // The frames are placed by B's scan and the sweep's values, which the
  // render image holds; without it they go on the grid as gathered.
  if (FindObjectById(VolumeRenderMail::kRenderImageId))
    SendMail(VolumeRenderMail::kRenderImageId, VolumeRenderMail::kDescribeHandSweepMail, 0, 0);
  else
    m_volume.CurrentData().Change([](HVolumeDescription& d) { d.captureMode = 2; });
  m_volume.StartVolume();
  HVolumeFrameStatus status;
  status.index = 0;
  status.count = frames;
  m_volume.SetFrameStatus(status);
  m_volume.FlushVolume();
  return frames;
}

void HVolumeCapture::StopCapture() {
  FinishChangeOperation();
  m_active = false;
}

void HVolumeCapture::EndSweep() {
  if (!m_active) return;
  StopCapture();
  OpenBatch();
  m_frontEnd.SetScanMode(0);
  CloseBatch();
}

bool HVolumeCapture::FinishChangeOperation() {
  if (!m_monitor.IsRunning()) return false;
  m_monitor.Stop();
  CloseBatch();
  m_volume.EndUpdate();
  return true;
}

void HVolumeCapture::BeginChangeOperation() {
  // Frozen, the volume shown stays: restarting the acquisition under it
  // would let it go. The next start takes the values as they stand then.
  if (!m_active || m_frontEnd.IsImagingFrozen()) return;
  if (m_monitor.IsRunning()) {
    m_monitor.Touch();
    return;
  }
  m_volume.BeginUpdate();
  OpenBatch();
  m_frontEnd.RestartVolumeAcquisition();
  m_volume.CurrentData().ResetFrameStatus();
  m_monitor.Start();
}

void HVolumeCapture::OnChangeOperationStopped() {
  CloseBatch();
  m_volume.RequestRender();
  m_volume.EndUpdate();
}

void HVolumeCapture::ApplyScanRegion() {
  m_frontEnd.SetLineDensity(m_frontEnd.VolumeLineDensity(m_mode, m_quality));
  int32_t first = 0, last = 0;
  m_frontEnd.LateralRangeToLines(m_region[0], m_region[2], first, last);
  m_frontEnd.SetLineRange(static_cast<uint32_t>(last * 16) << 16 | (static_cast<uint32_t>(first * 16) & 0xFFFF));
  m_frontEnd.AxialRangeToSamples(m_region[1], m_region[3], first, last);
  m_frontEnd.SetPointRange(static_cast<uint32_t>(last) << 16 | (static_cast<uint32_t>(first) & 0xFFFF));
}

template <typename Apply>
void HVolumeCapture::Changed(bool changed, Apply&& apply) {
  if (!changed || !m_active || m_frontEnd.IsImagingFrozen()) return;
  BeginChangeOperation();
  apply();
  m_frontEnd.SetVolumeScanQuality(m_quality);
}

void HVolumeCapture::SetCaptureMode(int32_t mode) {
  mode = std::clamp(mode, 0, 2);
  if (std::find(m_allowedModes.begin(), m_allowedModes.end(), mode) == m_allowedModes.end()) mode = m_allowedModes.back();
  const bool changed = mode != m_mode;
  m_mode = mode;
  Changed(changed, [&] { m_frontEnd.SetVolumeCaptureMode(m_mode); });
  // A hand's sweep is taken from the B scan: the probe stops sweeping (the
  // 3D/4D key starts a sweep at once), so that B frames reach the B cine.
  if (changed && m_mode == 2) EndSweep();
  if (changed) m_values[0]->Published();
}

void HVolumeCapture::SetSplayAngle(int32_t degrees) {
  degrees = std::clamp((degrees + 2) / 5 * 5, 10, 70);
  const bool changed = degrees != m_splay;
  m_splay = degrees;
  Changed(changed, [&] { m_frontEnd.SetVolumeSplayAngle(m_splay); });
  if (changed) m_values[1]->Published();
}

void HVolumeCapture::SetScanQuality(int32_t quality) {
  quality = std::clamp(quality, 0, 4);
  const bool changed = quality != m_quality;
  m_quality = quality;
  Changed(changed, [&] { ApplyScanRegion(); });
  if (changed) m_values[2]->Published();
}

void HVolumeCapture::SetCaptureRate(float rate) {
  // Display only: a rate change never opens an operation.
  if (!std::isfinite(rate)) return;
  rate = std::clamp(rate, 0.0F, 10000.0F);
  if (std::fabs(rate - m_rate) < 0.1F) return;
  m_rate = rate;
  m_values[3]->Published();
}

bool HVolumeDataWait::Wait(HOperationSystem::HMonotonicClock& clock, const std::function<bool()>& ready) {
  const int64_t start = clock.NowMs();
  if (ready()) return true;
  for (;;) {
    clock.SleepMs(kPauseMs);
    if (static_cast<uint32_t>(clock.NowMs() - start) > kGiveUpMs) return false;
    if (ready()) return true;
  }
}

bool HVolumeDataWait::WaitForCurrentVolume(HOperationSystem::HMonotonicClock& clock) {
  return Wait(clock, [] { return IVolumeRenderInterface::GetInstance().CurrentData().IsRenderable(); });
}
