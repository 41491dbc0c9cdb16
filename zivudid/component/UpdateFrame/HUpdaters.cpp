#include "zivudid/component/UpdateFrame/HUpdaters.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "src/kernel/HObject.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFileUtil.h"

namespace {
constexpr int32_t kHelpBarId = HELP_BAR_MANAGER_ID, kProgressBarId = PROGRESS_BAR_MANAGER_ID;
constexpr int32_t kClaimMail = RES_MAIL_APPLY, kReleaseMail = RES_MAIL_RELEASE, kStepMail = PROGRESS_MAIL_STEP;

HUpdateWarningSink g_warn = nullptr;

// Sends the help and progress bars their mails; nothing when they are not there.
HObject& Bars() {
  static HObject sender;
  return sender;
}

std::string ExtensionOf(const std::string& path) {
  const size_t dot = path.rfind('.');
  return dot == std::string::npos ? path : path.substr(dot + 1);
}
}  // namespace

void SetUpdateWarningSink(HUpdateWarningSink sink) { g_warn = sink; }

bool IsInsideUpdateRoots(const std::string& path) {
  static const char* const roots[] = {"C:\\T7\\", "D:\\T7\\", "C:\\Corbanite\\app\\data\\"};
  if (path.find("\\..") != std::string::npos || path.find('/') != std::string::npos) return false;
  for (const char* root : roots) {
    const std::string r = root;
    if (path.size() > r.size() &&
        std::equal(r.begin(), r.end(), path.begin(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
        }))
      return true;
  }
  return false;
}

bool IsPathReachable(const std::string& path) {
  HFsObj fs;
  std::string folder = path;
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  while (!folder.empty()) {
    if (folder.size() == 2 && folder[1] == ':') return fs.IsDirectory((folder + "\\").c_str());
    if (fs.IsDirectory(folder.c_str())) return true;
    const size_t slash = folder.rfind('\\');
    if (slash == std::string::npos) return false;
    folder.resize(slash);
  }
  return false;
}

// ---------------------------------------------------------------- update

int32_t HUpdate::Check() {
  if (!m_checker) return UPDATE_OK;
  int32_t id = -1;
  const std::string extension = ExtensionOf(m_filePath);
  if (extension.empty() || !HComponentTable::Instance().FindByCode(extension, id)) id = -1;
  if (id != m_settingId) return id == -1 ? UPDATE_NO_TYPE : id;
  const int32_t r = m_checker->CheckFile(m_filePath.c_str());
  if (r != 0) return r;
  // A target the registration fixes wins over the file's own destination.
  const std::string target =
      m_checker->GetTargetPath().empty() ? m_checker->GetInfo().destination : m_checker->GetTargetPath();
  if (!target.empty() && !IsInsideUpdateRoots(target)) return UPDATE_ILLEGAL_PATH;
  m_targetPath = target;
  m_info = m_checker->GetInfo();
  return UPDATE_OK;
}

std::string HUpdate::GetFileName() const {
  const size_t slash = m_filePath.rfind('\\');
  return slash == std::string::npos ? std::string() : m_filePath.substr(slash + 1);
}

std::string HUpdate::HelpText() const {
  int32_t id = 0;
  std::string extension, message;
  if (!HComponentTable::Instance().FindByCode(ExtensionOf(m_filePath), id) ||
      !HComponentTable::Instance().FindById(id, extension, message))
    return {};
  return message.substr(0, message.find(' ')) +
         Translate(" is updating. please don't shut down or reboot the system.");
}

int32_t HBufferUpdate::Run() {
  const std::string help = HelpText();
  Bars().SendMail(kHelpBarId, kClaimMail, 1, reinterpret_cast<intptr_t>(help.c_str()));
  int32_t result = UPDATE_BUFFER_FAILED;
  HFile file;
  const uint32_t size = m_info.payloadLength;
  if (size > 0 && file.Open(m_filePath.c_str(), HFile::MODE_READ)) {
    const uint32_t blocks = size / kBlock, rest = size % kBlock;
    std::vector<uint8_t> buffer(kBlock);
    Bars().SendMail(kProgressBarId, kClaimMail, 0, static_cast<intptr_t>(blocks) + 1);
    bool ok = file.Seek(m_info.payloadOffset, 0) == static_cast<int64_t>(m_info.payloadOffset);
    for (uint32_t i = 0; ok && i < blocks; ++i) {
      ok = file.Read(buffer.data(), kBlock) == kBlock && PutBlock(buffer.data(), kBlock);
      if (ok) Bars().SendMail(kProgressBarId, kStepMail, 1, 0);
    }
    if (ok && rest > 0)
      ok = file.Read(buffer.data(), static_cast<int32_t>(rest)) == static_cast<int32_t>(rest) &&
           PutBlock(buffer.data(), static_cast<int32_t>(rest));
    result = ok ? Finish() : UPDATE_BUFFER_FAILED;
    Bars().SendMail(kProgressBarId, kReleaseMail, 0, 0);
    file.Close();
  }
  Bars().SendMail(kHelpBarId, kReleaseMail, 0, 0);
  return result;
}

