#include "zivudid/component/imaging/marks/HImgFuncEnableCtrl.h"

#include "src/kernel/HPowerIds.h"
#include "src/kernel/HStateMails.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HBScanPara.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/Para/HScanZoom.h"
#include "zivudid/application/preset/keypresets/HInstallPresetServer.h"
#include "zivudid/component/imaging/cine/HReviewFileState.h"
#include "zivudid/component/imaging/marks/HECGDisplayCtrl.h"
#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {
constexpr int32_t kTrapezia = HBTrapezia::kObjectId, kTrapeziaMail = HBTrapezia::kMailId,
                  kTrapeziaChange = B_TRAPEZIA_CHANGED;
constexpr int32_t kProbeChange = IMG_MAIL_PROBE_CHANGED;
constexpr int32_t kRecordBlock = HolderMail::kRecordBlock;
constexpr int32_t kMTransmitter = 3795;

bool Between(int32_t code, int32_t first, int32_t last) { return code >= first && code <= last; }
bool InVolume(int32_t code) { return code == 28672 || code == 28674 || code == 28675; }

// The single and dual B codes in which the trace over the B pictures sweeps.
bool BWithTrace(int32_t code) {
  return Between(code, 4353, 4356) || Between(code, 4625, 4626) || Between(code, 4643, 4644) ||
         Between(code, 4865, 4868) || Between(code, 5121, 5124) || code == 36865;
}

// Where a time line sweeps of its own: M, the spectra, their dual forms.
bool SweepsAlways(int32_t code) {
  switch (code) {
    case 8193: case 8194: case 8197: case 8198: case 12288: case 12289: case 16396: case 16397: case 20492:
    case 49154: case 49155: case 49157: case 49158: case 49160: case 49161: case 49163: case 49164:
    case 49166: case 49167: case 49169: case 49170:
      return true;
    default:
      return Between(code, 16388, 16391) || Between(code, 20484, 20487) || Between(code, 40960, 40964);
  }
}

bool TrapezoidScan(int32_t scanMode) {
  return scanMode == 0 || Between(scanMode, 7, 10) || Between(scanMode, 16, 18);
}
}  // namespace

HImgFuncEnableCtrl::Decision HImgFuncEnableCtrl::Decide(const Facts& f) {
  Decision d{};
  const int32_t code = f.modeId;
  if (BWithTrace(code)) d.speed = !f.frozen && f.ecgTraceShown && f.physioPresent;
  else if (SweepsAlways(code)) d.speed = true;
  else if (code == 24576 || code == 24577) d.speed = f.physioPresent;
  d.cineCompare = (Between(code, 4353, 4356) || code == 45056) && f.frozen && !f.reviewingStill;
  d.trapezoid = !f.frozen && TrapezoidScan(f.scanMode) && f.probeType != 2 && !f.scanZoom && !InVolume(code);
  d.trapezoidPressed = d.trapezoid && f.trapezoid;
  d.tissue = f.tissueOffered && !f.frozen && f.probeType >= 2 && !Between(code, 20488, 20491) && !InVolume(code);
  d.lorvex = f.lorvexOffered && !f.reviewing && (!f.frozen || Between(code, 32768, 32770)) && f.probeType != 2;
  return d;
}

HImgFuncEnableCtrl::HImgFuncEnableCtrl(HObject* parent, int32_t id) : HObject(parent, id) { Listen(true); }

HImgFuncEnableCtrl::~HImgFuncEnableCtrl() { Listen(false); }

void HImgFuncEnableCtrl::Listen(bool on) {
  const auto listen = [&](int32_t mail, int32_t sender) {
    if (on) SubscribeMail(mail, sender);
    else UnsubscribeMail(mail, sender);
  };
  for (int32_t mail : {DISP_MODE_MAIL_CHANGING, DISP_MODE_CHANGED_MAIL, FREEZE_MAIL_ANNOUNCE})
    listen(mail, DISP_MODE_CONTEXT_ID);
  listen(MAIL_PHYSIO_MODULE_PRESENT, PHYSIO_FUNC_MONITOR_ID);
  listen(HECGDisplayCtrl::kDisplayValue, HECGDisplayCtrl::kObjectId);
  for (int32_t transmitter : {B_TRANSMITTER_ID, PW_TRANSMITTER_ID, kMTransmitter}) {
    listen(kProbeChange, transmitter);
    listen(kRecordBlock, transmitter);
  }
  listen(kTrapeziaChange, kTrapezia);
}

void HImgFuncEnableCtrl::OnMail(HMessage& record) {
  switch (record.mailId) {
    case DISP_MODE_MAIL_CHANGING:
      m_modeChanging = true;
      return;
    case DISP_MODE_CHANGED_MAIL:
      m_modeChanging = false;
      break;
    case FREEZE_MAIL_ANNOUNCE:
    case MAIL_PHYSIO_MODULE_PRESENT:
    case HECGDisplayCtrl::kDisplayValue:
    case kProbeChange:
    case kRecordBlock:
    case kTrapeziaChange:
    case kVolumeLeft:
      if (m_modeChanging) return;
      break;
    default:
      HObject::OnMail(record);
      return;
  }
  Apply(Decide(Gather()));
}

HImgFuncEnableCtrl::Facts HImgFuncEnableCtrl::Gather() {
  Facts f;
  if (const auto* mode = reinterpret_cast<const HDispModeInfo*>(SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_RECORD, 0, 0))) {
    f.modeId = mode->modeId;
    f.frozen = mode->frozen != 0;
  }
  f.reviewing = GetReviewFileState().IsReviewing();
  f.reviewingStill = GetReviewFileState().IsKind1();
  f.probeType = HFeParamFacade::GetProbeType();
  f.scanMode = static_cast<int32_t>(SendMail(SCAN_MODE_PARAMETER_ID, SCAN_MODE_MAIL, ParaOp::kQuery, 0));
  f.scanZoom = SendMail(HScanZoom::kObjectId, HScanZoom::kMailId, ParaOp::kQuery, 0) != 0;
  f.trapezoid = SendMail(kTrapezia, kTrapeziaMail, ParaOp::kQuery, 0) != 0;
  f.ecgTraceShown = SendMail(HECGDisplayCtrl::kObjectId, HECGDisplayCtrl::kToggleMail, ParaOp::kQuery, 0) != 0;
  f.physioPresent = SendMail(PHYSIO_FUNC_MONITOR_ID, MAIL_PHYSIO_MODULE_PRESENT, 0, 0) != 0;
  f.lorvexOffered = NotifyParent(kLorvexOffered, 0, 0) != 0;
  f.tissueOffered = NotifyParent(kTissueOffered, 0, 0) != 0;
  return f;
}

void HImgFuncEnableCtrl::SetItem(int32_t item, bool enabled) {
  SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, enabled ? 0 : 1, item);
}

void HImgFuncEnableCtrl::Apply(const Decision& d) {
  SetItem(kSpeedItem, d.speed);
  SetItem(kCineCompareItem, d.cineCompare);
  SetItem(kTrapezoidItem, d.trapezoid);
  if (d.trapezoid) {
    int32_t item = kTrapezoidItem;
    SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, d.trapezoidPressed ? 1 : 257, reinterpret_cast<intptr_t>(&item));
  }
  for (int32_t item : kTissueItems) SetItem(item, d.tissue);
  SetItem(kLorvexItem, d.lorvex);
}
