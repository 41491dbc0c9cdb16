/*
 * Decides which applicant's menu is on the screen and builds, shows, hides and deletes it. Claims
 * arrive through Apply and Release; the base class picks the holder, and FollowOwner then keeps,
 * rebuilds or drops the menu. The menu is built from a private clone of the holder's spec, while
 * the claims keep their own copies. A view port object claims the knob and passes its steps to the
 * menu, and a replaceable strategy does the showing and hiding. The shown flag outlives a single
 * menu, so a new owner's menu appears at once if the last one was showing.
 */
#include "zivudid/framework/widgets/HMenuResManager.h"

#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/widgets/HMenu.h"
#include "zivudid/framework/widgets/HMenuHotspot.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"
#include "zivudid/framework/widgets/HMenuSteering.h"

void HSysMenuOnOffStrategy::Show(HCascadingMenu* menu, bool) {
  if (menu) menu->Show();
}

void HSysMenuOnOffStrategy::Hide(HCascadingMenu* menu) {
  if (menu) menu->Hide();
}

// ------------------------------------------------------------- view port

HSysMenuViewPort::HSysMenuViewPort(HObject* manager) : HObject(manager, HObject::AutoId{}) {}

HSysMenuViewPort::~HSysMenuViewPort() { delete m_knob; }

void HSysMenuViewPort::OnBroadcast(HMessage& record) {
  if (record.mailId != INPUT_MAIL_KNOB_STEP) {
    HObject::OnBroadcast(record);
    return;
  }
  // Without a menu a step is dropped, not handed to the base class.
  if (m_menu) m_menu->OnKnobStep(record);
}

void HSysMenuViewPort::OnMail(HMessage& record) {
  if (record.mailId == RES_MAIL_LOST || record.mailId == RES_MAIL_GAINED) {
    if (m_menu) m_menu->RepaintCurrent();
    return;
  }
  HObject::OnMail(record);
}

// The knob applicant is made on the first claim and kept; ReleaseKnob gives up the claim but
// leaves the object for the next one.
void HSysMenuViewPort::ClaimKnob() {
  if (!m_knob) m_knob = new HMultiEncoderResApplicant(this, KNOB_MANAGER_ID);
  if (m_knob->Apply(0, RES_DEFAULT_PRIORITY, nullptr, nullptr) == 1 && m_menu) m_menu->RepaintCurrent();
}

void HSysMenuViewPort::ReleaseKnob() {
  if (m_knob) m_knob->Release(RES_TAG_ANY);
}

bool HSysMenuViewPort::IsKnobHeld() { return m_knob && m_knob->Query(RES_TAG_ANY) == 2; }

// --------------------------------------------------------------- manager

HMenuResManager::HMenuResManager(HObject* layer)
    : HResManager(layer, kId), m_viewPort(new HSysMenuViewPort(this)), m_strategy(new HSysMenuOnOffStrategy) {
  SubscribeMail(MENU_RES_SELECTION_CHOSEN, ANY_SENDER);
  InstallCursorStrategy(GetSmoothingCursorStrategy());
}

HMenuResManager::~HMenuResManager() {
  if (m_menu) {
    m_strategy->Hide(m_menu);
    m_viewPort->ReleaseKnob();
  }
  // DropMenu still uses the strategy, the view port and the spec, so these are deleted after it.
  DropMenu();
  delete m_viewPort;
  delete m_spec;
  delete m_strategy;
}

const MenuResUserInfo* HMenuResManager::Owner() const { return dynamic_cast<const MenuResUserInfo*>(GetHolder()); }

MenuResUserInfo* HMenuResManager::OwnerRecord() { return dynamic_cast<MenuResUserInfo*>(GetHolder()); }

intptr_t HMenuResManager::Apply(const ResUserInfo& request) {
  const intptr_t answer = HResManager::Apply(request);
  FollowOwner();
  return answer;
}

void HMenuResManager::Release(const ResUserInfo& request) {
  HResManager::Release(request);
  FollowOwner();
}

void HMenuResManager::FollowOwner() {
  const MenuResUserInfo* owner = Owner();
  // m_shown is left alone here, so the next owner's menu comes up without a new show order if this
  // one was showing.
  if (!owner) {
    if (m_menu) m_strategy->Hide(m_menu);
    m_viewPort->ReleaseKnob();
    DropMenu();
    m_builtApplicant = nullptr;
    return;
  }
  // The same applicant with the same tag (or a wildcard) keeps its menu.
  if (m_menu && owner->applicant == m_builtApplicant &&
      (owner->tag == m_builtTag || owner->tag == RES_TAG_ANY || m_builtTag == RES_TAG_ANY))
    return;
  Rebuild(owner->menuSpec);
}

