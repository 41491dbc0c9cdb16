/*
 * Runs the modal editor that assigns functions to the image menu and soft keys for each imaging
 * context. A panel's request for an item set goes up through its context page, which stamps it
 * with the page's context, probe type and state, and on to the dialog, which checks the stamp and
 * answers with a pointer into its own entries. The pages push selector changes to the dialog as
 * set mails, so page and dialog must agree before a panel loads. For each context in use the
 * dialog keeps a working copy fetched from the layout store and an available list built from the
 * function library, with the placed functions struck out. OK sends the working copies back to the
 * store.
 */
#include "zivudid/application/preset/keypresets/HSoftKeyPlusMenuPresetDlg.h"

#include <algorithm>

#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/application/preset/keypresets/HImgKPMPresetPanel.h"
#include "zivudid/application/preset/keypresets/HInstallPresetServer.h"
#include "zivudid/framework/arch/HBoxMails.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

// Values of a mail's param. kGet and kSet match the 9 and 4 that AskDialog and TellDialog send, so
// the two sides must change together.
constexpr uint16_t kGet = 9, kSet = 4, kQueryInstalled = 24;
constexpr int32_t kCineContext = 8, kPhysioContext = 34;
// Enough for every probe type and state a context can hold, so that adding
// one never moves the others.
constexpr size_t kItemSetRoom = 16;
constexpr const char* kSameForAll = "Use same softkey and menu for all scan mode#01";

// Packs both numbers into one request value: probe type in bits 16 to 27, state in bits 0 to 11.
// Probe type 2 with state 1 gives 0x00020001. Higher bits are cut off, so AnswerItemSetRequest
// masks its unpacked values the same way before comparing.
uint32_t KeyOf(int32_t probeType, int32_t state) {
  return (static_cast<uint32_t>(probeType & 0xFFF) << 16) | static_cast<uint32_t>(state & 0xFFF);
}

HLabel* MakeLabel(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, const char* text) {
  HLabel* label = GetDialogFactory(0)->CreateLabel(parent, id, x, y, w, h);
  label->SetText(Translate(text));
  label->Show();
  return label;
}

void MakeLine(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t w) {
  GetDialogFactory(0)->CreateSplitHLine(parent, id, x, y, w, 1)->Show();
}

// Each removes the first equal element of 'first' once for each value of 'second'.
template <typename T, typename Same>
int32_t RemoveMatching(std::vector<T>& first, const std::vector<T>& second, Same same) {
  if (first.empty() || second.empty()) return 0;
  int32_t removed = 0;
  for (const T& v : second) {
    auto it = std::find_if(first.begin(), first.end(), [&](const T& f) { return same(f, v); });
    // A value with no partner is skipped and not counted. Taking {4, 9} from {4, 7, 4} leaves {7,
    // 4} and returns 1: the second 4 stays because 'second' holds only one.
    if (it == first.end()) continue;
    first.erase(it);
    ++removed;
  }
  return removed;
}

bool Installed(int32_t mail) {
  // A free function has no object of its own to send from, so a temporary one asks the server.
  HObject asker;
  return asker.SendMail(INSTALL_PRESET_SERVER_ID, mail, kQueryInstalled, 0) != 0;
}

}  // namespace

HItemSet& ItemSetOf(HContextItemsInfo& entry, int32_t probeType, int32_t state) {
  if (HItemSet* set = entry.GetItemSet(probeType, state)) return *set;
  // Growing the vector here moves the sets already in it, which is why BuildAvailableItems and
  // SelectContext reserve the room before any pointer to a set is given out. Those pointers stay
  // good while the number of sets remains within the reserved capacity.
  if (entry.itemSets.capacity() < kItemSetRoom) entry.itemSets.reserve(kItemSetRoom);
  entry.itemSets.push_back(HItemSet{probeType, state, {}, {}, {}});
  return entry.itemSets.back();
}

// --------------------------------------------------------- Active / Freeze

void HGeneralKPMCfgPage::CreateContent() {
  const int32_t id = GetObjectId();
  // The same class serves the image and physio pages, and its object id alone selects the size and
  // focus index of the panel.
  const bool physio = id == HPhysioParaKPMCfgPage::kActive || id == HPhysioParaKPMCfgPage::kFreeze;
  const int32_t x = physio ? 20 : 10, y = physio ? 20 : 10, w = physio ? 904 : 934, h = physio ? 441 : 470;
  // The panel takes the id after its page's, so state page ids must be at least two apart: 32778
  // puts its panel at 32779, and the next page is 32780.
  m_panel = new HImgKPMPresetPanel(this, id + 1, x, y, w, h);
  m_panel->SetFocusIndex(physio ? (id == HPhysioParaKPMCfgPage::kActive ? 13 : 14) : (id == 32778 ? 6 : 7));
  m_panel->Show();
}

void HGeneralKPMCfgPage::OnChildMail(HChildMessage& m) {
  if (m.mailId == MAIL_KPM_RELOAD) {
    // A page that is not active ignores the reload.
    if (IsActive() && m_panel) m_panel->Reload(true);
    return;
  }
  HAbstractPage::OnChildMail(m);
}

// ----------------------------------------------------------- page base

