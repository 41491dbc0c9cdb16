// The remote update against a Python HTTPS server (update_server.py) whose
// certificate, made by openssl, is the configured authority: a two-policy
// strategy is fetched with its tags and packets in the first run through
// the download dialog, policy 1 installed, and policy 2 installed at the
// next start without a request. Every fetched file is signed with
// `openssl pkeyutl -sign -rawin` and listed with its MD5 in the strategy.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "UpdateMaterial.h"
#include "WidgetHarness.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HMd5.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "support/TiedChild.h"
#include "zivudid/application/maintenance/HBatchUpdate.h"
#include "zivudid/application/maintenance/HDownloadDlg.h"
#include "zivudid/application/maintenance/HRemoteBatchUpdate.h"
#include "zivudid/application/maintenance/HUpdateDialogs.h"
#include "zivudid/component/UpdateFrame/HUpdateFileChecker.h"
#include "zivudid/component/UpdateFrame/HUpdateStrategy.h"
#include "zivudid/component/UpdateFrame/HUpdateTables.h"
#include "zivudid/component/UpdateFrame/HUpdaters.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HFile.h"

namespace {

using namespace batchmaterial;

// The path is built from the source directory the build passes in, so the script is found whatever
// folder the test runs from.
const std::string kServerScript =
    std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/maintenance/update_server.py";

// Appends the value as four bytes, lowest first, whatever the host's own byte order. For example,
// 300 (0x12C) becomes 2C 01 00 00.
void PutLE(std::string& out, uint32_t v) {
  for (int s = 0; s <= 24; s += 8) out += static_cast<char>((v >> s) & 0xFF);
}

// An update packet: name length, name, data length, data, little-endian.
std::string Packet(const std::vector<std::pair<std::string, std::string>>& files, bool endMark = true) {
  std::string out;
  for (const auto& [name, data] : files) {
    PutLE(out, static_cast<uint32_t>(name.size()));
    out += name;
    PutLE(out, static_cast<uint32_t>(data.size()));
    out += data;
  }
  // A name length of zero is the end mark. Without it the packet simply stops after the last
  // entry, which the unpacking test uses to check that form as well.
  if (endMark) PutLE(out, 0);
  return out;
}

// A tag file: group 1 holding the condition groups, each a list of
// component id -> NUL-ended accepted texts.
std::string TagFile(const std::vector<std::vector<std::pair<int32_t, std::string>>>& groups, bool withTop = true) {
  HDataSet set(TAG_KIND_INT);
  // The reader looks for group 1, so id 2 gives a well-formed file whose conditions cannot be
  // found. CheckUpdateTagFile then answers 68.
  HIntIDTag topTag(withTop ? 1 : 2);
  auto* top = new HGroupElement(TAG_KIND_INT, &topTag);
  for (size_t k = 0; k < groups.size(); ++k) {
    // The condition groups get consecutive ids from 0xF0000000 on, so the second one is
    // 0xF0000001. The cast is needed because the tag takes a signed id, and these values turn
    // negative.
    HIntIDTag tag(static_cast<int32_t>(0xF0000000u + k));
    auto* g = new HGroupElement(TAG_KIND_INT, &tag);
    // The texts are passed with their full length, because one value can hold several of them: the
    // four bytes B, NUL, A, NUL accept either "B" or "A".
    for (const auto& [component, texts] : groups[k])
      AddIntTagValue(texts.data(), static_cast<int32_t>(texts.size()), component, g);
    top->AddChild(g);
  }
  set.AddChild(top);
  // Every call writes the same scratch file anew and hands back its bytes, so calls do not disturb
  // one another. The tests write a keep file to C:\scratch first, which makes the folder exist.
  const std::string path = "C:\\scratch\\tag.bin";
  HFile f;
  EXPECT_TRUE(f.Open(path.c_str(), HFile::MODE_CREATE_TRUNCATE));
  EXPECT_TRUE(set.Write(f));
  // The writer is closed before the file is opened again, so the size and bytes read below are
  // those of the finished file.
  f.Close();
  HFile in;
  EXPECT_TRUE(in.Open(path.c_str(), HFile::MODE_READ));
  std::string bytes(static_cast<size_t>(in.GetSize()), '\0');
  in.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
  return bytes;
}

// Runs openssl with the given arguments and returns its exit status; callers expect 0. The
// arguments are taken by value because the program name is put in front of them.
int Openssl(std::vector<std::string> args) {
  args.insert(args.begin(), "openssl");
  return RunProgram(args, "", {}, true).status;
}

// ------------------------------------------------------- small pieces

class RemotePieces : public ::testing::Test {
 protected:
  // The condition table is a singleton, so device values set by one test would otherwise still be
  // there for the next.
  ~RemotePieces() override { HUpdateConditionTable::Instance().Clear(); }
  TempRoot root;
};

TEST_F(RemotePieces, NamesStepsAndErrorPages) {
  // Dots and dashes become underscores in the whole path, the folder included: "up.d" turns into
  // "up_d". The extension has to be added afterwards, or its dot would be replaced too.
  std::string local = "C:\\up.d\\2.0-a--2.1";
  MakeLocalUpdateName(local);
  EXPECT_EQ(local + ".tag", "C:\\up_d\\2_0_a__2_1.tag");
  // Letters and digits stay as they are, while the space, "&", "=", "/" and the byte 0xC4 become a
  // percent sign with two upper-case hex digits.
  EXPECT_EQ(EscapeQueryValue("T7 &x=1/\xC4"), "T7%20%26x%3D1%2F%C4");
  // A step stands for 102400 bytes, and a started one counts: 204801 gives 3. Sizes of zero steps
  // or less still give 1. The limit has an edge: 17 and 18 full steps (1740800 and 1843200) give
  // 16, yet 1638401, one byte past 16 full steps, gives 17.
  const struct {
    int64_t size;
    int32_t steps;
  } steps[] = {{1024, 1}, {-5, 1}, {102400, 1}, {204800, 2}, {204801, 3}, {1843200, 16}, {1638401, 17}, {1740800, 16}};
  for (const auto& s : steps) EXPECT_EQ(DownloadStepCount(s.size), s.steps) << s.size;
  // The last page is given its length of 13 so that the NUL inside it is kept. Its "Status 404"
  // stands behind that NUL and does not count as an error.
  const struct {
    std::string text;
    bool error;
  } pages[] = {{"<b>HTTP Status 404</b>", true}, {"##Erro jsp##", true}, {"Wrong version.", true},
               {"plain data", false}, {std::string("ok\0Status 404", 13), false}};
  for (const auto& p : pages) EXPECT_EQ(IsServerErrorPage(p.text.data(), p.text.size()), p.error) << p.text;
}

TEST_F(RemotePieces, APacketUnpacksOnlyNamesInsideItsFolder) {
  root.WriteFile("C:\\w\\keep", "");
  const std::string big = Pattern(3000, 3);
  // Four of the six names would lead out of the target folder: by "..", by a drive, by a leading
  // backslash or by a colon. The two others must still arrive, one of them in a subfolder.
  root.WriteFile("C:\\w\\p.pac", Packet({{"update.txt", "MON,a.MON"},
                                         {"..\\escaped", "x"},
                                         {"C:\\abs", "x"},
                                         {"\\rooted", "x"},
                                         {"a:b", "x"},
                                         {"sub\\a.MON", big}},
                                        false));  // the file's end ends the packet too
  // Entries with refused names are passed over and do not fail the call, so the good entry after
  // them is unpacked as well.
  EXPECT_TRUE(UnpackUpdatePacket("C:\\w\\p.pac", "C:\\w\\out"));
  EXPECT_EQ(root.ReadFile("C:\\w\\out\\update.txt"), "MON,a.MON");
  EXPECT_EQ(root.ReadFile("C:\\w\\out\\sub\\a.MON"), big);
  // Counting the files under the whole temporary root, and not just in the out folder, also
  // catches an entry that was written beside or above it.
  size_t files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root.Path()))
    files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 4u) << "keep, the packet and the two inside";
  // A data length beyond the packet's end stops the unpacking there.
  std::string cut = Packet({{"one", "1"}});
  // Takes off the four-byte end mark, so that a further entry can follow the first one.
  cut.resize(cut.size() - 4);
  PutLE(cut, 4);
  cut += "two";
  PutLE(cut, 1u << 30);
  cut += "short";
  root.WriteFile("C:\\w\\cut.pac", cut);
  EXPECT_FALSE(UnpackUpdatePacket("C:\\w\\cut.pac", "C:\\w\\cut"));
  // Entries unpacked before the faulty one stay on disk although the call returns false, so a
  // caller cannot take a failure to mean an empty folder.
  EXPECT_EQ(root.ReadFile("C:\\w\\cut\\one"), "1");
  EXPECT_FALSE(std::filesystem::exists(root.Host("C:\\w\\cut") + "/two"));
}