bool HImageBufferUpdate::PutBlock(const uint8_t* data, int32_t length) {
  m_busy.store(true);
  if (!m_started) {
    m_started = true;
    m_image.reserve(m_info.payloadLength);
  }
  // The payload is the image: nothing beyond its announced length.
  const bool ok = length >= 0 && m_image.size() + static_cast<size_t>(length) <= m_info.payloadLength;
  if (ok) m_image.insert(m_image.end(), data, data + length);
  m_busy.store(false);
  return ok;
}

void HImageBufferUpdate::DropImage() { std::vector<uint8_t>().swap(m_image); }

bool HFileBufferUpdate::PutBlock(const uint8_t* data, int32_t length) {
  if (m_targetPath.empty()) return false;
  const std::string folder = m_targetPath.substr(0, m_targetPath.rfind('\\') + 1);
  // The folder is made before the first block; the open temporary keeps it.
  if (!m_open && !HFileUtil().MakeDirs(folder.c_str())) return false;
  uint32_t kib = 0;
  HFsObj fs;
  if (!fs.GetDiskFreeSpace(folder.c_str(), kib) || kib < m_info.payloadLength / 1000) {
    if (g_warn) g_warn("Disk Space is not enough!");
    return false;
  }
  if (!m_open) {
    if (!m_target.Open(m_targetPath.c_str())) return false;
    m_open = true;
  }
  return m_target.WriteAll(data, length);
}

int32_t HFileBufferUpdate::Finish() {
  if (!m_open) return UPDATE_BUFFER_FAILED;
  m_open = false;
  return m_target.Commit() ? UPDATE_OK : UPDATE_BUFFER_FAILED;
}

HUpdate* CreateFileBufferUpdate() { return new HFileBufferUpdate; }

// ------------------------------------------------------------- folders

namespace {
void DeleteFolderTree(const std::string& folder) {
  HFileUtilInquire inquiry(false, true);
  if (HFsObj().IsDirectory(folder.c_str())) HFileUtil::DeleteFolder(folder.c_str(), nullptr, &inquiry);
}
}  // namespace

HDirUpdate::~HDirUpdate() { RollBack(); }

bool HDirUpdate::DoUpdate() {
  m_sourceFolder = m_checker && !m_info.typeCode.empty() ? m_checker->GetWorkFolder() + m_info.typeCode : std::string();
  HFsObj fs;
  const std::string& target = m_targetPath;
  if (m_sourceFolder.empty() || !IsInsideUpdateRoots(target) || target.back() == '\\' ||
      !IsPathReachable(target) || !fs.IsDirectory(m_sourceFolder.c_str()))
    return false;
  const std::string parent = target.substr(0, target.rfind('\\') + 1);
  const std::string unpacked = m_sourceFolder.substr(m_sourceFolder.rfind('\\') + 1);
  const std::string staged = parent + unpacked, kept = target + ".old";
  // A swap that a power loss cut short is finished backwards first: the old
  // folder goes back where it was.
  if (!fs.IsDirectory(target.c_str()) && fs.IsDirectory(kept.c_str())) fs.Rename(kept.c_str(), target.c_str());
  DeleteFolderTree(staged);
  DeleteFolderTree(kept);
  HFileUtil util;
  HFileUtilInquire inquiry(true, true);
  const std::string parentFolder = parent.substr(0, parent.size() - 1);
  bool ok = util.MakeDirs(parent.c_str()) && util.CopyFolderTo(parentFolder.c_str(), m_sourceFolder.c_str(), nullptr, &inquiry);
  if (ok && fs.IsDirectory(target.c_str())) {
    ok = fs.Rename(target.c_str(), kept.c_str());
    if (ok) m_keptFolder = kept;
  }
  ok = ok && fs.Rename(staged.c_str(), target.c_str());
  m_swapped = ok;
  if (!ok) {
    DeleteFolderTree(staged);
    RollBack();
  }
  DeleteFolderTree(m_sourceFolder);
  return ok;
}

int32_t HDirUpdate::Run() {
  const std::string help = HelpText();
  Bars().SendMail(kHelpBarId, kClaimMail, 1, reinterpret_cast<intptr_t>(help.c_str()));
  int32_t result = UPDATE_DEPLOY_FAILED;
  if (DoUpdate()) {
    if (WriteVersionFile()) {
      DropKeptFolder();
      result = UPDATE_OK;
    } else {
      RollBack();
      result = UPDATE_VERSION_FAILED;
    }
  }
  Bars().SendMail(kHelpBarId, kReleaseMail, 0, 0);
  return result;
}