void HKPMCfgPageBase::OnChildNotify(HChildMessage& m) {
  if (m.mailId == MAIL_KPM_AVAILABLE_SET || m.mailId == MAIL_KPM_EDITED_SET) {
    // The tabs are read at the moment of the request, so a tab change is noticed here. The dialog
    // must hear of the new state before the request goes on, because AnswerItemSetRequest refuses
    // a key whose state differs from its own. After a move from Active to Freeze, for instance,
    // the dialog is first told state 2 and then gets a key with state 2.
    const int32_t state = TabState();
    if (state != m_state) {
      m_state = state;
      TellDialog(MAIL_KPM_STATE, state);
    }
    // The panel's own param and data are overwritten: the page, not the panel, decides which
    // context and set are meant.
    m.param = static_cast<uint16_t>(m_context);
    m.data = static_cast<intptr_t>(KeyOf(m_probeType, m_state));
    HAbstractPage::OnChildNotify(m);
    return;
  }
  if (m.mailId == MAIL_KPM_CAPTION) {
    // The text travels back as a pointer in the integer result; zero means there is no caption.
    m.result = reinterpret_cast<intptr_t>(Caption(m.data));
    return;
  }
  HAbstractPage::OnChildNotify(m);
}

void HKPMCfgPageBase::ReloadShownPanel() {
  if (!IsActive()) return;
  if (HImgKPMPresetPanel* panel = ShownPanel()) panel->Reload(true);
}

HPageCtrl* HKPMCfgPageBase::MakeStatePages(int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, int32_t activeId,
                                           int32_t freezeId) {
  HPageCtrl* tabs = GetDialogFactory(0)->CreatePageCtrl(this, id, x, y, w, h);
  tabs->Show();
  // The order matters: ApplyStateTabs takes entry 0 as Active and entry 1 as Freeze.
  tabs->AddPage(Translate("Active"), new HGeneralKPMCfgPage(activeId));
  tabs->AddPage(Translate("Freeze#02"), new HGeneralKPMCfgPage(freezeId));
  return tabs;
}

int32_t HKPMCfgPageBase::StateOfTabs(const HPageCtrl* tabs, int32_t activeId, int32_t freezeId) {
  const HAbstractPage* page = tabs ? tabs->GetCurrentPage() : nullptr;
  const int32_t id = page ? page->GetObjectId() : 0;
  return id == activeId ? kKeyPresetLive : id == freezeId ? kKeyPresetFrozen : 0;
}

HImgKPMPresetPanel* HKPMCfgPageBase::PanelOfTabs(const HPageCtrl* tabs) {
  auto* page = tabs ? dynamic_cast<HGeneralKPMCfgPage*>(tabs->GetCurrentPage()) : nullptr;
  // A panel on an inactive page counts as not shown, so callers that reload it simply do nothing.
  return page && page->IsActive() ? page->Panel() : nullptr;
}

// ---------------------------------------------------------- Image Params

HImgParaKPMCfgPage::HImgParaKPMCfgPage(const HKeyPresetHardware& hardware, HKPMPresetForm* form)
    : HKPMCfgPageBase(kPageId), m_hardware(hardware), m_modes(hardware) {
  m_form = form;
}

bool HImgParaKPMCfgPage::NeedsDeferredTabUpdate(int32_t c, bool volume) {
  // Context 35 is in the list only with volume hardware; the others count on any hardware.
  // CreateContent uses the answer to decide whether the tabs are set a second time by an
  // asynchronous mail.
  return c == 5 || c == 7 || (c >= 9 && c <= 14) || c == 26 || c == 27 || c == 28 || c == 30 || c == 31 || c == 33 ||
         c == 36 || (c == 35 && volume);
}

int32_t HImgParaKPMCfgPage::TabState() const { return m_tabs ? StateOfTabs(m_tabs, kActive, kFreeze) : m_state; }

const char* HImgParaKPMCfgPage::Caption(intptr_t which) const {
  if (!m_modeCombo || (which != 0 && which != 1)) return nullptr;
  // Part 0 has a fixed text for contexts 9 to 14. For other contexts, and for part 1 in any
  // context, the caption is the text selected in the image mode box, or null when nothing is
  // selected.
  if (which == 0 && m_context >= 9 && m_context <= 11) return "Volumo";
  if (which == 0 && m_context >= 12 && m_context <= 14) return "Lorvex";
  const int16_t sel = m_modeCombo->GetCurSel();
  return sel >= 0 ? m_modeCombo->GetItemText(sel) : nullptr;
}

HComboBox* HImgParaKPMCfgPage::Combo(int32_t id) const {
  return id == kProbeType ? m_probeCombo : id == kImageMode ? m_modeCombo : id == kSubMode ? m_subCombo : nullptr;
}

void HImgParaKPMCfgPage::SyncWithDialog() {
  // The first time, the page adopts the dialog's situation; on later visits the direction turns
  // round and the page restores its own choices in the dialog, which another page may have
  // changed. Contexts 8 and 34 belong to the other pages, so a dialog started on 8 gives this page
  // context 0.
  if (m_first) {
    const auto context = static_cast<int32_t>(AskDialog(MAIL_KPM_CONTEXT));
    m_context = context == kCineContext || context == kPhysioContext ? 0 : context;
    m_probeType = static_cast<int32_t>(AskDialog(MAIL_KPM_PROBE_TYPE));
    m_state = static_cast<int32_t>(AskDialog(MAIL_KPM_STATE));
    return;
  }
  TellDialog(MAIL_KPM_CONTEXT, m_context);
  TellDialog(MAIL_KPM_PROBE_TYPE, m_probeType);
  TellDialog(MAIL_KPM_STATE, m_state);
}

