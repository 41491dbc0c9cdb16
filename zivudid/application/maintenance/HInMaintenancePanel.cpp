#include "zivudid/application/maintenance/HInMaintenancePanel.h"

#include <cstdio>

#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HResManager.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/probedata/HPodPackage.h"
#include "zivudid/application/maintenance/HMaintConfigServer.h"
#include "zivudid/application/preset/application/meas/HMeasLibPresetDlg.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/application/preset/keypresets/HPresetPackage.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/Maintenance/HVersionItems.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HStockDialogs.h"
#include "zivudid/peripheral/file/HFile.h"

namespace {
constexpr int32_t kUpgradeButtonId = 0x8000;
constexpr int32_t kFactoryLoaded = 8;
// The preset stores that report their progress while the factory presets load.
constexpr int32_t kProgressReceivers[] = {PRESET_MANAGER_ID, EXAM_MODE_MANAGER_ID};
float g_factoryCarry = 0.0f;

const char* Answer(int32_t mail, intptr_t data) {
  HObject asker;
  const intptr_t text = asker.SendMail(HMaintConfigServer::kId, mail, HMaintConfigServer::kQueryParam, data);
  return text ? reinterpret_cast<const char*>(text) : "";
}

struct Widget {
  enum Kind { BUTTON, LABEL, MULTI_LINE, LIST } kind;
  int32_t id;
  int32_t x, y, width, height;
  const char* text;
  bool shown;
};
constexpr Widget kWidgets[HMaintenancePanelLayout::kWidgets] = {
    {Widget::BUTTON, kUpgradeButtonId, 220, 560, 131, 41, "Upgrade System", false},
    {Widget::LABEL, 0x8001, 50, 380, 100, 23, "Attention:", true},
    {Widget::MULTI_LINE, 0x8002, 50, 410, 571, 55,
     "    Copy the upgrading files to your movable Hard Disk. Make sure the upgrading files are in the disk's root "
     "directory.",
     false},
    {Widget::MULTI_LINE, 0x8003, 50, 470, 571, 28,
     "  Then,click the \"Upgrade System\" button to finish upgrading system.", false},
    {Widget::MULTI_LINE, 0x8004, 40, 690, 571, 21, "  If you have any questions ,please contact our technical support.",
     false},
    {Widget::LIST, HInMaintenancePanel::kListId, 40, 70, 731, 291, nullptr, true},
    {Widget::BUTTON, HInMaintenancePanel::kLoadFactoryId, 430, 560, 131, 41, "Load Factory", true},
    {Widget::LABEL, 0x8007, 40, 40, 91, 21, "About", true},
    {Widget::MULTI_LINE, 0x8008, 50, 520, 571, 28, "  You can choose to restore the factory settings if necessary.", true},
};
}  // namespace

std::string HardwareVersionText() {
  HFeProbeLinkVersion link;
  HFeParamFacade::GetProbeLinkVersion(link);
  if (!link.hardwareRead) return "?";
  const uint32_t reg = link.hardware;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04x%04x", reg & 0xFFFF, reg >> 16);
  std::string text = digits;
  HFile file;
  if (file.Open((GetPodRoot() + "Global\\GlobalVersion.txt").c_str(), HFile::MODE_READ)) {
    char global[129] = {};
    const int32_t got = file.Read(global, 128);
    if (got > 0) text += "-" + std::string(global, static_cast<size_t>(got));
  }
  return text;
}

HMaintenancePanelLayout::HMaintenancePanelLayout() {
  for (Builder& b : builders) b = &BuildMaintenancePanelLayout;
}

void BuildMaintenancePanelLayout(HMaintenancePanelLayout& layout) {
  HInMaintenancePanel* panel = layout.parent;
  panel->SetWidth(824);
  panel->SetHeight(738);
  HCtrlAbstractFactory* f = layout.factory;
  for (int32_t i = 0; i < HMaintenancePanelLayout::kWidgets; ++i) {
    const Widget& w = kWidgets[i];
    HWidget* widget = nullptr;
    switch (w.kind) {
      case Widget::BUTTON:
        widget = f->CreateButton(panel, w.id, w.x, w.y, w.width, w.height);
        break;
      case Widget::LABEL:
        widget = f->CreateLabel(panel, w.id, w.x, w.y, w.width, w.height);
        break;
      case Widget::MULTI_LINE:
        widget = f->CreateMultiText(panel, w.id, w.x, w.y, w.width, w.height);
        break;
      case Widget::LIST:
        widget = f->CreateListView(panel, w.id, w.x, w.y, w.width, w.height);
        break;
    }
    if (w.text) widget->SetText(Translate(w.text));
    // The upgrade button and its instructions stay hidden in this system.
    widget->SetVisibleFlag(w.shown);
    if (w.shown) widget->Show();
    layout.widgets[i] = widget;
  }
}

