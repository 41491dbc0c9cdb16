// The running program as a DICOM node: with the local node written to its
// preset store, DCMTK's echoscu and storescu reach it, what storescu is told
// is kept goes whole into the patient archive and stays there after the
// program's end, and the end keeps the day's DICOM log.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../component/dicom/dcmnet/NetTestSupport.h"
#include "support/FreePort.h"
#include "support/RunProgram.h"
#include "zivudid/application/preset/HDicomPresets.h"
#include "zivudid/framework/commontool/HIniProfile.h"
#include "zivudid/application/preset/PresetFixture.h"

namespace {

std::vector<std::string> Files(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) out.push_back(e.path().string());
  return out;
}

// The shipped drive C as a tree of this test's own (the file layer takes
// no symbolic link below a drive's folder): hard links where the file system
// allows them, copies elsewhere.
void CopyDrive(const std::string& from, const std::string& to) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(to);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
  if (ec) {
    fs::remove_all(to);
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive);
  }
}

class DicomProgramTest : public PresetFixture {};

TEST_F(DicomProgramTest, EchoscuAndStorescuReachTheRunningProgram) {
  if (!ProgramAvailable("echoscu") || !ProgramAvailable("storescu")) GTEST_SKIP() << "DCMTK tools are not installed";
  // The program's drive tree is this test's root, with a drive C of its
  // own: the program keeps its presets in its folder there. A first run
  // lays its presets out.
  const std::string tree = root.Path();
  CopyDrive(std::string(HALCYRA_BINARY_DIR) + "/root/C", tree + "/C");
  std::filesystem::create_directories(tree + "/D");
  const std::string program = std::string(HALCYRA_BINARY_DIR) + "/halcyra";
  ASSERT_EQ(RunProgram({program, "--root", tree, "--exit-after", "100"}, "", {"HALCYRA_DISPLAY=headless"}).status, 0);
  // The local node, written through the DICOM preset cache as Setup would,
  // into the stores the program reads (its configuration names them).
  HEnvironmentConfig::Instance().SetFile(HIniProfile::kEnvConfigPath);
  HEnvironmentConfig::Instance().Load();
  Start();
  const uint16_t port = FreeLoopbackPort();
  DcmFrmDataStruct::DcmLocalConfig local = HDicomPresetCache::GetInstance().GetLocalConfig();
  std::snprintf(local.associate.aeTitle, 17, "%s", "HALCYRA");
  local.associate.port = port;
  local.service.logLevel = 3;
  HDicomPresetCache::GetInstance().ChangeLocalConfig(local);
  presets.reset();

  const std::string dump = root.Path() + "/image.txt", image = root.Path() + "/image.dcm";
  std::ofstream(dump) << "(0008,0016) UI =UltrasoundImageStorage\n"
                         "(0008,0018) UI [1.2.826.0.1.3680043.2.1143.78.1]\n"
                         "(0010,0010) PN [Rex^Dog]\n"
                         "(0010,0020) LO [PID78]\n"
                         "(0020,000d) UI [1.2.826.0.1.3680043.2.1143.78.2]\n"
                         "(0020,000e) UI [1.2.826.0.1.3680043.2.1143.78.3]\n";
  ASSERT_EQ(RunProgram({"dump2dcm", "+te", dump, image}, "", {}, true).status, 0);

  const std::string received = tree + "/D/DcmFramework/StorageSCP";
  const std::string archive = tree + "/D/T7/PATIENTDATA/PATIENTINFO.UDB";
  // The program writes the archive meanwhile: a read that meets its lock
  // waits for it, and one that still fails reads as nothing filed yet, not
  // as a file name.
  auto filed = [&] {
    const ProgramResult read =
        RunProgram({"sqlite3", "-cmd", ".timeout 5000", archive, "SELECT TAG_ExamFiles FROM ExamFiles;"}, "", {}, true);
    return read.status == 0 ? read.out : std::string();
  };
  std::string filedWhileRunning;
  std::atomic<bool> ended{false};
  int echo = -1, store = -1, whole = -1;
  std::string storeOut;
  size_t landed = 0;
  std::thread user;
  const ProgramResult r = RunProgram(
      {program, "--root", tree, "--exit-after", "120000"}, "",
      // The stored local node's port, not one of the test's choosing.
      {"HALCYRA_DISPLAY=headless", "HALCYRA_DICOM_PORT="}, false, [&](pid_t child, const std::string& out) {
        if (user.joinable() || out.find("Imaging: probe") == std::string::npos) return;
        user = std::thread([&, child] {
          // The listener is up by now; an association waits for the next
          // idle turn of the application loop.
          // Bounded by the program's own run time, not by a number of tries:
          // on a loaded machine the first idle turn can be late.
          const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
          while (echo != 0 && !ended && std::chrono::steady_clock::now() < until) {
            echo = RunProgram({"echoscu", "-to", "10", "-aec", "HALCYRA", "127.0.0.1", std::to_string(port)}, "", {},
                              true)
                       .status;
            if (echo != 0) std::this_thread::sleep_for(std::chrono::milliseconds(250));
          }
          const ProgramResult sent =
              RunProgram({"storescu", "-v", "-to", "10", "-aec", "HALCYRA", "127.0.0.1", std::to_string(port), image}, "",
                         {}, true);
          store = sent.status;
          storeOut = sent.out;
          // What the sender was told is kept goes into the patient archive
          // at the program's next idle turns, and leaves the folder it came to.
          const auto filedBy = std::chrono::steady_clock::now() + std::chrono::seconds(90);
          while (filedWhileRunning.empty() && !ended && std::chrono::steady_clock::now() < filedBy) {
            filedWhileRunning = filed();
            if (filedWhileRunning.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
          }
          landed = Files(received).size();
          kill(child, SIGTERM);
        });
      });
  ended = true;
  if (user.joinable()) user.join();
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Halcyra: stopped by signal"), std::string::npos) << r.out;
  EXPECT_EQ(echo, 0);
  EXPECT_EQ(store, 0);
  EXPECT_NE(storeOut.find("Received Store Response (Success)"), std::string::npos) << storeOut;
  EXPECT_EQ(filedWhileRunning, "1_2_826_0_1_3680043_2_1143_78_1.DCM\n") << storeOut;
  EXPECT_EQ(landed, 0u);
  // The archive keeps it after the end; the exam file is a whole object.
  EXPECT_EQ(filed(), filedWhileRunning);
  EXPECT_EQ(RunProgram({"sqlite3", archive, "SELECT TAG_PatientID FROM PatientBasicInfo;"}, "", {}, true).out, "PID78\n");
  std::vector<std::string> copies;
  for (const auto& e : std::filesystem::recursive_directory_iterator(tree + "/D"))
    if (e.path().filename() == "1_2_826_0_1_3680043_2_1143_78_1.DCM") copies.push_back(e.path().string());
  ASSERT_EQ(copies.size(), 1u);
  whole = RunProgram({"dcmftest", copies[0]}, "", {}, true).status;
  EXPECT_EQ(whole, 0);
  const auto logs = Files(tree + "/D/DcmFramework/DcmLog");
  ASSERT_EQ(logs.size(), 1u);
  std::ifstream log(logs[0]);
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Incoming Association Succeeded"), std::string::npos) << text;
}

// Orthanc, told by its REST API to store a study of two instances at the
// running program (the factory node "HALCYRA" on the port of this run), is
// answered Success for both; the patient archive files both while the
// program runs, and holds them after its end and after a second run.
TEST_F(DicomProgramTest, AStudyOrthancPushesIsInTheArchiveAfterARestart) {
  for (const char* tool : {"Orthanc", "curl", "dump2dcm", "sqlite3"})
    if (!ProgramAvailable(tool)) GTEST_SKIP() << tool << " missing";
  const std::string tree = root.Path();
  CopyDrive(std::string(HALCYRA_BINARY_DIR) + "/root/C", tree + "/C");
  std::filesystem::create_directories(tree + "/D");
  const std::string program = std::string(HALCYRA_BINARY_DIR) + "/halcyra";
  const uint16_t port = FreeLoopbackPort(), orthancDicom = FreeLoopbackPort(), orthancHttp = FreeLoopbackPort();
  const std::string store = tree + "/orthanc", cfg = tree + "/orthanc.json";
  std::filesystem::create_directories(store);
  std::ofstream(cfg) << "{ \"Name\" : \"pusher\", \"StorageDirectory\" : \"" << store << "\", \"IndexDirectory\" : \""
                     << store << "\", \"HttpServerEnabled\" : true, \"HttpPort\" : " << orthancHttp
                     << ", \"RemoteAccessAllowed\" : false, \"AuthenticationEnabled\" : false,"
                     << " \"DicomServerEnabled\" : true, \"DicomAet\" : \"ARCHIVE\", \"DicomPort\" : " << orthancDicom
                     << ", \"DicomModalities\" : { \"hal\" : [ \"HALCYRA\", \"127.0.0.1\", " << port << " ] } }\n";
  nettest::Peer orthanc({"Orthanc", cfg}, orthancHttp, 6000);
  ASSERT_TRUE(orthanc.Ready());
  const std::string rest = "http://127.0.0.1:" + std::to_string(orthancHttp);
  for (const char* instance : {"1", "2"}) {
    const std::string dump = tree + "/image" + instance + ".txt", image = tree + "/image" + instance + ".dcm";
    std::ofstream(dump) << "(0008,0016) UI =UltrasoundImageStorage\n"
                           "(0008,0018) UI [1.2.826.0.1.3680043.2.1143.79.1."
                        << instance
                        << "]\n"
                           "(0010,0010) PN [Bella^Cat]\n"
                           "(0010,0020) LO [PID79]\n"
                           "(0020,000d) UI [1.2.826.0.1.3680043.2.1143.79.2]\n"
                           "(0020,000e) UI [1.2.826.0.1.3680043.2.1143.79.3]\n";
    ASSERT_EQ(RunProgram({"dump2dcm", "+te", dump, image}, "", {}, true).status, 0);
    const ProgramResult uploaded =
        RunProgram({"curl", "-sS", "--fail", "--data-binary", "@" + image, rest + "/instances"}, "", {}, true);
    ASSERT_EQ(uploaded.status, 0) << uploaded.out;
  }
  const ProgramResult studies = RunProgram({"curl", "-sS", "--fail", rest + "/studies"}, "", {}, true);
  ASSERT_EQ(studies.status, 0) << studies.out;
  const size_t quote = studies.out.find('"');
  ASSERT_NE(quote, std::string::npos) << studies.out;
  const std::string study = studies.out.substr(quote + 1, studies.out.find('"', quote + 1) - quote - 1);

  const std::string archive = tree + "/D/T7/PATIENTDATA/PATIENTINFO.UDB";
  const auto filed = [&] {
    const ProgramResult read = RunProgram(
        {"sqlite3", "-cmd", ".timeout 5000", archive, "SELECT TAG_ExamFiles FROM ExamFiles ORDER BY 1;"}, "", {}, true);
    return read.status == 0 ? read.out : std::string();
  };
  const std::string both = "1_2_826_0_1_3680043_2_1143_79_1_1.DCM\n1_2_826_0_1_3680043_2_1143_79_1_2.DCM\n";
  std::atomic<bool> ended{false};
  ProgramResult pushed;
  std::string filedWhileRunning;
  std::thread user;
  const std::vector<std::string> env{"HALCYRA_DISPLAY=headless", "HALCYRA_DICOM_PORT=" + std::to_string(port)};
  const ProgramResult first = RunProgram(
      {program, "--root", tree, "--exit-after", "120000"}, "", env, false, [&](pid_t child, const std::string& out) {
        if (user.joinable() || out.find("Imaging: probe") == std::string::npos) return;
        user = std::thread([&, child] {
          // Orthanc pushes once the program's listener takes connections.
          const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
          while (!ended && !nettest::PortAccepts(port) && std::chrono::steady_clock::now() < until) {
          }
          if (!ended)
            pushed = RunProgram({"curl", "-sS", "--fail", "-X", "POST", "--data",
                                 "{\"Resources\" : [\"" + study + "\"], \"Synchronous\" : true}",
                                 rest + "/modalities/hal/store"},
                                "", {}, true);
          // Each read is a sqlite3 run of its own, which paces the watch.
          const auto filedBy = std::chrono::steady_clock::now() + std::chrono::seconds(90);
          while (pushed.status == 0 && filedWhileRunning != both && !ended &&
                 std::chrono::steady_clock::now() < filedBy)
            filedWhileRunning = filed();
          kill(child, SIGTERM);
        });
      });
  ended = true;
  if (user.joinable()) user.join();
  EXPECT_EQ(first.status, 0) << first.out;
  ASSERT_EQ(pushed.status, 0) << pushed.out;
  EXPECT_NE(pushed.out.find("\"InstancesCount\" : 2"), std::string::npos) << pushed.out;
  EXPECT_EQ(pushed.out.find("\"FailedInstancesCount\" : 1"), std::string::npos) << pushed.out;
  EXPECT_EQ(filedWhileRunning, both);
  EXPECT_EQ(filed(), both);

  // A second run: the archive still holds both once it is up and again
  // after its end.
  std::string filedInSecondRun;
  const ProgramResult second = RunProgram(
      {program, "--root", tree, "--exit-after", "120000"}, "", env, false, [&](pid_t child, const std::string& out) {
        if (!filedInSecondRun.empty() || out.find("Imaging: probe") == std::string::npos) return;
        filedInSecondRun = filed();
        kill(child, SIGTERM);
      });
  EXPECT_EQ(second.status, 0) << second.out;
  EXPECT_EQ(filedInSecondRun, both);
  EXPECT_EQ(filed(), both);
  EXPECT_EQ(RunProgram({"sqlite3", archive, "SELECT TAG_PatientID FROM PatientBasicInfo;"}, "", {}, true).out,
            "PID79\n");
}

// Another program holds the node's port: the running program says so once,
// on the console and in the day's DICOM log, keeps only the three newest
// earlier logs, and runs on.
TEST_F(DicomProgramTest, AHeldPortIsToldOnceAndTheDicomLogsKeepThree) {
  const std::string tree = root.Path();
  CopyDrive(std::string(HALCYRA_BINARY_DIR) + "/root/C", tree + "/C");
  const std::string logs = tree + "/D/DcmFramework/DcmLog";
  std::filesystem::create_directories(logs);
  for (const char* day : {"20240101", "20240102", "20240103", "20240104", "20240105"})
    std::ofstream(logs + "/DcmLog" + day + ".txt") << "old\n";
  const uint16_t port = FreeLoopbackPort();
  const int holder = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
  ASSERT_EQ(listen(holder, 1), 0);
  const std::string told = "DICOM listener: cannot listen on 0.0.0.0 port " + std::to_string(port);
  const ProgramResult r = RunProgram(
      {std::string(HALCYRA_BINARY_DIR) + "/halcyra", "--root", tree, "--exit-after", "120000"}, "",
      {"HALCYRA_DISPLAY=headless", "HALCYRA_DICOM_PORT=" + std::to_string(port)}, true,
      [&](pid_t child, const std::string& out) {
        // Up and imaging, having tried the port: enough.
        if (out.find("Imaging: probe") != std::string::npos && out.find(told) != std::string::npos) kill(child, SIGTERM);
      });
  close(holder);
  EXPECT_EQ(r.status, 0) << r.out;
  size_t times = 0;
  for (size_t at = r.out.find(told); at != std::string::npos; at = r.out.find(told, at + 1)) ++times;
  EXPECT_EQ(times, 1u) << r.out;
  auto kept = Files(logs);
  std::sort(kept.begin(), kept.end());
  ASSERT_EQ(kept.size(), 4u);
  EXPECT_NE(kept[0].find("DcmLog20240103.txt"), std::string::npos);
  std::ifstream today(kept[3]);
  const std::string text((std::istreambuf_iterator<char>(today)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find(told), std::string::npos) << text;
}

}  // namespace