void HKPMPresetForm::BuildImageParamsPage(HImgParaKPMCfgPage* p) {
  HCtrlAbstractFactory* f = factory;
  using P = HImgParaKPMCfgPage;
  MakeLabel(p, P::kProbeTypeLabel, 20, 20, 100, 23, "Probe Type");
  p->m_probeCombo = f->CreateComboBox(p, P::kProbeType, 120, 20, 150, 23);
  p->m_probeCombo->SetFocusIndex(2);
  p->m_probeCombo->Show();
  MakeLabel(p, P::kImageModeLabel, 310, 20, 101, 23, "Image Mode");
  p->m_modeCombo = f->CreateComboBox(p, P::kImageMode, 410, 20, 150, 23);
  p->m_modeCombo->SetDropDownMaxRows(15);
  p->m_modeCombo->SetFocusIndex(3);
  p->m_modeCombo->Show();
  p->m_subLabel = MakeLabel(p, P::kSubModeLabel, 600, 20, 91, 23, "Sub Mode");
  p->m_subCombo = f->CreateComboBox(p, P::kSubMode, 690, 20, 150, 23);
  p->m_subCombo->SetDropDownMaxRows(15);
  p->m_subCombo->SetFocusIndex(4);
  p->m_subCombo->Show();
  MakeLine(p, P::kLine, 10, 50, 964);
  p->m_tabs = p->MakeStatePages(P::kStates, 10, 60, 964, 521, P::kActive, P::kFreeze);
  p->m_tabs->SetFocusIndex(5);
}

void HImgParaKPMCfgPage::CreateContent() {
  SyncWithDialog();
  m_form->BuildImageParamsPage(this);
  // On the first pass SyncWithDialog only reads, so the dialog may still be on the cine or physio
  // context. The boxes then stay unfilled and no panel is loaded, which leaves that context
  // untouched. On later passes the dialog has already been given this page's context.
  const auto context = static_cast<int32_t>(AskDialog(MAIL_KPM_CONTEXT));
  if (context != kCineContext && context != kPhysioContext) {
    InitSelectors();
    // The mail comes back to the dialog's OnChildMail, which calls ApplyStateTabs once more if
    // this page is still the current one.
    if (NeedsDeferredTabUpdate(m_context, m_hardware.volume)) NotifyParentAsync(MAIL_KPM_RELOAD, 0, kPageId);
  }
  m_first = false;
}

void HImgParaKPMCfgPage::ReleaseContent() {
  // Only the control pointers are dropped. The context, probe type and state stay, and
  // SyncWithDialog and InitSelectors restore them when the content is built again.
  m_tabs = nullptr;
  m_probeCombo = m_modeCombo = m_subCombo = nullptr;
  m_subLabel = nullptr;
}

void HImgParaKPMCfgPage::InitSelectors() {
  // The order is needed: the mode list is filtered by probe type and may change the context, the
  // tabs depend on the final context and may change the state, and only then is it known whether
  // Freeze should be shown. The panel loads last, when all three values are settled.
  FillProbeTypeCombo();
  FillImageModeCombo();
  ApplyStateTabs();
  if (m_state == kKeyPresetFrozen && m_tabs) m_tabs->SetCurrentPageById(kFreeze);
  ReloadShownPanel();
}

void HImgParaKPMCfgPage::FillProbeTypeCombo() {
  if (!m_probeCombo) return;
  m_probeCombo->DeleteAllItems();
  const struct {
    const char* text;
    int32_t type;
  } kTypes[] = {{"Linear", kProbeTypeLinear}, {"Convex", kProbeTypeConvex}, {"Phase", kProbeTypePhased}};
  for (const auto& t : kTypes) {
    // The probe type is stored as the item's data, so SelectedData gives the type itself and does
    // not depend on row order or translation.
    const int16_t at = m_probeCombo->InsertItem(Translate(t.text), -1, t.type, nullptr, 0);
    if (t.type == m_probeType) m_probeCombo->SetCurSel(at);
  }
}

int32_t HImgParaKPMCfgPage::SelectedData(HComboBox* combo) const {
  const int16_t sel = combo ? combo->GetCurSel() : -1;
  // The value -1 stands for a missing box as well as for no selection.
  return sel >= 0 ? combo->GetItemData(sel) : -1;
}

