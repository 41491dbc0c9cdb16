// Starting and stopping the scan, the fields written at the end of every
// reconfiguration, and the full recomputations after a probe selection, a
// scan-mode change and a parameter reset.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "pal/HMonotonicClock.h"
#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/FeCalc/HFeImgFacade.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/FeCtrl/HFeCtrlParams.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/EcgCtrl/HEcgCtrl.h"
#include "zivudid/application/UltraSys/FeCalc/HScanMonitor.h"
#include "zivudid/application/UltraSys/SysCtrl/HFeNotifier.h"
#include "zivudid/component/ultrasys/src/algorithm/HMappingImage.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/UltraSys/SysCtrl/HMemSimIO.h"
#include "zivudid/application/UltraSys/SysCtrl/HVolumeProbeCmdMng.h"
#include "zivudid/application/UltraSys/SysCtrl/HZivudidProcTable.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"

namespace {
// The volume probe's motor controller on the probe face: the plan's words
// at one block, its state (bit 0 running, bit 1 swing finished) in the word
// after them. Ours: the motor board has no registers of its own here.
class HProbeMotorController : public HVolumeMotorController {
 public:
  static constexpr uint32_t kPlanAddress = 0x1FD00;
  static constexpr int32_t kPlanWords = 8;
  static constexpr uint32_t kStateAddress = kPlanAddress + 4 * kPlanWords;

  bool BoardOpen() override { return HBackboneDev::Instance().IsOpen(); }
  bool MotorRunning() override { return (State() & 1) != 0; }
  bool SwingFinished() override { return (State() & 2) != 0; }
  void Load(const H4DProbeCmd* plan) override {
    uint32_t words[kPlanWords] = {};
    if (plan) PlanWords(*plan, words);
    HBackboneDev::WriteProbeRegs(kPlanAddress, words, kPlanWords);
  }

 private:
  static uint32_t State() {
    uint32_t state = 0;
    return HBackboneDev::ReadProbeRegs(kStateAddress, &state, 1) ? state : 0;
  }
  static uint32_t Bits(float f) {
    uint32_t w = 0;
    std::memcpy(&w, &f, 4);
    return w;
  }
  // Run mode + 1 (0: stopped), the motor clock, the step angle, the angle
  // swept, the frames of one sweep, the clocks of a frame, of one step at
  // speed, and of the turn (ramps and backlash).
  static void PlanWords(const H4DProbeCmd& plan, uint32_t* w) {
    const H4DProbeParams& o = plan.Output();
    const auto u = [](int32_t v) { return static_cast<uint32_t>(v); };
    w[0] = u(o.runMode + 1);
    w[1] = u(o.sys_clk);
    w[2] = Bits(o.angle_step);
    switch (o.runMode) {
      case 0:
        w[3] = Bits(o.WobbleAngle);
        w[4] = u(o.effective_frame_count_pervolume);
        w[5] = u(o.count_frame_pulse);
        w[6] = u(o.res_angle_pulse);
        w[7] = u(o.int_pos_backlash + o.int_neg_backlash + 2 * o.accelerationClocks);
        break;
      case 1:
        w[3] = Bits(o.angle_mov);
        w[4] = u(o.static_3d_frame_num);
        w[5] = u(o.static_3d_frame_angle * o.static_3d_update_period + o.static_3d_start_delay);
        w[6] = u(o.static_3d_update_period);
        break;
      default:
        w[3] = Bits(o.scan_angle);
        w[4] = u(o.betaview_steps);
        w[5] = u(o.betaview_int_step);
        w[6] = u(o.betaview_int_step);
        break;
    }
  }
};
}  // namespace

