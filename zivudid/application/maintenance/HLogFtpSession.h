#pragma once
// One login on the service log server: explicit FTP over TLS (AUTH TLS, the
// data channel protected as well), the server's certificate checked against
// the configured authority and its name, passive transfers in image mode.
// A plain server, or one whose certificate does not check, is refused at
// the login. The session keeps a current remote folder, as an FTP client's
// working folder, built from folder names the caller changes into.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct HLogServerSettings {
  std::string host;  // a name or address
  int32_t port = 21;
  std::string user;
  std::string password;
  std::string caFile;  // host path of the authority's certificates; empty: the system's
  // Splits "host" or "host:port" (a bracketed IPv6 address may carry a port
  // too); false for an empty host or a port that is not 1..65535.
  bool SetAddress(const std::string& address);
};

class HLogFtpSession {
 public:
  explicit HLogFtpSession(const std::atomic<bool>* cancel = nullptr) : m_cancel(cancel) {}
  ~HLogFtpSession();
  HLogFtpSession(const HLogFtpSession&) = delete;
  HLogFtpSession& operator=(const HLogFtpSession&) = delete;

  // Logs in (and protects the channel); false when the server is not
  // reached, refuses TLS, fails the certificate check or the login.
  bool Open(const HLogServerSettings& settings);
  void Close();
  bool IsOpen() const { return m_handle != nullptr; }
  // Changes into the sub-folder of the current folder, creating it when
  // asked and it is missing. Names holding "/" or "\", "." and ".." are
  // refused: the server's layout is ours, not the files'.
  bool ChangeDir(const std::string& name, bool create);
  // Back to the parent folder; false at the top.
  bool ChangeUp();
  // Sends a local (host) file under the name into the current folder.
  bool Put(const std::string& hostPath, const std::string& name);
  // libcurl's text for the last failure (no secret in it).
  const std::string& LastError() const { return m_error; }

 private:
  std::string FolderUrl() const;
  bool Perform();

  void* m_handle = nullptr;
  const std::atomic<bool>* m_cancel;
  std::string m_base;  // "ftp://host:port/"
  std::vector<std::string> m_folders;
  std::string m_error;
};
