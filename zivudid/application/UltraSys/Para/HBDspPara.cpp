#include "zivudid/application/UltraSys/Para/HBDspPara.h"

HBDspPara::HBDspPara(HObject* parent, int32_t id) : HObject(parent, id) { new HBGain(this); }

HBGain::HBGain(HObject* parent) : HDataParameter(parent, kObjectId) {
  HFeParamFacade::LoadGainTable(m_table.data());
  Configure(kMail, 1892, 53, 0, 1, false, 0);
}

int32_t HBGain::GainOf(int32_t index) const {
  return index >= 0 && index < static_cast<int32_t>(m_table.size()) ? m_table[static_cast<size_t>(index)] : 0;
}

void HBGain::OnMail(HMessage& record) {
  if (IsOwnMail(record.mailId) && ParaOpOf(record) == ParaOp::kQueryAlt && record.data == 0) {
    record.result = GainOf(GetValue());
    return;
  }
  HDataParameter::OnMail(record);
}

void HBGain::SendValue() { PublishValue(GainOf(GetValue())); }

void HBGain::Apply() { HFeParamFacade::SetBGain(GetValue()); }
