/*
 * Presents folders under a root as network servers whose subfolders are shares, and maps a share
 * to a drive letter. A host must pass Connect before its shares can be listed or mapped; the hosts
 * let in are kept in m_loggedIn under m_lock, while the mapping itself lives in the process-wide
 * drive table and host path table. Two callers drive this sequence: ConnectNetworkShare does it
 * all in one call for a share path, and HNetDiskConnection keeps server, login and last error
 * between calls.
 */
#include "zivudid/application/preset/keypresets/HNetShare.h"

#include <dirent.h>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <fstream>
#include <sstream>

#include "zivudid/framework/commontool/HHexText.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

// The pointer is atomic, the client behind it is not guarded by it. Nothing here deletes the
// client, so whoever sets it must keep it alive while it is in use.
std::atomic<HNetShareClient*> g_client{nullptr};

// The count is not written to the login file, so changing it would make existing login files
// refuse the right password.
constexpr int32_t kIterations = 100000;
constexpr size_t kSaltBytes = 16, kHashBytes = 32;
constexpr const char* kLoginFile = "/.login";

bool IsDirectory(const std::string& path) {
  struct stat st{};
  // lstat does not follow a link, so a link to a folder does not count as a folder, neither for a
  // server nor for a share.
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The salt is the hex text itself (32 characters), not the 16 bytes it stands for. WriteLogin and
// Connect both pass the text and must go on doing so, or their hashes would differ. On failure out
// is left as it was.
bool Hash(const std::string& password, const std::string& saltHex, std::string& out) {
  uint8_t hash[kHashBytes];
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const uint8_t*>(saltHex.data()), static_cast<int>(saltHex.size()), kIterations,
                        EVP_sha256(), static_cast<int>(kHashBytes), hash) != 1)
    return false;
  out = BytesToHex(hash, sizeof hash);
  return true;
}

}  // namespace

// The host becomes one folder name below the root, so it may not hold a slash or climb upwards:
// "server-1" passes, "a/b" does not. "." and ".." consist of allowed characters and need their own
// test.
bool IsPlainNetHost(const std::string& host) {
  if (host.empty() || host.size() > 253 || host == "." || host == "..") return false;
  for (char c : host)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return false;
  return true;
}

std::string NetShareErrorText(int32_t code) {
  switch (code) {
    case 66: return Translate("The network resource type is not correct.");
    case 64: return Translate("The specified network name is nolonger available.");
    case NET_SHARE_DEVICE_IN_USE: return Translate("The local device name is already in use.");
    case NET_SHARE_LOGON_FAILURE: return Translate("Logon failure: unknown user name or bad password.");
    case NET_SHARE_PATH_NOT_FOUND: return Translate("The network path was not found.");
    case NET_SHARE_UNREACHABLE:
      return Translate(
          "The network location cannot be reached. For information about network troubleshooting, see Windows Help.");
    case 1203: return Translate("No network provider accepted the given network path.");
    case 1265:
      return Translate(
          "The system detected a possible attempt to compromise security. Please ensure that you can contact the "
          "server that authenticated you.");
    case NET_SHARE_BAD_NET_NAME: return "The network name cannot be found.";
    default: return "Unknow Error happened!";
  }
}

HNetShareClient* GetNetShareClient() { return g_client.load(); }
void SetNetShareClient(HNetShareClient* client) { g_client.store(client); }

// Trailing slashes go, so "/srv/net//" becomes "/srv/net"; a root of just "/" keeps its one
// character.
HFolderShareClient::HFolderShareClient(std::string root) : m_root(std::move(root)) {
  while (m_root.size() > 1 && m_root.back() == '/') m_root.pop_back();
}

// An empty result marks a host that is not a plain name; callers must test for it before using the
// path.
std::string HFolderShareClient::ServerFolder(const std::string& host) const {
  return IsPlainNetHost(host) ? m_root + "/" + host : std::string();
}

