// The account store and the session manager on a temporary drive root: the
// user file's lines, salted hashes checked by Python's own PBKDF2, the old
// unsalted digest upgraded at its first good login, owner-only files, the
// built-in accounts, rights and the login option with its records in
// "Admin.PSD" read back by a Python reader of the preset file layout.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "support/BoxTexts.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "support/Unprivileged.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/preset/HSiteStores.h"
#include "zivudid/application/setup/HLoginUI.h"
#include "zivudid/application/setup/HSessionManager.h"
#include "zivudid/application/setup/HUserAccounts.h"
#include "zivudid/component/presetframework/HPlainDataServer.h"

namespace {

// Both ways of setting up the store use this path: Settings writes it into the configuration, and
// Store passes it on directly.
constexpr const char* kUserFile = "C:\\T7\\USERDATA\\UserCollection.txt";
// `printf '' | md5sum`, upper-cased: the old form of the empty password.
constexpr const char* kEmptyMd5 = "D41D8CD98F00B204E9800998ECF8427E";

// Answers each login with the next scripted name.
class ScriptedLogin : public HLoginUI {
 public:
  // Keeps a pointer to the test's queue and does not own it, so names can be queued after the
  // session manager has taken this object.
  explicit ScriptedLogin(std::deque<std::string>* names) : m_names(names) {}
  std::string Login() override {
    // Counted before the queue is looked at, so a login that finds no name is counted too and gets
    // an empty one.
    ++asked;
    if (m_names->empty()) return {};
    std::string n = m_names->front();
    m_names->pop_front();
    return n;
  }
  int asked = 0;

 private:
  std::deque<std::string>* m_names;
};

// Runs the account store on a temporary drive root in one of two ways. Start builds the preset
// root, the admin store and the session manager, which creates the built-in accounts; Store sets
// up the roles and the collection alone, so the file holds just what the test put there. What
// lands on disk is then checked by splitting the file's lines, or by Python programs that share no
// code with the store.
class Accounts : public ::testing::Test {
 protected:
  Accounts() {
    Settings("");
  }
  // The configuration file with the user file's path and the lines given.
  void Settings(const std::string& lines) {
    // Replaces the whole file, so a later call drops the lines of an earlier one, and the reset
    // before loading does the same for values in memory. Each line given must bring its own line
    // end.
    root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini",
                   std::string("[CONFIG]\nUSER_COLLECTION_PATH=") + kUserFile + "\n" + lines);
    HEnvironmentConfig::Instance().Reset();
    HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
    HEnvironmentConfig::Instance().Load();
  }
  ~Accounts() override {
    // The session manager hangs below the preset root and goes before it. The collection is reset
    // here in the body, while the encryptor it was given still exists as a member.
    sessions.reset();
    presets.reset();
    GetPresetFramworkInterfaceHolder().Destroy();
    HUserCollection::Reset();
    HRoleCollection::Instance().Clear();
    HEnvironmentConfig::Instance().Reset();
  }
  void Start() {
    GetPresetFramworkInterfaceHolder().Set(new HPsdHeader);
    presets = std::make_unique<HPresetRootServer>(0x100, "D:\\T7\\Preset\\");
    // Created before the session manager, which takes the stored login option from it. It has the
    // preset root as parent, so no test deletes it.
    admin = new HAdminPresetServer(presets.get(), ADMIN_PRESET_ID, 2056);
    auto ui = std::make_unique<ScriptedLogin>(&logins);
    // The plain pointer is taken before the move, since the manager owns the login from then on.
    // It is valid just as long as that manager.
    login = ui.get();
    sessions = std::make_unique<HSessionManager>(presets.get(), std::move(ui));
  }
  // Only the store, as the session manager sets it up, without the manager.
  HUserCollection& Store() {
    // The roles are filled in before the file is read, because how an account is treated depends
    // on whether its role is known and what kind it is.
    for (const HRoleRow& row : RoleTable()) HRoleCollection::Instance().AddRole(row.name, row.rights, row.reserved);
    HUserCollection::Install(kUserFile, &encryptor, nullptr);
    return HUserCollection::Instance();
  }
  // Splits the file by its own rule, a TAB after each field and an LF after each line: "a", TAB,
  // "b", TAB, LF gives one line of two fields.
  std::vector<std::vector<std::string>> Lines() {
    std::vector<std::vector<std::string>> out;
    std::string text = root.ReadFile(kUserFile), field;
    std::vector<std::string> line;
    for (char c : text) {
      if (c == '\t') {
        line.push_back(field);
        field.clear();
      } else if (c == '\n') {
        out.push_back(line);
        line.clear();
      } else {
        field += c;
      }
    }
    EXPECT_TRUE(field.empty() && line.empty()) << "a line without its TAB or LF";
    return out;
  }
  // Python's own PBKDF2 over a stored value, as the file holds it.
  static bool PythonAgrees(const std::string& stored, const std::string& plain) {
    // A stored value has four parts between dollar signs: scheme, round count, salt and hash, the
    // last two in hex. Anything with another number of parts, such as an old digest, makes the
    // script fail and counts as no match.
    const std::string script =
        "import hashlib,sys\n"
        "s,it,salt,h=sys.argv[1].split('$')\n"
        "d=hashlib.pbkdf2_hmac('sha256',sys.argv[2].encode('latin-1'),bytes.fromhex(salt),int(it))\n"
        "sys.exit(0 if s=='PBKDF2-SHA256' and d.hex()==h else 1)\n";
    return RunProgram({"/usr/bin/python3", "-c", script, stored, plain}).status == 0;
  }
  std::string AdminFile() {
    char path[kPresetPathBuffer] = {};
    // The path is asked of the store, so Start must have run before.
    EXPECT_TRUE(admin->GetDataFilePath(path, sizeof path));
    return path;
  }
  std::string PsdRecords(const std::string& systemPath) {
    ProgramResult r =
        RunProgram({"/usr/bin/python3", HALCYRA_SOURCE_DIR "/tests/tools/psd_records.py", root.Host(systemPath)}, "", {}, true);
    EXPECT_EQ(r.status, 0) << r.out;
    return r.out;
  }

