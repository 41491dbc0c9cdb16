#include "zivudid/application/preset/application/meas/HMeasLibPresetDlg.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>

#include "zivudid/application/preset/HExamModeConfigLib.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HPresetDataManagerDlg.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/application/preset/application/meas/HMeasPropertyControllers.h"
#include "zivudid/application/preset/application/meas/HMeasWizardDlg.h"
#include "zivudid/application/preset/application/meas/HPackageCustomDlg.h"
#include "zivudid/application/preset/application/meas/HReportTemplateConfigDlg.h"
#include "zivudid/component/report/presets/HReportCustomStudyList.h"
#include "zivudid/component/report/presets/HReportCustomStudies.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HMeasPresetMails.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/presets/HMeasPresetStores.h"
#include "zivudid/component/measure/presets/HReportTemplateDefaultServices.h"
#include "zivudid/component/measure/presets/wizard/HMeasWizardData.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HStockDialogs.h"
#include "zivudid/framework/widgets/HTreeNode.h"
#include "zivudid/framework/widgets/HTreeView.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"
#include "zivudid/peripheral/file/HFileUtil.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {
// The file a preset exchange loads or saves, chosen in the file dialog
// ("Load File" or "Save As"); empty when the user cancels.
std::string ChoosePresetFile(bool load) {
  return HPresetPathDialogs().ChooseFile(load, Translate(load ? "Load File" : "Save As"));
}


HCtrlAbstractFactory* FactoryOf(HAbstractPage* page) {
  return page->GetFactory() ? page->GetFactory() : GetDialogFactory(0);
}

// The package filter bits of the package walk: application or general,
// user-defined only.
constexpr int32_t kApplicationPackages = 1, kGeneralPackages = 2, kUserPackages = 8;

// The exam mode's first package of the kind, a user-defined one before a
// built-in one.
HMeasPackDefEx* ExamModePackage(int32_t examMode, int32_t kind) {
  for (int32_t filter : {kind | kUserPackages, kind}) {
    HMeasPackIterator it(examMode, filter, true);
    if (it.Next()) return it.GetPackDef();
  }
  return nullptr;
}

int32_t AskExamMode(HObject* page) {
  return static_cast<int32_t>(page->NotifyParentData(MEAS_PRESET_NOTIFY_EXAM_MODE, 0));
}

struct ScanPageSpec {
  int32_t pageId, panelId, key, panelHeight, focus;
  const char* tab;
};
constexpr ScanPageSpec kMeasureScanPages[] = {{32780, 32781, MEAS_KEY_2D, 424, 8, "2D"},
                                              {32782, 32783, MEAS_KEY_M, 400, 12, "M"},
                                              {32784, 32785, MEAS_KEY_PW, 400, 13, "Zivudid"}};
constexpr ScanPageSpec kCaliperScanPages[] = {{32788, 32789, MEAS_KEY_2D, 451, 15, "2D"},
                                              {32790, 32791, MEAS_KEY_M, 451, 16, "M"},
                                              {32792, 32793, MEAS_KEY_PW, 451, 17, "Zivudid"}};

template <class Page, size_t N>
HPageCtrl* BuildScanPages(HAbstractPage* owner, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, int32_t focus,
                          const ScanPageSpec (&specs)[N], HMeasPackDefEx* package) {
  HPageCtrl* pages = FactoryOf(owner)->CreatePageCtrl(owner, id, x, y, w, h);
  pages->SetFocusIndex(focus);
  for (const ScanPageSpec& s : specs) {
    auto* page = new Page(s.pageId, s.panelId, s.key, s.panelHeight, s.focus);
    page->SetPackage(package);
    pages->AddPage(Translate(s.tab), page);
  }
  return pages;
}

template <class Visit>
void ForEachScanPage(HPageCtrl* pages, Visit visit) {
  for (int32_t i = 0; pages && i < pages->GetPageCount(); ++i)
    if (auto* p = dynamic_cast<HScanModeStudyPage*>(pages->GetEntry(i)->GetPage())) visit(p);
}

// The check boxes of the "Parameter" page in the grid's order (row by row),
// each with the record byte it shows.
struct ResultBox {
  int32_t id;
  int32_t x, y, w;
  const char* text;
  uint8_t HPWParameterValues::*flag;
};
constexpr ResultBox kResultBoxes[] = {
    {32807, 20, 40, 121, "PS", &HPWParameterValues::PS},
    {32808, 180, 40, 91, "ED", &HPWParameterValues::ED},
    {32810, 330, 40, 111, "MD", &HPWParameterValues::MD},
    {32809, 20, 100, 101, "TAMAX", &HPWParameterValues::TAMAX},
    {32811, 180, 100, 101, "PPG", &HPWParameterValues::PPG},
    {32814, 330, 100, 111, "MPG", &HPWParameterValues::MPG},
    {32816, 20, 160, 121, "VTI", &HPWParameterValues::VTI},
    {32812, 180, 160, 101, "PI", &HPWParameterValues::PI},
    {32821, 330, 160, 111, "RI", &HPWParameterValues::RI},
    {32815, 20, 220, 111, "S/D", &HPWParameterValues::SD},
    {32813, 180, 220, 101, "D/S", &HPWParameterValues::DS},
    {32820, 330, 220, 101, "AT", &HPWParameterValues::AT},
    {32817, 20, 280, 91, "DT", &HPWParameterValues::DT},
    {32818, 180, 280, 101, "HR", &HPWParameterValues::HR},
    {32819, 330, 280, 121, "PV#04", &HPWParameterValues::PV},
};
constexpr int32_t kFirstResultFocus = 28;

// The item lists hold one text per row in one column across the list (the
// skinned look draws a row's cells by the list's columns only).
HListView* CreateItemList(HCtrlAbstractFactory* f, HGraphObject* parent, int32_t id, int32_t x, int32_t y,
                          int32_t width, int32_t height) {
  HListView* list = f->CreateListView(parent, id, x, y, width, height);
  const int16_t column[] = {static_cast<int16_t>(width - Layout("MUF_VSCROLLBAR_WIDTH"))};
  list->SetColumnWidths(1, column);
  return list;
}

void AddListRow(HListView* list, const char* text, int32_t id) {
  auto* row = new HListItem(text);
  row->SetOwner(list);
  auto* cell = new HListCell(row);
  cell->SetText(text);
  row->AddCell(cell);
  row->SetUserData(id);
  list->InsertItem(row, -1);
}

}  // namespace

std::vector<int32_t> MeasPresetExamModeIds() {
  std::vector<int32_t> ids;
  if (HMeasPresetInfoAccessor* a = GetMeasPresetInfoAccessorHolder().Get()) a->GetExamModeIds(ids);
  return ids;
}

// ------------------------------------------------------------- item panels

HMeasPresetGenPanel::HMeasPresetGenPanel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                         int32_t height)
    : HMeasPresetItemPanel(parent, id, x, y, width, height) {
  m_list = CreateItemList(GetDialogFactory(0), this, id, 0, 0, width, height);
  m_list->Show();
}

void HMeasPresetGenPanel::ShowStudy(HMeasPackDefEx* package, int32_t key) {
  m_list->DeleteAllItems();
  HMeasStudyDefEx* study = package ? FindStudyDefInMap(*package, key) : nullptr;
  if (study)
    for (int32_t id : study->SubOpIds()) {
      const HBaseMeasOpDef* op = HMeasDefManagerEx::Instance().FindDef(id);
      if (op && op->GetName()) AddListRow(m_list, op->GetName(), id);
    }
  m_list->Refresh(0);
}

