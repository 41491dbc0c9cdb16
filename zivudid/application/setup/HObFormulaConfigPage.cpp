#include "zivudid/application/setup/HObFormulaConfigPage.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "zivudid/application/preset/application/meas/HOBInfoPresetPage.h"
#include "zivudid/application/setup/HSystemPresetPages.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HObFormulaMails.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/presets/HMeasPresetStores.h"
#include "zivudid/component/measure/presets/obtable/HObFormulaNameCheckers.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HPageCtrl.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {
constexpr int32_t kObTableStoreId = OB_TABLE_STORE_ID;
// The page's mails that belong to one OB page.
constexpr int32_t kGaPageMails[] = {OB_STAGE_MAIL_GA_FORMULA_ADDED, OB_MAIL_REFRESH_AUTHORS, OB_STAGE_MAIL_GA_TABLE_ADDED,
                                    OB_PAGE_MAIL_GA_AUTHOR_NAMES};
constexpr int32_t kFgPageMails[] = {OB_STAGE_MAIL_FG_FORMULA_ADDED, OB_STAGE_MAIL_FG_TABLE_ADDED, OB_PAGE_MAIL_FG_AUTHOR_NAMES};
// The measurement options the OB pages show: SD display, EDD display and
// the OB graph layout, by their places in the option record.
constexpr int32_t kSdDisplayOption = 6, kEddDisplayOption = 7, kGraphLayoutOption = 9;

void ReadOptions(HObject& asker, MeasOptionRecord& into) {
  asker.SendMail(MEAS_OPTION_STORE_ID, MEAS_OPTION_MAIL_RECORD, MEAS_OPTION_RECORD_OUT, reinterpret_cast<intptr_t>(&into));
}

intptr_t OptionValue(MeasOptionRecord& record, int32_t index) {
  const HMeasOptionField f = FindMeasOptionField(record, index);
  return f.i32 ? *f.i32 : f.u8 ? *f.u8 : 0;
}

// True when the value changed.
bool SetOptionValue(MeasOptionRecord& record, int32_t index, intptr_t value) {
  const HMeasOptionField f = FindMeasOptionField(record, index);
  if (f.i32 && *f.i32 != static_cast<int32_t>(value)) {
    *f.i32 = static_cast<int32_t>(value);
    return true;
  }
  if (f.u8 && *f.u8 != static_cast<uint8_t>(value != 0)) {
    *f.u8 = static_cast<uint8_t>(value != 0);
    return true;
  }
  return false;
}

struct UnitBoxRow {
  int32_t box, label, x, y;
  const char* caption;
};
// The five unit boxes and their labels inside the unit group.
constexpr UnitBoxRow kUnitBoxes[] = {{HObFormulaConfigPage::kDistanceBox, 32861, 20, 30, "Distance"},
                                     {HObFormulaConfigPage::kSlopeBox, 32865, 280, 30, "Slope"},
                                     {HObFormulaConfigPage::kVolumeBox, 32863, 520, 30, "Volume#02"},
                                     {HObFormulaConfigPage::kAreaBox, 32862, 20, 90, "Area"},
                                     {HObFormulaConfigPage::kTimeBox, 32864, 280, 90, "Time#02"}};
}  // namespace

const std::vector<int32_t>& HObFormulaConfigPage::UnitChoices(int32_t boxId) {
  static const std::vector<int32_t> distance{3002, 3001}, area{2003, 2002}, volume{6001, 6000}, time{10002, 10000},
      slope{17001, 17002, 17000}, none;
  switch (boxId) {
    case kDistanceBox: return distance;
    case kAreaBox: return area;
    case kVolumeBox: return volume;
    case kTimeBox: return time;
    case kSlopeBox: return slope;
    default: return none;
  }
}

namespace {
const char* UnitText(int32_t unit) {
  switch (unit) {
    case 3002: return "mm";
    case 3001: return "cm";
    case 2003: return "mm\x1a";
    case 2002: return "cm\x1a";
    case 6001: return "mm\x1b";
    case 6000: return "cm\x1b";
    case 10002: return "ms";
    case 10000: return "S";
    case 17001: return "mm/s";
    case 17002: return "cm/s";
    case 17000: return "m/s";
    default: return "";
  }
}
}  // namespace