void HFeParamCalc::DriveVolumeMotor() {
  const uint32_t mode = m_info->CurScanMode;
  if (mode != 14 && mode != 15) return;
  static HProbeMotorController controller;
  HVolumeProbeCmdMng& motor = HVolumeProbeCmdMng::GetInstance();
  motor.SetController(&controller);
  motor.SelectVariant(static_cast<int32_t>(m_info->ProbeCode));
  if (!motor.IsReady()) return;
  motor.SetMode(mode == 15 ? 0 : 2, false);
  motor.Apply();
  HProbeLink::GetInstance().StartVolumeMotor();
}

void HFeParamCalc::StartScanning() {
  m_starting = true;
  HBackboneDev::Instance().StartScan();
  StartEcgInUse();
  ResumeFrontEnd();
  HFeCtrlParams::GetInstance().SetRunMode(HProbeLink::GetInstance().IsLinked() ? 1 : 2);
  // The digital CW path needs its filters settled before the first line.
  if (IsCwMode(m_info->CurScanMode) && !m_info->CW_DigitalPath) {
    HOperationSystem::GetMonotonicClock().SleepMs(1);
    HOperationSystem::GetMonotonicClock().SleepMs(1);
  }
  HMemSimIO::GetInstance().ClearParaInfo();
  WriteParaInfo();
  m_info->Scanning = 1;
  m_starting = false;
  m_scanMonitor->Start();
}

void HFeParamCalc::StartEcgInUse() {
  // The module is powered again with every start, so one that lost its
  // power (or was plugged in) while the scan stood rides with the first
  // lines.
  if (!HFeImgParam::GetInstance().IsModeOn(FE_IMG_ECG)) return;
  HFeCtrlParams::GetInstance().EnableEcg(true);
  HEcgCtrl& ecg = HEcgCtrl::GetInstance();
  if (!ecg.IsStarted()) ecg.Start();
}

void HFeParamCalc::StopScanning(bool settle) {
  // A stop that arrives while a start is being done would leave the probe
  // half started.
  if (m_starting) return;
  m_scanMonitor->Stop();
  HBackboneDev::Instance().StopScan();
  if (HVolumeProbeCmdMng::GetInstance().IsRunning()) HProbeLink::GetInstance().StopVolumeMotor();
  HoldFrontEnd();
  HFeCtrlParams::GetInstance().SetRunMode(0, settle);
  m_info->Scanning = 0;
}

std::function<void(bool)>& HFeParamCalc::PowerBoardNotice() {
  static std::function<void(bool)> notice;
  return notice;
}

void HFeParamCalc::SetPowerBoardNotice(std::function<void(bool running)> notice) {
  PowerBoardNotice() = std::move(notice);
}

namespace {
std::function<void(int32_t)>& PowerModeRequest() {
  static std::function<void(int32_t)> request;
  return request;
}
}  // namespace

void HFeParamCalc::SetPowerModeRequest(std::function<void(int32_t mode)> request) {
  PowerModeRequest() = std::move(request);
}

void HFeParamCalc::RequestPowerMode(int32_t mode) {
  if (PowerModeRequest()) PowerModeRequest()(mode);
}

void HFeParamCalc::ResumeFrontEnd() {
  // A probe selected into another socket is not the one the pulser feeds.
  const HProbeSockets& sockets = HProbeLink::GetInstance().Sockets();
  if (sockets.current < 0 || sockets.current > 2) return;
  if (sockets.ids[static_cast<size_t>(sockets.current)] != m_info->ProbeCode) return;
  m_info->FrontEndRunning = 1;
  if (PowerBoardNotice()) PowerBoardNotice()(true);
}

void HFeParamCalc::HoldFrontEnd() {
  m_info->FrontEndRunning = 0;
  if (PowerBoardNotice()) PowerBoardNotice()(false);
}

void HFeParamCalc::SetCwPath(bool digital) {
  // The path CW runs through is not switched under it.
  if (IsCwMode(m_info->CurScanMode)) return;
  m_info->CW_DigitalPath = digital ? 1 : 0;
}

