#include "zivudid/application/UltraSys/Para/HZivudidDspPara.h"

#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"

HPwFilter::HPwFilter(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  Configure(kMailId, kTargetMailId, 6, 0, 1, true, 0);
}

void HPwFilter::Apply() { HFeParamFacade::SetPwWallFilter(m_value); }

HPwTeq::HPwTeq(HObject* parent, int32_t id) : HBoolParameter(parent, id) { Configure(kMailId, kTargetMailId, false); }

// The front end has no PW TEQ computation yet: nothing to start.
void HPwTeq::Apply() {}

HPwHRS::HPwHRS(HObject* parent, int32_t id) : HBoolParameter(parent, id) { Configure(kMailId, kTargetMailId, false); }

HPwResolution::HPwResolution(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  Configure(kMailId, kTargetMailId, 3, 0, 1, true, 0);
}

// The front end has no resolution setter yet; the value is published.
void HPwResolution::Apply() {}

HGainTableParameter::HGainTableParameter(HObject* parent, int32_t id, int32_t mailId, int32_t targetMailId)
    : HDataParameter(parent, id) {
  Configure(mailId, targetMailId, kEntries - 1, 0, 1, false, 0);
}

void HGainTableParameter::OnMail(HMessage& record) {
  if (!IsOwnMail(record.mailId)) {
    HDataParameter::OnMail(record);
    return;
  }
  const uint8_t op = ParaOpOf(record);
  if (op == ParaOp::kQueryAlt && record.data == 0) {
    record.result = Entry(m_value);
    return;
  }
  HDataParameter::OnMail(record);
  if (op == ParaOp::kStepUpBy || op == ParaOp::kStepDownBy) SendMail(kTouchManager, kTouchMail, 1, 0);
}

void HGainTableParameter::ResetToDefault() {
  for (int32_t i = 0; i < kEntries; ++i) m_table[i] = 100 * i / (kEntries - 1);
  HDataParameter::ResetToDefault();
}

void HGainTableParameter::SendValue() { PublishValue(Entry(m_value)); }

HMGain::HMGain(HObject* parent, int32_t id) : HGainTableParameter(parent, id, kMailId, kTargetMailId) {}

// The front end has no M gain setter yet; the index is published.
void HMGain::Apply() {}

HMDynamic::HMDynamic(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  Configure(kMailId, kTargetMailId, 120, 30, 5, true, 0);
}

void HMDynamic::Apply() {}

HMLineCorr::HMLineCorr(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  Configure(kMailId, kTargetMailId, 4, 0, 1, true, 0);
  AddDependency(kThiSwitch);
}

void HMLineCorr::Apply() {}

HDDspPara::HDDspPara(HObject* parent, int32_t id) : HObject(parent, id) {
  new HPwFilter(this);
  new HPwTeq(this);
  new HPwHRS(this);
  new HPwResolution(this);
  new HPwTVDSwitch(this);
}

HMDspPara::HMDspPara(HObject* parent, int32_t id) : HObject(parent, id) {
  new HMGain(this);
  new HMDynamic(this);
  new HMLineCorr(this);
}
