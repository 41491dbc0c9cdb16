// The operation log's lines: runs of ordinary keys and of pointer moves are
// one line each, key lights only when they change, dialogs under a warning
// box are not logged twice, on/off keys give their new state; an automatic
// upload is due after more than 28 days (months counted as 30). The logs
// go to a pyftpdlib server (log_ftp_server.py) over explicit TLS whose
// certificate openssl makes for the test: plain FTP and a server the
// configured authority did not sign are refused.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HInputQueues.h"
#include "src/kernel/HInterrupt.h"
#include "support/BoxRecorder.h"
#include "support/HostFile.h"
#include "support/RightsStandIn.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "support/TiedChild.h"
#include "zivudid/application/maintenance/HOperationLogger.h"
#include "zivudid/component/Maintenance/HLogSysStat.h"
#include "zivudid/framework/arch/HBoxMails.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {

// The tests drive the logger from outside: a fixture sends it mails addressed to object 42 and
// then reads back the files it leaves under a temporary root. The first fixture sets the log root
// and the date before it switches logging on, so the day's file has a known name, and Entries()
// cuts that file into lines that can be compared. The second builds on it with a certificate, a
// server process, a folder of invented adapters and a configuration, and compares what the server
// received with the local files. The date, the configuration and the adapter folder are shared by
// the whole process, so the destructors put them back.
constexpr const char* kFolder = "D:\\T7\\USERDATA\\Log\\Operation\\";

class OperationLogger : public ::testing::Test {
 protected:
  OperationLogger() {
    SetLogRoot("D:\\T7\\USERDATA\\Log\\");
    // Kept before the next line overwrites the shared date, which later tests in the process would
    // otherwise inherit.
    saved = CurrentDateTime();
    // 9 * 3600000 ms is 09:00. The date gives the log its name, 2026-03-29.txt, which Entries()
    // and the upload tests spell out.
    CurrentDateTime() = HDateTime(HDate::HDateYMD(2026, 3, 29), HTime(9 * 3600000));
    Tell(22581, 0, 0);
    Tell(HOperationLogger::MAIL_LOGGING_SWITCH, 0, 1);
  }
  ~OperationLogger() override { CurrentDateTime() = saved; }
  // The handler's answer comes back as the result, which is how the tests read whether an upload
  // is due. The helpers below pass addresses of locals as data, so the logger has to be done with
  // them when SendMail returns.
  intptr_t Tell(int32_t mail, uint16_t param, intptr_t data) { return sender.SendMail(42, mail, param, data); }
  void Panel(int32_t code, intptr_t value = 0) {
    HStandardUi input{code, UI_CLICK, value};
    Tell(UI_MAIL_LOG_INPUT, 1, reinterpret_cast<intptr_t>(&input));
  }
  // The lamp travels as two int32_t in a row, key then state, so the order in the array matters.
  void Light(int32_t key, int32_t state) {
    const int32_t record[2] = {key, state};
    Tell(UI_MAIL_LOG_INPUT, 8, reinterpret_cast<intptr_t>(record));
  }
  void Text(uint16_t kind, const char* text) { Tell(UI_MAIL_LOG_INPUT, kind, reinterpret_cast<intptr_t>(text)); }
  // The entries after the head, without their date and time.
  std::vector<std::string> Entries() {
    // Reads the file of the fixture's starting date, whatever the date is by now.
    const std::string text = root.ReadFile(std::string(kFolder) + "2026-03-29.txt");
    std::vector<std::string> entries;
    // The head ends with a rule of 53 equal signs and a line break, 55 characters in all, which is
    // the step to the first entry. The last such rule counts, and without one the single entry "no
    // head" makes the comparison fail with its reason.
    size_t at = text.rfind(std::string(53, '=') + "\r\n");
    if (at == std::string::npos) return {"no head"};
    for (at += 55; at < text.size();) {
      const size_t end = text.find("\r\n", at);
      const std::string line = text.substr(at, end - at);
      // Cuts after the second tab, the end of the date and time columns; the tabs behind it belong
      // to the entry and stay.
      entries.push_back(line.substr(line.find('\t', line.find('\t') + 1) + 1));
      at = end + 2;
    }
    return entries;
  }
  // Declared before the logger, so the folders exist before it is built and outlast it.
  TempRoot root;
  HDateTime saved;
  HObject sender;
  HOperationLogger logger{nullptr};
};

