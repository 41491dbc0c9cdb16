// The DICOM manager with the preset stores behind it: DCMTK's echoscu and
// storescu reach its listener on the local node's port, a new port applies
// without a restart, a held port warns once and leaves sending working, the
// daily logs keep three, and the end leaves no thread and no received file.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "../dcmnet/NetTestSupport.h"
#include "zivudid/application/preset/HDicomPresets.h"
#include "zivudid/application/preset/PresetFixture.h"
#include "zivudid/component/dicom/dicomapp/src/HDcmMng.h"
#include "zivudid/component/dicom/dicomapp/src/HDicomAppToolkit.h"
#include "zivudid/component/imaging/image/HUsRegion.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "src/kernel/HPowerIds.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/component/Maintenance/HMaintMails.h"
#include "zivudid/component/Maintenance/HVersionItems.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFileShareData.h"
#include "zivudid/component/patient/HPatientInterfaces.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/patient/HPatientAppSettings.h"
#include "zivudid/component/patient/HSendToManagerEx.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/HEnvironmentConfig.h"

namespace {

using nettest::FreePort;
using nettest::ListFiles;
using nettest::PortAccepts;
using nettest::Peer;

class DcmMngTest : public PresetFixture {
 protected:
  void SetUp() override {
    if (!dicomtest::ToolAvailable("echoscu")) GTEST_SKIP() << "DCMTK tools are not installed";
    dicomtest::InstallPlatform();
    Start();
    SetLocal("HALCYRA", FreePort());
    // A stored image, made by DCMTK's own tool from a dump.
    const std::string dump = root.Path() + "/image.txt";
    std::ofstream(dump) << "(0008,0016) UI =UltrasoundImageStorage\n"
                           "(0008,0018) UI [1.2.826.0.1.3680043.2.1143.77.1]\n"
                           "(0010,0010) PN [Rex^Dog]\n"
                           "(0010,0020) LO [PID77]\n"
                           "(0020,000d) UI [1.2.826.0.1.3680043.2.1143.77.2]\n"
                           "(0020,000e) UI [1.2.826.0.1.3680043.2.1143.77.3]\n";
    m_image = root.Path() + "/image.dcm";
    ASSERT_EQ(dicomtest::RunTool({"dump2dcm", "+te", dump, m_image}), 0);
  }
  void TearDown() override { m_mng.reset(); }

  // The manager as the program makes it, after the loop's first idle turn,
  // where the listener opens.
  void MakeManager() {
    m_mng = std::make_unique<HDcmMng>(nullptr);
    HMessage idle;
    idle.mailId = LOOP_MAIL_IDLE_TICKS;
    m_mng->OnMail(idle);
  }

  void SetLocal(const char* aet, uint16_t port) {
    DcmFrmDataStruct::DcmLocalConfig local = HDicomPresetCache::GetInstance().GetLocalConfig();
    std::snprintf(local.associate.aeTitle, 17, "%s", aet);
    local.associate.port = port;
    HDicomPresetCache::GetInstance().ChangeLocalConfig(local);
  }
  uint16_t Port() { return HDicomPresetCache::GetInstance().GetLocalConfig().associate.port; }
  // The peer tool runs while the application loop's idle mail commits what
  // the listener accepted.
  int RunWithIdle(const std::vector<std::string>& args, std::string* out = nullptr) {
    return dicomtest::RunToolWithTurns(args, [&] {
      HMessage idle;
      idle.mailId = LOOP_MAIL_IDLE_TICKS;
      m_mng->OnMail(idle);
    }, out);
  }
  // Idle turns of the application loop until done holds (bounded).
  bool IdleUntil(const std::function<bool()>& done) {
    HMessage idle;
    idle.mailId = LOOP_MAIL_IDLE_TICKS;
    for (int i = 0; i < 6000 && !done(); ++i) {
      m_mng->OnMail(idle);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }
  // A connection to the listener that says nothing yet; -1 when refused.
  int ConnectToListener() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(Port());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
  }
  int Echo(const char* calledAE, uint16_t port, std::string* out = nullptr) {
    return RunWithIdle({"echoscu", "-aec", calledAE, "127.0.0.1", std::to_string(port)}, out);
  }
  int PortMessages() {
    int n = 0;
    HMessage m;
    while (PopMail(m))
      if (m.mailId == DCM_MAIL_PORT_IN_USE) ++n;
    return n;
  }

