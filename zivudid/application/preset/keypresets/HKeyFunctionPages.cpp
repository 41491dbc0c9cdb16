#include "zivudid/application/preset/keypresets/HKeyFunctionPages.h"

#include <algorithm>
#include <memory>
#include <string>

#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HPrintServiceIds.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/application/preset/keypresets/HInstallPresetServer.h"
#include "zivudid/application/preset/keypresets/HKeyPresetStores.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {

constexpr int32_t kPrintKey = 22, kSaveKey = 96;
constexpr uint16_t kQueryOp = 24, kTakeOp = 20;

bool VolumeHardware() {
  HObject asker;
  return asker.SendMail(INSTALL_PRESET_SERVER_ID, MAIL_INSTALL_VOLUME, kQueryOp, 0) != 0;
}

// The volume function (53428) shows under another name on a unit without
// volume hardware.
std::string FunctionLabel(const HKeyFunctionRow& row, bool volume) {
  return Translate(row.functionId == 53428 && !volume ? "Volumo" : row.label);
}

HListView* MakeList(HAbstractPage* page, int32_t id) {
  HCtrlAbstractFactory* f = page->GetFactory() ? page->GetFactory() : GetDialogFactory(0);
  HListView* list = f->CreateListView(page, id, 20, 20, page->GetWidth() - 40, page->GetHeight() - 40);
  list->Show();
  return list;
}

void AddRow(HListView* list, std::initializer_list<std::string> texts) {
  std::vector<const char*> cells;
  for (const std::string& t : texts) cells.push_back(t.c_str());
  auto* row = new HListItem(static_cast<int32_t>(cells.size()), cells.data());
  row->SetOwner(list);
  list->InsertItem(row, -1);
}

}  // namespace

const std::vector<HPanelKeyRow>& PanelKeyTable() {
  static const std::vector<HPanelKeyRow> rows = {
      {22, 0, -10, "Print#02"},  {96, 0, 49163, "Save"},   {56, 0, -10, "blank1"},    {57, 0, -10, "blank2"},
      {58, 0, -10, "blank3"},    {59, 0, -10, "blank4"},   {67, 0, -10, "blank5"},    {133, 0, -10, "blank6"},
      {253, 1, 45121, "Left"},   {254, 1, 53256, "Right"},
  };
  return rows;
}

const std::vector<HKeyFunctionRow>& KeyFunctionTable() {
  static const std::vector<HKeyFunctionRow> rows = [] {
    const std::vector<HKeyFunctionRow> keys = {
        {49163, 0, "Save Image#01", 0},
        {49271, 0, "Send image to USB disk (S1)", 0},
        {53558, 0, "Save Cine(Prospective)", 0},
        {53557, 0, "Save Cine(Retrospective)", 0},
        {45117, 0, "Send AVI Cine to USB disk (S2)", 0},
        {45135, 0, "Save Full Screen Image", 0},
        {45126, 0, "Send SFR to Dicom Storage", 0},
        {45128, 0, "Send MFR to Dicom Storage", 0},
        {45166, 0, "Send Image to Network Storage", 0},
        {45165, 0, "Send AVI Cine to Network Storage", 0},
        {-10, 0, "NULL#01", 0},
        {45127, 4, "Send SFR to Dicom Print", 0},
        {44986, 1, "Trend Dlg", 0},
        {44987, 1, "SD", 0},
        {44985, 1, "Caliper", 0},
        {53700, 2, "Physio", 0},
        {53428, 2, "3D/4D", 0},
        {53296, 2, "expand mode", 0},
        {53429, 2, "Lorvex", 0},
        {53460, 2, "Auto Calc", 0},
        {53572, 2, "TDI#02", 0},
        {53559, 2, "Tiltway M", 0},
        {53719, 2, "Cine Compare", 0},
        {53468, 2, "Colorize", 0},
        {53327, 3, "Display biopsy line", 0},
        {36880, 3, "Video", 0},
        {45107, 3, "Set Home", 0},
        {45108, 3, "Home", 0},
        {45134, 3, "ABC Display", 0},
        {45153, 3, "Erase All Text", 0},
        {45164, 3, "Delete Word", 0},
        {53576, 3, "Magnova", 0},
        {36877, 3, "Reprise", 0},
        {53696, 2, "Save Image Para", 0},
        {53709, 2, "Dual Probe", 0},
    };
    std::vector<HKeyFunctionRow> all = keys;
    // The pedals: the first 24 rows, the imaging modes, the other functions.
    for (size_t i = 0; i < 24; ++i) all.push_back({keys[i].functionId, keys[i].category, keys[i].label, 1});
    const HKeyFunctionRow pedals[] = {
        {53696, 2, "Save Image Para", 1}, {53709, 2, "Dual Probe", 1},       {53280, 2, "B", 1},
        {53270, 2, "M", 1},               {53275, 2, "Color", 1},            {53281, 2, "Power", 1},
        {53279, 2, "PW", 1},              {53274, 2, "CW", 1},               {53251, 2, "Update#02", 1},
        {53252, 2, "Dual", 1},            {53255, 2, "Autuna", 1},           {53327, 3, "Display biopsy line", 1},
        {36880, 3, "Video", 1},           {45107, 3, "Set Home", 1},         {45108, 3, "Home", 1},
        {45134, 3, "ABC Display", 1},     {45153, 3, "Erase All Text", 1},   {45164, 3, "Delete Word", 1},
        {53576, 3, "Lensora", 1},         {36877, 3, "Reprise", 1},          {53256, 3, "Freeze", 1},
        {45120, 3, "Exit#09", 1},
    };
    all.insert(all.end(), std::begin(pedals), std::end(pedals));
    return all;
  }();
  return rows;
}

