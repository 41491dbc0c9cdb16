#include "zivudid/application/UltraSys/Para/HSteerPara.h"

#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

HSteerPara::HSteerPara(HObject* parent, int32_t id, int32_t mail, int32_t change, void (*apply)(int32_t),
                       AngleOf angle)
    : HDataParameter(parent, id), m_apply(apply), m_angle(angle) {
  Configure(mail, change, 2, -2, 2, true, 0);
  AddDependency(SCAN_ZOOM_PARAMETER_ID);
  AddDependency(SCAN_MODE_PARAMETER_ID);
}

void HSteerPara::SetLimits() {
  const int32_t type = HFeParamFacade::GetProbeType();
  const bool steers = type == 0 || type == 1;
  m_maximum = steers ? 2 : 0;
  m_minimum = steers ? -2 : 0;
}

void HSteerPara::ResetToDefault() {
  SetLimits();
  HDataParameter::ResetToDefault();
}

void HSteerPara::Recalculate() {
  SetLimits();
  ClampAndChange(m_value);
}

void HSteerPara::OnMail(HMessage& record) {
  if (IsOwnMail(record.mailId) && ParaOpOf(record) == ParaOp::kQueryAlt) {
    record.result = m_angle(m_value, 0);
    return;
  }
  HDataParameter::OnMail(record);
}

HCSteer::HCSteer(HObject* parent)
    : HSteerPara(parent, kObjectId, kMailId, kChangeId, &HFeParamFacade::SetCSteer, &HFeParamFacade::GetCSteerAngle) {}

HPwSteer::HPwSteer(HObject* parent)
    : HSteerPara(parent, kObjectId, kMailId, kChangeId, &HFeParamFacade::SetPwSteer, &HFeParamFacade::GetPwSteerAngle) {}

void HPwSteer::SendValue() { PublishValue(m_angle(m_value, 0)); }
