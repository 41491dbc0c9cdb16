/*
 * Runs the panel that edits one item set by moving functions between a pool of available ones and
 * the set's menu or soft-key page. The panel gets pointers to the edited set and the pool from its
 * parent and changes both in place. A page asks for its ids by mail and receives the address of
 * the edited set's own vector. The menu page changes that vector and refills its list from it,
 * while the soft-key page changes its view box first and then copies the ids out. After most mails
 * the panel works out again which of its buttons may be pressed.
 */
#include "zivudid/application/preset/keypresets/HImgKPMPresetPanel.h"

#include <algorithm>
#include <string>

#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/keypresets/HSoftKeyView.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {

constexpr uint16_t kGetOp = 9;
constexpr int32_t kSingleSelection = 1;

// Menu lists and soft keys mark an empty place differently: both know 53250, but a menu also
// counts -10 as blank and a soft key counts 0.
bool IsMenuBlank(int32_t id) { return id == kBlankSoftKeyFunction || id == kNoKeyPresetFunction; }
bool IsKeyBlank(int32_t id) { return id == kBlankSoftKeyFunction || id == 0; }

// Empty for a blank id and for an id the catalog does not know, so such a row shows no text but
// still exists.
std::string FunctionName(int32_t id) {
  if (IsMenuBlank(id)) return {};
  HFuncItem item;
  GetFuncItemCatalog().Find(item, id);
  return item.id == FUNC_ITEM_NOT_FOUND ? std::string() : item.name;
}

// The focus index is set only when positive. The indices run from 1 to 16 across the panel and
// both pages, so the focus order comes from these numbers and not from the order in which the
// controls are created.
HButton* MakeButton(HCtrlAbstractFactory* f, HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t w,
                    int32_t h, int32_t focus, const char* text) {
  HButton* b = f->CreateButton(parent, id, x, y, w, h);
  if (focus > 0) b->SetFocusIndex(focus);
  b->SetText(Translate(text));
  b->Show();
  return b;
}

// Looks at direct children only, so a button placed inside a group box would not be found. The
// walk ends at the child that reports itself last and does not wait for a null sibling.
HButton* ButtonUnder(HObject* owner, int32_t id) {
  for (HObject* c = owner->GetFirstChild(); c; c = c->IsLastChild() ? nullptr : c->NextSibling())
    if (c->GetObjectId() == id)
      if (auto* b = dynamic_cast<HButton*>(c)) return b;
  return nullptr;
}

// Accepts null, so a button lookup that finds nothing needs no check at the call.
void Enable(HButton* b, bool on) {
  if (b) b->SetEnabled(on);
}

// The row selected in a list, -1 for none.
int32_t Selected(const HListView* list) { return list ? list->GetFirstSelectedIndex() : -1; }

// A row the list does not accept, such as -1 after the last item is gone, leaves the selection
// alone.
void SelectRow(HListView* list, int32_t row) {
  if (list && list->IsValidIndex(row)) list->SetCurSel(row, true);
}

}  // namespace

// Inserts one row for every id, nameless ones included, so a row number is also the index into the
// id vector. The selection, move and remove code relies on that match. The old rows are deleted
// first, so callers that want a selection set it again afterwards.
void FillFunctionList(HListView* list, const std::vector<int32_t>& ids) {
  if (!list) return;
  list->DeleteAllItems();
  for (size_t i = 0; i < ids.size(); ++i) {
    const std::string name = FunctionName(ids[i]);
    const char* cells[] = {name.c_str()};
    auto* row = new HListItem(1, cells);
    row->SetOwner(list);
    list->InsertItem(row, static_cast<int32_t>(i));
  }
  list->Refresh(-1);
}

// --------------------------------------------------------------- menu page

