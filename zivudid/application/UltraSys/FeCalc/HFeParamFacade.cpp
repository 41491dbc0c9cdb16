#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <strings.h>

#include "src/kernel/HDeviceMails.h"
#include "src/kernel/HObject.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/UltraSys/FeCalc/HFeImgFacade.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCtrl/HFeCtrlParams.h"
#include "zivudid/application/UltraSys/SysCtrl/EcgCtrl/HEcgCtrl.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/application/UltraSys/probedata/HPodFileSys.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"

// The calculator is made on first use; when it cannot be made there is
// nothing to bracket.
void HFeParamFacade::BeginParaChange() {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->BeginParaChange();
}
void HFeParamFacade::EndParaChange() {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->EndParaChange();
}
void HFeParamFacade::BeginDeferredUpdates() {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->BeginDeferredUpdates();
}
void HFeParamFacade::EndDeferredUpdates() {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->RunDeferredUpdates();
}
void HFeParamFacade::ResetParams(uint16_t* done) {
  HFeParamCalc* c = HFeParamCalc::GetInstance();
  if (!c) return;
  c->ResetParams();
  if (done) *done = 1;
}

// The calculator starts with one level open of its own; the frozen state
// adds the second, so that start-up closes two like every later release.
void HFeParamFacade::InitParamBlock() {
  HFeParamCalc::GetInstance();
  s_frozen = false;
  SetFrozen(true);
}

// Freezing holds one bracket level, which scanning stops at; the closes
// that follow a thaw restart it once the last level is gone. The receive
// chip sleeps while frozen and is set up again when thawed.
void HFeParamFacade::SetFrozen(bool frozen) {
  const bool was = s_frozen;
  if (frozen && !was) BeginParaChange();
  s_frozen = frozen;
  HFeParamCalc* c = HFeParamCalc::Existing();
  if (frozen == was || !c) return;
  if (frozen)
    c->Freeze();
  else
    c->Unfreeze();
}

void HFeParamFacade::QueryConnectedProbe(int32_t record[4]) {
  if (!record) return;
  record[0] = GetFeParaInfo().ProbeCode;
  record[1] = record[2] = record[3] = 0;
}

int32_t HFeParamFacade::SetProbeSlot(int32_t slot) {
  s_slot = slot;
  return 0;
}

bool HFeParamFacade::SetProbeAndExam(int32_t probeId, int32_t examCode) {
  s_exam = examCode;
  HFeParamCalc* c = HFeParamCalc::GetInstance();
  if (!c || probeId <= 0) return false;
  GetFeParaInfo().ProbeCode = probeId;
  GetFeParaInfo().ExamMode = examCode;
  // An unknown probe must not keep the previous probe's blocks.
  c->SetCurPodDir("");
  c->SelectProbe(0);
  if (c->CurPodDir().empty()) return false;
  c->RunProbeComputations();
  return true;
}

bool HFeParamFacade::SetProbe(int32_t probeId) {
  if (probeId == GetFeParaInfo().ProbeCode) return true;
  return SetProbeAndExam(probeId, s_exam);
}

