#include "zivudid/application/setup/HUserAccounts.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "pal/HLog.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HMd5.h"
#include "zivudid/application/setup/HLoginUI.h"
#include "zivudid/framework/commontool/HHexText.h"
#include "zivudid/peripheral/file/HHostPath.h"
#include "zivudid/peripheral/file/HWinFile.h"

// ------------------------------------------------------------------ roles

const std::vector<HRoleRow>& RoleTable() {
  static const std::vector<HRoleRow> table = {
      {"Operator", {0, 12, 2}, false},
      {"Administrator", {0, 1, 2, 3, 4, 5}, false},
      {"Service", {0, 2, 5, 6, 7, 17, 10, 8, 13, 14, 15, 21, 22}, true},
      {"Production", {0, 2, 5, 6, 7, 17, 9, 11, 13, 8, 15, 22, 23, 14, 24}, true},
      {"Engineer", {0, 2, 5, 6, 7, 17, 9, 10, 11, 12, 13, 14, 8, 15, 16, 18, 19, 20, 21, 22, 23, 25, 26}, true},
  };
  return table;
}

int32_t RoleRowOf(const std::string& role) {
  const auto& t = RoleTable();
  for (size_t i = 0; i < t.size(); ++i)
    if (role == t[i].name) return static_cast<int32_t>(i);
  return -1;
}

HRoleCollection& HRoleCollection::Instance() {
  static HRoleCollection roles;
  return roles;
}

bool HRoleCollection::AddRole(const char* name, const std::vector<int32_t>& rights, bool reserved) {
  for (const HRole& r : m_roles)
    if (std::string(r.name) == name) return false;
  m_roles.push_back({name, rights, reserved});
  return true;
}

bool HRoleCollection::HasRight(const std::string& role, int32_t right) const {
  for (const HRole& r : m_roles)
    if (role == r.name) return std::find(r.rights.begin(), r.rights.end(), right) != r.rights.end();
  return false;
}

bool HRoleCollection::IsReserved(const std::string& role) const {
  for (const HRole& r : m_roles)
    if (role == r.name) return r.reserved;
  return true;
}

// ----------------------------------------------------------- encryptors

