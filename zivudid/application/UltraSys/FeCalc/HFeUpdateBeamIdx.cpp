// The B receive beams per transmit, the B down-sampling counts and the B
// spatial compounding set-up.
#include <cmath>
#include <cstring>

#include "zivudid/application/UltraSys/FeCalc/HFeImgFacade.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeUpdateFrame.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"

void HFeParamCalc::UpdateBeamIdx() {
  // One beam per transmit: what follows from the count is computed for it
  // at once, also inside a batch.
  m_info->B_BeamNum = 1;
  FE_FRAME(UpdateBeamIdx);
  UpdateSampPointGap();
  UpdateBLinePoints();
  UpdateBDownSampleNum();
  UpdateBDownSampleAccCoef();
  UpdateBWeightSumCutNum();
  UpdateBDownSampleCoef();
  UpdateBDspWeightSumCoef();
  UpdateMPostDTGC();
  ApplyBeamConfig(m_info->B_BeamNum - 1);
}

void HFeParamCalc::UpdateBDownSampleNum() {
  UpdateBWeightSumCutNum();
  UpdateSampPointGap();
  // The colour decimation follows only where colour lines are scanned.
  if (ScansColourLines(m_info->CurScanMode)) UpdateCSSR();
  UpdateBLinePoints();
  FE_FRAME(UpdateBDownSampleNum);
}

// The accumulating decimator needs no coefficients of its own: the
// down-sampling filter carries them. Kept as a step so that the order of
// the depth change stays one list.
void HFeParamCalc::UpdateBDownSampleAccCoef() { FE_FRAME(UpdateBDownSampleAccCoef); }

void HFeParamCalc::ApplyBeamConfig(int32_t index) {
  GetFeRegImage().SetBeamConfig(index, PodGetBScanCtrlByte(5), PodGetBScanCtrlByte(6));
}

void HFeParamCalc::UpdateBTxLineInt() {
  FE_FRAME(UpdateBTxLineInt);
  HFeRegImage& image = GetFeRegImage();
  image.Setup().bLineInterval = PodGetBScanCtrlB6Bits14();
  image.SetBTxLineInterleave(PodGetBScanCtrlByte(71), PodGetGenInfoValue59());
}

void HFeParamCalc::UpdateBSpaceComp() {
  FE_FRAME(UpdateBSpaceComp);
  const FeParaInfo& p = *m_info;
  // The centre line and the two steered frames either side of it.
  uint8_t record[HFeImgFacade::kSpaceCompIn];
  for (int32_t j = 0; j < 3; ++j) {
    const float angle = PodGetDeflectAngle(0, j);
    std::memcpy(record + 4 * j, &angle, sizeof angle);
  }
  const bool on = p.Strovi_On != 0;
  HFeImgFacade::GetInstance().SendBSpaceComp(on, record);
  GetFeRegImage().SetBSpaceCompound(on ? 1 : 0);
  UpdateBCompounding(on);
}

void HFeParamCalc::UpdateBCompounding(bool on) {
  HFeImgParam& fe = HFeImgParam::GetInstance();
  HBcFePara& bc = fe.m_Bc;
  // Only B alone compounds; leaving it hands the frames back untouched.
  if (!on) {
    if (bc.ScanMode == kCompoundScanMode) bc.ScanMode = 0;
    fe.SetCompounding(HBSpatCompPara{}, -1);
    return;
  }
  HBSpatCompPara c;
  c.m_bSpatComp = 1;
  c.m_nScanAngleNum = kCompoundAngles;
  c.m_SpatCompType = 1;
  for (int32_t k = 0; k < kCompoundAngles; ++k) {
    // Sub-frame k is fired at the probe's k-th steering angle, from the
    // face's centre; the unsteered middle one needs no ramp at its edges.
    c.m_ScanAngle[k] = PodGetDeflectAngle(0, k);
    const bool steered = c.m_ScanAngle[k] != 0.0f;
    c.m_Win_Len_L[k] = c.m_Win_Len_R[k] = steered ? kCompoundRampLines : 0;
    c.m_Frame_Weight[k] = 1.0f;
  }
  c.m_SSR = m_info->B_SSR;
  c.m_C = static_cast<int32_t>(std::lround(SoundSpeedMmPerUs() * 1000.0f));
  c.m_ElePitch = PodGetPitchMm();
  c.m_Density = m_info->B_Density;
  c.m_BeforeLineCount = c.m_LineCount = static_cast<int16_t>(bc.BLineCount);
  c.m_DotPerLine = static_cast<int16_t>(bc.BDotInRect);
  fe.SetCompounding(c, PodGetProbeType());
  bc.ScanMode = kCompoundScanMode;
}