  TempRoot root;
  // The collection gets the address of this object, and the round count given here ends up in the
  // stored values, from where Python reads it.
  HPbkdf2Encryptor encryptor{1000};
  std::unique_ptr<HPresetRootServer> presets;
  HAdminPresetServer* admin = nullptr;
  std::unique_ptr<HSessionManager> sessions;
  std::deque<std::string> logins;
  ScriptedLogin* login = nullptr;
};

TEST_F(Accounts, UserFileLinesFollowTheirRules) {
  // 32 characters, the length of an old digest, so the line looks like one from an existing file.
  const std::string h(32, 'A');
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::string> names;
  } cases[] = {
      {"one account", "Admin\t" + h + "\tAdministrator\tAdmin.conf\t\n", {"Admin"}},
      {"without the last TAB", "Admin\t" + h + "\tAdministrator\tAdmin.conf\n", {}},
      {"CR LF and an empty line", "a\tx\tOperator\ta.conf\t\r\n\r\n\nb\tx\tOperator\tb.conf\t\r\n", {"a", "b"}},
      {"last line without LF, text after the fourth TAB", "a\tx\tOperator\ta.conf\tmore\tstuff", {"a"}},
      {"same name twice, case apart", "t\t1\tOperator\tp\t\nt\t2\tOperator\tp\t\nT\t3\tOperator\tp\t\n", {"t", "t", "T"}},
  };
  // The table's order matters: the lookup after the loop reads the collection that the last case,
  // with its two equal names, leaves behind.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    root.WriteFile(kUserFile, c.bytes);
    // The file is written first and the old collection dropped, so that Store reads the new lines
    // instead of keeping the last ones.
    HUserCollection::Reset();
    std::vector<std::string> names;
    for (const HUser& u : Store().Users()) names.push_back(u.GetName());
    EXPECT_EQ(names, c.names);
  }
  // Lookups take the first of two equal names.
  EXPECT_EQ(HUserCollection::Instance().FindUser("t")->GetPassword(), "1");
}