HInMaintenancePanel::HInMaintenancePanel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                         int32_t height)
    : HPanelCtrl(parent, id, x, y, width, height), m_layout(std::make_unique<HMaintenancePanelLayout>()) {
  CreateChildMailQueue(32);
  AddSetupPageGround(this);
  m_layout->factory = GetDialogFactory(0);
  m_layout->parent = this;
  const int32_t variant = LayoutVariant();
  m_layout->variant = variant >= 0 && variant < HMaintenancePanelLayout::kVariants ? variant : 0;
  m_layout->builders[m_layout->variant](*m_layout);
  m_list = static_cast<HListView*>(m_layout->widgets[5]);
  m_list->SetViewMode(LV_MODE_DETAILS);
  const int32_t half = (m_list->GetWidth() - 40) / 2;
  const int16_t widths[] = {static_cast<int16_t>(half - 100), static_cast<int16_t>(half + 100)};
  const char* titles[] = {Translate("Title"), Translate("Status")};
  m_list->SetColumnWidths(2, widths);
  m_list->SetHeaderTitles(2, widths, titles);
  FillVersionList();
  for (const _SYS_VER_INFO_DATA& row : m_rows) AddListRow(Translate(row.title), row.value.c_str());
  m_list->Show();
  // The pointer starts where the upgrade button sits, asked of the mouse's
  // arbiter by an applicant made for this one request.
  const HRect& upgrade = m_layout->widgets[0]->GetRect();
  HMouseResApplicant mouse(this);
  mouse.SetCursorPosition(static_cast<int16_t>((upgrade.left + upgrade.right) / 2),
                          static_cast<int16_t>((upgrade.top + upgrade.bottom) / 2), 0);
}

void HInMaintenancePanel::AddVersionRow(const char* title, const std::string& value, int32_t kind) {
  m_rows.push_back({title, value, kind});
}

void HInMaintenancePanel::AddListRow(const char* title, const char* value) {
  const char* cells[] = {title, value};
  m_list->InsertItem(new HListItem(2, cells), -1);
}

HInMaintenancePanel::~HInMaintenancePanel() { CloseProgress(); }

void HInMaintenancePanel::FillVersionList() {
  if (m_filled) return;
  m_rows.clear();
  // Nothing sets a secondary product name here: the model name stands for it.
  std::string product = Answer(HMaintConfigServer::MAIL_PRODUCT_NAME, 1);
  if (product.empty()) product = Answer(HMaintConfigServer::MAIL_PRODUCT_NAME, 0);
  AddVersionRow("Product", Translate(product.c_str()), kSysInfoFixedLine);
  AddVersionRow("System-Version", kSystemSoftwareVersion, kSysInfoFixedLine);
  AddVersionRow("HW Version", HardwareVersionText(), kSysInfoFixedLine);
  AddVersionRow("Manufacturer", Translate(Answer(HMaintConfigServer::MAIL_MANUFACTURER, 0)), kSysInfoFixedLine);
  m_filled = true;
}

void HInMaintenancePanel::OnChildMail(HChildMessage& r) {
  if (r.mailId == WN_CLICK && r.senderId == kLoadFactoryId) {
    if (!ShowConfirmBoxUi(Translate("This operation will cover current data,are you sure to continue?"),
                          Translate("Load Factory"), Translate("OK"), Translate("Cancel")))
      return;
    if (RestoreFactorySettings())
      ShowMessageBoxUi(Translate("Restore Factory Settings successfully!"), Translate("Reboot"));
  }
  // The list shows facts: nothing stays selected in it.
  if (r.mailId == WN_CLICK || r.mailId == 10 || r.mailId == 12 || r.mailId == 38) {
    m_list->SelectAllItems(false);
    m_list->Refresh();
    return;
  }
  HPanelCtrl::OnChildMail(r);
}

void HInMaintenancePanel::ResetFactoryProgressCarry() { g_factoryCarry = 0.0f; }

void HInMaintenancePanel::FactoryLoadProgress(int32_t done, int32_t total, intptr_t user) {
  auto* panel = reinterpret_cast<HInMaintenancePanel*>(user);
  if (!panel || !panel->m_progress || total <= 0) return;
  g_factoryCarry += static_cast<float>(done) / static_cast<float>(total);
  const auto steps = static_cast<int32_t>(g_factoryCarry * kProgressSteps);
  if (steps <= 0) return;
  g_factoryCarry -= static_cast<float>(steps) / kProgressSteps;
  panel->m_progress->SetPos(steps);
}

bool HInMaintenancePanel::RestoreFactorySettings() {
  const char* folder = HEnvironmentConfig::Instance().GetValue("PRESET_FACTORY_PATH");
  const std::string path = std::string(folder && *folder ? folder : "C:\\T7\\app\\Preset\\Factory\\") + "Factory_VET.PSD";
  m_progress = new HProgressDlg(nullptr, 0, 0, 0, 380, 280, Translate("Loading Factory..."));
  m_progress->SetPosText(kProgressSteps);
  m_progress->Show();
  m_callback = std::make_unique<PresetProgressCallback>();
  m_callback->progress = &FactoryLoadProgress;
  m_callback->user = reinterpret_cast<intptr_t>(this);
  for (int32_t receiver : kProgressReceivers)
    SendMail(receiver, MAIL_SET_PROGRESS, 0, reinterpret_cast<intptr_t>(m_callback.get()));
  m_progress->Repaint();
  const intptr_t result = SendMail(PRESET_MANAGER_ID, MAIL_IMPORT_ALL, 0, reinterpret_cast<intptr_t>(path.c_str()));
  if (result == kFactoryLoaded) {
    m_progress->SetPos(kProgressSteps);
    CloseProgress();
    return true;
  }
  CloseProgress();
  if (result == 0) ShowErrorBoxUi(Translate("File is not exist ,Loading Failed!"));
  if (result == 1 || result == 2) ShowErrorBoxUi(Translate("File is not match, loading failed!"));
  if (result == 3) ShowErrorBoxUi(Translate("File is destoryed, loading failed!"));
  return false;
}

void HInMaintenancePanel::CloseProgress() {
  if (!m_callback) return;
  m_callback.reset();
  delete m_progress;
  m_progress = nullptr;
  for (int32_t receiver : kProgressReceivers) SendMail(receiver, MAIL_SET_PROGRESS, 0, 0);
}