HObFormulaConfigPage::HObFormulaConfigPage() : HMeasPresetPage(32852, "Meas#02") {
  m_fwUnit = m_savedFwUnit = static_cast<int32_t>(SendMail(OB_FORMULA_STORE_ID, OB_FORMULA_MAIL_GET_FW_UNIT, 0, 0));
  // The user formulas of the two kinds the pages edit, as the calculator
  // holds them; Apply stores them back whole.
  if (const auto* stored = reinterpret_cast<const std::vector<HCustomObFormulaInfo>*>(
          SendMail(kGACalculatorId, GA_MAIL_USER_FORMULAS, 0, 0)))
    for (const HCustomObFormulaInfo& f : *stored)
      if (f.kind == OB_KIND_GA || f.kind == OB_KIND_FG) m_stages[f.kind].formulas.push_back(f);
}

HObFormulaConfigPage::~HObFormulaConfigPage() { GetCustomObTableList().DeleteAll(); }

bool HObFormulaConfigPage::IsPageModified() {
  // An OB page answers once for an edit: the edit is staged then, so that
  // the next question still sees it.
  if (m_obPages)
    if (auto* page = dynamic_cast<HOBInfoPresetPage*>(m_obPages->GetCurrentPage()); page && page->IsModified()) {
      page->CommitToFormulaPage();
      m_modified = true;
    }
  return m_modified || m_fwUnit != m_savedFwUnit || IsOptionsModified();
}

HObFormulaConfigPage::Stage* HObFormulaConfigPage::StageOf(int32_t kind) {
  return kind >= 0 && kind < 3 ? &m_stages[kind] : nullptr;
}

HOBInfoPresetPage* HObFormulaConfigPage::GetInfoPage(int32_t category) const {
  return category >= 0 && category < 3 ? m_infoPages[category] : nullptr;
}

HComboBox* HObFormulaConfigPage::GetUnitBox(int32_t id) const {
  auto* group = const_cast<HObFormulaConfigPage*>(this)->FindChildById(kUnitGroup);
  return group ? dynamic_cast<HComboBox*>(group->FindChildById(id)) : nullptr;
}

bool HObFormulaConfigPage::ForwardToInfoPage(HMessage& r) {
  int32_t category = -1;
  if (std::find(std::begin(kGaPageMails), std::end(kGaPageMails), r.mailId) != std::end(kGaPageMails))
    category = OB_KIND_GA;
  else if (std::find(std::begin(kFgPageMails), std::end(kFgPageMails), r.mailId) != std::end(kFgPageMails))
    category = OB_KIND_FG;
  else if (r.mailId == OB_MAIL_FW_PAGE)
    category = OB_KIND_FW;
  if (category < 0) return false;
  // A page that is not built takes none of its mails.
  if (HOBInfoPresetPage* page = GetInfoPage(category); page && page->GetPanel()) page->OnMail(r);
  return true;
}

bool HObFormulaConfigPage::AnswerDisplayMail(HMessage& r) {
  auto reread = [&] {
    if (r.param != 0) ReadOptions(*this, WorkingOptions());
  };
  auto set = [&](int32_t index) {
    if (SetOptionValue(WorkingOptions(), index, r.data)) m_modified = true;
  };
  switch (r.mailId) {
    case OB_FORMULA_MAIL_SET_FW_UNIT:
      if (m_fwUnit != static_cast<int32_t>(r.data)) m_modified = true;
      m_fwUnit = static_cast<int32_t>(r.data);
      return true;
    case OB_FORMULA_MAIL_GET_FW_UNIT:
      if (r.param != 0)
        m_fwUnit = static_cast<int32_t>(SendMail(OB_FORMULA_STORE_ID, OB_FORMULA_MAIL_GET_FW_UNIT, 0, 0));
      else
        r.result = m_fwUnit;
      return true;
    case OB_MAIL_EDD_DISPLAY: reread(); r.result = OptionValue(WorkingOptions(), kEddDisplayOption); return true;
    case OB_MAIL_SD_DISPLAY: reread(); r.result = OptionValue(WorkingOptions(), kSdDisplayOption); return true;
    case OB_MAIL_GRAPH_LAYOUT: reread(); r.result = OptionValue(WorkingOptions(), kGraphLayoutOption); return true;
    case OB_MAIL_SET_EDD_DISPLAY: set(kEddDisplayOption); return true;
    case OB_MAIL_SET_SD_DISPLAY: set(kSdDisplayOption); return true;
    case OB_MAIL_SET_GRAPH_LAYOUT: set(kGraphLayoutOption); return true;
    case OB_MAIL_PAGE_MODIFIED: m_modified = true; return true;
    default: return false;
  }
}

