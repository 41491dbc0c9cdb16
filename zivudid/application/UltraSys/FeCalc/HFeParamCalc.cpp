#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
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

HFeParamCalc* HFeParamCalc::Existing() { return g_calc; }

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
  SelectTable12000();
  // The pulser's supply for the mode and power the new sequence fires at.
  UpdateEmitVolt();
  // The power board's rails follow the same mode, probe and power.
  SendBoardVoltages();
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

// The groups 0 to 4 are timed by B lines (M's made from them), 5 by colour
// lines and 6 by Zivudid lines.
bool BTypeGroup(int32_t g) { return g < 5; }
bool MTypeGroup(int32_t g) { return g >= 1 && g <= 3; }

FeAcousticReference GroupReference(int32_t g) {
  uint8_t record[30] = {};
  PodFillMiTiRecord(g, record);
  FeAcousticReference ref = AcousticReferenceOf(record);
  ref.miSetup = ReferenceSetup(record, g);
  ref.tiSetup = ReferenceSetup(record + 12, g);
  if (g_calc) ref.tiSetup.linePeriod = BTypeGroup(g) ? g_calc->RefLineRateB() : g_calc->RefLineRateD();
  return ref;
}

FeAcousticSetup CurrentSetup(int32_t g) {
  const FeParaInfo& p = GetFeParaInfo();
  FeAcousticLevels l;
  l.freqEntry = (g == 5 ? p.C_Freq : g == 6 ? p.PW_Freq : p.B_Freq) + FreqEntryOffset(g);
  l.depthRow = g == 6 ? p.PW_FocusNo : SystemDepthRow(p.DisplayH_Level);
  l.voltLevel = p.ApowerLevel;
  FeAcousticSetup s = SetupOfLevels(l);
  if (g_calc) s.linePeriod = g_calc->CurrentLineRateOf(g);
  return s;
}

// The reference groups whose line rate a scan mode's indices are set
// against: the B-type group and the colour or Zivudid one (-1: none).
struct RefGroups {
  int32_t b = -1, d = -1;
};
RefGroups RefGroupsOfMode(int32_t mode) {
  // The same families the indices take their groups by, so that no mode
  // sets its lines against a rate another mode or probe left.
  switch (mode) {
    case 0: case 14: case 15: case 16: case 17: return {0, -1};
    case 1: case 3: case 19: case 20: return {1, -1};
    case 9: return {2, -1};
    case 5: case 7: case 10: case 11: case 12: return {-1, 6};
    case 2: case 8: case 18: return {4, 5};
    default: return {-2, -2};
  }
}

// The reference's TI set-up: frequency, depth (in PW the scale) and
// voltage levels, then the line-time index (in colour the scale level);
// PW's gate depth (cm) follows as a float.
struct TiLevels {
  int32_t depthLevel = 0, index = 0;
  float gateCm = 0;
};
TiLevels TiLevelsOf(int32_t g) {
  uint8_t record[30] = {};
  PodFillMiTiRecord(g, record);
  TiLevels t;
  t.depthLevel = record[13];
  t.index = record[15];
  std::memcpy(&t.gateCm, record + 18, sizeof t.gateCm);
  if (!std::isfinite(t.gateCm) || t.gateCm < 0) t.gateCm = 0;
  return t;
}
}  // namespace

int32_t HFeParamCalc::CalcBPrf(int32_t depthLevel, int32_t lineTimeIndex) const {
  const double c = SoundSpeedMmPerUs();
  const double depth = static_cast<double>(PodGetDepthStep()) * (depthLevel + 2) * 10.0;
  if (c <= 0 || depth <= 0) return 0;
  const HFeRegImage::ScanSetup& setup = GetFeRegImage().Setup();
  const double w = setup.bSampleDiv;
  const double s = PodGetBDSFilterWord(depthLevel);
  const double d = PodGetBlindAreaEntry(m_info->B_Freq) & 0xFF;
  const double t = 1.0 / (w * 0.25 * 38.0 * s / 40.0 + d / 40.0 + depth * 2.0 / c) * 1000.0;
  const double u = PodGetBScanCtrlF39(lineTimeIndex);
  const double clock = PodGetProbeClock();
  const int32_t fastest =
      clock > 0 ? static_cast<int32_t>(std::ceil(4e7 / clock / std::max(setup.lineInterleave, 1))) : 0;
  return std::max(fastest, AcousticLinePeriod(u > 0 ? std::min(t, u) : t));
}

int32_t HFeParamCalc::CalcDPrfRef(float gateDepthCm, int32_t scaleLevel) const {
  ZivudidTerms t;
  if (!CalcZivudidTermsAt(scaleLevel, gateDepthCm * 10.0f, t)) return 0;
  const float rate = std::min(t.fDepth, t.fScale);
  return rate > 0 ? AcousticLinePeriod(rate) : 0;
}

int32_t HFeParamCalc::CalcCPrfRef(int32_t depthLevel, int32_t scaleLevel) const {
  float overhead = 0;
  const double limit =
      ColourLineRateLimitAt(PodGetDepthStep() * static_cast<float>(depthLevel + 2) * 10.0f, overhead);
  const double prf = HFeImgFacade::ScaleLevelToPrf(scaleLevel, PodGetFreqCode(m_info->C_Freq + 6) / 10.0,
                                                   PodGetTsi(m_info->TSI_Level));
  return limit > 0 && prf > 0 ? AcousticLinePeriod(std::min(limit, prf)) : 0;
}

void HFeParamCalc::CalcRefLineRates() {
  const RefGroups groups = RefGroupsOfMode(m_info->CurScanMode);
  if (groups.b == -2) return;
  if (groups.b < 0) {
    m_refLineRateB = 0;
  } else {
    const TiLevels b = TiLevelsOf(groups.b);
    const int32_t period = CalcBPrf(b.depthLevel, b.index);
    m_refLineRateB = MTypeGroup(groups.b) ? AcousticMLinePeriod(period) : period;
  }
  if (groups.d == 6) {
    const TiLevels d = TiLevelsOf(6);
    m_refLineRateD = CalcDPrfRef(d.gateCm, d.depthLevel);
  } else if (groups.d == 5) {
    const TiLevels c = TiLevelsOf(5);
    m_refLineRateD = CalcCPrfRef(c.depthLevel, c.index);
  }
}

int32_t HFeParamCalc::CurrentLineRateOf(int32_t group) const {
  const HFeRegImage::ScanSetup& setup = GetFeRegImage().Setup();
  if (group == 6) return static_cast<int32_t>(m_info->D_PrfCode);
  if (group == 5) return AcousticLinePeriod(setup.cPrfHz / 1000.0);
  // M lines are timed from the B line rate as the reference's are, so an
  // equal set-up compares equal.
  return MTypeGroup(group) ? AcousticMLinePeriod(setup.bLinePeriod) : setup.bLinePeriod;
}

void HFeParamCalc::ReportAcousticIndices() {
  CalcRefLineRates();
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