namespace {

// The input box the user names a new study in.
bool AskStudyName(std::string& name) {
  HInputDlg box(nullptr, 0, 534, 309, false, nullptr);
  box.SetTitle(Translate("Edit Item"));
  box.SetPrompt(Translate("Study Name"));
  box.SetMaxLength(kMeasStudyNameChars);
  if (box.DoModal() != DIALOG_OK) return false;
  name = box.GetText();
  return true;
}

struct PanelButton {
  int32_t which;
  const char* text;
};
constexpr PanelButton kPanelButtons[] = {
    {HMeasPresetAppPanel::kAdd, "Add"},         {HMeasPresetAppPanel::kDelete, "Delete"},
    {HMeasPresetAppPanel::kUp, "Up"},           {HMeasPresetAppPanel::kDown, "Down"},
    {HMeasPresetAppPanel::kDefault, "Default"}, {HMeasPresetAppPanel::kNewStudy, "New Study"},
    {HMeasPresetAppPanel::kProperty, "Property"}, {HMeasPresetAppPanel::kNew, "New"},
};

}  // namespace

HMeasPresetAppPanel::HMeasPresetAppPanel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                         int32_t height)
    : HMeasPresetItemPanel(parent, id, x, y, width, height) {
  CreateChildMailQueue(32);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  constexpr int32_t kTreeWidth = 300, kButtonX = 310, kButtonWidth = 100, kButtonHeight = 34, kListX = 420;
  m_tree = f->CreateTreeView(this, kTree, 0, 0, kTreeWidth, height);
  m_tree->SetFocusIndex(1);
  m_tree->Show();
  int32_t y0 = 30, focus = 2;
  for (const PanelButton& b : kPanelButtons) {
    HButton* button = f->CreateButton(this, b.which, kButtonX, y0, kButtonWidth, kButtonHeight);
    button->SetText(Translate(b.text));
    button->SetFocusIndex(focus++);
    button->Show();
    m_buttons.push_back(button);
    y0 += kButtonHeight + 8;
  }
  HLabel* label = f->CreateLabel(this, kAvailableLabel, kListX, 0, 125, 23);
  label->SetText(Translate("Available Items"));
  label->Show();
  // Which kind of definition the list offers; "All" at the start.
  m_filter = f->CreateComboBox(this, kFilter, kListX + 130, 0, width - kListX - 130, 23);
  for (const HMeasItemFilter& row : kMeasItemFilters) m_filter->InsertItem(Translate(row.label), -1, 0, nullptr, 0);
  m_filter->SetCurSel(static_cast<int16_t>(std::size(kMeasItemFilters) - 1));
  m_filter->SetFocusIndex(focus++);
  m_filter->Show();
  m_available = CreateItemList(f, this, kAvailable, kListX, 27, width - kListX, height - 27);
  m_available->SetFocusIndex(focus);
  m_available->Show();
  m_binding = std::make_unique<HMeasPresetTreeBinding>(m_tree, std::make_unique<HAppPanelDataInterface>());
}

HMeasPresetAppPanel::~HMeasPresetAppPanel() = default;

HButton* HMeasPresetAppPanel::GetButton(int32_t which) const {
  for (HButton* b : m_buttons)
    if (b->GetObjectId() == which) return b;
  return nullptr;
}

void HMeasPresetAppPanel::ShowStudy(HMeasPackDefEx* package, int32_t key) {
  m_package = package;
  m_key = key;
  m_binding->SetScanModeKey(key);
  m_binding->SetCurrentId(-1);
  if (package) m_binding->SelectPackage(package->GetId());
  m_binding->RebuildTree();
  FillAvailable();
  // A built-in package's studies are shown, never changed.
  const bool editable = package && package->IsCustom();
  for (HButton* b : m_buttons) b->SetEnabled(editable);
}

void HMeasPresetAppPanel::ShowName(const char* text) {
  m_binding->SetRootText(text);
  m_tree->RepaintAll();
}

void HMeasPresetAppPanel::FillAvailable() {
  m_available->DeleteAllItems();
  std::set<int32_t> seen;
  std::vector<int32_t> ids;
  std::vector<std::pair<std::string, int32_t>> packages;
  HMeasPresetTreeBinding::CollectPackageList(packages);
  const int32_t filter = m_filter->GetCurSel() >= 0 ? m_filter->GetCurSel() : 3;
  for (const auto& [name, id] : packages) {
    const HMeasPackDefEx* p = HMeasDefManagerEx::Instance().FindPackDef(id);
    if (p && IsApplicationPackage(*p)) HMeasPresetTreeBinding::CollectAvailableItems(id, m_key, filter, seen, ids);
  }
  for (int32_t id : ids)
    if (const char* name = GetDefDisplayName(id); name && *name) AddListRow(m_available, name, id);
  m_available->Refresh(0);
}

void HMeasPresetAppPanel::Changed() { NotifyParentData(HAppPresetPackageState::kSetModified, 0); }

void HMeasPresetAppPanel::Act(int32_t button) {
  if (!m_package || !m_package->IsCustom()) return;
  HMeasPresetTreeBinding& b = *m_binding;
  switch (button) {
    case kAdd: {
      const int32_t row = m_available->GetFirstSelectedIndex();
      if (row < 0 || !b.AddItemAtSelection(static_cast<int32_t>(m_available->GetItemData(row)))) return;
      break;
    }
    case kDelete:
      if (!b.HasSelection()) return;
      b.DeleteSelected();
      break;
    case kUp:
      if (!b.CanMoveUp()) return;
      b.MoveSelectedUp();
      break;
    case kDown:
      if (!b.CanMoveDown()) return;
      b.MoveSelectedDown();
      break;
    case kDefault:
      if (!b.HasSelection() || b.IsRootSelected()) return;
      b.SetSelectedAsDefault();
      break;
    case kNewStudy: {
      std::string name;
      const bool given = AskStudyName(name);
      if (b.AddStudy(0, given ? name.c_str() : nullptr) != HMeasPresetTreeBinding::StudyRefusal::None) return;
      break;
    }
    case kProperty:
      if (!EditProperty()) return;
      break;
    case kNew:
      if (!NewItem()) return;
      break;
    default: return;
  }
  m_tree->RepaintAll();
  Changed();
}

bool HMeasPresetAppPanel::NewItem() {
  auto* data = new HMeasWizardDataInterface;
  data->appRegion = kWizardFirstPackage;
  data->parentStudyId = m_binding->GetTargetStudyId();
  int32_t made = -1;
  {
    HMeasWizardMainDlg wizard(nullptr, 0, (1368 - HMeasWizardMainDlg::kWidth) / 2, (768 - 600) / 2, 1368,
                              768 - Layout("MUF_FOOTER_HEIGHT"), data);
    if (wizard.DoModal() == DIALOG_OK && wizard.GetData()) made = wizard.GetData()->resultOpId;
  }
  // The pointer goes back to the button it left for the wizard.
  if (HButton* b = GetButton(kNew))
    SendMail(SCREEN_OBJECT_ID, RES_MAIL_CURSOR_POS, 0,
             (static_cast<intptr_t>(b->GetY() + b->GetHeight() / 2) << 16) | (b->GetX() + b->GetWidth() / 2));
  if (made < 0) return false;
  m_binding->AddItemAtSelection(made);
  FillAvailable();
  return true;
}

bool HMeasPresetAppPanel::ModifyCalculation(int32_t id) {
  int32_t made = -1;
  {
    HMeasWizardMainDlg wizard(nullptr, 0, (1368 - HMeasWizardMainDlg::kWidth) / 2, (768 - 600) / 2, 1368,
                              768 - Layout("MUF_FOOTER_HEIGHT"), new HMeasWizardCalcDataInterfaceForModifyOp(id));
    if (wizard.DoModal() == DIALOG_OK && wizard.GetData()) made = wizard.GetData()->resultOpId;
  }
  // The wizard's calculation only carried the edits; an unchanged one
  // changes nothing.
  if (made < 0 || !ApplyModifiedCalc(id, made)) return false;
  DeleteDependentCalcs(id);
  m_binding->RebuildTree();
  m_binding->SelectNodeById(id);
  FillAvailable();
  return true;
}