void HObFormulaConfigPage::OnMail(HMessage& r) {
  if (ForwardToInfoPage(r) || AnswerDisplayMail(r)) return;
  Stage* s = StageOf(static_cast<int16_t>(r.param));
  switch (r.mailId) {
    case OB_STAGE_MAIL_GET_BLOCK:
      if (s && s->hasBlock && r.data) {
        auto* b = reinterpret_cast<HObItemAuthorBlock*>(r.data);
        b->itemsLoaded = s->block.itemsLoaded;
        std::copy(std::begin(s->block.items), std::end(s->block.items), std::begin(b->items));
      }
      return;
    case OB_STAGE_MAIL_PUT_BLOCK:
      if (s && r.data && reinterpret_cast<HObItemAuthorBlock*>(r.data)->itemsLoaded) {
        s->block = *reinterpret_cast<HObItemAuthorBlock*>(r.data);
        s->hasBlock = true;
        m_modified = true;
      }
      return;
    case OB_STAGE_MAIL_GET_TABLES:
      if (s && r.data) {
        auto* list = reinterpret_cast<std::vector<HCustomObTable*>*>(r.data);
        list->clear();
        for (HCustomObTable* t : s->tables) list->push_back(GetCustomObTableList().AddCopy(*t));
        r.result = s->hasTables ? 1 : 0;
      }
      return;
    case OB_STAGE_MAIL_PUT_TABLES:
      if (s && r.data) {
        s->tables.clear();
        for (HCustomObTable* t : *reinterpret_cast<std::vector<HCustomObTable*>*>(r.data))
          s->tables.push_back(GetCustomObTableList().AddCopy(*t));
        s->hasTables = true;
        m_modified = true;
      }
      return;
    case OB_STAGE_MAIL_PUT_FORMULAS:
      if (s && r.data) {
        s->formulas.clear();
        for (HCustomObFormulaInfo* f : *reinterpret_cast<std::vector<HCustomObFormulaInfo*>*>(r.data))
          s->formulas.push_back(*f);
        m_modified = m_formulasChanged = true;
      }
      return;
    case OB_STAGE_MAIL_GET_FORMULAS:
      if (Stage* k = StageOf(static_cast<int32_t>(r.data))) r.result = reinterpret_cast<intptr_t>(&k->formulas);
      return;
    case OB_STAGE_MAIL_DELETED_TABLES:
      if (s && r.data) {
        s->deletedIds = *reinterpret_cast<std::vector<int32_t>*>(r.data);
        if (!s->deletedIds.empty()) m_modified = true;
      }
      return;
    case MEAS_MAIL_RESTORE_GRAPHICS:  // data: the modified flag
      m_modified = r.data != 0;
      if (m_modified) m_formulasChanged = true;
      return;
    default:
      HSystemPresetPage::OnMail(r);
  }
}

void HSystemPresetUI::SetupObFormulaPage(HAbstractPage* page) {
  HCtrlAbstractFactory* f = page->GetFactory() ? page->GetFactory() : GetDialogFactory(0);
  HGroupBox* group = f->CreateGroupBox(page, HObFormulaConfigPage::kUnitGroup, 20, 10, 741, 131);
  group->SetText(Translate("Unit"));
  group->SetFocusIndex(50);
  group->Show();
  int32_t focus = 51;
  for (const UnitBoxRow& row : kUnitBoxes) {
    HLabel* label = f->CreateLabel(group, row.label, row.x, row.y, 100, 23);
    label->SetText(Translate(row.caption));
    label->Show();
    HComboBox* box = f->CreateComboBox(group, row.box, row.x + 110, row.y - 5, 90, 40);
    box->SetFocusIndex(focus++);
    box->Show();
  }
  HPageCtrl* tables = f->CreatePageCtrl(page, HObFormulaConfigPage::kObPages, 20, 148, 751, 474);
  tables->SetFocusIndex(56);
  tables->Show();
}

