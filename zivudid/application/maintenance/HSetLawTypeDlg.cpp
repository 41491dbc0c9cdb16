/*
 * Installs the preset package of one of three regulation regimes as the factory package. A button
 * click becomes a type number that SetRegulationType hands to Switch, which works through the file
 * system step by step and returns 0 or a code for the step that failed; that code picks the
 * message shown. The steps build on each other: delivered packages get their fixed names, the
 * chosen one is copied, the old unpacked presets are moved aside, and the preset manager unpacks
 * the new ones.
 */
#include "zivudid/application/maintenance/HSetLawTypeDlg.h"

#include <string>
#include <vector>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HPresetPaths.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFileUtil.h"

namespace {
constexpr int32_t kScreenW = 1368, kScreenH = 768;
// Indexed by the regulation type: 0 FDA, 1 SFDA, 2 CE. The buttons stand in another order.
constexpr const char* kPackages[] = {"FDA.PSD", "SFDA.PSD", "CE.PSD"};

// The regime's fixed name of a package as delivered, or none.
const char* FixedName(const std::string& path) {
  // The underscore in the pattern keeps the names apart: "X_SFDA.PSD" contains "_SFDA.PSD" but not
  // "_FDA.PSD". A file already called "FDA.PSD" does not match and is left alone.
  for (const char* name : {"CE.PSD", "FDA.PSD", "SFDA.PSD"})
    if (path.find(std::string("_") + name) != std::string::npos) return name;
  return nullptr;
}

int32_t Switch(int32_t type) {
  const char* setting = HEnvironmentConfig::Instance().GetValue("HardDisk_PRESET_Path");
  if (!setting || !*setting || type < 0 || type > 2) return 3;
  std::string folder = setting;
  if (folder.back() != '\\') folder += '\\';
  HFileUtil util;
  std::vector<std::string> entries;
  if (!util.ListFiles(folder.c_str(), entries)) return 3;
  HFsObj fs;
  // Every rename counts: a package left under its delivered name would be
  // taken again at the next switch.
  bool renamed = true;
  // Rename stands before the &&, so one failure does not stop the remaining files from being
  // renamed.
  for (const std::string& path : entries)
    if (const char* name = FixedName(path)) renamed = fs.Rename(path.c_str(), (folder + name).c_str()) && renamed;
  if (!renamed) return 4;
  // The package is copied under a temporary name first, so that a failed
  // copy leaves the old factory package in place.
  // The package and its unpacked presets are where the preset manager takes
  // them from.
  const std::string factoryPackage = GetPresetFactoryBasePath() + "Factory.PSD";
  const std::string staged = GetPresetFactoryBasePath() + "Factory.new";
  util.MakeDirs(GetPresetFactoryBasePath().c_str());
  // The target comes first in this call. If the copy or the replacement fails, the staged file is
  // removed again and code 1 is returned.
  if (!CopyFileToPath(staged.c_str(), (folder + kPackages[type]).c_str(), nullptr) ||
      !fs.ReplaceFile(staged.c_str(), factoryPackage.c_str())) {
    fs.DeleteFile(staged.c_str());
    return 1;
  }
  // The unpacked presets of the last regime stay aside until the new ones
  // are unpacked.
  std::string factory = GetPresetFactoryPath();
  // Without its last backslash the path can take a suffix: "X\Factory\" becomes "X\Factory.old", a
  // sibling of the folder and not an entry inside it.
  if (!factory.empty() && factory.back() == '\\') factory.pop_back();
  const std::string aside = factory + ".old";
  const bool hadFactory = fs.IsDirectory(factory.c_str());
  // A folder left from an earlier run is cleared first, so that its name is free for the rename
  // below.
  if (fs.IsDirectory(aside.c_str()) && !HFileUtil::DeleteFolder(aside.c_str(), nullptr, nullptr)) return 2;
  if (hadFactory && !fs.Rename(factory.c_str(), aside.c_str())) return 2;
  HObject sender;
  // An answer of 0 means the unpacking failed: whatever was unpacked is deleted and the folder set
  // aside gets its name back.
  if (sender.SendMail(PRESET_MANAGER_ID, MAIL_INSTALL_FACTORY, 0, 0) == 0) {
    if (fs.IsDirectory(factory.c_str())) HFileUtil::DeleteFolder(factory.c_str(), nullptr, nullptr);
    if (hadFactory) fs.Rename(aside.c_str(), factory.c_str());
    return 5;
  }
  if (hadFactory) HFileUtil::DeleteFolder(aside.c_str(), nullptr, nullptr);
  // The law store is told last, so a switch that failed earlier never reaches it.
  sender.SendMail(LAW_STORE_ID, MAIL_LAW_SET, 0, type);
  return 0;
}
}  // namespace

HSetLawTypeDlg::HSetLawTypeDlg() : HBaseDialog(nullptr, kId, 20, 20, kWidth, kHeight, GetDialogFactory(0)) {
  CreateChildMailQueue(32);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  SetTitle(Translate("Set Regulation Type"));
  const struct {
    int32_t id, x, y, width, height;
    const char* text;
  } buttons[] = {{kSfda, 20, 110, 113, 38, "SFDA"},
                 {kFda, 153, 110, 113, 38, "FDA"},
                 {kCe, 286, 110, 113, 38, "CE"},
                 {kCancel, 260, 230, 130, 45, "Cancel"}};
  for (const auto& b : buttons) {
    HButton* button = f->CreateButton(this, b.id, b.x, b.y, b.width, b.height);
    button->SetText(Translate(b.text));
    button->Show();
  }
  MoveTo((kScreenW - GetWidth()) / 2, (kScreenH - GetHeight()) / 2);
}

void HSetLawTypeDlg::OnChildMail(HChildMessage& r) {
  if (r.mailId == WN_CLICK) {
    // Indexed by the distance from kSfda, which relies on the three button ids being consecutive:
    // kFda gives index 1 and so type 0.
    const int32_t types[] = {1, 0, 2};
    if (r.senderId >= kSfda && r.senderId <= kCe) {
      SetRegulationType(types[r.senderId - kSfda]);
      OnOK();
    } else if (r.senderId == kCancel) {
      OnCancel();
    }
  }
  HBaseDialog::OnChildMail(r);
}

int32_t HSetLawTypeDlg::SetRegulationType(int32_t type) {
  const int32_t code = Switch(type);
  // Indexed by the code from Switch. Entry 0 is never translated, since code 0 takes the success
  // branch.
  static const char* const kErrors[] = {nullptr,
                                        "Copy File Failure.",
                                        "Fail to delete fatory directory.",
                                        "Fail to get the files in the preset directory.",
                                        "Fail to rename.",
                                        "Parser the preset tree failure."};
  if (code == 0)
    ShowMessageBoxUi(Translate("Set regulation type succeed."), Translate("Information"));
  else
    ShowErrorBoxUi(Translate(code > 0 && code <= 5 ? kErrors[code] : "Unknown error."));
  return code;
}
