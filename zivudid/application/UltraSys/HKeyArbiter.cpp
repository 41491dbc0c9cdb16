#include "zivudid/application/UltraSys/HKeyArbiter.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "zivudid/application/UltraSys/HGainKeyArbiter.h"
#include "zivudid/application/UltraSys/HGlimtap.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "src/kernel/HMail.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/UltraSys/HBaseLinePoleArbiter.h"
#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/application/UltraSys/Para/HCScanPara.h"
#include "zivudid/application/UltraSys/Para/HTimeLineScanPara.h"
#include "zivudid/application/UltraSys/Para/HZivudidDspPara.h"
#include "zivudid/component/imaging/dispmode/HImgParaTransmitter.h"
#include "zivudid/component/imaging/dispmode/HScanGeometryFill.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/views/HViewImgQuery.h"
#include "zivudid/component/imaging/views/HMarkImgQuery.h"
#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace {

// Display-mode ids: the PW and the CW states, the anatomical M states, the
// contrast display, and the M states whose colour map is the M image's.
constexpr int32_t kFirstPwMode = 16388, kLastPwMode = 16397, kFirstCwMode = 20484, kLastCwMode = 20492;
constexpr int32_t kFirstAmMode = 40960, kLastAmMode = 40964, kContrastMode = 36865;
constexpr int32_t kContrastScanMode = 16;

bool InRange(int32_t v, int32_t first, int32_t last) { return v >= first && v <= last; }

bool IsMState(int32_t mode) {
  return InRange(mode, 8193, 8195) || InRange(mode, 8197, 8199) || mode == 12288 || mode == 12289 ||
         InRange(mode, 49154, 49171);
}

// The current display mode as the arbiter reads it: its id and whether a
// PW or a CW spectrum is part of it (none without a display-mode context).
struct ModeSeen {
  int32_t id = 0;
  bool hasPw = false, hasCw = false, frozen = false;
};

ModeSeen SeeMode(HObject& asker) {
  ModeSeen seen;
  if (const auto* info = reinterpret_cast<const HDispModeInfo*>(asker.SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_RECORD, 0, 0))) {
    seen.id = info->modeId;
    seen.hasPw = info->pwShown != 0;
    seen.hasCw = info->cwShown != 0;
    seen.frozen = info->frozen != 0;
  }
  return seen;
}

bool SetsBoth(uint16_t param) {
  const uint8_t op = static_cast<uint8_t>(param & 0xFF);
  return op == ParaOp::kStepUpBy || op == ParaOp::kStepDownBy || op == ParaOp::kSet;
}

bool SwitchOp(uint16_t param) {
  const uint8_t op = static_cast<uint8_t>(param & 0xFF);
  return op == ParaOp::kOff || op == ParaOp::kOn || op == ParaOp::kToggle;
}

}  // namespace

HKeyArbiter::HKeyArbiter(HObject* parent) : HObject(parent, kObjectId) {
  new HGlimtap(this);
  new HGainKeyArbiter(this);
  new HBaseLinePoleArbiter(this);
  SubscribeMail(HPwFilter::kTargetMailId, ANY_SENDER);
  SubscribeMail(HCwFilter::kTargetMailId, ANY_SENDER);
}

HKeyArbiter::~HKeyArbiter() {
  UnsubscribeMail(HPwFilter::kTargetMailId, ANY_SENDER);
  UnsubscribeMail(HCwFilter::kTargetMailId, ANY_SENDER);
}

// A focus step up goes one zone deeper. The keys' "+" moves the mark down
// the screen, or right where the picture lies on its side, the way the
// screen's own rows and columns count: as it comes where the depth runs
// that way (upright, or upside down turned 180), turned where it runs up or
// left.
uint16_t HKeyArbiter::FocusParam(uint16_t param, bool hasBImage, bool upDownFlipped, int32_t rotationDeg) {
  if (!hasBImage) return param;
  const bool keeps = upDownFlipped ? rotationDeg == 90 || rotationDeg == 180 : rotationDeg == 0 || rotationDeg == 270;
  return keeps ? param : ReverseDirection(param);
}

uint16_t HKeyArbiter::ReverseDirection(uint16_t param) {
  const uint8_t op = static_cast<uint8_t>(param & 0xFF);
  if (op > ParaOp::kStepDownBy) return param;
  return static_cast<uint16_t>((param & 0xFF00) | (op ^ 1));
}