namespace {

bool SameBytes(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool IsLegacyDigest(const std::string& stored) {
  if (stored.size() != 32) return false;
  return std::all_of(stored.begin(), stored.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

constexpr size_t kSaltBytes = 16, kHashBytes = 32;
// Bounds on a stored iteration count, so that a damaged file neither turns
// the check into a hang nor into a cheap hash.
constexpr long kMinIterations = 1000, kMaxIterations = 10000000;

bool Pbkdf2(const std::string& plain, const std::vector<uint8_t>& salt, int32_t iterations, uint8_t* out) {
  return PKCS5_PBKDF2_HMAC(plain.data(), static_cast<int>(plain.size()), salt.data(), static_cast<int>(salt.size()),
                           iterations, EVP_sha256(), static_cast<int>(kHashBytes), out) == 1;
}

}  // namespace

std::string LegacyMd5Hash(const std::string& plain) {
  // The old form digests the text up to its first NUL.
  char hex[33] = {};
  Md5StringHex(plain.c_str(), hex, sizeof hex);
  return hex;
}

bool HEncryptor::Verify(const std::string& plain, const std::string& stored) const {
  return SameBytes(Encrypt(plain), stored);
}

std::string HPbkdf2Encryptor::Encrypt(const std::string& plain) const {
  std::vector<uint8_t> salt(kSaltBytes);
  uint8_t hash[kHashBytes];
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1 || !Pbkdf2(plain, salt, m_iterations, hash)) {
    // Never fall back to a weaker form: a value nothing verifies.
    HLogLine(HLogLevel::Error, "The password could not be hashed; the account takes no password until it is set again.\n");
    return "!";
  }
  return std::string(kScheme) + "$" + std::to_string(m_iterations) + "$" + BytesToHex(salt.data(), salt.size()) + "$" +
         BytesToHex(hash, kHashBytes);
}

bool HPbkdf2Encryptor::Verify(const std::string& plain, const std::string& stored) const {
  if (IsLegacyDigest(stored)) return SameBytes(LegacyMd5Hash(plain), stored);
  // scheme $ iterations $ salt $ hash
  const std::string prefix = std::string(kScheme) + "$";
  if (stored.compare(0, prefix.size(), prefix) != 0) return false;
  const size_t a = prefix.size();
  const size_t b = stored.find('$', a);
  if (b == std::string::npos) return false;
  const size_t c = stored.find('$', b + 1);
  if (c == std::string::npos) return false;
  const std::string count = stored.substr(a, b - a);
  if (count.empty() || count.size() > 8 || !std::all_of(count.begin(), count.end(), ::isdigit)) return false;
  const long iterations = std::stol(count);
  if (iterations < kMinIterations || iterations > kMaxIterations) return false;
  std::vector<uint8_t> salt, expected;
  if (!HexToBytes(stored.substr(b + 1, c - b - 1), salt) || salt.empty() || salt.size() > 64) return false;
  if (!HexToBytes(stored.substr(c + 1), expected) || expected.size() != kHashBytes) return false;
  uint8_t hash[kHashBytes];
  if (!Pbkdf2(plain, salt, static_cast<int32_t>(iterations), hash)) return false;
  return CRYPTO_memcmp(hash, expected.data(), kHashBytes) == 0;
}

bool HPbkdf2Encryptor::IsCurrent(const std::string& stored) const {
  return stored.compare(0, std::char_traits<char>::length(kScheme) + 1, std::string(kScheme) + "$") == 0;
}

// ------------------------------------------------------------------- user

void HUser::SetPassword(const std::string& plain) {
  m_password = plain;
  HashPassword();
}

void HUser::HashPassword() { m_password = HUserCollection::Encryptor().Encrypt(m_password); }

bool HUser::CheckPassword(const std::string& plain) const {
  return HUserCollection::Encryptor().Verify(plain, m_password);
}

// -------------------------------------------------------- the account list

namespace {
struct Installed {
  std::string path;
  const HEncryptor* encryptor = nullptr;
  HLoginUI* loginUI = nullptr;
};
Installed& Setup() {
  static Installed s;
  return s;
}
std::unique_ptr<HUserCollection>& Slot() {
  static std::unique_ptr<HUserCollection> slot;
  return slot;
}
constexpr int32_t kFreeFailures = 3;
constexpr int64_t kMaxLockSeconds = 300;
}  // namespace

HUserCollection& HUserCollection::Instance() {
  std::unique_ptr<HUserCollection>& s = Slot();
  if (!s) {
    s.reset(new HUserCollection());
    s->m_path = Setup().path;
    s->Load();
  }
  return *s;
}

void HUserCollection::Install(const std::string& path, const HEncryptor* encryptor, HLoginUI* loginUI) {
  Setup() = {path, encryptor, loginUI};
}

const HEncryptor& HUserCollection::Encryptor() {
  static const HEncryptor plain;
  return Setup().encryptor ? *Setup().encryptor : plain;
}

HLoginUI* HUserCollection::LoginUI() { return Setup().loginUI; }

void HUserCollection::Reset() {
  Slot().reset();
  Setup() = {};
}

bool HUserCollection::IsStorableName(const std::string& name) {
  return !name.empty() && name.find_first_of("\t\r\n") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

bool HUserCollection::Load() {
  if (m_path.empty()) return false;
  m_users.clear();
  std::string host;
  if (!HHostPath::ToHost(m_path, host)) return false;
  std::ifstream in(host, std::ios::binary);
  if (!in) {
    // A file that is there but cannot be read is never replaced by defaults.
    struct stat st;
    m_unreadable = lstat(host.c_str(), &st) == 0;
    if (m_unreadable) HLogFormat(HLogLevel::Error, "The user file %s cannot be read; it is left as it is.\n", m_path.c_str());
    return false;
  }
  m_unreadable = false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string line;
  auto take = [this](const std::string& l) {
    if (l.empty()) return;
    std::string f[4];
    size_t at = 0;
    for (std::string& field : f) {
      const size_t tab = l.find('\t', at);
      if (tab == std::string::npos) return;  // fewer than four fields
      field = l.substr(at, tab - at);
      at = tab + 1;
    }
    HUser u(f[0], f[1], f[2], f[3], false);
    u.SetKeptAsRead(HRoleCollection::Instance().IsReserved(f[2]));
    m_users.push_back(u);
  };
  for (char c : bytes) {
    if (c == '\r') continue;
    if (c == '\n') {
      take(line);
      line.clear();
    } else {
      line += c;
    }
  }
  take(line);
  return true;
}

bool HUserCollection::Save() {
  if (m_path.empty()) return true;
  if (m_unreadable) return false;
  std::string host;
  if (!HHostPath::ToHost(m_path, host)) {
    HLogFormat(HLogLevel::Error, "The user file %s is not a path of the drive tree.\n", m_path.c_str());
    return false;
  }
  std::string text;
  for (const HUser& u : m_users) {
    // Accounts of service roles never reach the file from here; the lines
    // that came from it go back as they were read.
    if (HRoleCollection::Instance().IsReserved(u.GetRole()) && !u.IsKeptAsRead()) continue;
    text += u.GetName() + "\t" + u.GetPassword() + "\t" + u.GetRole() + "\t" + u.GetProfilePath() + "\t\n";
  }
  // The first save on a fresh drive makes the folder; the file is the
  // owner's alone from its creation.
  const bool ok = WriteOwnerOnlyHostFile(host, text) == FILE_ERR_NONE;
  if (!ok) HLogFormat(HLogLevel::Error, "The user file %s could not be written; it stays as it was.\n", m_path.c_str());
  return ok;
}

bool HUserCollection::AddUser(const HUser& user) {
  if (!IsStorableName(user.GetName())) return false;
  m_users.push_back(user);
  m_users.back().SetKeptAsRead(false);
  m_users.back().HashPassword();
  if (HRoleCollection::Instance().IsReserved(user.GetRole())) return true;
  return Save();
}

bool HUserCollection::DeleteUser(const std::string& name) {
  auto it = std::find_if(m_users.begin(), m_users.end(), [&](const HUser& u) { return u.GetName() == name; });
  if (it == m_users.end()) return false;
  m_users.erase(it);
  Save();
  return true;
}

HUser* HUserCollection::FindUser(const std::string& name) {
  for (HUser& u : m_users)
    if (u.GetName() == name) return &u;
  return nullptr;
}

const HUser* HUserCollection::FindUser(const std::string& name) const {
  for (const HUser& u : m_users)
    if (u.GetName() == name) return &u;
  return nullptr;
}

bool HUserCollection::GetUser(const std::string& name, HUser& out) const {
  const HUser* u = FindUser(name);
  if (!u) return false;
  out = *u;
  return true;
}

int64_t HUserCollection::Now() const {
  if (m_clock) return m_clock();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int64_t HUserCollection::LockedFor(const std::string& name) const {
  auto it = m_failures.find(name);
  if (it == m_failures.end()) return 0;
  return std::max<int64_t>(0, it->second.until - Now());
}

bool HUserCollection::CheckPassword(const std::string& name, const std::string& plain) {
  HUser* u = FindUser(name);
  if (!u) return false;
  if (LockedFor(name) > 0) return false;
  if (!u->CheckPassword(plain)) {
    Failures& f = m_failures[name];
    ++f.count;
    if (f.count >= kFreeFailures) {
      const int32_t steps = std::min(f.count - kFreeFailures, 8);
      f.until = Now() + std::min<int64_t>(kMaxLockSeconds, int64_t{1} << steps);
    }
    HLogFormat(HLogLevel::Warning, "A wrong password was given for the account %s.\n", name.c_str());
    return false;
  }
  m_failures.erase(name);
  if (!Encryptor().IsCurrent(u->GetPassword())) {
    u->SetPassword(plain);
    if (Save()) HLogFormat(HLogLevel::Info, "The password of the account %s is now stored salted.\n", name.c_str());
  }
  return true;
}

bool HUserCollection::SetPassword(const std::string& name, const std::string& plain) {
  HUser* u = FindUser(name);
  if (!u) return false;
  u->SetPassword(plain);
  return Save();
}

void HUserCollection::SetReserved(const std::string& name, bool on) {
  if (HUser* u = FindUser(name)) u->SetReserved(on);
}

void HUserCollection::MarkLoggedIn(const std::string& name) {
  if (HUser* u = FindUser(name)) u->SetLoggedIn(true);
}

void HUserCollection::ClearLoggedIn(const std::string& name) {
  if (HUser* u = FindUser(name)) u->SetLoggedIn(false);
}

void HUserCollection::CopyUsers(std::vector<HUser>& out, bool includeServiceRoles) const {
  out.clear();
  for (const HUser& u : m_users)
    if (includeServiceRoles || !HRoleCollection::Instance().IsReserved(u.GetRole())) out.push_back(u);
}

std::string MakeProfilePath(const std::string& name) {
  const char* prefix = HEnvironmentConfig::Instance().GetValue("USER_PROFILE_PREFIX");
  std::string p = prefix ? prefix : "";
  if (!p.empty() && p.back() != '\\') p += '\\';
  return p + name + ".conf";
}

// ---------------------------------------------------------- current user

HCurrentUser& HCurrentUser::Instance() {
  static HCurrentUser current;
  return current;
}

bool HCurrentUser::HasRight(int32_t right) const {
  return !m_empty && HRoleCollection::Instance().HasRight(m_user.GetRole(), right);
}

void HCurrentUser::LoginAs(const std::string& name) {
  HUserCollection& users = HUserCollection::Instance();
  if (!m_empty) users.ClearLoggedIn(m_user.GetName());
  if (users.GetUser(name, m_user)) {
    users.MarkLoggedIn(name);
    m_user.SetLoggedIn(true);
    m_empty = false;
  } else {
    m_user = HUser();
    m_empty = true;
  }
}

void HCurrentUser::LoginInteractive() {
  HUserCollection& users = HUserCollection::Instance();
  if (!m_empty) users.ClearLoggedIn(m_user.GetName());
  HLoginUI* ui = HUserCollection::LoginUI();
  LoginAs(ui ? ui->Login() : std::string());
}

void HCurrentUser::Logout() {
  if (!m_empty) HUserCollection::Instance().ClearLoggedIn(m_user.GetName());
  m_user = HUser();
  m_empty = true;
}
