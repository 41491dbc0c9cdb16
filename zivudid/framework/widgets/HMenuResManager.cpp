#include "zivudid/framework/widgets/HMenuResManager.h"

#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/widgets/HMenu.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"

namespace {

// The function item of the show-menu control.
constexpr int32_t kShowMenuFunction = 0x8009;

}  // namespace

void HSysMenuOnOffStrategy::Show(HCascadingMenu* menu, bool) {
  if (menu) menu->Show();
}

void HSysMenuOnOffStrategy::Hide(HCascadingMenu* menu) {
  if (menu) menu->Hide();
}

HMenuResManager::HMenuResManager(HObject* layer) : HResManager(layer, kId), m_strategy(new HSysMenuOnOffStrategy) {}

HMenuResManager::~HMenuResManager() {
  if (m_menu) m_strategy->Hide(m_menu);
  DropMenu();
  delete m_spec;
  delete m_strategy;
}

const MenuResUserInfo* HMenuResManager::Owner() const { return dynamic_cast<const MenuResUserInfo*>(GetHolder()); }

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
  if (!owner) {
    if (m_menu) m_strategy->Hide(m_menu);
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

void HMenuResManager::DropMenu() {
  if (!m_menu) return;
  m_strategy->OnMenuDropped(m_menu);
  HCascadingMenu* menu = m_menu;
  m_menu = nullptr;
  delete menu;
  m_laidOut = 0;
}

void HMenuResManager::Rebuild(const HAbstractMenuElemSpec* spec) {
  DropMenu();
  delete m_spec;
  m_spec = nullptr;
  const MenuResUserInfo* owner = Owner();
  m_builtApplicant = owner ? owner->applicant : nullptr;
  m_builtTag = owner ? owner->tag : 0;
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
  if (m_shown) {
    LayOutOnce();
    m_strategy->Show(m_menu, true);
    m_menu->SetCurrentItem(m_menu->FirstDefaultItem());
  } else {
    m_menu->Hide();
  }
  HMenuElement* first = m_menu->GetFirstVisibleItem();
  PublishMail(63, static_cast<uint16_t>(m_menu->GetVisibleItemCount()), first ? first->GetFunctionId() : kNoFunction);
}

void HMenuResManager::LayOutOnce() {
  if (!m_menu || m_laidOut) return;
  m_menu->Reposition();
  m_laidOut = 1;
  PublishMail(39, 65, m_menu->GetY() + m_menu->GetHeight() - 1);
}

void HMenuResManager::ShowMenu() {
  LayOutOnce();
  if (m_menu) m_strategy->Show(m_menu, m_shown != 0);
  m_shown = 1;
  static const int32_t kFunction = kShowMenuFunction;
  SendMail(9, 0x4024, 1, reinterpret_cast<intptr_t>(&kFunction));
  PublishMail(21, 0, 1);
  SendMail(2, 0x4010, 0, 0);
  if (m_menu && !m_menu->GetCurrentItem()) m_menu->SetCurrentItem(m_menu->FirstDefaultItem());
}

void HMenuResManager::HideMenu() {
  SendMail(2, 0x4011, 0, 0);
  if (m_menu) m_strategy->Hide(m_menu);
  m_shown = 0;
  static const int32_t kFunction = kShowMenuFunction;
  SendMail(9, 0x4024, 0x101, reinterpret_cast<intptr_t>(&kFunction));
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
      if (auto* s = reinterpret_cast<HSysMenuOnOffStrategy*>(record.data)) {
        delete m_strategy;
        m_strategy = s;
      }
      return;
    case MENU_RES_FIRST_INDEX: record.result = m_menu ? m_menu->GetFirst() : 0; return;
    case MENU_RES_LAST_INDEX: record.result = m_menu ? m_menu->LastIndexOnPage() : 0; return;
    case MENU_RES_ACTIVE_MENU: record.result = reinterpret_cast<intptr_t>(static_cast<HObject*>(m_menu)); return;
    default: HResManager::OnMail(record); return;
  }
}