// Seventeen inputs give five lines: ten letters one, Enter its own, "z" a new run because Enter
// ended the first, three moves one, two TGC inputs one. The letters run from "a" to "j", so a
// changing value does not break a run.
TEST_F(OperationLogger, RunsOfKeysAndMovesAreOneLineAndSpecialKeysTheirOwn) {
  for (int i = 0; i < 10; ++i) Panel(0x8003, 'a' + i);
  Panel(0x8003, 13);
  Panel(0x8003, 'z');
  for (int i = 0; i < 3; ++i) Panel(0x8007, i);
  Panel(53507);
  Panel(53507);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"3   \tPanel Normal Keys Pressed\t", "2   \tPanel Special Key Pressed\tEnter",
                                                 "3   \tPanel Normal Keys Pressed\t", "6   \tPanel Mouse Moved        \t",
                                                 "7   \tPanel TGC Adjusted       \t"}));
}

TEST_F(OperationLogger, KeyLightsDialogsAndOnOffKeys) {
  Light(23, 1);
  // The same state again adds no line; the change to 0 below does, and is logged as Orange.
  Light(23, 1);
  Light(23, 0);
  Light(200, 1);  // not a lit key
  MUFBoxInfo warning("Warning", "Disk full", nullptr, nullptr);
  Tell(UI_MAIL_LOG_INPUT, 26, reinterpret_cast<intptr_t>(&warning));
  // Sent while the warning box is up, so it leaves no line. The same text after mail 27 has closed
  // the box is logged, hence one "Patient Info" in the result.
  Text(22, "Patient Info");
  Tell(UI_MAIL_LOG_INPUT, 27, reinterpret_cast<intptr_t>(&warning));
  Text(22, "Patient Info");
  HFuncItem onOff;
  onOff.Set(53256, 11, 0, 1, 1, 0, 0, 0, "Freeze", FUNC_FLAG_MARK, "", 0);
  // The catalogue is shared, so the item is taken out again after the key press that needs it.
  GetFuncItemCatalog().AddItem(onOff);
  Panel(53256);
  GetFuncItemCatalog().RemoveItem(53256);
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{"8   \tPanel key Light Set      \t\"Freeze\" Green",
                                      "8   \tPanel key Light Set      \t\"Freeze\" Orange",
                                      "26  \tGUI Warning Dialog Showup\tDisk full",
                                      "27  \tGUI Warning Dialog Goaway\tDisk full",
                                      "22  \tGUI Dialog Showup        \tPatient Info",
                                      "9   \tPanel Func Key Pressed   \tFreeze[OFF => ON]"}));
}

// With Meta.dat at 1 March, the 29th is 28 days on and not due, the 30th is 29 days on and due.
// From 20 February to 19 March the count is 30 + 19 - 20 = 29, so due, though the calendar has 27
// days. A missing or unreadable date counts as due.
TEST_F(OperationLogger, AnAutomaticUploadIsDueAfterMoreThan28Days) {
  Tell(HOperationLogger::MAIL_AUTO_UPLOAD_SWITCH, 0, 1);
  const struct {
    const char* meta;  // null: no file
    int32_t day;       // of March 2026
    intptr_t due;
  } cases[] = {
      {"2026 Year\r\n3 Month\r\n1 Day\r\n", 29, 0}, {"2026 Year\r\n3 Month\r\n1 Day\r\n", 30, 1},
      {"2026 Year\r\n2 Month\r\n20 Day\r\n", 19, 1}, {nullptr, 5, 1},
      {"garbage", 5, 1},
  };
  for (const auto& c : cases) {
    const std::string meta = std::string(kFolder) + "Meta.dat";
    // Clears the file of the case before, or the case without a file would read its date.
    std::filesystem::remove(root.Host(meta));
    if (c.meta) root.WriteFile(meta, c.meta);
    CurrentDateTime() = HDateTime(HDate::HDateYMD(2026, 3, c.day), HTime(0));
    EXPECT_EQ(Tell(22575, 0, 0), c.due) << (c.meta ? c.meta : "none") << " on " << c.day;
  }
  Tell(HOperationLogger::MAIL_AUTO_UPLOAD_SWITCH, 0, 0);
  // The last case left an unreadable date, which was due a moment ago; the switch alone turns the
  // answer to 0.
  EXPECT_EQ(Tell(22575, 0, 0), 0) << "automatic upload off";
}

