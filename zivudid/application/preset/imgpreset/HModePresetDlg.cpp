#include "zivudid/application/preset/imgpreset/HModePresetDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zivudid/application/UltraSys/probedata/HProbeData.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HExamModeStore.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/application/preset/imgpreset/HExamImgDlg.h"
#include "zivudid/application/preset/imgpreset/HExamModeSaveAsDlgEx.h"
#include "zivudid/application/preset/imgpreset/HExamModeTypeConfigDlgEx.h"
#include "zivudid/application/preset/imgpreset/HImgPresetPages.h"
#include "zivudid/application/preset/imgpreset/HPageModeConfig.h"
#include "zivudid/application/preset/imgpreset/HProbeIdMap.h"
#include "zivudid/framework/commontool/HPrivateProfile.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {

constexpr int32_t kListSelectMany = 2;

void CopyText(char* to, size_t size, const char* from) { std::snprintf(to, size, "%s", from ? from : ""); }

}  // namespace

// ------------------------------------------------------------------- panel

namespace {
// The numbers of the user slots follow their default name while both fit.
std::string NumberedUserName(const ExamModeRecord& r, const char* name, size_t below) {
  std::string text = name;
  if (r.shortName && std::strcmp(r.shortName, "User#01") == 0 && !text.empty()) {
    char number[12];
    std::snprintf(number, sizeof number, " %d", r.id - 34);
    if (text.size() + std::strlen(number) < below) text += number;
  }
  return text;
}
}  // namespace

std::string HModePresetDlg::DefaultName(const ExamModeRecord& r) {
  char name[32];
  CopyText(name, sizeof name, r.shortName ? Translate(r.shortName) : "");
  return NumberedUserName(r, name, 31);
}

HExamModeDesc HModePresetDlg::Describe(const ExamModeRecord& r) {
  HExamModeDesc d;
  d.id = r.id;
  d.userDefined = r.userDefined;
  d.application = r.application;
  if (r.userName[0]) {
    const std::string user(r.userName, strnlen(r.userName, sizeof r.userName));
    CopyText(d.name, sizeof d.name, user.c_str());
    CopyText(d.longName, sizeof d.longName, user.c_str());
    return d;
  }
  CopyText(d.name, sizeof d.name, DefaultName(r).c_str());
  char longName[64];
  CopyText(longName, sizeof longName, r.longName ? Translate(r.longName) : "");
  CopyText(d.longName, sizeof d.longName, NumberedUserName(r, longName, 63).c_str());
  return d;
}

HCondExModeDecorator::HCondExModeDecorator(int32_t condition) : m_condition(condition) {
  if (condition != 0) return;
  char text[256] = {};
  GetPrivateProfileText("Project Option", "hidden exam modes", "", text, sizeof text,
                        "C:\\Corbanite\\app\\exe\\ProjectOption.ini");
  for (const char* p = text; *p;) {
    char* end = nullptr;
    const long id = std::strtol(p, &end, 10);
    if (end == p) {
      ++p;
      continue;
    }
    if (id >= 0 && id <= INT16_MAX) m_hidden.push_back(static_cast<int16_t>(id));
    p = end;
  }
}

bool HCondExModeDecorator::IsExcluded(int16_t examMode) const {
  return m_condition == 0 && std::find(m_hidden.begin(), m_hidden.end(), examMode) != m_hidden.end();
}

void HModePresetDlg::BuildDescList() {
  m_descs.clear();
  for (const ExamModeRecord* r : m_working.modes)
    if (!m_decorator || !m_decorator->IsExcluded(r->id)) m_descs.push_back(Describe(*r));
}

void HModePresetDlg::RenameDesc(int16_t id, const char* name) {
  for (HExamModeDesc& d : m_descs)
    if (d.id == id) {
      CopyText(d.name, sizeof d.name, name);
      CopyText(d.longName, sizeof d.longName, name);
    }
}

HModePresetDlg::HModePresetDlg(HObject* parent, int32_t id, int32_t x, int32_t y, const ExamModeConfigLib& config,
                               int16_t probe)
    : HPanelCtrl(parent, id, x, y, 640, 455), m_probe(probe) {
  CreateChildMailQueue(32);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  SetWidth(824);
  SetHeight(738);
  m_pages = f->CreatePageCtrl(this, kPages, 20, 20, 778, 638);
  m_pages->SetFocusIndex(1);
  m_pages->Show();
  m_page = new HPageModeSelect(kSelectPage);
  m_pages->AddPage(Translate("Exam Selection"), m_page);
  if (PresetRemovedPagesOn()) {
    m_config = new HPageModeConfig(kConfigPage);
    m_pages->AddPage(Translate("Exam Config"), m_config);
  }
  const struct {
    int32_t id;
    const char* text;
    int32_t x, focus;
  } kButtons[] = {{kExamTypes, "Exam Type", 510, 19}, {kApply, "Apply", 660, 20}};
  for (const auto& b : kButtons) {
    HButton* button = f->CreateButton(this, b.id, b.x, 672, 130, 51);
    button->SetText(Translate(b.text));
    button->SetFocusIndex(b.focus);
    button->Show();
  }
  m_working.Assign(config);
  m_decorator = std::make_unique<HCondExModeDecorator>(0);
  m_decorator->Bind(const_cast<ExamModeConfigLib*>(&config));
  BuildDescList();
  if (m_config) m_config->SetData(this, &m_working);
  m_page->SetData(this, probe, &m_working.probeModes);
  m_page->RefillLists();
}