// ------------------------------------------------------------ function pages

void HFuncPageBase::CreateContent() {
  m_list = MakeList(this, kListId);
  const int16_t widths[] = {static_cast<int16_t>(GetWidth() - 100)};
  m_list->SetColumnWidths(1, widths);
  Reload(-1);
}

void HFuncPageBase::ReleaseContent() {
  m_list = nullptr;
  m_ids.clear();
}

void HFuncPageBase::FillFromTable() {
  const auto kind = static_cast<int32_t>(NotifyParent(4068, 0, 0));
  const bool volume = VolumeHardware();
  for (const HKeyFunctionRow& row : KeyFunctionTable()) {
    if (row.kind != kind || row.category != m_category) continue;
    AddRow(m_list, {FunctionLabel(row, volume)});
    m_ids.push_back(row.functionId);
  }
}

void HFuncPageBase::Reload(int32_t functionId) {
  if (!m_list) return;
  m_list->DeleteAllItems();
  m_ids.clear();
  FillFromTable();
  AddPrinterRows();
  SelectFunction(functionId);
  m_list->Refresh(-1);
}

void HFuncPageBase::AddPrinterRows() {
  for (const auto& [name, id] : m_printers) {
    AddRow(m_list, {name});
    m_ids.push_back(id);
  }
}

namespace {
// The print service's printers by name, with their print functions.
std::map<std::string, int32_t> ConfiguredPrinters() {
  std::map<std::string, int32_t> printers;
  HObject asker;
  asker.SendMail(PRINT_SERVICE_ID, MAIL_PRINT_SERVICE_QUERY, PRINT_QUERY_MAP_KEYS, reinterpret_cast<intptr_t>(&printers));
  return printers;
}
}  // namespace

void HFuncPrtPage::CreateContent() {
  m_printers = ConfiguredPrinters();
  HFuncPageBase::CreateContent();
}

void HFuncPrtPage::ReleaseContent() {
  HFuncPageBase::ReleaseContent();
  m_printers.clear();
}

int32_t HFuncPageBase::GetFunctionIdAt(int32_t row) const {
  return row >= 0 && static_cast<size_t>(row) < m_ids.size() ? m_ids[static_cast<size_t>(row)] : -1;
}

void HFuncPageBase::SelectFunction(int32_t functionId) {
  if (!m_list) return;
  int32_t at = 0;
  for (size_t i = 0; functionId != -1 && i < m_ids.size(); ++i)
    if (m_ids[i] == functionId) {
      at = static_cast<int32_t>(i);
      break;
    }
  m_list->SetCurSel(at, true);
}

