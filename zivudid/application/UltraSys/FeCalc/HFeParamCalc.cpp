#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "zivudid/application/UltraSys/FeCalc/HScanMonitor.h"
#include "zivudid/application/UltraSys/FeCalc/HFeAcoustic.h"
#include "zivudid/application/UltraSys/FeCalc/HFeImgFacade.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/application/UltraSys/FeCtrl/HFeCtrlParams.h"
#include "zivudid/application/UltraSys/SysCtrl/HVolumeProbeCmdMng.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/application/UltraSys/SysCtrl/HMemSimIO.h"
#include "zivudid/application/UltraSys/SysCtrl/HFeNotifier.h"
#include "zivudid/application/UltraSys/SysCtrl/HScanSequence.h"

namespace {
HFeParamCalc* g_calc = nullptr;

bool InSet(int32_t mode, std::initializer_list<int32_t> set) {
  for (int32_t m : set)
    if (m == mode) return true;
  return false;
}
}  // namespace

HFeParamCalc* HFeParamCalc::GetInstance() {
  // A failed allocation leaves the pointer empty so that the next call tries again.
  if (!g_calc) g_calc = new (std::nothrow) HFeParamCalc();
  return g_calc;
}

void HFeParamCalc::DeleteInstance() {
  delete g_calc;
  g_calc = nullptr;
}

HFeParamCalc::~HFeParamCalc() = default;

HFeParamCalc::HFeParamCalc()
    : m_info(&GetFeParaInfo()),
      m_sequence(std::make_unique<HScanSequence>(GetFeRegImage())),
      m_scanMonitor(std::make_unique<HScanMonitor>()) {
  // The volume motor's commands are reached through the probe link from
  // the first capture on.
  HVolumeProbeCmdMng::GetInstance();
  // The front end's power-on state.
  HFeCtrlParams& fe = HFeCtrlParams::GetInstance();
  fe.AfeResume();
  fe.SetCtrl13Bit5(1);
  fe.SetCtrl13Bit4(1);
  fe.SetCtrl13Bit1(0);
  fe.SetCtrl13Bit0(0);
  fe.SetCtrl12Bit0(0);
  fe.SetCtrl12Bit16(0);
  fe.SetCtrl12Bit20(0);
  fe.SetCtrlWord17(0xFFFFFFFFu);
}

void HFeParamCalc::DeferUpdate(UpdateFn fn, const char* name) {
  if (HFeParamCalc* calc = GetInstance()) calc->m_updates.Append(fn, name);
}

void HFeParamCalc::BeginDeferredUpdates() {
  m_updates.Open();
  SendPostParaChangeBegin();
}

void HFeParamCalc::RunDeferredUpdates() {
  m_updates.Close();
  m_info->UpdateSysDepthLevel();
  m_updates.RunIfIdle(*this);
  SendPostParaChangeEnd();
}

void HFeParamCalc::BeginParaChange() {
  if (++m_scanStopLevel != 1) return;
  StopScanning();
  SendScanStopped();
}

void HFeParamCalc::EndParaChange() {
  if (--m_scanStopLevel < 0) {
    // A close without its open is a caller's fault: it must not stop the
    // next real bracket from reaching the probe.
    m_scanStopLevel = 0;
    std::fprintf(stderr, "HFeParamCalc: unbalanced end of a parameter change ignored\n");
    return;
  }
  SetEndOfChangeFields();
  if (m_scanStopLevel == 0) ReconfigureAndDownload();
}

void HFeParamCalc::SyncFrameRate() { OnFrameRateChanged(); }

void HFeParamCalc::OnFrameRateChanged() {
  const float fps = GetFeRegImage().GetFrameRate();
  // The persistence weights are time constants in frames: they follow the
  // rate the new sequence scans at.
  if (std::fabs(fps - m_info->FrameRate) > 1e-6f) {
    m_info->FrameRate = fps;
    UpdateBImgEnhance();
    UpdateBFrameCorre();
    UpdateCFrameCorreCoef();
  }
  // The frame rate the new sequence gives is the one the screen shows.
  HFeNotifier::GetInstance().SetFrameRate(fps);
  HFeImgFacade::GetInstance().SetBUploadFrameRate(fps);
}