bool HMeasPresetAppPanel::EditProperty() {
  HTreeNode* node = m_binding->GetSelectedNode();
  if (!node) return false;
  // A user calculation is changed in the wizard it was made in.
  if (const HBaseMeasOpDef* op = HMeasPoolDefEx::GetInstance()->FindOpDef(node->GetData());
      op && dynamic_cast<const HCalcOpDefCustom*>(op))
    return ModifyCalculation(node->GetData());
  std::unique_ptr<HMeasPropertyBaseController> controller(
      HMeasPropertyControllerFactory::GetInstance().CreateController(node->GetData()));
  if (!controller) return false;
  HTreeNode* parent = AsTreeNode(node->GetParent());
  const int32_t parentId = parent ? parent->GetData() : -1;
  auto* study = dynamic_cast<HMeasStudyPropertyController*>(controller.get());
  if (study) study->SetParentId(parentId);
  {
    std::unique_ptr<HMeasPanelDlg> dialog;
    if (study)
      dialog = std::make_unique<HMeasStudyPropertyDlg>(*controller);
    else
      dialog = std::make_unique<HMeasItemPropertyDlg>(*controller);
    if (dialog->DoModal() != DIALOG_OK) return false;
  }
  HMeasPropertyBaseController::ApplyContext context;
  context.studyId = parentId;
  controller->Apply(context);
  if (!context.result) return false;
  if (study)
    node->SetText(study->GetEditedName().c_str());
  else
    // A factory item is now a user operation in its place.
    m_binding->RenameSelectedNode(context.result->GetId());
  m_binding->RefreshTree();
  return true;
}

void HMeasPresetAppPanel::OnChildMail(HChildMessage& r) {
  if (r.mailId == WN_CLICK && GetButton(r.senderId)) {
    Act(r.senderId);
    return;
  }
  if (r.mailId == COMBO_MAIL_CHOSEN && r.senderId == kFilter) {
    FillAvailable();
    return;
  }
  HMeasPresetItemPanel::OnChildMail(r);
}

HScanModeStudyPage::HScanModeStudyPage(int32_t id, int32_t panelId, int32_t key, int32_t panelHeight, int32_t focus)
    : HAbstractPage(id), m_panelId(panelId), m_key(key), m_panelHeight(panelHeight), m_focus(focus) {}

HMeasPresetItemPanel* HAppPresetPage::CreatePanel(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height) {
  return new HMeasPresetAppPanel(this, id, x, y, width, height);
}

HMeasPresetItemPanel* HGeneralPresetPage::CreatePanel(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height) {
  return new HMeasPresetGenPanel(this, id, x, y, width, height);
}

void HScanModeStudyPage::OnPageShow() {
  constexpr int32_t kX = 20, kY = 20, kW = 700;
  m_panel = CreatePanel(m_panelId, kX, kY, kW, m_panelHeight);
  m_panel->SetFocusIndex(m_focus);
  m_panel->ShowStudy(m_package, m_key);
  m_panel->Show();
}

void HScanModeStudyPage::SetPackage(HMeasPackDefEx* package) {
  m_package = package;
  if (m_panel) m_panel->ShowStudy(m_package, m_key);
}

// ------------------------------------------------------------ measure page

void HAppPresetTopPage::SetExamMode(int32_t examMode) {
  m_examMode = examMode;
  m_state.SetExamMode(static_cast<uint32_t>(examMode));
  ShowPackage(ExamModePackage(examMode, kApplicationPackages));
}

void HAppPresetTopPage::ShowPackage(HMeasPackDefEx* package) {
  m_package = package;
  m_state.SetPackageId(m_package && m_package->IsCustom() ? m_package->GetId() : -1);
  m_sameMenu = m_state.IsModesLinked();
  if (m_name) {
    m_name->SetText(m_package ? m_package->GetName() : "");
    m_name->SetEnabled(m_package && m_package->IsCustom());
  }
  if (m_top) m_top->ShowStudy(m_package, MEAS_KEY_2D);
  ForEachScanPage(m_scanPages, [&](HScanModeStudyPage* p) { p->SetPackage(m_package); });
  ApplyMenuMode();
}

bool HAppPresetTopPage::CommitPackage() {
  if (!m_package || !m_package->IsCustom()) return true;
  const int32_t id = m_package->GetId();
  if (!m_state.CommitPackage(id)) return false;
  if (m_state.GetCurrentPackageId() < 0) {
    // An empty package without a name is gone.
    m_modified = true;
    ShowPackage(ExamModePackage(m_examMode, kApplicationPackages));
    return true;
  }
  if (m_sameMenu) {
    bool copy = true;
    m_state.ApplySameMenuSetting(&copy, MEAS_KEY_2D);
    ShowPackage(m_package);
  }
  return true;
}

void HAppPresetTopPage::NewPackage() {
  if (!CommitPackage()) return;
  m_state.NewPackage(static_cast<uint32_t>(m_examMode));
  ShowPackage(HMeasDefManagerEx::Instance().FindPackDef(m_state.GetCurrentPackageId()));
  m_modified = true;
}

std::string HAppPresetTopPage::ExamModeName() {
  std::vector<HExamModeDesc> modes;
  SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_LIST, 0, reinterpret_cast<intptr_t>(&modes));
  for (const HExamModeDesc& d : modes)
    if (d.id == m_examMode) return std::string(d.name, strnlen(d.name, sizeof d.name));
  return {};
}

void HAppPresetTopPage::Advanced() {
  if (!CommitPackage()) {
    if (m_name) m_name->SetFocus();
    return;
  }
  std::vector<int32_t> ids;
  int32_t row = -1;
  m_state.CollectPackages(ids, row);
  const std::string name = ExamModeName();
  const int32_t shown = m_package ? m_package->GetId() : -1;
  HPackageCustomDlg dialog(name.c_str(), m_examMode, 0, 0, 1365, 768 - Layout("MUF_FOOTER_HEIGHT"), &ids, row);
  const bool ok = dialog.DoModal() == DIALOG_OK;
  HMeasDefManagerEx& manager = HMeasDefManagerEx::Instance();
  // The package shown may have been deleted in the dialog.
  if (!manager.FindPackDef(shown)) m_package = nullptr;
  if (ok) {
    m_modified = true;
    if (ids.empty()) {
      NewPackage();
      return;
    }
    const auto chosen = static_cast<size_t>(std::max(dialog.GetDefaultIndex(), 0));
    ShowPackage(manager.FindPackDef(ids[std::min(chosen, ids.size() - 1)]));
  } else if (!manager.FindPackDef(m_state.GetCurrentPackageId())) {
    NewPackage();
  }
}