void HFeParamCalc::ApplyCwSwitch(bool withCutPoint) {
  // The digital path decimates and apodises as PW does.
  if (m_info->CW_DigitalPath) {
    UpdateCApoStep();
    UpdateDDownSampleCoef();
  }
  UpdateDHalfPulse();
  UpdateDEmitAper();
  UpdateTxWave();
  UpdateZivudidATGC();
  UpdateDSSR();
  if (withCutPoint) UpdateCwCutPoint();
}

void HFeParamCalc::SetAuxChannel(bool on) {
  m_info->AuxChannel = on ? 1 : 0;
  if (on) {
    HEcgCtrl::GetInstance().Start();
  } else {
    // Only the module's power goes: its line stays open, so its plug state
    // and heart rate are still heard with ECG scanning off.
    HFeCtrlParams::GetInstance().EnableEcg(false);
    // Clearing the mode's channels keeps ECG's, which has this switch.
    HFeImgFacade::GetInstance().DisableEcgMode();
  }
  UpdateRealChannel();
}

void HFeParamCalc::SetEcgTrigger(int32_t kind, bool chosen, int32_t delayAMs, int32_t delayBMs) {
  m_ecgSettings.kind = std::clamp(kind, 0, 2);
  m_ecgSettings.chosen = chosen || m_ecgSettings.kind > 0;
  m_ecgSettings.delayAMs = delayAMs;
  m_ecgSettings.delayBMs = delayBMs;
  WriteEcgTrigger();
}

void HFeParamCalc::SetEcgTriggerMarker(bool on) {
  m_ecgSettings.marker = on;
  WriteEcgTrigger();
}

void HFeParamCalc::SetEcgTriggerConstant(int32_t constant) {
  m_ecgSettings.constant = std::clamp(constant, 0, 255);
  WriteEcgTrigger();
}

uint32_t HFeParamCalc::EcgTriggerWord() const {
  const EcgTrigger& t = m_ecgSettings;
  const bool marked = t.marker && t.chosen;
  // Without a trigger to scan by or to mark, the register holds none.
  if (t.kind == 0 && !marked) return 0;
  const auto tens = [](int32_t ms) { return static_cast<uint32_t>(std::clamp(ms, 0, 2550) / 10); };
  return static_cast<uint32_t>(t.kind) << 4 | (marked ? kEcgMarkerBit : 0u) | tens(t.delayAMs) << 8 |
         tens(t.delayBMs) << 16 | static_cast<uint32_t>(t.constant) << kEcgConstantShift;
}

void HFeParamCalc::WriteEcgTrigger() {
  constexpr int32_t kSelector = 0x12, kEcgRegister = 17;
  const uint32_t word = EcgTriggerWord();
  HFeImgParam& fe = HFeImgParam::GetInstance();
  if (fe.m_ecgTrigger.exchange(word) == word) return;
  if (m_info->AuxChannel) HBackboneDev::Instance().WriteCtrlReg(kSelector, kEcgRegister, 1u | word);
}

void HFeParamCalc::SetEndOfChangeFields() {
  HFeRegImage& image = GetFeRegImage();
  // No project option asks for the test pattern, the strobe fix or the
  // second clock: their bits stay clear.
  image.SetCtrlField(61, 1, 1, 0);
  image.SetCtrlField(61, 0, 1, 0);
  image.SetCtrlField(70, 1, 1, 0);
  image.SetCtrlField(70, 2, 1, 0);
  image.SetCtrlField(70, 3, 1, 0);
  const float ref = m_info->FeReference > 0 ? m_info->FeReference : 1.7f;
  image.SetCtrlField(70, 16, 8, static_cast<uint32_t>(std::floor(1.2f / ref * 255.0f)));
  image.SetCtrlField(70, 24, 8, static_cast<uint32_t>(std::floor(0.8f / ref * 255.0f)));
}

void HFeParamCalc::UpdateAD9278Control() {
  uint8_t b[9];
  for (int32_t i = 0; i < 9; ++i) b[i] = PodGetRevChipCtrlByte(i);
  HFeCtrlParams::GetInstance().ProgramAfe(b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8]);
}

