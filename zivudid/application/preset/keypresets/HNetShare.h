#pragma once
// The client of shared folders on file servers, through which exams go to
// network storage: it logs in, lists a server's shares and maps one to a
// drive letter of the file layer. The program reaches servers only through
// this interface; HFolderShareClient stands for the servers with host
// folders (one folder per server, its sub-folders the shares).
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// The error codes the client answers, as the file servers report them.
enum HNetShareError : int32_t {
  NET_SHARE_OK = 0,
  NET_SHARE_BAD_NET_NAME = 67,
  NET_SHARE_DEVICE_IN_USE = 85,
  NET_SHARE_PATH_NOT_FOUND = 53,
  NET_SHARE_UNREACHABLE = 1231,
  NET_SHARE_LOGON_FAILURE = 1326,
};

// A server name that is one plain component: letters, digits, "." and "-"
// (an address or a host name), never a path.
bool IsPlainNetHost(const std::string& host);

// The text shown for an error code (translated).
std::string NetShareErrorText(int32_t code);

class HNetShareClient {
 public:
  virtual ~HNetShareClient() = default;
  virtual bool Ping(const std::string& host) = 0;
  // Logs in to the host; empty texts ask for the guest login.
  virtual int32_t Connect(const std::string& host, const std::string& user, const std::string& password) = 0;
  virtual int32_t EnumerateShares(const std::string& host, std::vector<std::string>& shares) = 0;
  // The printers a host the client is logged in to shares, in its order.
  // A client without printers has none.
  virtual int32_t EnumeratePrinters(const std::string& host, std::vector<std::string>& printers) {
    printers.clear();
    return Connected(host) ? NET_SHARE_OK : NET_SHARE_LOGON_FAILURE;
  }
  // The network's domains (work groups) and a domain's servers, as the
  // network's browse lists give them; a client that cannot browse has none.
  virtual int32_t EnumerateDomains(std::vector<std::string>& domains) {
    domains.clear();
    return NET_SHARE_PATH_NOT_FOUND;
  }
  virtual int32_t EnumerateServers(const std::string& domain, std::vector<std::string>& servers) {
    (void)domain;
    servers.clear();
    return NET_SHARE_PATH_NOT_FOUND;
  }
  // The host's login forgotten (a share mapped with it stays mapped).
  virtual void Disconnect(const std::string& host) { (void)host; }
  // Whether the client holds a login to the host.
  virtual bool Connected(const std::string& host) {
    std::vector<std::string> shares;
    return EnumerateShares(host, shares) == NET_SHARE_OK;
  }
  // The share of a host the client is logged in to, as a drive letter.
  virtual int32_t MapShare(char drive, const std::string& host, const std::string& share) = 0;
  virtual int32_t UnmapShare(char drive) = 0;
};
// The name the patient file handler knows the client by.
using NetworkShareClient = HNetShareClient;

// Maps the share path's share (the part before the first "\\", matched
// whatever its case) of the host to the drive ("z:") and gives the local
// folder: the drive and the rest of the share path, which must exist. The
// user's login is tried first, then the guest's. False with the reason.
bool ConnectNetworkShare(HNetShareClient& client, const std::string& host, const std::string& user,
                         const std::string& password, const std::string& sharePath, const std::string& drive,
                         std::string& localPath, std::string& error);

// One server as a storage service names it, for listing its shares and
// mapping one of them to a drive letter while its folders are browsed.
class HNetDiskConnection {
 public:
  explicit HNetDiskConnection(HNetShareClient* client) : m_client(client) {}
  void SetServer(const std::string& device, const std::string& host, const std::string& user,
                 const std::string& password);
  // Lists the shares: asked without a login first, then with the
  // service's user when the server refuses that.
  bool RefreshShares();
  // Lists them with the machine's own (guest) login; on success the
  // service's user and password are dropped, as that login is the one used.
  bool ListSharesAs(const std::string& host);
  // Maps a listed share to the drive ("A:").
  bool Connect(const std::string& share, const std::string& drive);
  void Disconnect(const std::string& drive);
  const std::vector<std::string>& Shares() const { return m_shares; }
  // The listed shares; null when the last listing found none.
  const std::vector<std::string>* GetShares() const { return m_shares.empty() ? nullptr : &m_shares; }
  const std::string& Device() const { return m_device; }
  const std::string& Host() const { return m_host; }
  const std::string& User() const { return m_user; }
  const std::string& Password() const { return m_password; }
  std::string GetErrorText() const { return NetShareErrorText(m_error); }

 private:
  bool List(const std::string& user, const std::string& password);
  HNetShareClient* m_client;
  std::string m_device, m_host, m_user, m_password;
  std::vector<std::string> m_shares;
  int32_t m_error = NET_SHARE_OK;
};

// The installed client, or null when the program reaches no file servers.
HNetShareClient* GetNetShareClient();
void SetNetShareClient(HNetShareClient* client);

class HFolderShareClient : public HNetShareClient {
 public:
  // root: the host folder whose sub-folders stand for the servers, named by
  // their address. A server folder holding a ".login" file (WriteLogin)
  // takes only that user and password; without one, any login.
  explicit HFolderShareClient(std::string root);
  static bool WriteLogin(const std::string& serverFolder, const std::string& user, const std::string& password);

  bool Ping(const std::string& host) override;
  int32_t Connect(const std::string& host, const std::string& user, const std::string& password) override;
  int32_t EnumerateShares(const std::string& host, std::vector<std::string>& shares) override;
  int32_t MapShare(char drive, const std::string& host, const std::string& share) override;
  int32_t UnmapShare(char drive) override;

 private:
  // The server's folder; empty for a host text that is no plain address.
  std::string ServerFolder(const std::string& host) const;
  std::string m_root;
  std::mutex m_lock;
  std::set<std::string> m_loggedIn;
};