void HAppPresetTopPage::OnPageShow() {
  if (m_examMode < 0) SetExamMode(AskExamMode(this));
  HCtrlAbstractFactory* f = FactoryOf(this);
  HLabel* label = f->CreateLabel(this, kPackLabel, 20, 20, 110, 23);
  label->SetText(Translate("Meas Pack"));
  label->Show();
  m_name = f->CreateEditText(this, kNameEdit, 140, 20, 150, 23);
  m_name->SetMaxLength(kMaxNameChars);
  m_name->SetFocusIndex(3);
  m_name->SetText(m_package ? m_package->GetName() : "");
  // Only a user package takes another name.
  m_name->SetEnabled(m_package && m_package->IsCustom());
  m_name->Show();
  m_sameMenuBox = f->CreateCheckBox(this, kSameMenu, 300, 20, 250, 23);
  m_sameMenuBox->SetText(Translate("Use same menu for all scan modes"));
  m_sameMenuBox->SetFocusIndex(4);
  m_sameMenuBox->SetCheck(m_sameMenu);
  m_sameMenuBox->Show();
  HButton* create = f->CreateButton(this, kNewPackage, 555, 10, 80, 38);
  create->SetText(Translate("New"));
  create->SetFocusIndex(5);
  create->Show();
  HButton* advanced = f->CreateButton(this, 32775, 640, 10, 113, 38);
  advanced->SetText(Translate("Advanced"));
  advanced->SetFocusIndex(5);
  advanced->SetObjectId(kAdvanced);
  advanced->Show();
  HSplitHLine* line = f->CreateSplitHLine(this, kSplitLine, 20, 57, 944 > GetWidth() ? GetWidth() - 20 : 944, 1);
  line->Show();
  m_top = new HMeasPresetAppPanel(this, kTopPanel, 20, 69, 700, 241);
  m_top->SetFocusIndex(7);
  m_top->ShowStudy(m_package, MEAS_KEY_2D);
  m_scanPages = BuildScanPages<HAppPresetPage>(this, kScanPages, 10, 70, 743, 480, 6, kMeasureScanPages, m_package);
  ApplyMenuMode();
  NotifyParentData(MEAS_PRESET_NOTIFY_CUSTOM_BUTTONS, 1);
}

void HAppPresetTopPage::OnPageHide() {
  NotifyParentData(MEAS_PRESET_NOTIFY_CUSTOM_BUTTONS, 0);
  m_name = nullptr;
  m_sameMenuBox = nullptr;
  m_top = nullptr;
  m_scanPages = nullptr;
}

void HAppPresetTopPage::ApplyMenuMode() {
  if (!m_top || !m_scanPages) return;
  if (m_sameMenu) {
    m_scanPages->Hide();
    m_scanPages->SetVisibleFlag(false);
    m_top->SetVisibleFlag(true);
    m_top->ShowStudy(m_package, MEAS_KEY_2D);
    m_top->Show();
  } else {
    m_top->Hide();
    m_top->SetVisibleFlag(false);
    m_scanPages->SetVisibleFlag(true);
    ForEachScanPage(m_scanPages, [&](HScanModeStudyPage* p) { p->SetPackage(m_package); });
    m_scanPages->Show();
  }
  if (m_sameMenuBox) m_sameMenuBox->SetCheck(m_sameMenu);
}

void HAppPresetTopPage::RenamePackage() {
  if (!m_name || !m_package || !m_package->IsCustom()) return;
  const char* text = m_name->GetText();
  if (std::strcmp(text, m_package->GetName()) == 0) return;
  m_package->SetName(text);
  // The package's studies carry its name; the trees' roots show it.
  for (int32_t key : kMeasPackageKeys)
    if (auto* study = dynamic_cast<HMeasStudyDefExCustom*>(FindStudyDefInMap(*m_package, key))) study->SetName(text);
  if (m_top) m_top->ShowName(text);
  ForEachScanPage(m_scanPages, [&](HScanModeStudyPage* p) {
    if (auto* panel = dynamic_cast<HMeasPresetAppPanel*>(p->GetPanel())) panel->ShowName(text);
  });
  m_modified = true;
}

void HAppPresetTopPage::ToggleSameMenu() {
  m_sameMenu = m_sameMenuBox && m_sameMenuBox->GetCheck();
  if (m_package && m_package->IsCustom()) {
    // The scan mode shown is the menu every scan mode takes.
    auto* shown = m_scanPages ? dynamic_cast<HScanModeStudyPage*>(m_scanPages->GetCurrentPage()) : nullptr;
    bool copy = m_sameMenu;
    m_state.ApplySameMenuSetting(&copy, shown ? shown->GetKey() : MEAS_KEY_2D);
    m_modified = true;
  }
  ApplyMenuMode();
}

void HAppPresetTopPage::OnChildMail(HChildMessage& r) {
  if (r.mailId == WN_CHECK_TOGGLED && r.senderId == kSameMenu) {
    ToggleSameMenu();
    return;
  }
  if (r.mailId == WN_TEXT_CHANGED && r.senderId == kNameEdit) {
    RenamePackage();
    return;
  }
  if (r.mailId == WN_CLICK && r.senderId == kNewPackage) {
    NewPackage();
    return;
  }
  if (r.mailId == WN_CLICK && r.senderId == kAdvanced) {
    Advanced();
    return;
  }
  HAbstractPage::OnChildMail(r);
}

void HAppPresetTopPage::OnChildNotify(HChildMessage& r) {
  if (m_state.HandleNotify(r)) {
    if (r.mailId == HAppPresetPackageState::kSetModified) m_modified = true;
    // The exam mode the dialog edits is the one the page holds.
    if (r.mailId == HAppPresetPackageState::kGetExamMode) r.result = m_examMode;
    return;
  }
  HAbstractPage::OnChildNotify(r);
}

// ------------------------------------------------------------ caliper page

void HGeneralPresetTopPage::SetExamMode(int32_t examMode) {
  m_package = ExamModePackage(examMode, kGeneralPackages);
  ForEachScanPage(m_scanPages, [&](HScanModeStudyPage* p) { p->SetPackage(m_package); });
}

void HGeneralPresetTopPage::OnPageShow() {
  if (!m_package) SetExamMode(AskExamMode(this));
  m_scanPages = BuildScanPages<HGeneralPresetPage>(this, kScanPages, 20, 20, 729, 530, 14, kCaliperScanPages, m_package);
  m_scanPages->Show();
}

// ------------------------------------------------------------- report page

namespace {

// Exam modes whose report template is their emergency one, fixed here.
constexpr int32_t kEmergencyExamModes[] = {22, 31, 32, 33, 34};
bool IsEmergencyExamMode(int32_t examMode) {
  return std::find(std::begin(kEmergencyExamModes), std::end(kEmergencyExamModes), examMode) !=
         std::end(kEmergencyExamModes);
}

// Templates the user neither edits, deletes nor exports.
bool IsBuiltinTemplate(const HReportTemplate& t) { return t.IsImtTemplate() || t.IsEmergencyTemplate(); }

struct ReportButton {
  int32_t id, y, focus;
  const char* text;
};
constexpr ReportButton kReportButtons[] = {
    {HReportPresetPage::kDefault, 40, 19, "Default#04"}, {HReportPresetPage::kMoveUp, 95, 20, "Move Up"},
    {HReportPresetPage::kMoveDown, 150, 21, "Move Down"}, {HReportPresetPage::kNew, 200, 22, "New"},
    {HReportPresetPage::kEdit, 255, 23, "Edit"},          {HReportPresetPage::kDelete, 310, 24, "Delete"},
    {HReportPresetPage::kExport, 365, 25, "Export"},      {HReportPresetPage::kImport, 420, 26, "Import"},
};

}  // namespace

HReportPresetPage::HReportPresetPage(int32_t id) : HAbstractPage(id) {
  CreateChildMailQueue(32);
  // The user's own studies: the page edits a copy of the store's.
  SendMail(REPORT_CUSTOM_STUDY_STORE_ID, RPT_CUSTOM_STUDY_MAIL_GET, 0, reinterpret_cast<intptr_t>(&m_customStudies));
  HMeasPresetInfoAccessor* a = GetMeasPresetInfoAccessorHolder().Get();
  if (!a) return;
  a->GetReportTemplates(m_templates);
  std::vector<int32_t> modes;
  a->GetExamModeIds(modes);
  for (int32_t mode : modes) {
    std::string key;
    a->GetExamReportTemplateId(mode, key);
    const bool marked = std::any_of(m_templates.begin(), m_templates.end(),
                                    [&](const HReportTemplate* t) { return t->HasExamMode(mode); });
    if ((!key.empty() && !marked) || IsEmergencyExamMode(mode)) MarkDefault(key, mode);
  }
}