void HImgMenuPresetSubPage::Fetch() {
  // The reply is the address of the panel's own vector, or null when no set is being edited.
  // Whatever is written through m_ids changes the edited set at once.
  m_ids = reinterpret_cast<std::vector<int32_t>*>(NotifyParent(MAIL_KPM_PAGE_DATA, kGetOp, kPageId));
  m_captionText = reinterpret_cast<const char*>(NotifyParent(MAIL_KPM_CAPTION, kGetOp, 1));
}

// The ids are fetched before the controls are built, because the mail posted last makes the panel
// call Init(false), which fills the list without fetching again.
void HImgMenuPresetSubPage::CreateContent() {
  Fetch();
  m_layout->Build(this);
  NotifyParentAsync(MAIL_KPM_RELOAD, 0, kPageId);
}

void HImgKPMPresetLayout::BuildMenuPage(HImgMenuPresetSubPage* page) {
  HCtrlAbstractFactory* f = factory;
  page->m_caption = f->CreateLabel(page, page->kCaption, 20, 10, 151, 23);
  page->m_caption->Show();
  page->m_list = f->CreateListView(page, page->kList, 20, 35, 201, 360);
  page->m_list->SetFocusIndex(7);
  page->m_list->Show();
  page->m_up = MakeButton(f, page, page->kMoveUp, 230, 160, 113, 38, 8, "Move Up");
  page->m_down = MakeButton(f, page, page->kMoveDown, 230, 220, 113, 38, 9, "Move Down");
}

// Drops the pointers without deleting anything. The other methods test them for null, so a mail
// that comes after this finds nothing to work on.
void HImgMenuPresetSubPage::ReleaseContent() {
  m_list = nullptr;
  m_caption = nullptr;
  m_up = m_down = nullptr;
  m_captionText = nullptr;
  m_ids = nullptr;
}

void HImgMenuPresetSubPage::Init(bool refetch) {
  if (refetch) Fetch();
  if (m_list) {
    m_list->SetSelectionMode(kSingleSelection);
    const int16_t widths[] = {150};
    m_list->SetColumnWidths(1, widths);
    m_list->SetSortable(false);
  }
  // A caption text of "Abc" is shown as "--Abc--"; without a text the label keeps what it had.
  if (m_caption && m_captionText) m_caption->SetText((std::string("--") + m_captionText + "--").c_str());
  FillList();
  UpdateButtons();
}

void HImgMenuPresetSubPage::FillList() {
  if (!m_list || !m_ids) return;
  FillFunctionList(m_list, *m_ids);
  // Sent on every refill, so also when Init merely shows the ids and not just after a change.
  NotifyParentData(MAIL_KPM_MODIFIED, 0);
}

// With three rows, row 0 enables Move Down only, row 1 both buttons and row 2 Move Up only. With a
// single row, or none selected (-1), both are disabled.
void HImgMenuPresetSubPage::UpdateButtons() {
  const int32_t r = Selected(m_list);
  const auto n = m_ids ? static_cast<int32_t>(m_ids->size()) : 0;
  const bool have = m_list && m_ids;
  Enable(m_up, have && r >= 1);
  Enable(m_down, have && r >= 0 && r < n - 1);
}

void HImgMenuPresetSubPage::OnChildMail(HChildMessage& m) {
  if (m.mailId == WN_CLICK && (m.senderId == kMoveUp || m.senderId == kMoveDown)) {
    const int32_t r = Selected(m_list);
    if (!m_ids) return;
    const auto n = static_cast<int32_t>(m_ids->size());
    const int32_t to = m.senderId == kMoveUp ? r - 1 : r + 1;
    // Checks both the source and the target row, since either may lie outside the vector: Move Up
    // on row 0 gives -1, and Move Down on the last of three rows gives 3.
    if (r < 0 || r >= n || to < 0 || to >= n) return;
    std::swap((*m_ids)[static_cast<size_t>(r)], (*m_ids)[static_cast<size_t>(to)]);
    // Refilling replaces the rows, so the moved item is selected again at its new place; repeated
    // clicks then keep moving the same function.
    FillList();
    SelectRow(m_list, to);
    UpdateButtons();
    return;
  }
  // The mail still goes on to the base class after this, as the panel has its own case for these
  // list mails and updates Remove there.
  if (m.senderId == kList && (m.mailId == IV_CURRENT_ROW || m.mailId == IV_CLICK_ON_NOTHING)) UpdateButtons();
  HAbstractPage::OnChildMail(m);
}

