/*
 * Runs a whole destruction inside one Update call: switching on publishes 1, starts the front end
 * at the set power, blocks the calling thread for the set time, ends it and publishes 0. Mails for
 * time and power go to the two child parameters, whose values Update reads; switching off just
 * publishes.
 */
#include "zivudid/application/UltraSys/Para/HContrastDestructer.h"

#include "pal/HMonotonicClock.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"

HContrastDestructer::HContrastDestructer(HObject* parent) : HBoolParameter(parent, kObjectId) {
  Configure(kMailId, kTargetMailId, false);
  m_time = new HContrastDestructTime(this);
  m_power = new HContrastDestructAP(this);
}

bool HContrastDestructer::IsOwnMail(int32_t mailId) const {
  return mailId == kMailId || mailId == kTimeMail || mailId == kPowerMail;
}

void HContrastDestructer::OnMail(HMessage& record) {
  if (record.mailId == kTimeMail) {
    m_time->OnMail(record);
  } else if (record.mailId == kPowerMail) {
    m_power->OnMail(record);
  } else {
    HBoolParameter::OnMail(record);
  }
}

void HContrastDestructer::SendValue() {
  PublishValue(m_value);
  HChangeCollector::Record(HIdentifiableVariant(kObjectId, kTargetMailId, ParaOp::kPublish, m_value));
}

void HContrastDestructer::Update() {
  if (m_value) {
    SendValue();
    // The mail carries the address of this local, so both calls use the same variable.
    int32_t function = kDestructFunction;
    SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, 1, reinterpret_cast<intptr_t>(&function));
    // The screens stand as they are drawn now for the destruction's whole
    // span, the application thread waiting it out: so both are drawn at
    // once, showing the destruction on and its key off.
    for (int32_t screen : {SCREEN_OBJECT_ID, SCREEN_OBJECT_ID + 1}) SendMail(screen, SCREEN_MAIL_REPAINT_TICK, 0, 0);
    HFeParamFacade::BeginContrastDestruction(m_power->GetValue());
    HOperationSystem::HMonotonicClock& clock = HOperationSystem::GetMonotonicClock();
    const int64_t start = clock.NowMs();
    // The rest is worked out anew from the clock after each sleep: if 1000 ms were asked and 990
    // have passed, it sleeps 10 more.
    for (int64_t left = m_time->GetValue(); left > 0; left = m_time->GetValue() - (clock.NowMs() - start))
      clock.SleepMs(static_cast<int32_t>(left));
    HFeParamFacade::EndContrastDestruction();
    // Set directly, not through a setter, and before the common SendValue below, which so
    // publishes the off.
    m_value = 0;
    SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, 257, reinterpret_cast<intptr_t>(&function));
  }
  SendValue();
}