TEST_F(RemotePieces, ATagFilePassesWhenEveryConditionGroupHolds) {
  root.WriteFile("C:\\scratch\\keep", "");
  HUpdateConditionTable& device = HUpdateConditionTable::Instance();
  // These are the values the cases below are compared with. A component passes when its value is
  // among the accepted texts.
  device.SetValue(100, "A");
  device.SetValue(0xF01E, "A");
  device.SetValue(0xF020, "V2");
  using Group = std::vector<std::pair<int32_t, std::string>>;
  // The result is 0 or the id of the component that refused. In the third case the first group
  // holds, as 100 is "A", but the second wants "V3" where the device has "V2", so 0xF020 comes
  // back. Component 0xF01E does not refuse although "A" is not the accepted "Z".
  const struct {
    const char* what;
    std::string tag;
    int32_t result;
  } cases[] = {
      {"accepted", TagFile({Group{{100, std::string("B\0A\0", 4)}, {0xF020, std::string("V2\0", 3)}}}), 0},
      {"refused", TagFile({Group{{100, std::string("B\0C\0", 4)}}}), 100},
      {"second group refused", TagFile({Group{{100, std::string("A\0", 2)}}, Group{{0xF020, std::string("V3", 2)}}}),
       0xF020},
      {"optional component", TagFile({Group{{0xF01E, std::string("Z\0", 2)}}}), 0},
      {"no condition group", TagFile({}), 0},
      {"no group 1", TagFile({Group{{100, std::string("C\0", 2)}}}, false), 68},
  };
  for (const auto& c : cases) {
    root.WriteFile("C:\\w\\t.tag", c.tag);
    EXPECT_EQ(CheckUpdateTagFile("C:\\w\\t.tag"), c.result) << c.what;
  }
  // A tag file that does not exist has its own code, 30, apart from the 68 for a file without
  // group 1.
  EXPECT_EQ(CheckUpdateTagFile("C:\\w\\none.tag"), 30);
}

