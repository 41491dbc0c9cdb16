/*
 * Decides when the system menu is shown and hidden from pointer moves and idle ticks. HMenuHotspot
 * receives the mouse manager's mails, picks one of two state objects by whether the pointer is
 * free or visible, and forwards moves, pin changes and suspensions to it. The current state
 * subscribes to the tick mail only while it counts, and asks the menu manager to hide the menu
 * when the delay is reached. The pin flag is read from the status file at construction and written
 * back at each toggle.
 */
#include "zivudid/framework/widgets/HMenuHotspot.h"

#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HInputQueues.h"
#include "src/kernel/HResManager.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HMenu.h"
#include "zivudid/framework/widgets/HMenuResManager.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HSafeFile.h"

namespace {

const char* StatusFilePath() {
  const char* path = HEnvironmentConfig::Instance().GetValue("MenuFixedStatus");
  return path && path[0] ? path : nullptr;
}

intptr_t AskMenuManager(int32_t mail, intptr_t data = 0) {
  HObject asker;
  return asker.SendMail(kMenuManagerId, mail, 0, data);
}

}  // namespace

// The manager's answer is used as the id of the hot area to mail; zero means there is none, and
// nothing is sent.
void RestartMenuHideCount(HObject& sender) {
  const auto hotspot = static_cast<int32_t>(sender.SendMail(kMenuManagerId, MENU_MAIL_PIN_OWNER, 0, 0));
  if (hotspot) sender.SendMail(hotspot, HOTSPOT_MAIL_RESET_ELAPSED, 0, 0);
}

// ----------------------------------------------------------- mouse states

HMouseState::HMouseState(HMenuHotspot* hotspot) : m_hotspot(hotspot), m_delay(Layout("AutoMenuDelayTime")) {}

HMouseState::~HMouseState() = default;

void HMouseState::OnMail(HMessage& record) {
  if (record.mailId == LOOP_MAIL_IDLE_TICKS) {
    OnTick(static_cast<int32_t>(record.data));
    return;
  }
  HObject::OnMail(record);
}

// Callers test m_timing first, so that each subscription is matched by one removal in StopTimer.
void HMouseState::StartTimer() {
  SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  m_elapsed = 0;
  m_timing = 1;
}

void HMouseState::StopTimer() {
  UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  m_elapsed = 0;
  m_timing = 0;
}

// A suspension ends with the state it was set on and does not return when that state becomes
// current again.
void HMouseState::Leave() {
  if (m_timing) StopTimer();
  m_suspended = 0;
}

void HMouseState::OnEnabledChanged(bool enabled) {
  if (!enabled && m_timing) StopTimer();
}

// Unpinning starts the count without asking where the pointer is. In the normal state the next
// tick stops it again if the pointer rests on the area or the menu.
void HMouseState::OnFixedChanged(bool fixed) {
  if (fixed && m_timing) StopTimer();
  if (!fixed && !m_timing) StartTimer();
  m_elapsed = 0;
}

// The tick subscription stays, but HMouseState::OnTick ignores ticks while suspended, so after
// resuming the full delay has to pass again.
void HMouseState::SetSuspended(bool on) {
  m_suspended = on ? 1 : 0;
  if (on) m_elapsed = 0;
}

// With a delay of 3000 and ticks of 1000, the first two calls only add up; the third reaches 3000,
// asks for hiding and ends the subscription.
void HMouseState::CountTowardsHiding(int32_t ticks) {
  m_elapsed += ticks;
  if (m_elapsed < m_delay) return;
  AskMenuManager(MENU_RES_SHOW, 0);
  if (m_timing) StopTimer();
}

void HMouseState::OnPointerMove(int32_t x, int32_t y) {
  if (!m_hotspot) return;
  if (AskMenuManager(MENU_RES_IS_SHOWN) == 0) {
    // Opening goes through the show-menu function, as a key press would.
    if (m_hotspot->GetRect().ContainsPoint(x, y)) PostUiInput(MENU_SHOW_FUNCTION, 2, 0);
    return;
  }
  if (!m_hotspot->IsEnabled() || m_hotspot->IsFixed()) {
    if (m_timing) StopTimer();
    return;
  }
  // Moves are judged against the menu's home position, while OnTick uses the place where the menu
  // is now. A running count therefore also stops when the pointer rests on a dragged menu.
  const bool inside = m_hotspot->AreaContains(x, y, true);
  if (inside && m_timing) StopTimer();
  if (!inside && !m_timing) StartTimer();
}

void HMouseState::OnTick(int32_t ticks) {
  if (!m_hotspot || m_suspended) return;
  if (AskMenuManager(MENU_RES_IS_SHOWN) == 0) {
    if (m_timing) StopTimer();
    return;
  }
  int16_t x = 0, y = 0;
  int32_t cursorWidth = 0, cursorHeight = 0;
  m_hotspot->GetMouseInfo(x, y, cursorWidth, cursorHeight);
  if (m_hotspot->AreaContains(x, y, false)) {
    if (m_timing) StopTimer();
    return;
  }
  CountTowardsHiding(ticks);
}

// This state ignores pointer moves, so the count must start here; no later move would start it.
void HUnFreeUnVisibleMouseState::Enter() {
  if (!m_hotspot->IsEnabled() || m_hotspot->IsFixed()) {
    if (m_timing) StopTimer();
  } else if (!m_timing) {
    StartTimer();
  }
  m_elapsed = 0;
}