void HFeParamFacade::SetScanMode(int32_t code) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetScanMode(code);
}
void HFeParamFacade::SetDepth(int32_t level) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetDepth(level);
}
// Without a calculator the code is only kept: there are no registers yet.
void HFeParamFacade::SetProbeCode(int32_t code) {
  if (HFeParamCalc* c = HFeParamCalc::Existing())
    c->SetProbeCode(code);
  else
    GetFeParaInfo().ProbeCode = code;
}
void HFeParamFacade::SetBTimingLimits(int32_t first, int32_t second) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetBTimingLimits(first, second);
}
void HFeParamFacade::SetPwFrequency(int32_t index) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetPwFreq(index);
}
void HFeParamFacade::SetPwScale(int32_t level) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetPwScale(level);
}
void HFeParamFacade::SetCScale(int32_t level) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetCScale(level);
}
void HFeParamFacade::SetCBloodStatus(int32_t state) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetCFlowStatus(state);
}
void HFeParamFacade::SetCGain(int32_t level) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetCGain(level);
}
float HFeParamFacade::GetColourPrfHz() { return GetFeParaInfo().C_Prf * 1000.0f; }
int32_t HFeParamFacade::GetCPrfHz() { return static_cast<int32_t>(std::ceil(GetColourPrfHz())); }
float HFeParamFacade::GetColourTxFreqHz() { return GetZivudidFreqHz(GetFeParaInfo().C_Freq); }
// The probe keeps its frequencies in tenths of a megahertz.
float HFeParamFacade::GetZivudidFreqHz(int32_t index, int32_t, int32_t) {
  return PodGetFreqCode(index + 6) * 100000.0f;
}
float HFeParamFacade::GetCThreshold(int32_t, int32_t level) {
  const FeParaInfo& p = GetFeParaInfo();
  return static_cast<float>(PodGetKeyholeThre(p.C_Freq, p.C_FlowStatus, level));
}
void HFeParamFacade::GetBRecvLineRange(int32_t& first, int32_t& last) {
  first = GetFeParaInfo().B_RecvLineFirst;
  last = GetFeParaInfo().B_RecvLineLast;
}
int32_t HFeParamFacade::GetBPointsPerLine() { return GetFeParaInfo().BUploadPointNum; }
int32_t HFeParamFacade::GetCSampPointNum() { return GetFeParaInfo().C_SampPointNum; }
float HFeParamFacade::GetApexOffset() { return GetFeParaInfo().VirtualApexPoints; }
float HFeParamFacade::GetApexBase() { return GetFeParaInfo().VirtualApexBase; }
float HFeParamFacade::GetDisplayScale() { return GetFeParaInfo().DisplayScale; }
float HFeParamFacade::GetBArcDepth() { return GetFeParaInfo().B_ArcDepth; }
int32_t HFeParamFacade::GetDPrfKHz() { return static_cast<int32_t>(std::ceil(GetFeParaInfo().D_Prf)); }
void HFeParamFacade::MmToDisplayPoints(float top, float bottom, int32_t& first, int32_t& last) {
  const float scale = GetFeParaInfo().DisplayScale;
  // Before the depth is set a display point stands for no distance.
  if (!(scale > 0)) {
    first = last = 0;
    return;
  }
  const auto row = [scale](float mm) { return static_cast<int32_t>(std::clamp(mm / scale + 0.5f, 0.0f, 479.0f)); };
  first = row(top);
  last = row(bottom);
}
int32_t HFeParamFacade::GetCLineDensity() { return GetFeParaInfo().C_Density; }
void HFeParamFacade::SetMSpeed(int32_t factor) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetMSpeed(factor);
}
namespace {
// One change of the cursor, downloaded when the outermost change closes.
template <class Fn>
void CursorChange(Fn fn) {
  HFeParamCalc* c = HFeParamCalc::GetInstance();
  if (!c) return;
  c->BeginParaChange();
  fn(*c);
  c->EndParaChange();
}
}  // namespace

// Without a calculator no probe data is in force, and none is made for it.
void HFeParamFacade::SetVolumeScanKind(int32_t kind) {
  s_volumeScanKind = kind;
  const int32_t folder = kind >= 0 && kind <= 3 ? kind : 0;
  HFeParamCalc* c = HFeParamCalc::Existing();
  if (!c || c->Info().ModeIndex == folder || c->CurPodDir().empty()) return;
  CursorChange([folder](HFeParamCalc& calc) { calc.SelectModeFolder(folder); });
}

// A wireless probe applies these itself: each change goes to its terminal
// too, unless the front end is frozen or the change came from the probe.
void HFeParamFacade::EchoToProbe(int32_t code, uint32_t value) {
  if (s_frozen || s_probeSync) return;
  HObject sender;
  sender.SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_PARAMETER, static_cast<uint16_t>(code), reinterpret_cast<intptr_t>(&value));
}

// The gate sends what it changed by itself.
void HFeParamFacade::SetPwGatePosition(float cm) {
  HFeParamCalc* c = HFeParamCalc::GetInstance();
  if (!c) return;
  c->SetPwGatePos(cm);
  EchoToProbe(kEchoPwGatePos, std::bit_cast<uint32_t>(cm));
}
void HFeParamFacade::SetPwGateSize(float cm) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetPwGateSize(cm);
}
void HFeParamFacade::SetCwGatePos(float cm) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetCwGatePos(cm);
}
void HFeParamFacade::SetPwSteer(int32_t code) {
  CursorChange([code](HFeParamCalc& c) { c.SetPwSteer(code); });
}
void HFeParamFacade::SetPwFocus(int32_t index) {
  CursorChange([index](HFeParamCalc& c) { c.SetPwFocus(std::clamp(index, 0, 15)); });
}
void HFeParamFacade::SetMLine(float line) {
  CursorChange([line](HFeParamCalc& c) { c.SetMLine(line); });
  if (HFeParamCalc::GetInstance()) EchoToProbe(kEchoMLine, static_cast<uint32_t>(static_cast<int32_t>(line)));
}
bool HFeParamFacade::IsMLineMode(int32_t scanMode) { return HFeParamCalc::IsMLineMode(scanMode); }
void HFeParamFacade::SetDLine(float line) {
  CursorChange([line](HFeParamCalc& c) { c.SetDLine(line); });
  if (HFeParamCalc::GetInstance()) EchoToProbe(kEchoDLine, static_cast<uint32_t>(static_cast<int32_t>(line)));
}
void HFeParamFacade::SetHprf(bool on) {
  CursorChange([on](HFeParamCalc& c) { c.SetHprf(on); });
}
void HFeParamFacade::SetHprfGates(int32_t count, const float* gates) {
  CursorChange([count, gates](HFeParamCalc& c) { c.SetPwGateTable(count, gates); });
}
void HFeParamFacade::GetHprfGates(float previousCm, int32_t& count, float gates[6]) {
  count = 0;
  CursorChange([&](HFeParamCalc& c) { c.GetHprfGates(previousCm, count, gates); });
}