// ------------------------------------------------------------- upload

const std::string kFtpServer = std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/maintenance/log_ftp_server.py";
// The wired adapter's address below, 02:00:5e:10:00:01, in capitals and with hyphens: the logger
// names the scanner's folder on the server by it.
constexpr const char* kScanner = "02-00-5E-10-00-01";

// A missing file gives a text of its own, so a comparison shows what is wrong instead of failing
// on the read.
std::string FileText(const std::filesystem::path& path) {
  return std::filesystem::exists(path) ? ReadHostFile(path.string()) : std::string("(missing)");
}

// Every file below a folder, by its relative path, with its bytes.
std::vector<std::pair<std::string, std::string>> Tree(const std::filesystem::path& folder) {
  // Directory iteration has no fixed order, so the list is sorted and two trees can be compared
  // with ==. Folders themselves are not listed: an empty folder on the server still counts as
  // nothing received.
  std::vector<std::pair<std::string, std::string>> files;
  if (!std::filesystem::exists(folder)) return files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
    if (e.is_regular_file()) files.emplace_back(std::filesystem::relative(e.path(), folder).string(), FileText(e.path()));
  std::sort(files.begin(), files.end());
  return files;
}

class LogUpload : public OperationLogger {
 protected:
  LogUpload() {
    // openssl does not create folders for its output, so this file brings C:\T7 into being first.
    root.WriteFile("C:\\T7\\keep", "");
    auto openssl = [](const std::string& key, const std::string& cert) {
      // The certificate is self-signed, so the same file serves as the server's certificate and as
      // the authority that vouches for it. The client connects by address, so the address has to
      // stand in subjectAltName to be verified. With -nodes the key has no passphrase, and the
      // server can load it unattended.
      return RunProgram({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                         "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                         "subjectAltName=IP:127.0.0.1"},
                        "", {}, true)
          .status;
    };
    EXPECT_EQ(openssl(Host("server.key"), root.Host("C:\\T7\\logca.pem")), 0);
    // A valid certificate of the same form that the server does not use; naming it as the
    // authority must make verification fail.
    EXPECT_EQ(openssl(Host("other.key"), root.Host("C:\\T7\\otherca.pem")), 0);
    std::filesystem::create_directories(Host("ftp"));
    server = SpawnTied({"/usr/bin/python3", kFtpServer, Host("ftp"), root.Host("C:\\T7\\logca.pem"), Host("server.key"),
                        "service", "s3cret", Host("ports")},
                       true);
    // The server picks its ports and writes them to a file, so the fixture waits up to 30 seconds
    // for that file. If it does not come, the read below fails, both ports stay 0 and the check
    // reports it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(Host("ports")) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream(Host("ports")) >> tlsPort >> plainPort;
    EXPECT_GT(plainPort, 0) << "the log server did not start";
    // One wired adapter and one wireless, as the network class folder lists them.
    for (const auto& [name, index, address] : {std::tuple{"wlan0", "2", "02:00:5e:10:00:09"},
                                               std::tuple{"eth7", "3", "02:00:5e:10:00:01"}}) {
      const std::filesystem::path folder = Host(std::string("net/") + name);
      std::filesystem::create_directories(folder);
      std::ofstream(folder / "type") << "1\n";
      std::ofstream(folder / "ifindex") << index << "\n";
      std::ofstream(folder / "address") << address << "\n";
      if (std::string(name) == "wlan0") std::filesystem::create_directories(folder / "wireless");
    }
    HOperationLogger::SetAdapterFolder(Host("net"));
    root.WriteFile("C:\\T7\\ftp.pwd", "s3cret\n");
    root.SetMode("C:\\T7\\ftp.pwd", 0600);
    Configure(tlsPort, "C:\\T7\\logca.pem");
  }
  ~LogUpload() override {
    HOperationLogger::SetAdapterFolder("/sys/class/net");
    HEnvironmentConfig::Instance().Reset();
    // A failed start can leave -1 here, and kill(-1) would signal every process the user may
    // signal. Waiting after the signal reaps the child, so no zombie stays behind.
    if (server > 0) {
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
    }
  }
  std::string Host(const std::string& name) const { return root.Path() + "/" + name; }
  // Writes the settings anew and loads them, so a test can change the port or the authority
  // midway; address, user and password file stay the same.
  void Configure(int port, const char* authority) {
    root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini",
                   "[CONFIG]\nLOG_FTP_ADDR=127.0.0.1:" + std::to_string(port) +
                       "\nLOG_FTP_USER_NAME=service\nLOG_FTP_PWD_FILE=C:\\T7\\ftp.pwd\nLOG_FTP_CA=" + authority + "\n");
    HEnvironmentConfig::Instance().Reset();
    HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
    HEnvironmentConfig::Instance().Load();
  }
  std::filesystem::path Received(const std::string& below) const { return Host("ftp/") + kScanner + "/" + below; }

