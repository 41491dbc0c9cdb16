#include "zivudid/application/maintenance/HLogExport.h"

#include <string>
#include <vector>

#include "zivudid/application/maintenance/HOperationLogger.h"
#include "zivudid/application/periapp/player/HDirSelDialog.h"
#include "src/kernel/HPowerIds.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/component/Maintenance/HLogSysStat.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HStockDialogs.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {
constexpr int32_t kRegular = 82, kOperation = 79;
constexpr int32_t kPresetAsk = 24;
// What the last export left below one unit; the next one goes on from it.
int32_t g_carry = 0;

std::string WithBackslash(std::string path) {
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}

bool IsDots(const char* name) { return std::string(name) == "." || std::string(name) == ".."; }

// The folder's entries but "." and ".."; found tells whether the search
// started at all.
std::vector<HFindRecord> ListEntries(const std::string& folder, bool* found = nullptr) {
  std::vector<HFindRecord> entries;
  HFileFind find;
  HFindRecord r;
  bool more = find.FindFirst((folder + "*").c_str(), r);
  if (found) *found = more;
  for (; more; more = find.FindNext(r))
    if (!IsDots(r.name)) entries.push_back(r);
  if (find.IsSearching()) find.Close();
  return entries;
}

uint64_t FileBytes(const std::string& path) {
  HFile file;
  const int64_t size = file.Open(path.c_str(), HFile::MODE_READ) ? file.GetSize() : 0;
  return size > 0 ? static_cast<uint64_t>(size) : 0;
}

bool Fail(const HFileUtil& util) {
  ShowErrorBoxUi(Translate(util.GetError() == FILE_ERR_WRITE_PROTECT ? "Operation failed. Disk is in write-protect."
                                                                    : "Export failed"));
  return false;
}

std::string HiddenDrives() {
  std::string hidden;
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    if (HDrvSymbol::Instance().GetDriveKind(letter) != DRIVE_USB) hidden += letter;
  return hidden;
}
}  // namespace

int32_t UExportLogProgress::OnProgress(uint64_t total, uint64_t done) {
  const uint64_t delta = done - m_last + static_cast<uint64_t>(m_carry);
  m_carry = static_cast<int32_t>(delta % 32);
  const uint64_t step = delta / 32;
  m_last = done == total ? 0 : done;
  m_steps += step;
  if (m_counter) UpdateProgressCounter(*m_counter, static_cast<int32_t>(step));
  return 0;
}

uint64_t GetFolderSize32(const char* folder) {
  const std::string base = WithBackslash(folder ? folder : "");
  uint64_t units = 0;
  for (const HFindRecord& r : ListEntries(base)) {
    // The walk stays inside the tree: the file layer lists no link as a folder.
    if (r.attribute & FILE_ATTR_DIRECTORY)
      units += GetFolderSize32((base + r.name).c_str());
    else
      units += FileBytes(base + r.name) >> 5;
  }
  return units;
}

bool CopyLogFolder(const char* source, HProgressDlgHolder* counter, const char* target) {
  const std::string from = WithBackslash(source ? source : "");
  const std::string to = WithBackslash(target ? target : "");
  HFileUtilInquire inquiry(true, false);
  UExportLogProgress progress(counter, g_carry);
  HFileUtil util;
  if (!util.MakeDirs(to.c_str())) return Fail(util);
  bool found = false;
  const std::vector<HFindRecord> entries = ListEntries(from, &found);
  if (!found) return Fail(util);
  for (const HFindRecord& r : entries) {
    const std::string name = r.name;
    if (name.find("Operation") != std::string::npos) continue;
    if (r.attribute & FILE_ATTR_DIRECTORY) {
      if (!CopyLogFolder((from + name).c_str(), counter, (to + name).c_str())) return false;
      continue;
    }
    if (!util.CopyFile((to + name).c_str(), (from + name).c_str(), &progress, &inquiry)) return Fail(util);
    g_carry = progress.GetCarry();
  }
  return true;
}

void ExportLogs(int32_t kind) {
  HObject asker;
  if (kind == kOperation && asker.SendMail(GENERAL_STORE_ID, HOperationLogger::PRESET_MAIL_OPERATION_LOG, kPresetAsk, 0) == 0) {
    ShowErrorBoxUi(Translate("Logging is not enabled in preset"));
    return;
  }
  const std::string hidden = HiddenDrives();
  if (hidden.size() == 26) {
    ShowErrorBoxUi(Translate("No USB device detected"));
    return;
  }
  std::string chosen;
  {
    HDirSelDialog dialog(MODAL_CHOICE_DIALOG_ID, 0, 0, 300, 320, nullptr, hidden.c_str());
    if (dialog.DoModal() != DIALOG_OK) return;
    chosen = dialog.GetSelectedPath();
  }
  const char* root = GetLogRoot();
  if (chosen.empty() || !root || (kind != kRegular && kind != kOperation)) return;
  std::string target = WithBackslash(chosen) + (kind == kOperation ? "Operation" : "Log");
  HFsObj fs;
  if (fs.IsDirectory(target.c_str())) {
    if (!ShowConfirmBoxUi(Translate("Directory has existed already,will you overwrite it"), Translate("Confirm"),
                        Translate("OK"), Translate("Cancel")))
      return;
  } else {
    fs.MakeDir(target.c_str());
  }
  target += '\\';
  const std::string operation = std::string(root) + "Operation\\";
  const uint64_t op = GetFolderSize32(operation.c_str());
  const std::string source = kind == kOperation ? operation : std::string(root);
  const uint64_t all = kind == kOperation ? op : GetFolderSize32(root);
  const uint64_t size = kind == kOperation ? op : (all > op ? all - op : 0);
  if (size == 0) {
    ShowWarningBoxUi(Translate("No log to be exported"));
    return;
  }
  uint32_t available = 0;
  const uint64_t neededKiB = (size + 1) >> 5;
  if (!fs.GetDiskFreeSpace(target.c_str(), available) || available < neededKiB) {
    ShowErrorBoxUi(Translate("Operation failed. No enough space. Please clean the disk and retry."));
    return;
  }
  HProgressDlgHolder counter("", static_cast<int32_t>(size > INT32_MAX ? INT32_MAX : size),
                             Translate("Exporting...,please wait"));
  const bool done = CopyLogFolder(source.c_str(), &counter, target.c_str());
  // The bar goes before the answer is shown.
  CloseProgressDialog(counter);
  if (done) ShowWarningBoxUi(Translate("Export succeed"));
}