void HFuncPageBase::OnChildMail(HChildMessage& m) {
  // An activated function goes up to the container with the category.
  if (m.senderId == kListId && m.mailId == IV_CURRENT_ROW) {
    NotifyParent(4017, m.param, m_category);
    return;
  }
  HAbstractPage::OnChildMail(m);
}

// ------------------------------------------------------------ panel pages

void HPanelPageBase::CreateContent() {
  LoadData();
  m_list = MakeList(this, kListId);
  m_list->SetSortable(false);
  const int32_t w = GetWidth();
  const int16_t widths[] = {static_cast<int16_t>((w - 40) / 2 - 20), static_cast<int16_t>((w - 40) / 2 + 148)};
  const char* titles[] = {Translate("Key Function"), Translate("Select Function")};
  m_list->SetHeaderTitles(2, widths, titles);
  FillKeyList();
  m_list->SetCurSel(0, true);
  NotifyParentAsync(4018, 0, 0);
}

void HPanelPageBase::ReleaseContent() {
  m_copy.reset();
  m_list = nullptr;
  m_keyCodes.clear();
}

bool HPanelPageBase::LoadData() {
  const auto* table = reinterpret_cast<const HPanelCfgPresetSpec*>(NotifyParent(4071, kQueryOp, 0));
  if (!table) return false;
  if (m_copy && *m_copy == *table) return false;
  m_copy = std::make_unique<HPanelCfgPresetSpec>(*table);
  return true;
}

int32_t HPanelPageBase::FindFunctionRow(int32_t functionId) const {
  const std::vector<HKeyFunctionRow>& rows = KeyFunctionTable();
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].kind == m_kind && rows[i].functionId == functionId) return static_cast<int32_t>(i);
  return -1;
}

std::string HPanelPageBase::GetFunctionName(int32_t functionId, size_t keyIndex) {
  const int32_t row = FindFunctionRow(functionId);
  if (row >= 0) return FunctionLabel(KeyFunctionTable()[static_cast<size_t>(row)], VolumeHardware());
  if (std::string printer; FindPrinterName(functionId, printer)) return printer;
  // Any other id is one the unit no longer has (a removed printer's).
  if (m_copy && keyIndex < PanelKeyTable().size()) {
    ReplaceFunction(PanelKeyTable()[keyIndex].keyCode, functionId, NoPanelFunction);
    NotifyParent(4071, kTakeOp, reinterpret_cast<intptr_t>(m_copy.get()));
  }
  return Translate("NULL#01");
}

bool HPanelPageBase::FindPrinterName(int32_t functionId, std::string& name) const {
  for (const auto& [printer, id] : ConfiguredPrinters())
    if (id == functionId) {
      name = printer;
      return true;
    }
  return false;
}

void HPanelPageBase::ReplaceFunction(int32_t keyCode, int32_t oldId, int32_t newId) {
  if (m_copy) m_copy->ReplaceValue(keyCode, oldId, newId);
}

void HPanelPageBase::FillKeyList() {
  if (!m_copy || !m_list) return;
  m_list->DeleteAllItems();
  m_keyCodes.clear();
  const std::vector<HPanelKeyRow>& keys = PanelKeyTable();
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].kind != m_kind) continue;
    const std::vector<int32_t> ids = m_copy->GetValues(keys[i].keyCode);
    for (size_t k = 0; k < ids.size(); ++k) {
      AddRow(m_list, {k == 0 ? std::string(Translate(keys[i].label)) : std::string(), GetFunctionName(ids[k], i)});
      m_keyCodes.push_back(keys[i].keyCode);
    }
  }
  m_list->Refresh(-1);
}

int32_t HPanelPageBase::GetKeyCodeAt(int32_t row) const {
  return row >= 0 && static_cast<size_t>(row) < m_keyCodes.size() ? m_keyCodes[static_cast<size_t>(row)] : -1;
}

int32_t HPanelPageBase::CountRowsOfKey(int32_t keyCode) const {
  return static_cast<int32_t>(std::count(m_keyCodes.begin(), m_keyCodes.end(), keyCode));
}