void HImgParaKPMCfgPage::FillImageModeCombo() {
  if (!m_modeCombo) return;
  // A mode is left out when its mask shares no bit with the probe type: a mask of 3 admits types 1
  // and 2 but not 4. A mode id absent from the table is left out too.
  const auto excluded = [&](int32_t modeId) {
    for (const HKeyPresetModeTable::ImageMode_Item& m : m_modes.ImageModes())
      if (m.modeId == modeId) return (m.probeTypeMask & m_probeType) == 0;
    return true;
  };
  // The selection has to be read before the list is emptied. A newly built box has none, so the
  // context taken from the dialog survives the first fill; later, a chosen mode that the new probe
  // type rules out sends the context back to 0.
  const int32_t chosen = SelectedData(m_modeCombo);
  if (chosen >= 0 && excluded(chosen)) SetContext(0);
  m_modeCombo->DeleteAllItems();
  for (int32_t modeId : m_modes.AvailableImageModes())
    if (!excluded(modeId)) m_modeCombo->InsertItem(Translate(m_modes.GetImageModeName(modeId)), -1, modeId, nullptr, 0);
  SyncSelectors();
}

void HImgParaKPMCfgPage::SyncSelectors() {
  int32_t modeId = -1, subModeId = -1;
  // The boxes follow m_context, not the other way round: the context is turned back into a mode
  // and sub mode, and the matching rows are selected.
  m_modes.FindSubModeByContext(m_context, modeId, subModeId);
  for (int16_t i = 0; m_modeCombo && i < m_modeCombo->GetCount(); ++i)
    if (m_modeCombo->GetItemData(i) == modeId) m_modeCombo->SetCurSel(i);
  if (!m_subCombo) return;
  FillSubModeCombo(modeId);
  // FillSubModeCombo may have moved the context to a fallback, so the ids found above can be out
  // of date and are looked up again.
  m_modes.FindSubModeByContext(m_context, modeId, subModeId);
  // A mode without sub modes yields -1, and the sub mode box and its label are hidden together.
  const bool shown = subModeId != -1;
  for (HWidget* w : {static_cast<HWidget*>(m_subLabel), static_cast<HWidget*>(m_subCombo)}) {
    if (!w) continue;
    if (shown) {
      w->SetVisibleFlag(true);
      w->Show();
    } else {
      w->Hide();
      w->SetVisibleFlag(false);
    }
  }
  for (int16_t i = 0; shown && i < m_subCombo->GetCount(); ++i)
    if (m_subCombo->GetItemData(i) == subModeId) m_subCombo->SetCurSel(i);
}

void HImgParaKPMCfgPage::FillSubModeCombo(int32_t modeId) {
  // Read before the box is emptied below, as it decides whether the context must move.
  const int32_t remembered = SelectedData(m_subCombo);
  const HKeyPresetModeTable::ImageMode_Item* mode = nullptr;
  for (const HKeyPresetModeTable::ImageMode_Item& m : m_modes.ImageModes())
    if (m.modeId == modeId) mode = &m;
  std::vector<int32_t> kept;
  int32_t fallback = -1;
  bool rememberedExcluded = false;
  const std::vector<int32_t> collected = m_modes.CollectSubModes(modeId);
  for (int32_t sub : collected) {
    const HKeyPresetModeTable::SubMode_Item* item = nullptr;
    // The mode's own list: a copy made for the loop would leave the item dangling.
    if (mode)
      for (const HKeyPresetModeTable::SubMode_Item& s : mode->subModes)
        if (s.subModeId == sub) item = &s;
    const bool excluded = !item || (item->probeTypeMask & m_probeType) == 0;
    // The fallback is the context of the first sub mode the probe type allows. With sub modes 1, 2
    // and 3, where 1 was selected and is now ruled out, the context moves to that of 2 and the box
    // lists 2 and 3.
    if (!excluded && fallback == -1) fallback = m_modes.FindContextBySubMode(modeId, sub);
    if (excluded && sub == remembered) rememberedExcluded = true;
    if (!excluded) kept.push_back(sub);
  }
  // The context changes only if the remembered sub mode belongs to this mode and was ruled out;
  // otherwise the caller's context stands.
  if (rememberedExcluded) SetContext(fallback);
  m_subCombo->DeleteAllItems();
  for (int32_t sub : kept) m_subCombo->InsertItem(Translate(m_modes.GetSubModeName(modeId, sub)), -1, sub, nullptr, 0);
}

void HImgParaKPMCfgPage::SetContext(int32_t context) {
  m_context = context;
  TellDialog(MAIL_KPM_CONTEXT, context);
}

void HImgParaKPMCfgPage::ApplyStateTabs() {
  if (!m_tabs) return;
  // The mask tells which states the context offers. With a single state, that state is forced on
  // page and dialog and the other tab is hidden; with both, the tabs are shown and the current
  // state is kept. Any other mask changes nothing.
  const int32_t mask = GetStateMask(m_context, m_hardware.volume);
  HPageAndTab* active = m_tabs->GetEntry(0);
  HPageAndTab* freeze = m_tabs->GetEntry(1);
  const auto showTab = [](HPageAndTab* e, bool on) {
    HPageTab* tab = e->GetTab();
    if (on && !tab->IsShown()) {
      tab->SetVisibleFlag(true);
      tab->Show();
    } else if (!on && tab->IsShown()) {
      tab->Hide();
      tab->SetVisibleFlag(false);
    }
  };
  const auto take = [&](int32_t state) {
    // The dialog hears of the state only when it really changes.
    if (m_state != state) {
      m_state = state;
      TellDialog(MAIL_KPM_STATE, state);
    }
  };
  if (mask == kKeyPresetLive) {
    take(kKeyPresetLive);
    // The current page is moved away before its tab is hidden, so the page control is not left on
    // a page whose tab has gone.
    if (m_tabs->GetCurrentPage() == freeze->GetPage()) m_tabs->SetCurrentPageById(kActive);
    showTab(active, true);
    showTab(freeze, false);
  } else if (mask == kKeyPresetFrozen) {
    take(kKeyPresetFrozen);
    if (m_tabs->GetCurrentPage() == active->GetPage()) m_tabs->SetCurrentPageById(kFreeze);
    showTab(freeze, true);
    showTab(active, false);
  } else if (mask == (kKeyPresetLive | kKeyPresetFrozen)) {
    showTab(active, true);
    showTab(freeze, true);
  }
}

