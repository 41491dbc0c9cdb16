#pragma once
// User accounts: the account record, the fixed roles with their numbered
// rights, the account list kept in the user file and the account of the
// running session. Application thread only.
//
// The user file holds one account a line: name TAB password TAB role TAB
// profile path TAB LF. Passwords are stored as salted slow hashes
// ("PBKDF2-SHA256$iterations$salt$hash", hex); a line still holding the old
// unsalted digest (32 upper-case hex digits) is accepted once and rewritten
// salted at its first good login. The file is readable by its owner only and
// is replaced whole through a temporary file.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class HUser {
 public:
  HUser() = default;
  HUser(std::string name, std::string password, std::string role, std::string profile, bool reserved)
      : m_name(std::move(name)), m_password(std::move(password)), m_role(std::move(role)),
        m_profile(std::move(profile)), m_reserved(reserved) {}

  const std::string& GetName() const { return m_name; }
  const std::string& GetPassword() const { return m_password; }
  const std::string& GetRole() const { return m_role; }
  const std::string& GetProfilePath() const { return m_profile; }
  bool IsReserved() const { return m_reserved; }
  bool IsLoggedIn() const { return m_loggedIn; }
  void SetReserved(bool on) { m_reserved = on; }
  void SetLoggedIn(bool on) { m_loggedIn = on; }
  // A line read from the file whose role is not written by us (a service
  // role or one we do not know): kept in the file as it was read.
  bool IsKeptAsRead() const { return m_keptAsRead; }
  void SetKeptAsRead(bool on) { m_keptAsRead = on; }

  // Stores the plain text and hashes it in place.
  void SetPassword(const std::string& plain);
  void HashPassword();
  bool CheckPassword(const std::string& plain) const;
  // Takes a stored hash as it is (a line of the user file).
  void SetStoredPassword(const std::string& stored) { m_password = stored; }

 private:
  std::string m_name, m_password, m_role, m_profile;
  bool m_reserved = false;
  bool m_loggedIn = false;
  bool m_keptAsRead = false;
};

struct HRole {
  const char* name = "";
  std::vector<int32_t> rights;
  bool reserved = false;
};

// The role table in its fixed order; rows 2 to 4 are the service roles.
struct HRoleRow {
  const char* name;
  std::vector<int32_t> rights;
  bool reserved;
};
const std::vector<HRoleRow>& RoleTable();
// The row of a role name in the table; -1 for a name not in it.
int32_t RoleRowOf(const std::string& role);

class HRoleCollection {
 public:
  static HRoleCollection& Instance();
  bool AddRole(const char* name, const std::vector<int32_t>& rights, bool reserved);
  bool HasRight(const std::string& role, int32_t right) const;
  // True for a role that is not in the collection.
  bool IsReserved(const std::string& role) const;
  void Clear() { m_roles.clear(); }

 private:
  std::vector<HRole> m_roles;
};

// Turns passwords into what the file stores and checks them against it.
class HEncryptor {
 public:
  virtual ~HEncryptor() = default;
  virtual std::string Encrypt(const std::string& plain) const { return plain; }
  virtual bool Verify(const std::string& plain, const std::string& stored) const;
  // Whether a stored value is in the encryptor's own form (else it should be
  // rewritten once the plain text is known).
  virtual bool IsCurrent(const std::string& stored) const { return true; }
};

// PBKDF2-HMAC-SHA256 with a random 16-byte salt per password; verifies the
// old unsalted MD5 digests too, so that they can be upgraded.
class HPbkdf2Encryptor : public HEncryptor {
 public:
  static constexpr int32_t kIterations = 100000;
  static constexpr const char* kScheme = "PBKDF2-SHA256";
  explicit HPbkdf2Encryptor(int32_t iterations = kIterations) : m_iterations(iterations) {}
  std::string Encrypt(const std::string& plain) const override;
  bool Verify(const std::string& plain, const std::string& stored) const override;
  bool IsCurrent(const std::string& stored) const override;

 private:
  int32_t m_iterations;
};

// The old stored form: MD5 of the text, 32 upper-case hex digits.
std::string LegacyMd5Hash(const std::string& plain);

class HLoginUI;

class HUserCollection {
 public:
  static HUserCollection& Instance();
  // Set once before the first use of Instance (which loads the file).
  static void Install(const std::string& path, const HEncryptor* encryptor, HLoginUI* loginUI);
  static const HEncryptor& Encryptor();
  static HLoginUI* LoginUI();
  // Forgets the singleton and what was installed (tests).
  static void Reset();

  bool Load();
  // False when the file could not be written whole (the old one stays).
  bool Save();
  // False for a name that cannot be stored (empty, or with TAB, CR or LF)
  // or when the save failed; an account of a service role stays in memory.
  bool AddUser(const HUser& user);
  bool DeleteUser(const std::string& name);
  bool Exists(const std::string& name) const { return FindUser(name) != nullptr; }
  HUser* FindUser(const std::string& name);
  const HUser* FindUser(const std::string& name) const;
  bool GetUser(const std::string& name, HUser& out) const;
  // A good password of an account stored in an old form is rewritten in the
  // current one. After three wrong passwords in a row an account refuses
  // every password for a while, longer with each further failure.
  bool CheckPassword(const std::string& name, const std::string& plain);
  bool SetPassword(const std::string& name, const std::string& plain);
  void SetReserved(const std::string& name, bool on);
  void MarkLoggedIn(const std::string& name);
  void ClearLoggedIn(const std::string& name);
  void CopyUsers(std::vector<HUser>& out, bool includeServiceRoles) const;
  const std::vector<HUser>& Users() const { return m_users; }
  const std::string& GetPath() const { return m_path; }
  // The file is there but could not be read: nothing is written over it.
  bool IsUnreadable() const { return m_unreadable; }

  // Seconds for the back-off after failed logins; tests drive it by hand.
  using HClock = std::function<int64_t()>;
  void SetClock(HClock clock) { m_clock = std::move(clock); }
  // Seconds until the account takes passwords again; 0 when it does.
  int64_t LockedFor(const std::string& name) const;

  static bool IsStorableName(const std::string& name);

 private:
  HUserCollection() = default;
  struct Failures {
    int32_t count = 0;
    int64_t until = 0;
  };
  int64_t Now() const;

  std::vector<HUser> m_users;
  std::string m_path;
  bool m_unreadable = false;
  std::map<std::string, Failures> m_failures;
  HClock m_clock;
};

// "prefix\name.conf", or "name.conf" without the prefix setting.
std::string MakeProfilePath(const std::string& name);

class HCurrentUser {
 public:
  static HCurrentUser& Instance();
  const HUser* Get() const { return m_empty ? nullptr : &m_user; }
  bool HasRight(int32_t right) const;
  void LoginInteractive();
  void LoginAs(const std::string& name);
  void Logout();

 private:
  HUser m_user;
  bool m_empty = true;
};