void HUnFreeUnVisibleMouseState::OnTick(int32_t ticks) { CountTowardsHiding(ticks); }

// ---------------------------------------------------------------- hotspot

HMenuHotspot::HMenuHotspot(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HGraphGroup(parent, id, x, y, width, height) {
  if (const char* path = StatusFilePath()) {
    HFile status;
    char bytes[2] = {0, 0};
    // A missing file or one shorter than two bytes leaves the menu unpinned, as does a first byte
    // other than '1'.
    if (status.Open(path, HFile::MODE_READ) && status.Read(bytes, 2) == 2) m_fixed = bytes[0] == '1' ? 1 : 0;
  }
  if (id != 0) AskMenuManager(HOTSPOT_MAIL_REGISTER, id);
  m_enabled = AskMenuManager(HOTSPOT_MAIL_AUTO_HIDE) != 0 ? 1 : 0;
  // Only the mouse manager's word counts: its owner changes and the pointer
  // mails it passes on.
  SubscribeMail(RES_MAIL_OWNER, MOUSE_MANAGER_ID);
  SubscribeMail(INPUT_MAIL_POINTER_DELIVERED, MOUSE_MANAGER_ID);
  m_normal = std::make_unique<HMouseState>(this);
  m_captured = std::make_unique<HUnFreeUnVisibleMouseState>(this);
  m_current = m_normal.get();
}

HMenuHotspot::~HMenuHotspot() { AskMenuManager(HOTSPOT_MAIL_REGISTER, 0); }

void HMenuHotspot::SetMouseState(HMouseState* state) {
  // Setting the current state again changes nothing, so repeated owner mails do not restart a
  // running count.
  if (!state || state == m_current) return;
  m_current->Leave();
  m_current = state;
  m_current->Enter();
}

bool HMenuHotspot::AreaContains(int32_t x, int32_t y, bool atHome) {
  if (GetRect().ContainsPoint(x, y)) return true;
  auto* menu = dynamic_cast<HCascadingMenu*>(reinterpret_cast<HObject*>(AskMenuManager(MENU_RES_ACTIVE_MENU)));
  if (!menu) return false;
  // The menu with its open sub-menus and lists.
  HRegion area;
  // The whole region is shifted by the menu's distance from home: with the menu's left edge at 400
  // and home at 10, everything moves by -390, so open sub-menus keep their place beside it.
  menu->GetOccupiedRegion(area);
  if (atHome) {
    // Pointer moves are judged against the menu where it belongs, even
    // while it has been dragged away.
    area.Offset(Layout("MUF_MENU_POSI_X") - menu->GetRect().left, Layout("MUF_MENU_POSI_Y") - menu->GetRect().top);
  }
  return area.ContainsPoint(x, y);
}

void HMenuHotspot::TogglePin() {
  // The flag changes before the file is written, so a failed write still pins or unpins for this
  // run. Commit comes only after both bytes are written.
  m_fixed = m_fixed ? 0 : 1;
  if (const char* path = StatusFilePath()) {
    const char bytes[2] = {m_fixed ? '1' : '0', 0};
    HSafeFile status;
    if (status.Open(path) && status.WriteAll(bytes, 2)) status.Commit();
  }
  m_current->OnFixedChanged(m_fixed != 0);
}

void HMenuHotspot::OnMail(HMessage& record) {
  switch (record.mailId) {
    case RES_MAIL_OWNER: {
      const auto* owner = dynamic_cast<const MouseResUserInfo*>(reinterpret_cast<const ResUserInfo*>(record.data));
      if (!record.data || !owner) return;
      // The captured state is chosen only when the owner neither leaves dispatch to the screen nor
      // shows the cursor.
      SetMouseState(owner->screenDispatch || owner->cursorVisible ? m_normal.get() : m_captured.get());
      return;
    }
    case INPUT_MAIL_POINTER_DELIVERED:
      if (const auto* pointer = reinterpret_cast<const HMessage*>(record.data))
        if (pointer->mailId == INPUT_MAIL_MOVE) m_current->OnPointerMove(PointerX(*pointer), PointerY(*pointer));
      return;
    case HOTSPOT_MAIL_RESET_ELAPSED: m_current->ResetElapsed(); return;
    case HOTSPOT_MAIL_SUSPEND: m_current->SetSuspended(record.data != 0); return;
    case HOTSPOT_MAIL_DISABLE:
      // Only the enabling mail brings the automatic hiding back.
      if (record.data != 0) m_enabled = 0;
      return;
    case MENU_MAIL_PIN_PRESSED: TogglePin(); return;
    case MENU_MAIL_PIN_STATE:
      // Disabled hiding outranks the pin: a pinned menu still answers MENU_PIN_DISABLED while
      // m_enabled is 0.
      record.result = !m_enabled ? MENU_PIN_DISABLED : m_fixed ? MENU_PINNED : MENU_UNPINNED;
      return;
    case HOTSPOT_MAIL_ENABLE:
      m_enabled = record.data != 0 ? 1 : 0;
      m_current->OnEnabledChanged(m_enabled != 0);
      return;
    case MENU_MAIL_PIN_CHANGEABLE: record.result = m_enabled; return;
    default: HGraphGroup::OnMail(record); return;
  }
}