void HImgParaKPMCfgPage::OnImageModeChosen() {
  const int32_t modeId = SelectedData(m_modeCombo);
  const std::vector<int32_t> subs = m_modes.CollectSubModes(modeId);
  // A mode opens on its first sub mode, or is looked up with -1 when it has none. A negative
  // result means no context fits the pair, and the page stays as it was.
  const int32_t context = m_modes.FindContextBySubMode(modeId, subs.empty() ? -1 : subs.front());
  if (context == m_context || context < 0) return;
  // Set before SyncSelectors, which derives both boxes from m_context.
  m_context = context;
  SyncSelectors();
  TellDialog(MAIL_KPM_CONTEXT, context);
  ApplyStateTabs();
  ReloadShownPanel();
}

void HImgParaKPMCfgPage::OnProbeTypeChosen() {
  const int32_t type = SelectedData(m_probeCombo);
  if (type == m_probeType || type < 0) return;
  // The new type must be in place before the mode list is refilled, since that list and the sub
  // mode list are filtered by it. Refilling may also change the context, so the tabs and the panel
  // follow.
  m_probeType = type;
  TellDialog(MAIL_KPM_PROBE_TYPE, type);
  FillImageModeCombo();
  ApplyStateTabs();
  ReloadShownPanel();
}

void HImgParaKPMCfgPage::OnSubModeChosen() {
  // The sub mode id is looked up together with the selected mode, as the pair determines the
  // context. Choosing the same context again, or a pair without one, does nothing.
  const int32_t context = m_modes.FindContextBySubMode(SelectedData(m_modeCombo), SelectedData(m_subCombo));
  if (context == m_context || context < 0) return;
  SetContext(context);
  ApplyStateTabs();
  ReloadShownPanel();
}

void HImgParaKPMCfgPage::OnChildMail(HChildMessage& m) {
  if (m.mailId == COMBO_MAIL_CHOSEN) {
    switch (m.senderId) {
      case kImageMode: OnImageModeChosen(); return;
      case kProbeType: OnProbeTypeChosen(); return;
      case kSubMode: OnSubModeChosen(); return;
      default: break;
    }
  }
  HAbstractPage::OnChildMail(m);
}

// ----------------------------------------------------------- Cine Params

HCinePlayBackKPMCfgPage::HCinePlayBackKPMCfgPage(HKPMPresetForm* form) : HKPMCfgPageBase(kPageId), m_form(form) {
  // These three values are fixed, and the last two are the only probe type and state
  // AnswerItemSetRequest accepts for context 8. The page has no tabs, so its requests do not
  // change the dialog's state.
  m_context = kCineContext;
  m_probeType = kProbeTypeAny;
  m_state = kKeyPresetFrozen;
}

void HKPMPresetForm::BuildCineParamsPage(HCinePlayBackKPMCfgPage* p) {
  using P = HCinePlayBackKPMCfgPage;
  MakeLabel(p, P::kLabel, 20, 30, 431, 23, kSameForAll);
  MakeLine(p, P::kLine, 20, 80, 944);
  auto* panel = new HImgKPMPresetPanel(p, P::kPanel, 20, 107, 944, 456);
  panel->SetFocusIndex(11);
  panel->Show();
  p->m_panel = panel;
}

void HCinePlayBackKPMCfgPage::CreateContent() {
  // On the first pass the dialog's context is left alone so that the test below sees where the
  // dialog really stands. Later passes set it first, and the test then finds context 8.
  if (!m_first) TellDialog(MAIL_KPM_CONTEXT, kCineContext);
  m_form->BuildCineParamsPage(this);
  HImgKPMPresetPanel* panel = m_panel;
  // The form has already stored the panel; it is withdrawn until the context is confirmed, and
  // ShownPanel returns null in the meantime.
  m_panel = nullptr;
  if (AskDialog(MAIL_KPM_CONTEXT) == kCineContext) {
    m_panel = panel;
    if (IsActive()) m_panel->Reload(true);
  } else {
    TellDialog(MAIL_KPM_CONTEXT, kCineContext);
  }
  m_first = false;
}

// --------------------------------------------------------- Physio Params

HPhysioParaKPMCfgPage::HPhysioParaKPMCfgPage(HKPMPresetForm* form) : HKPMCfgPageBase(kPageId), m_form(form) {
  m_context = kPhysioContext;
  m_probeType = kProbeTypeAny;
}

int32_t HPhysioParaKPMCfgPage::TabState() const { return m_tabs ? StateOfTabs(m_tabs, kActive, kFreeze) : m_state; }