TEST_F(Accounts, FirstStartWritesBothBuiltInAccountsSaltedAndOwnerOnly) {
  // There is no user file yet, and that is what makes the manager create both accounts.
  Start();
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0][0], "Admin");
  EXPECT_EQ(lines[0][2], "Administrator");
  EXPECT_EQ(lines[0][3], "Admin.conf");
  EXPECT_EQ(lines[1][0], "Emergency");
  EXPECT_EQ(lines[1][2], "Operator");
  // Salted: the two hashes of the same empty password differ, and Python
  // derives the same value from the stored salt and count.
  EXPECT_NE(lines[0][1], lines[1][1]);
  EXPECT_TRUE(PythonAgrees(lines[0][1], ""));
  EXPECT_TRUE(PythonAgrees(lines[1][1], ""));
  // Shows that the Python check can say no, without which the two matches above would prove
  // little.
  EXPECT_FALSE(PythonAgrees(lines[0][1], "x"));
  // The mask leaves the permission bits and drops the file type.
  EXPECT_EQ(root.Mode(kUserFile) & 0777, 0600u);
  EXPECT_TRUE(HUserCollection::Instance().FindUser("Emergency")->IsReserved());
  EXPECT_FALSE(sessions->IsLoginRequired());
  // With the option off, starting up must not ask anyone to log in.
  EXPECT_EQ(login->asked, 0);
}

TEST_F(Accounts, BuiltInPasswordsComeFromTheSettings) {
  // The setting has to be in place before Start, because the passwords are hashed into the file
  // when the accounts are created. It names the administrator alone, so "Emergency" keeps its
  // empty password.
  Settings(std::string(kAdminPasswordSetting) + "=s3cret!\n");
  Start();
  HUserCollection& users = HUserCollection::Instance();
  EXPECT_TRUE(users.CheckPassword("Admin", "s3cret!"));
  EXPECT_FALSE(users.CheckPassword("Admin", ""));
  EXPECT_TRUE(users.CheckPassword("Emergency", ""));
  EXPECT_EQ(root.ReadFile(kUserFile).find("s3cret"), std::string::npos);
}

TEST_F(Accounts, AnOldUnsaltedDigestLogsInOnceAndIsRewrittenSalted) {
  root.WriteFile(kUserFile, std::string("Admin\t") + kEmptyMd5 + "\tAdministrator\tAdmin.conf\t\n");
  // Readable by everyone at first, so the owner-only mode found later can have come from nothing
  // but the rewrite.
  root.SetMode(kUserFile, 0644);
  HUserCollection& users = Store();
  // A wrong password must leave the old digest as it is; the upgrade needs the plain text of a
  // good login.
  EXPECT_FALSE(users.CheckPassword("Admin", "wrong"));
  EXPECT_EQ(Lines()[0][1], kEmptyMd5);
  EXPECT_TRUE(users.CheckPassword("Admin", ""));
  const auto lines = Lines();
  // Still one line: the account was replaced and not added a second time.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0][1].rfind("PBKDF2-SHA256$", 0), 0u);
  EXPECT_TRUE(PythonAgrees(lines[0][1], ""));
  EXPECT_EQ(root.Mode(kUserFile) & 0777, 0600u);
  // The second login goes through the salted form and has to accept the same password.
  EXPECT_TRUE(users.CheckPassword("Admin", ""));
}

