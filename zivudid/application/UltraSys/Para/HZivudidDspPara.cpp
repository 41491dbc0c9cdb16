#include "zivudid/application/UltraSys/Para/HZivudidDspPara.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "src/kernel/HMail.h"
#include "zivudid/application/UltraSys/FeCalc/HAutoZivudidScale.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/application/UltraSys/Para/HTimeLineScanPara.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HSpecOptimise.h"

HPwFilter::HPwFilter(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  Configure(kMailId, kTargetMailId, 6, 0, 1, true, 0);
}

void HPwFilter::Apply() { HFeParamFacade::SetPwFilter(m_value); }

HPwTeq::HPwTeq(HObject* parent, int32_t id) : HBoolParameter(parent, id) {
  Configure(kMailId, kTargetMailId, false);
  SubscribeMail(MAIL_SPEC_OPTIMISED, ANY_SENDER);
}

// Every mode entry applies its parameters; a measurement starts only while
// the switch is on, or entering PW would move the base line and gain by
// itself.
void HPwTeq::Apply() {
  if (m_value) HFeParamFacade::ApplyPwTeq();
}

void HPwTeq::OnMail(HMessage& record) {
  if (record.mailId == MAIL_SPEC_OPTIMISED && HAutoZivudidScale::GetInstance().Waiting()) {
    // The measurement the scale optimisation asked for: the switch goes off
    // first, so that a further measurement it asks for starts anew. One
    // that ends after PW was left ends the optimisation unapplied.
    SwitchOff();
    const std::optional<HSpecOptimiseProposal> proposal = TakeProposal();
    if (HFeParamCalc::IsPwMode(GetFeParaInfo().CurScanMode))
      HAutoZivudidScale::GetInstance().OnMeasured(MeasurementOf(proposal));
    else
      HAutoZivudidScale::GetInstance().Clear();
    return;
  }
  if (record.mailId == MAIL_SPEC_OPTIMISED) {
    ApplyProposal();
    // One measurement a press: with its report the optimisation is over,
    // and the next press starts another (the key's lamp goes dark now, not
    // at the next press).
    SwitchOff();
    return;
  }
  HBoolParameter::OnMail(record);
}

int32_t HPwTeq::BaseLineLevelOf(int32_t bin) {
  return std::clamp(static_cast<int32_t>(std::lround(bin / 32.0)), 0, kBaseLineLevelMax);
}

std::optional<HSpecOptimiseProposal> HPwTeq::TakeProposal() {
  HSpecOptimiseProposal p;
  if (!HSpecOptimiseBox::GetInstance().Take(p)) return std::nullopt;
  return p;
}

HAutoZivudidMeasurement HPwTeq::MeasurementOf(const std::optional<HSpecOptimiseProposal>& proposal) {
  HAutoZivudidMeasurement m;
  // No proposal, or no flow in the gate: nothing was measured.
  if (!proposal || proposal->noFlow) return m;
  m.failed = false;
  // The proposal's scale is in thousandths of the scale it was measured
  // under; the flow wrapped round when the spectrum had no quiet bin.
  m.peak = proposal->scale / 1000.0f * HFeParamFacade::GetPwScaleVelocity();
  m.found = proposal->noQuietBin == 0;
  m.position = std::clamp(proposal->baseLine, 0, 255);
  m.shift = proposal->gain;
  return m;
}

void HPwTeq::ApplyProposal() {
  HSpecOptimiseProposal p;
  if (!HSpecOptimiseBox::GetInstance().Take(p) || p.noFlow) return;
  // A measurement that ends after PW was left is of no use to the mode now.
  const FeParaInfo& fe = GetFeParaInfo();
  if (fe.CurScanMode != 5 && fe.CurScanMode != 7 && fe.CurScanMode != 10) return;
  const size_t set = fe.TDI_Mode ? 1 : 0;
  if (!p.noQuietBin) {
    // The scale parameter takes the level the front end chose, so that a
    // later step starts from it.
    if (HFeParamFacade::ScalePwPrfBy(p.scale / 1000.0f))
      SendMail(HPwScale::kObjectId, HPwScale::kLevelMail, 0, HFeParamFacade::GetPwScaleLevel());
    SendMail(kPwTransmitter, kBaseLineMail[set], ParaOp::kSet, BaseLineLevelOf(p.baseLine));
  }
  SendMail(kPwTransmitter, kGainMail[set], ParaOp::kSet, std::clamp(p.gain, 0, kGainIndexMax));
}

HPwHRS::HPwHRS(HObject* parent, int32_t id) : HBoolParameter(parent, id) { Configure(kMailId, kTargetMailId, false); }

HPwResolution::HPwResolution(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  Configure(kMailId, kTargetMailId, 3, 0, 1, true, 0);
}

void HPwResolution::Apply() { HFeParamFacade::SetPwResolution(m_value); }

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

void HMGain::Apply() { HFeParamFacade::SetMGain(m_value); }

HMDynamic::HMDynamic(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  Configure(kMailId, kTargetMailId, 120, 30, 5, true, 0);
}

void HMDynamic::Apply() { HFeParamFacade::SetMDynamic(m_value); }

HMLineCorr::HMLineCorr(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  Configure(kMailId, kTargetMailId, 4, 0, 1, true, 0);
  AddDependency(kThiSwitch);
}

void HMLineCorr::Apply() { HFeParamFacade::SetMLineCorr(m_value); }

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