void HFeParamFacade::SetZivudidFocus(int32_t index) {
  // The gate's own pick is already in force: asking for it again would only
  // stop the probe and send the same sequence once more.
  if (!HFeParamCalc::GetInstance() || std::clamp(index, 0, 15) == GetFeParaInfo().PW_FocusNo) return;
  SetPwFocus(index);
}
int32_t HFeParamFacade::GetZivudidFocus() { return GetFeParaInfo().PW_FocusNo; }
float HFeParamFacade::GetZivudidGate() {
  const HFeParamCalc* c = HFeParamCalc::GetInstance();
  return c ? c->GateInForce() : GetFeParaInfo().PW_GatePos;
}

void HFeParamFacade::FillZivudidFocusTable(float depths[16]) {
  // The row comes in millimetres (zeros without a probe).
  PodGetCurCDFocusRow(depths, GetFeParaInfo().PW_Freq + 2);
  for (int32_t i = 0; i < 16; ++i) depths[i] /= 10.0f;
}
int32_t HFeParamFacade::ZivudidFocusForDepth(float cm) {
  float depthsMm[16];
  PodGetCurCDFocusRow(depthsMm, GetFeParaInfo().PW_Freq + 2);
  return HFeParamCalc::ZivudidFocusForGate(depthsMm, cm);
}