TEST_F(Accounts, ServiceAndUnknownRoleLinesStayInTheFileAsRead) {
  // Three kinds of line: a service role, a role that is not in the table, and an ordinary
  // operator.
  root.WriteFile(kUserFile,
                 "svc\tH1\tService\tsvc.conf\t\nodd\tH2\tWizard\todd.conf\t\nop\tH3\tOperator\top.conf\t\n");
  HUserCollection& users = Store();
  // An account of a service role added here stays in memory only.
  EXPECT_TRUE(users.AddUser(HUser("eng", "pw", "Engineer", "eng.conf", false)));
  EXPECT_TRUE(users.Exists("eng"));
  // This account is saved, which rewrites the file and puts the other lines at risk. "eng" must
  // stay out of it, and "new" goes behind the three lines read.
  EXPECT_TRUE(users.AddUser(HUser("new", "pw", "Operator", "new.conf", false)));
  std::vector<std::string> names;
  // Name and hash are joined so that one comparison shows both the order of the lines and their
  // untouched hashes.
  for (const auto& l : Lines()) names.push_back(l[0] + ":" + l[1]);
  EXPECT_EQ(names[0], "svc:H1");
  EXPECT_EQ(names[1], "odd:H2");
  EXPECT_EQ(names[2], "op:H3");
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[3].rfind("new:PBKDF2-SHA256$", 0), 0u);
  std::vector<HUser> ordinary;
  // With false as second argument the copy holds just "op" and "new"; the service accounts and the
  // one with the unknown role are left out.
  users.CopyUsers(ordinary, false);
  ASSERT_EQ(ordinary.size(), 2u);
  EXPECT_EQ(ordinary[0].GetName(), "op");
}

