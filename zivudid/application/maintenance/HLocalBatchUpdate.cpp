#include <cstring>

#include "pal/HLog.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/maintenance/HBatchUpdate.h"
#include "zivudid/application/maintenance/update/H4DUpdate.h"
#include "zivudid/application/maintenance/update/HArmUpdate.h"
#include "zivudid/application/maintenance/update/HDriverUpdate.h"
#include "zivudid/application/maintenance/update/HEcgUpdate.h"
#include "zivudid/application/maintenance/update/HFlasherUpdate.h"
#include "zivudid/application/maintenance/update/HKeyProgramUpdate.h"
#include "zivudid/application/maintenance/update/HPresetUpdate.h"
#include "zivudid/application/periapp/player/HFileDialog.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/component/UpdateFrame/HUpdateSignature.h"
#include "zivudid/component/UpdateFrame/HUpdateStrategy.h"
#include "zivudid/component/UpdateFrame/HUpdaters.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {

HLocalBatchUpdate::HChooser& Chooser() {
  static HLocalBatchUpdate::HChooser chooser;
  return chooser;
}

// The software's version file, written by the "UPG" update type.
constexpr const char* kVersionFile = "D:\\T7\\Version\\Software.txt";
constexpr const char* kFactoryVersion = "1.0.0";

// An installed data folder, as the configuration names it (without its
// final backslash), else where the installation puts it.
std::string DataFolder(const char* key, const char* name) {
  const char* value = HEnvironmentConfig::Instance().GetValue(key);
  std::string folder = value && *value ? value : std::string("C:\\Corbanite\\app\\data\\") + name;
  while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  return folder;
}
template <const char* Key, const char* Name>
HUpdateFileChecker* DataFolderChecker() {
  return new HTmpUpdateFileChecker(DataFolder(Key, Name));
}
constexpr char kImageKey[] = "HardDisk_IMAGE_Path", kImage[] = "Image";
constexpr char kFpgaKey[] = "HardDisk_FPGA_Path", kFpga[] = "Fpga";
constexpr char kVideoKey[] = "HardDisk_VIDEO_Path", kVideo[] = "Video";
constexpr char kGuiKey[] = "HardDisk_GUI_Path", kGui[] = "Gui";
constexpr char kAppKey[] = "HardDisk_APP_Path", kApp[] = "App";
constexpr char kExeKey[] = "HardDisk_EXE_Path", kExe[] = "Exe";

}  // namespace

void HLocalBatchUpdate::SetChooser(HChooser chooser) { Chooser() = std::move(chooser); }

bool HLocalBatchUpdate::ChooseStrategyFile(std::string& path) {
  if (Chooser()) return Chooser()(path);
  // The modal choice's id, as the other choices of a file from a medium.
  auto* dlg = new HFileDialog(MODAL_CHOICE_DIALOG_ID, 0, 0, true, "ini", nullptr, nullptr);
  const intptr_t answer = dlg->DoModal();
  if (answer == DIALOG_OK) path = dlg->GetFilePathName();
  delete dlg;
  return answer == DIALOG_OK && !path.empty();
}

HLocalBatchUpdate::HLocalBatchUpdate(std::string currentVersion, const char*) : HBatchUpdate(std::move(currentVersion)) {}

int32_t HLocalBatchUpdate::Prepare() {
  std::string chosen;
  if (!ChooseStrategyFile(chosen)) return BATCH_CANCELLED;
  const std::string target = m_strategy.GetPath();
  if (target.empty()) return BATCH_COPY_STRATEGY;
  // Only a strategy file signed by the trusted key is taken; its checked
  // bytes become the system's strategy file (owned by us, so writable).
  const HSignatureResult r = CopySignedFile(chosen, target);
  if (r == HSignatureResult::Unreadable) return BATCH_COPY_STRATEGY;
  if (r != HSignatureResult::Verified) {
    HLogFormat(HLogLevel::Warning, "Update material refused: %s %s.\n", chosen.c_str(), SignatureResultText(r));
    m_subject = chosen;
    return BATCH_UNSIGNED;
  }
  m_strategy.SetAttribute(true);
  m_strategy.SetLocalStrategyPath(chosen);
  return BATCH_OK;
}

void HLocalBatchUpdate::GetPackageScriptPath(int32_t index, std::string& path) {
  path.clear();
  std::vector<std::string> policies;
  m_strategy.GetPolicies(policies);
  if (index < 0 || static_cast<size_t>(index) >= policies.size()) return;
  const std::string local = m_strategy.GetLocalStrategyPath();
  const std::string package = m_strategy.GetPackageLocalPath(policies[static_cast<size_t>(index)]);
  const size_t slash = local.rfind('\\');
  // The package folder lies below the strategy file's folder.
  if (slash == std::string::npos || package.empty() || package[0] != '\\' || package.find("..") != std::string::npos ||
      package.find(':') != std::string::npos)
    return;
  path = local.substr(0, slash) + package + "\\update.txt";
}