  std::unique_ptr<HDcmMng> m_mng;
  std::string m_image;
};

TEST_F(DcmMngTest, EchoscuAndStorescuReachTheListenerWhoseChecksStay) {
  MakeManager();
  ASSERT_TRUE(m_mng->IsFrameworkStarted());
  ASSERT_TRUE(m_mng->IsListening());
  EXPECT_EQ(m_mng->GetListenPort(), Port());
  std::string out;
  EXPECT_EQ(Echo("HALCYRA", Port(), &out), 0) << out;
  // The library's check of the called AE title stays.
  EXPECT_NE(Echo("SOMEBODY", Port(), &out), 0) << out;
  EXPECT_NE(out.find("Called AE Title Not Recognized"), std::string::npos) << out;

  ASSERT_EQ(RunWithIdle({"storescu", "-aec", "HALCYRA", "127.0.0.1", std::to_string(Port()), m_image}, &out), 0)
      << out;
  const std::string folder = root.Host("D:\\DcmFramework\\StorageSCP");
  const auto files = ListFiles(folder);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(dicomtest::RunTool({"dcmftest", files[0]}, &out), 0) << out;
  // The served association's job ends by message after the peer has had
  // its release answer and gone.
  EXPECT_TRUE(IdleUntil([&] { return m_mng->AreAllJobsFinished(); }));
}

// getscu proposes every storage class with its role items, a request far
// longer than the data PDU length the node offers: it is answered, refused
// for a called AE title that is not ours, accepted under ours, never
// dropped unanswered.
TEST_F(DcmMngTest, ALongAssociationRequestIsAnsweredNotDropped) {
  MakeManager();
  ASSERT_TRUE(m_mng->IsListening());
  std::string out;
  const auto get = [&](const char* called) {
    return RunWithIdle({"getscu", "-d", "-to", "10", "-S", "-k", "QueryRetrieveLevel=STUDY", "-aec", called,
                        "127.0.0.1", std::to_string(Port())}, &out);
  };
  EXPECT_NE(get("SOMEBODY"), 0);
  EXPECT_NE(out.find("Reason: Called AE Title Not Recognized"), std::string::npos) << out;
  get("HALCYRA");
  EXPECT_NE(out.find("Association Accepted"), std::string::npos) << out;
  EXPECT_TRUE(IdleUntil([&] { return m_mng->AreAllJobsFinished(); }));
}

// A receive killed half-way leaves its working file: the listener's next
// start removes it, and a file of somebody else's in the folder stays.
TEST_F(DcmMngTest, TheListenersStartRemovesTheWorkingFilesOfAKilledReceiveOnly) {
  root.WriteFile("D:\\DcmFramework\\StorageSCP\\1_2_3.part", "torn");
  root.WriteFile("D:\\DcmFramework\\StorageSCP\\Notes.txt", "mine");
  MakeManager();
  ASSERT_TRUE(m_mng->IsListening());
  const auto left = ListFiles(root.Host("D:\\DcmFramework\\StorageSCP"));
  ASSERT_EQ(left.size(), 1u);
  EXPECT_NE(left[0].find("Notes.txt"), std::string::npos) << left[0];
}

// A peer that connects and says nothing holds one of the associations the
// node serves at once, never the others: echoscu is answered while the
// silent connection is still open (the case holds it open until echoscu has
// ended); the next case has the node close silent ones on its timer.
TEST_F(DcmMngTest, AnEchoIsAnsweredWhileASilentConnectionIsOpen) {
  MakeManager();
  ASSERT_TRUE(m_mng->IsListening());
  std::vector<int> silent;
  for (int i = 0; i < 3; ++i) {
    silent.push_back(ConnectToListener());
    ASSERT_GE(silent.back(), 0);
  }
  // The silent connections are in the framework's hands before echoscu calls.
  HMessage idle;
  idle.mailId = LOOP_MAIL_IDLE_TICKS;
  m_mng->OnMail(idle);
  std::string out;
  // echoscu gives up on its own after 10 s without an answer.
  EXPECT_EQ(RunWithIdle({"echoscu", "-to", "10", "-ta", "10", "-td", "10", "-aec", "HALCYRA", "127.0.0.1",
                         std::to_string(Port())}, &out), 0)
      << out;
  // Still open: nothing was sent on them and the node has not closed them.
  for (int fd : silent) {
    char byte = 0;
    EXPECT_EQ(recv(fd, &byte, 1, MSG_DONTWAIT), -1);
    EXPECT_EQ(errno, EAGAIN);
    close(fd);
  }
}

// The time a peer may stay silent is the one DICOM_ASSOCIATION_TIMEOUT
// gives: a connection that sends nothing and one that stops half-way
// through its request header are both closed by the node (each reads the
// end), and every job they made is finished.
TEST_F(DcmMngTest, SilentConnectionsAreClosedAfterTheTimeTheSettingGives) {
  root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\nDICOM_ASSOCIATION_TIMEOUT=1\n");
  HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
  HEnvironmentConfig::Instance().Load();
  struct Undo {
    ~Undo() { HEnvironmentConfig::Instance().Reset(); }
  } undo;
  MakeManager();
  ASSERT_TRUE(m_mng->IsListening());
  // An A-ASSOCIATE-RQ header announcing 200 bytes, and none of them.
  const std::string halfRequest("\x01\x00\x00\x00\x00\xc8", 6);
  std::vector<int> peers;
  struct Close {
    std::vector<int>& fds;
    ~Close() {
      for (int fd : fds) close(fd);
    }
  } closeAll{peers};
  for (const std::string& said : {std::string(), halfRequest}) {
    peers.push_back(ConnectToListener());
    ASSERT_GE(peers.back(), 0);
    EXPECT_EQ(send(peers.back(), said.data(), said.size(), 0), static_cast<ssize_t>(said.size()));
  }
  // Closed: the peer reads the end of the stream (or a reset), after any
  // bytes the node sent before closing.
  const auto closedByNode = [](int fd) {
    char bytes[64];
    for (;;) {
      const ssize_t n = recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
      if (n > 0) continue;
      return n == 0 || errno == ECONNRESET;
    }
  };
  EXPECT_TRUE(IdleUntil([&] {
    return std::all_of(peers.begin(), peers.end(), closedByNode) && m_mng->AreAllJobsFinished();
  }));
  for (size_t i = 0; i < peers.size(); ++i) EXPECT_TRUE(closedByNode(peers[i])) << "connection " << i;
}

TEST_F(DcmMngTest, ANewPortAppliesWithoutRestart) {
  MakeManager();
  const uint16_t old = Port(), next = FreePort();
  ASSERT_EQ(Echo("HALCYRA", old), 0);
  SetLocal("HALCYRA", next);
  HMessage apply;
  apply.mailId = DCM_MAIL_LOCAL_APPLY;
  m_mng->OnMail(apply);
  std::string out;
  EXPECT_EQ(Echo("HALCYRA", next, &out), 0) << out;
  EXPECT_EQ(m_mng->GetListenPort(), next);
  EXPECT_FALSE(PortAccepts(old));
  EXPECT_EQ(PortMessages(), 0);
}

TEST_F(DcmMngTest, AHeldPortWarnsOnceAndSendingStillWorks) {
  // Another program holds the port.
  int holder = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(Port());
  ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
  ASSERT_EQ(listen(holder, 1), 0);
  MakeManager();
  EXPECT_FALSE(m_mng->IsListening());
  EXPECT_TRUE(m_mng->IsFrameworkStarted());
  HMessage idle;
  idle.mailId = LOOP_MAIL_IDLE_TICKS;
  for (int i = 0; i < 5; ++i) m_mng->OnMail(idle);
  EXPECT_EQ(PortMessages(), 1);
  close(holder);

  // A verification committed through the manager still reaches its peer.
  const uint16_t peerPort = FreePort();
  Peer peer({"storescp", "-aet", "ARCHIVE", "-od", root.Path(), std::to_string(peerPort)}, peerPort);
  ASSERT_TRUE(peer.Ready());
  IDcmTransactionCtrl* ctrl = DcmInterfaceFactory::GetInstance().GetTransactionCtrl();
  ASSERT_NE(ctrl, nullptr);
  DcmFrmDataStruct::DcmID id;
  ctrl->CreateTransaction(id);
  DcmFrmDataStruct::DcmRemoteConfig remote;
  remote.service.serviceType = DcmFrmDataStruct::VerifySCP;
  std::snprintf(remote.associate.aeTitle, 17, "ARCHIVE");
  std::snprintf(remote.associate.host, 64, "127.0.0.1");
  remote.associate.port = peerPort;
  ctrl->SetLocalConfig(id, HDicomPresetCache::GetInstance().GetLocalConfig());
  ctrl->AddRemoteConfig(id, remote);
  EXPECT_TRUE(HDicomAppToolkit::GetInstance().CommitTransaction(id, nullptr));
  // Bounded wait for the verification job's end.
  int32_t state = DcmFrmDataStruct::JobIdle;
  for (int i = 0; i < 6000 && !DcmFrmDataStruct::IsFinalJobState(state); ++i) {
    for (const auto& j : DcmInterfaceFactory::GetInstance().GetJobQuery()->GetAllJobInfo())
      if (j.remoteServiceType == DcmFrmDataStruct::VerifySCP) state = j.state;
    if (!DcmFrmDataStruct::IsFinalJobState(state)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const bool verified = state == DcmFrmDataStruct::JobSucceeded;
  EXPECT_TRUE(verified);

  // The freed port, applied, is listened on at once.
  HMessage apply;
  apply.mailId = DCM_MAIL_LOCAL_APPLY;
  SetLocal("HALCYRA", FreePort());
  m_mng->OnMail(apply);
  EXPECT_TRUE(m_mng->IsListening());
  EXPECT_EQ(Echo("HALCYRA", Port()), 0);
}

TEST_F(DcmMngTest, LogsKeepThreeAndTheEndLeavesNoThreadButKeepsWhatWasAnsweredKept) {
  for (const char* day : {"20240101", "20240102", "20240103", "20240104", "20240105"})
    root.WriteFile(std::string("D:\\DcmFramework\\DcmLog\\DcmLog") + day + ".txt", "old\n");
  // Someone else's text file in the folder is not a log to prune.
  root.WriteFile("D:\\DcmFramework\\DcmLog\\Aardvark.txt", "notes\n");
  const int before = dicomtest::ThreadCount();
  MakeManager();
  auto logs = ListFiles(root.Host("D:\\DcmFramework\\DcmLog"));
  std::sort(logs.begin(), logs.end());
  // The three newest stay, and today's is opened beside them.
  ASSERT_EQ(logs.size(), 5u);
  EXPECT_NE(logs[0].find("Aardvark.txt"), std::string::npos);
  logs.erase(logs.begin());
  EXPECT_NE(logs[0].find("DcmLog20240103.txt"), std::string::npos);
  EXPECT_EQ(HDicomPresetCache::GetInstance().GetLocalConfig().service.logFileName,
            logs[3].substr(logs[3].rfind('/') + 1));
  ASSERT_EQ(RunWithIdle({"storescu", "-aec", "HALCYRA", "127.0.0.1", std::to_string(Port()), m_image}), 0);
  EXPECT_EQ(ListFiles(root.Host("D:\\DcmFramework\\StorageSCP")).size(), 1u);
  // An object that never arrived whole is left as a working file.
  root.WriteFile("D:\\DcmFramework\\StorageSCP\\1_2_3.dcm.part", "torn");
  m_mng.reset();
  EXPECT_EQ(dicomtest::SettledThreadCount(before), before);
  EXPECT_FALSE(PortAccepts(Port()));
  // storescu was told its object is kept: no archive here took it, so it
  // waits for the next start; the torn one goes.
  const auto left = ListFiles(root.Host("D:\\DcmFramework\\StorageSCP"));
  ASSERT_EQ(left.size(), 1u);
  EXPECT_NE(left[0].find("1_2_826_0_1_3680043_2_1143_77_1.dcm"), std::string::npos) << left[0];
}


// The power switch asks until everyone is ready: a store still under way
// holds the power-off back until it has ended; the parked providers do not;
// the same mail from anyone else is no power-off.
TEST_F(DcmMngTest, APowerOffWaitsForAStoreUnderWay) {
  MakeManager();
  HObject powerSwitch(nullptr, POWER_SWITCH_ID), other(nullptr, 0);
  const auto ask = [&](HObject& from) {
    HMessage off;
    off.mailId = POWER_MAIL_OFF;
    off.sender = &from;
    m_mng->OnMail(off);
    return off.result;
  };
  EXPECT_EQ(ask(other), 0);
  EXPECT_TRUE(m_mng->IsListening());
  const uint16_t peerPort = FreePort();
  const std::string in = root.Path() + "/in";
  std::filesystem::create_directories(in);
  Peer slow({"storescp", "-aet", "ARCHIVE", "--sleep-during", "2", "-od", in, std::to_string(peerPort)}, peerPort);
  ASSERT_TRUE(slow.Ready());
  DcmFrmDataStruct::DcmRemoteConfig remote;
  remote.service.serviceType = DcmFrmDataStruct::StorageSCP;
  std::snprintf(remote.associate.aeTitle, 17, "ARCHIVE");
  std::snprintf(remote.associate.host, 64, "127.0.0.1");
  remote.associate.port = peerPort;
  IDcmTransactionCtrl* ctrl = DcmInterfaceFactory::GetInstance().GetTransactionCtrl();
  DcmFrmDataStruct::DcmID id;
  ctrl->CreateTransaction(id);
  ctrl->SetLocalConfig(id, HDicomPresetCache::GetInstance().GetLocalConfig());
  ctrl->AddRemoteConfig(id, remote);
  ASSERT_TRUE(ctrl->Commit(id, new nettest::TestImages(1, 16, 16)));
  EXPECT_EQ(ask(powerSwitch), 1);
  EXPECT_FALSE(m_mng->IsListening());
  ASSERT_TRUE(IdleUntil([&] { return m_mng->AreAllJobsFinished(); }));
  EXPECT_EQ(ask(powerSwitch), 0);
  EXPECT_EQ(ListFiles(in).size(), 1u) << "the store came through";
}

TEST_F(DcmMngTest, TheUserDataGoingTakesTheDayLogsAtTheEndAndNothingElse) {
  const std::string folder = root.Host("D:\\DcmFramework\\DcmLog");
  DcmFrmDataStruct::DcmLocalConfig local = HDicomPresetCache::GetInstance().GetLocalConfig();
  local.service.logLevel = 3;
  HDicomPresetCache::GetInstance().ChangeLocalConfig(local);
  // An ordinary end keeps the logs.
  MakeManager();
  m_mng.reset();
  ASSERT_EQ(ListFiles(folder).size(), 1u);
  root.WriteFile("D:\\DcmFramework\\DcmLog\\DcmLog20240101.txt", "old\n");
  root.WriteFile("D:\\DcmFramework\\DcmLog\\notes.txt", "not a log\n");
  MakeManager();
  HMessage goes;
  goes.mailId = PATIENT_MAIL_USER_DATA_GOES;
  m_mng->OnMail(goes);
  // Closed at once: what the framework logs from here on is not written.
  const auto before = ListFiles(folder);
  ASSERT_EQ(RunWithIdle({"storescu", "-aec", "HALCYRA", "127.0.0.1", std::to_string(Port()), m_image}), 0);
  ASSERT_TRUE(IdleUntil([&] { return m_mng->AreAllJobsFinished(); }));
  const std::string today = folder + "/" + HDicomPresetCache::GetInstance().GetLocalConfig().service.logFileName;
  std::ifstream log(today);
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("Incoming Association"), std::string::npos) << text;
  m_mng.reset();
  EXPECT_EQ(ListFiles(folder), (std::vector<std::string>{folder + "/notes.txt"}));
  EXPECT_EQ(before.size(), 3u);
  // With nothing else in it the folder goes too.
  std::remove((folder + "/notes.txt").c_str());
  MakeManager();
  m_mng->OnMail(goes);
  m_mng.reset();
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(DcmMngNames, MachineNumberAndDeletableFolders) {
  const uint8_t mac[6] = {0x00, 0x1a, 0xff, 0x07, 0x80, 0x01};
  EXPECT_EQ(HDcmMng::MachineNumber(mac), "000026255007128001");
  struct Case {
    const char* folder;
    bool deletable;
  };
  for (const Case& c : {Case{"D:\\DcmFramework\\Temp", true}, Case{"D:\\", false}, Case{"D:", false},
                        Case{"D:\\a\\..\\..", false}, Case{"relative\\x", false}, Case{"E:\\\\", false}})
    EXPECT_EQ(HDcmMng::IsDeletableFolder(c.folder), c.deletable) << c.folder;
}

// The senders' view of the configured servers: defaults, names and lists.
class DicomAppToolkitTest : public PresetFixture {};

TEST_F(DicomAppToolkitTest, ServersAreChosenByTypeDefaultListAndName) {
  dicomtest::InstallPlatform();
  Start();
  auto service = [](const char* name, int32_t type) {
    AppDcmRemoteConfig c;
    std::snprintf(c.service.serviceName, sizeof(c.service.serviceName), "%s", name);
    c.service.serviceType = type;
    return c;
  };
  HDicomPresetCache::GetInstance().SetServiceSettings(
      {service("Store A", 3), service("Printer", 11), service("Store B", 3)}, {"Store B"});
  HDicomAppToolkit& kit = HDicomAppToolkit::GetInstance();
  EXPECT_TRUE(kit.HasDefaultServer(3));
  EXPECT_FALSE(kit.HasDefaultServer(11));
  std::vector<DcmFrmDataStruct::DcmRemoteConfig> configs;
  kit.GetDefaultRemoteConfigs(3, configs);
  ASSERT_EQ(configs.size(), 1u);
  EXPECT_STREQ(configs[0].service.serviceName, "Store B");
  configs.clear();
  kit.GetRemoteConfigsByName({"Store A", "Printer", "Store A"}, 3, configs);
  ASSERT_EQ(configs.size(), 2u);
  EXPECT_STREQ(configs[1].service.serviceName, "Store A");
  std::vector<std::string> names = {"kept"};
  EXPECT_EQ(kit.ListServerNames(3, names), 3);
  EXPECT_EQ(names, (std::vector<std::string>{"kept", "Store A", "Store B"}));
  names = {"kept"};
  kit.GetDefaultServerNames(3, names);
  EXPECT_EQ(names, (std::vector<std::string>{"kept", "Store B"})) << "only the default ones";
  kit.GetDefaultServerNames(11, names);
  EXPECT_EQ(names, (std::vector<std::string>{"kept", "Store B"})) << "no default printer: nothing added";
  // No manager: the commit is refused and the images do not stay behind.
  DcmFrmDataStruct::DcmID id = DcmFrmDataStruct::DcmID::New();
  EXPECT_FALSE(kit.CommitTransaction(id, new DcmFileParameterShareData({})));
}

// A send task's worker commits through the application thread and waits;
// the images go whether the commit ran and was refused or never ran.
TEST_F(DicomAppToolkitTest, ASendTasksCommitWaitsForTheApplicationThreadAndItsImagesNeverStay) {
  dicomtest::InstallPlatform();
  Start();
  struct Images : DcmFileParameterShareData {
    explicit Images(std::atomic<int>& where) : DcmFileParameterShareData(std::vector<std::string>()), m_where(where) {}
    ~Images() override { m_where = IsApplicationThread() ? 1 : 2; }
    std::atomic<int>& m_where;
  };
  RecordApplicationThread();
  const DcmFrmDataStruct::DcmID id = DcmFrmDataStruct::DcmID::New();
  const auto commitFromWorker = [&](std::atomic<int>& where, bool serveQueue) {
    std::atomic<bool> done{false}, result{true};
    std::thread worker([&] {
      result = HDcmSyncCommit::Commit(id, new Images(where));
      done = true;
    });
    for (int i = 0; i < 6000 && !done; ++i)
      if (!serveQueue || !HTaskMsgManager::ExecuteNext()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    worker.join();
    return result.load();
  };
  std::atomic<int> refusedWhere{0}, ranWhere{0};
  // No request queue: never run, released on the worker.
  EXPECT_FALSE(commitFromWorker(refusedWhere, false));
  EXPECT_EQ(refusedWhere, 2);
  {
    // Run on the application thread, where the missing manager refuses it.
    HTaskMsgManager requests(nullptr, HTaskMsgManager::kDefaultCapacity);
    EXPECT_FALSE(commitFromWorker(ranWhere, true));
    EXPECT_EQ(ranWhere, 1);
  }
  SetApplicationThreadId(0);
}

// The display-mode context's list of the screen's regions, as it gives it
// to an image file's saver: count regions, or no list at all.
class RegionScreen : public HObject {
 public:
  RegionScreen() : HObject(nullptr, 3803) {}
  void OnMail(HMessage& record) override {
    if (record.mailId != DISP_MODE_MAIL_US_REGIONS || count < 0) return;
    std::vector<HUsRegion> regions(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) regions[static_cast<size_t>(i)].minX = 100 + i;
    record.result = WriteUsRegionList(reinterpret_cast<HElement*>(record.data), kUsRegionFileTag, regions.data(), count)
                        ? 1
                        : 0;
  }
  int32_t count = -1;
};

// The regions of the image on screen reach a sender as a saved file would
// carry them, every one the largest screen gives and never more than its
// room.
TEST(DicomAppToolkitRegions, TheScreensRegionsAreReadAsAFileWouldHoldThem) {
  RegionScreen screen;
  const struct {
    int32_t onScreen, capacity, read;
  } rows[] = {{-1, 16, 0}, {0, 16, 0}, {3, 16, 3}, {3, 2, 2}, {12, 16, 12}, {16, 20, 16}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.onScreen) + "/" + std::to_string(row.capacity));
    screen.count = row.onScreen;
    HUsRegion regions[21];
    EXPECT_EQ(HDicomAppToolkit::GetInstance().ReadScreenUltrasoundRegions(regions, row.capacity), row.read);
    for (int32_t i = 0; i < row.read; ++i) EXPECT_EQ(regions[i].minX, 100 + i);
    EXPECT_EQ(regions[row.read].minX, 0) << "nothing past what was read";
  }
  // The patient side's form has room for the most the screen gives.
  screen.count = 12;
  HUsRegion all[HDicomAppToolkit::kScreenRegions];
  EXPECT_EQ(HDicomAppToolkit::GetInstance().GetScreenUltrasoundRegions(all), 12);
  EXPECT_EQ(all[11].minX, 111);
}

// A send-to job says what the patient application read of the machine at
// its start, and whether the current exam mode is of the first category.
TEST(DicomAppToolkitJobs, ASendJobsEquipmentComesFromTheSettingsAndTheExamModesCategory) {
  class ExamLibrary : public HObject {
   public:
    ExamLibrary() : HObject(nullptr, EXAM_LIBRARY_ID) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == MAIL_EXAM_CURRENT) r.result = 5;
      if (r.mailId == MAIL_EXAM_APPLICATION && r.param == 24 && r.data == 5) r.result = category;
    }
    intptr_t category = 0;
  } library;
  PatientAppSettings& settings = PatientAppSettings::Instance();
  const PatientAppSettings before = settings;
  settings.localeText23610 = "North Clinic";
  settings.machineAddressText = "00A0C914C829";
  settings.maintText570 = "Maker";
  settings.maintText572 = "Model 9";
  settings.dicomLocalText1 = "SCANNER";
  settings.dicomLocalText2 = "10.0.0.7";
  settings.softwareVersion = "2.4.1";
  settings.localeSetting24065 = 3;
  settings.localeSetting51 = 13;
  settings.localeSetting23604 = 2;
  settings.srKinds = {0, 2, 4};
  for (const intptr_t category : {1, 2}) {
    library.category = category;
    HSendToJobData job;
    job.destination = "kept";
    HDicomAppToolkit::GetInstance().FillJobData(job);
    const HSendToEquipment& e = job.equipment;
    EXPECT_EQ(job.destination, "kept");
    EXPECT_EQ(e.institution, "North Clinic");
    EXPECT_EQ(e.machineAddress, "00A0C914C829");
    EXPECT_EQ(e.manufacturer + "/" + e.modelName, "Maker/Model 9");
    EXPECT_EQ(e.localTitle + "/" + e.localHost, "SCANNER/10.0.0.7");
    EXPECT_EQ(e.softwareVersion, "2.4.1");
    EXPECT_EQ(e.setting24065 * 10000 + e.setting51 * 100 + e.setting23604, 31302);
    EXPECT_EQ(e.firstCategoryExamMode, category == 1) << category;
    EXPECT_EQ(e.reportKinds, (std::vector<int32_t>{0, 2, 4}));
  }
  settings = before;
}

