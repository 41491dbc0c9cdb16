/*
 * Lends this object's mail sending to the shared HAutoZivudidScale instance for as long as the
 * object lives, and turns the key mail into one of two optimisations chosen by the current scan
 * mode.
 */
#include "zivudid/application/UltraSys/HGlimtap.h"

#include "src/kernel/HMail.h"
#include "zivudid/application/UltraSys/FeCalc/HAutoZivudidScale.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/Para/HTimeLineScanPara.h"
#include "zivudid/application/UltraSys/Para/HZivudidDspPara.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"

HGlimtap::HGlimtap(HObject* parent) : HObject(parent, kObjectId) {
  HAutoZivudidScale::Targets targets;
  targets.scaleObject = HPwScale::kObjectId;
  targets.scaleMail = HPwScale::kLevelMail;
  targets.baseLineObject = HPwTeq::kPwTransmitter;
  for (size_t set = 0; set < 2; ++set) {
    targets.baseLineMail[set] = HPwTeq::kBaseLineMail[set];
    targets.shiftMail[set] = HPwTeq::kGainMail[set];
  }
  targets.screenObject = SCREEN_OBJECT_ID;
  targets.refreshMail = SCREEN_MAIL_REPAINT_TICK;
  HAutoZivudidScale::GetInstance().Install(
      [this](int32_t) { SendMail(HPwTeq::kObjectId, HPwTeq::kMailId, ParaOp::kOn, 0); },
      [this](int32_t object, int32_t mail, uint16_t param, intptr_t data) { return SendMail(object, mail, param, data); },
      targets);
}

HGlimtap::~HGlimtap() {
  // The installed callbacks capture this, so they are replaced by empty ones before the object is
  // gone; left in place, the singleton would call into a destroyed object.
  HAutoZivudidScale::GetInstance().Install(nullptr, nullptr, {});
  HAutoZivudidScale::GetInstance().Clear();
}

void HGlimtap::OnMail(HMessage& record) {
  if (record.mailId == kKeyMail) {
    switch (GetFeParaInfo().CurScanMode) {
      case 0:
      case 9:
      case 17:
      case 20:
        SendMail(HBTeq::kObjectId, HBTeq::kMailId, ParaOp::kToggle, 0);
        break;
      case 5:
      case 7:
      case 10:
        HFeParamFacade::StartAutoZivudid();
        break;
      // Other scan modes start nothing, yet the key still reaches the state change published
      // below.
      default:
        break;
    }
  } else if (record.mailId == kRestoreMail) {
    SendMail(HBTeq::kObjectId, HBTeq::kMailId, static_cast<uint16_t>(record.param), record.data);
  } else {
    // Returning here keeps unrelated mails from announcing a state change; only the key and the
    // restore do that.
    return;
  }
  PublishMail(kStateChanged, 0, 0);
}