// ------------------------------------------------------------ softkey page

void HImgKeyPresetSubPage::Fetch() {
  m_ids = reinterpret_cast<std::vector<int32_t>*>(NotifyParent(MAIL_KPM_PAGE_DATA, kGetOp, kPageId));
  m_captionText = reinterpret_cast<const char*>(NotifyParent(MAIL_KPM_CAPTION, kGetOp, 0));
}

void HImgKeyPresetSubPage::CreateContent() {
  Fetch();
  m_layout->Build(this);
  NotifyParentAsync(MAIL_KPM_RELOAD, 0, kPageId);
}

void HImgKPMPresetLayout::BuildKeyPage(HImgKeyPresetSubPage* page) {
  HCtrlAbstractFactory* f = factory;
  using P = HImgKeyPresetSubPage;
  MakeButton(f, page, P::kLeft, 359, 355, 80, 30, 13, "Left#03");
  MakeButton(f, page, P::kAddRow, 30, 355, 140, 30, 11, "Add Blank Line");
  MakeButton(f, page, P::kDown, 449, 375, 80, 30, 15, "Down");
  MakeButton(f, page, P::kRight, 539, 355, 80, 30, 16, "Right_Move");
  MakeButton(f, page, P::kUp, 449, 335, 80, 30, 14, "Up#01");
  MakeButton(f, page, P::kRemoveRow, 189, 355, 140, 30, 12, "Del Blank Line");
  // The key view is a child of the group box, while the six buttons are children of the page,
  // where ButtonUnder searches.
  HGroupBox* group = f->CreateGroupBox(page, P::kGroup, 17, 20, 640, 300);
  group->Show();
  page->m_view = new HSoftKeyViewCtrl(group, P::kView, 0, 0, 640, 300);
  page->m_view->SetFocusIndex(10);
  page->m_view->Show();
}

void HImgKeyPresetSubPage::ReleaseContent() {
  m_view = nullptr;
  m_box = nullptr;
  m_captionText = nullptr;
  m_ids = nullptr;
}

HButton* HImgKeyPresetSubPage::Button(int32_t id) const { return ButtonUnder(const_cast<HImgKeyPresetSubPage*>(this), id); }

// m_box is set here and not when the controls are built, so until Init has run with both a view
// and ids, the button updates and the panel's add and remove do nothing on this page.
void HImgKeyPresetSubPage::Init(bool refetch) {
  if (refetch) {
    Fetch();
    if (m_view) m_view->GetViewBox()->ClearAll();
  }
  if (m_view && m_ids) {
    m_box = m_view->GetViewBox();
    m_box->SetCentreText(m_captionText);
    m_box->SetFunctionIds(*m_ids);
  }
  UpdateMoveButtons();
  UpdateRowButtons();
}

// Must follow every change to the view box. The box holds its own arrangement, and the edited set
// sees a change only when the ids are copied out here.
void HImgKeyPresetSubPage::CopyBack() {
  if (m_box && m_ids) m_box->GetFunctionIds(*m_ids);
}

void HImgKeyPresetSubPage::UpdateMoveButtons() {
  if (!m_box || !m_ids) return;
  Enable(Button(kUp), m_box->CanMoveUp());
  Enable(Button(kDown), m_box->CanMoveDown());
  Enable(Button(kLeft), m_box->CanMoveLeft());
  Enable(Button(kRight), m_box->CanMoveRight());
}

