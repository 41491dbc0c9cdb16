#include "zivudid/application/UltraSys/FeConsole/HPidDriver.h"

#include <functional>

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/FeConsole/HTestScript.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscParamFacade.h"
#include "zivudid/application/UltraSys/SysCtrl/HFeNotifier.h"
#include "zivudid/application/UltraSys/SysCtrl/HZivudidProcTable.h"
#include "zivudid/application/UltraSys/probedata/HPodFileSys.h"
#include "zivudid/application/UltraSys/probedata/HProbePodSet.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace {

constexpr int32_t kSettleMs = 1000;

void (*g_frozenChangeHook)() = nullptr;

#define STEP(Name) IPidDriver::Step{&HFeParamCalc::Name, #Name}

using BlockOf = std::function<HPod&(HProbePodSet&)>;

// The imaging side's services a block feeds. The spectrum's processing
// values are read from the blocks into their table first; each setting is
// then taken again at the selection the user has.
void RefreshDscParamTable() { FillZivudidProcTable(); }
void ReapplyDPWGainSetting() { HDscParamFacade::GetInstance()->ReapplyDPWGainSetting(GetZivudidProcSelection()->pwGain); }
void ReapplyDSPCompressSetting() {
  HDscParamFacade::GetInstance()->ReapplyDSPCompressSetting(GetZivudidProcSelection()->pwCompression);
}
void ReapplyDEnvelopSetting() {
  HDscParamFacade::GetInstance()->ReapplyDEnvelopSetting(GetZivudidProcSelection()->pwSmoothing);
}
void ReapplyDEnvelopCurve() {
  HDscParamFacade::GetInstance()->ReapplyDEnvelopCurve(GetZivudidProcSelection()->pwThreshold);
}
void NotifyProbeGeneralInfo() { HFeNotifier::GetInstance().NotifyProbeGeneralInfo(); }
#define SERVICE(Name) IPidDriver::Step{nullptr, #Name, &Name}

struct Row {
  BlockOf block;
  std::vector<IPidDriver::Step> steps;
};

#define BLOCK(member) [](HProbePodSet& s) -> HPod& { return s.member; }