  pid_t server = -1;
  int tlsPort = 0, plainPort = 0;
  BoxRecorder boxes;
  // A service session: the user in holds the logs' right.
  RightsStub rights{nullptr, {HOperationLogger::kLogRight}};
};

TEST_F(LogUpload, OperationLogsReachTheScannersFolderOverVerifiedTlsOnly) {
  // Gives the day's log an entry, so there is a file to send.
  Panel(0x8003, 13);
  const std::string today = std::string(kFolder) + "2026-03-29.txt";
  const std::string meta = std::string(kFolder) + "Meta.dat";
  // Refused before anything is sent: a plain server, a certificate the
  // configured authority did not sign, no wired adapter, a password file
  // others may read.
  const struct {
    const char* what;
    int port;  // 0: the TLS server
    const char* authority;
    const char* adapters;
    unsigned passwordMode;
  } refused[] = {
      {"plain FTP", plainPort, "C:\\T7\\logca.pem", "net", 0600},
      {"another authority", 0, "C:\\T7\\otherca.pem", "net", 0600},
      {"no wired adapter", 0, "C:\\T7\\logca.pem", "none", 0600},
      {"password readable by others", 0, "C:\\T7\\logca.pem", "net", 0644},
  };
  for (const auto& c : refused) {
    Configure(c.port ? c.port : tlsPort, c.authority);
    HOperationLogger::SetAdapterFolder(Host(c.adapters));
    root.SetMode("C:\\T7\\ftp.pwd", c.passwordMode);
    boxes.texts.clear();
    Tell(22573, 1, 0);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Could not connect to server"}) << c.what;
    EXPECT_TRUE(Tree(Host("ftp")).empty()) << c.what;
    // A refused upload must not write the date, or the next automatic one would be put off as if
    // the logs had gone out.
    EXPECT_FALSE(std::filesystem::exists(root.Host(meta))) << c.what;
  }
  Configure(tlsPort, "C:\\T7\\logca.pem");
  HOperationLogger::SetAdapterFolder(Host("net"));
  // The last refused case left the mode at 0644, so all three settings are put back before the
  // upload that must succeed.
  root.SetMode("C:\\T7\\ftp.pwd", 0600);
  boxes.texts.clear();
  Tell(22573, 1, 0);
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Upload successful"});
  EXPECT_EQ(FileText(Received("Operation/2026-03-29.txt")), root.ReadFile(today));
  EXPECT_EQ(root.ReadFile(meta), "2026 Year\r\n3 Month\r\n29 Day\r\n");

  // The same day: an automatic request sends nothing, the menu's sends the
  // day's file again.
  Tell(HOperationLogger::MAIL_AUTO_UPLOAD_SWITCH, 0, 1);
  // Empties the scanner's folder, so a file found there afterwards can only come from a new
  // upload.
  std::filesystem::remove_all(Host("ftp/") + kScanner);
  Tell(22573, 0, 0);
  EXPECT_FALSE(logger.IsUploadBusy());
  Tell(22573, 1, 0);
  EXPECT_EQ(FileText(Received("Operation/2026-03-29.txt")), root.ReadFile(today));

  // The next day the automatic upload runs on its own thread, silently.
  std::filesystem::remove_all(Host("ftp/") + kScanner);
  // One day after the last upload is enough here: mail 22573 itself holds back just a repeat on
  // the same day, while the 28-day rule is the answer to mail 22575.
  CurrentDateTime() = HDateTime(HDate::HDateYMD(2026, 3, 30), HTime(0));
  boxes.texts.clear();
  Tell(22573, 0, 0);
  ASSERT_TRUE(logger.IsUploadBusy());
  // The upload's thread writes the server's files and Meta.dat, so it has to end before either is
  // read.
  logger.JoinUpload();
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_EQ(FileText(Received("Operation/2026-03-29.txt")), root.ReadFile(today));
  EXPECT_EQ(root.ReadFile(meta), "2026 Year\r\n3 Month\r\n30 Day\r\n");
}