void HImgKeyPresetSubPage::UpdateRowButtons() {
  if (!m_box || !m_ids) return;
  Enable(Button(kRemoveRow), m_box->FindBlankRow() != 0);
  Enable(Button(kAddRow), m_box->CanAddRow());
}

void HImgKeyPresetSubPage::OnChildMail(HChildMessage& m) {
  // Passed on after the page's own update, because the panel reacts to the same mail by deciding
  // again whether Remove is possible.
  if (m.mailId == MAIL_SOFTKEY_SELECTION) {
    UpdateMoveButtons();
    HAbstractPage::OnChildMail(m);
    return;
  }
  if (m.mailId == MAIL_SOFTKEY_DROPPED) {
    CopyBack();
    return;
  }
  if (m.mailId == WN_CLICK && m_box && m_ids) {
    switch (m.senderId) {
      // Adding or removing a row changes which row actions are possible, so the row buttons are
      // updated too; the four moves below only copy the ids back.
      case kAddRow: m_box->AddRow(); CopyBack(); UpdateRowButtons(); return;
      case kRemoveRow: m_box->RemoveBlankRow(); CopyBack(); UpdateRowButtons(); return;
      case kUp: m_box->MoveUp(); CopyBack(); return;
      case kDown: m_box->MoveDown(); CopyBack(); return;
      case kLeft: m_box->MoveLeft(); CopyBack(); return;
      case kRight: m_box->MoveRight(); CopyBack(); return;
      default: break;
    }
  }
  HAbstractPage::OnChildMail(m);
}

// ------------------------------------------------------------------ panel

HImgKPMPresetPanel::HImgKPMPresetPanel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h)
    : HPanelCtrl(parent, id, x, y, w, h) {
  // The queue, the two sets and the layout's factory are in place before the build. The pages post
  // reload mails and ask this panel for their ids when they create their content, and the answer
  // comes from m_current.
  CreateChildMailQueue(32);
  m_current = reinterpret_cast<HItemSet*>(NotifyParent(MAIL_KPM_EDITED_SET, 0, 0));
  m_pool = reinterpret_cast<HItemSet*>(NotifyParent(MAIL_KPM_AVAILABLE_SET, 0, 0));
  m_layout.factory = GetDialogFactory(0);
  m_layout.Build(this);
  InitAvailableList();
  FillAvailableList();
  UpdateButtons();
  NotifyParentAsync(MAIL_KPM_RELOAD, 0, 0);
}

void HImgKPMPresetPanel::InitAvailableList() {
  if (!m_layout.available) return;
  m_layout.available->SetSelectionMode(kSingleSelection);
  const int16_t widths[] = {120};
  m_layout.available->SetColumnWidths(1, widths);
  m_layout.available->SetSortable(false);
}

namespace {
// The table's entry for the language, else its first language's.
template <typename Builder>
Builder LanguageEntry(const Builder (&table)[HImgKPMPresetLayout::kLanguages], int32_t language) {
  // A null entry or an index outside the table falls back to entry 1, so entry 1 must be filled in
  // every builder table.
  if (language >= 0 && language < HImgKPMPresetLayout::kLanguages && table[language]) return table[language];
  return table[1];
}
}  // namespace

HImgKPMPresetLayout::HImgKPMPresetLayout() {
  for (int32_t i = 0; i < kLanguages; ++i) {
    panelBuilders[i] = &HImgKPMPresetLayout::BuildPanel;
    // The page tables get no builder for index 0; only the panel table does.
    if (i == 0) continue;
    menuBuilders[i] = &HImgKPMPresetLayout::BuildMenuPage;
    keyBuilders[i] = &HImgKPMPresetLayout::BuildKeyPage;
  }
}

