#include "zivudid/application/UltraSys/Para/HVolumeCaptureFrontEnd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "pal/HLog.h"
#include "zivudid/application/UltraSys/Image/Volume/HVolumeFrameCollector.h"
#include "zivudid/application/UltraSys/Para/HParaCtrl.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/application/UltraSys/SysCtrl/HFeNotifier.h"
#include "zivudid/component/VolumeImaging/IVolumeRenderInterface.h"

using namespace FeNotice;

namespace {
// The probe register writes of the volume motor and window.
constexpr int32_t kRegisterSelector = 0x12;
void WriteProbeRegister(int32_t reg, uint32_t value) { HBackboneDev::Instance().WriteCtrlReg(kRegisterSelector, reg, value); }
bool IsVolumeScanMode(int32_t mode) { return mode == 14 || mode == 15; }
}  // namespace

void HVolumeCaptureFrontEnd::SetScanMode(int32_t mode) {
  m_scanMode = mode;
  m_sender.SendMail(HParaCtrl::kScanModeId, HParaCtrl::kScanModeMail, kOpSet, mode);
}

void HVolumeCaptureFrontEnd::SetVolumeSplayAngle(int32_t degrees) {
  m_state.splayDeg = degrees;
  ReportSweep();
  PlanSweep();
}

void HVolumeCaptureFrontEnd::SetVolumeScanQuality(int32_t quality) {
  m_state.quality = std::clamp(quality, 0, 4);
  ReportSweep();
  PlanSweep();
}

void HVolumeCaptureFrontEnd::RestartVolumeAcquisition() {
  m_volume.ResetVolume();
  m_state.setUp = true;
  m_volume.CurrentData().ResetFrameStatus();
}

void HVolumeCaptureFrontEnd::PlanSweep() {
  if (!IsVolumeScanMode(m_scanMode)) return;
  const auto splay = static_cast<uint32_t>(std::clamp(m_state.splayDeg, 0, 255));
  WriteProbeRegister(kMotorRegister, splay | static_cast<uint32_t>(m_state.quality) << 8);
  // The slices already stored belong to the sweep before.
  const HVolumeLineWindow window{static_cast<int32_t>((m_lineRange & 0xFFFF) / 16),
                                 static_cast<int32_t>((m_lineRange >> 16) / 16),
                                 static_cast<int32_t>(m_pointRange & 0xFFFF), static_cast<int32_t>(m_pointRange >> 16)};
  const bool ready = ProgramVolumeCollector().Reset(window, m_scanMode == 15);
  char line[160];
  std::snprintf(line, sizeof line, "Volume sweep: %s, splay %d, quality %d, lines %d-%d, samples %d-%d%s\n",
                m_scanMode == 15 ? "4D" : "static 3D", m_state.splayDeg, m_state.quality, window.firstLine,
                window.lastLine, window.firstSample, window.lastSample, ready ? "" : " (no volume cine)");
  HLogLine(HLogLevel::Debug, line);
}

void HVolumeCaptureFrontEnd::SetLineDensity(int32_t density) {
  m_sender.SendMail(kBDispDensity, kBDispDensityMail, kOpSet, density);
}

void HVolumeCaptureFrontEnd::SetLineRange(uint32_t range) {
  m_lineRange = range;
  m_sender.SendMail(kBDispLineRange, kBDispLineRangeMail, kOpSet, static_cast<intptr_t>(range));
  if (IsVolumeScanMode(m_scanMode)) WriteProbeRegister(kLineRangeRegister, range);
}

void HVolumeCaptureFrontEnd::SetPointRange(uint32_t range) {
  m_pointRange = range;
  m_sender.SendMail(kBDispPointRange, kBDispPointRangeMail, kOpSet, static_cast<intptr_t>(range));
  if (IsVolumeScanMode(m_scanMode)) WriteProbeRegister(kPointRangeRegister, range);
}

namespace {
// The region comes in lines from the first line and in samples from the
// face: one line and one sample are the scan units here. A range that is
// not one (reversed, not finite) is the whole width.
void ToIndexes(float from, float to, int32_t lastIndex, int32_t& first, int32_t& last) {
  if (!std::isfinite(from) || !std::isfinite(to) || to < from) {
    first = 0;
    last = lastIndex;
    return;
  }
  const auto top = static_cast<float>(lastIndex);
  first = static_cast<int32_t>(std::clamp(std::trunc(from + 0.5F), 0.0F, top));
  last = static_cast<int32_t>(std::clamp(std::trunc(to + 0.5F), static_cast<float>(first), top));
}
}  // namespace

void HVolumeCaptureFrontEnd::LateralRangeToLines(float left, float right, int32_t& first, int32_t& last) {
  ToIndexes(left, right, kLastLine, first, last);
}

void HVolumeCaptureFrontEnd::AxialRangeToSamples(float top, float bottom, int32_t& first, int32_t& last) {
  ToIndexes(top, bottom, kLastSample, first, last);
}

int64_t HVolumeCaptureFrontEnd::SweepPeriodUs(int32_t quality) {
  return static_cast<int64_t>(kSlicesByQuality[std::clamp(quality, 0, 4)]) * kSweepLines * kLinePeriodUs;
}

void HVolumeCaptureFrontEnd::ReportSweep() {
  int32_t frames = kSlicesByQuality[m_state.quality];
  const float rate = static_cast<float>(1e6 / static_cast<double>(SweepPeriodUs(m_state.quality)));
  HFeNotifier::GetInstance().SetVolumeCaptureRate(rate);
  m_sender.SendMail(HVolumeCapture::kObjectId, VolumeCaptureMail::kSweepFrames, 0, reinterpret_cast<intptr_t>(&frames));
}