// The pages go with the base's children, after the working copy: the
// configuration page is told first, so that leaving it keeps nothing.
HModePresetDlg::~HModePresetDlg() {
  if (m_config) m_config->SetData(nullptr, nullptr);
}

bool HModePresetDlg::HasUnsavedChanges() {
  const bool modified = m_modified;
  m_modified = false;
  return modified;
}

void HModePresetDlg::Apply() {
  if (m_config && m_pages->GetCurrentPage() == m_config) m_config->Commit();
  HDefaultExModeValidator validator;
  validator.SetLibrary(&m_working);
  validator.Run();
  SendMail(EXAM_LIBRARY_ID, MAIL_PRESET_SAVE, 0, reinterpret_cast<intptr_t>(&m_working));
  m_modified = false;
}

void HModePresetDlg::OnMail(HMessage& r) {
  switch (r.mailId) {
    case MODE_PRESET_MAIL_DESC: {
      auto* out = reinterpret_cast<HExamModeDesc*>(r.data);
      const auto id = static_cast<int16_t>(r.param);
      r.result = 0;
      if (id < 0 || !out) return;
      for (const HExamModeDesc& d : m_descs)
        if (d.id == id) {
          *out = d;
          r.result = 1;
          return;
        }
      return;
    }
    case MODE_PRESET_MAIL_PROBE: r.result = m_probe; return;
    default: HPanelCtrl::OnMail(r); return;
  }
}

void HModePresetDlg::OnChildMail(HChildMessage& r) {
  if (r.mailId == WN_CLICK) {
    if (r.senderId == kApply) Apply();
    if (r.senderId == kExamTypes) SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_OPEN_TYPES, 0, 0);
    return;
  }
  HPanelCtrl::OnChildMail(r);
}

void HModePresetDlg::OnChildNotify(HChildMessage& r) {
  if (r.mailId == kModePresetRefreshNotify && m_page) {
    m_page->RefillLists();
    return;
  }
  HPanelCtrl::OnChildNotify(r);
}

// -------------------------------------------------------------------- page

void HPageModeSelect::SetData(HModePresetDlg* panel, int16_t probe, std::map<int16_t, std::vector<int16_t>>* lists) {
  m_panel = panel;
  m_probe = probe;
  m_lists = lists;
}

void HPageModeSelect::CreateContent() {
  HCtrlAbstractFactory* f = GetFactory() ? GetFactory() : GetDialogFactory(0);
  HLabel* probeLabel = f->CreateLabel(this, kProbeLabel, 20, 20, 80, 23);
  probeLabel->SetText(Translate("Probe#02"));
  probeLabel->Show();
  m_combo = f->CreateComboBox(this, kProbeCombo, 110, 20, 165, 40);
  m_combo->SetFocusIndex(2);
  m_combo->Show();
  HLabel* listLabel = f->CreateLabel(this, kListLabel, 230, 90, 140, 23);
  listLabel->SetText(Translate("Exam Selected"));
  listLabel->Show();
  m_list = f->CreateListView(this, kList, 220, 120, 421, 231);
  m_list->SetSelectionMode(kListSelectMany);
  m_list->SetFocusIndex(7);
  m_list->Show();
  m_default = f->CreateButton(this, kDefault, 370, 370, 111, 51);
  m_default->SetText(Translate("Default#03"));
  m_default->SetFocusIndex(8);
  m_default->Show();
  // The probes the system knows, one entry each under the id their presets
  // are kept by.
  std::vector<int32_t> ids;
  GetPodProbeList(ids);
  m_probeIds.clear();
  for (int32_t id : ids) {
    const int16_t key = MapProbeId(id);
    if (std::find(m_probeIds.begin(), m_probeIds.end(), key) != m_probeIds.end()) continue;
    ImgPresetProbeDesc d;
    std::snprintf(d.name, sizeof d.name, "%s", GetProbeModelName(key).c_str());
    d.id = key;
    m_combo->InsertItem(HExamImgDlg::ProbeEntryText(d).c_str(), -1, key, nullptr, 0);
    m_probeIds.push_back(key);
  }
  if (m_firstActivation) {
    m_firstActivation = false;
    return;
  }
  RefillLists();
}