void HImgKPMPresetLayout::Build(HImgKPMPresetPanel* panel) {
  // The language is read at each build, so a page built later follows the language current at that
  // moment.
  language = CurrentLanguageIndex();
  (this->*LanguageEntry(panelBuilders, language))(panel);
}
void HImgKPMPresetLayout::Build(HImgMenuPresetSubPage* page) {
  language = CurrentLanguageIndex();
  (this->*LanguageEntry(menuBuilders, language))(page);
}
void HImgKPMPresetLayout::Build(HImgKeyPresetSubPage* page) {
  language = CurrentLanguageIndex();
  (this->*LanguageEntry(keyBuilders, language))(page);
}

void HImgKPMPresetLayout::BuildPanel(HImgKPMPresetPanel* panel) {
  HCtrlAbstractFactory* f = factory;
  using P = HImgKPMPresetPanel;
  panel->SetWidth(P::kWidth);
  panel->SetHeight(P::kHeight);
  HLabel* label = f->CreateLabel(panel, P::kAvailableLabel, 0, 42, 180, 23);
  label->SetText(Translate("Available Items"));
  label->Show();
  MakeButton(f, panel, P::kAdd, 153, 110, 113, 38, 2, ">");
  MakeButton(f, panel, P::kRemove, 153, 280, 113, 38, 4, "<");
  MakeButton(f, panel, P::kRemoveAll, 153, 340, 113, 38, 5, "<<");
  pages = f->CreatePageCtrl(panel, P::kPages, 270, 0, 674, 455);
  pages->SetFocusIndex(6);
  pages->SetEnabled(true);
  pages->Show();
  // Both pages are handed this layout and build their controls through it, so it has to outlive
  // them.
  menuPage = new HImgMenuPresetSubPage(this);
  keyPage = new HImgKeyPresetSubPage(this);
  pages->AddPage(Translate("Menu"), menuPage);
  pages->AddPage(Translate("softkey"), keyPage);
  available = f->CreateListView(panel, P::kAvailable, 0, 72, 150, 383);
  available->SetFocusIndex(1);
  available->Show();
  MakeButton(f, panel, P::kAddAll, 153, 170, 113, 38, 3, ">>");
}

HButton* HImgKPMPresetPanel::Button(int32_t id) const { return ButtonUnder(const_cast<HImgKPMPresetPanel*>(this), id); }

// Answers 0 when there is no page control or no current page; the switches on this id then take
// their default branch and do nothing.
int32_t HImgKPMPresetPanel::CurrentPageId() const {
  HAbstractPage* page = m_layout.pages ? m_layout.pages->GetCurrentPage() : nullptr;
  return page ? page->GetObjectId() : 0;
}

// The pool keeps separate lists for menu and soft keys, so the same button works on a different
// vector depending on the page in front.
std::vector<int32_t>* HImgKPMPresetPanel::PoolIds() const {
  if (!m_pool) return nullptr;
  switch (CurrentPageId()) {
    case HImgMenuPresetSubPage::kPageId: return &m_pool->menuIds;
    case HImgKeyPresetSubPage::kPageId: return &m_pool->softKeyIds;
    default: return nullptr;
  }
}

// The set pointers are renewed before the page is reloaded, because a refetching page asks this
// panel for its vector and would otherwise get an address inside the previous set.
void HImgKPMPresetPanel::Reload(bool refetch) {
  if (refetch) {
    m_current = reinterpret_cast<HItemSet*>(NotifyParent(MAIL_KPM_EDITED_SET, 0, 0));
    m_pool = reinterpret_cast<HItemSet*>(NotifyParent(MAIL_KPM_AVAILABLE_SET, 0, 0));
  }
  FillAvailableList();
  ReloadCurrentPage(refetch);
  UpdateButtons();
}

void HImgKPMPresetPanel::FillAvailableList() {
  std::vector<int32_t>* ids = PoolIds();
  if (!m_layout.available || !ids) {
    // Without ids for the current page the list is emptied, so it does not go on showing functions
    // of another page.
    if (m_layout.available) m_layout.available->DeleteAllItems();
    return;
  }
  FillFunctionList(m_layout.available, *ids);
}