void HFeParamFacade::SetCPowerMode(int32_t value) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetCPowerMode(value);
}
void HFeParamFacade::GetPwFrequencyTable(float mhz[4], uint8_t valid[4]) {
  const int32_t focus = GetFeParaInfo().PW_FocusNo;
  for (int32_t i = 0; i < 4; ++i) {
    mhz[i] = i < 2 ? PodGetPwTxFreq(i + 2, focus) : 0.0f;
    valid[i] = mhz[i] > 0.0f ? 1 : 0;
  }
}
void HFeParamFacade::GetCFreqList(float mhz[4], uint8_t valid[4]) {
  bool harmonic[4] = {};
  PodGetFreqPairC(mhz, harmonic);
  for (int32_t i = 0; i < 4; ++i) valid[i] = mhz[i] > 0.0f ? 1 : 0;
}
void HFeParamFacade::DisableEmitVolt() {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->HoldFrontEnd();
}
void HFeParamFacade::EnableEmitVolt() {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->ResumeFrontEnd();
}
void HFeParamFacade::SetAuxChannel(bool on) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetAuxChannel(on);
}
void HFeParamFacade::SetEcgParam(double value) {
  HEcgCtrl::GetInstance().SetWindowValue(static_cast<uint32_t>(std::clamp(value * 4.233333333333333, 0.0, 127.0)));
}
void HFeParamFacade::SetECGTrigMode(int32_t mode, bool on, int32_t delayAMs, int32_t delayBMs) {
  const int32_t kind = mode == 2 ? 2 : (mode == 1 || mode == 3 || mode == 4) && on ? 1 : 0;
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetEcgTrigger(kind, mode != 0, delayAMs, delayBMs);
}
void HFeParamFacade::SetECGTrigMarker(bool on) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetEcgTriggerMarker(on);
}
void HFeParamFacade::SetECGTrigConstant(int32_t constant) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetEcgTriggerConstant(constant);
}
void HFeParamFacade::SetMaxFrameRate(float fps) {
  HFeParamCalc* c = HFeParamCalc::GetInstance();
  if (!c) return;
  c->BeginParaChange();
  GetFeRegImage().SetMaxFrameRate(fps);
  c->EndParaChange();
}
void HFeParamFacade::SetControlBit(bool on) {
  constexpr int32_t kWord = 13, kBit = 5;
  HFeRegImage& image = GetFeRegImage();
  const bool was = (image.Ctrl(kWord) >> kBit & 1u) != 0;
  if (was == on) return;
  HFeCtrlParams& ctrl = HFeCtrlParams::GetInstance();
  ctrl.SetCtrl13Bit5(on ? 1 : 0);
  ctrl.WriteControlBlock();
}
void HFeParamFacade::SetThiPn(int32_t v) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetThiPn(v);
}
void HFeParamFacade::SetBFrameCorre(int32_t v) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetBFrameCorre(v);
}
void HFeParamFacade::SetBEnhanceLevel(int32_t v) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetBEnhanceLevel(v);
}
void HFeParamFacade::SetBSmoothLevel(int32_t v) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetBSmoothLevel(v);
}
// The tissue folder's tables reach the probe when the change closes.
void HFeParamFacade::SetTdiMode(int32_t v) {
  CursorChange([v](HFeParamCalc& c) { c.SetTdiMode(v); });
}
void HFeParamFacade::SetCFreq(int32_t v) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetCFreq(v);
}
void HFeParamFacade::SetCDensity(int32_t v) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetCDensity(v);
}
void HFeParamFacade::SetCFocus(int32_t index) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetCFocus(index);
}
void HFeParamFacade::GetCFocusTable(float depthsMm[16]) {
  // The entries the front end transmits with, in tenths of a millimetre.
  const int32_t row = GetFeParaInfo().C_Freq;
  for (int32_t i = 0; i < 16; ++i) depthsMm[i] = 0.1f * static_cast<float>(PodGetCDEmitFocus(row, i));
}
void HFeParamFacade::SetCLogLevel(int32_t level) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetCLogLevel(level);
}
float HFeParamFacade::GetPointSpacing() {
  // 480 display points span the displayed depth.
  float depths[kDepthLevels] = {};
  GetDepthTable(depths);
  const int32_t level = std::clamp(GetFeParaInfo().DisplayH_Level, 0, kDepthLevels - 1);
  return depths[level] * 10.0f / 479.0f;
}
void HFeParamFacade::SetCFocusPositionRate(float v) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetCFocusPositionRate(v);
}
void HFeParamFacade::SetPacketSize(int32_t v) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetPacketSize(v);
}
void HFeParamFacade::SetVThLevel(int32_t v) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetVThLevel(v);
}
int32_t HFeParamFacade::GetVThLevel() { return GetFeParaInfo().V_TH_Level; }
void HFeParamFacade::SetCFrameCorre(int32_t v) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetCFrameCorre(v);
}
void HFeParamFacade::SetCSmoothLevel(int32_t v) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetCSmoothLevel(v);
}
void HFeParamFacade::SetCSteer(int32_t v) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetCSteer(v);
}
void HFeParamFacade::SetCMPowerMode(int32_t v) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetCMPowerMode(v);
}
void HFeParamFacade::SetCMScale(int32_t v) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetCMScale(v);
}
void HFeParamFacade::SetCMUserPrt(int32_t v) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetCMUserPrt(v);
}
void HFeParamFacade::SetCDispLineRange(int32_t first, int32_t last) {
  HFeParamCalc* c = HFeParamCalc::GetInstance();
  if (!c) return;
  c->SetCDispLineRange(first, last);
  EchoToProbe(kEchoCDispLines, ((static_cast<uint32_t>(first) << 4) & 0xFFFFu) ^ (static_cast<uint32_t>(last) << 20));
}
void HFeParamFacade::GetCRecvLineRange(int32_t& first, int32_t& last) {
  first = last = 0;
  if (const HFeParamCalc* c = HFeParamCalc::GetInstance()) c->GetCRecvLineRange(first, last);
}
float HFeParamFacade::GetCLineDistance() { return GetFeParaInfo().C_LineDistance; }
void HFeParamFacade::SetCDispPointRange(int32_t first, int32_t last) {
  HFeParamCalc* c = HFeParamCalc::GetInstance();
  if (!c) return;
  c->SetCDispPointRange(first, last);
  // The wireless probe counts the box in its own points, seven eighths of
  // the picture's.
  const auto scaled = [](int32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<float>(v) * 0.875f)); };
  EchoToProbe(kEchoCDispPoints, scaled(last) << 16 | (scaled(first) & 0xFFFFu));
}
int32_t HFeParamFacade::GetLinkStatus() { return HProbeLink::GetInstance().GetLinkType(); }
int32_t HFeParamFacade::GetLinkState() {
  switch (GetLinkStatus()) {
    case 1: return 0;
    case 3: return 2;
    case 4: return 3;
    default: return 1;
  }
}
int32_t HFeParamFacade::GetBoardVersion(const char* name) {
  if (!name || strcasecmp(name, "CwBoard") != 0) return 0;
  HBackboneDev& board = HBackboneDev::Instance();
  uint32_t word = 0;
  // Without the board the register image answers: 0 unless the unit says
  // it has no CW board, as the register of a board without one reads.
  if (!board.IsOpen())
    word = board.ImageReg(kCwBoardVersionRegister);
  else if (!board.ReadRegs(kCwBoardVersionRegister, &word, 1))
    return kNoBoard;
  return word == 0xFFFFFFFFu ? kNoBoard : static_cast<int32_t>(word & 0xFF);
}
int32_t HFeParamFacade::GainList(int32_t list[54]) {
  for (int32_t k = 0; k < 54; ++k) list[k] = k * 100 / 53;
  return 100;
}
void HFeParamFacade::GetElementGeometry(int32_t& count, float& pitchMm) {
  count = GetElementCount();
  pitchMm = PodGetPitchMm();
  if (count <= 0 || !(pitchMm > 0.0f)) {
    count = 128;
    pitchMm = 0.39f;
  }
}
int32_t HFeParamFacade::GetElementCount(int32_t probeId) { return PodGetElementCount(probeId); }
void HFeParamFacade::MmToLine(float left, float right, int32_t& first, int32_t& last) {
  first = last = 0;
  const float radius = PodGetRadiusMm();
  const float spacing = GetBLineSpacing();
  if (!(radius > 0.0f) || !(spacing > 0.0f)) return;
  // The face's extent by its element count, as the line spacing counts it.
  const float e = static_cast<float>(PodGetGenInfoByte46()) * PodGetPitchMm() / radius;
  const auto line = [spacing](float at) { return static_cast<int32_t>(at / spacing + 0.5f); };
  first = std::max(0, line(e / 2.0f + left));
  last = line(e / 2.0f + left + std::min(right - left, e));
}
int32_t HFeParamFacade::RowToSample(int32_t row) {
  const FeParaInfo& p = GetFeParaInfo();
  const auto sample = static_cast<int32_t>(static_cast<float>(row) / 479.0f * static_cast<float>(p.BUploadPointNum));
  return std::min(p.B_LinePointNum - 1, sample);
}
// Without a probe there is no folder to look up: the exam waits for one.
void HFeParamFacade::SetExamMode(int32_t number) {
  s_exam = number;
  GetFeParaInfo().ExamMode = number;
  if (GetFeParaInfo().ProbeCode <= 0 || !HFeParamCalc::GetInstance()) return;
  CursorChange([number](HFeParamCalc& c) { c.SetExamMode(number); });
}
void HFeParamFacade::SetAcousticPower(int32_t level) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetApowerLevel(level);
}
// A frozen probe fires nothing, and an end gives back only what a start
// took.
void HFeParamFacade::BeginContrastDestruction(int32_t power) {
  HFeParamCalc* c = HFeParamCalc::GetInstance();
  if (!c || s_frozen) return;
  s_destructing = true;
  c->BeginDestruction(power);
}
void HFeParamFacade::EndContrastDestruction() {
  HFeParamCalc* c = HFeParamCalc::GetInstance();
  if (!c || !s_destructing) return;
  s_destructing = false;
  c->EndDestruction();
}
void HFeParamFacade::SetContrastGain(int32_t index) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetContrastGain(index);
}
void HFeParamFacade::SetContrastDynamicRange(int32_t db) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) {
    c->SetDynamicMore(s_dynamicMore);
    c->SetContrastDynamicRange(db);
  }
}
void HFeParamFacade::SetContrastEnhanceLevel(int32_t level) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetContrastEnhanceLevel(level);
}
void HFeParamFacade::SetContrastNoiseResist(int32_t level) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetContrastNoiseResist(level);
}

