#pragma once
// The batch update whose material comes from the update server: one
// strategy query, then per policy a tag file (the conditions the device must
// meet) and an update packet (the package folder's files back to back).
// Everything is fetched before the first policy is installed, so that the
// later policies are installed at the following starts without a request.
//
// Nothing fetched is used before it is trusted: the strategy, each tag file
// and each packet come with a detached signature (the same URL with ".sig"
// added to its path) of the trusted update key, checked before the bytes are
// parsed; tags and packets must in addition match the strategy's digests.
#include <cstdint>
#include <functional>
#include <string>

#include "zivudid/application/maintenance/HBatchUpdate.h"

// Result codes of the remote preparation (beside those of HBatchResult).
enum HRemoteResult : int32_t {
  REMOTE_TAG_CHECKSUM = 24,
  REMOTE_PACKET_CHECKSUM = 25,
  REMOTE_DOWNLOAD_FAILED = 28,
  REMOTE_TAG_UNREADABLE = 30,
  REMOTE_UNTRUSTED_SERVER = 71,
};
// The setting naming the version a remote update goes to.
constexpr const char* kUpdateTargetSetting = "UpdateTargetVersion";

class HRemoteBatchUpdate : public HBatchUpdate {
 public:
  HRemoteBatchUpdate(std::string currentVersion, const char* productWord);

  // How a file is fetched: the modal download dialog, ending with 0x4001
  // (complete), 0x4002 (cancelled), 0x4000 (failed) or 0x4003 (the server's
  // certificate did not check). Tests replace it.
  using HDownloader =
      std::function<intptr_t(const std::string& url, const std::string& local, int64_t size, const char* caption)>;
  static void SetDownloader(HDownloader downloader);
  // The question once everything is fetched (the confirmation dialog).
  using HConfirmer = std::function<intptr_t()>;
  static void SetConfirmer(HConfirmer confirmer);

  int32_t QueryStrategy(const std::string& target);
  int32_t DownloadPackages();
  int32_t DownloadTag(const std::string& policy);
  // True when the file's MD5 equals the policy's TagCheckSum (kind 1) or
  // PacketCheckSum (kind 0), compared exactly in lower case.
  bool VerifyChecksum(const std::string& file, const std::string& policy, int32_t kind);
  const std::string& GetServerAddress() const { return m_server; }

 protected:
  int32_t Prepare() override;
  void GetPackageScriptPath(int32_t index, std::string& path) override;

 private:
  // Fetches url and its signature into local and local + ".sig": the
  // dialog's end code (a failed signature download counts as failed).
  intptr_t FetchSigned(const std::string& url, const std::string& local, int64_t size, const char* caption);
  std::string m_server;
  std::string m_strategyPath;
  std::string m_productWord;
};

// 0 when the device satisfies the tag file, else a result code or the id
// of the component whose condition fails.
int32_t CheckUpdateTagFile(const std::string& path);
// Writes the packet's files into the folder. A name that would leave the
// folder (a "..", an absolute path, a drive) is skipped with its data;
// lengths are bounded by what the packet holds. False when the packet cannot
// be read or was cut short.
bool UnpackUpdatePacket(const std::string& packet, const std::string& folder);
// Every "." and "-" of the path becomes "_".
void MakeLocalUpdateName(std::string& path);
// The text with everything but letters, digits and "-._~" percent-encoded,
// for a query value.
std::string EscapeQueryValue(const std::string& text);