void HPageModeSelect::ReleaseContent() {
  m_combo = nullptr;
  m_list = nullptr;
  m_default = nullptr;
}

void HPageModeSelect::SelectProbe() {
  if (!m_combo) return;
  const int16_t mapped = MapProbeId(m_probe);
  int16_t chosen = -1;
  for (size_t i = 0; i < m_probeIds.size(); ++i)
    if (m_probeIds[i] == m_probe || m_probeIds[i] == mapped) {
      chosen = static_cast<int16_t>(i);
      break;
    }
  if (chosen < 0 && m_combo->GetCount() > 0) chosen = 0;
  if (chosen < 0) return;
  m_combo->SetCurSel(chosen);
  m_probe = m_probeIds[static_cast<size_t>(chosen)];
}

void HPageModeSelect::FillProbeList() {
  if (!m_list) return;
  m_list->DeleteAllItems();
  const int16_t sel = m_combo ? m_combo->GetCurSel() : -1;
  if (sel >= 0 && static_cast<size_t>(sel) < m_probeIds.size()) m_probe = m_probeIds[static_cast<size_t>(sel)];
  if (!m_lists || !m_panel) return;
  for (int16_t id : (*m_lists)[m_probe]) {
    if (id < 0) continue;
    HExamModeDesc d;
    if (SendMail(kModePresetDlgId, MODE_PRESET_MAIL_DESC, static_cast<uint16_t>(id), reinterpret_cast<intptr_t>(&d)) != 1)
      continue;
    auto* row = new HListItem(d.name);
    row->SetOwner(m_list);
    auto* cell = new HListCell(row);
    cell->SetText(d.name);
    row->AddCell(cell);
    row->SetData(d.longName);
    row->SetUserData(d.id);
    m_list->InsertItem(row, -1);
  }
  m_list->Refresh(0);
}

void HPageModeSelect::RefillLists() {
  if (!m_list) return;
  SelectProbe();
  FillProbeList();
  if (m_list->GetItemCount() > 0) m_list->SetCurSel(0, true);
  UpdateButtons();
}

void HPageModeSelect::UpdateButtons() {
  if (!m_default || !m_list) return;
  const std::vector<int16_t>& selected = m_list->GetSelectedIndices();
  m_default->SetEnabled(selected.size() == 1 && selected.front() != 0 && m_list->GetItemCount() > 1);
}

void HPageModeSelect::SetDefault() {
  if (!m_list || !m_lists) return;
  const std::vector<int16_t> selected = m_list->GetSelectedIndices();
  if (selected.size() != 1) return;
  const auto id = static_cast<int16_t>(m_list->GetItemData(selected.front()));
  std::vector<int16_t>& order = (*m_lists)[m_probe];
  auto it = std::find(order.begin(), order.end(), id);
  if (it != order.end()) order.erase(it);
  order.insert(order.begin(), id);
  FillProbeList();
  if (m_list->GetItemCount() > 0) m_list->SetCurSel(0, true);
  UpdateButtons();
  if (m_panel) m_panel->SetModified();
}

void HPageModeSelect::OnChildMail(HChildMessage& r) {
  switch (r.senderId) {
    case kProbeCombo:
      if (r.mailId == COMBO_MAIL_CHOSEN && m_combo) {
        const int16_t sel = m_combo->GetCurSel();
        if (sel < 0 || static_cast<size_t>(sel) >= m_probeIds.size() || m_probeIds[static_cast<size_t>(sel)] == m_probe)
          return;
        m_probe = m_probeIds[static_cast<size_t>(sel)];
        RefillLists();
        return;
      }
      break;
    case kList: UpdateButtons(); return;
    case kDefault:
      if (r.mailId == WN_CLICK) {
        SetDefault();
        return;
      }
      break;
    default: break;
  }
  HAbstractPage::OnChildMail(r);
}

// ------------------------------------------------------------------ opener

namespace {
HWidget* MakeExamPresetPanel(HObject* dialog, int32_t pageId, int32_t x, int32_t y) {
  auto* library = dynamic_cast<HExamModeConfigLibServer*>(FindObjectById(EXAM_LIBRARY_ID));
  if (!library) return nullptr;
  const auto selection = static_cast<uint32_t>(library->SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_CURRENT, 0, 0));
  return new HModePresetDlg(dialog, pageId, x, y, library->Library(), static_cast<int16_t>(selection >> 16));
}
}  // namespace

void RegisterExamPresetPage() {
  SetExamModeDialogRunners({&RunExamTypeDialog, &RunExamSaveAsDialog});
  RegisterSetupPage({SETUP_FUNC_EXAM, kModePresetDlgId, "", &MakeExamPresetPanel});
}