void HFeParamCalc::SelectProbe(int32_t modeIndex) {
  SendPostParaChangeBegin();
  FeParaInfo& p = *m_info;
  const std::string folder = SelectProbePodSet(p.ProbeCode, ExamPattern(p.ExamMode, p.ProbeCode), modeIndex);
  if (!folder.empty() && folder != m_curPodDir) m_curPodDir = folder;
  p.ModeIndex = modeIndex;
  InitProbeRegisters();
  // The processing table follows the probe's own blocks.
  FillZivudidProcTable();
  // The display ranges are worked out again for the new probe, keeping
  // the density and point range the user had.
  HFeNotifier::GetInstance().RefreshBDisplayRanges();
  SendPostParaChangeEnd();
}

int32_t HFeParamCalc::ExamPattern(int32_t exam, int32_t probe) {
  HObject sender;
  return static_cast<int32_t>(
      sender.SendMail(EXAM_MODE_MANAGER_ID, EXAM_MAIL_POD_GET, static_cast<uint16_t>(exam), probe));
}

void HFeParamCalc::InitProbeRegisters() {
  FeParaInfo& p = *m_info;
  UpdateAD9278Control();
  if (PodGetProbeType() == 2) p.CW_DigitalPath = 0;
  UpdateBCutbits();
  UpdateSumCutOff();
  UpdateBPresetApo();
  UpdateNullScanbeforeD();
  UpdateBAtgc();
  UpdateBTxLineInt();
  UpdateBSSR();
  UpdateTxSinCosApod();
  UpdateBWeightSumCutNum();
  UpdateBDspWeightSumCoef();
  UpdateMPostDTGC();
  UpdateBDownSampleCoef();
  UpdateBLinePoints();
  UpdateBDownSampleNum();
  UpdateSampPointGap();
  // The probe's own focal zones.
  UpdateBEmitFocusDepth();
  UpdateBEmitAper();
  UpdateBEmitDeltaFocus();
  // The receive range depends on the probe's lines alone.
  UpdateBRecvLine();
  HFeCtrlParams::GetInstance().SetCtrl0Byte(PodGetElementCount());
  WriteScanRangeWords();
}

void HFeParamCalc::SetProbeCode(int32_t code) {
  m_info->ProbeCode = code;
  if (m_info->FolderValid) InitProbeRegisters();
}

void HFeParamCalc::SelectProbeExam(int32_t code, int32_t mode) {
  FeParaInfo& p = *m_info;
  p.ExamMode = mode;
  const int32_t pattern = ExamPattern(mode, code);
  if (code == p.FolderProbe && pattern == p.FolderResult && p.FolderValid) return;
  p.FolderProbe = code;
  p.FolderResult = pattern;
  const std::string folder = SelectProbePodSet(code, pattern, 0);
  if (!folder.empty()) m_curPodDir = folder;
  p.ModeIndex = 0;
  p.FolderValid = 1;
}

void HFeParamCalc::SetExamMode(int32_t mode) {
  SelectProbeExam(m_info->ProbeCode, mode);
  if (m_info->FolderValid) InitProbeRegisters();
}

void HFeParamCalc::SelectModeFolder(int32_t modeIndex) {
  if (modeIndex == m_info->ModeIndex || m_curPodDir.empty()) return;
  SelectProbe(modeIndex);
  RunProbeComputations();
  SetScanMode(m_info->CurScanMode);
}

void HFeParamCalc::WriteScanRangeWords() {
  HFeCtrlParams& fe = HFeCtrlParams::GetInstance();
  fe.SetCtrl5Field(PodGetScanRangeW0());
  fe.SetCtrl7Field(PodGetScanRangeW2());
  fe.SetCtrl8Field(PodGetScanRangeW8());
}