namespace {
// Panel ids follow their pages'; the heights differ by category.
HOBPresetPanelPage* MakeObPanel(HOBInfoPresetPage* page, int32_t panelId, int32_t height) {
  return new (std::nothrow) HOBPresetPanelPage(page, panelId, 20, 10, 711, height);
}
}  // namespace

HOBPresetPanelPage* HSystemPresetUI::SetupObGaPanel(HOBInfoPresetPage* page) { return MakeObPanel(page, 32855, 421); }
HOBPresetPanelPage* HSystemPresetUI::SetupObFgPanel(HOBInfoPresetPage* page) { return MakeObPanel(page, 32857, 415); }
HOBPresetPanelPage* HSystemPresetUI::SetupObFwPanel(HOBInfoPresetPage* page) { return MakeObPanel(page, 32859, 422); }

HOBPresetPanelPage* HSystemPresetUI::SetupObPanel(HOBInfoPresetPage* page) {
  switch (page->GetCategory()) {
    case OB_KIND_FG: return SetupObFgPanel(page);
    case OB_KIND_FW: return SetupObFwPanel(page);
    default: return SetupObGaPanel(page);
  }
}

void HObFormulaConfigPage::OnPageShow() {
  HSystemPresetUI::SetupObFormulaPage(this);
  // The unit boxes list their choices with the stored unit chosen.
  for (const UnitBoxRow& row : kUnitBoxes) {
    auto* box = dynamic_cast<HComboBox*>(SetupFindDescendant(this, row.box));
    if (!box) continue;
    const int32_t* current = UnitField(row.box);
    int16_t chosen = 0;
    const std::vector<int32_t>& units = UnitChoices(row.box);
    for (size_t i = 0; i < units.size(); ++i) {
      box->InsertItem(Translate(UnitText(units[i])), -1, units[i], nullptr, 0);
      if (current && *current == units[i]) chosen = static_cast<int16_t>(i);
    }
    box->SetCurSel(chosen);
  }
  // The measurement options' "Load Factory", in the unit group's free
  // corner.
  CreateLoadFactoryButton(GetFactory() ? GetFactory() : GetDialogFactory(0), 600, 85, 130, 45);
  m_obPages = dynamic_cast<HPageCtrl*>(SetupFindDescendant(this, kObPages));
  const struct {
    int32_t id;
    int32_t category;
    const char* title;
  } pages[] = {{OB_PAGE_GA, OB_KIND_GA, "Fetal Gestational Age"},
               {OB_PAGE_FG, OB_KIND_FG, "Fetal Growth"},
               {OB_PAGE_FW, OB_KIND_FW, "Fetal Weight"}};
  for (const auto& p : pages) {
    m_infoPages[p.category] = new HOBInfoPresetPage(p.id, &HSystemPresetUI::SetupObPanel);
    m_obPages->AddPage(Translate(p.title), m_infoPages[p.category]);
  }
}

void HObFormulaConfigPage::OnPageHide() {
  // The OB page control hands the current page's edits over as it goes.
  m_obPages = nullptr;
  for (HOBInfoPresetPage*& p : m_infoPages) p = nullptr;
}

int32_t* HObFormulaConfigPage::UnitField(int32_t boxId) {
  switch (boxId) {
    case kDistanceBox: return &WorkingOptions().dist;
    case kAreaBox: return &WorkingOptions().area;
    case kVolumeBox: return &WorkingOptions().volume;
    case kTimeBox: return &WorkingOptions().time;
    case kSlopeBox: return &WorkingOptions().slope;
    default: return nullptr;
  }
}

