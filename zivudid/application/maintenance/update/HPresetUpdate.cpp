/*
 * Installs a factory preset package in steps. DoUpdate renames the package's law files inside the
 * work folder, lets HDirUpdate swap the folder in, then builds factory.PSD for the law the system
 * reports, and a failure of that last step calls RollBack. After that the preset manager is told
 * to rebuild its data, and m_reboot is set only when the user lets the current presets be deleted.
 */
#include "zivudid/application/maintenance/update/HPresetUpdate.h"

#include <vector>

#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HObject.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HPresetPaths.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFileUtil.h"

namespace {
constexpr int32_t kLawFda = 0, kLawSfda = 1, kLawCe = 2;

std::string PresetFolder() {
  const char* value = HEnvironmentConfig::Instance().GetValue("HardDisk_PRESET_Path");
  return value && *value ? value : GetPresetFactoryBasePath();
}

// factory.PSD from the law's file: written beside it, then put in its place.
bool MakeFactoryFile(const std::string& folder, int32_t law) {
  const std::string factory = folder + "factory.PSD";
  HFsObj fs;
  const char* name = HPresetUpdate::LawFileName(law);
  // A law outside 0 to 2 has no file, so success here means that no factory.PSD is left behind.
  if (!name) return !fs.IsFileExist(factory.c_str()) || fs.DeleteFile(factory.c_str());
  const std::string staged = factory + ".new";
  if (fs.IsFileExist(staged.c_str())) fs.DeleteFile(staged.c_str());
  if (!CopyFileToPath(staged.c_str(), (folder + name).c_str(), nullptr)) return false;
  // The old factory.PSD stays until the staged copy is complete. A replace needs an existing
  // target, so a first installation is a plain rename.
  const bool ok = fs.IsFileExist(factory.c_str()) ? fs.ReplaceFile(staged.c_str(), factory.c_str())
                                                  : fs.Rename(staged.c_str(), factory.c_str());
  if (!ok) fs.DeleteFile(staged.c_str());
  return ok;
}
}  // namespace

const char* HPresetUpdate::LawFileName(int32_t law) {
  switch (law) {
    case kLawFda: return "FDA.PSD";
    case kLawSfda: return "SFDA.PSD";
    case kLawCe: return "CE.PSD";
    default: return nullptr;
  }
}

// The leading underscore keeps the names apart: "X_SFDA.PSD" holds "_SFDA.PSD" but not "_FDA.PSD",
// so the order of these tests does not matter.
int32_t HPresetUpdate::LawOfPackageFile(const std::string& path) {
  if (path.find("_CE.PSD") != std::string::npos) return kLawCe;
  if (path.find("_FDA.PSD") != std::string::npos) return kLawFda;
  if (path.find("_SFDA.PSD") != std::string::npos) return kLawSfda;
  return -1;
}

bool HPresetUpdate::DoUpdate() {
  const std::string source = m_checker && !m_info.typeCode.empty() ? m_checker->GetWorkFolder() + m_info.typeCode : "";
  HFsObj fs;
  if (source.empty() || !fs.IsDirectory(source.c_str())) return false;
  const std::string presets = PresetFolder();
  HObject asker;
  const auto law = static_cast<int32_t>(asker.SendMail(LAW_STORE_ID, MAIL_LAW_QUERY, 0, 0));
  // The law files take their plain names at the top of the package.
  std::vector<std::string> files;
  HFileUtil util;
  if (!util.ListFiles(source.c_str(), files)) return false;
  for (const std::string& file : files) {
    // Only the part after the source folder is tested, so the folder's own name cannot pass for a
    // law file. "\A_CE.PSD" gives 2 and becomes CE.PSD, while files without a law keep their
    // names.
    const int32_t fileLaw = LawOfPackageFile(file.substr(source.size()));
    if (fileLaw < 0) continue;
    const std::string plain = source + "\\" + LawFileName(fileLaw);
    if (file != plain && !fs.Rename(file.c_str(), plain.c_str())) return false;
  }
  // The folder is swapped in whole; everything after that can still undo it.
  if (!HDirUpdate::DoUpdate()) return false;
  if (!MakeFactoryFile(presets, law)) {
    RollBack();
    return false;
  }
  // The new factory files are in place by now, so a failed rebuild only warns and still counts as
  // a finished update, with m_reboot left alone.
  if (asker.SendMail(PRESET_MANAGER_ID, MAIL_INSTALL_FACTORY, 0, 0) == 0) {
    ShowWarningBoxUi(Translate("Parser the preset tree failure."));
    return true;
  }
  if (!ShowConfirmBoxUi(Translate("Do you want to use the new preset data after upgrade?"), Translate("Confirm"),
                        Translate("OK"), Translate("Cancel"))) {
    ShowWarningBoxUi(Translate(
        "Still use the old user preset data after upgrade.If yon want to use the new preset date,please update manually."));
    return true;
  }
  const std::string current = GetPresetCurrentPath();
  const std::string folder = current.back() == '\\' ? current.substr(0, current.size() - 1) : current;
  HFileUtilInquire inquiry(true, true);
  if (fs.IsDirectory(folder.c_str()) && !HFileUtil::DeleteFolder(folder.c_str(), nullptr, &inquiry)) {
    ShowErrorBoxUi(Translate("Fail to delete the current user preset data."));
    return false;
  }
  m_reboot = true;
  return true;
}

HUpdate* CreatePresetUpdate() { return new HPresetUpdate; }
