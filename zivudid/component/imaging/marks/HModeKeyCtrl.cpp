#include "zivudid/component/imaging/marks/HModeKeyCtrl.h"

#include "zivudid/application/UltraSys/FeCalc/HFeMemoryDump.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/image/HColorModeCtrl.h"
#include "zivudid/component/imaging/marks/HScanLineMarking.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/framework/widgets/HHelpBarResManager.h"

namespace {
// Mode-change mails the controller hands to the display modes unchanged.
constexpr int32_t kToContext[] = {HModeKeyCtrl::kTicReviewMail, 2466, 25038, 25039, 25096};

// The volume channels the current scan mode uses: M needs both free, the
// colour and power keys the second one.
bool FirstVolumeChannelInUse() { return HFeImgParam::GetInstance().IsModeOn(FE_IMG_VOL1); }
bool SecondVolumeChannelInUse() { return HFeImgParam::GetInstance().IsModeOn(FE_IMG_VOL2); }
}  // namespace

HModeKeyCtrl::HModeKeyCtrl(HObject* parent, int32_t id) : HObject(parent, id) {
  if (UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance())
    for (int32_t mail : {kUpdateKey, kBKey}) chief->AddListener(GetObjectId(), mail);
}

HModeKeyCtrl::~HModeKeyCtrl() {
  if (UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance())
    for (int32_t mail : {kUpdateKey, kBKey}) chief->RemoveListener(GetObjectId(), mail);
}

HModeKeyCtrl::Key* HModeKeyCtrl::Find(int32_t mail) {
  for (Key& key : m_keys)
    if (key.mail == mail) return &key;
  return nullptr;
}

void HModeKeyCtrl::OnMail(HMessage& record) {
  if (const Key* key = Find(record.mailId); key && key->blocked) return;
  switch (record.mailId) {
    case kBlockMail:
      for (Key& key : m_keys)
        if (key.item != 0 && key.item == record.data) key.blocked = record.param != 0;
      return;
    case kUpdateKey:
      if (IsHandled(record)) return;
      // The cursor takes the key while it waits for it; otherwise the mode does.
      if (SendMail(HScanLineMarking::kObjectId, kUpdateKey, record.param, record.data) == 0)
        SendMail(HDispModeContext::kObjectId, kUpdateKey, record.param, record.data);
      MarkHandled(record);
      return;
    case kBKey:
      if (IsHandled(record)) return;
      SendMail(HScanLineMarking::kObjectId, kBKey, record.param, record.data);
      SendMail(HColorModeCtrl::kObjectId, kBKey, record.param, record.data);
      MarkHandled(record);
      return;
    case kMKey:
      if (!FirstVolumeChannelInUse() && !SecondVolumeChannelInUse()) record.result = ToMarking(record);
      return;
    case MODE_MAIL_M_LINE_KEY:
    case kPwKey:
      record.result = ToMarking(record);
      return;
    case kColourKey:
      if (!SecondVolumeChannelInUse())
        record.result = SendMail(HColorModeCtrl::kObjectId, record.mailId, record.param, record.data);
      return;
    case HColorModeCtrl::kPowerKey:
      if (!SecondVolumeChannelInUse()) record.result = ToMarking(record);
      return;
    case HColorModeCtrl::kTissueKey:
      if (PodGetProbeType() == kCwProbeType) record.result = ToMarking(record);
      return;
    case kMemoryDump:
      // The key has no screen of its own: a dump that wrote nothing says so
      // on the help bar, as the service shell's dumps do in their replies.
      record.result = HFeMemoryDump::GatherFpgaRam() ? 1 : 0;
      if (record.result == 0) PublishMail(HELP_BAR_MAIL_TRANSIENT, 0, reinterpret_cast<intptr_t>(kDumpFailedText));
      return;
    default:
      break;
  }
  for (int32_t mail : kToContext)
    if (mail == record.mailId) {
      record.result = SendMail(HDispModeContext::kObjectId, mail, record.param, record.data);
      return;
    }
  HObject::OnMail(record);
}

intptr_t HModeKeyCtrl::ToMarking(const HMessage& record) {
  return SendMail(HScanLineMarking::kObjectId, record.mailId, record.param, record.data);
}
