#include "zivudid/application/preset/HSetupPages.h"

#include <algorithm>

#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/keypresets/HNetworkStoragePage.h"
#include "zivudid/component/imaging/presets/HExamImgPresetServer.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HWidget.h"

HWidget* CurrentSetupPage = nullptr;
int32_t CurrentSetupPageId = 0;

namespace {

std::vector<HSetupPageSpec>& Registry() {
  static std::vector<HSetupPageSpec> registry;
  return registry;
}

const HSetupPageSpec* FindSpec(int32_t functionId) {
  for (const HSetupPageSpec& s : Registry())
    if (s.functionId == functionId) return &s;
  return nullptr;
}

// The page of an entry whose owner has no page yet: the entry's title on an
// empty panel, so that choosing the entry still shows where one is.
HWidget* MakeShellPage(HObject* dialog, int32_t pageId, const char* title) {
  constexpr int32_t kShellWidth = 824, kShellHeight = 738;
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  HPanelCtrl* panel = f->CreatePanelCtrl(dynamic_cast<HGraphObject*>(dialog), pageId, kSetupPageX, kSetupPageY,
                                         kShellWidth, kShellHeight);
  HLabel* label = f->CreateLabel(panel, 0x8001, 40, 40, 600, 30);
  label->SetText(Translate(title));
  label->Show();
  return panel;
}

// The tree's text of a function id, for the shell page's title.
std::string TitleOf(int32_t functionId) {
  for (const HSetupTreeEntry& e : SetupTreeEntries())
    if (e.functionId == functionId) return e.text;
  const HSetupPageSpec* spec = FindSpec(functionId);
  return spec ? spec->text : std::string();
}

int32_t PageIdOf(int32_t functionId) {
  for (const HSetupTreeEntry& e : SetupTreeEntries())
    if (e.functionId == functionId) return e.pageId;
  const HSetupPageSpec* spec = FindSpec(functionId);
  return spec ? spec->pageId : 0;
}

void AddOpenerItem(int32_t functionId, const char* name) {
  if (GetFuncItemCatalog().Exists(functionId)) return;
  HFuncItem item;
  if (functionId == SETUP_FUNC_IMAGE) {
    // The image preset panel is opened through the exam-mode store: the
    // manager hands the mail to the current exam mode's image presets,
    // whose node opens the panel. Kind 6 with no data: the image preset
    // proxy may show the mail to the restore data set, which reads a block
    // from a mail's data.
    item.Set(functionId, 6, 0, EXAM_MODE_MANAGER_ID, IMG_PRESET_MAIL_OPEN_PANEL, 0, 0, 0, name, 1, "", 0);
  } else {
    // Kind 6: the mail carries the item's own data, here the function id.
    item.Set(functionId, 6, 0, PRESET_MANAGER_ID, MAIL_OPEN_SETUP_PAGE, 0, functionId, 0, name, 1, "", 0);
  }
  GetFuncItemCatalog().AddItem(item);
}

}  // namespace

const std::vector<HSetupTreeEntry>& SetupTreeEntries() {
  static const std::vector<HSetupTreeEntry> entries = {
      {"System Preset", SETUP_FUNC_SYSTEM, 875, false},
      {"Exam Preset", SETUP_FUNC_EXAM, 845, false},
      {"Image Preset", SETUP_FUNC_IMAGE, 843, false},
      {"Local TCP/IP Setting", SETUP_FUNC_LOCAL_TCPIP, 947, true},
      {"DICOM Local Setting", SETUP_FUNC_DICOM_LOCAL, 948, false},
      {"DICOM Server Setting", SETUP_FUNC_DICOM_SERVER, 949, false},
      {"DICOM Service Setting", SETUP_FUNC_DICOM_SERVICE, 950, false},
      {"Network Storage", SETUP_FUNC_NETWORK_STORAGE, 951, false},
      {"BatchUpdate", SETUP_FUNC_BATCH_UPDATE, 952, false},
      {"Help", SETUP_FUNC_HELP_MANUAL, 0, false},
      {"Exit", SETUP_FUNC_EXIT, 0, false},
  };
  return entries;
}

