/*
 * Keeps the physio lamps of the ECG images in step with the physio menu and passes requests on to
 * the menu controller. A presence flag, first queried and then kept by the monitor's notices,
 * decides whether the key works on a live picture. Key, menu and off requests set the lamps first
 * and mail the menu controller second, while the menu's own report only sets lamps.
 */
#include "zivudid/application/UltraSys/HPhysioCtrl.h"

#include "src/kernel/HPowerIds.h"
#include "zivudid/application/preset/keypresets/HInstallPresetServer.h"
#include "zivudid/component/imaging/image/HECGImg.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {
constexpr int32_t kEcgProxyKind = 4;
constexpr uint16_t kSetOp = 4;
constexpr int32_t kImageQueryMail = IMG_MAIL_QUERY;

// Null when nothing answers the link; both callers then leave lamps and menu alone.
const HECGImgQueryProxy* EcgProxy(HObject& asker) {
  return reinterpret_cast<const HECGImgQueryProxy*>(
      asker.SendMail(HECGImg::kParameterLink, IMG_MAIL_QUERY_PROXY, kEcgProxyKind, 0));
}
}  // namespace

HPhysioCtrl::HPhysioCtrl(HObject* parent, int32_t id) : HObject(parent, id) {
  SubscribeMail(MAIL_PHYSIO_MODULE_PRESENT, PHYSIO_FUNC_MONITOR_ID);
  SubscribeMail(PHYSIO_MAIL_LOST, PHYSIO_FUNC_MONITOR_ID);
  // A module plugged in before this controller was made.
  if (FindObjectById(PHYSIO_FUNC_MONITOR_ID))
    m_present = SendMail(PHYSIO_FUNC_MONITOR_ID, MAIL_PHYSIO_MODULE_PRESENT, 0, 0) != 0;
}

HPhysioCtrl::~HPhysioCtrl() {
  UnsubscribeMail(MAIL_PHYSIO_MODULE_PRESENT, PHYSIO_FUNC_MONITOR_ID);
  UnsubscribeMail(PHYSIO_MAIL_LOST, PHYSIO_FUNC_MONITOR_ID);
}

void HPhysioCtrl::SetLamp(bool on) {
  if (!EcgProxy(*this)) return;
  for (int32_t i = 0; i < HECGImg::kImages; ++i) {
    const int32_t image = HECGImg::kFirstObjectId + i;
    if (!FindObjectById(image)) continue;
    // The menu reports what it shows at every lamp update: a lamp already
    // as asked is left alone, so no change batch runs for nothing.
    const auto* own = reinterpret_cast<const HECGImgQueryProxy*>(SendMail(image, IMG_MAIL_QUERY_PROXY, kEcgProxyKind, 0));
    // An image without a proxy is still sent the value. With on true, a lamp at 1 is skipped and
    // one at 0 gets a query carrying 1.
    if (own && (own->IsPhysioLamp() != 0) == on) continue;
    HImgParaQuery query{kSetOp, HPhysioLamp::kMailId, on ? 1 : 0, 0};
    SendMail(image, kImageQueryMail, 0, reinterpret_cast<intptr_t>(&query));
  }
}

void HPhysioCtrl::OnPhysioKey(intptr_t data) {
  const HECGImgQueryProxy* ecg = EcgProxy(*this);
  if (!ecg) return;
  const auto* mode = reinterpret_cast<const HDispModeInfo*>(SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_RECORD, 0, 0));
  // Frozen, neither the module nor the menu mask is checked. A null mode record counts as live.
  if (mode && mode->frozen) {
    // A trace with nothing to review has no physio page to offer.
    if (ecg->IsUnavailable()) return;
  } else {
    if (!m_present) {
      ShowMessageBoxUi(Translate(kMissingText), Translate("Tips"));
      return;
    }
    if (GetFuncItemCatalog().IsItemMasked(kPhysioMenuItem)) return;
  }
  // The linked image's lamp alone decides the toggle: if it reads 0, all existing images are
  // switched on, even where they disagreed.
  SetLamp(ecg->IsPhysioLamp() == 0);
  SendMail(kMenuCtrl, kPhysioKeyMail, 0, data);
}

void HPhysioCtrl::OnMail(HMessage& record) {
  switch (record.mailId) {
    case MAIL_PHYSIO_MODULE_PRESENT:
      m_present = record.data != 0;
      return;
    case PHYSIO_MAIL_LOST:
      // Losing the module leaves lamps as they are; only later live key presses are refused.
      m_present = false;
      return;
    case kMenuKindMail:
      SetLamp(true);
      SendMail(kMenuCtrl, kMenuKindMail, record.param, record.data);
      return;
    case kOffMail:
      SetLamp(false);
      // Goes straight to the menu controller with data 0, bypassing the checks in OnPhysioKey.
      SendMail(kMenuCtrl, kPhysioKeyMail, 0, 0);
      return;
    case kMenuShownMail:
      SetLamp(record.data != 0);
      return;
    case kPhysioKeyMail:
      OnPhysioKey(record.data);
      return;
    default:
      HObject::OnMail(record);
  }
}