uint16_t HKeyArbiter::SteerParam(uint16_t param, const HScanGeometry* bScan) {
  uint8_t op = static_cast<uint8_t>(param & 0xFF);
  if (op == ParaOp::kStepUpBy) op = ParaOp::kStepUp;
  else if (op == ParaOp::kStepDownBy) op = ParaOp::kStepDown;
  param = static_cast<uint16_t>((param & 0xFF00) | op);
  if (op > ParaOp::kStepDown || !bScan) return param;
  const bool down = op == ParaOp::kStepDown;
  return AdjustDirectionFlag(down, *bScan) != down ? ReverseDirection(param) : param;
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
  if (RouteSpectrum(record) || RouteByMode(record)) return;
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
      const auto* b = dynamic_cast<const HBCImgQueryProxy*>(ImgQueryProxyOf(QueryViewImage(B_TRANSMITTER_ID, IMG_PROXY_OWN)));
      HScanGeometry scan;
      if (b) {
        FillScanGeometry(b, &scan);
        FillShownPlacement(b, &scan);
      }
      const uint16_t param = SteerParam(record.param, b ? &scan : nullptr);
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

// A volume step of one spectrum sets the other spectrum's volume to the
// same value when it is several steps or a set, and the parameter layer
// shows it.
void HKeyArbiter::ZivudidPair(HMessage& record, int32_t start, int32_t other) {
  if (!start) {
    record.result = 0;
    return;
  }
  const intptr_t kept = SendMail(start, kAudioVolumeMail, record.param, record.data);
  const bool both = SetsBoth(record.param);
  if (both) SendMail(other, kAudioVolumeMail, ParaOp::kSet, kept);
  record.result = kept;
  if (!both) return;
  record.data = kept;
  SendMail(PARAM_LAYER_ID, kVolumeShownMail, static_cast<uint16_t>(record.param & 0xFF), kept);
}

// The PW image's tissue-Doppler volume: only the PW image has one.
void HKeyArbiter::TdiVolume(HMessage& record) {
  const intptr_t kept = SendMail(PW_TRANSMITTER_ID, kTdiAudioVolumeMail, record.param, record.data);
  record.result = kept;
  if (!SetsBoth(record.param)) return;
  record.data = kept;
  SendMail(PARAM_LAYER_ID, kTdiVolumeShownMail, static_cast<uint16_t>(record.param & 0xFF), kept);
}

// The sound on or off: the shown spectrum's, and the other's with it when
// it is switched.
void HKeyArbiter::AudioSwitch(HMessage& record) {
  const ModeSeen mode = SeeMode(*this);
  const bool switched = SwitchOp(record.param);
  bool tdi = false;
  intptr_t result = 0;
  if (mode.hasPw) {
    tdi = SendMail(PW_TRANSMITTER_ID, kTdiModeMail, ParaOp::kQuery, 0) == 1;
    result = SendMail(PW_TRANSMITTER_ID, tdi ? kTdiAudioSwitchMail : kAudioSwitchMail, record.param, record.data);
    if (!tdi && switched) SendMail(CW_TRANSMITTER_ID, kAudioSwitchMail, ParaOp::kSet, result);
  } else if (mode.hasCw) {
    result = SendMail(CW_TRANSMITTER_ID, kAudioSwitchMail, record.param, record.data);
    if (switched) SendMail(PW_TRANSMITTER_ID, kAudioSwitchMail, ParaOp::kSet, result);
  } else {
    record.result = 0;
    return;
  }
  record.result = result;
  if (!switched) return;
  record.data = result;
  SendMail(PARAM_LAYER_ID, tdi ? kTdiSoundShownMail : kSoundShownMail, static_cast<uint16_t>(record.param & 0xFF),
           result);
}

// The spectrum's base line moves the way the screen shows it: with the
// spectrum turned over, a step goes the other way.
void HKeyArbiter::BaseLine(HMessage& record) {
  const ModeSeen mode = SeeMode(*this);
  int32_t transmitter = 0, mail = kBaseLineMail, inverted = kSpectrumInvertedMail;
  if (InRange(mode.id, kFirstCwMode, kLastCwMode) && mode.hasCw) {
    transmitter = CW_TRANSMITTER_ID;
  } else if (InRange(mode.id, kFirstPwMode, kLastPwMode) && mode.hasPw) {
    transmitter = PW_TRANSMITTER_ID;
    if (SendMail(PW_TRANSMITTER_ID, kTdiModeMail, ParaOp::kQuery, 0) == 1) {
      mail = kTdiBaseLineMail;
      inverted = kTdiSpectrumInvertedMail;
    }
  }
  if (!transmitter) return;
  uint16_t param = record.param;
  if (SendMail(transmitter, inverted, ParaOp::kQuery, 0) != 0) param = ReverseDirection(param);
  record.result = SendMail(transmitter, mail, param, record.data);
}

bool HKeyArbiter::RouteSpectrum(HMessage& record) {
  switch (record.mailId) {
    case HPwFilter::kTargetMailId:
    case HCwFilter::kTargetMailId:
      // Either spectrum's wall filter changed: one notice for both.
      PublishMail(kFilterChangedMail, record.param, record.data);
      return true;
    case kAudioVolumeMail: {
      const ModeSeen mode = SeeMode(*this);
      const int32_t start = mode.hasPw ? PW_TRANSMITTER_ID : mode.hasCw ? CW_TRANSMITTER_ID : 0;
      ZivudidPair(record, start, start == PW_TRANSMITTER_ID ? CW_TRANSMITTER_ID : PW_TRANSMITTER_ID);
      return true;
    }
    case kTdiAudioVolumeMail:
      TdiVolume(record);
      return true;
    case kVolumeKnobMail: {
      const ModeSeen mode = SeeMode(*this);
      if (!mode.hasPw) {
        const int32_t start = mode.hasCw ? CW_TRANSMITTER_ID : 0;
        ZivudidPair(record, start, PW_TRANSMITTER_ID);
      } else if (SendMail(PW_TRANSMITTER_ID, kTdiModeMail, ParaOp::kQuery, 0) == 1) {
        TdiVolume(record);
      } else {
        ZivudidPair(record, PW_TRANSMITTER_ID, CW_TRANSMITTER_ID);
      }
      return true;
    }
    case kAudioSwitchMail:
    case kAudioSwitchKnobMail:
      AudioSwitch(record);
      return true;
    case kBaseLineMail:
    case kTdiBaseLineMail:
      BaseLine(record);
      return true;
    case kAutoCalcMail: {
      // A key press steps the spectrum's own switch; its value is read,
      // and set, through the same way.
      const ModeSeen mode = SeeMode(*this);
      const uint8_t op = static_cast<uint8_t>(record.param & 0xFF);
      const bool press = op <= ParaOp::kStepDownBy || op == ParaOp::kToggle;
      const uint16_t param = press ? uint16_t{ParaOp::kStepUp} : record.param;
      const intptr_t data = press ? 0 : record.data;
      if (mode.hasPw) {
        const bool tdi = SendMail(PW_TRANSMITTER_ID, kTdiModeMail, ParaOp::kQuery, 0) == 1;
        record.result = SendMail(PW_TRANSMITTER_ID, tdi ? kTdiAutoCalcMail : kAutoCalcMail, param, data);
      } else if (mode.hasCw) {
        record.result = SendMail(CW_TRANSMITTER_ID, kAutoCalcMail, param, data);
      } else {
        // The B page's cell: the PW image's, as the spectrum to come.
        record.result = SendMail(PW_TRANSMITTER_ID, kAutoCalcMail, param, data);
      }
      return true;
    }
    default:
      break;
  }
  if (std::find(std::begin(kTraceMails), std::end(kTraceMails), record.mailId) == std::end(kTraceMails)) return false;
  // Without a CW spectrum shown the PW image's keys stay the PW image's.
  const ModeSeen mode = SeeMode(*this);
  const int32_t spectrum = !mode.hasPw && mode.hasCw ? CW_TRANSMITTER_ID : PW_TRANSMITTER_ID;
  record.result = SendMail(spectrum, record.mailId, record.param, record.data);
  return true;
}

// The gains: B in the contrast display is the contrast's own gain, M in the
// anatomical M states is the B gain, and the spectrum's gain is the shown
// spectrum's (the TDI gain in TDI).
void HKeyArbiter::RouteGain(HMessage& record, int32_t mail) {
  const ModeSeen mode = SeeMode(*this);
  const int32_t scanMode = static_cast<int32_t>(SendMail(HScanModePara::kObjectId, HScanModePara::kMailId, ParaOp::kQuery, 0));
  if (mail == kZivudidGainMail) {
    if (InRange(mode.id, kFirstCwMode, kLastCwMode)) {
      SendMail(CW_TRANSMITTER_ID, kZivudidGainMail, record.param, record.data);
      return;
    }
    if (InRange(mode.id, kFirstPwMode, kLastPwMode)) {
      if (SendMail(PW_TRANSMITTER_ID, kTdiModeMail, ParaOp::kQuery, 0) == 0)
        record.result = SendMail(PW_TRANSMITTER_ID, kZivudidGainMail, record.param, record.data);
      else
        SendMail(PW_TRANSMITTER_ID, kTdiGainMail, record.param, record.data);
      return;
    }
    mail = HMGain::kMailId;
  }
  if (mail == HMGain::kMailId) {
    if (InRange(mode.id, kFirstAmMode, kLastAmMode))
      SendMail(HBGain::kObjectId, HBGain::kMailId, record.param, record.data);
    else
      record.result = SendMail(HMGain::kObjectId, HMGain::kMailId, record.param, record.data);
    return;
  }
  if (scanMode == kContrastScanMode && mode.id == kContrastMode)
    SendMail(kHemoGainId, kHemoGainMail, record.param, record.data);
  else
    record.result = SendMail(HBGain::kObjectId, HBGain::kMailId, record.param, record.data);
}

bool HKeyArbiter::RouteByMode(HMessage& record) {
  const auto scanMode = [&] {
    return static_cast<int32_t>(SendMail(HScanModePara::kObjectId, HScanModePara::kMailId, ParaOp::kQuery, 0));
  };
  switch (record.mailId) {
    case HBGain::kMailId:
    case HMGain::kMailId:
    case kZivudidGainMail:
      RouteGain(record, record.mailId);
      return true;
    case HCGain::kMailId:
      switch (scanMode()) {
        case 2: case 8: case 10: case 19: case 20:
          record.result = SendMail(HCGain::kObjectId, HCGain::kMailId, record.param, record.data);
          break;
        default:
          break;
      }
      return true;
    case kColourScaleMail:
      if (const int32_t s = scanMode(); s == 19 || s == 20)
        record.result = SendMail(kColourMScale, kColourMScaleMail, record.param, record.data);
      else
        record.result = SendMail(kColourScale, kColourScaleMail, record.param, record.data);
      return true;
    case kFilterKeyMail:
      switch (scanMode()) {
        case 4:
          SendMail(HCwFilter::kObjectId, HCwFilter::kMailId, record.param, record.data);
          break;
        case 5: case 7: case 10: case 11: case 12:
          SendMail(HPwFilter::kObjectId, HPwFilter::kMailId, record.param, record.data);
          break;
        default:
          break;
      }
      return true;
    case HPwFilter::kMailId:
      record.result = SendMail(HPwFilter::kObjectId, HPwFilter::kMailId, record.param, record.data);
      return true;
    case HCwFilter::kMailId:
      record.result = SendMail(HCwFilter::kObjectId, HCwFilter::kMailId, record.param, record.data);
      return true;
    case kFrequencyKeyMail:
      switch (scanMode()) {
        case 2: case 3: case 8: case 13:
          SendMail(HCProbeFrq::kObjectId, HCProbeFrq::kMailId, record.param, record.data);
          break;
        case 4:
          SendMail(kCwFrequencyId, kCwFrequencyMail, record.param, record.data);
          break;
        case 5: case 7: case 11: case 12:
          SendMail(HPwProbeFrq::kObjectId, kPwFrequencyMail, record.param, record.data);
          break;
        case 10:
          SendMail(HPwProbeFrq::kObjectId, kPwFrequencyMail, record.param, record.data);
          SendMail(HCProbeFrq::kObjectId, HCProbeFrq::kMailId, record.param, record.data);
          break;
        default:
          break;
      }
      return true;
    case B_FOCUS_MAIL_STEP:
    case HCFocusPosScale::kMailId: {
      const HMarkImgQuery* b = QueryMarkImage(B_TRANSMITTER_ID);
      const uint16_t param = FocusParam(record.param, b != nullptr, b && b->IsUpDownFlipped(), b ? b->GetRotation() : 0);
      // Both answer: the keys read their value and range through here.
      record.result = record.mailId == B_FOCUS_MAIL_STEP
                          ? SendMail(B_FOCUS_PARAMETER_ID, B_FOCUS_MAIL_STEP, param, record.data)
                          : SendMail(HCFocusPosScale::kObjectId, HCFocusPosScale::kMailId, param, record.data);
      return true;
    }
    case kColourBaseLineMail:
    case kColourMBaseLineMail: {
      const int32_t image = IsMState(SeeMode(*this).id) ? M_TRANSMITTER_ID : B_TRANSMITTER_ID;
      const int32_t asked = record.mailId == kColourBaseLineMail ? kColourInvertedMail : kColourMInvertedMail;
      const uint16_t param =
          SendMail(image, asked, ParaOp::kQuery, 0) != 0 ? ReverseDirection(record.param) : record.param;
      record.result = SendMail(HColorMsgTransmitter::kObjectId, record.mailId, param, record.data);
      return true;
    }
    default:
      return false;
  }
}
