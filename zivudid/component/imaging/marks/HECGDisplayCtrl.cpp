#include "zivudid/component/imaging/marks/HECGDisplayCtrl.h"

#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"

namespace {
constexpr int32_t kEcgProxyKind = 4;
}  // namespace

HECGDisplayCtrl::HECGDisplayCtrl(HObject* parent, int32_t id) : HObject(parent, id) {
  for (int32_t i = 0; i < HECGImg::kImages; ++i) SubscribeMail(kDisplayValue, HECGImg::kFirstObjectId + i);
}

HECGDisplayCtrl::~HECGDisplayCtrl() {
  for (int32_t i = 0; i < HECGImg::kImages; ++i) UnsubscribeMail(kDisplayValue, HECGImg::kFirstObjectId + i);
}

bool HECGDisplayCtrl::IsTraceShown() {
  const auto* proxy =
      reinterpret_cast<const HECGImgQueryProxy*>(SendMail(kEcgTransmitter, IMG_MAIL_QUERY_PROXY, kEcgProxyKind, 0));
  return proxy && proxy->GetDispFlag() != 0;
}

void HECGDisplayCtrl::Toggle() {
  const auto* mode = reinterpret_cast<const HDispModeInfo*>(SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_RECORD, 0, 0));
  if (!mode || mode->frozen || mode->activeEcgCount < 1) {
    // Nothing is scanned for it: the trace over the pictures comes or goes.
    SendMail(kEcgTransmitter, kToggleMail, ParaOp::kToggle, 0);
    return;
  }
  // The pictures and the trace hear of the new scanning once, at the end.
  HChiefChangeScope batch;
  SendMail(ECG_SWITCH_ID, ECG_MAIL_SWITCH, ParaOp::kToggle, 0);
}

void HECGDisplayCtrl::OnMail(HMessage& record) {
  if (record.mailId == kDisplayValue && record.sender != this) {
    // The ECG image's flag, under the key's own name.
    PublishMail(kDisplayValue, record.param, record.data);
    return;
  }
  if (record.mailId != kToggleMail) {
    HObject::OnMail(record);
    return;
  }
  if ((record.param & 0xFF) != ParaOp::kQuery) Toggle();
  record.result = IsTraceShown() ? 1 : 0;
}
