// The cursor of the one-dimensional modes as the front end takes it: the PW
// gate's depth and length, the M and Zivudid transmit lines, and high PRF
// with the gates it samples.
#include <algorithm>
#include <cmath>

#include "zivudid/application/UltraSys/FeCalc/HFeImgFacade.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCtrl/HFeCtrlParams.h"
#include "zivudid/application/UltraSys/FeKernel/HFeKernels.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/HFeNotifier.h"
#include "zivudid/application/UltraSys/SysCtrl/HMemSimIO.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"

namespace {
constexpr int32_t kHprfGates = 6;
}  // namespace

void HFeParamCalc::SetPwGatePos(float cm) {
  const int32_t focus = m_info->PW_FocusNo;
  m_info->PW_GatePos = cm;
  UpdatePWScaleLimit();
  UpdatePWGate();
  UpdateCApoStep();
  UpdateZivudidATGC();
  SendGateChange(focus);
}

void HFeParamCalc::SetCwGatePos(float cm) {
  const int32_t focus = m_info->PW_FocusNo;
  m_info->CW_GatePos = cm;
  if (!IsCwMode(m_info->CurScanMode)) return;
  UpdatePWGate();
  SendGateChange(focus);
}

float HFeParamCalc::GateInForce() const {
  return IsCwMode(m_info->CurScanMode) ? m_info->CW_GatePos : m_info->PW_GatePos;
}

void HFeParamCalc::SetPwGateSize(float cm) {
  const int32_t focus = m_info->PW_FocusNo;
  m_info->PW_GateSize = cm;
  UpdatePWScaleLimit();
  UpdatePWGate();
  UpdateDHalfPulse();
  UpdateDEmitAper();
  UpdatePwGateSize();
  SendGateChange(focus);
}

void HFeParamCalc::SendGateChange(int32_t focusBefore) {
  // A deeper gate may leave a lower PRF: the retimed sequence then goes
  // out whole from here.
  const uint64_t downloads = m_downloads;
  UpdateDPrf();
  // Inside a bracket its end sends everything.
  if (m_scanStopLevel > 0 || m_downloads != downloads) return;
  if (m_info->PW_FocusNo != focusBefore) {
    // Another focus fires another pulse from another aperture: a change
    // of the sequence, not of the gate alone.
    BeginParaChange();
    EndParaChange();
    return;
  }
  // The gate's time and samples are control words: the trackball step
  // does not stop the probe nor rewrite its tables.
  HFeCtrlParams::GetInstance().WriteControlBlock();
  // Another gate depth, another focus and pulse: the supply follows.
  RefreshEmitVoltage();
  if (IsPwMode(m_info->CurScanMode)) ReportAcousticIndices();
  HMemSimIO::GetInstance().ClearParaInfo();
  WriteParaInfo();
}

int32_t HFeParamCalc::TxLineOfPictureLine(float position) const {
  // The picture holds more lines than the probe transmits when it receives
  // several beams a transmit; both spread over the same face or fan, their
  // centre lines on its middle.
  const int32_t lines = CalcBLineCount();
  const int32_t picture = HFeImgParam::GetInstance().m_Bc.BLineCount;
  // A position that is no number (a cursor not set) stays on the centre.
  if (lines < 2 || picture < 2 || !std::isfinite(position)) return 0;
  const float scale = static_cast<float>(lines - 1) / static_cast<float>(picture - 1);
  return FeKernel::Nearest((position - static_cast<float>(picture - 1) / 2.0f) * scale);
}

int32_t HFeParamCalc::TxLineUnderPictureLine(int32_t line) const {
  const int32_t lines = CalcBLineCount();
  const int32_t picture = HFeImgParam::GetInstance().m_Bc.BLineCount;
  if (lines < 2 || picture < 2 || lines == picture) return line;
  return FeKernel::Nearest(static_cast<float>(line) * static_cast<float>(lines - 1) / static_cast<float>(picture - 1));
}

void HFeParamCalc::SetMLine(float position) { m_info->M_TxLineNum = TxLineOfPictureLine(position); }

void HFeParamCalc::SetDLine(float position) {
  m_info->D_TxLineNum = TxLineOfPictureLine(position);
  // The CW spectrum of the old line is not the new one's: its processing
  // settles again.
  if (IsCwMode(m_info->CurScanMode)) HFeImgFacade::GetInstance().MarkDLineChanged();
  UpdatePwEmitAngle();
  UpdateDPrf();
}

// High PRF reaches scales that the gate depth alone cannot: switched off, the
// scale it had is kept, and switched on again the scale goes back to it
// while the scale follows the gate. The switch applied off again while it
// is off keeps what high PRF last had: the first switch-on would otherwise
// take the scale back to whatever stood when scanning began. Tissue
// Doppler keeps its own scale.
void HFeParamCalc::SetHprf(bool on) {
  FeParaInfo& p = *m_info;
  const bool wasOn = p.HighPrf != 0;
  p.HighPrf = on ? 1 : 0;
  if (!p.TDI_Mode && !on && wasOn) m_savedDScaleLevel = p.D_Scale_Level;
  UpdatePWScaleLimit();
  if (!p.TDI_Mode && on && p.PW_ScaleFollow && m_savedDScaleLevel >= 0) {
    // The scale takes the level back only where it may stand on it: inside
    // a batch the limit above waits for the batch's end.
    if (IsPwMode(p.CurScanMode)) ReachPwScaleLevels();
    p.D_Scale_Level = m_savedDScaleLevel;
    HFeNotifier::GetInstance().SetPwScale(p.D_Scale_Level);
  }
  UpdatePWGate();
  UpdatePwGateSize();
  // The depth no longer holds the PRF down (or holds it again).
  UpdateDPrf();
}

void HFeParamCalc::SetPwGateTable(int32_t count, const float* values) {
  FeParaInfo& p = *m_info;
  p.PW_HprfGateCount = values ? std::clamp(count, 0, kHprfGates) : 0;
  for (int32_t i = 0; i < p.PW_HprfGateCount; ++i) p.PW_HprfGates[i] = values[i];
  if (p.HighPrf) UpdatePWGate();
}

void HFeParamCalc::GetHprfGates(float previousCm, int32_t& count, float gates[6]) {
  FeParaInfo& p = *m_info;
  count = std::clamp(p.PW_HprfGateCount, 0, kHprfGates);
  for (int32_t i = 0; i < count; ++i) gates[i] = p.PW_HprfGates[i];
  p.PW_ScaleFollow = 1;
  if (std::fabs(previousCm - p.PW_GatePos) > 0.001f && IsPwMode(p.CurScanMode)) {
    UpdatePWGate();
    UpdatePwGateSize();
  }
  UpdateDPrf();
}