int32_t HFeParamCalc::ProbeFamilyOf(int32_t probeId) {
  if (probeId >= 81 && probeId <= 95) return 16;
  if (probeId == 40 || probeId == 41 || (probeId >= 128 && probeId <= 143)) return 32;
  if (probeId >= 96 && probeId <= 127) return 48;
  return 0;
}

float HFeParamCalc::FeReferenceOf(int32_t family, int32_t boardKind) {
  if (family >= 17) return family == 48 ? 1.7f : 2.5f;
  if (boardKind == 6) {
    if (family == 2) return 3.3f;
    if (family == 1 || family == 3) return 2.7f;
  }
  return 1.7f;
}

bool HFeParamCalc::SetScanMode(int32_t mode) {
  FeParaInfo& p = *m_info;
  p.CurScanMode = mode;
  // The B tables again for the new mode: B with colour may set a harmonic
  // level aside, another mode brings it back.
  SetBFreq(p.B_Freq);
  RequestPowerMode(PowerBoardMode(mode));
  UpdateAD9278Control();
  // Compounding does not mix with a second mode.
  if (mode == 7 || mode == 8 || mode == 9 || mode == 10 || mode == 12) p.Strovi_On = 0;
  UpdateBCompounding(p.Strovi_On != 0);
  HFeRegImage& image = GetFeRegImage();
  image.SetCtrlField(0, 8, 1, 0);
  p.ProbeFamily = ProbeFamilyOf(p.ProbeCode);
  image.SetCtrlField(0, 24, 8, static_cast<uint32_t>(p.ProbeFamily));
  p.FeReference = FeReferenceOf(p.ProbeFamily, PodGetProbeTypeHigh());
  const bool wasCw = IsCwMode(image.GetScanMode());
  // The weight sums and depth gains follow the mode's receive beams.
  UpdateBeamIdx();
  UpdateRealChannel();
  UpdateBPresetApo();
  UpdateBPrf();
  UpdateBLinePoints();
  UpdateCPresetApo();
  UpdateCNDRThreData();
  UpdateBSSR();
  UpdateBApoStep();
  UpdateBImgEnhance();
  UpdateBFrameCorre();
  UpdateCPowerLogCurveTable();
  UpdateCPrf();
  UpdateCApoStep();
  // Outside B the depth gain takes the shorter pulses' slope.
  UpdateBAtgc();
  UpdateCAtgc();
  UpdateBEmitDeltaFocus();
  UpdateTxWave();
  // The colour pulse's length and aperture follow the mode as the
  // Zivudid one's do.
  UpdateCTxHalfPulse();
  UpdateCEmitAper();
  UpdateDHalfPulse();
  UpdateDEmitAper();
  UpdateBHalfPulse();
  UpdateBEmitAper();
  if (IsMLineMode(mode)) {
    UpdateMCutPoint();
    UpdateMCutbits();
  }
  // The colour line for the depth shown; colour M's trace is told its
  // samples on the way.
  if (ScansColourLines(mode)) UpdateCSSR();
  UpdateDPrf();
  if (IsCwMode(mode) || wasCw) ApplyCwSwitch(false);
  if (IsCwMode(mode)) {
    // The probe's one CW frequency, then the scale's PRF: the spectrum's
    // velocity range needs both.
    HFeNotifier::GetInstance().PublishCwProbeFrq(0);
    SetCwScale(p.CW_ScaleIndex);
  }
  UpdateCImgEnhance();
  // B with colour and PW times its colour from the PW interleave.
  if (mode != 10) UpdateCScanCtrl();
  UpdateZivudidATGC();
  if (IsPwMode(mode) || IsCwMode(mode)) UpdateDSSR();
  UpdateMPrf();
  UpdateBMPrf();
  // The M lines per B frame follow the B lines between M groups just set.
  UpdateMSubFrameLinCnt();
  UpdatePWScaleLimit();
  UpdatePWGate();
  UpdatePwGateSize();
  UpdateIQCompPara();
  image.SetScanMode(mode);
  return true;
}