void HImgKPMPresetPanel::ReloadCurrentPage(bool refetch) {
  switch (CurrentPageId()) {
    case HImgMenuPresetSubPage::kPageId: m_layout.menuPage->Init(refetch); return;
    case HImgKeyPresetSubPage::kPageId: m_layout.keyPage->Init(refetch); return;
    default: return;
  }
}

bool HImgKPMPresetPanel::CanAdd() const {
  std::vector<int32_t>* ids = PoolIds();
  return m_layout.available && ids && Selected(m_layout.available) >= 0 && Selected(m_layout.available) < static_cast<int32_t>(ids->size());
}

bool HImgKPMPresetPanel::CanAddAll() const {
  std::vector<int32_t>* ids = PoolIds();
  return ids && !ids->empty();
}

// The menu page is judged by its selected row and the soft-key page by its selected key, where -1
// means none. A blank entry cannot be removed on either page.
bool HImgKPMPresetPanel::CanRemove() const {
  int32_t id = -1;
  switch (CurrentPageId()) {
    case HImgMenuPresetSubPage::kPageId: {
      const int32_t r = Selected(m_layout.menuPage->List());
      const std::vector<int32_t>* ids = m_layout.menuPage->Ids();
      if (!ids || r < 0 || r >= static_cast<int32_t>(ids->size())) return false;
      id = (*ids)[static_cast<size_t>(r)];
      break;
    }
    case HImgKeyPresetSubPage::kPageId:
      if (!m_layout.keyPage->Box()) return false;
      id = m_layout.keyPage->Box()->GetSelectedFunctionId();
      if (id == -1) return false;
      break;
    default: return false;
  }
  return !IsMenuBlank(id);
}

bool HImgKPMPresetPanel::CanRemoveAll() const {
  if (!m_current) return false;
  const auto useful = [](const std::vector<int32_t>& ids) {
    return std::any_of(ids.begin(), ids.end(), [](int32_t id) { return id != kBlankSoftKeyFunction; });
  };
  switch (CurrentPageId()) {
    case HImgMenuPresetSubPage::kPageId: return useful(m_current->menuIds);
    case HImgKeyPresetSubPage::kPageId: return useful(m_current->softKeyIds);
    default: return false;
  }
}

void HImgKPMPresetPanel::UpdateButtons() {
  Enable(Button(kRemove), CanRemove());
  Enable(Button(kRemoveAll), CanRemoveAll());
  Enable(Button(kAdd), CanAdd());
  Enable(Button(kAddAll), CanAddAll());
}

// Puts the function on the current page and tells whether it was taken. The menu page appends it
// and takes any id once it has its vector; the soft-key page may refuse. Callers keep a refused
// function in the pool, so that it is not lost.
bool HImgKPMPresetPanel::Place(int32_t id) {
  switch (CurrentPageId()) {
    case HImgMenuPresetSubPage::kPageId: {
      std::vector<int32_t>* ids = m_layout.menuPage->Ids();
      if (!ids) return false;
      ids->push_back(id);
      m_layout.menuPage->FillList();
      SelectRow(m_layout.menuPage->List(), static_cast<int32_t>(ids->size()) - 1);
      m_layout.menuPage->UpdateButtons();
      return true;
    }
    case HImgKeyPresetSubPage::kPageId: {
      HSoftKeyViewBox* box = m_layout.keyPage->Box();
      if (!box || !m_layout.keyPage->Ids()) return false;
      // The ids are compared before and after, so an unchanged arrangement counts as a refusal.
      std::vector<int32_t> before;
      box->GetFunctionIds(before);
      box->AddFunction(id);
      std::vector<int32_t> after;
      box->GetFunctionIds(after);
      m_layout.keyPage->CopyBack();
      m_layout.keyPage->UpdateRowButtons();
      // Eight full rows take nothing more: the function stays available.
      return after != before;
    }
    default: return false;
  }
}

