/*
 * Decides what the probe key and a thaw do with one kept picture state, m_record. The key either
 * returns to the other picture, when the frozen current one shows the kept probe, or mails the
 * record to the imaging system; a thaw offers the same record to the parent. Both first check the
 * layout code, then accept the current picture's probe only while a slot still reports it. The
 * environment callbacks must be set beforehand, since without the connected one the key does
 * nothing.
 */
#include "zivudid/component/imaging/image/H2PQuickSwitchCtrl.h"

#include <algorithm>

#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBackendControllers.h"
#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HChangeBatch.h"

namespace {
constexpr int32_t kSingleB1 = 0x1101, kSingleB2 = 0x1102, kDualLeft = 0x1211, kDualRight = 0x1212;
// The display's Dual key (the other picture of the pair) and its B key.
constexpr int32_t kDualKey = 25038, kBKey = MODE_MAIL_B_KEY;

// One environment for every controller, built on first use, so it can be set before any controller
// exists.
H2PQuickSwitchCtrl::Environment& Env() {
  static H2PQuickSwitchCtrl::Environment environment;
  return environment;
}
}  // namespace

void H2PQuickSwitchCtrl::SetEnvironment(Environment environment) { Env() = std::move(environment); }

H2PQuickSwitchCtrl::H2PQuickSwitchCtrl(HObject* parent) : HObject(parent, kObjectId) {
  SubscribeMail(kKeyMail, ANY_SENDER);
}

H2PQuickSwitchCtrl::~H2PQuickSwitchCtrl() { UnsubscribeMail(kKeyMail, ANY_SENDER); }

bool H2PQuickSwitchCtrl::IsSwitchLayout(int32_t code) {
  return code == kSingleB1 || code == kSingleB2 || code == kDualLeft || code == kDualRight;
}

// Zoom state, layout and image ids stay as they were in the record.
void H2PQuickSwitchCtrl::Fill(HImageStateRecord& record, const HBCImg& image, int32_t probe) {
  record.probe = probe;
  record.para = image.GetParaRec();
  record.disp = image.GetDispParaRec();
}

int32_t H2PQuickSwitchCtrl::ModeCode() {
  const auto* info = reinterpret_cast<const HDispModeInfo*>(SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_RECORD, 0, 0));
  // Code 0 matches no layout, so without mode info both key and thaw do nothing.
  return info ? info->modeId : 0;
}

HBCImg* H2PQuickSwitchCtrl::CurrentImage() {
  auto* owner = dynamic_cast<HBackendControllers*>(GetParent());
  if (!owner) return nullptr;
  HBCImg* active = nullptr;
  for (int32_t i = 0; i < HBackendControllers::kBImageCount; ++i) {
    HBCImg* image = owner->GetBImageAt(i);
    if (!image || !image->IsShown()) continue;
    if (image->IsCurrent()) return image;
    // Only a fallback: a later image that is current still wins over the first active one.
    if (!active && image->IsActive()) active = image;
  }
  return active;
}

int32_t H2PQuickSwitchCtrl::ConfirmedProbe(HBCImg* image) {
  const int32_t probe = image ? image->GetProbe() : 0;
  return probe != 0 && SendMail(PROBE_SLOTS_ID, kProbeInSlotMail, 0, probe) != 0 ? probe : 0;
}

int32_t H2PQuickSwitchCtrl::DistinctConnected() {
  if (!Env().connected) return 0;
  std::array<int32_t, 3> slots = Env().connected();
  // Sorting puts equal probes side by side: slots {5, 0, 5} become {0, 5, 5} and count as 1, too
  // few for the key.
  std::sort(slots.begin(), slots.end());
  int32_t count = 0;
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i] != 0 && (i == 0 || slots[i] != slots[i - 1])) ++count;
  return count;
}

void H2PQuickSwitchCtrl::OnKey() {
  HChangeBatchScope batch;
  if (Env().reviewing && Env().reviewing()) return;
  const int32_t code = ModeCode();
  if (!IsSwitchLayout(code) || DistinctConnected() < 2) return;
  const bool frozen = SendMail(IMAGING_SYSTEM_ID, IMAGING_MAIL_FROZEN_QUERY, 0, 0) != 0;
  const int32_t probe = frozen ? ConfirmedProbe(CurrentImage()) : 0;
  // An empty record also holds probe 0, so without the first test an unconfirmed picture would
  // match it.
  if (probe != 0 && probe == m_record.probe) {
    // Standing on the picture of the kept probe: the other one, the probe
    // in use, scans again.
    SendMail(DISP_MODE_CONTEXT_ID, code == kDualLeft || code == kDualRight ? kDualKey : kBKey, 0, 0);
    SendMail(IMAGING_SYSTEM_ID, IMAGING_MAIL_FREEZE, 0, 0);
    return;
  }
  // The member's own address goes out, even while its probe is 0.
  SendMail(IMAGING_SYSTEM_ID, kKeyMail, 0, reinterpret_cast<intptr_t>(&m_record));
}

bool H2PQuickSwitchCtrl::OnThaw() {
  if (!m_enabled) return false;
  const int32_t code = ModeCode();
  auto* owner = dynamic_cast<HBackendControllers*>(GetParent());
  // Wider than the key's layouts: 0x1103 and 0x1104 pass here too.
  bool fits = code >= kSingleB1 && code <= 0x1104;
  if (!fits && owner && (code == kDualLeft || code == kDualRight)) {
    HBCImg* a = owner->GetBImageAt(0);
    HBCImg* b = owner->GetBImageAt(1);
    // A pair with different probes fits only while both sides are live.
    fits = a && b && ((a->IsLive() && b->IsLive()) || a->GetProbe() == b->GetProbe());
  }
  if (!fits) return false;
  const int32_t probe = ConfirmedProbe(CurrentImage());
  if (probe == 0 || probe != m_record.probe) return false;
  NotifyParent(kRestoreNotice, 0, reinterpret_cast<intptr_t>(&m_record));
  return true;
}

void H2PQuickSwitchCtrl::OnMail(HMessage& record) {
  switch (record.mailId) {
    case kKeyMail:
      OnKey();
      return;
    case kEnableMail:
      m_enabled = record.data != 0;
      return;
    case HolderMail::kFreeze:
      // Non-zero data never reaches OnThaw and answers 0.
      record.result = record.data == 0 && OnThaw() ? 1 : 0;
      return;
    default:
      HObject::OnMail(record);
  }
}