HReportPresetPage::~HReportPresetPage() { DeleteReportTemplates(m_templates); }

void HReportPresetPage::MarkDefault(const std::string& key, int32_t examMode) {
  HReportTemplate* chosen = FindTemplate(key);
  if (!chosen) return;
  for (HReportTemplate* t : m_templates)
    if (t != chosen && t->id != key) t->RemoveExamMode(examMode);
  chosen->AddExamMode(examMode);
}

HReportTemplate* HReportPresetPage::FindTemplate(const std::string& key) const {
  for (HReportTemplate* t : m_templates)
    if (t->id == key) return t;
  return nullptr;
}

HButton* HReportPresetPage::GetButton(int32_t id) const {
  for (HButton* b : m_buttons)
    if (b->GetObjectId() == id) return b;
  return nullptr;
}

void HReportPresetPage::SetExamMode(int32_t examMode) {
  m_examMode = examMode;
  if (m_list) LoadTemplates(-1);
}

void HReportPresetPage::OnPageShow() {
  if (m_examMode < 0) m_examMode = AskExamMode(this);
  HCtrlAbstractFactory* f = FactoryOf(this);
  HLabel* label = f->CreateLabel(this, kListLabel, 20, 10, 131, 23);
  label->SetText(Translate("Report Model List"));
  label->Show();
  m_buttons.clear();
  for (const ReportButton& b : kReportButtons) {
    HButton* button = f->CreateButton(this, b.id, 630, b.y, 113, 38);
    button->SetText(Translate(b.text));
    button->SetFocusIndex(b.focus);
    button->Show();
    m_buttons.push_back(button);
  }
  m_list = f->CreateListView(this, kTemplateList, 20, 40, 589, 508);
  m_list->SetFocusIndex(18);
  m_list->SetSortable(false);
  // Several rows at once: clicks with the modifier add to the selection.
  m_list->SetSelectionMode(2);
  m_list->Show();
  const int16_t widths[] = {160, static_cast<int16_t>(m_list->GetPortWidth() - 165)};
  const char* titles[] = {Translate("Default#02"), Translate("Template Name")};
  m_list->SetHeaderTitles(2, widths, titles);
  LoadTemplates(-1);
}

void HReportPresetPage::OnPageHide() {
  m_list = nullptr;
  m_buttons.clear();
}

void HReportPresetPage::InsertRow(const HReportTemplate& t, int32_t index) {
  auto* row = new HListItem(t.id.c_str());
  row->SetOwner(m_list);
  auto* mark = new HListCell(row);
  mark->SetText(t.HasExamMode(m_examMode) ? kDefaultMark : "");
  row->AddCell(mark);
  auto* name = new HListCell(row);
  name->SetText(GetReportTemplateDisplayName(t).c_str());
  row->AddCell(name);
  m_list->InsertItem(row, index);
}

void HReportPresetPage::LoadTemplates(int32_t row) {
  if (!m_list) return;
  m_list->DeleteAllItems();
  const auto own = [&](const HReportTemplate* t) { return t->HasExamMode(m_examMode); };
  if (!m_templates.empty() && std::none_of(m_templates.begin(), m_templates.end(), own))
    m_templates.front()->AddExamMode(m_examMode);
  if (row < 0)
    row = static_cast<int32_t>(std::find_if(m_templates.begin(), m_templates.end(), own) - m_templates.begin());
  for (const HReportTemplate* t : m_templates) InsertRow(*t, -1);
  m_list->SelectAllItems(false);
  if (m_list->IsValidIndex(row)) m_list->SetItemSelected(row, true);
  m_list->Refresh(0);
  UpdateButtons();
}

int32_t HReportPresetPage::SelectedRow() const { return m_list ? m_list->GetFirstSelectedIndex() : -1; }

void HReportPresetPage::UpdateButtons() {
  if (!m_list) return;
  const int32_t n = m_list->GetItemCount(), s = SelectedRow();
  const std::vector<int16_t> chosen = m_list->GetSelectedIndices();
  std::set<int32_t> on = {kDefault, kMoveUp, kMoveDown, kNew, kEdit, kDelete, kExport, kImport};
  const bool room = n < kMaxTemplates;
  if (n < 1 || s < 0) {
    on = room ? std::set<int32_t>{kNew, kImport} : std::set<int32_t>{};
  } else if (chosen.size() > 1) {
    on = {kNew, kDelete, kImport, kExport};
    for (int16_t r : chosen)
      if (IsBuiltinTemplate(*m_templates[static_cast<size_t>(r)])) {
        on.erase(kDelete);
        on.erase(kExport);
      }
  } else {
    if (s == 0) on.erase(kMoveUp);
    if (s == n - 1) on.erase(kMoveDown);
    if (m_templates[static_cast<size_t>(s)]->HasExamMode(m_examMode)) on.erase(kDefault);
    if (IsBuiltinTemplate(*m_templates[static_cast<size_t>(s)]))
      for (int32_t id : {kEdit, kDelete, kExport}) on.erase(id);
    if (IsEmergencyExamMode(m_examMode)) on.erase(kDefault);
  }
  if (!room) {
    on.erase(kNew);
    on.erase(kImport);
  }
  for (HButton* b : m_buttons) b->SetEnabled(on.count(b->GetObjectId()) != 0);
}

void HReportPresetPage::SetDefaultTemplate() {
  const int32_t s = SelectedRow();
  if (s < 0) return;
  // The exam mode's own default template is asked for and generated first;
  // neither acts on this machine, so the chosen template is marked.
  bool defaultExists = false;
  HDefaultTemplateIsExsitingService check(&defaultExists);
  HReportTemplateAutoGenerateService generate(m_examMode);
  if (!RunPresetService(check) || !RunPresetService(generate)) return;
  MarkDefault(m_templates[static_cast<size_t>(s)]->id, m_examMode);
  m_modified = true;
  LoadTemplates(s);
}

void HReportPresetPage::MoveTemplateUp() {
  const int32_t s = SelectedRow();
  if (!m_list || m_list->GetItemCount() < 2 || s <= 0) return;
  std::swap(m_templates[static_cast<size_t>(s)], m_templates[static_cast<size_t>(s - 1)]);
  m_modified = true;
  LoadTemplates(s - 1);
}

void HReportPresetPage::MoveTemplateDown() {
  const int32_t s = SelectedRow();
  if (!m_list || s < 0 || s >= m_list->GetItemCount() - 1) return;
  std::swap(m_templates[static_cast<size_t>(s)], m_templates[static_cast<size_t>(s + 1)]);
  m_modified = true;
  LoadTemplates(s + 1);
}

bool HReportPresetPage::RunEditor(HReportTemplate& report) {
  HReportNameCompareList names;
  for (const HReportTemplate* t : m_templates) names.push_back({t->name, t->id});
  HReportCustomStudyList studies(&m_customStudies);
  HReportTemplateConfigDlg editor(this, 0, 0, 0, &report, &names, &studies, m_examMode);
  return editor.DoModal() == DIALOG_OK;
}

