#include "zivudid/application/UltraSys/Para/HSteerPara.h"

#include <algorithm>

#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HBScanPara.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/application/UltraSys/Para/HScanZoom.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/keypresets/HKeyPresetContexts.h"

// Named, not anonymous: the folder is compiled as one unit.
namespace steer_para {
bool g_handing = false;
int32_t Ask(int32_t object, int32_t mail) {
  HObject asker;
  return static_cast<int32_t>(asker.SendMail(object, mail, ParaOp::kQuery, 0));
}
bool Steers() {
  const int32_t type = HFeParamFacade::GetProbeType();
  return type == 0 || type == 1;
}
}  // namespace steer_para

namespace SteerHandOver {
using steer_para::Ask;
using steer_para::g_handing;

bool Zoomed() {
  return Ask(HScanZoom::kObjectId, HScanZoom::kMailId) != 0 &&
         IsScanModeGroupA(Ask(HScanModePara::kObjectId, HScanModePara::kMailId));
}
bool IndependentSetting() { return Ask(SYSTEM_STORE_ID, kIndependentSetting) != 0; }

void Hand(int32_t mail, int32_t value) {
  if (g_handing) return;
  g_handing = true;
  HObject asker;
  asker.SendMail(kSteerCtrl, mail, ParaOp::kSet, value);
  g_handing = false;
}
}  // namespace SteerHandOver

HSteerPara::HSteerPara(HObject* parent, int32_t id, int32_t mail, int32_t change, void (*apply)(int32_t),
                       AngleOf angle)
    : HDataParameter(parent, id), m_apply(apply), m_angle(angle) {
  Configure(mail, change, 2, -2, 2, true, 0);
  AddDependency(SCAN_ZOOM_PARAMETER_ID);
  AddDependency(SCAN_MODE_PARAMETER_ID);
}

int32_t HSteerPara::OnGrid(int32_t v, int32_t minimum, int32_t maximum, int32_t step, bool wrap) {
  if (v > maximum) return wrap ? minimum : maximum;
  if (v < minimum) return wrap ? maximum : minimum;
  if (step <= 0 || (v - minimum) % step == 0) return v;
  if (v > 0) return maximum;
  if (v < 0) return minimum;
  return v;
}

void HSteerPara::Clamp(int32_t& v) { v = OnGrid(v, m_minimum, m_maximum, m_step, m_wrap != 0); }

void HSteerPara::ResetToDefault() {
  const int32_t type = HFeParamFacade::GetProbeType();
  if (type == 0 || type == 1) {
    SetReach(2);
    HDataParameter::ResetToDefault();
    return;
  }
  // A phased array's lines stay straight; a probe of a kind the table does
  // not know keeps what it had until the limits are next worked out.
  if (type == 2) {
    SetReach(0);
    m_value = 0;
  }
  Update();
}

void HSteerPara::Recalculate() {
  SetReach(Reach(steer_para::Steers()));
  // Narrowed limits keep the side it steers to: wrapping round would turn
  // a right steer into a left one.
  const int32_t v = OnGrid(m_value, m_minimum, m_maximum, m_step, false);
  if (v == m_value) return;
  if (SteerHandOver::IndependentSetting()) {
    m_value = v;
    Update();
    return;
  }
  HObject asker;
  asker.SendMail(SteerHandOver::kSteerCtrl, GetMailId(), ParaOp::kSet, v);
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

int32_t HCSteer::GetDefaultValue() {
  // Steered together, the box starts where the spectrum's preset steers.
  if (!SteerHandOver::IndependentSetting()) {
    bool found = false;
    const intptr_t pw = QueryPresetValue(HPwSteer::kMailId, found);
    if (found) return static_cast<int32_t>(pw);
  }
  return HSteerPara::GetDefaultValue();
}

int32_t HCSteer::Reach(bool steers) {
  if (!steers) return 0;
  return SteerHandOver::Zoomed() ? 1 : 2;
}

void HCSteer::Update() {
  if (steer_para::Steers() && SteerHandOver::Zoomed()) SteerHandOver::Hand(HBSteer::kMailId, std::clamp(m_value, -1, 1));
  HSteerPara::Update();
}

HPwSteer::HPwSteer(HObject* parent)
    : HSteerPara(parent, kObjectId, kMailId, kChangeId, &HFeParamFacade::SetPwSteer, &HFeParamFacade::GetPwSteerAngle) {}

int32_t HPwSteer::Reach(bool steers) {
  if (!steers) return 0;
  // Kept apart from the box, the spectrum keeps its own three positions.
  return SteerHandOver::Zoomed() && !SteerHandOver::IndependentSetting() ? 1 : 2;
}

void HPwSteer::SendValue() { PublishValue(m_angle(m_value, 0)); }
