#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"

HFeImgParam& HFeImgParam::GetInstance() {
  static HFeImgParam block;
  return block;
}

HFeImgParam::HFeImgParam() {
  m_Cw.Prf = 96.0f;
  m_bReady = true;
}

void HFeImgParam::ResetForTests() {
  m_Bc = HBcFePara{};
  m_Pw = HZivudidFePara{};
  m_Cw = HZivudidFePara{};
  m_Cw.Prf = 96.0f;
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
  m_GapFill = HGapFillPara{};
  m_bPwRestart = 0;
  m_bCwRestart = 0;
  m_nPacketCount = 0;
  m_bZoom = 0;
  m_Fe = HFeSetupValues{};
}