void HReportPresetPage::NewTemplate() {
  if (!m_list || m_list->GetItemCount() >= kMaxTemplates) return;
  std::unique_ptr<HReportTemplate> report(NewReportTemplate());
  if (!RunEditor(*report)) return;
  m_templates.push_back(report.release());
  m_modified = true;
  LoadTemplates(static_cast<int32_t>(m_templates.size()) - 1);
}

void HReportPresetPage::EditTemplate() {
  const int32_t s = SelectedRow();
  if (s < 0) return;
  HReportTemplate* original = m_templates[static_cast<size_t>(s)];
  std::unique_ptr<HReportTemplate> copy(NewEmptyReportTemplate());
  copy->Assign(*original);
  if (!RunEditor(*copy)) return;
  original->Assign(*copy);
  m_modified = true;
  LoadTemplates(s);
}

void HReportPresetPage::DeleteTemplates() {
  if (!m_list) return;
  if (!ShowConfirmBoxUi(Translate("Are you sure you want to delete selected items?"), Translate("Confirm"),
                        Translate("OK"), Translate("Cancel")))
    return;
  const int32_t first = SelectedRow();
  std::vector<std::string> keys;
  for (int16_t r : m_list->GetSelectedIndices()) keys.push_back(m_templates[static_cast<size_t>(r)]->id);
  for (const std::string& key : keys) {
    if (key.empty()) continue;
    auto it = std::find_if(m_templates.begin(), m_templates.end(), [&](const HReportTemplate* t) { return t->id == key; });
    if (it == m_templates.end()) continue;
    delete *it;
    m_templates.erase(it);
  }
  const int32_t row = first == 0 && m_list->GetItemCount() > 1 ? 0 : first - 1;
  m_modified = true;
  LoadTemplates(row);
}

void HReportPresetPage::ExportTemplates() {
  if (!m_list) return;
  const std::string path = ChoosePresetFile(false);
  if (path.empty()) return;
  HReportTemplateList chosen;
  for (int16_t r : m_list->GetSelectedIndices()) chosen.push_back(m_templates[static_cast<size_t>(r)]);
  HReportTemplateExportService service(chosen, path);
  if (RunPresetService(service)) LoadTemplates(SelectedRow());
}

namespace {

// An item the definitions know: a group, or one whose definition is there.
bool IsKnownReportItem(const HReportItemDataDef& item) {
  const HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  return item.IsGroup() || defs.FindDef(item.GetMeasId()) || defs.FindItemDef(item.GetMeasId());
}

// Every item of the tree judged against the definitions: the invalid ones
// go into the set.
void MarkReportItemsValid(const HReportItemDataDef& group, std::set<const HReportItemDataDef*>& invalid) {
  for (int32_t i = 0; i < group.GetChildCount(); ++i) {
    const HReportItemDataDef* child = group.GetChild(i);
    if (!child) continue;
    if (!IsKnownReportItem(*child)) invalid.insert(child);
    if (child->IsGroup()) MarkReportItemsValid(*child, invalid);
  }
}

// Every study, depth first, loses the items marked invalid.
void RemoveInvalidReportItems(HReportTemplate& t, HReportItemDataDef& group,
                              const std::set<const HReportItemDataDef*>& invalid) {
  for (int32_t i = group.GetChildCount() - 1; i >= 0; --i) {
    HReportItemDataDef* child = group.GetChild(i);
    if (!child) continue;
    if (child->IsGroup())
      RemoveInvalidReportItems(t, *child, invalid);
    else if (invalid.count(child))
      t.GetItemManager()->RemoveItem(child, group.GetId());
  }
}

}  // namespace

void HReportPresetPage::ImportTemplates() {
  if (!m_list) return;
  const std::string path = ChoosePresetFile(true);
  if (path.empty()) return;
  HReportTemplateList imported;
  HReportTemplateImportService service(imported, path);
  if (!RunPresetService(service)) {
    DeleteReportTemplates(imported);
    ShowErrorBoxUi(Translate("Import failed!"));
    return;
  }
  if (imported.empty()) {
    ShowWarningBoxUi(Translate("Unvalid report template data!"));
    return;
  }
  for (HReportTemplate* t : imported) {
    if (HReportItemDataDef* root = t->GetReportItemRoot()) {
      std::set<const HReportItemDataDef*> invalid;
      MarkReportItemsValid(*root, invalid);
      RemoveInvalidReportItems(*t, *root, invalid);
    }
    const std::string shown = GetReportTemplateDisplayName(*t);
    auto same = std::find_if(m_templates.begin(), m_templates.end(),
                             [&](const HReportTemplate* e) { return e->name == shown; });
    if (same != m_templates.end()) {
      if (!ShowConfirmBoxUi(Translate("Repeated Name! Cover it?"), Translate("Confirm"), Translate("OK"),
                            Translate("Cancel"))) {
        delete t;
        continue;
      }
      t->id = MakeTemplateKey();
      delete *same;
      *same = t;
      continue;
    }
    // The store holds no more than its limit.
    if (static_cast<int32_t>(m_templates.size()) >= kMaxTemplates) {
      delete t;
      continue;
    }
    t->id = MakeTemplateKey();
    m_templates.push_back(t);
  }
  m_modified = true;
  LoadTemplates(SelectedRow());
}

void HReportPresetPage::CheckTemplateLimit() {
  if (!m_list || m_list->GetItemCount() < kMaxTemplates) return;
  ShowWarningBoxUi(Translate("Maximum templates system can provide!"));
  for (HButton* b : m_buttons)
    if (b->GetObjectId() == kNew || b->GetObjectId() == kImport) b->SetEnabled(false);
}

void HReportPresetPage::SaveTemplates(const std::vector<int32_t>& examModes) {
  HMeasPresetInfoAccessor* a = GetMeasPresetInfoAccessorHolder().Get();
  if (!a) return;
  for (int32_t mode : examModes)
    if (!m_templates.empty() && std::none_of(m_templates.begin(), m_templates.end(),
                                             [&](const HReportTemplate* t) { return t->HasExamMode(mode); }))
      m_templates.front()->AddExamMode(mode);
  // The studies first: the templates' store writes the file they share.
  SendMail(REPORT_CUSTOM_STUDY_STORE_ID, RPT_CUSTOM_STUDY_MAIL_SET, 0, reinterpret_cast<intptr_t>(&m_customStudies));
  a->SaveReportTemplates(m_templates);
  for (int32_t mode : examModes) {
    std::string key;
    for (const HReportTemplate* t : m_templates)
      if (t->HasExamMode(mode)) {
        key = t->id;
        break;
      }
    SendMail(EXAM_MODE_MANAGER_ID, MEAS_MAIL_SET_REPORT_TEMPLATE, static_cast<uint16_t>(mode),
             reinterpret_cast<intptr_t>(&key));
  }
  m_modified = false;
}

void HReportPresetPage::OnChildMail(HChildMessage& r) {
  if (r.mailId == WN_CLICK) {
    switch (r.senderId) {
      case kDefault: SetDefaultTemplate(); break;
      case kNew: NewTemplate(); break;
      case kEdit: EditTemplate(); break;
      case kMoveUp: MoveTemplateUp(); break;
      case kMoveDown: MoveTemplateDown(); break;
      case kDelete: DeleteTemplates(); break;
      case kExport: ExportTemplates(); break;
      case kImport: ImportTemplates(); break;
      default: break;
    }
    UpdateButtons();
    // A template more may have reached the limit.
    if (r.senderId == kNew || r.senderId == kImport) CheckTemplateLimit();
  }
  if (r.mailId == IV_CURRENT_ROW || r.mailId == IV_CLICK_ON_NOTHING) UpdateButtons();
  HAbstractPage::OnChildMail(r);
}

// ----------------------------------------------------------- parameter page

