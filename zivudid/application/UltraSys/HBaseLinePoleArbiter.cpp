#include "zivudid/application/UltraSys/HBaseLinePoleArbiter.h"

#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

void HBaseLinePoleArbiter::OnMail(HMessage& record) {
  switch (record.mailId) {
    case kColourFlagMail:
      m_colour = record.data != 0;
      return;
    case kBaseLineKeyMail: {
      // A spectrum is frozen with its display mode: the mode's record
      // tells whether each is there and whether the picture stands.
      const auto* info = reinterpret_cast<const HDispModeInfo*>(SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_RECORD, 0, 0));
      const bool frozen = info && info->frozen != 0;
      int32_t receiver = 0;
      if (frozen && info->pwShown) receiver = PW_TRANSMITTER_ID;
      else if (frozen && info->cwShown) receiver = CW_TRANSMITTER_ID;
      else if (m_colour) receiver = B_TRANSMITTER_ID;
      if (receiver) record.result = SendMail(receiver, record.mailId, record.param, record.data);
      return;
    }
    default:
      HObject::OnMail(record);
  }
}