// A user's request needs the logs' right, however it came (a key can be
// given the menu row's function): refused and said, nothing sent. The
// machine's own upload when one is due asks nobody.
TEST_F(LogUpload, AUserWithoutTheLogsRightIsRefusedBothUploads) {
  Panel(0x8003, 13);
  rights.held = {0, 1, 2, 3, 4, 5};  // an administrator's
  // The enumerator is made an int32_t so that both pairs have one type, which the list in the loop
  // needs.
  for (const auto& [mail, param] : {std::pair{22573, 1}, std::pair{int32_t{HOperationLogger::MAIL_UPLOAD_REGULAR}, 0}}) {
    boxes.texts.clear();
    Tell(mail, static_cast<uint16_t>(param), 0);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Permission denied!"}) << mail;
    EXPECT_TRUE(Tree(Host("ftp")).empty()) << mail;
  }
  boxes.texts.clear();
  Tell(HOperationLogger::MAIL_AUTO_UPLOAD_SWITCH, 0, 1);
  // No upload has succeeded yet, so there is no Meta.dat and the automatic request starts, with
  // the same rights that were refused above.
  Tell(22573, 0, 0);
  ASSERT_TRUE(logger.IsUploadBusy());
  logger.JoinUpload();
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_TRUE(std::filesystem::exists(Received("Operation/2026-03-29.txt")));
}

TEST_F(LogUpload, RegularLogsAreTheLogTreeWithoutTheOperationLogs) {
  Panel(0x8003, 13);
  root.WriteFile("D:\\T7\\USERDATA\\Log\\SystemStat\\SystemLog.txt", "2026-03-29 09:00:00 System startup\r\n");
  // At 70000 bytes it is larger than 64 KiB, so a transfer cut off at that size would show in the
  // comparison.
  root.WriteFile("D:\\T7\\USERDATA\\Log\\Dicom\\2026\\net.txt", std::string(70000, 'd'));
  root.WriteFile("D:\\T7\\USERDATA\\Log\\boot.log", "b");
  Tell(HOperationLogger::MAIL_UPLOAD_REGULAR, 0, 0);
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Upload successful"});
  auto local = Tree(root.Host("D:\\T7\\USERDATA\\Log"));
  // rfind from position 0 matches only at the start of the path, so a folder of that name deeper
  // down would stay in the list.
  std::erase_if(local, [](const auto& f) { return f.first.rfind("Operation/", 0) == 0; });
  // The three files written above. The count also keeps the next comparison from passing on two
  // empty trees.
  ASSERT_EQ(local.size(), 3u);
  EXPECT_EQ(Tree(Received("Log")), local);
  EXPECT_FALSE(std::filesystem::exists(Received("Operation")));
}

// Without a port, 21 is taken. Brackets stay part of the host and set its colons apart from the
// port's, while a bare "::1" is all host. An empty address, an empty port, one above 65535 and one
// with trailing letters are refused.
TEST(LogServerAddress, HostAndPort) {
  const struct {
    const char* text;
    bool ok;
    const char* host;
    int32_t port;
  } cases[] = {{"logs.example", true, "logs.example", 21}, {"10.0.0.5:2121", true, "10.0.0.5", 2121},
               {"[::1]:990", true, "[::1]", 990},          {"::1", true, "::1", 21},
               {"", false, "", 0},                          {"host:", false, "", 0},
               {"host:70000", false, "", 0},                {"host:21x", false, "", 0}};
  for (const auto& c : cases) {
    HLogServerSettings s;
    ASSERT_EQ(s.SetAddress(c.text), c.ok) << c.text;
    // Host and port mean nothing after a refusal, so those rows are not compared.
    if (!c.ok) continue;
    EXPECT_EQ(s.host, c.host) << c.text;
    EXPECT_EQ(s.port, c.port) << c.text;
  }
}

}  // namespace