HParameterPresetPage::HParameterPresetPage(int32_t id, const HMeasLibPresetLayout& layout)
    : HAbstractPage(id), m_layout(layout) {
  constexpr size_t kCachedExamModes = 40;
  m_cache.reserve(kCachedExamModes);
}

void BuildParameterPresetPage(HMeasLibPresetLayout& l) {
  HParameterPresetPage* page = l.parameterPage;
  HGroupBox* group = l.factory->CreateGroupBox(page, HParameterPresetPage::kGroup, 12, 20, 736, 528);
  group->SetText(Translate("Auto Spectrum Calculation Result"));
  group->SetFocusIndex(27);
  group->Show();
  l.parameterGroup = group;
  l.parameterBoxes.clear();
  int32_t focus = kFirstResultFocus;
  for (const ResultBox& b : kResultBoxes) {
    HCheckBox* box = l.factory->CreateCheckBox(group, b.id, b.x, b.y, b.w, 23);
    box->SetText(Translate(b.text));
    box->SetFocusIndex(focus++);
    box->Show();
    l.parameterBoxes.push_back(box);
  }
}

void HParameterPresetPage::OnPageShow() {
  m_layout.BuildParameterPage(this);
  ShowExamMode(AskExamMode(this));
}

void HParameterPresetPage::OnPageHide() {
  m_layout.parameterGroup = nullptr;
  m_layout.parameterBoxes.clear();
}

HCheckBox* HParameterPresetPage::GetBox(int32_t id) const {
  for (HCheckBox* b : m_layout.parameterBoxes)
    if (b->GetObjectId() == id) return b;
  return nullptr;
}

HPWParameterValues* HParameterPresetPage::Find(int32_t examMode) {
  auto it = std::find_if(m_cache.begin(), m_cache.end(),
                         [&](const HPWParameterValues& r) { return r.examMode == examMode; });
  return it == m_cache.end() ? nullptr : &*it;
}

void HParameterPresetPage::ShowExamMode(int32_t examMode) {
  m_examMode = examMode;
  if (const HPWParameterValues* cached = Find(examMode)) {
    ShowRecord(*cached);
    return;
  }
  HPWParameterValues record;
  HGetPWParameterPresetService read(examMode, &record);
  RunPresetService(read);
  m_cache.push_back(record);
  ShowRecord(m_cache.back());
}

void HParameterPresetPage::ShowRecord(const HPWParameterValues& record) {
  if (m_layout.parameterBoxes.size() != std::size(kResultBoxes)) return;
  for (size_t i = 0; i < m_layout.parameterBoxes.size(); ++i) m_layout.parameterBoxes[i]->SetCheck(record.*kResultBoxes[i].flag != 0);
}

void HParameterPresetPage::ToggleValue(int32_t boxId) {
  if (m_layout.parameterBoxes.size() != std::size(kResultBoxes)) return;
  HCheckBox* pv = GetBox(kPVBox);
  if (boxId == kPVBox) {
    if (pv->GetCheck())
      for (HCheckBox* b : m_layout.parameterBoxes)
        if (b != pv) b->SetCheck(false);
  } else {
    pv->SetCheck(false);
  }
  HPWParameterValues record;
  record.examMode = AskExamMode(this);
  for (size_t i = 0; i < m_layout.parameterBoxes.size(); ++i) record.*kResultBoxes[i].flag = m_layout.parameterBoxes[i]->GetCheck() ? 1 : 0;
  if (HPWParameterValues* cached = Find(record.examMode))
    *cached = record;
  else
    m_cache.push_back(record);
  m_modified = true;
}

void HParameterPresetPage::SaveValues() {
  for (HPWParameterValues& r : m_cache) {
    HSetPWParameterPresetService write(r.examMode, &r);
    RunPresetService(write);
  }
  m_modified = false;
}

void HParameterPresetPage::OnChildMail(HChildMessage& r) {
  if (r.mailId == WN_CHECK_TOGGLED && GetBox(r.senderId)) {
    ToggleValue(r.senderId);
    return;
  }
  HAbstractPage::OnChildMail(r);
}

// ------------------------------------------------------------------ dialog

HMeasLibPresetDlgEx::HMeasLibPresetDlgEx(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                         int32_t height, int32_t examMode)
    : HPanelCtrl(parent, id, x, y, width, height) {
  CreateChildMailQueue(32);
  const std::vector<int32_t> ids = MeasPresetExamModeIds();
  m_examMode = examMode;
  if (!ids.empty() && std::find(ids.begin(), ids.end(), examMode) == ids.end()) m_examMode = ids.front();
}

HMeasLibPresetDlgEx::~HMeasLibPresetDlgEx() {
  if (m_built) HMeasPropertyPanelFactoryHolder::DestroyInstance();
  // What was not applied is thrown away: the stores read their files again.
  if (m_built && IsModified())
    if (HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get()) presets->ReloadMeasPresets();
}

void HMeasLibPresetDlgEx::Show() {
  if (!m_built) Build();
  HPanelCtrl::Show();
}

int32_t& LayoutVariant() {
  static int32_t variant = 1;
  return variant;
}

HMeasLibPresetLayout::HMeasLibPresetLayout() : factory(GetDialogFactory(0)) {
  for (Builder& b : dialogBuilders) b = BuildMeasLibPresetDlg;
  for (Builder& b : parameterBuilders) b = BuildParameterPresetPage;
}

int32_t HMeasLibPresetLayout::Entry() {
  variant = LayoutVariant();
  return variant >= 0 && variant < kVariants ? variant : 1;
}

void HMeasLibPresetLayout::BuildDialog(HMeasLibPresetDlgEx* owner) {
  dialog = owner;
  dialogBuilders[Entry()](*this);
}

void HMeasLibPresetLayout::BuildParameterPage(HParameterPresetPage* owner) {
  parameterPage = owner;
  parameterBuilders[Entry()](*this);
}

void BuildMeasLibPresetDlg(HMeasLibPresetLayout& l) {
  using D = HMeasLibPresetDlgEx;
  D* d = l.dialog;
  HCtrlAbstractFactory* f = l.factory;
  d->SetWidth(D::kBuiltWidth);
  d->SetHeight(D::kBuiltHeight);
  AddSetupPageGround(d);
  l.examCombo = f->CreateComboBox(d, D::kExamCombo, 124, 36, 140, 23);
  l.examCombo->SetFocusIndex(1);
  l.examCombo->Show();
  l.examLabel = f->CreateLabel(d, D::kExamLabel, 20, 36, 100, 23);
  l.examLabel->SetText(Translate("Exam Mode"));
  l.examLabel->Show();
  const struct {
    int32_t id;
    const char* text;
    int32_t x, y, w, h, focus;
    HButton** keep;
  } kButtons[] = {{D::kApply, "Apply", 656, 672, 130, 45, 11, &l.apply},
                  {D::kImportCustom, "Import Custom", 20, 672, 130, 45, 9, &l.importCustom},
                  {D::kExportCustom, "Export Custom", 329, 672, 130, 45, 10, &l.exportCustom}};
  for (const auto& b : kButtons) {
    HButton* button = f->CreateButton(d, b.id, b.x, b.y, b.w, b.h);
    button->SetText(Translate(b.text));
    button->SetFocusIndex(b.focus);
    *b.keep = button;
  }
  l.pages = f->CreatePageCtrl(d, D::kPages, 20, 70, 764, 595);
  l.pages->SetFocusIndex(2);
  const char* const titles[4] = {"Measure#01", "Caliper", "Report", "Parameter"};
  for (int32_t i = 0; i < 4; ++i) l.pages->AddPage(Translate(titles[i]), l.pageObjects[i]);
  l.pages->Show();
  for (HButton* b : {l.apply, l.importCustom, l.exportCustom}) b->Show();
}

