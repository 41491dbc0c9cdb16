// Setters of the B enhancement, persistence and smoothing, the pulse
// inversion switch, and of the colour frequency, density, focus position,
// ensemble, threshold and smoothing: each stores its value and reruns the
// tables that follow it (queued while a batch is open).
#include <algorithm>
#include <cmath>

#include "zivudid/application/UltraSys/FeCalc/HFeImgFacade.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/HFeNotifier.h"
#include "zivudid/application/UltraSys/SysCtrl/HMemSimIO.h"
#include "src/kernel/HObject.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

void HFeParamCalc::RefreshDump() {
  HMemSimIO::GetInstance().ClearParaInfo();
  WriteParaInfo();
}

void HFeParamCalc::SetThiPn(int32_t value) {
  // The inverted pulse pair fires while the switch is on; the record keeps
  // the plain pulse's flag.
  m_info->THI_PN = value == 0 ? 1 : 0;
  GetFeRegImage().SetCtrlField(12, 8, 1, value ? 1u : 0u);
}

void HFeParamCalc::SetBFrameCorre(int32_t level) {
  m_info->B_PersistLevel = level;
  UpdateBFrameCorre();
  RefreshDump();
}

void HFeParamCalc::SetBEnhanceLevel(int32_t level) {
  m_info->B_EnhanceLevel = level;
  UpdateBImgEnhance();
  UpdateBGSup();
  RefreshDump();
}

void HFeParamCalc::SetBSmoothLevel(int32_t value) {
  m_info->B_SmoothLevel = value - 1;
  RefreshDump();
}

// Tissue Doppler scans with the probe's tissue folder of its pattern (mode
// folder 1; a probe without one keeps its normal data), every table
// computed again from it; leaving it brings the normal folder back. Either
// way the colour scale takes the exam preset's range again.
void HFeParamCalc::SetTdiMode(int32_t value) {
  FeParaInfo& p = *m_info;
  p.TDI_Mode = value == 1 ? 1 : 0;
  const bool rangeChanged = RefreshScaleLimits();
  if (p.TDI_Mode) {
    m_savedDScaleLevel = p.D_Scale_Level;
    UpdatePWScaleLimit();
  }
  if (p.TDI_Mode == (p.ModeIndex == 1 ? 1 : 0) || m_curPodDir.empty()) {
    // The same data: only the colour PRF of the scale level moves.
    if (rangeChanged) {
      UpdateCTxLineNum();
      UpdateCPrf();
    }
    return;
  }
  p.FolderProbe = p.ProbeCode;
  p.FolderResult = ExamPattern(p.ExamMode, p.ProbeCode);
  SelectModeFolder(p.TDI_Mode);
}

// The thirty colour scale levels run between the exam preset's slowest and
// fastest scale; a preset without a range of its own leaves 5 to 100 cm/s.
bool HFeParamCalc::RefreshScaleLimits() {
  constexpr uint16_t kPresetValueQuery = 24;
  const auto ask = [](int32_t mail) {
    HObject sender;
    int32_t found = 0;
    const intptr_t answer =
        sender.SendMail(IMG_PRESET_PROXY_ID, mail, kPresetValueQuery, reinterpret_cast<intptr_t>(&found));
    return found != 0 && answer != 0 ? *reinterpret_cast<const float*>(answer) : 0.0f;
  };
  const double lo = ask(IMG_PRESET_MAIL_SCALE_MIN), hi = ask(IMG_PRESET_MAIL_SCALE_MAX);
  const bool own = lo > 0 && hi > lo && std::isfinite(hi);
  return HFeImgFacade::SetVelocityRange(own ? lo : 5.0, own ? hi : 100.0);
}

void HFeParamCalc::SetCFreq(int32_t value) {
  // With tissue Doppler the colour entries two up are the tissue ones.
  m_info->C_Freq = m_info->TDI_Mode ? value - 2 : value;
  UpdateCPrf();
  UpdateCApoStep();
  UpdateCSSR();
  UpdateCTxHalfPulse();
  UpdateCEmitAper();
  UpdateCDTxWave();
  UpdateBEmitDeltaFocus();
  UpdateInterPCoef();
  UpdateTxSinCosApod();
  UpdateCDownSampleCoef();
  UpdateCAtgc();
  UpdateCImgEnhance();
}

void HFeParamCalc::SetCDensity(int32_t density) {
  m_info->C_Density = density;
  UpdateBEmitDeltaFocus();
  UpdateCScanCtrl();
  UpdateCTxLineDis();
}

void HFeParamCalc::SetCFocus(int32_t index) {
  m_info->CFocusNo = std::clamp(index, 0, 15);
  UpdateCPrf();
  UpdateCTxHalfPulse();
  UpdateCEmitAper();
  UpdateCEmitFocusDepth();
  UpdateCDTxWave();
  UpdateBEmitDeltaFocus();
  UpdateCDownSampleCoef();
  UpdateCAtgc();
}

void HFeParamCalc::SetMLineCorre(int32_t level) {
  m_mLineCorreLevel = level;
  UpdateMLineCorre();
  RefreshDump();
}

void HFeParamCalc::UpdateMLineCorre() { HFeImgFacade::GetInstance().SetMLineCorre(PodGetBAvgByte(m_mLineCorreLevel)); }

void HFeParamCalc::SetCLogLevel(int32_t level) {
  m_cLogLevel = level;
  UpdateCPowerLogCurveTable();
}

void HFeParamCalc::SetCFocusPositionRate(float rate) {
  m_info->C_FocusPosition_Rate = rate;
  UpdateCEmitFocusDepth();
  UpdateBEmitDeltaFocus();
}

void HFeParamCalc::SetPacketSize(int32_t level) {
  m_info->PacketSize_Level = level;
  UpdateCScanCtrl();
  UpdateCMatrixMultiplyCoef();
  UpdateCPrf();
}

void HFeParamCalc::SetVThLevel(int32_t level) {
  m_info->V_TH_Level = level;
  UpdateCMatrixMultiplyCoef();
  UpdateCKeyholeThre();
  RefreshDump();
}

void HFeParamCalc::SetCSmoothLevel(int32_t level) {
  m_info->C_SmoothLevel = level;
  UpdateCImgEnhance();
  RefreshDump();
}

void HFeParamCalc::SetCSteer(int32_t value) {
  m_info->C_SteerLevel = HFeParamFacade::SteerCodeLevel(value);
  UpdateCImgEnhance();
}

// In colour M the colour-M type chooses the thresholds, the persistence and
// the wall's matrix; the matrix's coefficients go with its index.
void HFeParamCalc::SetCMPowerMode(int32_t type) {
  m_info->CM_Type = ColourTypeOfMenu(type);
  if (m_info->CM_Type > 1) return;
  UpdateCModuleThreInitTable();
  UpdateCFrameCorreCoef();
  UpdateMatCInd();
  UpdateCMatrixMultiplyCoef();
}

// Colour M fires its line at the colour scale's PRF: the colour scale
// follows the colour-M scale (and, through it, the PRF).
void HFeParamCalc::SetCMScale(int32_t level) {
  m_info->CM_Scale_Level = level;
  if (m_info->C_Scale_Level != level) HFeNotifier::GetInstance().SetCScale(level);
  RefreshDump();
}

void HFeParamCalc::SetCMUserPrt(int32_t value) {
  m_info->CM_UserPRT = value;
  HFeImgFacade::GetInstance().SetCmUserPrt(value);
}