void HObFormulaConfigPage::OnChildMail(HChildMessage& r) {
  if (r.mailId == COMBO_MAIL_CHOSEN) {
    if (int32_t* field = UnitField(r.senderId)) {
      HComboBox* box = GetUnitBox(r.senderId);
      const std::vector<int32_t>& units = UnitChoices(r.senderId);
      const int32_t index = box ? box->GetCurSel() : -1;
      // A unit the box does not offer is its first.
      *field = index >= 0 && index < static_cast<int32_t>(units.size()) ? units[static_cast<size_t>(index)]
                                                                         : units.front();
      return;
    }
  }
  HSystemPresetPage::OnChildMail(r);
}

void HObFormulaConfigPage::SaveFormulas() {
  if (!m_formulasChanged) return;
  HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get();
  if (!presets) return;
  const std::vector<HCustomObFormulaInfo>* stored = presets->GetObTableRecords();
  // The store keeps the formulas of the kinds this page does not edit.
  std::vector<HCustomObFormulaInfo> all;
  if (stored)
    for (const HCustomObFormulaInfo& f : *stored)
      if (f.kind != OB_KIND_GA && f.kind != OB_KIND_FG) all.push_back(f);
  for (const int32_t kind : {OB_KIND_FG, OB_KIND_GA})
    for (const HCustomObFormulaInfo& f : m_stages[kind].formulas)
      if (f.formulaId != kNoObAuthorId) all.push_back(f);
  presets->SetObTableRecords(&all);
  HObject sender;
  sender.SendMail(kObTableStoreId, MAIL_PRESET_SAVE, 0, 0);
  m_formulasChanged = false;
}

void HObFormulaConfigPage::SaveAuthorBlocks() {
  HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get();
  if (!presets) return;
  bool changed = false;
  if (m_stages[OB_KIND_GA].hasBlock) {
    presets->SetObGAFormulaList(m_stages[OB_KIND_GA].block.items);
    changed = true;
  }
  if (m_stages[OB_KIND_FG].hasBlock) {
    presets->SetObFGFormulaList(m_stages[OB_KIND_FG].block.items);
    changed = true;
  }
  if (m_stages[OB_KIND_FW].hasBlock) {
    presets->SetObFWFormulaList(m_stages[OB_KIND_FW].block.items);
    changed = true;
  }
  if (m_fwUnit >= 0 && m_fwUnit != m_savedFwUnit) {
    SendMail(OB_FORMULA_STORE_ID, OB_FORMULA_MAIL_SET_FW_UNIT, 0, m_fwUnit);
    m_savedFwUnit = m_fwUnit;
    changed = true;
  }
  if (changed) SendMail(OB_FORMULA_STORE_ID, MAIL_PRESET_SAVE, 0, 0);
  for (Stage& s : m_stages) s.hasBlock = false;
}

bool HObFormulaConfigPage::ApplyPage() {
  if (m_obPages)
    if (auto* page = dynamic_cast<HOBInfoPresetPage*>(m_obPages->GetCurrentPage())) page->CommitToFormulaPage();
  HMeasPresetPage::ApplyPage();
  if (!m_modified && m_fwUnit == m_savedFwUnit) return true;
  SaveFormulas();
  HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get();
  bool tablesChanged = false;
  for (const int32_t kind : {OB_KIND_GA, OB_KIND_FG}) {
    Stage& s = m_stages[kind];
    tablesChanged = tablesChanged || !s.deletedIds.empty() || !s.tables.empty();
    for (const int32_t id : s.deletedIds) {
      HObTablePartRemoval removal;
      removal.tableId = static_cast<int16_t>(id);
      removal.part = kind == OB_KIND_GA ? 1 : 0;
      if (presets) presets->DeleteCustomObTable(&removal);
    }
    s.deletedIds.clear();
    // The store adds a table it does not hold and changes one it does.
    for (HCustomObTable* t : s.tables) {
      if (presets) presets->AddCustomObTable(t);
      t->isNew = 0;
    }
  }
  // The table store keeps what it was sent in memory only: its file is
  // written here, so that the tables (and the defaults naming them) are
  // there after a restart.
  if (tablesChanged) SendMail(kObTableStoreId, MAIL_PRESET_SAVE, 0, 0);
  // The defaults name the tables: they are stored after them.
  SaveAuthorBlocks();
  m_modified = false;
  return true;
}