class RemoteDialogs : public WidgetHarness {};

TEST_F(RemoteDialogs, TheConfirmationCountsDownItsSeconds) {
  HUpdateConfirmDlg dialog;
  HMessage tick(nullptr, MAIL_PUBLISH, LOOP_MAIL_IDLE_TICKS, 0, 2);
  std::vector<std::string> labels;
  // The dialog is driven by hand-made tick mails instead of real time. 1500 of them are enough for
  // the countdown to reach 0.
  for (int i = 0; i < 1500; ++i) {
    dialog.OnMail(tick);
    const char* t = dialog.GetCountdownLabel()->GetText();
    // Many ticks pass between two changes of the label, so a text is recorded when it differs from
    // the one before. A null or empty label, as before the first change, is skipped.
    if (t && *t && (labels.empty() || labels.back() != t)) labels.push_back(t);
  }
  EXPECT_EQ(dialog.GetCountdown(), 0);
  // The labels run from 29 down to 0, which makes 30. The check must stop the test on failure,
  // because front() and back() need a list that is not empty.
  ASSERT_EQ(labels.size(), 30u);
  EXPECT_EQ(labels.front(), "After 29 seonds,upgrade is going on.");
  EXPECT_EQ(labels.back(), "After 0 seonds,upgrade is going on.");
}

