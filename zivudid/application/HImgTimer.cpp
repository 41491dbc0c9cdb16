#include "zivudid/application/HImgTimer.h"

#include "src/kernel/HInterrupt.h"
#include "src/kernel/HMail.h"

HImgTimer::HImgTimer(HObject* parent) : HObject(parent, IMAGE_CLOCK_ID) {
  SubscribeMail(CLOCK_MAIL_REFRESH, ANY_SENDER);
}

HImgTimer::~HImgTimer() { UnsubscribeMail(CLOCK_MAIL_REFRESH, ANY_SENDER); }

void HImgTimer::Changed() {
  PublishMail(IMAGE_CLOCK_MAIL_CHANGED, IMAGE_CLOCK_CHANGED_PARAM, reinterpret_cast<intptr_t>(&m_value));
}

void HImgTimer::OnMail(HMessage& record) {
  switch (record.mailId) {
    case CLOCK_MAIL_REFRESH:
      if (m_hold || !record.data) return;
      m_value = *reinterpret_cast<const HDateTime*>(record.data);
      Changed();
      return;
    case IMAGE_CLOCK_MAIL_VALUE:
      if ((record.param & 0xFF) == 4 && record.data) {
        m_value = *reinterpret_cast<const HDateTime*>(record.data);
        Changed();
      } else if ((record.param & 0xFF) == 9) {
        if (m_value.date.DayNumber() == 0) {
          int32_t day = 0, ms = 0;
          GetCurrentDateTimeRaw(day, ms);
          m_value = HDateTime(HDate(day), HTime(ms));
        }
        record.result = reinterpret_cast<intptr_t>(&m_value);
      }
      return;
    case IMAGE_CLOCK_MAIL_HOLD:
      m_hold = record.data;
      return;
    default:
      HObject::OnMail(record);
  }
}