TEST_F(Accounts, NamesThatWouldBreakTheFileAreRefused) {
  HUserCollection& users = Store();
  // TAB, CR and LF are the characters that separate fields and lines, so a name with one of them
  // would read back as something else. The empty name is refused as well.
  for (const char* bad : {"a\tb", "a\rb", "a\nb", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(users.AddUser(HUser(bad, "pw", "Operator", "x.conf", false)));
  }
  EXPECT_TRUE(users.Users().empty());
}

TEST_F(Accounts, AFileThatCannotBeReadIsNeverReplaced) {
  root.WriteFile(kUserFile, "keep\tH\tOperator\tk.conf\t\n");
  root.SetMode(kUserFile, 0);
  // The folders open to the ordinary user: only the file itself is closed.
  chmod(root.Path().c_str(), 0755);
  for (const char* folder : {"C:\\", "C:\\T7", "C:\\T7\\USERDATA"}) root.SetMode(folder, 0755);
  {
    // Root ignores permission bits, so the closed file is closed just for an ordinary user. The
    // block ends before the mode is set back.
    UnprivilegedFiles asUser;
    HUserCollection& users = Store();
    EXPECT_TRUE(users.IsUnreadable());
    // Adding would save the collection, and an empty one written over the unread file would lose
    // its accounts.
    EXPECT_FALSE(users.AddUser(HUser("Admin", "", "Administrator", "Admin.conf", false)));
  }
  root.SetMode(kUserFile, 0600);
  EXPECT_EQ(root.ReadFile(kUserFile), "keep\tH\tOperator\tk.conf\t\n");
}

TEST_F(Accounts, SaveReportsAFolderItCannotWrite) {
  HUserCollection& users = Store();
  EXPECT_TRUE(users.AddUser(HUser("a", "pw", "Operator", "a.conf", false)));
  const std::string before = root.ReadFile(kUserFile);
  // The folder can still be listed and entered, but nothing in it can be created or replaced.
  root.SetMode("C:\\T7\\USERDATA", 0555);
  {
    UnprivilegedFiles asUser;
    EXPECT_FALSE(users.SetPassword("a", "other"));
  }
  root.SetMode("C:\\T7\\USERDATA", 0700);
  // The failed save must leave the old file whole, not cut short or half written.
  EXPECT_EQ(root.ReadFile(kUserFile), before);
  // The same call succeeds once the folder is open again, so it was the folder that stopped the
  // first one.
  EXPECT_TRUE(users.SetPassword("a", "other"));
  EXPECT_NE(root.ReadFile(kUserFile), before);
}

TEST_F(Accounts, WrongPasswordsInARowLockTheAccountForAGrowingWhile) {
  HUserCollection& users = Store();
  int64_t now = 1000;
  // The clock reads the local variable, so the test lets time pass by adding to it instead of
  // waiting.
  users.SetClock([&] { return now; });
  users.AddUser(HUser("a", "right1", "Operator", "a.conf", false));
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(users.CheckPassword("a", "wrong"));
  EXPECT_EQ(users.LockedFor("a"), 0);
  // The third wrong password in a row sets the first lock, of 1. Two had no effect.
  EXPECT_FALSE(users.CheckPassword("a", "wrong"));
  EXPECT_EQ(users.LockedFor("a"), 1);
  // Even the right password is refused while locked.
  EXPECT_FALSE(users.CheckPassword("a", "right1"));
  now += 1;
  // When the lock has run out the count goes on, so one more wrong password locks again at once,
  // this time for 2.
  EXPECT_FALSE(users.CheckPassword("a", "wrong"));
  EXPECT_EQ(users.LockedFor("a"), 2);
  now += 2;
  EXPECT_TRUE(users.CheckPassword("a", "right1"));
  EXPECT_EQ(users.LockedFor("a"), 0);
  // The good login has cleared the count, so a single wrong password is again without effect.
  EXPECT_FALSE(users.CheckPassword("a", "wrong"));
  EXPECT_EQ(users.LockedFor("a"), 0);
}

TEST_F(Accounts, ProfilePathsTakeThePrefixWithOneBackslash) {
  EXPECT_EQ(MakeProfilePath("Admin"), "Admin.conf");
  // The backslash is added when the prefix lacks one and not doubled when it has one. Without a
  // prefix the name stands alone.
  for (const char* prefix : {"C:\\profiles", "C:\\profiles\\"}) {
    Settings(std::string("USER_PROFILE_PREFIX=") + prefix + "\n");
    EXPECT_EQ(MakeProfilePath("Admin"), "C:\\profiles\\Admin.conf");
  }
}

TEST_F(Accounts, RightsFollowTheRoleTableTheSessionAndTheOption) {
  Start();
  // No session, login off: only rights 0 and 2.
  for (int32_t right : {0, 1, 2, 3, 5, 13})
    EXPECT_EQ(sessions->HasRight(right), right == 0 || right == 2) << right;
  HUserCollection::Instance().AddUser(HUser("op", "pw1234", "Operator", "op.conf", false));
  BoxTexts boxes(presets.get());
  // Turning the option on with an operator is refused and the session ends.
  logins = {"op"};
  // The result tells whether the option was changed: 0 here for a refusal, 1 when the
  // administrator does the same.
  EXPECT_EQ(sessions->SetLoginEnabled(true), 0);
  EXPECT_FALSE(sessions->IsSessionActive());
  EXPECT_FALSE(sessions->IsLoginRequired());
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "Permission denied! Please login as an Administrator.");
  // With the administrator it is accepted; the session holds the
  // administrator's rights.
  logins = {"Admin"};
  EXPECT_EQ(sessions->SetLoginEnabled(true), 1);
  EXPECT_TRUE(sessions->IsLoginRequired());
  for (int32_t right : {0, 1, 2, 3, 4, 5}) EXPECT_TRUE(sessions->HasRight(right)) << right;
  for (int32_t right : {6, 13, 26}) EXPECT_FALSE(sessions->HasRight(right)) << right;
  // Asking for the state it is in.
  EXPECT_EQ(sessions->SetLoginEnabled(true), 0);
  // Asking for the state already set also gives 0, though the option stays on, so 0 alone does not
  // mean that it is off.
  EXPECT_EQ(boxes.texts.back(), "Preset Data Changed. This option will take effect after restart.");
  EXPECT_TRUE(sessions->IsLoginRequired());
  // No name is left in the queue, so switching off works with the session that is open, and ends
  // it.
  EXPECT_EQ(sessions->SetLoginEnabled(false), 1);
  EXPECT_FALSE(sessions->IsSessionActive());
  // With the option on and no session, nothing guarded opens.
  logins = {"Admin"};
  EXPECT_EQ(sessions->SetLoginEnabled(true), 1);
  sessions->ShowSessionDialog();
}