void RegisterSetupPage(const HSetupPageSpec& spec) {
  std::vector<HSetupPageSpec>& r = Registry();
  auto it = std::find_if(r.begin(), r.end(), [&](const HSetupPageSpec& s) { return s.functionId == spec.functionId; });
  if (it != r.end())
    *it = spec;
  else
    r.push_back(spec);
  AddOpenerItem(spec.functionId, spec.text.c_str());
}

std::vector<HSetupPageSpec> ExtraSetupEntries() {
  std::vector<HSetupPageSpec> extra;
  for (const HSetupPageSpec& s : Registry())
    if (!s.text.empty()) extra.push_back(s);
  return extra;
}

void ResetSetupPages() {
  Registry().clear();
  CurrentSetupPage = nullptr;
  CurrentSetupPageId = 0;
}

void RegisterSetupFunctionItems() {
  HFuncItem item;
  item.Set(SETUP_FUNC_MANAGE_SETTINGS, 0, 0, PRESET_MANAGER_ID, MAIL_OPEN_DATA_MANAGER, 0, 0, 0, "Manage Settings", 1,
           "", 0);
  if (!GetFuncItemCatalog().Exists(item.id)) GetFuncItemCatalog().AddItem(item);
  item.Set(SETUP_FUNC_EXIT, 0, 0, PRESET_MANAGER_ID, 8, 0, 0, 0, "Return", 1, "", 0);
  if (!GetFuncItemCatalog().Exists(item.id)) GetFuncItemCatalog().AddItem(item);
  // The help entry's item reaches the manual as the help item does, wherever it is posted.
  item.Set(SETUP_FUNC_HELP_MANUAL, 6, 0, UI_CENTER_ID, UI_MAIL_HELP_MANUAL, 0, 0, 0, "Help", 0, "", 0);
  if (!GetFuncItemCatalog().Exists(item.id)) GetFuncItemCatalog().AddItem(item);
  // The store of the services opens their page itself.
  RegisterNetworkStoragePage();
  for (const HSetupTreeEntry& e : SetupTreeEntries())
    if (e.functionId != SETUP_FUNC_EXIT && e.functionId != SETUP_FUNC_HELP_MANUAL) AddOpenerItem(e.functionId, e.text);
}

HWidget* AddSetupPageGround(HWidget* page) {
  // Where and how large the System Preset pane keeps its page control.
  constexpr int32_t kGroundX = 15, kGroundY = 10, kGroundWidth = 790, kGroundHeight = 671;
  constexpr int32_t kPageLook = 42;
  auto* ground = new HWidget(page, 0, kGroundX, kGroundY, kGroundWidth, kGroundHeight, kPageLook);
  ground->Show();
  return ground;
}

void ShowSetupPage(HWidget* page, int32_t pageId) {
  CurrentSetupPage = page;
  if (page) page->Show();
  CurrentSetupPageId = pageId;
}

void OpenSetupPage(int32_t functionId) {
  HObject* dialog = FindObjectById(SETUP_TREE_DIALOG_ID);
  if (!dialog) return;
  const int32_t pageId = PageIdOf(functionId);
  const HSetupPageSpec* spec = FindSpec(functionId);
  HWidget* page = spec && spec->factory ? spec->factory(dialog, pageId, kSetupPageX, kSetupPageY)
                                        : MakeShellPage(dialog, pageId, TitleOf(functionId).c_str());
  ShowSetupPage(page, pageId);
}

void CloseSetupPage() {
  HWidget* page = CurrentSetupPage;
  if (!page) return;
  if (page->HasUnsavedChanges() &&
      ShowConfirmBoxUi(Translate("Do you want to save?"), Translate("Confirm"), Translate("OK"), Translate("Cancel")))
    page->SaveChanges();
  CurrentSetupPage = nullptr;
  delete page;
}
