
/*
 * Works out for each mark kind whether its cursor is the active one and mails the changes. Refresh
 * compares a new IsActivated answer with the stored flag and passes a difference to Announce,
 * where the subclasses choose the mails that Queue sends.
 */
#include "zivudid/component/imaging/views/HMarkActivation.h"

#include "src/kernel/HObject.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/imaging/views/HViewImgQuery.h"

bool HMarkActivationPatch::IsActivated() const {
  HObject asker;
  // The tests run in order and the first failure ends them, so the activation mail is sent only
  // for a matching kind over a live image.
  if (asker.SendMail(CURRENT_MARK_CONTROL_ID, MARK_QUERY_KIND_MAIL, 0, 0) != m_kind) return false;
  const HViewImgQuery* current = QueryViewImage(B_TRANSMITTER_ID, IMG_PROXY_OWN);
  if (!current || !current->IsLive()) return false;
  return asker.SendMail(CURRENT_MARK_CONTROL_ID, MARK_QUERY_ACTIVATED_MAIL, 0, 0) != 0;
}

void HMarkActivationPatch::Refresh() {
  const bool state = IsActivated();
  if (state == m_activated) return;
  // Stored before announcing, so a receiver that is mailed at once already sees the new state, and
  // a nested Refresh with the same answer stops early.
  m_activated = state;
  Announce(state);
}

// The line is not kept; its coming or going only prompts a new check.
void HMarkActivationPatch::Register(const HMarkLine*, int32_t) { Refresh(); }

void HMarkActivationPatch::Unregister(const HMarkLine*) { Refresh(); }

void HMarkActivationPatch::Queue(int32_t receiver, int32_t mailId, uint16_t param, intptr_t data) {
  if (UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance()) {
    chief->QueueMail(receiver, mailId, param, data);
    return;
  }
  HObject sender;
  sender.SendMail(receiver, mailId, param, data);
}

HPwMarkActivationPatch& HPwMarkActivationPatch::Instance() {
  static HPwMarkActivationPatch patch;
  return patch;
}

void HPwMarkActivationPatch::Announce(bool state) {
  Queue(CD_DISP_RANGE_ID, MARK_ZIVUDID_ACTIVE_MAIL, 2, state);
  // The menu gets param 0 for both PW and CW, so this mail alone does not tell it which of them
  // changed.
  Queue(IMG_MENU_CTRL_ID, MARK_ZIVUDID_ACTIVE_MAIL, 0, state);
}

HCwMarkActivationPatch& HCwMarkActivationPatch::Instance() {
  static HCwMarkActivationPatch patch;
  return patch;
}

void HCwMarkActivationPatch::Announce(bool state) {
  Queue(CD_DISP_RANGE_ID, MARK_ZIVUDID_ACTIVE_MAIL, 3, state);
  Queue(IMG_MENU_CTRL_ID, MARK_ZIVUDID_ACTIVE_MAIL, 0, state);
}

HMMarkActivationPatch& HMMarkActivationPatch::Instance() {
  static HMMarkActivationPatch patch;
  return patch;
}

// The display range takes the M flag as its own mail, so it learns of the M
// cursor as it learns of the Zivudid ones.
void HMMarkActivationPatch::Announce(bool state) {
  Queue(CD_DISP_RANGE_ID, MARK_M_ACTIVE_MAIL, 0, state);
  Queue(IMG_MENU_CTRL_ID, MARK_M_ACTIVE_MAIL, 0, state);
}

HMarkActivationPatch* MarkActivationPatch(int32_t kind) {
  switch (kind) {
    case MARK_KIND_PW:
      return &HPwMarkActivationPatch::Instance();
    case MARK_KIND_CW:
      return &HCwMarkActivationPatch::Instance();
    case MARK_KIND_M:
      return &HMMarkActivationPatch::Instance();
    default:
      return nullptr;
  }
}