// Writes user, salt and hash, one per line, in the order in which Connect reads them. The file is
// built under a temporary name, so a failure on the way leaves the previous login in force.
bool HFolderShareClient::WriteLogin(const std::string& serverFolder, const std::string& user,
                                    const std::string& password) {
  uint8_t salt[kSaltBytes];
  std::string hash;
  if (RAND_bytes(salt, sizeof salt) != 1) return false;
  const std::string saltHex = BytesToHex(salt, sizeof salt);
  if (!Hash(password, saltHex, hash)) return false;
  const std::string path = serverFolder + kLoginFile;
  const std::string temporary = path + ".tmp";
  // A leftover from an interrupted run has to go first, because O_EXCL refuses a file that exists.
  unlink(temporary.c_str());
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  const std::string text = user + "\n" + saltHex + "\n" + hash + "\n";
  // The data is forced to disk before the rename, so that after a power loss the final name does
  // not stand for a half-written file. The rename then swaps old for new in one step.
  const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
  close(fd);
  if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool HFolderShareClient::Ping(const std::string& host) {
  const std::string folder = ServerFolder(host);
  return !folder.empty() && IsDirectory(folder);
}

int32_t HFolderShareClient::Connect(const std::string& host, const std::string& user, const std::string& password) {
  const std::string folder = ServerFolder(host);
  if (folder.empty() || !IsDirectory(folder)) return NET_SHARE_UNREACHABLE;
  std::ifstream login(folder + kLoginFile);
  if (login) {
    // The order of the tests matters: the stored hash must have 2 * 32 = 64 characters before
    // CRYPTO_memcmp compares as many as the fresh hash has. Its running time does not depend on
    // where the two differ.
    std::string wantedUser, saltHex, wantedHash, hash;
    std::getline(login, wantedUser);
    std::getline(login, saltHex);
    std::getline(login, wantedHash);
    // A login file that cannot be read lets nobody in.
    if (saltHex.empty() || wantedHash.size() != 2 * kHashBytes || user != wantedUser || !Hash(password, saltHex, hash) ||
        CRYPTO_memcmp(hash.data(), wantedHash.data(), hash.size()) != 0)
      return NET_SHARE_LOGON_FAILURE;
  }
  // The lock covers only the set, not the slow hashing above. Hosts are kept as spelled, so later
  // calls must use the same spelling.
  std::lock_guard<std::mutex> g(m_lock);
  m_loggedIn.insert(host);
  return NET_SHARE_OK;
}

int32_t HFolderShareClient::EnumerateShares(const std::string& host, std::vector<std::string>& shares) {
  shares.clear();
  {
    // The lock is released before the folder is read, so a slow disk does not hold up other
    // callers.
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_loggedIn.count(host)) return NET_SHARE_LOGON_FAILURE;
  }
  const std::string folder = ServerFolder(host);
  DIR* dir = opendir(folder.c_str());
  if (!dir) return NET_SHARE_PATH_NOT_FOUND;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    // Shares are the server's own folders, never links out of it.
    if (name == "." || name == ".." || !IsDirectory(folder + "/" + name)) continue;
    // Names leave in local form, and MapShare turns them back with ToHostName, so a listed name
    // can be passed to it as it is.
    shares.push_back(HHostPath::ToLocalName(name));
  }
  closedir(dir);
  return NET_SHARE_OK;
}

int32_t HFolderShareClient::MapShare(char drive, const std::string& host, const std::string& share) {
  {
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_loggedIn.count(host)) return NET_SHARE_LOGON_FAILURE;
  }
  const std::string folder = ServerFolder(host);
  const std::string name = HHostPath::ToHostName(share);
  // The share must be one real folder directly below the server; a name with a slash or a dot name
  // would lead elsewhere.
  if (folder.empty() || name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      !IsDirectory(folder + "/" + name))
    return NET_SHARE_BAD_NET_NAME;
  HDrvSymbol& table = HDrvSymbol::Instance();
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
  // A letter already mounted as another kind of drive is refused, while a network letter is simply
  // pointed at the new folder. The letter is upper-cased first, so 'z' and 'Z' are the same drive.
  if (table.IsMounted(letter) && table.GetDriveKind(letter) != DRIVE_NETWORK) return NET_SHARE_DEVICE_IN_USE;
  HHostPath::SetDriveFolder(letter, folder + "/" + name);
  table.SetFsType(letter, Fs_Win32);
  table.SetDriveKind(letter, DRIVE_NETWORK);
  // The letter is marked mounted last, when its folder, type and kind are already in place.
  table.SetMounted(letter, true);
  return NET_SHARE_OK;
}

int32_t HFolderShareClient::UnmapShare(char drive) {
  HDrvSymbol& table = HDrvSymbol::Instance();
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
  // A letter that is not a network drive is left alone and still reports success, so callers can
  // unmap before every mapping without asking what the letter holds.
  if (table.GetDriveKind(letter) != DRIVE_NETWORK) return NET_SHARE_OK;
  HHostPath::SetDriveFolder(letter, "");
  // The letter goes back to the host's own folder type, as every letter starts.
  table.SetDriveKind(letter, DRIVE_NONE);
  table.SetMounted(letter, false);
  return NET_SHARE_OK;
}

