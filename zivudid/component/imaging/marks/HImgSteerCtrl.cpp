/*
 * Steer mails arrive at OnMail, which forwards a B steer directly and hands colour and PW steers
 * to SteerColourOrPw. That method reads the steer before and after the operation, and the
 * difference decides whether the other steer follows and whether colour maps and spectrum are
 * inverted. PredictSteer works out the result beforehand, so that a batch is opened only for an
 * operation expected to change the value. No steer value is kept here; each is asked for by mail
 * when needed.
 */
#include "zivudid/component/imaging/marks/HImgSteerCtrl.h"

#include <algorithm>

#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/imaging/views/HViewImgQuery.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace {
bool Steers() {
  const int32_t type = HFeParamFacade::GetProbeType();
  return type == 0 || type == 1;
}
}  // namespace

// Passing an end lands on the opposite end itself, without carrying the overshoot: with limits -20
// to 20 and step 5, one step up from 20 gives 25 and so returns -20. An op that is not a step
// takes data as the new value.
int32_t HImgSteerCtrl::PredictSteer(uint8_t op, intptr_t data, int32_t current, int32_t minimum, int32_t maximum,
                                    int32_t step) {
  int32_t next = current;
  switch (op) {
    case ParaOp::kStepUp: next = current + step; break;
    case ParaOp::kStepDown: next = current - step; break;
    case ParaOp::kStepUpBy: next = current + static_cast<int32_t>(data) * step; break;
    case ParaOp::kStepDownBy: next = current - static_cast<int32_t>(data) * step; break;
    default: next = static_cast<int32_t>(data); break;
  }
  if (next > maximum) return minimum;
  if (next < minimum) return maximum;
  return next;
}

void HImgSteerCtrl::OnMail(HMessage& record) {
  switch (record.mailId) {
    case kBSteerMail:
      record.result = SendMail(Steers() ? kBSteer : kBLineRange, kBSteerMail, record.param, record.data);
      return;
    case kColourSteerMail:
    case kPwSteerMail:
      // With other probe types the mail ends here and record.result stays as it came.
      if (Steers()) SteerColourOrPw(record, record.mailId == kColourSteerMail);
      return;
    default:
      HObject::OnMail(record);
      return;
  }
}

void HImgSteerCtrl::SteerColourOrPw(HMessage& record, bool colour) {
  const int32_t target = colour ? kColourSteer : kPwSteer, other = colour ? kPwSteer : kColourSteer;
  const int32_t otherMail = colour ? kPwSteerMail : kColourSteerMail;
  const uint8_t op = record.param & 0xFF;
  // Ops above kSet pass through with no batch, coupling or inversion.
  if (op > ParaOp::kSet) {
    record.result = SendMail(target, record.mailId, record.param, record.data);
    return;
  }
  const auto ask = [&](uint8_t what) { return static_cast<int32_t>(SendMail(target, record.mailId, what, 0)); };
  const int32_t before = ask(ParaOp::kQuery);
  const int32_t predicted =
      PredictSteer(op, record.data, before, ask(ParaOp::kMinimum), ask(ParaOp::kMaximum), ask(ParaOp::kStep));
  // The steer, the one it takes along and the inversions reach the front
  // end and the pictures as one change.
  HChiefChangeScope change;
  // Kept in a flag so that open and close stay paired even when the target settles on another
  // value than predicted.
  const bool batched = predicted != before;
  if (batched) SendMail(HOLDER_MANAGER_ID, HolderMail::kBatchOpen, 0, 0);
  record.result = SendMail(target, record.mailId, record.param, record.data);
  const int32_t after = ask(ParaOp::kQuery);
  bool copied = false;
  if (after != before && !Setting(kIndependentSetting)) {
    // The other steer may still have the limits the scan zoom left: past
    // its end it would wrap round to the other side, so it takes its end.
    const auto otherLimit = [&](uint8_t what) { return static_cast<int32_t>(SendMail(other, otherMail, what, 0)); };
    const int32_t low = otherLimit(ParaOp::kMinimum), high = otherLimit(ParaOp::kMaximum);
    // With limits -10 to 10, a steer of 15 is sent as 10. std::clamp is undefined for low above
    // high, so the value then goes unclamped.
    SendMail(other, otherMail, ParaOp::kSet, low <= high ? std::clamp(after, low, high) : after);
    copied = true;
  }
  // Zero counts as not negative: -5 to 0 inverts, 0 to 5 does not.
  if (Setting(kAutoInvertSetting) && (before < 0) != (after < 0)) {
    if (colour || copied) InvertColourMaps();
    if (!colour || copied) InvertSpectrum();
  }
  PublishMail(kSteerChanged, 0, after);
  if (batched) SendMail(HOLDER_MANAGER_ID, HolderMail::kBatchClose, 0, 0);
}

bool HImgSteerCtrl::Setting(int32_t item) { return SendMail(SYSTEM_STORE_ID, item, ParaOp::kQuery, 0) != 0; }

// A frozen picture keeps the maps it was taken with: its inversions are the
// image's own, which the steer no longer reaches.
void HImgSteerCtrl::InvertColourMaps() {
  const HViewImgQuery* b = QueryViewImage(B_TRANSMITTER_ID, IMG_PROXY_OWN);
  if (!b || !b->IsLive()) return;
  // These are toggles, so a second call for the same sign change would undo the first.
  for (int32_t mail : kColourInvertMails) SendMail(B_TRANSMITTER_ID, mail, ParaOp::kToggle, 0);
}

void HImgSteerCtrl::InvertSpectrum() { SendMail(kSpectrumInvertCtrl, kSpectrumInvertMail, ParaOp::kToggle, 0); }