void HMenuResManager::UpdateApplicantSpec(const MenuResUserInfo& request) {
  for (ResUserInfo* claim : m_claims) {
    auto* menuClaim = dynamic_cast<MenuResUserInfo*>(claim);
    if (!menuClaim || !Match(*claim, request)) continue;
    delete menuClaim->menuSpec;
    // The claim stores a clone, so the sender keeps its own spec. Rebuild is called directly below
    // because FollowOwner would keep the old menu for an unchanged applicant and tag.
    menuClaim->menuSpec = request.menuSpec ? request.menuSpec->Clone() : nullptr;
    // Only the owner's menu is on the screen; a waiting claim shows its new
    // spec when it comes to own the menu.
    if (claim == GetHolder()) Rebuild(menuClaim->menuSpec);
    return;
  }
}

void HMenuResManager::KeepSelection(int32_t groupId, int32_t selection) {
  // The built menu reads this manager's copy; the owner's copy builds the
  // menu after the next owner change.
  const MenuResUserInfo* owner = Owner();
  for (const HAbstractMenuElemSpec* copy : {static_cast<const HAbstractMenuElemSpec*>(m_spec),
                                            owner ? static_cast<const HAbstractMenuElemSpec*>(owner->menuSpec) : nullptr}) {
    const auto* spec = dynamic_cast<const HMenuElemSpec*>(copy);
    const HMenuElemSpec* found = spec ? spec->FindSpecById(groupId) : nullptr;
    if (auto* selectable = const_cast<HMenuCmdSelectableItemSpec*>(dynamic_cast<const HMenuCmdSelectableItemSpec*>(found)))
      selectable->SetSelection(selection);
  }
}

void HMenuResManager::DropMenu() {
  if (!m_menu) return;
  m_strategy->OnMenuDropped(m_menu);
  const auto* spec = dynamic_cast<const HCascadingMenuSpec*>(m_spec);
  // Must be read before the delete. The last executed function is stored under the spec's key, so
  // with key 3 and function 120 SelectStartItem can later return to 120. A menu that was not laid
  // out stores nothing.
  if (spec && spec->GetPositionKey() >= 0 && m_laidOut && m_menu->GetLastExecuted())
    m_positions[spec->GetPositionKey()] = m_menu->GetLastExecuted()->GetFunctionId();
  HCascadingMenu* menu = m_menu;
  // Both pointers to the menu are cleared first, so a knob step or mail during the delete finds no
  // menu.
  m_menu = nullptr;
  m_viewPort->SetMenu(nullptr);
  delete menu;
  m_laidOut = 0;
}

void HMenuResManager::Rebuild(const HAbstractMenuElemSpec* spec) {
  // The menu goes before the spec it was made from. The argument must therefore not be m_spec
  // itself; callers pass the claim's copy.
  DropMenu();
  delete m_spec;
  m_spec = nullptr;
  const MenuResUserInfo* owner = Owner();
  m_builtApplicant = owner ? owner->applicant : nullptr;
  m_builtTag = owner ? owner->tag : 0;
  m_autoHide = !m_disabled && owner && owner->menuFlag ? 1 : 0;
  if (MenuResUserInfo* record = OwnerRecord()) {
    // A start row requested earlier is forgotten, so a request has to reach RememberRow again
    // after a rebuild.
    record->position = kNoFunction;
    record->flagA = record->flagB = 0;
  }
  // Sent before the checks for a missing menu, so the hotspot also learns of an owner that has
  // none.
  if (m_hotspotId) SendMail(m_hotspotId, HOTSPOT_MAIL_ENABLE, 0, m_autoHide);
  auto* copy = spec ? dynamic_cast<HMenuElemSpec*>(spec->Clone()) : nullptr;
  if (!copy) return;
  m_spec = copy;
  m_menu = dynamic_cast<HCascadingMenu*>(m_spec->CreateElement());
  if (!m_menu) return;
  m_menu->SetActive(true);
  m_menu->SetParent(GetParent());
  m_menu->MoveToFront();
  m_menu->MoveTo(Layout("MUF_MENU_POSI_X"), Layout("MUF_MENU_POSI_Y"));
  m_menu->SetBorder(3, 1);
  m_viewPort->SetMenu(m_menu);
  if (m_shown) {
    LayOutOnce();
    m_menu->SetVisibleFlag(true);
    m_strategy->Show(m_menu, true);
    // A menu shown again after a time without owner had given the knob
    // back; without it the knob would not reach the new menu.
    if (!m_viewPort->IsKnobHeld()) m_viewPort->ClaimKnob();
    // A change of owner selects a row but does not move the pointer, unlike ShowMenu.
    SelectStartItem(false);
  } else if (HotspotKeepsMenu()) {
    ShowMenu();
  } else {
    // A menu waiting hidden stays off the screen when its layer is drawn
    // again (or for the first time, for one built at start-up).
    m_menu->Hide();
    m_menu->SetVisibleFlag(false);
  }
  HMenuElement* first = m_menu->GetFirstVisibleItem();
  PublishMail(63, static_cast<uint16_t>(m_menu->GetVisibleItemCount()), first ? first->GetFunctionId() : kNoFunction);
}