// The blocks and what depends on them, in the order they run. The colour
// scan block does not fit the colour scale to the new frame: the scale's
// owner would not hear of the level the fit moves to.
std::vector<Row> Rows() {
  return {
      {BLOCK(m_library.m_ApoCurveLib), {STEP(UpdateZivudidATGC), STEP(UpdateBPresetApo), STEP(UpdateCPresetApo)}},
      {BLOCK(m_library.m_B_DSCCoefLib), {}},
      {BLOCK(m_library.m_CMMParaLib), {STEP(UpdateCMatrixMultiplyCoef)}},
      {BLOCK(m_library.m_PriorityParaLib), {STEP(ReapplyPrioritySetting)}},
      {BLOCK(m_library.m_Tintmap), {}},
      {BLOCK(m_library.m_Pmap), {}},
      {BLOCK(m_library.m_DPmap), {}},
      {BLOCK(m_library.m_Vmap), {}},
      {BLOCK(m_library.m_VVmap), {}},
      {BLOCK(m_library.m_Qmap), {}},
      {BLOCK(m_library.m_Graymap), {}},
      {BLOCK(m_library.m_Vmapgroup), {}},
      {BLOCK(m_library.m_PMapgroup), {}},
      {BLOCK(m_library.m_Tintmapgroup), {}},
      {BLOCK(m_library.m_Graymapgroup), {}},
      {BLOCK(m_basic.m_GenInfo), {SERVICE(NotifyProbeGeneralInfo)}},
      {BLOCK(m_basic.m_PrbImg), {}},
      {BLOCK(m_basic.m_LineDensity),
       {STEP(UpdateBRecvLine), STEP(UpdateBLineSpacing), STEP(UpdateBEmitDeltaFocus), STEP(UpdateCScanCtrl),
        STEP(UpdateCTxLineDis), STEP(UpdateDTxLineDis), STEP(UpdatePwEmitAngle)}},
      {BLOCK(m_basic.m_FreqInfo), {}},
      {BLOCK(m_basic.m_Tsi),
       {STEP(UpdateSoundSpeed), STEP(UpdateSampPointGap), STEP(UpdateBEmitFocusDepth), STEP(UpdateVirtualApex), STEP(UpdateBLinePoints),
        STEP(UpdateBDownSampleCoef), STEP(UpdateBDspWeightSumCoef), STEP(UpdateBEmitDeltaFocus),
        STEP(UpdateProbeElemCorr)}},
      {BLOCK(m_basic.m_DeflectAngle), {STEP(UpdateBSpaceComp)}},
      {BLOCK(m_ScanRngCtrl), {STEP(UpdateBTxLStartTime), STEP(UpdateDPrf), STEP(WriteScanRangeWords)}},
      {BLOCK(m_BScanCtrl),
       {STEP(UpdateBeamIdx), STEP(UpdateBTxLineInt), STEP(UpdateBSpaceComp), STEP(UpdateBPrf),
        STEP(UpdateBWeightSumCutNum), STEP(UpdateBDspWeightSumCoef), STEP(UpdateBAtgc)}},
      {BLOCK(m_CScanCtrl),
       {STEP(UpdateCBeamNum), STEP(UpdateCLineSetNum), STEP(UpdateCTxLineNum), STEP(UpdateCMatrixMultiplyXLSa),
        STEP(UpdateCBRatioShift), STEP(UpdateCScanCtrl), STEP(UpdateCBRatioShift), STEP(UpdateCPrf),
        STEP(UpdateCMatrixMultiplyCoef), STEP(UpdateBHalfPulse), STEP(UpdateTxWave), STEP(UpdateBEmitDeltaFocus),
        STEP(UpdateEmitVolt), STEP(UpdateBEmitFocusDepth), STEP(UpdateBEmitDeltaFocus), STEP(UpdateBEmitAper),
        STEP(UpdateCTxHalfPulse), STEP(UpdateTxWave), STEP(UpdateBEmitDeltaFocus), STEP(UpdateCEmitFocusDepth),
        STEP(UpdateEmitVolt), STEP(UpdateCEmitFocusDepth), STEP(UpdateBEmitDeltaFocus), STEP(UpdateCEmitAper)}},
      {BLOCK(m_EmitPulsePara_B),
       {STEP(UpdateBHalfPulse), STEP(UpdateTxWave), STEP(UpdateBEmitDeltaFocus), STEP(UpdateEmitVolt)}},
      {BLOCK(m_EmitFocusPara_B), {STEP(UpdateBEmitFocusDepth), STEP(UpdateBEmitDeltaFocus), STEP(UpdateBEmitAper)}},
      {BLOCK(m_EmitPulsePara_CD),
       {STEP(UpdateCTxHalfPulse), STEP(UpdateTxWave), STEP(UpdateBEmitDeltaFocus), STEP(UpdateCEmitFocusDepth),
        STEP(UpdateEmitVolt)}},
      {BLOCK(m_EmitFocusPara_CD), {STEP(UpdateCEmitFocusDepth), STEP(UpdateBEmitDeltaFocus), STEP(UpdateCEmitAper)}},
      {BLOCK(m_TxChipCtrl), {STEP(UpdateEmitVolt)}},
      {BLOCK(m_ATGC_CD), {STEP(UpdateZivudidATGC), STEP(UpdateBAtgc), STEP(UpdateCAtgc)}},
      {BLOCK(m_ATGC_B), {STEP(UpdateZivudidATGC), STEP(UpdateBAtgc), STEP(UpdateCAtgc)}},
      {BLOCK(m_RevChipCtrl), {STEP(UpdateAD9278Control), STEP(UpdateBAtgc)}},
      {BLOCK(m_ApodizePara),
       {STEP(UpdateBApoStep), STEP(UpdateCApoStep), STEP(UpdateBPresetApo), STEP(UpdateCPresetApo), STEP(UpdateBAtgc)}},
      {BLOCK(m_GrayComp_B), {STEP(UpdateBAtgc)}},
      {BLOCK(m_GrayComp_CD), {STEP(UpdateZivudidATGC), STEP(UpdateCAtgc)}},
      {BLOCK(m_BlindArea), {STEP(UpdateBWeightSumCutNum), STEP(UpdatePwCutPoint), STEP(UpdateCwCutPoint)}},
      {BLOCK(m_BFTrunctbit), {STEP(UpdateSumCutOff)}},
      {BLOCK(m_CosTablePara_B), {STEP(UpdateTxSinCosApod)}},
      {BLOCK(m_CosTablePara_CD), {STEP(UpdateTxSinCosApod)}},
      {BLOCK(m_DSFilterPara_B),
       {STEP(UpdateBDownSampleCoef), STEP(UpdateBSSR), STEP(UpdateBPrf), STEP(UpdateBDspWeightSumCoef)}},
      {BLOCK(m_DSFilterPara_C), {STEP(UpdateCDownSampleCoef), STEP(UpdateCSSR), STEP(UpdateCPrf)}},
      {BLOCK(m_DSFilterPara_D), {STEP(UpdateDDownSampleCoef), STEP(UpdateDSSR), STEP(UpdateDPrf)}},
      {BLOCK(m_BTrunctbit), {STEP(UpdateBMatrixMultiplyCtrl), STEP(UpdateBWeightSumCutNum)}},
      {BLOCK(m_WeightSumPara), {STEP(UpdateBDspWeightSumCoef), STEP(UpdateBDownSampleCoef), STEP(UpdateCDownSampleCoef)}},
      {BLOCK(m_FocusSumPara), {STEP(UpdateBDspWeightSumCoef), STEP(UpdateBDownSampleCoef), STEP(UpdateCDownSampleCoef)}},
      {BLOCK(m_BGainPara), {STEP(UpdateBDspWeightSumCoef)}},
      {BLOCK(m_B_Avg), {STEP(UpdateBFrameCorre)}},
      {BLOCK(m_DRPara), {STEP(UpdateBCurveMapTable)}},
      {BLOCK(m_B_ImgEnhance), {STEP(UpdateBImgEnhance)}},
      {BLOCK(m_MDRPara), {STEP(UpdateMGain), STEP(UpdateMLogCoef)}},
      {BLOCK(m_IQCompPara), {STEP(UpdateIQCompPara)}},
      {BLOCK(m_BBackGSup), {STEP(UpdateBGSup), STEP(UpdateBImgEnhance)}},
      {BLOCK(m_CMMPara), {STEP(UpdateMatCInd), STEP(UpdateCMatrixMultiplyCtrl), STEP(UpdateCMatrixMultiplyCoef)}},
      {BLOCK(m_NdrThre), {STEP(UpdateCNDRThreData)}},
      {BLOCK(m_CPowMappingPara), {STEP(UpdateCPowerLogCurveTable)}},
      {BLOCK(m_Keyhole),
       {STEP(UpdateCDownNoiseThre), STEP(UpdateCModuleThreInitTable), STEP(UpdateCBPowerModuleTable),
        STEP(UpdateCKeyholeThre)}},
      {BLOCK(m_VTPtp), {STEP(UpdateCFrameCorreCoef)}},
      {BLOCK(m_PriorSmthLut), {STEP(UpdateCModuleThreInitTable)}},
      {BLOCK(m_CEnhance), {SERVICE(RefreshDscParamTable), STEP(UpdateCImgEnhance)}},
      {BLOCK(m_DPWGain), {SERVICE(RefreshDscParamTable), SERVICE(ReapplyDPWGainSetting)}},
      {BLOCK(m_DWFCoef), {STEP(UpdatePwWallFilter)}},
      {BLOCK(m_Dspsmooth), {}},
      {BLOCK(m_DSPCompress), {SERVICE(RefreshDscParamTable), SERVICE(ReapplyDSPCompressSetting)}},
      {BLOCK(m_Dsoundproc), {}},
      {BLOCK(m_Dsoundgain), {}},
      {BLOCK(m_DEnvelop),
       {SERVICE(RefreshDscParamTable), SERVICE(ReapplyDEnvelopSetting), SERVICE(ReapplyDEnvelopCurve)}},
      {BLOCK(m_Denvsmooth), {SERVICE(RefreshDscParamTable), SERVICE(ReapplyDEnvelopSetting)}},
      {BLOCK(m_BackParam), {STEP(UpdateDPrf), STEP(UpdateDHalfPulse)}},
      {BLOCK(m_PWTeq), {}},
  };
}

}  // namespace