void HPhysioParaKPMCfgPage::CreateContent() {
  // If the dialog already stands on physio, its state is taken over. Otherwise the page imposes
  // its own: live on the first visit, and the state it was left in on later ones.
  if (AskDialog(MAIL_KPM_CONTEXT) == kPhysioContext) {
    m_state = static_cast<int32_t>(AskDialog(MAIL_KPM_STATE));
  } else {
    if (m_first) m_state = kKeyPresetLive;
    TellDialog(MAIL_KPM_CONTEXT, kPhysioContext);
    // The dialog needs the state as well as the context, because a physio request is accepted only
    // if its state equals the dialog's.
    TellDialog(MAIL_KPM_STATE, m_state);
  }
  m_form->BuildPhysioParamsPage(this);
  if (AskDialog(MAIL_KPM_CONTEXT) == kPhysioContext) InitTabs(m_tabs);
  m_first = false;
}

void HKPMPresetForm::BuildPhysioParamsPage(HPhysioParaKPMCfgPage* p) {
  using P = HPhysioParaKPMCfgPage;
  p->m_tabs = p->MakeStatePages(P::kStates, 20, 60, 944, 521, P::kActive, P::kFreeze);
  p->m_tabs->SetFocusIndex(12);
  MakeLine(p, P::kLine, 20, 50, 944);
  MakeLabel(p, P::kLabel, 20, 20, 431, 23, kSameForAll);
}

void HPhysioParaKPMCfgPage::InitTabs(HPageCtrl* tabs) {
  m_tabs = tabs;
  if (m_tabs && m_state == kKeyPresetFrozen) m_tabs->SetCurrentPageById(kFreeze);
  ReloadShownPanel();
}

// ---------------------------------------------------------------- dialog

HSoftKeyPlusMenuPresetDlgEx::HSoftKeyPlusMenuPresetDlgEx(const HKPMDialogStart& start)
    : HBaseDialog(nullptr, kObjectId, 0, 0, 1365, 768 - Layout("MUF_FOOTER_HEIGHT"), GetDialogFactory(0)),
      m_hardware(start.hardware) {
  CreateChildMailQueue(32);
  m_context = start.context.context;
  m_state = start.context.state;
  m_probeType = start.probeType;
  // The requested start may not be usable on this hardware, so context and state are replaced by
  // the checked pair before anything is loaded from them.
  const HKeyPresetContext usable = CheckContextAvailable(start.context, m_hardware);
  m_context = usable.context;
  m_state = usable.state;
  // The available lists must exist before SelectContext, which strikes the placed functions from
  // them. Both come before the controls are built, so that the pages and panels find their data
  // ready.
  BuildAvailableItems();
  SelectContext(m_context);
  m_form.factory = GetDialogFactory(0);
  m_form.BuildDialog(this);
  ChooseInitialPage();
}

HSoftKeyPlusMenuPresetDlgEx::~HSoftKeyPlusMenuPresetDlgEx() = default;

void HKPMPresetForm::BuildDialog(HSoftKeyPlusMenuPresetDlgEx* d) {
  HCtrlAbstractFactory* f = factory;
  using D = HSoftKeyPlusMenuPresetDlgEx;
  d->SetWidth(1024);
  d->SetHeight(768);
  d->SetTitle(Translate("Soft-key and Menu Preset"));
  const struct {
    int32_t id;
    // Focus indices are unique across the dialog and its pages: 1 is the page control, 2 to 7 the
    // image page, 8 to 10 these buttons, 11 the cine panel and 12 to 14 the physio page. A new
    // control needs a number that fits this order.
    const char* text;
    int32_t x, focus;
  } kButtons[] = {{D::kOk, "OK", 628, 9}, {D::kCancel, "Cancel", 780, 10}, {D::kLoadFactory, "Load Factory", 20, 8}};
  for (const auto& b : kButtons) {
    HButton* button = f->CreateButton(d, b.id, b.x, 700, 130, 45);
    button->SetText(Translate(b.text));
    button->SetFocusIndex(b.focus);
    button->Show();
  }
  d->m_pages = f->CreatePageCtrl(d, D::kPages, 20, 40, 984, 635);
  d->m_pages->SetFocusIndex(1);
  d->m_pages->Show();
  // The pages keep a pointer to this form and build their content through it later, so the form
  // must outlive them; it is a member of the dialog.
  d->m_image = new HImgParaKPMCfgPage(d->m_hardware, this);
  d->m_cine = new HCinePlayBackKPMCfgPage(this);
  d->m_physio = new HPhysioParaKPMCfgPage(this);
  d->m_pages->AddPage(Translate("Image Params"), d->m_image);
  d->m_pages->AddPage(Translate("Cine Params"), d->m_cine);
  d->m_pages->AddPage(Translate("Physio Params"), d->m_physio);
}