// A dropped menu and a changed page both clear m_laidOut; until then size and place stand. The
// last pixel row is published: y 100 and height 300 give 399.
void HMenuResManager::LayOutOnce() {
  if (!m_menu || m_laidOut) return;
  m_menu->Reposition();
  m_laidOut = 1;
  PublishMail(39, 65, m_menu->GetY() + m_menu->GetHeight() - 1);
}

void HMenuResManager::ShowMenu() {
  LayOutOnce();
  if (m_menu) {
    m_menu->SetVisibleFlag(true);
    m_strategy->Show(m_menu, m_shown != 0);
    // Claimed only on the way from hidden to shown; the flag is set below, after both uses of its
    // old value. It is set even without a menu, so a menu built later shows at once.
    if (!m_shown) m_viewPort->ClaimKnob();
  }
  m_shown = 1;
  static const int32_t kFunction = MENU_SHOW_FUNCTION;
  SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, 1, reinterpret_cast<intptr_t>(&kFunction));
  PublishMail(21, 0, 1);
  SendMail(SCREEN_OBJECT_ID, SCREEN_MAIL_CAPTURE_ON, 0, 0);
  SelectStartItem(true);
  SendTickMail();
}

// Looks on the current page first and changes pages just when the row is elsewhere. A function the
// spec does not hold gives null, and the page then stays.
HMenuElement* HMenuResManager::GoToFunction(int32_t functionId) {
  if (!m_menu) return nullptr;
  if (HMenuElement* row = m_menu->FindElementById(functionId)) return row;
  const auto* spec = dynamic_cast<const HMenuElemPackageSpec*>(m_spec);
  std::map<int32_t, int32_t> path;
  if (!spec || spec->FindFunctionPath(path, functionId) < 0) return nullptr;
  HMenuElement* row = m_menu->RestorePath(path, 0);
  if (row) {
    // Another page: the menu is laid out again.
    m_laidOut = 0;
    LayOutOnce();
  }
  return row;
}

void HMenuResManager::ParkPointerBeside(HMenuElement* row, int32_t x) {
  MoveScreenPointer(x, row ? row->GetY() + row->GetHeight() / 2 : Layout("MUF_MENU_POSI_Y"));
}

void HMenuResManager::SelectStartItem(bool movePointer) {
  MenuResUserInfo* owner = OwnerRecord();
  if (!owner || !m_menu) return;
  HMenuElement* row = nullptr;
  // The start row is searched in this order: the row the owner asked for, the current row, the one
  // last executed under this key, the first default item. The request is used up even if its row
  // is not found.
  if (owner->flagA) {
    row = GoToFunction(owner->position);
    owner->flagA = owner->flagB = 0;
  }
  if (!row) row = m_menu->GetCurrentItem();
  if (!row) {
    const auto* spec = dynamic_cast<const HCascadingMenuSpec*>(m_spec);
    const auto used = spec ? m_positions.find(spec->GetPositionKey()) : m_positions.end();
    if (used != m_positions.end()) row = GoToFunction(used->second);
    if (row) m_menu->SetCurrentItem(row);
  }
  if (!row) row = m_menu->FirstDefaultItem();
  if (movePointer) ParkPointerBeside(row, Layout("MUF_MENU_POSI_X") + m_menu->GetWidth() + 10);
  m_menu->SetCurrentItem(row);
}

void HMenuResManager::RememberRow(const MenuResUserInfo& request) {
  MenuResUserInfo* owner = OwnerRecord();
  // A waiting claim's request is ignored, as the rows on the screen belong to the owner's menu.
  if (request.position == kNoFunction || !owner || !Match(*owner, request)) return;
  if (!m_shown) {
    // Made current when the menu next shows.
    owner->position = request.position;
    owner->flagB = request.flagB;
    owner->flagA = 1;
    return;
  }
  HMenuElement* row = GoToFunction(request.position);
  if (!row) return;
  m_menu->SetCurrentItem(row);
  if (request.flagB) ParkPointerBeside(row, row->GetX() + row->GetWidth() + 10);
}

// Any answer but MENU_UNPINNED keeps the menu; without a hotspot nothing does.
bool HMenuResManager::HotspotKeepsMenu() {
  return m_hotspotId && SendMail(m_hotspotId, MENU_MAIL_PIN_STATE, 0, 0) != MENU_UNPINNED;
}