void HFeParamCalc::ReconfigureAndDownload() {
  ++m_downloads;
  CalcScanSequence();
  // The pulses and the element table of what the new sequence fires.
  UpdateTxWave();
  UpdateProbeElemCorr();
  // The pulser's supply for the mode and power the new sequence fires at.
  UpdateEmitVolt();
  SyncFrameRate();
  // The motor's plan needs the frame rate the new sequence scans at.
  DriveVolumeMotor();
  // The probe scans what the mode asks for from this sequence on (it is
  // stopped while the register image goes out).
  HFeCtrlParams::GetInstance().WriteScanCode(m_info->CurScanMode);
  HFeCtrlParams::GetInstance().WriteAll();
  // Scanning starts again here: the engineering tools' snapshot follows it.
  HMemSimIO::GetInstance().ClearParaInfo();
  WriteParaInfo();
  ReportAcousticIndices();
  if (AfterDownload()) AfterDownload()();
}

namespace {
// The system depth level of a depth level: the first of the probe's eight
// depth limits that the depth does not pass (0 when it passes them all).
int32_t SystemDepthRow(int32_t depthLevel) {
  const float depth = PodGetDepthStep() * static_cast<float>(depthLevel + 2);
  for (int32_t i = 0; i < 8; ++i)
    if (depth <= PodGetBScanCtrlF7(i)) return i;
  return 0;
}

// The colour part reads the colour entries of the frequency list, PW its
// own; the B and M groups the B entries.
int32_t FreqEntryOffset(int32_t group) { return group == 5 ? 6 : group == 6 ? 8 : 0; }

FeAcousticSetup SetupOfLevels(const FeAcousticLevels& levels) {
  return AcousticSetupOf(levels, PodGetFreqCode(levels.freqEntry) / 10.0);
}

// A reference set-up as the probe's record stores it: frequency, depth and
// voltage levels, then the fourth level, which PW uses as its focus index.
FeAcousticSetup ReferenceSetup(const uint8_t* levels, int32_t group) {
  FeAcousticLevels l;
  l.freqEntry = levels[0] + FreqEntryOffset(group);
  l.depthRow = group == 6 ? levels[3] : SystemDepthRow(levels[1]);
  l.voltLevel = levels[2];
  return SetupOfLevels(l);
}

FeAcousticReference GroupReference(int32_t g) {
  uint8_t record[30] = {};
  PodFillMiTiRecord(g, record);
  FeAcousticReference ref = AcousticReferenceOf(record);
  ref.miSetup = ReferenceSetup(record, g);
  ref.tiSetup = ReferenceSetup(record + 12, g);
  return ref;
}

FeAcousticSetup CurrentSetup(int32_t g) {
  const FeParaInfo& p = GetFeParaInfo();
  FeAcousticLevels l;
  l.freqEntry = (g == 5 ? p.C_Freq : g == 6 ? p.PW_Freq : p.B_Freq) + FreqEntryOffset(g);
  l.depthRow = g == 6 ? p.PW_FocusNo : SystemDepthRow(p.DisplayH_Level);
  l.voltLevel = p.ApowerLevel;
  return SetupOfLevels(l);
}
}  // namespace

void HFeParamCalc::ReportAcousticIndices() {
  FeAcousticIndices indices;
  if (AcousticIndicesOfMode(m_info->CurScanMode, &GroupReference, &CurrentSetup, indices))
    ReportAcousticOutput(indices);
}

std::function<void()>& HFeParamCalc::AfterDownload() {
  static std::function<void()> hook;
  return hook;
}

void HFeParamCalc::SetAfterDownload(std::function<void()> hook) { AfterDownload() = std::move(hook); }

// Contrast imaging (16) scans B lines of its own: the agent's echo is a B
// picture, made with B's transmit.
bool HFeParamCalc::IsBLineMode(int32_t mode) { return InSet(mode, {0, 7, 8, 9, 10, 14, 15, 16, 17, 18, 20}); }
bool HFeParamCalc::IsColourMode(int32_t mode) { return InSet(mode, {2, 8, 10, 18}); }
bool HFeParamCalc::IsColourMMode(int32_t mode) { return InSet(mode, {3, 19, 20}); }
bool HFeParamCalc::IsMLineMode(int32_t mode) { return InSet(mode, {1, 3, 9, 19, 20}); }
bool HFeParamCalc::IsPwMode(int32_t mode) { return InSet(mode, {5, 7, 10}); }
bool HFeParamCalc::IsPwGateMode(int32_t mode) { return InSet(mode, {5, 7, 10, 11, 12}); }

int32_t HFeParamCalc::PowerBoardMode(int32_t mode) {
  if (mode == 4) return 2;
  return mode == 15 ? 3 : 1;
}