void HImgKPMPresetPanel::AddSelected() {
  std::vector<int32_t>* ids = PoolIds();
  int32_t r = Selected(m_layout.available);
  if (!ids || r < 0 || r >= static_cast<int32_t>(ids->size())) return;
  const int32_t id = (*ids)[static_cast<size_t>(r)];
  ids->erase(ids->begin() + r);
  // A refused function returns to the index it came from, so the pool keeps its order.
  if (!Place(id)) ids->insert(ids->begin() + r, id);
  FillAvailableList();
  const auto n = static_cast<int32_t>(ids->size());
  // The selection stays at the same row, which now holds the next function. After taking row 4 of
  // five, four rows remain and r becomes 3.
  if (n > 0 && r >= n) r = n - 1;
  SelectRow(m_layout.available, r);
}

void HImgKPMPresetPanel::AddAll() {
  std::vector<int32_t>* ids = PoolIds();
  if (!ids || ids->empty()) return;
  SelectRow(m_layout.available, 0);
  // Refused ids are collected aside and the pool is replaced only after the loop. The loop walks
  // the pool itself, so nothing that Place sets off may change that vector meanwhile.
  std::vector<int32_t> refused;
  for (int32_t id : *ids)
    if (!Place(id)) refused.push_back(id);
  *ids = refused;
  FillAvailableList();
}

// Moves the selected function to the end of the pool and selects it there. The id is copied first,
// because the entry it came from is then erased or cleared.
void HImgKPMPresetPanel::RemoveSelected() {
  std::vector<int32_t>* pool = PoolIds();
  if (!pool) return;
  switch (CurrentPageId()) {
    case HImgMenuPresetSubPage::kPageId: {
      std::vector<int32_t>* ids = m_layout.menuPage->Ids();
      const int32_t r = Selected(m_layout.menuPage->List());
      if (!ids || r < 0 || r >= static_cast<int32_t>(ids->size())) return;
      const int32_t id = (*ids)[static_cast<size_t>(r)];
      if (id == kBlankSoftKeyFunction) return;
      pool->push_back(id);
      FillAvailableList();
      SelectRow(m_layout.available, static_cast<int32_t>(pool->size()) - 1);
      ids->erase(ids->begin() + r);
      m_layout.menuPage->FillList();
      // Removing row 2 of three leaves two rows, so min(2, 1) selects row 1. Removing the only row
      // gives -1.
      SelectRow(m_layout.menuPage->List(), std::min(r, static_cast<int32_t>(ids->size()) - 1));
      m_layout.menuPage->UpdateButtons();
      return;
    }
    case HImgKeyPresetSubPage::kPageId: {
      HSoftKeyViewBox* box = m_layout.keyPage->Box();
      const int32_t id = box ? box->GetSelectedFunctionId() : -1;
      if (id == -1 || id == kBlankSoftKeyFunction) return;
      pool->push_back(id);
      FillAvailableList();
      SelectRow(m_layout.available, static_cast<int32_t>(pool->size()) - 1);
      // The key is cleared and not erased, so the other keys keep their places, unlike the menu,
      // where later rows move up.
      box->ClearSelectedKey();
      m_layout.keyPage->CopyBack();
      m_layout.keyPage->UpdateRowButtons();
      return;
    }
    default: return;
  }
}