void HFeParamFacade::SetBGain(int32_t index) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetBGain(index);
}
void HFeParamFacade::SetMGain(int32_t index) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetMGain(index);
}
void HFeParamFacade::SetMDynamic(int32_t db) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetMDynamicRange(db);
}
void HFeParamFacade::SetMLineCorr(int32_t level) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetMLineCorre(level);
}
// Each level lengthens the spectrum's analysis window: finer in velocity,
// coarser in time (neighbouring lines share more of their samples).
namespace {
// The spectrum's analysis window in lines by resolution level.
float ResolutionWindowLines(int32_t level) {
  static constexpr float kWindowLines[4] = {4.0f, 6.0f, 8.0f, 12.0f};
  return kWindowLines[std::clamp(level, 0, 3)];
}
}  // namespace
void HFeParamFacade::SetPwResolution(int32_t level) {
  HFeImgParam::GetInstance().SetPwWindowLines(ResolutionWindowLines(level));
}
void HFeParamFacade::SetCwResolution(int32_t level) {
  HFeImgParam::GetInstance().SetCwWindowLines(ResolutionWindowLines(level));
}
void HFeParamFacade::SetDtgcLevels(const int32_t levels[8]) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetDtgcLevels(levels);
}
// The calculator takes the menu value two steps round of the level.
void HFeParamFacade::SetTSI(int32_t index) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetSoundSpeedLevel(index + 2);
}
void HFeParamFacade::SetBFreq(int32_t level) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetBFreq(level);
}
void HFeParamFacade::SetBCompound(int32_t on) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetStroviOn(on);
}
void HFeParamFacade::SetBDynamicRange(int32_t db) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) {
    c->SetDynamicMore(s_dynamicMore);
    c->SetBDynamicRange(db);
  }
}
void HFeParamFacade::SetBFocus(int32_t mask) {
  const auto bits = static_cast<uint32_t>(mask) & 0xFFFFu;
  if (!bits) return;
  const int32_t middle = (std::countr_zero(bits) + (31 - std::countl_zero(bits))) / 2;
  CursorChange([middle](HFeParamCalc& c) { c.SetBFocus(middle); });
}
void HFeParamFacade::GetBFocusTable(float depths[16]) {
  // The probe keeps them in tenths of a millimetre (zeros without one).
  for (int32_t i = 0; i < 16; ++i)
    depths[i] = static_cast<float>(PodGetBEmitFocus(i, GetFeParaInfo().B_Freq)) / 100.0f;
}
void HFeParamFacade::SetBSteer(int32_t value) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetBSteer(value);
}
namespace {
int32_t SteerDegrees(int32_t row, int32_t entry, int32_t probeId) {
  const double degrees = static_cast<double>(PodGetDeflectAngle(row, entry, probeId)) / 3.1415926 * 180.0;
  return static_cast<int32_t>(degrees + (degrees < 0 ? -0.5 : 0.5));
}
}  // namespace

