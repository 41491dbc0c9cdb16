#include "zivudid/component/measure/HMeasLayer.h"

void HMeasLayer::OnMail(HMessage& record) {
  switch (record.mailId) {
    case MEAS_LAYER_MAIL_PAD_MOVE:
    case MEAS_LAYER_MAIL_PAD_MOVE_FINE:
    case MEAS_LAYER_MAIL_PAD_CONFIRM:
      m_padMails.emplace_back(record.mailId, record.data);
      return;
    default:
      HLayer::OnMail(record);
  }
}
