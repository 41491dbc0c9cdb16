/*
 * Keeps a list of power requests with the newest in front and derives the state in force from it.
 * Placing a request starts a delay when the state would change, while withdrawing one applies the
 * remaining front request at once. The pause bit never enters the state; it brackets a parameter
 * change instead.
 */
#include "zivudid/application/UltraSys/HFePowerManager.h"

#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/application/UltraSys/SysCtrl/HFeNotifier.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {
constexpr int32_t kCheckConnection = FeNotice::kSlotCheckConnection;
constexpr uint16_t kResetParam = 128;
}  // namespace

void HFePowerManager::OnMail(HMessage& record) {
  switch (record.mailId) {
    case kRequestMail:
      OnPowerRequest(record.param >> 8, record.param & 0xFFu, static_cast<int32_t>(record.data));
      return;
    case kResetMail:
      if (record.param != kResetParam) return;
      // Only the state is cleared; standing requests stay listed.
      m_state = 0;
      OnFePowerMail(11);
      return;
    default:
      return;
  }
}

void HFePowerManager::OnPowerRequest(int32_t operation, uint32_t bits, int32_t requester) {
  if (operation == 0) {
    m_requests.push_front({requester, bits});
    // Further requests while the delay runs do not restart it.
    if ((bits & ~kPauseBit) != m_state && !m_pending) StartSwitchDelay();
    if (bits & kPauseBit) HFeParamFacade::BeginParaChange();
    return;
  }
  if (operation != 1) return;
  for (auto it = m_requests.begin(); it != m_requests.end(); ++it) {
    // The bits must match the placed ones exactly, pause bit included, and only the newest match
    // goes.
    if (it->requester == requester && it->state == bits) {
      m_requests.erase(it);
      break;
    }
  }
  ApplyPowerState();
  if (bits & kPauseBit) {
    SendMail(HOLDER_MANAGER_ID, HolderMail::kBatchOpened, 0, 0);
    SendMail(HOLDER_MANAGER_ID, HolderMail::kBatchClosed, 0, 0);
    HFeParamFacade::EndParaChange();
  }
  if (bits == kFullRequest) SendMail(PROBE_SLOTS_ID, kCheckConnection, 0, 0);
}

void HFePowerManager::ApplyPowerState() {
  uint32_t candidate = m_requests.empty() ? 0 : m_requests.front().state;
  // The delay is cancelled before the comparison, so a request withdrawn during it causes no
  // switch.
  if (m_pending) CancelSwitchDelay();
  candidate &= ~kPauseBit;
  if (candidate == m_state) return;
  m_state = candidate;
  OnFePowerApply(candidate);
  // A frozen image keeps the item as it stands.
  if (SendMail(IMAGING_SYSTEM_ID, IMAGING_MAIL_FROZEN_QUERY, 0, 0) != 0) return;
  // The mail carries the item's address, and static storage keeps that address valid after return.
  static const int32_t item = kIndicatorItem;
  SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, m_state != 0 ? 1 : 257, reinterpret_cast<intptr_t>(&item));
}