void HFeParamCalc::ResetParams() {
  m_updates.Reset();
  StopScanning();
  FeParaInfo& p = *m_info;
  p.PW_SampleCount = 8000 & ~1;
  p.PW_BlockLength = 500;
  p.PW_GatePos = 1.0f;
  p.PW_GateSize = 0.5f;
  p.D_Scale_Level = 0;
  p.PW_ScaleFollow = 1;
  p.M_SweepIndex = 1;
  p.B_EqualChanged = 0;
  p.C_DispPointStart = 10;
  p.C_DispPointEnd = 20;
  p.C_RecvLineStart = 0;
  p.C_RecvLineEnd = 63;
}

// A frozen board keeps its analogue front end and memory at low power; a
// thaw brings the consumers of the scan mode back.
void HFeParamCalc::Freeze() {
  m_info->Frozen = 1;
  RequestPowerMode(kFrozenPowerMode);
  HFeCtrlParams::GetInstance().AfeSuspend();
}

void HFeParamCalc::Unfreeze() {
  m_info->Frozen = 0;
  RequestPowerMode(PowerBoardMode(m_info->CurScanMode));
  HFeCtrlParams::GetInstance().AfeResume();
  HOperationSystem::GetMonotonicClock().SleepMs(5);
  UpdateAD9278Control();
}

void HFeParamCalc::SetDepth(int32_t level) {
  m_info->DisplayH_Level = level;
  m_info->UpdateSysDepthLevel();
  HMappingImage::GetInstance().SetDepthValue(PodGetDepthStep() * static_cast<float>(level + 2) * 10.0f);
  UpdateInterPCoef();
  UpdateBSSR();
  UpdateBPrf();
  UpdateBDownSampleCoef();
  UpdateBDownSampleAccCoef();
  UpdateMSSR();
  UpdateTxSinCosApod();
  UpdateBTxLineInt();
  UpdateBEmitAper();
  UpdateBEmitFocusDepth();
  UpdateBAtgc();
  UpdateTxWave();
  // The gains' headroom first: the curves below are drawn under it.
  UpdateBWeightSumCutNum();
  UpdateBDspWeightSumCoef();
  UpdateMPostDTGC();
  UpdateBLinePoints();
  UpdateBDownSampleNum();
  UpdateSampPointGap();
  // A linear probe's colour lines are as far apart on the screen as the
  // depth's scale makes them.
  UpdateCTxLineDis();
  // Colour decimates to hold its points per line at any depth.
  if (ScansColourLines(m_info->CurScanMode)) UpdateCSSR();
  UpdateBTeqProcess();
  UpdateIQCompPara();
  ApplyBeamConfig(m_info->B_BeamNum - 1);
}

void HFeParamCalc::SetBGain(int32_t index) {
  m_info->B_GainIndex = index;
  UpdateBDspWeightSumCoef();
}

void HFeParamCalc::SetContrastGain(int32_t index) {
  m_info->Contrast_GainIndex = index;
  if (m_info->CurScanMode == kContrastScanMode) UpdateBDspWeightSumCoef();
}

int32_t HFeParamCalc::BCurveGainIndex() const {
  return m_info->CurScanMode == kContrastScanMode ? m_info->Contrast_GainIndex : m_info->B_GainIndex;
}

void HFeParamCalc::SetContrastDynamicRange(int32_t db) {
  m_info->Contrast_DR_Level = (db - 30) / 5;
  if (m_info->CurScanMode != kContrastScanMode) return;
  UpdateBCurveMapTable();
  UpdateBImgEnhance();
}

void HFeParamCalc::SetContrastEnhanceLevel(int32_t level) {
  m_info->Contrast_EnhanceLevel = level;
  if (m_info->CurScanMode != kContrastScanMode) return;
  UpdateBImgEnhance();
  UpdateBGSup();
}

void HFeParamCalc::SetContrastNoiseResist(int32_t level) {
  m_info->Contrast_NoiseResist = level;
  if (m_info->CurScanMode == kContrastScanMode) UpdateBCurveMapTable();
}