int32_t HPanelPageBase::FirstRowOfKey(int32_t keyCode) const {
  for (size_t i = 0; i < m_keyCodes.size(); ++i)
    if (m_keyCodes[i] == keyCode) return static_cast<int32_t>(i);
  return -1;
}

void HPanelPageBase::RefreshAfterAssign() {
  if (!m_list) return;
  int32_t s = m_list->GetFirstSelectedIndex();
  if (LoadData()) s = s - 1;
  FillKeyList();
  if (CountRowsOfKey(GetKeyCodeAt(s)) == MaxFunctionsPerKey - 1 && GetKeyCodeAt(s + 1) == GetKeyCodeAt(s)) ++s;
  m_list->SetItemSelected(s < 0 ? 0 : s, true);
}

void HPanelPageBase::RefreshAfterRemove() {
  if (!m_list) return;
  int32_t s = m_list->GetFirstSelectedIndex();
  const bool changed = LoadData();
  FillKeyList();
  if (CountRowsOfKey(GetKeyCodeAt(s)) == MaxFunctionsPerKey && GetKeyCodeAt(s - 1) != GetKeyCodeAt(s)) ++s;
  if (changed) ++s;
  m_list->SetItemSelected(s, true);
}

void HPanelPageBase::OnChildMail(HChildMessage& m) {
  if (m.senderId != kListId) {
    HAbstractPage::OnChildMail(m);
    return;
  }
  if (m.mailId != IV_CURRENT_ROW && m.mailId != LV_MAIL_SELECTION) return;
  const int32_t code = GetKeyCodeAt(static_cast<int32_t>(m.data));
  NotifyParentAsync(code == kPrintKey ? 4019 : code == kSaveKey ? 4067 : 4020, 0, code);
}

// ------------------------------------------------------------ container

HKeyAndFootPage::HKeyAndFootPage(HObject* parent, int32_t x, int32_t y)
    : HPanelCtrl(parent, kPageId, x, y, 824, 730) {
  CreateChildMailQueue(32);
  HObject asker;
  if (const auto* stored = reinterpret_cast<const HPanelCfgPresetSpec*>(
          asker.SendMail(PANEL_CFG_STORE_ID, MAIL_PANEL_CFG, kQueryOp, 0)))
    m_table = *stored;
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  m_panelPages = f->CreatePageCtrl(this, kPanelPages, 10, 20, 400, 630);
  m_panelPages->AddPage(Translate("Key"), new HPanelKeyPage);
  m_panelPages->AddPage(Translate("Foot Switch"), new HPanelFootPage);
  m_panelPages->Show();
  m_functionPages = f->CreatePageCtrl(this, kFunctionPages, 420, 20, 394, 630);
  m_functionPages->AddPage(Translate("Output"), new HFuncOutPutPage);
  m_functionPages->AddPage(Translate("Measure"), new HFuncMeasPage);
  m_functionPages->AddPage(Translate("Imaging"), new HFuncImgPage);
  m_functionPages->AddPage(Translate("Other"), new HFuncOtherPage);
  m_functionPages->AddPage(Translate("Print"), new HFuncPrtPage);
  m_functionPages->Show();
  HButton* apply = f->CreateButton(this, kApply, 684, 670, 130, 45);
  apply->SetText(Translate("Apply"));
  apply->Show();
  HButton* remove = f->CreateButton(this, kRemove, 540, 670, 130, 45);
  remove->SetText(Translate("Remove"));
  remove->Show();
}

HPanelPageBase* HKeyAndFootPage::CurrentPanelPage() const {
  return m_panelPages ? dynamic_cast<HPanelPageBase*>(m_panelPages->GetCurrentPage()) : nullptr;
}
HFuncPageBase* HKeyAndFootPage::CurrentFunctionPage() const {
  return m_functionPages ? dynamic_cast<HFuncPageBase*>(m_functionPages->GetCurrentPage()) : nullptr;
}

bool HKeyAndFootPage::HasUnsavedChanges() {
  HObject asker;
  const auto* stored =
      reinterpret_cast<const HPanelCfgPresetSpec*>(asker.SendMail(PANEL_CFG_STORE_ID, MAIL_PANEL_CFG, kQueryOp, 0));
  return stored && *stored != m_table;
}