int32_t HFeParamFacade::GetBSteerAngle(int32_t value, int32_t probeId) {
  // The table's B row has three entries, one per steering value.
  if (value < -1 || value > 1) return 0;
  return SteerDegrees(0, value + 1, probeId);
}

int32_t HFeParamFacade::GetCSteerAngle(int32_t code, int32_t probeId) {
  // The colour row's three entries stand for the codes -2, 0 and 2.
  if (code < -2 || code > 2) return 0;
  return SteerDegrees(1, SteerCodeLevel(code), probeId);
}

int32_t HFeParamFacade::GetPwSteerAngle(int32_t code, int32_t probeId) {
  if (code < -2 || code > 2) return 0;
  return SteerDegrees(2, SteerCodeLevel(code), probeId);
}

float HFeParamFacade::GetBLineSpacing() {
  // The front end keeps the line distance in elements, times 1024.
  return static_cast<float>(GetFeParaInfo().B_LineDistanceCode) / 1024.0f * PodGetPitchMm();
}
void HFeParamFacade::SetExpandMode(int32_t on) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetExpandMode(on);
}
bool HFeParamFacade::IsTrapeziaForced() {
  // No probe's data names a view it must keep: every linear and convex
  // probe may switch the expanded view off.
  return false;
}
void HFeParamFacade::SetTeqOn(bool on) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetTeqOn(on);
}
void HFeParamFacade::SetBTeqAjust(int32_t level) { GetFeParaInfo().B_TeqAjust = level; }
void HFeParamFacade::SetBTeqBrightness(int32_t level) { GetFeParaInfo().B_TeqBrightness = level; }
void HFeParamFacade::SetTeqLevel1(int32_t level) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetTeqLevel1(level);
}
void HFeParamFacade::SetTeqLevel2(int32_t level) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetTeqLevel2(level);
}
void HFeParamFacade::SetBLineDensity(int32_t density) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetBDensity(density);
}
void HFeParamFacade::SetPwFilter(int32_t level) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetPwWallFilter(level);
}
int32_t HFeParamFacade::GetWallFilterLevel() { return GetFeParaInfo().D_WallFilterLevel; }
float HFeParamFacade::GetWallFilterGain(int32_t level) {
  // The probe's seven PW filters.
  constexpr int32_t kPwWallFilters = 7;
  if (level < 0) level = GetWallFilterLevel();
  if (level >= kPwWallFilters) return 0.0f;
  const double gain = PodGetWallFilterValue(level);
  return std::isfinite(gain) && gain > 0 && gain < 0.5 ? static_cast<float>(gain) : 0.0f;
}
void HFeParamFacade::SetCwWallFilter(int32_t level) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetCwWallFilter(level);
}
void HFeParamFacade::ApplyPwTeq() { HRealImgCmd::GetInstance().SetZivudidSwitch(true); }
bool HFeParamFacade::ScalePwPrfBy(float ratio) {
  HFeParamCalc* c = HFeParamCalc::GetInstance();
  return c && c->ScalePwPrfBy(ratio);
}
int32_t HFeParamFacade::GetPwScaleLevel() { return GetFeParaInfo().D_Scale_Level; }
bool HFeParamFacade::StartAutoZivudid() {
  HFeParamCalc* c = HFeParamCalc::GetInstance();
  return c && c->StartAutoZivudid();
}
float HFeParamFacade::GetPwScaleVelocity() {
  HFeParamCalc* c = HFeParamCalc::GetInstance();
  return c ? c->CalcPwScaleVelocity(GetFeParaInfo().D_Scale_Level) : 0.0f;
}
void HFeParamFacade::SetCwScale(int32_t index) {
  if (HFeParamCalc* c = HFeParamCalc::GetInstance()) c->SetCwScale(index);
}
float HFeParamFacade::GetZivudidTxFreqHz(int32_t kind, int32_t index) {
  // Rows 2 and 3 of the probe's Zivudid table are PW's, row 4 CW's.
  if (kind == 4 && index >= 0 && index < 2) return PodGetPwTxFreq(index + 2, GetFeParaInfo().PW_FocusNo) * 1e6f;
  if (kind == 5 && index == 0) return GetCwFreqHz();
  return 0.0f;
}
void HFeParamFacade::GetCwFreq(float& mhz, int32_t& flag) {
  mhz = PodGetPwTxFreq(4, GetFeParaInfo().PW_FocusNo);
  flag = mhz > 0.0f ? 1 : 0;
}
float HFeParamFacade::GetCwFreqHz() {
  float mhz = 0.0f;
  int32_t flag = 0;
  GetCwFreq(mhz, flag);
  return mhz * 1e6f;
}
// CW's filters are the front end's; PW's the probe's.
float HFeParamFacade::GetZivudidWallFilterRatio(int32_t kind, int32_t level) {
  if (kind == 5) return HFeParamCalc::CwWallFilterRatio(level);
  return kind == 4 && level >= 0 ? GetWallFilterGain(level) : 0.0f;
}
int32_t HFeParamFacade::GetCwPrf() { return static_cast<int32_t>(std::ceil(GetFeParaInfo().CW_Prf)); }
void HFeParamFacade::SetBPointRange(int32_t first, int32_t last) {
  s_bPointFirst = first;
  s_bPointLast = last;
}
float HFeParamFacade::GetDepthScale(int32_t level) {
  float depths[kDepthLevels] = {};
  GetDepthTable(depths);
  return depths[std::clamp(level, 0, kDepthLevels - 1)] * 10.0f / 479.0f;
}
uint32_t HFeParamFacade::ConvertLines(uint32_t lines, int32_t, int32_t) { return lines; }
void HFeParamFacade::GetBLineRangeTable(uint32_t table[kLineRanges]) {
  // The probe data hold one line count: every scan range and density
  // shows all of the picture's lines, the probe's receive lines. They come
  // from the probe, not from the front-end block, which may not have heard
  // of a new probe yet when the parameters are reset for it.
  const int32_t probeLines = HFeParamCalc::GetInstance()->CalcBLineCount();
  const int32_t lines = probeLines > 1 ? std::min(probeLines, 256) : GetBLineCount();
  const uint32_t all = lines > 1 ? static_cast<uint32_t>(lines - 1) << 16 : 0;
  std::fill(table, table + kLineRanges, all);
}
void HFeParamFacade::SetBLineRange(int32_t first, int32_t last) {
  s_bLineFirst = first;
  s_bLineLast = last;
}
int32_t HFeParamFacade::GetBLineCount() { return HFeImgParam::GetInstance().m_Bc.BLineCount; }
void HFeParamFacade::SetZoomView(float startDepth, float scale, int32_t points, uint32_t lines, uint32_t boxPoints) {
  const ZoomView view{true, startDepth, scale, points, lines, boxPoints};
  if (s_zoomView.on && s_zoomView.lines == lines && s_zoomView.boxPoints == boxPoints && s_zoomView.scale == scale)
    return;
  BeginParaChange();
  s_zoomView = view;
  WriteZoomWindow();
  EndParaChange();
}
void HFeParamFacade::WriteZoomWindow() {
  HFeRegImage& image = GetFeRegImage();
  const ZoomView& v = s_zoomView;
  const float mm = GetPointSpacing();
  auto tenths = [&](uint32_t point) {
    return static_cast<uint32_t>(std::clamp<long>(std::lround(static_cast<float>(point) * mm * 10.0f), 0, 0xFFFF));
  };
  image.SetCtrl(HFeRegImage::kZoomLinesWord, v.on ? v.lines : 0);
  image.SetCtrl(HFeRegImage::kZoomLineCountWord, v.on ? static_cast<uint32_t>(GetBLineCount()) : 0);
  image.SetCtrl(HFeRegImage::kZoomDepthWord,
                v.on ? tenths(v.boxPoints >> 16) << 16 | tenths(v.boxPoints & 0xFFFF) : 0);
}
void HFeParamFacade::EndZoomView() {
  if (!s_zoomView.on) return;
  BeginParaChange();
  s_zoomView = ZoomView{};
  WriteZoomWindow();
  EndParaChange();
}
void HFeParamFacade::SetTHIHighFrameRate(bool on) { s_thiHighFrameRateOff = !on; }