void HSoftKeyPlusMenuPresetDlgEx::ChooseInitialPage() {
  if (Installed(MAIL_INSTALL_PHYSIO)) {
    if (m_context == kCineContext) m_pages->SetCurrentPageById(HCinePlayBackKPMCfgPage::kPageId);
    else if (m_context == kPhysioContext) m_pages->SetCurrentPageById(HPhysioParaKPMCfgPage::kPageId);
    return;
  }
  m_pages->RemovePage(m_physio);
  // The pointer is cleared along with the removal so that nothing reaches the page through the
  // dialog afterwards.
  m_physio = nullptr;
  if (m_context == kCineContext) m_pages->SetCurrentPageById(HCinePlayBackKPMCfgPage::kPageId);
}

HKPMCfgPageBase* HSoftKeyPlusMenuPresetDlgEx::CurrentPage() const {
  return m_pages ? dynamic_cast<HKPMCfgPageBase*>(m_pages->GetCurrentPage()) : nullptr;
}

void HSoftKeyPlusMenuPresetDlgEx::BuildAvailableItems() {
  // Destroys the old entries, so m_currentAvailable must be set again by SelectContext before it
  // is used.
  m_available.clear();
  const HKeyPresetFunctionLibrary* library = GetKeyPresetFunctionLibrary();
  for (int32_t c = 0; c < kKeyPresetContexts; ++c) {
    auto entry = std::make_unique<HContextItemsInfo>();
    entry->context = c;
    // Reserved before the library fills the entry, so sets added later by ItemSetOf find room.
    // Without a library the entry stays in the list with no sets.
    entry->itemSets.reserve(kItemSetRoom);
    if (library) library->FillAvailableItems(*entry);
    m_available.push_back(std::move(entry));
  }
}

void HSoftKeyPlusMenuPresetDlgEx::RemoveUsedItems(const HContextItemsInfo& w) {
  auto it = std::find_if(m_available.begin(), m_available.end(), [&](const auto& a) { return a->context == w.context; });
  if (it == m_available.end()) return;
  for (const HItemSet& t : w.itemSets) {
    // If the library offers nothing for this probe type and state, an empty set is made and the
    // removals below find nothing to take.
    HItemSet& u = ItemSetOf(**it, t.probeType, t.state);
    const auto same = [](int32_t a, int32_t b) { return a == b; };
    // Each placed function takes away one copy, so one that the library lists twice and the layout
    // uses once can still be placed once more.
    RemoveMatching(u.menuIds, t.menuIds, same);
    RemoveMatching(u.softKeyIds, t.softKeyIds, same);
    RemoveMatching(u.touchItems, t.touchItems,
                   [](const HTouchSlotPreset& a, const HTouchSlotPreset& b) { return a.funcId == b.funcId; });
  }
}

void HSoftKeyPlusMenuPresetDlgEx::SelectContext(int32_t c) {
  // m_loaded names the context both current pointers belong to, so repeated requests for it cost
  // nothing.
  if (c == m_loaded) return;
  auto it = std::find_if(m_working.begin(), m_working.end(), [&](const auto& w) { return w->context == c; });
  if (it == m_working.end()) {
    auto entry = std::make_unique<HContextItemsInfo>();
    entry->context = c;
    SendMail(IMG_KPM_STORE_ID, MAIL_KPM_GET_CONTEXT, 0, reinterpret_cast<intptr_t>(entry.get()));
    // The store writes into the entry, so the context is set again; later searches of m_working
    // depend on it.
    entry->context = c;
    entry->itemSets.reserve(std::max(kItemSetRoom, entry->itemSets.size()));
    // Done only when the entry is first fetched. Repeating it on a return to the context would
    // strike out further copies of functions that occur more than once.
    RemoveUsedItems(*entry);
    m_working.push_back(std::move(entry));
    // The push may have moved the vector's storage, so the iterator is taken afresh. The entries
    // themselves sit behind unique_ptr and do not move, which keeps m_currentWorking valid as the
    // vector grows.
    it = m_working.end() - 1;
  }
  m_currentWorking = it->get();
  for (const auto& a : m_available)
    if (a->context == c) {
      m_currentAvailable = a.get();
      break;
    }
  m_loaded = c;
}

HItemSet* HSoftKeyPlusMenuPresetDlgEx::GetWorkingItemSet(int32_t probeType, int32_t state) {
  return m_currentWorking ? &ItemSetOf(*m_currentWorking, probeType, state) : nullptr;
}

intptr_t HSoftKeyPlusMenuPresetDlgEx::AnswerItemSetRequest(int32_t mail, int32_t context, uint32_t key) {
  int32_t probeType = 0, state = 0;
  SplitItemSetKey(key, probeType, state);
  probeType &= 0xFFF;
  state &= 0xFFF;
  bool valid = false;
  // Cine is checked against its fixed pair, physio by state only, and the image contexts must
  // match the dialog in all three values. A request that fails gets 0 instead of a set, so a page
  // that is out of step cannot edit the wrong context.
  if (context == kCineContext) valid = probeType == kProbeTypeAny && state == kKeyPresetFrozen;
  else if (context == kPhysioContext) valid = state == m_state;
  else valid = context == m_context && probeType == m_probeType && state == m_state;
  if (!valid) return 0;
  // Setting the context by mail only stores the number; the data is fetched here, at the first
  // accepted request. A context whose panel never asks is therefore neither loaded nor written
  // back, apart from the one loaded at the start.
  SelectContext(context);
  if (mail == MAIL_KPM_EDITED_SET) return reinterpret_cast<intptr_t>(GetWorkingItemSet(probeType, state));
  return m_currentAvailable ? reinterpret_cast<intptr_t>(&ItemSetOf(*m_currentAvailable, probeType, state)) : 0;
}

