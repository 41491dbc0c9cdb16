#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"

HFeImgParam& HFeImgParam::GetInstance() {
  static HFeImgParam block;
  return block;
}

namespace {
// CW samples at its PRF (kHz) and takes every tenth mean for the spectrum.
void StartCw(HZivudidFePara& cw, HZivudidProcPara& proc) {
  cw.Prf = 96.0f;
  proc.sampleRate = cw.Prf;
  proc.decimation = HFeImgParam::kCwDecimation;
}
}  // namespace

float HFeImgParam::CwSampleRateHz(int32_t divider) {
  return divider > 0 ? kCwClockHz / static_cast<float>(divider) * static_cast<float>(kCwDecimation) : 0.0f;
}

void HFeImgParam::SetCwScale(int32_t divider) {
  m_Fe.cwScale = divider;
  const float rate = CwSampleRateHz(divider);
  if (!(rate > 0)) return;
  m_Cw.Prf = rate / 1000.0f;
  m_CwProc.sampleRate = m_Cw.Prf;
  m_CwProc.decimation = kCwDecimation;
  ++m_cwBlockChanges;
}

HFeImgParam::HFeImgParam() {
  StartCw(m_Cw, m_CwProc);
  m_bReady = true;
}

void HFeImgParam::ResetForTests() {
  m_Bc = HBcFePara{};
  m_Pw = HZivudidFePara{};
  m_Cw = HZivudidFePara{};
  m_M.ScanDotPerLine = 512;
  m_M.ReadLineCount = 8;
  m_M.LineCoefft = 51;
  m_M.LineUpSpeed = 1;
  m_M.LineUpCount = 0;
  m_M.DisplayDotCount = 0;
  m_Cm = HCmFePara{};
  m_Ecg = HEcgFePara{};
  m_PwProc = HZivudidProcPara{};
  m_CwProc = HZivudidProcPara{};
  StartCw(m_Cw, m_CwProc);
  m_GapFill = HGapFillPara{};
  m_bPwRestart = 0;
  m_bCwRestart = 0;
  m_cwBlockChanges = 0;
  m_nPacketCount = 0;
  m_bZoom = 0;
  m_Fe = HFeSetupValues{};
}