void HMeasLibPresetDlgEx::Build() {
  m_built = true;
  // The trees' "Property" dialogs take their panels from here.
  HMeasPropertyPanelFactoryHolder* holder = HMeasPropertyPanelFactoryHolder::GetInstance();
  holder->SetFactory(new HMeasPropertyPanelFactoryImp());
  m_layout = std::make_unique<HMeasLibPresetLayout>();
  // The pages may ask the dialog for the exam mode while they are built.
  m_measure = new HAppPresetTopPage(kMeasurePage);
  m_caliper = new HGeneralPresetTopPage(kCaliperPage);
  m_report = new HReportPresetPage(kReportPage);
  m_parameter = new HParameterPresetPage(kParameterPage, *m_layout);
  m_layout->pageObjects[0] = m_measure;
  m_layout->pageObjects[1] = m_caliper;
  m_layout->pageObjects[2] = m_report;
  m_layout->pageObjects[3] = m_parameter;
  m_layout->BuildDialog(this);
  m_examCombo = m_layout->examCombo;
  m_apply = m_layout->apply;
  m_import = m_layout->importCustom;
  m_export = m_layout->exportCustom;
  m_pages = m_layout->pages;
  FillExamCombo();
  SelectExamMode(m_selectedRow, false);
}

void HMeasLibPresetDlgEx::FillExamCombo() {
  std::vector<HExamModeDesc> modes;
  SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_LIST, 0, reinterpret_cast<intptr_t>(&modes));
  m_examCombo->DeleteAllItems();
  int16_t row = 0;
  for (const HExamModeDesc& d : modes) {
    const char* name = d.name;
    const bool blank = std::all_of(name, name + strnlen(name, sizeof d.name), [](char c) { return c == ' '; });
    m_examCombo->InsertItem(blank ? "" : name, -1, blank ? 0 : d.id, nullptr, 0);
    if (d.id == m_examMode) m_selectedRow = row;
    ++row;
  }
  if (m_selectedRow < 0 && !modes.empty()) m_selectedRow = 0;
}

void HMeasLibPresetDlgEx::SelectExamMode(int16_t row, bool byUser) {
  if (!m_examCombo || row < 0) return;
  if (byUser && row == m_selectedRow) return;
  m_selectedRow = row;
  m_examCombo->SetCurSel(row);
  m_examMode = m_examCombo->GetItemData(row);
  ShowExamMode();
}

void HMeasLibPresetDlgEx::ShowExamMode() {
  m_measure->SetExamMode(m_examMode);
  m_caliper->SetExamMode(m_examMode);
  m_report->SetExamMode(m_examMode);
  m_parameter->ShowExamMode(m_examMode);
}

namespace {

constexpr int32_t kCustomMeasureStoreId = 2155;
constexpr char kExportFailed[] = "Export Custom Measure Failed!";

// Onto a disc: the copy is staged as "temp.dat" (an old one goes first) and
// burnt under the name chosen.
bool BurnCopy(const char* source, const std::string& target) {
  const std::string folder = PresetStagingFolder();
  if (folder.empty()) return false;
  const std::string staging = folder + "temp.dat";
  HFsObj fs;
  if (fs.IsFileExist(staging.c_str()) && !fs.DeleteFile(staging.c_str())) return false;
  HFileUtilProgressNotify progress;
  HFileUtilInquire overwrite(true);
  if (!HFileUtil().CopyFile(staging.c_str(), source, &progress, &overwrite)) return false;
  int32_t job = 0;
  return HBurnMng::Instance() && HBurnMng::Instance()->StartDiscBurn({{staging, target}}, &job, 1) == BURN_ACCEPTED;
}

}  // namespace

void HMeasLibPresetDlgEx::ExportCustomMeasure() {
  const std::string target = ChoosePresetFile(false);
  if (target.empty()) return;
  SendMail(kCustomMeasureStoreId, MEAS_MAIL_SAVE, 0, 0);
  char source[kPresetPathBuffer] = {};
  if (!SendMail(kCustomMeasureStoreId, MEAS_MAIL_CUSTOM_FILE_PATH, 0, reinterpret_cast<intptr_t>(source))) {
    ShowErrorBoxUi(Translate(kExportFailed));
    return;
  }
  if (IsPresetDiscPath(target)) {
    // A started burn says the rest itself.
    if (!BurnCopy(source, target)) ShowErrorBoxUi(Translate(kExportFailed));
    return;
  }
  HFileUtilProgressNotify progress;
  HFileUtilInquire overwrite(true);
  if (HFileUtil().CopyFile(target.c_str(), source, &progress, &overwrite))
    ShowWarningBoxUi(Translate("Export Custom Measure Succeed!"));
  else
    ShowErrorBoxUi(Translate(kExportFailed));
}

void HMeasLibPresetDlgEx::ImportCustomMeasure() {
  const std::string path = ChoosePresetFile(true);
  if (path.empty()) return;
  if (!SendMail(kCustomMeasureStoreId, MEAS_MAIL_IMPORT_CUSTOM_FILE, 0, reinterpret_cast<intptr_t>(path.c_str()))) {
    ShowErrorBoxUi(Translate("Import Custom Measure Failed!"));
    return;
  }
  m_measure->RefreshForExamMode();
  m_measure->SetModified();
  ShowWarningBoxUi(Translate("Import Custom Measure Succeed!"));
}

bool HMeasLibPresetDlgEx::IsModified() {
  return m_built && (m_measure->IsModified() || m_parameter->IsModified() || m_report->IsModified());
}

void HMeasLibPresetDlgEx::SaveData() {
  if (!m_built || !IsModified()) return;
  // A package that breaks the name rules keeps the dialog on it, unsaved.
  if (!m_measure->CommitPackage()) return;
  m_parameter->SaveValues();
  if (m_report->IsModified()) m_report->SaveTemplates(MeasPresetExamModeIds());
  if (HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get()) presets->SaveMeasPresets();
  m_measure->ClearModified();
}

void HMeasLibPresetDlgEx::ShowCustomButtons(bool on) {
  for (HButton* b : {m_import, m_export}) {
    if (!b) continue;
    b->SetVisibleFlag(on);
    if (on)
      b->Show();
    else
      b->Hide();
  }
}

void HMeasLibPresetDlgEx::OnMail(HMessage& r) {
  if (r.mailId == MAIL_CURRENT_EXAM_MODE) {
    r.result = static_cast<int16_t>(m_examMode);
    return;
  }
  HPanelCtrl::OnMail(r);
}

void HMeasLibPresetDlgEx::OnChildNotify(HChildMessage& r) {
  switch (r.mailId) {
    case MEAS_PRESET_NOTIFY_EXAM_MODE: r.result = m_examMode; return;
    case MEAS_PRESET_NOTIFY_CUSTOM_BUTTONS: ShowCustomButtons(r.data != 0); return;
    default: HPanelCtrl::OnChildNotify(r); return;
  }
}

void HMeasLibPresetDlgEx::OnChildMail(HChildMessage& r) {
  if (r.mailId == WN_CLICK && r.senderId == kApply) {
    SaveData();
    return;
  }
  if (r.mailId == WN_CLICK && r.senderId == kExportCustom) {
    ExportCustomMeasure();
    return;
  }
  if (r.mailId == WN_CLICK && r.senderId == kImportCustom) {
    ImportCustomMeasure();
    return;
  }
  if (r.mailId == COMBO_MAIL_CHOSEN && r.senderId == kExamCombo) {
    SelectExamMode(m_examCombo->GetCurSel(), true);
    return;
  }
  HPanelCtrl::OnChildMail(r);
}
