#include "zivudid/application/maintenance/HRemoteBatchUpdate.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "pal/HLog.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HMd5.h"
#include "zivudid/application/maintenance/HDownloadDlg.h"
#include "zivudid/application/maintenance/HUpdateDialogs.h"
#include "zivudid/component/UpdateFrame/HUpdateFileChecker.h"
#include "zivudid/component/UpdateFrame/HUpdateSignature.h"
#include "zivudid/component/UpdateFrame/HUpdateStrategy.h"
#include "zivudid/component/UpdateFrame/HUpdateTables.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFileUtil.h"
#include "zivudid/peripheral/file/HSafeFile.h"

namespace {
constexpr int32_t kFirstConditionGroup = static_cast<int32_t>(0xF0000000u);
// Components whose condition a device may miss.
constexpr int32_t kOptional[] = {0xF01E, 0xF01F, 0xF048, 0xF054, 0xF059};

HRemoteBatchUpdate::HDownloader& Downloader() {
  static HRemoteBatchUpdate::HDownloader d;
  return d;
}
HRemoteBatchUpdate::HConfirmer& Confirmer() {
  static HRemoteBatchUpdate::HConfirmer c;
  return c;
}

std::string Setting(const char* key) {
  const char* v = HEnvironmentConfig::Instance().GetValue(key);
  return v ? v : "";
}

// The signature lies beside the file on the server: ".sig" after the path,
// before any query.
std::string SignatureUrl(const std::string& url) {
  const size_t query = url.find('?');
  return query == std::string::npos ? url + kUpdateSignatureSuffix
                                    : url.substr(0, query) + kUpdateSignatureSuffix + url.substr(query);
}

int32_t EndToResult(intptr_t end) {
  if (end == DIALOG_OK) return BATCH_OK;
  if (end == DIALOG_CANCEL) return BATCH_CANCELLED;
  if (end == kDownloadFailedEnd) return REMOTE_DOWNLOAD_FAILED;
  if (end == kDownloadUntrustedEnd) return REMOTE_UNTRUSTED_SERVER;
  return BATCH_REFUSED;
}

bool IsSigned(const std::string& path) {
  std::vector<uint8_t> bytes;
  const HSignatureResult r = ReadSignedFile(path, bytes);
  if (r != HSignatureResult::Verified)
    HLogFormat(HLogLevel::Warning, "Update material refused: %s %s.\n", path.c_str(), SignatureResultText(r));
  return r == HSignatureResult::Verified;
}

// The texts of a condition value: one starts at the first byte and after
// every NUL that is not the last byte.
std::vector<std::string> SplitTexts(const std::vector<uint8_t>& value) {
  std::vector<std::string> texts;
  size_t start = 0;
  while (start < value.size()) {
    size_t end = start;
    while (end < value.size() && value[end] != 0) ++end;
    texts.emplace_back(reinterpret_cast<const char*>(value.data()) + start, end - start);
    start = end + 1;
  }
  return texts;
}
}  // namespace

void HRemoteBatchUpdate::SetDownloader(HDownloader downloader) { Downloader() = std::move(downloader); }
void HRemoteBatchUpdate::SetConfirmer(HConfirmer confirmer) { Confirmer() = std::move(confirmer); }

HRemoteBatchUpdate::HRemoteBatchUpdate(std::string currentVersion, const char* productWord)
    : HBatchUpdate(std::move(currentVersion)),
      m_server(Setting("UpdateServerAddr")),
      m_strategyPath(Setting("UpdateStrategyFile")),
      m_productWord(productWord ? productWord : "") {}

intptr_t HRemoteBatchUpdate::FetchSigned(const std::string& url, const std::string& local, int64_t size,
                                         const char* caption) {
  const auto fetch = [&](const std::string& u, const std::string& l, int64_t s) -> intptr_t {
    if (Downloader()) return Downloader()(u, l, s, caption);
    HDownloadDlg dialog(u, l, s, caption);
    return dialog.DoModal();
  };
  const intptr_t end = fetch(url, local, size);
  if (end != DIALOG_OK) return end;
  return fetch(SignatureUrl(url), local + kUpdateSignatureSuffix, 64);
}