int32_t HFeParamCalc::BCurveDrLevel() const {
  return m_info->CurScanMode == kContrastScanMode ? m_info->Contrast_DR_Level : m_info->Cur_DR_Level;
}

int32_t HFeParamCalc::BEnhanceLevel() const {
  return m_info->CurScanMode == kContrastScanMode ? m_info->Contrast_EnhanceLevel : m_info->B_EnhanceLevel;
}

void HFeParamCalc::SetMGain(int32_t index) {
  m_info->M_GainIndex = index;
  UpdateMPostDTGC();
}

void HFeParamCalc::SetDtgcLevels(const int32_t levels[8]) {
  for (int32_t i = 0; i < 8; ++i) m_info->DTGCLevel[i] = levels[i];
  UpdateBDspWeightSumCoef();
  UpdateMPostDTGC();
}

void HFeParamCalc::SetApowerLevel(int32_t level) {
  m_info->ApowerLevel = level;
  UpdateBAtgc();
  UpdateCAtgc();
  UpdateZivudidATGC();
  RefreshEmitVoltage();
  // The transmit voltage follows the power at once, and so do the indices.
  ReportAcousticIndices();
}

void HFeParamCalc::SetBDensity(int32_t density) {
  m_info->B_Density = density;
  UpdateBRecvLine();
  UpdateBLineSpacing();
  UpdateBEmitDeltaFocus();
  UpdateBImgEnhance();
}

void HFeParamCalc::SetBTimingLimits(int32_t first, int32_t second) {
  m_info->B_TimingLimit[0] = first;
  m_info->B_TimingLimit[1] = second;
  UpdateBPrf();
  UpdateBLinePoints();
}

void HFeParamCalc::SetPwFreq(int32_t value) {
  FeParaInfo& p = *m_info;
  // With tissue Doppler the two upper entries are the tissue frequencies.
  p.PW_Freq = p.TDI_Mode && value > 1 ? value - 2 : value;
  UpdatePWGate();
  UpdateDSSR();
  UpdateCApoStep();
  UpdatePwCutbits();
  UpdateDHalfPulse();
  UpdateDEmitAper();
  UpdateDDownSampleCoef();
  UpdateCPresetApo();
  UpdatePwTxFreq();
  UpdateDPrf();
  UpdateCDTxWave();
  UpdatePWScaleLimit();
}

void HFeParamCalc::SetMSpeed(int32_t factor) {
  if (factor <= 0) return;
  m_info->M_LineCount = factor;
  UpdateMPrf();
  UpdateBMPrf();
  UpdateMSubFrameLinCnt();
}

void HFeParamCalc::SetStroviOn(int32_t on) {
  FeParaInfo& p = *m_info;
  p.Strovi_On = p.CurScanMode == 8 ? 0 : on;
  UpdateBSpaceComp();
  UpdateBCurveMapTable();
  UpdateBFrameCorre();
  UpdateBPrf();
  UpdateBImgEnhance();
  UpdateBMPrf();
  UpdateBTxLineInt();
}