bool HKeyAndFootPage::Save() {
  HObject asker;
  asker.SendMail(PANEL_CFG_STORE_ID, MAIL_PANEL_CFG, kTakeOp, reinterpret_cast<intptr_t>(&m_table));
  return !HasUnsavedChanges();
}

int32_t HKeyAndFootPage::SelectedFunction() const {
  HPanelPageBase* page = CurrentPanelPage();
  if (!page || !page->GetList() || m_key < 0) return NoPanelFunction;
  const int32_t at = page->GetList()->GetFirstSelectedIndex() - page->FirstRowOfKey(m_key);
  const std::vector<int32_t> ids = m_table.GetValues(m_key);
  return at >= 0 && static_cast<size_t>(at) < ids.size() ? ids[static_cast<size_t>(at)] : NoPanelFunction;
}

void HKeyAndFootPage::Assign(int32_t functionId) {
  if (m_key < 0 || functionId == -1) return;
  m_table.ReplaceValue(m_key, SelectedFunction(), functionId);
  if (HPanelPageBase* page = CurrentPanelPage()) page->RefreshAfterAssign();
  if (HFuncPageBase* functions = CurrentFunctionPage()) functions->Reload(functionId);
}

void HKeyAndFootPage::RemoveSelected() {
  const int32_t functionId = SelectedFunction();
  if (m_key < 0 || functionId == NoPanelFunction) return;
  if (m_table.GetValueCount(m_key) > 1)
    m_table.RemoveValue(m_key, functionId);
  else
    m_table.ReplaceValue(m_key, functionId, NoPanelFunction);
  if (HPanelPageBase* page = CurrentPanelPage()) page->RefreshAfterRemove();
  if (HFuncPageBase* functions = CurrentFunctionPage()) functions->Reload(NoPanelFunction);
}

void HKeyAndFootPage::OnChildMail(HChildMessage& m) {
  if (m.mailId == WN_CLICK && m.senderId == kApply) {
    Save();
    return;
  }
  if (m.mailId == WN_CLICK && m.senderId == kRemove) {
    RemoveSelected();
    return;
  }
  // The pages' posted notices arrive as child mails.
  if (!OnPageNotice(m)) HPanelCtrl::OnChildMail(m);
}

void HKeyAndFootPage::OnChildNotify(HChildMessage& m) {
  if (!OnPageNotice(m)) HPanelCtrl::OnChildNotify(m);
}

bool HKeyAndFootPage::OnPageNotice(HChildMessage& m) {
  switch (m.mailId) {
    case 4068:  // the kind of the current panel page
      m.result = CurrentPanelPage() ? CurrentPanelPage()->GetPanelKind() : 0;
      return true;
    case 4071:  // the table the panel page shows, or the page's copy to take
      if (m.param == kQueryOp) m.result = reinterpret_cast<intptr_t>(&m_table);
      if (m.param == kTakeOp && m.data) m_table = *reinterpret_cast<const HPanelCfgPresetSpec*>(m.data);
      return true;
    case NOTIFY_PRESET_READ_ENABLE:
    case 4067:
    case NOTIFY_PRESET_VERSION:  // a key's row was chosen: its function shows among the functions
      m_key = static_cast<int32_t>(m.data);
      if (HFuncPageBase* functions = CurrentFunctionPage()) functions->Reload(SelectedFunction());
      return true;
    case NOTIFY_PRESET_RELOAD_BLOCK:  // the panel page has (re)filled its list
      return true;
    case NOTIFY_PRESET_RELOAD:  // a function was activated: it goes on the chosen key
      if (HFuncPageBase* functions = CurrentFunctionPage(); functions && functions->GetList())
        Assign(functions->GetFunctionIdAt(functions->GetList()->GetFirstSelectedIndex()));
      return true;
    default: return false;
  }
}

namespace {
HWidget* MakeKeyPresetPage(HObject* dialog, int32_t, int32_t x, int32_t y) { return new HKeyAndFootPage(dialog, x, y); }
}  // namespace

void RegisterKeyPresetPage() { RegisterSetupPage({FUNC_KEY_PRESET_PAGE, HKeyAndFootPage::kPageId, "Key Preset", &MakeKeyPresetPage}); }
