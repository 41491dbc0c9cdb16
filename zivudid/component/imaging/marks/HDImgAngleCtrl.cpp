
#include "zivudid/component/imaging/marks/HDImgAngleCtrl.h"

#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/dispmode/HDispModeRes.h"
#include "zivudid/component/imaging/dispmode/HModeObjects.h"
#include "zivudid/component/imaging/views/HMarkImgQuery.h"
#include "zivudid/component/imaging/views/HMarkActivation.h"

void HDImgAngleCtrl::OnMail(HMessage& record) {
  if (record.mailId != kAngleMail) {
    HObject::OnMail(record);
    return;
  }
  HMessage mail = record;
  const uint16_t op = record.param & 0xFF;
  const HMarkImgQuery* b = QueryMarkImage(B_TRANSMITTER_ID);
  if (b && op <= 3 && b->IsLeftRightFlipped()) {
    if (op <= 1)
      mail.param = static_cast<uint16_t>((record.param & 0xFF00) | (op ^ 1));
    else
      mail.data = -record.data;
  }
  // The image and the marks over the B picture hear of the new angle once,
  // at the end of the change.
  HChiefChangeScope batch;
  record.result = SendMail(SpectralTransmitter(), kAngleMail, mail.param, mail.data);
}

int32_t SpectralTransmitter() {
  const auto* context = dynamic_cast<const HDispModeContext*>(FindObjectById(HDispModeContext::kObjectId));
  const int32_t mode = context ? context->GetCurrentModeId() : HDispModeContext::kNullMode;
  const bool cw = mode >= HDImgAngleCtrl::kFirstCwMode && mode <= HDImgAngleCtrl::kLastCwMode;
  return cw ? HDImgAngleCtrl::kCwTransmitter : HDImgAngleCtrl::kPwTransmitter;
}

void HDImgRevertCtrl::OnMail(HMessage& record) {
  if (record.mailId != kInvertMail && record.mailId != kTissueInvertMail) {
    HObject::OnMail(record);
    return;
  }
  const int32_t target = record.mailId == kTissueInvertMail ? HDImgAngleCtrl::kPwTransmitter : SpectralTransmitter();
  constexpr uint16_t kQueryOp = 9;
  if ((record.param & 0xFF) == kQueryOp) {
    record.result = SendMail(target, record.mailId, record.param, record.data);
    return;
  }
  // The base line turns over only with the spectrum: setting the value it
  // already has would move zero away from where the spectrum keeps it.
  HChiefChangeScope batch;
  const intptr_t before = SendMail(target, record.mailId, kQueryOp, 0);
  record.result = SendMail(target, record.mailId, record.param, record.data);
  if (SendMail(target, record.mailId, kQueryOp, 0) != before) SendMail(target, kBaseLineInvertMail, 0, 0);
}

void HPwBCSyncCtrl::OnMail(HMessage& record) {
  if (record.mailId != kSyncMail) {
    HObject::OnMail(record);
    return;
  }
  {
    // The PW image takes the new value when the change is over.
    HChiefChangeScope batch;
    record.result = SendMail(PW_B_SYNC_ID, kSyncMail, record.param, record.data);
  }
  if ((record.param & 0xFF) == 9) return;
  auto* context = dynamic_cast<HDispModeContext*>(FindObjectById(HDispModeContext::kObjectId));
  const HModeImage* pw = context && context->GetRes() ? context->GetRes()->GetPwImg() : nullptr;
  const bool synced = pw && pw->IsBSynced();
  SendMail(HDispModeContext::kObjectId, kSyncChanged, 0, synced ? 1 : 0);
  PublishMail(kSyncChanged, 0, synced ? 1 : 0);
}
