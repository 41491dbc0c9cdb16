#pragma once
// The client of real file servers, speaking their file-sharing protocol
// (SMB 2 and later) through the system's client library. A share mapped to
// a drive letter is a drive of its own kind in the drive table (Fs_Network):
// every search, listing, read and write on that letter goes to the server
// while the share stays mapped, so the file manager's views walk the share
// itself, never a copy of it.
//
// Logins are kept in memory only, per server, for as long as the client
// lives; they are never written or logged, and wiped when replaced.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "zivudid/application/preset/keypresets/HNetShare.h"

struct HSmbSession;

class HSmbShareClient : public HNetShareClient {
 public:
  static constexpr uint16_t kDefaultPort = 445;
  // port: the servers' port (445 on every file server; tests run their own
  // server on another); timeoutMs bounds each answer the client waits for.
  explicit HSmbShareClient(uint16_t port = kDefaultPort, int32_t timeoutMs = 10000);
  ~HSmbShareClient() override;
  HSmbShareClient(const HSmbShareClient&) = delete;
  HSmbShareClient& operator=(const HSmbShareClient&) = delete;

  // Whether the server takes connections on the client's port.
  bool Ping(const std::string& host) override;
  // Logs in (empty texts: the guest login) and checks the login by asking
  // the server for its shares; a refused login leaves no session.
  int32_t Connect(const std::string& host, const std::string& user, const std::string& password) override;
  // The server's disk shares, in the order it gives them.
  int32_t EnumerateShares(const std::string& host, std::vector<std::string>& shares) override;
  int32_t MapShare(char drive, const std::string& host, const std::string& share) override;
  int32_t UnmapShare(char drive) override;
  int32_t EnumeratePrinters(const std::string& host, std::vector<std::string>& printers) override;
  // Asked with the guest login of a context of their own: the network's
  // browse lists need no account.
  int32_t EnumerateDomains(std::vector<std::string>& domains) override;
  int32_t EnumerateServers(const std::string& domain, std::vector<std::string>& servers) override;
  void Disconnect(const std::string& host) override;
  bool Connected(const std::string& host) override { return Session(host) != nullptr; }

 private:
  // The entries of one kind at a host's address (its shares).
  int32_t ListShares(const std::string& host, unsigned int kind, std::vector<std::string>& names);
  int32_t Browse(const std::string& url, unsigned int kind, std::vector<std::string>& names);
  std::shared_ptr<HSmbSession> Session(const std::string& host);
  uint16_t m_port;
  int32_t m_timeoutMs;
  std::mutex m_lock;
  std::map<std::string, std::shared_ptr<HSmbSession>> m_sessions;
};