int32_t HRemoteBatchUpdate::Prepare() {
  int32_t result = QueryStrategy(Setting(kUpdateTargetSetting));
  if (result != BATCH_OK) return result;
  result = DownloadPackages();
  if (result != BATCH_OK) {
    m_strategy.SetStatus(STRATEGY_UPDATE_ERRO);
    return result;
  }
  intptr_t answer = DIALOG_OK;
  if (Confirmer()) {
    answer = Confirmer()();
  } else {
    HUpdateConfirmDlg confirm;
    answer = confirm.DoModal();
  }
  if (answer != DIALOG_OK) {
    m_strategy.SetStatus(STRATEGY_UPDATE_ERRO);
    return BATCH_CANCELLED;
  }
  m_strategy.SetAttribute(false);
  return BATCH_OK;
}

int32_t HRemoteBatchUpdate::QueryStrategy(const std::string& target) {
  if (m_tempFolder.empty() || m_strategyPath.empty()) return BATCH_COPY_STRATEGY;
  const std::string path = "/downloadStrategy.action?deviceTypeName=" + EscapeQueryValue(m_productWord) +
                           "&srcVersionName=" + EscapeQueryValue(m_currentVersion) +
                           "&distVersionName=" + EscapeQueryValue(target);
  // The reply is staged in the work folder and becomes the strategy file
  // only once its signature holds.
  const std::string staged = m_tempFolder + "strategy.ini";
  const int32_t result =
      EndToResult(FetchSigned(m_server + path, staged, 1024, Translate("Download strategy file")));
  if (result != BATCH_OK) return result;
  const HSignatureResult r = CopySignedFile(staged, m_strategyPath);
  if (r != HSignatureResult::Verified) {
    HLogFormat(HLogLevel::Warning, "Update material refused: the strategy %s.\n", SignatureResultText(r));
    m_subject = "strategy";
    return BATCH_UNSIGNED;
  }
  return BATCH_OK;
}

int32_t HRemoteBatchUpdate::DownloadPackages() {
  std::vector<std::string> policies;
  m_strategy.GetPolicies(policies);
  const int32_t count = std::min<int32_t>(m_strategy.GetPolicyCount(), static_cast<int32_t>(policies.size()));
  if (count <= 0) return BATCH_EMPTY_STRATEGY;
  for (int32_t i = 0; i < count; ++i) {
    const std::string& policy = policies[static_cast<size_t>(i)];
    int32_t result = DownloadTag(policy);
    if (result != BATCH_OK) return result;
    std::string local = m_tempFolder + policy;
    MakeLocalUpdateName(local);
    const std::string packet = local + ".pac";
    result = EndToResult(FetchSigned(m_server + m_strategy.GetPacketUrl(policy), packet,
                                     m_strategy.GetPacketSize(policy), Translate("Download update packet")));
    if (result != BATCH_OK) return result;
    if (!VerifyChecksum(packet, policy, 0)) return REMOTE_PACKET_CHECKSUM;
    if (!IsSigned(packet)) {
      m_subject = policy;
      return BATCH_UNSIGNED;
    }
    HFsObj().MakeDir(local.c_str());
    UnpackUpdatePacket(packet, local);
    m_strategy.SetPackageScriptPath(policy, local + "\\update.txt");
  }
  return BATCH_OK;
}

int32_t HRemoteBatchUpdate::DownloadTag(const std::string& policy) {
  std::string tag = m_tempFolder + policy;
  MakeLocalUpdateName(tag);
  tag += ".tag";
  const int32_t result = EndToResult(FetchSigned(m_server + m_strategy.GetTagUrl(policy), tag,
                                                 m_strategy.GetTagSize(policy), Translate("Download tag")));
  if (result != BATCH_OK) return result;
  if (!VerifyChecksum(tag, policy, 1)) return REMOTE_TAG_CHECKSUM;
  if (!IsSigned(tag)) {
    m_subject = policy;
    return BATCH_UNSIGNED;
  }
  return CheckUpdateTagFile(tag);
}

bool HRemoteBatchUpdate::VerifyChecksum(const std::string& file, const std::string& policy, int32_t kind) {
  char digest[40] = {};
  if (!Md5FileHex(file.c_str(), digest, sizeof digest)) return false;
  std::string text = digest;
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text == m_strategy.GetCheckSum(policy, kind);
}