void HImgKPMPresetPanel::RemoveAll() {
  std::vector<int32_t>* pool = PoolIds();
  if (!pool || !m_current) return;
  const bool menu = CurrentPageId() == HImgMenuPresetSubPage::kPageId;
  // This is the same vector the page reaches through its m_ids, so clearing it for the menu needs
  // no copy back.
  std::vector<int32_t>& placed = menu ? m_current->menuIds : m_current->softKeyIds;
  size_t n = 0;
  // Blank entries are not moved to the pool. If there is nothing else, the method returns below
  // and leaves the blanks as they are.
  for (int32_t id : placed)
    if (!(menu ? IsMenuBlank(id) : IsKeyBlank(id))) {
      pool->push_back(id);
      ++n;
    }
  if (n == 0) return;
  FillAvailableList();
  SelectRow(m_layout.available, static_cast<int32_t>(pool->size()) - 1);
  if (menu) {
    placed.clear();
    if (m_layout.menuPage->List()) m_layout.menuPage->List()->DeleteAllItems();
    m_layout.menuPage->UpdateButtons();
    NotifyParentData(MAIL_KPM_MODIFIED, 0);
  } else if (HSoftKeyViewBox* box = m_layout.keyPage->Box()) {
    // The functions are already in the pool by now; CopyBack then overwrites the placed ids with
    // what the cleared box holds.
    box->ClearAll();
    m_layout.keyPage->CopyBack();
    m_layout.keyPage->UpdateRowButtons();
  }
}

// Handled mails end in UpdateButtons, which is why the branches for selection changes are empty:
// they exist only to reach it. Mails not handled here go to the base class.
void HImgKPMPresetPanel::OnChildMail(HChildMessage& m) {
  bool handled = true;
  if (m.mailId == WN_CLICK && m.senderId == kAdd) {
    AddSelected();
  } else if (m.mailId == WN_CLICK && m.senderId == kAddAll) {
    AddAll();
  } else if (m.mailId == WN_CLICK && m.senderId == kRemove) {
    RemoveSelected();
  } else if (m.mailId == WN_CLICK && m.senderId == kRemoveAll) {
    RemoveAll();
  } else if (m.senderId == kAvailable && m.mailId == IV_ACTIVATED) {
    // Activating the available list with no usable row selected ends here, without a button
    // update.
    if (!CanAdd()) return;
    AddSelected();
  } else if (m.senderId == HImgMenuPresetSubPage::kList && m.mailId == IV_ACTIVATED) {
    RemoveSelected();
  } else if ((m.senderId == kAvailable || m.senderId == HImgMenuPresetSubPage::kList) &&
             (m.mailId == IV_CURRENT_ROW || m.mailId == IV_CLICK_ON_NOTHING)) {
  } else if (m.mailId == MAIL_SOFTKEY_SELECTION) {
  } else if (m.mailId == MAIL_KPM_RELOAD &&
             (m.data == HImgMenuPresetSubPage::kPageId || m.data == HImgKeyPresetSubPage::kPageId)) {
    FillAvailableList();
    // No refetch is needed, as the page fetched its vector just before it posted this mail.
    ReloadCurrentPage(false);
  } else {
    handled = false;
  }
  if (!handled) {
    HPanelCtrl::OnChildMail(m);
    return;
  }
  UpdateButtons();
}

void HImgKPMPresetPanel::OnChildNotify(HChildMessage& m) {
  if (m.mailId == MAIL_KPM_PAGE_DATA) {
    // With no edited set the page receives null, which its methods check before they touch the
    // ids.
    if (!m_current) {
      m.result = 0;
    } else if (m.data == HImgMenuPresetSubPage::kPageId) {
      // The address points into m_current, so it is valid only as long as that set exists and the
      // page has to fetch again when the set is replaced.
      m.result = reinterpret_cast<intptr_t>(&m_current->menuIds);
    } else if (m.data == HImgKeyPresetSubPage::kPageId) {
      m.result = reinterpret_cast<intptr_t>(&m_current->softKeyIds);
    }
    return;
  }
  // A release can follow a change of selection, so the buttons are worked out again here as well.
  if (m.mailId == WN_LEFT_RELEASE || m.mailId == WN_TOUCH_RELEASE) {
    UpdateButtons();
    return;
  }
  HPanelCtrl::OnChildNotify(m);
}
