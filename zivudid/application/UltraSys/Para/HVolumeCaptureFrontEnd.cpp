#include "zivudid/application/UltraSys/Para/HVolumeCaptureFrontEnd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "pal/HLog.h"
#include "zivudid/application/UltraSys/Image/Volume/HVolumeFrameCollector.h"
#include "zivudid/application/UltraSys/Para/HParaCtrl.h"
#include "zivudid/application/UltraSys/Para/HSysCtrlFacade.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/application/UltraSys/SysCtrl/HFeNotifier.h"
#include "zivudid/application/UltraSys/SysCtrl/HVolumeProbeData.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/component/VolumeImaging/IVolumeRenderInterface.h"

using namespace FeNotice;

namespace {
// The probe register writes of the volume motor and window.
constexpr int32_t kRegisterSelector = 0x12;
void WriteProbeRegister(int32_t reg, uint32_t value) { HBackboneDev::Instance().WriteCtrlReg(kRegisterSelector, reg, value); }
bool IsVolumeScanMode(int32_t mode) { return mode == 14 || mode == 15; }

// The mechanical volume probe's sweep geometry: a fan of lines 0.5 degrees
// apart from a virtual apex 40 mm behind the face, samples 0.15 mm apart
// (a line's 480 samples span the picture's rows), the motor axis 25 mm
// behind the face and the plane straight down at motor count 0x2000 of 0.01
// degrees.
constexpr float kSampleMm = 0.15F;
constexpr HVolumeScanGeometry kVolumeProbeGeometry{
    1,      kSampleMm, static_cast<float>(40.0 / kSampleMm), HVolumeScanGeometry::kPictureRows,
    static_cast<float>(0.5 * 3.14159265358979323846 / 180.0), 0x2000, 25.0F};

// The line range counts sixteenths of a line.
HVolumeLineWindow WindowOf(uint32_t lineRange, uint32_t pointRange) {
  return {static_cast<int32_t>((lineRange & 0xFFFF) / 16), static_cast<int32_t>((lineRange >> 16) / 16),
          static_cast<int32_t>(pointRange & 0xFFFF), static_cast<int32_t>(pointRange >> 16)};
}

void LogClosed(const HImgDef::VolumeInfo& v) {
  char line[96];
  std::snprintf(line, sizeof line, "Volume closed: %d slices from %d\n", v.frameCount, v.firstFrame);
  HLogLine(HLogLevel::Debug, line);
}
}  // namespace

HVolumeCaptureFrontEnd::HVolumeCaptureFrontEnd(IVolumeRenderInterface& volume) : m_volume(volume) {
  m_volume.SetImagingCore(this);
}

HVolumeCaptureFrontEnd::~HVolumeCaptureFrontEnd() {
  if (m_volume.ImagingCore() == this) m_volume.SetImagingCore(nullptr);
  ProgramVolumeCollector().SetListener(LogClosed);
}

void HVolumeCaptureFrontEnd::SendRenderGeometryCommand(const HVolumeRenderGeometry& geometry) {
  m_state.geometry = geometry;
  ++m_state.geometryCommands;
}

bool HVolumeCaptureFrontEnd::GetScanGeometry(HVolumeScanGeometry& out) {
  if (!IsVolumeScanMode(m_scanMode)) return false;
  out = kVolumeProbeGeometry;
  return true;
}

bool HVolumeCaptureFrontEnd::GetScanRanges(HVolumeScanRanges& out) {
  if (!IsVolumeScanMode(m_scanMode) || (m_lineRange == 0 && m_pointRange == 0)) return false;
  const HVolumeLineWindow w = WindowOf(m_lineRange, m_pointRange);
  out = {w.firstLine, w.lastLine, w.firstSample, w.lastSample};
  return true;
}

void HVolumeCaptureFrontEnd::DescribeVolume() {
  const int32_t mode = m_scanMode == 15 ? 1 : 0;
  const int32_t splay = m_state.splayDeg;
  // The volume cine starts anew: a volume shown from frames it held is
  // given up, and the next closed volume is the one to show.
  m_volume.ResetVolume();
  m_volume.CurrentData().ResetFrameStatus();
  m_volume.CurrentData().Change([mode, splay](HVolumeDescription& d) {
    d.captureMode = mode;
    kVolumeProbeGeometry.WriteTo(d);
    d.setting6 = static_cast<float>(splay);
  });
  // Called on the read thread: the facade takes its own lock.
  IVolumeRenderInterface* volume = &m_volume;
  ProgramVolumeCollector().SetListener([volume](const HImgDef::VolumeInfo& v) {
    LogClosed(v);
    HVolumeFrameStatus status;
    status.index = v.firstFrame;
    status.count = v.frameCount;
    volume->SetFrameStatus(status);
  });
}

void HVolumeCaptureFrontEnd::SetScanMode(int32_t mode) {
  m_scanMode = mode;
  m_sender.SendMail(HParaCtrl::kScanModeId, HParaCtrl::kScanModeMail, kOpSet, mode);
}

void HVolumeCaptureFrontEnd::SetVolumeSplayAngle(int32_t degrees) {
  m_state.splayDeg = degrees;
  // The motor's plan sweeps the splay (worked out when the scan starts).
  HProbeLink::GetInstance().SetSwingAngle(static_cast<uint32_t>(std::max(degrees, 0)));
  ReportSweep();
  PlanSweep();
}

void HVolumeCaptureFrontEnd::SetVolumeScanQuality(int32_t quality) {
  m_state.quality = std::clamp(quality, 0, 4);
  // The quality is the angle a frame of the sweep takes.
  HProbeLink::GetInstance().SetVolumeProbeData(&HVolumeMotorData::ForQuality(m_state.quality));
  ReportSweep();
  PlanSweep();
}

bool HVolumeCaptureFrontEnd::IsImagingFrozen() {
  return m_sender.SendMail(IMAGING_SYSTEM_ID, IMAGING_MAIL_FROZEN_QUERY, 0, 0) != 0;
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
  // The slices already stored belong to the sweep before. The cine is
  // sized as it is wherever it is made again (a receive-line change).
  const HVolumeLineWindow window = HSysCtrlFacade::GetInstance().VolumeCineWindow();
  const bool ready = ProgramVolumeCollector().Reset(window, m_scanMode == 15);
  DescribeVolume();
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
