
#include "zivudid/application/periapp/player/HFileManager.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <strings.h>

#include "zivudid/application/Gui/HAppLayer.h"
#include "zivudid/application/periapp/player/HCdrDialog.h"
#include "zivudid/application/periapp/player/HDirView.h"
#include "zivudid/application/periapp/player/HDiskDialog.h"
#include "zivudid/application/periapp/player/HFileDialog.h"
#include "zivudid/application/periapp/player/HFileOperator.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"

namespace {

struct FileTypeRow {
  int32_t code;
  const char* extension;
  bool read;   // an extension that reads as this code
  bool write;  // the text the code writes
};

constexpr FileTypeRow kFileTypeRows[] = {
    {0, "BMP", true, true},   {1, "SFR", true, true},   {2, "MFR", true, true},   {3, "RPT", true, true},
    {4, "PSD", true, true},   {5, "UPG", true, true},   {6, "NIS", true, true},   {7, "PIT", true, true},
    {8, "FP1", true, true},   {9, "FP2", true, true},   {10, "OBD", true, true},  {11, "FNT", true, true},
    {12, "TST", true, true},  {13, "CIM", true, true},  {14, "JPG", true, true},  {14, "JPEG", true, false},
    {15, "DSP", true, true},  {16, "DCM", true, true},  {19, "KEY", true, true},  {20, "PRB", true, true},
    {23, "AVI", true, true},  {24, "LGP", true, true},  {25, "BIN", true, true},  {26, "ALL", true, true},
    {29, "KUG", true, true},  {30, "KNS", true, true},  {31, "KFP", true, true},  {32, "POW", true, true},
    {33, "ECG", true, true},  {35, "TXT", true, false}, {36, "PID", true, true},  {37, "TXT", false, true},
    {38, "MFD", false, true}, {39, "SPD", false, true}, {40, "PCF", false, true},
};

constexpr int32_t kFileItemKind = 21;
constexpr size_t kHandedPathLength = 255;
constexpr char kNoHandlerText[] = "Operation failed. Invalid format.";

// The extension of the file the path names: the text after the last '.' of
// its last part, empty without one.
std::string ExtensionOfFileName(const std::string& path) {
  const size_t slash = path.rfind('\\');
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return path.substr(dot + 1);
}

}  // namespace

int32_t FileTypeFromExtension(const char* extension) {
  if (!extension || !*extension) return -1;
  for (const FileTypeRow& r : kFileTypeRows)
    if (r.read && strcasecmp(extension, r.extension) == 0) return r.code;
  return -1;
}

bool FileTypeExtension(int32_t code, std::string& text) {
  for (const FileTypeRow& r : kFileTypeRows)
    if (r.write && r.code == code) {
      text = r.extension;
      return true;
    }
  return false;
}

std::vector<HFuncItem> HFileManager::FunctionItems() {
  const struct {
    int32_t id;
    const char* label;
    int32_t mail;
    uint16_t type;
  } kItems[] = {
      {kLoadBmp, "Load BMP", FILE_MAIL_LOAD, 0},       {kSaveBmp, "Save BMP", FILE_MAIL_SAVE, 0},
      {kSaveAvi, "Save AVI", FILE_MAIL_SAVE, 23},      {kLoadJpg, "Load JPG", FILE_MAIL_LOAD, 14},
      {kSaveJpg, "Save JPG", FILE_MAIL_SAVE, 14},      {kLoadDcm, "Load DCM File", FILE_MAIL_LOAD, 16},
      {kSaveDcm, "Save DCM File", FILE_MAIL_SAVE, 16}, {kFileManager, "File Manager", FILE_MAIL_BROWSE, 0},
      {kDiskManager, "Disk Manager", FILE_MAIL_BROWSE, 0},
  };
  std::vector<HFuncItem> items;
  for (const auto& i : kItems) {
    HFuncItem item;
    item.Set(i.id, kFileItemKind, 0, kId, i.mail, 0, 0, i.type, i.label, 0, "", 0);
    items.push_back(item);
  }
  items.push_back(dirview::UnlockItem());
  return items;
}

HFileManager::HFileManager(HObject* parent) : HObject(parent, kId) {
  static const Handler kTable[] = {
      {0, 260, 1},  {0, 265, 0},  {14, 260, 1}, {14, 265, 0}, {16, 260, 1}, {16, 256, 0}, {1, 260, 1},
      {1, 266, 0},  {2, 260, 1},  {2, 266, 0},  {23, 259, 0}, {23, 260, 1}, {35, 262, 1}, {0, 263, 1},
      {0, 264, 1},  {0, 261, 1},  {14, 261, 1}, {16, 261, 1}, {1, 261, 1},  {2, 261, 1},  {23, 261, 1},
  };
  for (const Handler& h : kTable) AddHandler(h.type, h.receiver, h.direction);
  for (const HFuncItem& item : FunctionItems())
    if (!GetFuncItemCatalog().Exists(item.id)) GetFuncItemCatalog().AddItem(item);
}

