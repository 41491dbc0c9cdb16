#include "zivudid/application/UltraSys/SysCtrl/HFePowerMngBase.h"

void UFePowerSwitchAlarmee::OnTimer() {
  if (!m_owner) return;
  // A repeating timer, so that a start while armed begins the period again;
  // the expiry acts once.
  m_owner->m_switchTimer->Stop();
  m_owner->m_pending = false;
  m_owner->ApplyPowerState();
}

HFePowerMngBase::HFePowerMngBase(HObject* parent, int32_t id)
    : HObject(parent, id), m_switchTimer(new UFePowerSwitchAlarmee(this)) {}

// A delay still running ends here without applying.
HFePowerMngBase::~HFePowerMngBase() {
  delete m_switchTimer;
  m_requests.clear();
}

void HFePowerMngBase::StartSwitchDelay() {
  m_switchTimer->Start(kSwitchDelayUs, !UFePowerSwitchAlarmee::IsRepeating());
  m_pending = true;
}

void HFePowerMngBase::RestartSwitchDelay() {
  m_switchTimer->Stop();
  StartSwitchDelay();
}

void HFePowerMngBase::CancelSwitchDelay() {
  m_switchTimer->Stop();
  m_pending = false;
}

void HFePowerMngBase::ApplyNow() {
  CancelSwitchDelay();
  ApplyPowerState();
}
