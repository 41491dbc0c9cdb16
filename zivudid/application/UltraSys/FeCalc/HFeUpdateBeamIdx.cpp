// The B receive beams per transmit, the B down-sampling counts and the B
// spatial compounding set-up.
#include <cstring>

#include "zivudid/application/UltraSys/FeCalc/HFeImgFacade.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeUpdateFrame.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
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
  if (IsColourMode(m_info->CurScanMode)) UpdateCSSR();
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
}