HFileManager::~HFileManager() {
  for (const HFuncItem& item : FunctionItems()) GetFuncItemCatalog().RemoveItem(item.id);
}

void HFileManager::AddHandler(int32_t type, int32_t receiver, int32_t direction) {
  m_handlers.push_back({type, receiver, direction});
}

int32_t HFileManager::FindHandler(int32_t type, int32_t direction) const {
  for (const Handler& h : m_handlers)
    if (h.type == type && h.direction == direction) return h.receiver;
  return -1;
}

bool HFileManager::HandOver(int32_t mail, int32_t type, const char* path, int32_t direction) {
  const int32_t receiver = FindHandler(type, direction);
  if (receiver < 0) {
    ShowErrorBoxUi(Translate(kNoHandlerText));
    return false;
  }
  return SendMail(receiver, mail, static_cast<uint16_t>(direction), reinterpret_cast<intptr_t>(path)) != 0;
}

bool HFileManager::Export(int32_t type, const char* path, int32_t direction) {
  return HandOver(FILE_MAIL_HAND_OVER, type, path, direction);
}

bool HFileManager::Import(int32_t type, const char* path, int32_t direction) {
  return HandOver(FILE_MAIL_IMPORT, type, path, direction);
}

bool HFileManager::ChooseAndExport(bool load, int32_t type) {
  std::string filter;
  const bool typed = FileTypeExtension(type, filter);
  std::string path;
  {
    auto dialog = std::make_unique<HFileDialog>(kDialogId, 0, 0, load, typed ? filter.c_str() : nullptr, nullptr,
                                                nullptr);
    if (dialog->DoModal() != DIALOG_OK) return false;
    path = dialog->GetFilePathName().substr(0, kHandedPathLength);
  }
  if (path.empty()) return false;
  return Export(type, path.c_str(), load ? 1 : 0);
}

bool HFileManager::BrowseDisk() {
  std::string path;
  intptr_t result = 0;
  {
    auto dialog = std::make_unique<HDiskDialog>(kDialogId, 0, 0, 1368, 768, m_folder.empty() ? nullptr : m_folder.c_str(),
                                                nullptr);
    result = dialog->DoModal();
    path = dialog->GetFilePathName().substr(0, kHandedPathLength);
  }
  // The next browse starts in the last USB folder a file was taken from.
  const size_t slash = path.rfind('\\');
  if (!path.empty() && slash != std::string::npos &&
      HDrvSymbol::Instance().GetDriveKind(path[0]) == DRIVE_USB)
    m_folder = path.substr(0, slash);
  else
    m_folder.clear();
  if (result == HFileOperator::kBackupResult) {
    // "Backup": the disc backup of the first removable drive's files.
    auto backup = std::make_unique<HCdrDialog>(kDialogId, 0, 0, 640, 455, "E:");
    backup->DoModal();
    return false;
  }
  if (result != DIALOG_OK || path.empty()) return false;
  const std::string extension = ExtensionOfFileName(path);
  const int32_t type = FileTypeFromExtension(extension.c_str());
  if (type < 0) {
    ShowErrorBoxUi(Translate("Opening failed. Invalid format."));
    return false;
  }
  return Export(type, path.c_str(), 1);
}

void HFileManager::OnMail(HMessage& record) {
  const auto* path = reinterpret_cast<const char*>(record.data);
  const int32_t type = record.param;
  switch (record.mailId) {
    case FILE_MAIL_LOAD:
      // The imaging screen's still picture goes before another is loaded.
      SendMail(STATIC_IMG_LAYER_ID, STATIC_IMG_MAIL_END_DIRECT, 0, 0);
      record.result = (path ? Export(type, path, 1) : ChooseAndExport(true, type)) ? 1 : 0;
      return;
    case FILE_MAIL_SAVE:
      record.result = (path ? Export(type, path, 0) : ChooseAndExport(false, type)) ? 1 : 0;
      return;
    case FILE_MAIL_BROWSE:
      record.result = BrowseDisk() ? 1 : 0;
      return;
    case FILE_MAIL_IMPORT_2:
    case FILE_MAIL_IMPORT_1:
      record.result = path && Import(type, path, record.mailId == FILE_MAIL_IMPORT_2 ? 2 : 1) ? 1 : 0;
      return;
    default:
      HObject::OnMail(record);
  }
}
