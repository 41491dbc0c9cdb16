/*
 * Answers and changes the dual live flag in the context's settings, keeping no copy of its own.
 */
#include "zivudid/component/imaging/dispmode/HContrastDualLive.h"

#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"

HContrastDualLive::HContrastDualLive(HDispModeContext* context) : HObject(context, kObjectId), m_context(context) {}

void HContrastDualLive::OnMail(HMessage& record) {
  if (record.mailId != CONTRAST_DUAL_LIVE_MAIL || !m_context) {
    HObject::OnMail(record);
    return;
  }
  uint8_t& value = m_context->Settings().flags[0];
  switch (record.param & 0xFF) {
    case ParaOp::kQuery:
      record.result = value != 0 ? 1 : 0;
      return;
    case ParaOp::kSet:
    case ParaOp::kToggle: {
      // Its key toggles it; a set takes the data.
      const uint8_t next = (record.param & 0xFF) == ParaOp::kToggle ? (value != 0 ? 0 : 1) : (record.data != 0 ? 1 : 0);
      // Setting the current value publishes nothing, so the contrast display can set the switch on
      // entry without triggering a relayout.
      if (next == value) return;
      // Stored before publishing, so handlers of the mail read the new value.
      value = next;
      // The display-mode context takes it as the dual live event.
      PublishMail(2347, 0, next);
      return;
    }
    default:
      HObject::OnMail(record);
  }
}
