/*
 * Keeps one date-time, overwritten by clock mails or an explicit set and published after each; a
 * query returns its address, not a copy.
 */
#include "zivudid/application/HImgTimer.h"

#include "src/kernel/HInterrupt.h"
#include "src/kernel/HMail.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/widgets/HDateTimeCtrl.h"

HImgTimer::HImgTimer(HObject* parent) : HObject(parent, IMAGE_CLOCK_ID) {
  SubscribeMail(CLOCK_MAIL_TIME, ANY_SENDER);
}

HImgTimer::~HImgTimer() { UnsubscribeMail(CLOCK_MAIL_TIME, ANY_SENDER); }

void HImgTimer::Changed() {
  PublishMail(CLOCK_MAIL_IMAGING_TIME, IMAGE_CLOCK_CHANGED_PARAM, reinterpret_cast<intptr_t>(&m_value));
}

void HImgTimer::OnMail(HMessage& record) {
  switch (record.mailId) {
    case CLOCK_MAIL_TIME:
      // The hold stops only the clock's own mails; a set request below still changes and publishes
      // the value.
      if (m_hold || !record.data) return;
      m_value = *reinterpret_cast<const HDateTime*>(record.data);
      Changed();
      return;
    case CLOCK_MAIL_ASK_IMAGING:
      if ((record.param & 0xFF) == 4 && record.data) {
        m_value = *reinterpret_cast<const HDateTime*>(record.data);
        Changed();
      } else if ((record.param & 0xFF) == 9) {
        // Day number 0 counts as not yet set: the query fills in the current time, without
        // publishing a change.
        if (m_value.date.DayNumber() == 0) {
          int32_t day = 0, ms = 0;
          GetCurrentDateTimeRaw(day, ms);
          m_value = HDateTime(HDate(day), HTime(ms));
        }
        record.result = reinterpret_cast<intptr_t>(&m_value);
      }
      return;
    case HolderMail::kFreeze:
      // Any nonzero data holds; after a zero, the value catches up at the next clock mail.
      m_hold = record.data;
      return;
    default:
      HObject::OnMail(record);
  }
}