bool HDirUpdate::WriteVersionFile() {
  const std::string path = m_targetPath + "\\Version.txt";
  HFsObj fs;
  if (fs.IsFileExist(path.c_str()) ? !fs.DeleteFile(path.c_str()) : !fs.MakeParentFolders(path.c_str())) return false;
  HFile out;
  if (!out.Open(path.c_str(), HFile::MODE_CREATE_TRUNCATE)) return false;
  const std::string& text = m_info.version;
  const bool ok = text.empty() || out.Write(text.data(), static_cast<int32_t>(text.size())) == static_cast<int32_t>(text.size());
  return out.Close() && ok;
}

void HDirUpdate::RollBack() {
  // The new folder goes; the old one, when there was one, comes back.
  if (m_swapped) DeleteFolderTree(m_targetPath);
  if (!m_keptFolder.empty()) HFsObj().Rename(m_keptFolder.c_str(), m_targetPath.c_str());
  m_keptFolder.clear();
  m_swapped = false;
}

void HDirUpdate::DropKeptFolder() {
  if (!m_keptFolder.empty()) DeleteFolderTree(m_keptFolder);
  m_keptFolder.clear();
  m_swapped = false;
}

HUpdate* CreateDirUpdate() { return new HDirUpdate; }

bool HAlgDllUpdate::DoUpdate() {
  m_sourceFolder = m_checker && !m_info.typeCode.empty() ? m_checker->GetWorkFolder() + m_info.typeCode : std::string();
  const std::string& target = m_targetPath;
  HFsObj fs;
  if (!IsInsideUpdateRoots(target) || target.back() == '\\' || !IsPathReachable(target)) return false;
  // Without the unpacked folder the installed one would only be deleted.
  if (m_sourceFolder.empty() || !fs.IsDirectory(m_sourceFolder.c_str())) return false;
  m_reboot = true;
  ScheduleFolderRemoval(m_journal, target);
  m_journal.ScheduleMove(m_sourceFolder, target);
  return true;
}

bool HAlgDllUpdate::WriteVersionFile() {
  const std::string path = m_sourceFolder + "\\Version.txt";
  HFsObj fs;
  bool ok = fs.IsFileExist(path.c_str()) ? fs.DeleteFile(path.c_str()) : fs.MakeParentFolders(path.c_str());
  HFile out;
  ok = ok && out.Open(path.c_str(), HFile::MODE_CREATE_TRUNCATE);
  if (ok) {
    const std::string& text = m_info.version;
    ok = text.empty() || out.Write(text.data(), static_cast<int32_t>(text.size())) == static_cast<int32_t>(text.size());
    ok = out.Close() && ok;
  }
  ok = ok && m_journal.Commit();
  if (!ok) m_reboot = false;
  return ok;
}

void HAlgDllUpdate::ScheduleFolderRemoval(HRestartJournal& journal, const std::string& folder) {
  std::vector<std::string> files;
  HFileUtil().ListFiles(folder.c_str(), files);
  for (const std::string& f : files) journal.ScheduleDeletion(f);
  std::vector<std::string> folders{folder};
  CollectSubFolders(folder, folders);
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) journal.ScheduleDeletion(*it);
}

void HAlgDllUpdate::CollectSubFolders(const std::string& folder, std::vector<std::string>& list) {
  std::vector<std::string> names;
  HFileUtil::ListSubFolders(folder.c_str(), names);
  const size_t first = list.size();
  for (const std::string& name : names) list.push_back(folder + "\\" + name);
  const size_t last = list.size();
  for (size_t i = first; i < last; ++i) CollectSubFolders(std::string(list[i]), list);
}

HUpdate* CreateAlgDllUpdate() { return new HAlgDllUpdate; }

HUpdate* CreateBatteryUpdate() { return new HBatteryUpdate; }

// -------------------------------------------------------------- registry

namespace {
struct Entry {
  int32_t settingId;
  HUpdateFactory updater;
  std::unique_ptr<HUpdateFileChecker> checker;
};
std::vector<Entry>& Registry() {
  static std::vector<Entry> entries;
  return entries;
}
}  // namespace

void RegisterUpdateSettingData(int32_t settingId, HUpdateFactory updater, HCheckerFactory checker) {
  Registry().push_back({settingId, updater, std::unique_ptr<HUpdateFileChecker>(checker ? checker() : nullptr)});
}

HUpdate* FindUpdateSettingData(int32_t settingId, const std::string& filePath) {
  if (Registry().empty()) {
    std::printf("No Seting Data!\n");
    return nullptr;
  }
  for (Entry& e : Registry()) {
    if (e.settingId != settingId) continue;
    HUpdate* u = e.updater ? e.updater() : nullptr;
    if (!u) return nullptr;
    u->SetId(settingId);
    u->SetFilePath(filePath);
    u->SetChecker(e.checker.get());
    return u;
  }
  std::printf("No Seting ID:  %x\n", static_cast<unsigned>(settingId));
  return nullptr;
}

void ClearUpdateSettingData() {
  Registry().clear();
  Registry().shrink_to_fit();
}