TEST_F(Accounts, ClearingTheAdminPasswordNeedsAnAdministratorSession) {
  // The administrator needs a password that is not empty, otherwise clearing it could not be seen.
  Settings(std::string(kAdminPasswordSetting) + "=admin-pw\n");
  Start();
  BoxTexts boxes(presets.get());
  sessions->ClearAdminPassword();
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Permission denied!"});
  EXPECT_TRUE(HUserCollection::Instance().CheckPassword("Admin", "admin-pw"));
  logins = {"Admin"};
  // Switching the login option on is also what opens the administrator session that the clearing
  // needs.
  ASSERT_EQ(sessions->SetLoginEnabled(true), 1);
  boxes.texts.clear();
  boxes.answer = 0x4002;  // Cancel
  sessions->ClearAdminPassword();
  EXPECT_TRUE(HUserCollection::Instance().CheckPassword("Admin", "admin-pw"));
  // The other answer confirms the question, and clearing then leaves the empty password, not a
  // locked account.
  boxes.answer = 0x4001;
  sessions->ClearAdminPassword();
  EXPECT_TRUE(HUserCollection::Instance().CheckPassword("Admin", ""));
  EXPECT_EQ(boxes.texts.back(), "Password cleared");
}

TEST_F(Accounts, AdminPsdKeepsTheOptionBigEndianBesideItsFlags) {
  Start();
  HObject sender;
  EXPECT_EQ(sender.SendMail(ADMIN_PRESET_ID, MAIL_ADMIN_LOGIN_OPTION, ADMIN_GET, 0), 0);
  // 1 while the store runs from its defaults; after the restart below it reads its own file and
  // reports 0.
  EXPECT_EQ(admin->GetFactoryState(), 1);
  EXPECT_EQ(sender.SendMail(ADMIN_PRESET_ID, MAIL_ADMIN_LOGIN_OPTION, ADMIN_SET, 1), 1);
  const std::string records = PsdRecords(AdminFile());
  EXPECT_NE(records.find("/00804005 00000000\n"), std::string::npos) << records;
  EXPECT_NE(records.find("/01014001 00000001\n"), std::string::npos) << records;
  // The bytes spell "Admin" with its terminator. No one has logged in yet, so this name is the
  // default.
  EXPECT_NE(records.find("/01014002 41646d696e00"), std::string::npos) << records;
  // The next start reads the option on, and the login runs once.
  sessions.reset();
  presets.reset();
  HUserCollection::Reset();
  Start();
  EXPECT_TRUE(sessions->IsLoginRequired());
  EXPECT_EQ(admin->GetFactoryState(), 0);
  // Start itself asks for no login, so the name can be queued after it. The count is that of the
  // new login object and begins at zero.
  logins = {"Admin"};
  sessions->StartupLogin();
  EXPECT_TRUE(sessions->IsSessionActive());
  EXPECT_EQ(login->asked, 1);
  // A flipped byte makes the store start from its defaults.
  const std::string file = AdminFile();
  std::string bytes = root.ReadFile(file);
  // Makes sure that the position ten bytes before the end exists before it is changed.
  ASSERT_GT(bytes.size(), 100u);
  bytes[bytes.size() - 10] ^= 0x40;
  root.WriteFile(file, bytes);
  sessions.reset();
  presets.reset();
  HUserCollection::Reset();
  Start();
  EXPECT_FALSE(sessions->IsLoginRequired());
  // The name comes from the defaults again, just as the option is back to off.
  EXPECT_STREQ(admin->GetLastLoginName(), "Admin");
}

}  // namespace