void HFeParamFacade::GetBFrqTable(float table[kFrequencies], uint8_t flags[kFrequencies], int32_t probeId) {
  float values[kFrequencies] = {};
  bool harmonic[kFrequencies] = {};
  if (probeId == 0)
    PodGetFreqList(values, harmonic);
  else
    PodGetFreqListOf(values, harmonic, probeId);
  for (int32_t i = 0; i < kFrequencies; ++i) {
    table[i] = values[i];
    flags[i] = values[i] > 0.0f ? 1 : 0;
  }
}

const char* HFeParamFacade::BFreqText(int32_t index, int32_t probeId) {
  return index < 0 || index >= kFrequencies ? "" : PodGetFreqName(index, probeId);
}
const char* HFeParamFacade::CFreqText(int32_t index) {
  // The colour entries stand where the colour transmit frequency reads them.
  return index < 0 ? "" : PodGetFreqText(index >= 2 ? index - 2 : index);
}
const char* HFeParamFacade::ZivudidFreqText(int32_t index) { return index < 0 || index > 4 ? "" : PodGetFreqText(index); }

void HFeParamFacade::GetDepthTable(float table[kDepthLevels], int32_t probeId) {
  const float unit = PodGetDepthStep(probeId);
  for (int32_t k = 0; k < kDepthLevels; ++k) table[k] = static_cast<float>(k + 2) * unit;
}
void HFeParamFacade::GetDepthLevelRange(int32_t& minimum, int32_t& maximum, int32_t probeId) {
  PodGetDepthIndexRange(minimum, maximum, probeId);
}

