#include "zivudid/application/maintenance/HBatchUpdate.h"

#include "zivudid/application/maintenance/HUpdateDialogs.h"

#include <algorithm>
#include <cstdio>

#include "pal/HLog.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/component/UpdateFrame/HUpdateSignature.h"
#include "zivudid/component/UpdateFrame/HUpdateStrategy.h"
#include "zivudid/component/UpdateFrame/HUpdateText.h"
#include "zivudid/component/UpdateFrame/HUpdaters.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFileUtil.h"

namespace {

HBatchUpdate::HResultSink& Sink() {
  static HBatchUpdate::HResultSink sink;
  return sink;
}

// A name from a package script or a strategy file that stays inside the
// folder it is relative to.
bool IsPlainRelative(const std::string& name) {
  return !name.empty() && name.find(':') == std::string::npos && name.find('/') == std::string::npos &&
         name.find("..") == std::string::npos;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void DeleteTree(const std::string& folder) {
  HFileUtilInquire inquiry(false, true);
  HFileUtil::DeleteFolder(folder.c_str(), nullptr, &inquiry);
}

void ReportUnsigned(const std::string& path, HSignatureResult r) {
  HLogFormat(HLogLevel::Warning, "Update material refused: %s %s.\n", path.c_str(), SignatureResultText(r));
}

}  // namespace

void HBatchUpdate::SetResultSink(HResultSink sink) { Sink() = std::move(sink); }

void MakePolicyVersionName(std::string& text) {
  for (char& c : text)
    if (c == '.' || c == '-') c = '_';
}

HBatchUpdate::HBatchUpdate(std::string currentVersion)
    : m_currentVersion(std::move(currentVersion)), m_tempFolder(UpdateWorkFolder()), m_strategy(HUpdateStrategy::Instance()) {}

HBatchUpdate::~HBatchUpdate() {
  DestroyUpdaters();
  const int32_t status = m_strategy.GetStatus();
  if (!m_tempFolder.empty() && (status == STRATEGY_UPDATE_ERRO || status == STRATEGY_UPDATE_COMPLETE))
    DeleteTree(m_tempFolder);
}

void HBatchUpdate::DestroyUpdaters() {
  for (HUpdate* u : m_updaters) delete u;
  m_updaters.clear();
}

int32_t HBatchUpdate::Run(bool userStarted) {
  const int32_t status = m_strategy.GetStatus();
  int32_t result = BATCH_OK;
  if (status == STRATEGY_NONE || (userStarted && status != STRATEGY_NO_COMPLETE)) {
    result = Prepare();
  } else if (status != STRATEGY_NO_COMPLETE) {
    result = BATCH_REFUSED;
  }
  if (result == BATCH_OK) result = Execute();
  if (result != BATCH_OK) m_strategy.SetStatus(STRATEGY_UPDATE_ERRO);
  else result = m_reboot ? BATCH_REBOOT : BATCH_DONE;
  ShowUpdateResult(result, m_subject);
  for (int32_t code : m_deferred) ShowUpdateResult(code, m_subject);
  return result;
}

int32_t HBatchUpdate::Execute() {
  int32_t index = -1;
  int32_t result = FindNextPolicy(index);
  if (result != BATCH_OK) return result;
  std::vector<std::string> policies;
  m_strategy.GetPolicies(policies);
  std::string path;
  GetPackageScriptPath(index, path);
  if (path.empty()) {
    m_subject = policies[static_cast<size_t>(index)];
    return BATCH_NO_FILE;
  }
  HLogFormat(HLogLevel::Info, "Installing the update policy %s.\n", policies[static_cast<size_t>(index)].c_str());
  HTipDlg* tip = new HTipDlg();
  tip->Show();
  result = InstallPackage(path);
  tip->Hide();
  delete tip;
  if (result == BATCH_OK) {
    m_strategy.SetUpdateFlag(policies[static_cast<size_t>(index)], true);
    const int32_t count = m_strategy.GetPolicyCount();
    m_strategy.SetStatus(index == count - 1 ? STRATEGY_UPDATE_COMPLETE : STRATEGY_NO_COMPLETE);
  }
  return result;
}

int32_t HBatchUpdate::FindNextPolicy(int32_t& index) {
  std::vector<std::string> policies;
  m_strategy.GetPolicies(policies);
  const int32_t count = m_strategy.GetPolicyCount();
  // Policies are addressed only as far as they are named.
  const int32_t usable = std::min<int32_t>(count, static_cast<int32_t>(policies.size()));
  for (int32_t i = 0; i < usable; ++i) {
    const std::string& policy = policies[static_cast<size_t>(i)];
    if (!m_strategy.GetUpdateFlag(policy).empty()) continue;
    const std::string source = policy.substr(0, policy.find("--"));
    std::string version = m_currentVersion;
    MakePolicyVersionName(version);
    if (source == version) {
      index = i;
      return BATCH_OK;
    }
    m_strategy.SetStatus(STRATEGY_UPDATE_ERRO);
    return i == 0 ? BATCH_BASE_VERSION : BATCH_MIDDLE_VERSION;
  }
  return count == 0 ? BATCH_EMPTY_STRATEGY : BATCH_REFUSED;
}

int32_t HBatchUpdate::InstallPackage(const std::string& path) {
  int32_t result = LoadFileList(path);
  if (result != BATCH_OK) return result;
  result = PrepareUpdaters();
  if (result != BATCH_OK) return result;
  for (HUpdate* u : m_updaters) {
    if (result == BATCH_OK) {
      const int32_t code = u->Update();
      if (code == 0) {
        m_reboot = m_reboot || u->IsRebootNeeded();
      } else {
        m_subject = u->GetFileName();
        HLogFormat(HLogLevel::Error, "The update file %s failed with %d.\n", u->GetFileName().c_str(), code);
        result = BATCH_FILE_FAILED;
      }
    }
    delete u;
  }
  m_updaters.clear();
  return result;
}

int32_t HBatchUpdate::LoadFileList(const std::string& path) {
  m_files.clear();
  const std::string folder = FolderOf(path);
  HFsObj fs;
  if (!fs.IsFileExist(path.c_str())) {
    m_subject = path;
    return BATCH_NO_FILE;
  }
  // The script is read once, checked, and parsed from the checked bytes.
  std::vector<uint8_t> bytes;
  const HSignatureResult signature = ReadSignedFile(path, bytes);
  if (signature != HSignatureResult::Verified) {
    ReportUnsigned(path, signature);
    m_subject = path;
    return BATCH_UNSIGNED;
  }
  if (bytes.empty()) return BATCH_REFUSED;
  HTextLineReader lines(std::string(bytes.begin(), bytes.end()));
  int32_t result = BATCH_REFUSED;
  std::string line;
  while (lines.NextLine(line)) {
    TrimLeft(line);
    TrimRight(line);
    if (line.empty() || line[0] == ';') continue;
    std::vector<std::string> fields;
    if (!SplitByComma(line, fields, 2)) {
      m_subject = path;
      return BATCH_BAD_FORMAT;
    }
    const std::string& kind = fields[0];
    const std::string& name = fields[1];
    if (!IsPlainRelative(name)) {
      m_subject = path;
      return BATCH_ILLEGAL_PATH;
    }
    m_files.push_back({kind, folder + name});
    result = BATCH_OK;
  }
  return result;
}

std::string HBatchUpdate::StageSignedFile(const std::string& path, size_t index, int32_t& result) {
  return StageSignedUpdateFile(m_tempFolder, path, "staged" + std::to_string(index), result);
}

std::string UpdateWorkFolder() {
  const char* temp = HEnvironmentConfig::Instance().GetValue("UpdateTempDir");
  std::string folder = temp ? temp : "";
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  if (!folder.empty()) HFileUtil().MakeDirs(folder.c_str());
  return folder;
}

std::string StageSignedUpdateFile(const std::string& workFolder, const std::string& path, const std::string& slot,
                                  int32_t& result) {
  if (workFolder.empty()) {
    result = BATCH_ILLEGAL_PATH;
    return {};
  }
  if (!HFsObj().IsFileExist(path.c_str())) {
    result = BATCH_NO_FILE;
    return {};
  }
  const std::string name = path.substr(path.rfind('\\') + 1);
  const std::string staged = workFolder + slot + "\\" + name;
  HFileUtil().MakeDirs(FolderOf(staged).c_str());
  const HSignatureResult r = CopySignedFile(path, staged);
  if (r != HSignatureResult::Verified) {
    ReportUnsigned(path, r);
    result = r == HSignatureResult::Unreadable ? BATCH_FILE_FAILED : BATCH_UNSIGNED;
    return {};
  }
  return staged;
}

int32_t HBatchUpdate::PrepareUpdaters() {
  DestroyUpdaters();
  int32_t result = BATCH_REFUSED;
  bool failed = false;
  for (size_t i = 0; i < m_files.size() && !failed; ++i) {
    const BatchFileList& entry = m_files[i];
    result = BATCH_REFUSED;
    int32_t id = 0;
    if (!HComponentTable::Instance().FindByCode(entry.kind, id)) {
      m_subject = entry.kind;
      result = UPDATE_NO_TYPE;
      failed = true;
      break;
    }
    // Each file is checked against its signature before any check of its
    // contents, and everything after works on the checked copy.
    const std::string staged = StageSignedFile(entry.filePath, i, result);
    if (staged.empty()) {
      m_subject = entry.filePath.substr(entry.filePath.rfind('\\') + 1);
      failed = true;
      break;
    }
    HUpdate* u = FindUpdateSettingData(id, staged);
    if (!u) continue;
    const int32_t code = u->CheckFile();
    if (code == 56 || code == 61) {
      m_deferred.push_back(code);
      delete u;
      result = BATCH_OK;
      continue;
    }
    m_updaters.push_back(u);
    result = code;
    if (code != 0) {
      m_subject = u->GetFileName();
      failed = true;
    }
  }
  if (!failed && result == BATCH_OK) return BATCH_OK;
  for (const BatchFileList& entry : m_files) {
    const std::string work = "C:\\TMP_UPDATE_" + entry.kind;
    if (HFsObj().IsDirectory(work.c_str())) DeleteTree(work);
  }
  DestroyUpdaters();
  return result;
}

// ------------------------------------------------------------- messages

std::string UpdateResultText(int32_t code, const std::string& subject, bool& error) {
  struct Row {
    int32_t code;
    bool subject, error;
    const char* text;
  };
  static const Row rows[] = {
      {1, false, false, "Update succeed,please reboot."},
      {2, false, false, "Update succeed."},
      {4, true, true, "can not be opened."},
      {7, true, true, "isn't existed."},
      {8, true, true, "has wrong file format."},
      {9, true, true, "has wrong file format, file type error."},
      {10, true, true, "Update failed."},
      {11, false, false, "Check sum error."},
      {12, false, true, "Downloading update packet failed."},
      {13, false, true, "Downloading configure file failed."},
      {14, false, false, "The selected version is uncompatible. please check."},
      {15, false, true, "Downloading tag file failed."},
      {17, false, true, "File format error, compatible ID error."},
      {18, false, true, "File format error, machine type error."},
      {19, false, true, "File subffix error."},
      {21, false, true, "The wrong jsp or the jsp isn't existed."},
      {22, false, true, "The destination version of the strategy file is not suited to the version after upgrade."},
      {23, false, true, "The previous version has not been updated successfully,the upgrade not will keep on."},
      {24, false, true, "The tag file checksum is not correct."},
      {25, false, true, "The package file checksum is not correct."},
      {26, false, true, "The base verion of the strategy file isn't suited to the current version."},
      {27, false, true, "The strategy is empty,please check."},
      {28, false, true, "InternetConnect failed!"},
      {29, false, true, "The middle version of the strategy file is not suited to the current version."},
      {30, false, true, "The tag file opened failure."},
      {31, false, true, "Fail to copy the strategy file."},
      {32, false, true, "The wrong tag jsp or it isn't existed."},
      {33, false, true, "The wrong pack jsp or it isn't existed."},
      {34, false, true, "The wrong strategy file jsp or it isn't existed."},
      {37, true, true, "File update failed"},
      {48, true, true, "File update failed"},
      {49, true, true, "File update failed"},
      {55, true, true, "File update failed"},
      {59, true, true, "File update failed"},
      {60, true, true, "File update failed"},
      {39, false, true, "Fail to recover the directory."},
      {41, false, true, "Operation failed. The path of the file or directory is illegal."},
      {42, false, true, "Operation failed. No enough space. Please clean the disk and retry."},
      {44, true, true, "copy file error."},
      {51, false, true, "Fail to delete the current user preset data."},
      {56, false, false,
       "ECG update failed, maybe ECG is not connected or there are something wrong with ECG.Please check."},
      {57, false, true, "Error while writing data. Please update again."},
      {61, false, false,
       "4D update failed, maybe ECG is not connected or there are something wrong with 4D.Please check."},
      {64, false, true, "Make version error."},
      {65, false, false, "Compability parse error."},
      {67, false, true, "Update failed."},
      {BATCH_UNSIGNED, true, true, "is not signed by the trusted update key."},
      {71, false, true, "The update server's certificate could not be verified."},
  };
  for (const Row& r : rows)
    if (r.code == code) {
      error = r.error;
      return r.subject ? subject + " " + Translate(r.text) : std::string(Translate(r.text));
    }
  error = true;
  std::string extension, message;
  if (HComponentTable::Instance().FindById(code, extension, message)) return subject + " " + Translate(message.c_str());
  std::string text = Translate("Unknown error,error code is %d");
  const size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(code));
  return text;
}

void ShowUpdateResult(int32_t code, const std::string& subject) {
  if (code == BATCH_CANCELLED) return;
  if (Sink()) {
    Sink()(code, subject);
    return;
  }
  bool error = false;
  const std::string text = UpdateResultText(code, subject, error);
  if (error) ShowErrorBox(text.c_str());
  else ShowWarningBox(text.c_str());
}