void IPidDriver::SetFrozenChangeHook(void (*hook)()) { g_frozenChangeHook = hook; }

IPidDriver& IPidDriver::GetInstance() {
  static IPidDriver driver;
  return driver;
}

IPidDriver::IPidDriver() {
  // Every set holds the same block classes under the same ids.
  HProbePodSet ids(0);
  for (Row& row : Rows()) m_drivers.emplace(row.block(ids).GetId(), std::move(row.steps));
}

void IPidDriver::Apply(const HPod& block) {
  m_lastRun.clear();
  HProbePodSet* current = GetCurProbePodSet();
  HPod* target = current ? current->FindBlock(block.GetId()) : nullptr;
  if (!target) return;
  target->SetData(block.Data(), block.GetSize());
  auto it = m_drivers.find(block.GetId());
  if (it == m_drivers.end()) return;
  HFeParamCalc* calc = HFeParamCalc::GetInstance();
  calc->BeginParaChange();
  HObject notifier;
  NotifyParaBatchBegin(notifier);
  ScriptSleep(kSettleMs);
  for (const Step& step : it->second) {
    if (step.fn)
      (calc->*step.fn)();
    else
      step.service();
    m_lastRun.emplace_back(step.name);
  }
  if (g_frozenChangeHook && notifier.SendMail(IMAGING_SYSTEM_ID, MAIL_IMAGING_STOPPED, 0, 0) != 0) g_frozenChangeHook();
  NotifyParaBatchEnd(notifier);
  calc->EndParaChange();
}
