#include "zivudid/component/VolumeImaging/HVolumeCapture.h"

#include <algorithm>
#include <cmath>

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

HVolumeCapture::HVolumeCapture(IVolumeCaptureFrontEnd& frontEnd, IVolumeRenderInterface& volume,
                               HOperationSystem::HMonotonicClock& clock)
    : m_frontEnd(frontEnd), m_volume(volume), m_monitor(clock, kQuietMs) {
  m_monitor.StoppedEvent().Subscribe(this, &HVolumeCapture::OnChangeOperationStopped);
}

HVolumeCapture::~HVolumeCapture() {
  m_monitor.StoppedEvent().Unsubscribe(this, &HVolumeCapture::OnChangeOperationStopped);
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
  m_frontEnd.BeginParaBatch();
  m_frontEnd.SetScanMode(m_mode == 1 ? 15 : 14);
  m_frontEnd.SetVolumeSplayAngle(m_splay);
  ApplyScanRegion();
  m_frontEnd.SetVolumeCaptureMode(m_mode);
  m_frontEnd.SetVolumeScanQuality(m_quality);
  m_active = true;
  m_frontEnd.EndParaBatch();
}

void HVolumeCapture::StopCapture() {
  FinishChangeOperation();
  m_active = false;
}

bool HVolumeCapture::FinishChangeOperation() {
  if (!m_monitor.IsRunning()) return false;
  m_monitor.Stop();
  m_frontEnd.EndParaBatch();
  m_volume.EndUpdate();
  return true;
}

void HVolumeCapture::BeginChangeOperation() {
  if (!m_active) return;
  if (m_monitor.IsRunning()) {
    m_monitor.Touch();
    return;
  }
  m_volume.BeginUpdate();
  m_frontEnd.BeginParaBatch();
  m_frontEnd.RestartVolumeAcquisition();
  m_volume.CurrentData().ResetFrameStatus();
  m_monitor.Start();
}

void HVolumeCapture::OnChangeOperationStopped() {
  m_frontEnd.EndParaBatch();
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
  if (!changed || !m_active) return;
  BeginChangeOperation();
  apply();
  m_frontEnd.SetVolumeScanQuality(m_quality);
}

void HVolumeCapture::SetCaptureMode(int32_t mode) {
  mode = std::clamp(mode, 0, 2);
  const bool changed = mode != m_mode;
  m_mode = mode;
  Changed(changed, [&] { m_frontEnd.SetVolumeCaptureMode(m_mode); });
}

void HVolumeCapture::SetSplayAngle(int32_t degrees) {
  degrees = std::clamp((degrees + 2) / 5 * 5, 10, 70);
  const bool changed = degrees != m_splay;
  m_splay = degrees;
  Changed(changed, [&] { m_frontEnd.SetVolumeSplayAngle(m_splay); });
}

void HVolumeCapture::SetScanQuality(int32_t quality) {
  quality = std::clamp(quality, 0, 4);
  const bool changed = quality != m_quality;
  m_quality = quality;
  Changed(changed, [&] { ApplyScanRegion(); });
}

void HVolumeCapture::SetCaptureRate(float rate) {
  // Display only: a rate change never opens an operation.
  if (!std::isfinite(rate)) return;
  rate = std::clamp(rate, 0.0F, 10000.0F);
  if (std::fabs(rate - m_rate) >= 0.1F) m_rate = rate;
}