std::string CurrentSoftwareVersion() {
  HFile f;
  std::string text;
  if (f.Open(kVersionFile, HFile::MODE_READ)) {
    char buffer[64] = {};
    const int32_t n = f.Read(buffer, sizeof buffer - 1);
    f.Close();
    if (n > 0) text.assign(buffer, static_cast<size_t>(n));
  }
  const size_t end = text.find_first_of("\r\n \t");
  if (end != std::string::npos) text.resize(end);
  return text.empty() ? kFactoryVersion : text;
}

// ------------------------------------------------------- update types

void RegisterUpdateTypes() {
  struct Type {
    int32_t id;
    HCheckerFactory checker;
    HUpdateFactory updater = &CreateFileBufferUpdate;
  };
  // The buffer types stream the payload of their file into one target.
  static const Type types[] = {
      {COMPONENT_ECG, [] { return static_cast<HUpdateFileChecker*>(CreateEcgUpdateFileChecker()); }, &CreateEcgUpdate},
      {kKeyboardFileId,
       [] { return static_cast<HUpdateFileChecker*>(new HBufferUpdateFileChecker("D:\\T7\\Firmware\\Keyboard.bin")); }},
      {COMPONENT_MON,
       [] { return static_cast<HUpdateFileChecker*>(new HBufferUpdateFileChecker("D:\\T7\\Firmware\\Monitor.bin")); }},
      {kSoftwareVersionId, [] { return static_cast<HUpdateFileChecker*>(new HBufferUpdateFileChecker(kVersionFile)); }},
      // The manuals' folder comes whole, as a packed update file.
      {kManualsId, [] { return static_cast<HUpdateFileChecker*>(new HTmpUpdateFileChecker("D:\\T7\\Doc")); },
       &CreateDirUpdate},
      {COMPONENT_BTY, [] { return static_cast<HUpdateFileChecker*>(CreateCompabilityFileChecker()); }, &CreateBatteryUpdate},
      {COMPONENT_FPD, [] { return static_cast<HUpdateFileChecker*>(CreateTmpUpdateFileChecker()); }, &CreateFlasherUpdate},
      {COMPONENT_KUG, [] { return static_cast<HUpdateFileChecker*>(CreateBufferUpdateFileChecker()); },
       &CreateKeyProgramUpdate},
      {COMPONENT_F4D, [] { return static_cast<HUpdateFileChecker*>(CreateBufferUpdateFileChecker()); }, &Create4DUpdate},
      {COMPONENT_PST, [] { return static_cast<HUpdateFileChecker*>(CreateTmpUpdateFileChecker()); }, &CreatePresetUpdate},
      {COMPONENT_DRD, [] { return static_cast<HUpdateFileChecker*>(CreateBufferUpdateFileChecker()); }, &CreateDriverUpdate},
      {COMPONENT_ARM, [] { return static_cast<HUpdateFileChecker*>(CreateBufferUpdateFileChecker()); }, &CreateArmUpdate},
      // The folders the running program holds are replaced at the next
      // start; the video folder at once.
      {COMPONENT_IMD, &DataFolderChecker<kImageKey, kImage>, &CreateAlgDllUpdate},
      {COMPONENT_GPD, &DataFolderChecker<kFpgaKey, kFpga>, &CreateAlgDllUpdate},
      {COMPONENT_VDD, &DataFolderChecker<kVideoKey, kVideo>, &CreateDirUpdate},
      {COMPONENT_GUD, &DataFolderChecker<kGuiKey, kGui>, &CreateAlgDllUpdate},
      {COMPONENT_APD, &DataFolderChecker<kAppKey, kApp>, &CreateAlgDllUpdate},
      {COMPONENT_EXD, &DataFolderChecker<kExeKey, kExe>, &CreateAlgDllUpdate},
  };
  HComponentTable& table = HComponentTable::Instance();
  AddScannerComponents();
  // This build's own kinds, on ids the scanner's table leaves free.
  table.Add(kKeyboardFileId, "KBD", "Keyboard Compability Check Failed!");
  table.Add(kSoftwareVersionId, "UPG", "UPG Compability Check Failed!");
  table.Add(kManualsId, "DOC", "DOC Compability Check Failed!");
  ClearUpdateSettingData();
  for (const Type& t : types) RegisterUpdateSettingData(t.id, t.updater, t.checker);
  InstallEcgConnectionQuery();
  SetUpdateWarningSink(&ShowWarningBox);
  HUpdateStrategy::Instance().Reload();
}