void HFeParamCalc::SetBFreq(int32_t level) {
  // Every B table of the probe has six frequency rows: another level would
  // read past them.
  if (level < 0 || level >= HFeParamFacade::kFrequencies) return;
  FeParaInfo& p = *m_info;
  if (p.CurScanMode == 8) {
    float values[4] = {};
    bool harmonic[4] = {};
    PodGetFreqPairC(values, harmonic);
    if (level > 2 && !harmonic[0] && !harmonic[1]) {
      m_bFreqRemembered = level;
      level = 2;
    }
  } else if (m_bFreqRemembered > 2) {
    level = m_bFreqRemembered;
    m_bFreqRemembered = -1;
  }
  GetFeRegImage().SetCtrlField(12, 8, 1, level >= 3 ? 1u : 0u);
  p.B_Freq = level;
  p.B_Changed = 1;
  UpdateInterPCoef();
  UpdateBPrf();
  UpdateBTxLineInt();
  UpdateBSSR();
  UpdateBDownSampleNum();
  UpdateBWeightSumCutNum();
  UpdateBEmitFocusDepth();
  UpdateBApoStep();
  UpdateBHalfPulse();
  UpdateBEmitAper();
  UpdateBEmitDeltaFocus();
  UpdateBSpaceComp();
  UpdateBTxWave();
  UpdateBCurveMapTable();
  UpdateBDspWeightSumCoef();
  UpdateTxSinCosApod();
  UpdateBDownSampleCoef();
  UpdateBDownSampleAccCoef();
  UpdateBImgEnhance();
  UpdateBGSup();
  UpdateBAtgc();
  UpdateBLinePoints();
  UpdateBFrameCorre();
  UpdateCSSR();
  UpdateSampPointGap();
  UpdateMLogCoef();
  UpdateBMPrf();
  UpdateMGain();
  UpdateBTeqProcess();
  UpdateIQCompPara();
}

void HFeParamCalc::SetSoundSpeedLevel(int32_t value) {
  FeParaInfo& p = *m_info;
  const int32_t level = (value + 2) % 4;
  if (level < 0) return;
  p.TSI_Level = static_cast<int16_t>(level);
  UpdateSampPointGap();
  UpdateSoundSpeed();
  UpdateProbeElemCorr();
  UpdateBEmitDeltaFocus();
  UpdateBDspWeightSumCoef();
  UpdateMPostDTGC();
  UpdateBPrf();
  UpdateBMPrf();
  UpdateBEmitFocusDepth();
  UpdateCEmitFocusDepth();
  UpdateCSSR();
  UpdateCModuleThreInitTable();
  HFeImgFacade::GetInstance().SetSampPointGap(p.C_SampPointNum > 256 && p.C_SampPointNum < 512 ? 512 : 256);
  UpdateCTxLineNum();
  UpdatePWGate();
  UpdateDPrf();
  UpdateCSampPointGap();
  UpdateBSpaceComp();
  ApplyBeamConfig(p.B_BeamNum - 1);
}

void HFeParamCalc::SetExpandMode(int32_t on) {
  m_info->Expand_Mode = on;
  UpdateVirtualApex();
  UpdateBLineSpacing();
  UpdateCTxLineDis();
  UpdatePwEmitAngle();
}

void HFeParamCalc::SetPwSteer(int32_t value) {
  m_info->PW_SteerLevel = HFeParamFacade::SteerCodeLevel(value);
  UpdatePwEmitAngle();
}

void HFeParamCalc::SetCFrameCorre(int32_t level) {
  m_info->VTP_Average_Level = level;
  UpdateCFrameCorreCoef();
}

void HFeParamCalc::SetBSteer(int32_t value) {
  m_info->B_SteerLevel = value + 1;
  HFeRegImage::ScanSetup& setup = GetFeRegImage().Setup();
  setup.bSteerLevel = m_info->B_SteerLevel;
  setup.bSteerAngle = PodGetDeflectAngle(0, m_info->B_SteerLevel);
}

void HFeParamCalc::SetBFocus(int32_t index) {
  m_info->B_FocusIndex = std::clamp(index, 0, 15);
  UpdateBEmitFocusDepth();
  UpdateBEmitAper();
  UpdateBEmitDeltaFocus();
}

void HFeParamCalc::SetBDynamicRange(int32_t db) {
  m_info->Cur_DR_Level = (db - 30) / 5;
  UpdateBCurveMapTable();
  HMemSimIO::GetInstance().ClearParaInfo();
  WriteParaInfo();
  UpdateBImgEnhance();
}

void HFeParamCalc::SetMDynamicRange(int32_t db) {
  m_info->M_DRLevel = (db - 30) / 5;
  UpdateMLogCoef();
}
