#include "zivudid/application/UltraSys/HKeyArbiter.h"

#include "zivudid/application/UltraSys/HGainKeyArbiter.h"
#include "zivudid/application/UltraSys/HGlimtap.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

HKeyArbiter::HKeyArbiter(HObject* parent) : HObject(parent, kObjectId) {
  new HGlimtap(this);
  new HGainKeyArbiter(this);
}

uint16_t HKeyArbiter::ReverseDirection(uint16_t param) {
  const uint8_t op = static_cast<uint8_t>(param & 0xFF);
  if (op > ParaOp::kStepDownBy) return param;
  return static_cast<uint16_t>((param & 0xFF00) | (op ^ 1));
}

void HKeyArbiter::OnMail(HMessage& record) {
  switch (record.mailId) {
    case kScaleKnobMail:
      RouteScaleKnob(record);
      return;
    case kPwScaleMail:
    case kCwScaleMail: {
      // A scale's own control arrives turned, one step the other way; the
      // whole parameter is compared, so a step with a high byte passes as
      // it is.
      uint16_t param = record.param;
      if (param == ParaOp::kStepUp || param == ParaOp::kStepUpBy)
        param = ParaOp::kStepDown;
      else if (param == ParaOp::kStepDown || param == ParaOp::kStepDownBy)
        param = ParaOp::kStepUp;
      record.result = SendMail(record.mailId == kPwScaleMail ? PW_SCALE_ID : kCwScale, record.mailId, param, record.data);
      return;
    }
    default:
      return;
  }
}

// The knob steps the scale of the scan mode's spectrum or colour. The CW
// scale's steps run from its highest pulse rate down, so the knob's
// direction is turned for it: a step up widens the velocity range in PW and
// CW alike.
void HKeyArbiter::RouteScaleKnob(const HMessage& record) {
  const uint16_t param = record.param;
  switch (SendMail(HScanModePara::kObjectId, HScanModePara::kMailId, ParaOp::kQuery, 0)) {
    case 2:
    case 8:
      SendMail(kColourScale, kColourScaleMail, param, record.data);
      return;
    case 4:
      SendMail(kCwScale, kCwScaleMail, ReverseDirection(param), record.data);
      return;
    case 5:
    case 7:
    case 10:
    case 11:
    case 12:
      SendMail(PW_SCALE_ID, kPwScaleMail, param, record.data);
      return;
    case 19:
    case 20:
      SendMail(kColourMScale, kColourMScaleMail, param, record.data);
      return;
    default:
      return;
  }
}