void HRemoteBatchUpdate::GetPackageScriptPath(int32_t index, std::string& path) {
  path.clear();
  std::vector<std::string> policies;
  m_strategy.GetPolicies(policies);
  if (index < 0 || static_cast<size_t>(index) >= policies.size()) return;
  path = m_strategy.GetPackageScriptPath(policies[static_cast<size_t>(index)]);
  // Only what this device's preparation unpacked into the work folder runs.
  std::string expected = m_tempFolder + policies[static_cast<size_t>(index)];
  MakeLocalUpdateName(expected);
  if (m_tempFolder.empty() || path != expected + "\\update.txt") path.clear();
}

// ------------------------------------------------------------ tag files

int32_t CheckUpdateTagFile(const std::string& path) {
  HFile file;
  if (!file.Open(path.c_str(), HFile::MODE_READ)) return REMOTE_TAG_UNREADABLE;
  HDataSet set(TAG_KIND_INT);
  set.SetLazyLoadThreshold(10);
  set.Read(file);
  HGroupElement* top = FindIntTagGroup(&set, 1);
  if (!top) return BATCH_REFUSED;
  const auto& installed = HUpdateConditionTable::Instance().Values();
  for (int32_t k = 0;; ++k) {
    HGroupElement* group = FindIntTagGroup(top, kFirstConditionGroup + k);
    if (!group) return BATCH_OK;
    for (const auto& [component, value] : installed) {
      (void)value;
      HElement* e = group->FindChild(HIntIDTag(component));
      if (!e || e->IsGroup() || e->GetLength() == 0) continue;
      // The element's length was checked against the file when it was read.
      std::vector<uint8_t> bytes(e->GetLength());
      const int32_t n =
          ReadIntTagValue(bytes.data(), static_cast<int32_t>(bytes.size()), component, group, file);
      if (n != static_cast<int32_t>(bytes.size())) return BATCH_REFUSED;
      if (HUpdateConditionTable::Instance().Check(component, SplitTexts(bytes))) continue;
      if (std::find(std::begin(kOptional), std::end(kOptional), component) != std::end(kOptional)) continue;
      return component;
    }
  }
}

// -------------------------------------------------------------- packets

bool UnpackUpdatePacket(const std::string& packet, const std::string& folder) {
  HFile in;
  if (!in.Open(packet.c_str(), HFile::MODE_READ)) return false;
  int64_t left = in.GetSize();
  const auto readWord = [&](uint32_t& v) {
    uint8_t b[4];
    if (left < 4 || in.Read(b, 4) != 4) return false;
    left -= 4;
    v = GetLE32(b);
    return true;
  };
  std::vector<uint8_t> chunk(1024);
  bool whole = true;
  for (;;) {
    uint32_t nameLength = 0;
    if (!readWord(nameLength) || nameLength == 0) break;
    // Every length is bounded by the bytes the packet still holds.
    if (nameLength > left || nameLength > 4096) {
      whole = false;
      break;
    }
    std::string name(nameLength, '\0');
    if (in.Read(name.data(), static_cast<int32_t>(nameLength)) != static_cast<int32_t>(nameLength)) {
      whole = false;
      break;
    }
    left -= nameLength;
    uint32_t dataLength = 0;
    if (!readWord(dataLength) || dataLength > left) {
      whole = false;
      break;
    }
    const bool inside = IsPackedNameInside(name);
    if (!inside) HLogFormat(HLogLevel::Warning, "The update packet names %s outside its folder.\n", name.c_str());
    HSafeFile out;
    const std::string target = folder + "\\" + name;
    if (inside) HFileUtil().MakeDirs(target.substr(0, target.rfind('\\') + 1).c_str());
    bool writing = inside && out.Open(target.c_str());
    uint32_t rest = dataLength;
    while (rest > 0) {
      const int32_t n = static_cast<int32_t>(std::min<uint32_t>(rest, 1024));
      if (in.Read(chunk.data(), n) != n) return false;
      if (writing && !out.WriteAll(chunk.data(), n)) writing = false;
      rest -= static_cast<uint32_t>(n);
    }
    left -= dataLength;
    if (writing) out.Commit();
  }
  return whole;
}

void MakeLocalUpdateName(std::string& path) {
  std::replace(path.begin(), path.end(), '.', '_');
  std::replace(path.begin(), path.end(), '-', '_');
}

std::string EscapeQueryValue(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}