TEST_F(DicomAppToolkitTest, SaveAreasExamTextsAndTheDeviceRecord) {
  const int32_t x640 = Layout("IMAGE_SAVE_AREA_640_480_POSI_X"), y640 = Layout("IMAGE_SAVE_AREA_640_480_POSI_Y");
  const int32_t x800 = Layout("IMAGE_SAVE_AREA_800_600_POSI_X"), y800 = Layout("IMAGE_SAVE_AREA_800_600_POSI_Y");
  const int32_t xFull = Layout("IMAGE_SAVE_AREA_1024_768_POSI_X"), yFull = Layout("IMAGE_SAVE_AREA_1024_768_POSI_Y");
  const int32_t xBig = Layout("IMAGE_SAVE_AREA_1280_1024_POSI_X"), yBig = Layout("IMAGE_SAVE_AREA_1280_1024_POSI_Y");
  const struct {
    int32_t width, height;
    bool known;
    HRect area;
  } areas[] = {
      {640, 480, true, {x640, y640, x640 + 640, y640 + 480}},
      {936, 544, true, {x640, y640, x640 + 936, y640 + 544}},
      {800, 600, true, {x800, y800, x800 + 800, y800 + 600}},
      {1100, 600, true, {x800, y800, x800 + 1100, y800 + 600}},
      {1368, 768, true, {xFull, yFull, xFull + 1368, yFull + 768}},
      {1280, 1024, true, {xBig, yBig, xBig + 1280, yBig + 1024}},
      // Not a size the screen saves: the caller's rectangle stays.
      {1024, 768, false, {1, 2, 3, 4}},
      {640, 481, false, {1, 2, 3, 4}},
  };
  for (const auto& a : areas) {
    HRect rect(1, 2, 3, 4);
    EXPECT_EQ(SaveAreaOfPicture(a.width, a.height, rect), a.known) << a.width << " x " << a.height;
    EXPECT_TRUE(rect == a.area) << a.width << " x " << a.height;
  }
  HDicomAppToolkit& kit = HDicomAppToolkit::GetInstance();
  HRect untouched(1, 2, 3, 4);
  EXPECT_FALSE(kit.GetSaveArea("D:\\missing.SFR", untouched)) << "nothing to decode";

  const char* const texts[] = {"OB", "GYN", "CARD", "VAS", "ABD", "URO", "SMP", "PED"};
  for (int32_t type = -1; type <= 8; ++type) {
    std::string text = "old";
    const bool known = type >= 0 && type < 8;
    EXPECT_EQ(kit.ExamTypeToText(type, text), known) << type;
    EXPECT_EQ(text, known ? texts[type] : "") << type;
  }

  // The maintenance server names the product; the serial number is the
  // network address as twelve upper-case hexadecimal digits.
  class Maintenance : public HObject {
   public:
    Maintenance() : HObject(nullptr, MAINTENANCE_SERVER_ID) {}
    void OnMail(HMessage& r) override {
      if (r.param != MAINT_QUERY_PARAM) return;
      if (r.mailId == MAINT_MAIL_MANUFACTURER) r.result = reinterpret_cast<intptr_t>("Maker");
      if (r.mailId == MAINT_MAIL_PRODUCT_NAME && r.data == 0) r.result = reinterpret_cast<intptr_t>("Model 9");
    }
  };
  HDicomDeviceInfo device;
  {
    Maintenance server;
    kit.GetDeviceInfo(device);
  }
  EXPECT_EQ(device.manufacturer, "Maker");
  EXPECT_EQ(device.modelName, "Model 9");
  EXPECT_EQ(device.softwareVersion, kSystemSoftwareVersion);
  uint8_t mac[6];
  if (HDcmMng::ReadMacAddress(mac)) {
    ASSERT_EQ(device.serialNumber.size(), 12u);
    EXPECT_EQ(device.serialNumber.find_first_not_of("0123456789ABCDEF"), std::string::npos) << device.serialNumber;
  }
}

}  // namespace