// ------------------------------------------------------ whole runs

class RemoteUpdate : public WidgetHarness {
 protected:
  // The order matters: the server needs its key and certificate before it starts, and the
  // configuration needs the port that the server reports after starting.
  RemoteUpdate() {
    root.WriteFile("C:\\T7\\keep", "");
    root.WriteFile("C:\\scratch\\keep", "");
    // Two signing keys are made, but the public half of trusted.key alone goes into the
    // configuration. Files signed with other.key are therefore properly signed, yet by the wrong
    // signer.
    EXPECT_EQ(Openssl({"genpkey", "-algorithm", "ed25519", "-out", Host("trusted.key")}), 0);
    EXPECT_EQ(Openssl({"genpkey", "-algorithm", "ed25519", "-out", Host("other.key")}), 0);
    EXPECT_EQ(Openssl({"pkey", "-in", Host("trusted.key"), "-pubout", "-out", root.Host("C:\\T7\\key.pem")}), 0);
    // The certificate is self-signed, so the same file serves as the server's certificate and as
    // the client's authority. It names the IP address as an alternative name because the client
    // connects by address.
    EXPECT_EQ(Openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                       "-keyout", Host("server.key"), "-out", root.Host("C:\\T7\\ca.pem"), "-days", "2", "-subj",
                       "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"}),
              0);
    // Serve writes into this folder through a plain stream, which does not create missing folders.
    std::filesystem::create_directories(Host("www"));
    StartServer();
    root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini",
                   "[CONFIG]\nUpdateStrategyFile=C:\\T7\\Strategy.ini\nUpdateTempDir=C:\\T7\\UpdTmp\\\n"
                   "UpdatePublicKey=C:\\T7\\key.pem\nUpdateServerCA=C:\\T7\\ca.pem\nUpdateTargetVersion=1.2.0\n"
                   "UpdateServerAddr=https://127.0.0.1:" +
                       std::to_string(port) + "\n");
    // The configuration is a singleton; it is reset first so that nothing of an earlier test mixes
    // with the file loaded here.
    HEnvironmentConfig::Instance().Reset();
    HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
    HEnvironmentConfig::Instance().Load();
    RegisterUpdateTypes();
    // Both callbacks hold this fixture's address, so the destructor has to take them out again.
    HBatchUpdate::SetResultSink([this](int32_t code, const std::string&) { shown.push_back(code); });
    // Stands in for the confirmation dialog: it counts how often the user would be asked and
    // returns the prepared answer, so no run waits for a person.
    HRemoteBatchUpdate::SetConfirmer([this] {
      ++asked;
      return answer;
    });
  }
  ~RemoteUpdate() override {
    // The id is still -1 if the server was never started, and kill with -1 would signal every
    // process the user may signal. waitpid then collects the ended child, so that no zombie is
    // left.
    if (server > 0) {
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
    }
    // The callbacks are removed before the fixture goes away; a later call would reach a destroyed
    // object. The tables and settings below are shared by the whole process too.
    HBatchUpdate::SetResultSink(nullptr);
    HRemoteBatchUpdate::SetConfirmer(nullptr);
    HRemoteBatchUpdate::SetDownloader(nullptr);
    ClearUpdateSettingData();
    HUpdateTypeTable::Instance().Clear();
    HEnvironmentConfig::Instance().Reset();
    HUpdateStrategy::Instance().Reload();
  }
  // Turns a plain name into a path directly under the temporary root. It differs from root.Host,
  // which translates a Windows path such as C:\T7\ca.pem.
  std::string Host(const std::string& name) const { return root.Path() + "/" + name; }
  void StartServer() {
    server = SpawnTied({"python3", kServerScript, Host("www"), root.Host("C:\\T7\\ca.pem"), Host("server.key"),
                        Host("port"), Host("requests")},
                       true);
    // A failed ASSERT leaves this function but not the constructor that called it, so the set-up
    // would go on with port 0.
    ASSERT_GT(server, 0);
    // The server writes its port once it listens.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls every 20 ms for at most 30 seconds, so a server that fails to start ends in the check
    // below and not in an endless wait.
    while (!std::filesystem::exists(Host("port")) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(Host("port"));
    in >> port;
    ASSERT_GT(port, 0) << "the update server did not start";
  }
  // A file the server serves, and its signature.
  void Serve(const std::string& name, const std::string& bytes, const std::string& key = "trusted.key") {
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // disk when openssl signs it.
    std::ofstream(Host("www/" + name), std::ios::binary) << bytes;
    EXPECT_EQ(Openssl({"pkeyutl", "-sign", "-rawin", "-inkey", Host(key), "-in", Host("www/" + name), "-out",
                       Host("www/" + name + ".sig")}),
              0);
  }
  // Signs bytes that travel inside a packet, where the signature is an entry of its own. The
  // scratch files are overwritten by each call.
  std::string SignatureOf(const std::string& bytes) {
    std::ofstream(Host("loose"), std::ios::binary) << bytes;
    EXPECT_EQ(Openssl({"pkeyutl", "-sign", "-rawin", "-inkey", Host("trusted.key"), "-in", Host("loose"), "-out",
                       Host("loose.sig")}),
              0);
    std::ifstream in(Host("loose.sig"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The server's material for two policies; a policy's fields can be
  // changed before the strategy is written.
  struct Policy {
    // The name is both the entry in the UpdatePolicy list and the title of the policy's own
    // section. The sums are lower-case MD5 digests of the served bytes.
    std::string name, tagUrl, tagSum, packetUrl, packetSum;
  };
  std::vector<Policy> policies;
  // Appends two policies to the list, so a test calls it once, and before WriteStrategy.
  void WriteServer() {
    const struct {
      const char* name;
      const char* version;
      size_t size;
    } packages[] = {{"1_0_0--1_1_0", "1.1.0", 5000}, {"1_1_0--1_2_0", "1.2.0", 4096}};
    // Each package gets its own seed and size, so the installed monitor file tells which policy
    // wrote it: 5000 bytes of pattern 1 or 4096 bytes of pattern 2.
    int seed = 1;
    for (const auto& p : packages) {
      const std::string script = "MON,monitor.MON\r\nUPG,version.UPG";
      const std::string monitor = Container("MON", p.version, Pattern(p.size, seed++));
      const std::string version = Container("UPG", p.version, std::string(p.version) + std::string(16, '\n'));
      const std::string packet = Packet({{"update.txt", script},
                                         {"update.txt.sig", SignatureOf(script)},
                                         {"monitor.MON", monitor},
                                         {"monitor.MON.sig", SignatureOf(monitor)},
                                         {"version.UPG", version},
                                         {"version.UPG.sig", SignatureOf(version)}});
      // A tag without condition groups is accepted by any device, so these runs do not depend on
      // component values.
      const std::string tag = TagFile({});
      // The served files are named after the version the policy starts from: "1_0_0--1_1_0" gives
      // "1_0_0".
      const std::string base = std::string(p.name).substr(0, 5);
      Serve(base + ".tag", tag);
      Serve(base + ".pac", packet);
      // The digests are taken from the very bytes that were served. A test that wants a mismatch
      // changes the field afterwards.
      policies.push_back({p.name, "/" + base + ".tag", Md5BytesHexLower(tag.data(), tag.size()), "/" + base + ".pac",
                          Md5BytesHexLower(packet.data(), packet.size())});
    }
  }
  // Needs the two policies of WriteServer, since it reads both by index. It can be called again
  // after a field was changed: the strategy is then written and signed anew. TagSize and
  // PacketSize are fixed figures, not measured from the served files.
  void WriteStrategy() {
    std::string ini = "[UpdateStrategy]\r\nUpdatePolicynum=" + std::to_string(policies.size()) +
                      "\r\nUpdatePolicy=" + policies[0].name + ", " + policies[1].name + "\r\n";
    for (const Policy& p : policies)
      ini += "[" + p.name + "]\r\nTagURL=" + p.tagUrl + "\r\nTagSize=200\r\nTagCheckSum=" + p.tagSum +
             "\r\nPacketURL=" + p.packetUrl + "\r\nPacketSize=30000\r\nPacketCheckSum=" + p.packetSum + "\r\n";
    Serve("downloadStrategy.action", ini);
  }
  // Reads the server's log afresh, one line per request. The log keeps growing over the runs of a
  // test, so compare it with an earlier count to see what a run added.
  std::vector<std::string> Requests() {
    std::vector<std::string> lines;
    std::ifstream in(Host("requests"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  int32_t Run(bool user) {
    // A new object for each call plays a new program start: what carries over is what lies on disk
    // or in the singletons. The version is read again, so a second run starts from what the first
    // installed.
    HRemoteBatchUpdate update(CurrentSoftwareVersion(), "T7");
    return update.Run(user);
  }
  int32_t Status() { return HUpdateStrategy::Instance().GetStatus(); }

  // The destructor's body runs before the members are destroyed, so the server is stopped while
  // this folder still exists.
  TempRoot root;
  pid_t server = -1;
  int port = 0;
  std::vector<int32_t> shown;
  int asked = 0;
  intptr_t answer = DIALOG_OK;
};

TEST_F(RemoteUpdate, TwoPoliciesOverTwoStartsAskTheServerOnlyInTheFirst) {
  WriteServer();
  WriteStrategy();
  EXPECT_EQ(Run(true), BATCH_DONE);
  EXPECT_EQ(asked, 1);
  // The first policy is installed and the second still waits, so the strategy must not count as
  // complete yet.
  EXPECT_EQ(Status(), STRATEGY_NO_COMPLETE);
  EXPECT_EQ(HUpdateStrategy::Instance().GetAttribute(), "Net");
  EXPECT_EQ(root.ReadFile(kMonitor), Pattern(5000, 1));
  EXPECT_EQ(CurrentSoftwareVersion(), "1.1.0");
  const std::vector<std::string> first = Requests();
  // Five files with a signature each make ten requests. The check stops the test on failure, since
  // entries up to first[9] are read below.
  ASSERT_EQ(first.size(), 10u) << "strategy, two tags and two packets, each with its signature";
  EXPECT_EQ(first[0], "/downloadStrategy.action?deviceTypeName=T7&srcVersionName=1.0.0&distVersionName=1.2.0");
  // The ".sig" goes behind the path and before the query, so the signature is asked for with the
  // same parameters as the strategy.
  EXPECT_EQ(first[1], "/downloadStrategy.action.sig?deviceTypeName=T7&srcVersionName=1.0.0&distVersionName=1.2.0");
  EXPECT_EQ(first[2], "/1_0_0.tag");
  // The last request belongs to the second policy: its files are fetched in the first run too,
  // which is what lets the next start do without the server.
  EXPECT_EQ(first[9], "/1_1_0.pac.sig");
  // The next start installs policy 2 from what the first run unpacked.
  EXPECT_EQ(Run(false), BATCH_DONE);
  EXPECT_EQ(Requests().size(), first.size()) << "no request at the second start";
  EXPECT_EQ(Status(), STRATEGY_UPDATE_COMPLETE);
  EXPECT_EQ(root.ReadFile(kMonitor), Pattern(4096, 2));
  EXPECT_EQ(CurrentSoftwareVersion(), "1.2.0");
  EXPECT_EQ(shown, (std::vector<int32_t>{2, 2}));
}

TEST_F(RemoteUpdate, FailuresEndThePreparationWithTheirCodesAndInstallNothing) {
  WriteServer();
  const std::vector<Policy> good = policies;
  // Each row spoils one field of one policy. The member pointer says which field, and an empty
  // value means that the digest is turned to upper case instead of being replaced.
  const struct {
    const char* what;
    int policy;
    std::string Policy::*field;
    std::string value;
    int32_t result;
  } cases[] = {
      {"a packet the server does not have", 1, &Policy::packetUrl, "/missing.pac", REMOTE_DOWNLOAD_FAILED},
      {"an upper-case tag digest", 0, &Policy::tagSum, "", REMOTE_TAG_CHECKSUM},
      {"a packet digest of other bytes", 0, &Policy::packetSum, "0123456789abcdef0123456789abcdef",
       REMOTE_PACKET_CHECKSUM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from the unspoiled policies, so that one fault at a time is tested.
    policies = good;
    std::string& v = policies[static_cast<size_t>(c.policy)].*c.field;
    if (c.value.empty())
      for (char& ch : v) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    else
      v = c.value;
    WriteStrategy();
    // Without a stored strategy the run has to fetch the one just served, and the case before
    // leaves nothing to go on with.
    std::filesystem::remove(root.Host("C:\\T7\\Strategy.ini"));
    shown.clear();
    EXPECT_EQ(Run(true), c.result);
    EXPECT_EQ(Status(), STRATEGY_UPDATE_ERRO);
    // The missing packet belongs to the second policy, yet the first is not installed either:
    // everything is fetched and checked before the first installation. For the same reason the
    // user has not been asked.
    EXPECT_FALSE(std::filesystem::exists(root.Host(kMonitor)));
    EXPECT_EQ(asked, 0);
  }
  // A packet signed by another key: refused before it is unpacked.
  policies = good;
  std::ifstream in(Host("www/1_0_0.pac"), std::ios::binary);
  // The same bytes are served again, so the digest in the strategy still fits and the signature
  // alone is wrong. The string is complete before Serve empties the file it was read from.
  Serve("1_0_0.pac", std::string(std::istreambuf_iterator<char>(in), {}), "other.key");
  WriteStrategy();
  std::filesystem::remove(root.Host("C:\\T7\\Strategy.ini"));
  EXPECT_EQ(Run(true), BATCH_UNSIGNED);
  EXPECT_FALSE(std::filesystem::exists(root.Host(kMonitor)));
  // A strategy signed by another key never replaces the strategy file.
  std::ifstream ini(Host("www/downloadStrategy.action"), std::ios::binary);
  Serve("downloadStrategy.action", std::string(std::istreambuf_iterator<char>(ini), {}), "other.key");
  // A strategy without UpdatePolicynum marks the old file. If the key is still missing after the
  // run, the downloaded strategy was not put in its place.
  root.WriteFile("C:\\T7\\Strategy.ini", "[UpdateStrategy]\r\n");
  EXPECT_EQ(Run(true), BATCH_UNSIGNED);
  EXPECT_EQ(root.ReadFile("C:\\T7\\Strategy.ini").find("UpdatePolicynum"), std::string::npos);
}

// A server whose certificate is not of the configured authority is never
// asked (the handshake ends first), and a connection cut in the middle of a
// packet fails the download: each says why, and nothing is installed.
TEST_F(RemoteUpdate, AnUntrustedServerOrACutConnectionSaySoAndInstallNothing) {
  WriteServer();
  policies[1].packetUrl = "/cut";
  WriteStrategy();
  root.WriteFile("C:\\T7\\Strategy.ini", "[UpdateStrategy]\r\n");
  const std::string trusted = root.ReadFile("C:\\T7\\ca.pem");
  // The new authority carries the same name and address as the server's certificate but another
  // key, so the refusal rests on the key and not on a wrong host name.
  ASSERT_EQ(Openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                     Host("stranger.key"), "-out", root.Host("C:\\T7\\ca.pem"), "-days", "2", "-subj", "/CN=127.0.0.1",
                     "-addext", "subjectAltName=IP:127.0.0.1"}),
            0);
  EXPECT_EQ(Run(true), REMOTE_UNTRUSTED_SERVER);
  EXPECT_TRUE(Requests().empty()) << "nothing was asked of a server that did not prove itself";
  EXPECT_EQ(root.ReadFile("C:\\T7\\Strategy.ini").find("UpdatePolicynum"), std::string::npos)
      << "no strategy of that server";
  bool error = false;
  EXPECT_EQ(UpdateResultText(REMOTE_UNTRUSTED_SERVER, "", error),
            "The update server's certificate could not be verified.");
  EXPECT_TRUE(error);

  // With the right authority back, the same server is accepted, and the run gets as far as the
  // packet that is cut.
  root.WriteFile("C:\\T7\\ca.pem", trusted);
  EXPECT_EQ(Run(true), REMOTE_DOWNLOAD_FAILED);
  // The cut packet ends the run at once; not even its signature is asked for.
  EXPECT_EQ(Requests().back(), "/cut");
  EXPECT_EQ(Status(), STRATEGY_UPDATE_ERRO);
  // The first policy's files had arrived whole by then, but one failed download keeps that policy
  // from being installed as well.
  EXPECT_FALSE(std::filesystem::exists(root.Host(kMonitor)));
  EXPECT_EQ(CurrentSoftwareVersion(), "1.0.0");
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(UpdateResultText(REMOTE_DOWNLOAD_FAILED, "", error), "InternetConnect failed!");
}

TEST_F(RemoteUpdate, CancelInTheDownloadDialogEndsWith20) {
  WriteServer();
  policies[1].packetUrl = "/stall";
  WriteStrategy();
  HDownloadDlg* shownDialog = nullptr;
  // Uses the real download dialog, but creates it here so that the test can reach its Cancel
  // button.
  HRemoteBatchUpdate::SetDownloader(
      [&](const std::string& url, const std::string& local, int64_t size, const char* caption) -> intptr_t {
        HDownloadDlg dialog(url, local, size, caption);
        // The other downloads run through to their end; the script is set up for the stalled one,
        // before DoModal starts the loop that carries it out.
        if (url.find("stall") != std::string::npos) {
          shownDialog = &dialog;
          // Cancel once the server has begun to answer.
          Script({[&] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            // The log cannot be empty here, because the strategy was requested before, so back()
            // is valid. The deadline keeps a server that never gets the request from blocking the
            // test.
            while (Requests().back() != "/stall" && std::chrono::steady_clock::now() < deadline)
              std::this_thread::sleep_for(std::chrono::milliseconds(10));
            HButton* cancel = dialog.GetCancel();
            // Clicks the middle of the button, so the test does not depend on where the dialog
            // places it or how large it is.
            Click(cancel->GetX() + cancel->GetWidth() / 2, cancel->GetY() + cancel->GetHeight() / 2);
          }});
        }
        return dialog.DoModal();
      });
  EXPECT_EQ(Run(true), BATCH_CANCELLED);
  // Shows that the stalled download was reached. The pointer is only compared, because the dialog
  // it points to is gone by now.
  EXPECT_NE(shownDialog, nullptr);
  EXPECT_EQ(Status(), STRATEGY_UPDATE_ERRO);
  EXPECT_FALSE(std::filesystem::exists(root.Host(kMonitor)));
}

}  // namespace
