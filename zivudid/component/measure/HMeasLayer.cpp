#include "zivudid/component/measure/HMeasLayer.h"

#include "zivudid/component/measure/presets/HMeasInterfaces.h"

void HMeasLayer::OnMail(HMessage& record) {
  HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get();
  switch (record.mailId) {
    case MEAS_LAYER_MAIL_PAD_MOVE:
    case MEAS_LAYER_MAIL_PAD_MOVE_FINE:
    case MEAS_LAYER_MAIL_PAD_CONFIRM:
      m_padMails.emplace_back(record.mailId, record.data);
      return;
    case MEAS_MAIL_CAN_MEASURE:
      // Without the image interface nothing can be measured.
      record.result = image && image->GetImageAreaCount() > 0 ? 1 : 0;
      return;
    case MEAS_MAIL_VIEW_MASK:
      record.result = image ? static_cast<intptr_t>(image->GetAreaKindMask()) : 0;
      return;
    default:
      HLayer::OnMail(record);
  }
}