// Bit 0 of the probe's flags; nothing for an id the store does not hold.
bool HFeParamFacade::IsTeeProbe(int32_t probeId) { return (PodGetProbeFlags(probeId) & 1) != 0; }

int32_t HFeParamFacade::GetProbeType(int32_t probeId) {
  return probeId == 0 ? PodGetProbeType() : PodGetProbeTypeOf(probeId);
}

int32_t HFeParamFacade::GetKnownProbeType(int32_t probeId) { return PodGetKnownProbeType(probeId); }

int32_t HFeParamFacade::GetProbeId(int32_t probeId) { return probeId != 0 ? probeId : PodGetCurProbeId(); }

std::string HFeParamFacade::GetProbeLabel(int32_t probeId) {
  std::string name = PodGetProbeName(probeId);
  if (name.size() > kProbeLabelChars) name.resize(kProbeLabelChars);
  return name;
}

bool HFeParamFacade::GetProbeInfo(HFeProbeInfo& info) {
  info = HFeProbeInfo{};
  if (!GetCurProbePodSet()) return false;
  info.probeId = PodGetCurProbeId();
  info.type = PodGetProbeType();
  info.elements = GetElementCount();
  info.pitchMm = PodGetPitchMm();
  info.radiusMm = PodGetRadiusMm();
  info.span = PodGetSpan();
  info.depthStep = PodGetDepthStep();
  info.name = PodGetCurProbeName();
  info.model = PodGetCurModelName();
  return true;
}

bool HFeParamFacade::GetProbeImage(int32_t probeId, HPodPicture& picture) {
  picture = PodGetProbePicture(GetProbeId(probeId));
  return !picture.pixels.empty();
}

int32_t HFeParamFacade::GetKindTable(int32_t probeId, int32_t kind, int32_t first, int32_t count, float* out) {
  if (!out || kind < 0 || kind > 2 || first < 0 || count <= 0) return 0;
  const int32_t n = std::min(count, kSteerEntries - std::min(first, kSteerEntries));
  for (int32_t i = 0; i < n; ++i) out[i] = PodGetDeflectAngle(kind, first + i, probeId);
  return n;
}

void HFeParamFacade::GetProbeLinkVersion(HFeProbeLinkVersion& out) {
  constexpr int32_t kHardwareVersionRegister = 18;
  HProbeLink& link = HProbeLink::GetInstance();
  out = HFeProbeLinkVersion{};
  out.linkType = link.GetLinkType();
  out.state = link.GetState();
  out.channels = link.GetChannelCount();
  out.hardwareRead = HBackboneDev::Instance().ReadCtrlReg(0, kHardwareVersionRegister, &out.hardware, 32);
  if (!out.hardwareRead) out.hardware = 0;
}

int32_t HFeParamFacade::SetImageRegion(int32_t block, int32_t count, int32_t first, const uint32_t* values) {
  HFeRegImage& image = GetFeRegImage();
  if (!values || block < 0 || block >= HFeRegImage::kBlocks || first < 0 || count <= 0) return 0;
  HFeRegImage::Block& b = image.GetBlock(block);
  if (first >= b.words) return 0;
  const int32_t n = std::min(count, b.words - first);
  BeginParaChange();
  std::copy(values, values + n, b.source + first);
  image.MarkDirty(block);
  EndParaChange();
  return n;
}

int32_t HFeParamFacade::GetTeeProbeAngle(int32_t probeId) {
  if (!IsTeeProbe(probeId)) return 0;
  return std::min<int32_t>(PodGetPlaneAngle(probeId), 180);
}
