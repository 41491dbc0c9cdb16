#include "zivudid/application/UltraSys/Para/HBDspPara.h"

#include "src/kernel/HProjectOption.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"

HBGain::HBGain(HObject* parent, int32_t id) : HGainTableParameter(parent, id, kMailId, kTargetMailId) {}

int32_t HBGain::GetDefaultValue() {
  bool found = false;
  const intptr_t preset = QueryPresetValue(kBandGainMail, found);
  return found ? static_cast<int32_t>(preset) : GetFeParaInfo().B_GainIndex;
}

void HBGain::Apply() { HFeParamFacade::SetBGain(m_value); }

HBDynamic::HBDynamic(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  const bool wider = HProjectOption::GetInstance().GetValue(kDynamicMoreOption) != 0;
  HFeParamFacade::SetDynamicMore(wider);
  Configure(kMailId, kTargetMailId, wider ? 150 : 120, 30, 5, true, kUnsetDefault);
}

int32_t HBDynamic::GetDefaultValue() { return PresetDefaultOr(kUnsetDefault); }

void HBDynamic::Apply() { HFeParamFacade::SetBDynamicRange(m_value); }

HBFrameComp::HBFrameComp(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  Configure(kMailId, kTargetMailId, 1, 0, 1, true, 0);
}
void HBFrameComp::Apply() { HFeParamFacade::SetBCompound(m_value); }

HBTeq::HBTeq(HObject* parent, int32_t id) : HBoolParameter(parent, id) { Configure(kMailId, kTargetMailId, false); }
void HBTeq::Apply() { HFeParamFacade::SetTeqOn(m_value != 0); }

HBDspPara::HBDspPara(HObject* parent, int32_t id) : HObject(parent, id) {
  new HBGain(this);
  new HBDynamic(this);
  new HBFrameComp(this);
  new HBTeq(this);
}
