#include "zivudid/application/UltraSys/HKeyArbiter.h"

#include <cmath>
#include <utility>

#include "zivudid/application/UltraSys/HGainKeyArbiter.h"
#include "zivudid/application/UltraSys/HGlimtap.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/component/imaging/views/HMarkImgQuery.h"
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

bool HKeyArbiter::SteerTurnsOnScreen(bool leftRightFlipped, bool upDownFlipped, int32_t rotationDeg) {
  constexpr double kDegree = 3.14159265358979323846 / 180.0;
  const double r = rotationDeg * kDegree;
  // The far end of the centre line (depth 1, down the picture) steered by
  // a, where the screen shows it.
  const auto onScreen = [&](double a) {
    double x = std::sin(a * kDegree), y = std::cos(a * kDegree);
    if (leftRightFlipped) x = -x;
    if (upDownFlipped) y = -y;
    return std::pair{x * std::cos(r) - y * std::sin(r), x * std::sin(r) + y * std::cos(r)};
  };
  const auto [xPlus, yPlus] = onScreen(10);
  const auto [xMinus, yMinus] = onScreen(-10);
  if (std::fabs(xPlus - xMinus) > 1e-6) return xPlus < xMinus;
  return yPlus < yMinus;
}

uint16_t HKeyArbiter::SteerParam(uint16_t param, bool hasBImage, bool leftRightFlipped, bool upDownFlipped,
                                 int32_t rotationDeg) {
  uint8_t op = static_cast<uint8_t>(param & 0xFF);
  if (op == ParaOp::kStepUpBy) op = ParaOp::kStepUp;
  else if (op == ParaOp::kStepDownBy) op = ParaOp::kStepDown;
  param = static_cast<uint16_t>((param & 0xFF00) | op);
  if (op > ParaOp::kStepDown || !hasBImage) return param;
  return SteerTurnsOnScreen(leftRightFlipped, upDownFlipped, rotationDeg) ? ReverseDirection(param) : param;
}

bool HKeyArbiter::Redirect(HMessage& record) {
  const auto it = m_reuse.find(record.mailId);
  if (it == m_reuse.end()) return false;
  const Held& held = it->second;
  if (FindObjectById(held.receiverId) != held.spec.receiver) {
    // The receiver went without removing its redirection: the mail takes
    // the arbiter's own way, and the entry goes.
    m_reuse.erase(it);
    return false;
  }
  HMessage copy = record;
  copy.mailId = held.spec.replacementMail;
  copy.receiver = reinterpret_cast<intptr_t>(held.spec.receiver);
  held.spec.receiver->OnMail(copy);
  record.result = copy.result;
  return true;
}

void HKeyArbiter::Register(HMessage& record) {
  const auto* spec = reinterpret_cast<const UReuseSpec*>(record.data);
  record.result = 0;
  // A receiver without an id of its own could not be told from one that
  // has gone.
  if (!spec || !spec->receiver || spec->receiver->GetObjectId() == 0 ||
      FindObjectById(spec->receiver->GetObjectId()) != spec->receiver)
    return;
  record.result = m_reuse.try_emplace(spec->mail, Held{*spec, spec->receiver->GetObjectId()}).second ? 1 : 0;
}

void HKeyArbiter::Remove(const HMessage& record) {
  const auto* spec = reinterpret_cast<const UReuseSpec*>(record.data);
  if (!spec) return;
  const auto it = m_reuse.find(spec->mail);
  if (it != m_reuse.end() && it->second.spec.owner == spec->owner) m_reuse.erase(it);
}

void HKeyArbiter::OnMail(HMessage& record) {
  if (Redirect(record)) return;
  switch (record.mailId) {
    case kRegisterReuseMail:
      Register(record);
      return;
    case kRemoveReuseMail:
      Remove(record);
      return;
    case kColourSteerMail:
    case kPwSteerMail:
    case kBSteerMail: {
      // The B picture of the display mode, as the screen shows it.
      const HMarkImgQuery* b = QueryMarkImage(B_TRANSMITTER_ID);
      const uint16_t param = SteerParam(record.param, b != nullptr, b && b->IsLeftRightFlipped(),
                                        b && b->IsUpDownFlipped(), b ? b->GetRotation() : 0);
      record.result = SendMail(kSteerCtrl, record.mailId, param, record.data);
      return;
    }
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