// On success localPath is set, on failure error. Only the first part of sharePath is the share:
// "data\scans" on drive "Z:" maps "data" and yields "Z:\scans".
bool ConnectNetworkShare(HNetShareClient& client, const std::string& host, const std::string& user,
                         const std::string& password, const std::string& sharePath, const std::string& drive,
                         std::string& localPath, std::string& error) {
  if (drive.empty()) {
    error = Translate("Illegal Parameters");
    return false;
  }
  if (!client.Ping(host)) {
    error = Translate("Failed to connect the server");
    return false;
  }
  // A server that takes guests still gets the user's login first.
  int32_t code = client.Connect(host, user, password);
  if (code != NET_SHARE_OK) code = client.Connect(host, "", "");
  if (code != NET_SHARE_OK) {
    error = NetShareErrorText(code);
    return false;
  }
  std::vector<std::string> shares;
  if (client.EnumerateShares(host, shares) != NET_SHARE_OK || shares.empty()) {
    error = Translate("The shared directory does not exist");
    return false;
  }
  // Without a backslash cut is npos, so the whole text is the share and rest stays empty.
  const size_t cut = sharePath.find('\\');
  const std::string share = sharePath.substr(0, cut), rest = cut == std::string::npos ? "" : sharePath.substr(cut);
  auto upper = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  };
  for (const std::string& listed : shares) {
    // Case is ignored in the comparison, but the listed spelling goes to MapShare, because the
    // host's folder names may tell case apart.
    if (upper(listed) != upper(share)) continue;
    // Frees the letter from an earlier share. A drive of another kind survives this, and MapShare
    // then reports the device in use.
    client.UnmapShare(drive[0]);
    code = client.MapShare(drive[0], host, listed);
    if (code != NET_SHARE_OK) {
      error = NetShareErrorText(code);
      return false;
    }
    const std::string local = drive + rest;
    // A bare "Z:" needs the backslash to mean the root of the drive; localPath is still returned
    // without it.
    if (FolderExists((rest.empty() ? local + "\\" : local).c_str())) {
      localPath = local;
      return true;
    }
    // The share exists but the folder inside it does not, so the mapping is taken back rather than
    // left behind on a failed call.
    client.UnmapShare(drive[0]);
    break;
  }
  error = Translate("The shared directory does not exist");
  return false;
}

// Only remembers the values; the server is first contacted by a listing or by Connect.
void HNetDiskConnection::SetServer(const std::string& device, const std::string& host, const std::string& user,
                                   const std::string& password) {
  m_device = device;
  m_host = host;
  m_user = user;
  m_password = password;
}

// The login comes in as arguments, not from the members, so ListSharesAs can ask anonymously while
// the stored login stays untouched until that succeeds.
bool HNetDiskConnection::List(const std::string& user, const std::string& password) {
  m_shares.clear();
  if (!m_client || !m_client->Ping(m_host)) {
    m_error = NET_SHARE_UNREACHABLE;
    return false;
  }
  // A server that shows its shares to anyone is asked without the login
  // first; only when it refuses does the login try, and its refusal is the
  // answer (a wrong password reads as such, not as an anonymous refusal).
  m_error = m_client->Connect(m_host, "", "");
  if (m_error == NET_SHARE_OK) m_error = m_client->EnumerateShares(m_host, m_shares);
  // Stops here on success, or when there is no login to try; a user without a password, or the
  // reverse, is still tried.
  if (m_error == NET_SHARE_OK || (user.empty() && password.empty())) return m_error == NET_SHARE_OK;
  m_shares.clear();
  m_error = m_client->Connect(m_host, user, password);
  if (m_error == NET_SHARE_OK) m_error = m_client->EnumerateShares(m_host, m_shares);
  return m_error == NET_SHARE_OK;
}

bool HNetDiskConnection::RefreshShares() { return List(m_user, m_password); }

bool HNetDiskConnection::ListSharesAs(const std::string& host) {
  m_host = host;
  if (!List("", "")) return false;
  // With the login cleared, a later Connect skips its own sign-in and relies on the anonymous one
  // List has just made.
  m_user.clear();
  m_password.clear();
  return true;
}

bool HNetDiskConnection::Connect(const std::string& share, const std::string& drive) {
  if (!m_client || drive.empty()) {
    m_error = NET_SHARE_UNREACHABLE;
    return false;
  }
  // The shares may have been listed anonymously; the letter is mapped with
  // the service's login when it has both a user and a password.
  if (!m_user.empty() && !m_password.empty()) {
    m_error = m_client->Connect(m_host, m_user, m_password);
    if (m_error != NET_SHARE_OK) return false;
  }
  // The letter is freed only after the sign-in has passed, so a refused login leaves the present
  // mapping in place.
  m_client->UnmapShare(drive[0]);
  m_error = m_client->MapShare(drive[0], m_host, share);
  return m_error == NET_SHARE_OK;
}

// Only the first character of drive counts. The mapping goes, but the host stays signed in with
// the client, so another share can be mapped without a new listing.
void HNetDiskConnection::Disconnect(const std::string& drive) {
  if (m_client && !drive.empty()) m_client->UnmapShare(drive[0]);
}