void HMenuResManager::HideMenu() {
  // Leaves everything as it is, m_shown included, while m_disabled is set or the hotspot holds the
  // menu.
  if (m_disabled || HotspotKeepsMenu()) return;
  SendMail(SCREEN_OBJECT_ID, SCREEN_MAIL_CAPTURE_OFF, 0, 0);
  if (m_menu) {
    // The menu is hidden, not deleted, so its layout still stands when ShowMenu brings it back.
    m_strategy->Hide(m_menu);
    m_menu->SetVisibleFlag(false);
    m_viewPort->ReleaseKnob();
  }
  m_shown = 0;
  static const int32_t kFunction = MENU_SHOW_FUNCTION;
  SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, 0x101, reinterpret_cast<intptr_t>(&kFunction));
  PublishMail(21, 0, 0);
}

void HMenuResManager::OnMail(HMessage& record) {
  const int32_t left = m_menu ? m_menu->GetX() : 0, top = m_menu ? m_menu->GetY() : 0;
  switch (record.mailId) {
    case MENU_RES_BOTTOM: record.result = m_menu ? top + m_menu->GetHeight() - 1 : 0; return;
    case MENU_RES_WIDTH: record.result = m_menu ? m_menu->GetWidth() : 0; return;
    case MENU_RES_LEFT: record.result = left; return;
    case MENU_RES_TOP: record.result = top; return;
    case MENU_RES_SHOW: {
      const MenuResUserInfo* owner = Owner();
      const auto* spec = owner ? dynamic_cast<const HMenuElemPackageSpec*>(owner->menuSpec) : nullptr;
      // Repeated orders do nothing, and with an owner that has no entries the order is ignored
      // both ways.
      if (!spec || spec->GetChildCount() == 0 || (record.data != 0) == (m_shown != 0)) return;
      if (record.data != 0) {
        ShowMenu();
      } else {
        HideMenu();
      }
      return;
    }
    case MENU_RES_IS_SHOWN:
      record.result = m_menu && m_menu->IsShown() && m_strategy->IsShown(m_menu) ? 1 : 0;
      return;
    case MENU_RES_STRATEGY:
      // The manager takes over the strategy and deletes the old one. Null is ignored, so
      // m_strategy can be used without a check elsewhere.
      if (auto* s = reinterpret_cast<HSysMenuOnOffStrategy*>(record.data)) {
        delete m_strategy;
        m_strategy = s;
      }
      return;
    case MENU_RES_FIRST_INDEX: record.result = m_menu ? m_menu->GetFirst() : 0; return;
    case MENU_RES_LAST_INDEX: record.result = m_menu ? m_menu->LastIndexOnPage() : 0; return;
    case MENU_RES_CLAIM_KNOB: m_viewPort->ClaimKnob(); return;
    case MENU_RES_SELECTION_CHOSEN: KeepSelection(static_cast<int32_t>(record.data), record.param); return;
    case HOTSPOT_MAIL_DISABLE:
      if ((record.data != 0) == (m_disabled != 0)) return;
      m_disabled = record.data != 0 ? 1 : 0;
      if (m_hotspotId) SendMail(m_hotspotId, HOTSPOT_MAIL_DISABLE, 0, record.data);
      if (m_menu) m_menu->UpdatePinButton();
      return;
    // m_autoHide was fixed at the last rebuild, so a later disabling is checked again here.
    case HOTSPOT_MAIL_AUTO_HIDE: record.result = !m_disabled && m_autoHide; return;
    case HOTSPOT_MAIL_REGISTER: m_hotspotId = static_cast<int32_t>(record.data); return;
    case MENU_MAIL_PIN_OWNER: record.result = m_hotspotId; return;
    case RES_MAIL_MENU_STATE:
      if (const auto* request = reinterpret_cast<const MenuResUserInfo*>(record.data)) RememberRow(*request);
      return;
    case MENU_RES_FORGET_POSITIONS: m_positions.clear(); return;
    case RES_MAIL_SHOW_MENU:
      if (const auto* request = reinterpret_cast<const MenuResUserInfo*>(record.data)) UpdateApplicantSpec(*request);
      return;
    case MENU_RES_KNOB_HELD: record.result = m_viewPort->IsKnobHeld() ? 1 : 0; return;
    // The address is that of the HObject part, so a receiver has to cast back through HObject*. No
    // menu gives 0.
    case MENU_RES_ACTIVE_MENU: record.result = reinterpret_cast<intptr_t>(static_cast<HObject*>(m_menu)); return;
    default: HResManager::OnMail(record); return;
  }
}