void HSoftKeyPlusMenuPresetDlgEx::OnChildNotify(HChildMessage& m) {
  const auto value = static_cast<int32_t>(m.data);
  switch (m.mailId) {
    case MAIL_KPM_AVAILABLE_SET:
    case MAIL_KPM_EDITED_SET:
      m.result = AnswerItemSetRequest(m.mailId, m.param, static_cast<uint32_t>(m.data));
      return;
    case MAIL_KPM_CONTEXT:
      if (m.param == kGet) m.result = m_context;
      else if (m.param == kSet && value != m_context) m_context = value;
      return;
    case MAIL_KPM_STATE:
      if (m.param == kGet) m.result = m_state;
      else if (m.param == kSet) m_state = value;
      return;
    case MAIL_KPM_PROBE_TYPE:
      if (m.param == kGet) m.result = m_probeType;
      else if (m.param == kSet) m_probeType = value;
      return;
    case MAIL_KPM_MODIFIED: m_modified = true; return;
    default: HBaseDialog::OnChildNotify(m); return;
  }
}

void HSoftKeyPlusMenuPresetDlgEx::OnChildMail(HChildMessage& m) {
  if (m.mailId == WN_CLICK) {
    switch (m.senderId) {
      case kOk: OnOK(); return;
      case kCancel: OnCancel(); return;
      case kLoadFactory: LoadFactory(); return;
      default: break;
    }
  }
  // This is the mail the image page sent itself through its parent. It may arrive after the user
  // has moved to another page, in which case it is dropped.
  if (m.mailId == MAIL_KPM_RELOAD && m.data == HImgParaKPMCfgPage::kPageId) {
    if (m_pages && m_pages->GetCurrentPage() == m_image) m_image->ApplyStateTabs();
    return;
  }
  HBaseDialog::OnChildMail(m);
}

void HSoftKeyPlusMenuPresetDlgEx::WriteBackContexts() {
  if (!m_modified && !m_factory) return;
  // The store gets a pointer to each entry while the dialog keeps ownership. After contexts 0, 8
  // and 34 were loaded, three mails with param 0 go out, followed by a single one with param 1 and
  // no entry.
  for (const auto& w : m_working) SendMail(IMG_KPM_STORE_ID, MAIL_KPM_SET_CONTEXT, 0, reinterpret_cast<intptr_t>(w.get()));
  if (!m_working.empty()) SendMail(IMG_KPM_STORE_ID, MAIL_KPM_SET_CONTEXT, 1, 0);
}

void HSoftKeyPlusMenuPresetDlgEx::OnOK() {
  // The contexts are sent before the base class handles OK, while the working entries still exist.
  WriteBackContexts();
  HBaseDialog::OnOK();
}

void HSoftKeyPlusMenuPresetDlgEx::OnCancel() { HBaseDialog::OnCancel(); }

void HSoftKeyPlusMenuPresetDlgEx::LoadFactory() {
  if (!ShowConfirmBoxUi(Translate("This option will cover current data,are you sure continue?"), Translate("Confirm"),
                        Translate("OK"), Translate("Cancel")))
    return;
  // A result of -1 ends the action before anything in the dialog is touched, so the current edits
  // remain.
  if (SendMail(IMG_KPM_STORE_ID, MAIL_PRESET_RESTORE_BLOCK, 0, 0) == -1) return;
  m_working.clear();
  // Both pointers refer to entries that are being destroyed, and m_loaded must be reset too:
  // otherwise SelectContext would take the context as already loaded and return with the pointers
  // still null.
  m_currentWorking = nullptr;
  m_currentAvailable = nullptr;
  m_loaded = -1;
  // The available lists are rebuilt in full because functions placed in the old layouts were
  // struck from them.
  BuildAvailableItems();
  SelectContext(m_context);
  // The panel must ask again at once, since the sets it was given belonged to the old entries.
  if (HKPMCfgPageBase* page = CurrentPage()) page->ReloadShownPanel();
  // Makes OK write back even if the user edits nothing after the restore.
  m_factory = true;
}

intptr_t RunSoftKeyPlusMenuPresetDialog(const HKPMDialogStart& start) {
  HSoftKeyPlusMenuPresetDlgEx dialog(start);
  return dialog.DoModal();
}

void RegisterMenuPresetEntry() {
  // The catalogue item is added only if its id is absent, so a second call does not add it twice.
  if (!GetFuncItemCatalog().Exists(FUNC_MENU_PRESET_PAGE)) {
    HFuncItem item;
    // Kind 6: the store takes the item's mail as it stands.
    item.Set(FUNC_MENU_PRESET_PAGE, 6, 0, IMG_KPM_STORE_ID, MAIL_KPM_EDIT, 0, 0, 0, "Menu Preset", 0, nullptr, 0);
    GetFuncItemCatalog().AddItem(item);
  }
  RegisterSetupPage({FUNC_MENU_PRESET_PAGE, HSoftKeyPlusMenuPresetDlgEx::kObjectId, "Menu Preset", nullptr});
}
