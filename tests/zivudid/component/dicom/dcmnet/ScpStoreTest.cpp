// What our SCP files and what it refuses: every acknowledged object keeps a
// file of its own however many associations store it at once, and a request
// that breaks the association's terms or names an unusable instance is
// aborted with nothing stored.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "../UltrasoundSample.h"
#include "NetTestSupport.h"
#include "support/TiedChild.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmFile.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmCmdSet.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmPDataPDU.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrameworkLog.h"

namespace {

using nettest::FillRemote;
using nettest::OurSCP;

const char* const kUsImageClass = "1.2.840.10008.5.1.4.1.1.6.1";

// The names in a folder, sorted.
std::vector<std::string> FileNames(const std::string& dir) {
  std::vector<std::string> out;
  DIR* d = opendir(dir.c_str());
  if (!d) return out;
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') out.push_back(e->d_name);
  closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

// File objects that let another writer create the file of one name at the
// first look at it, the first open of it or the first move to it: the moment
// at which a receiver that looks first and writes afterwards is caught out.
class RacingFile : public MyDcmFile {
 public:
  RacingFile(const std::string& name, const std::string& host, std::atomic<bool>& done)
      : m_name(name), m_host(host), m_done(done) {}
  bool FileExists(const char* path) override {
    bool exists = MyDcmFile::FileExists(path);
    Intrude(path);
    return exists;
  }
  void* Open(const char* path, const char* mode) override {
    Intrude(path);
    return MyDcmFile::Open(path, mode);
  }
  bool RenameNew(const char* from, const char* to) override {
    Intrude(to);
    return MyDcmFile::RenameNew(from, to);
  }

 private:
  void Intrude(const char* path) {
    if (!path || m_name != path || m_done.exchange(true)) return;
    FILE* f = std::fopen(m_host.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("another writer's object", f);
    std::fclose(f);
  }
  std::string m_name, m_host;
  std::atomic<bool>& m_done;
};

class RacingFactory : public MyDcmPALFactory {
 public:
  RacingFactory(const std::string& name, const std::string& host) : m_name(name), m_host(host) {}
  IDcmFile* CreateFile() override { return new RacingFile(m_name, m_host, m_done); }

 private:
  std::string m_name, m_host;
  std::atomic<bool> m_done{false};
};

class ScpStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dicomtest::InstallPlatform();
    m_in = m_root.Path() + "/D/in";
    mkdir((m_root.Path() + "/D").c_str(), 0755);
    mkdir(m_in.c_str(), 0755);
  }
  // A small image file with the given instance UID, for storescu to send.
  std::string WriteImage(const char* uid) {
    DcmDataset* ds = dicomtest::MakeUltrasoundImage(8, 8, 1);
    ds->PutString(0x0008, 0x0018, uid);
    DcmFile file;
    file.SetDataset(ds, true);
    EXPECT_EQ(dicomtest::WriteFile(file, "D:\\src\\image.dcm", EXS_LittleEndianExplicit), DCM_NORMAL);
    return m_root.Host("D:\\src\\image.dcm");
  }
  TempRoot m_root;
  std::string m_in;
};

TEST_F(ScpStoreTest, ANameTakenBetweenLookAndCreationIsNotOverwritten) {
  if (!dicomtest::ToolAvailable("storescu")) GTEST_SKIP() << "DCMTK tools are not installed";
  std::string image = WriteImage("1.2.3.4");
  RacingFactory racing("D:\\in\\1_2_3_4.dcm", m_in + "/1_2_3_4.dcm");
  IDcmPALFactory* saved = IDcmPALFactory::m_spPALFactory;
  IDcmPALFactory::m_spPALFactory = &racing;
  {
    OurSCP scp("D:\\in");
    std::string out;
    EXPECT_EQ(dicomtest::RunTool({"storescu", "-aec", "HALSCP", "127.0.0.1", std::to_string(scp.Port()), image}, &out),
              0)
        << out;
    ASSERT_TRUE(scp.WaitForResults(1, std::chrono::seconds(10)));
    EXPECT_EQ(scp.Stored(), 1);
  }
  IDcmPALFactory::m_spPALFactory = saved;
  EXPECT_EQ(FileNames(m_in), (std::vector<std::string>{"1_2_3_4.dcm", "1_2_3_4_0.dcm"}));
  EXPECT_EQ(m_root.ReadFile("D:\\in\\1_2_3_4.dcm"), "another writer's object");
  std::string dump;
  EXPECT_EQ(dicomtest::RunTool({"dcmdump", "+P", "0008,0018", m_in + "/1_2_3_4_0.dcm"}, &dump), 0) << dump;
  EXPECT_NE(dump.find("[1.2.3.4]"), std::string::npos) << dump;
}

TEST_F(ScpStoreTest, ParallelStoresOfOneInstanceEachKeepAFile) {
  if (!dicomtest::ToolAvailable("storescu")) GTEST_SKIP() << "DCMTK tools are not installed";
  std::string image = WriteImage("1.2.826.0.1.3680043.2.5");
  constexpr int kSenders = 6;
  OurSCP scp("D:\\in");
  std::vector<int> codes(kSenders, -1);
  std::vector<std::thread> senders;
  for (int i = 0; i < kSenders; ++i)
    senders.emplace_back([&, i] {
      codes[static_cast<size_t>(i)] =
          dicomtest::RunTool({"storescu", "-aec", "HALSCP", "127.0.0.1", std::to_string(scp.Port()), image});
    });
  for (std::thread& t : senders) t.join();
  ASSERT_TRUE(scp.WaitForResults(kSenders, std::chrono::seconds(20)));
  for (int c : codes) EXPECT_EQ(c, 0);
  EXPECT_EQ(scp.Stored(), kSenders);
  std::vector<std::string> files = FileNames(m_in);
  ASSERT_EQ(files.size(), static_cast<size_t>(kSenders));
  std::string reference;
  ASSERT_EQ(dicomtest::RunTool({"dcmdump", "+L", "+P", "7fe0,0010", image}, &reference), 0);
  for (const std::string& f : files) {
    std::string dump;
    EXPECT_EQ(dicomtest::RunTool({"dcmdump", "+L", "+P", "7fe0,0010", m_in + "/" + f}, &dump), 0) << f;
    EXPECT_EQ(dump, reference) << f;
  }
}

// File objects that hold the receiver after its first write of a data set
// part into a file: the moment a receive is cut off, or the process killed,
// with part of an object written.
class HeldWriteFile : public MyDcmFile {
 public:
  struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool holding = false, released = false;
    std::string path;  // the file written when held
  };
  explicit HeldWriteFile(Gate& gate) : m_gate(gate) {}
  void* Open(const char* path, const char* mode) override {
    void* f = MyDcmFile::Open(path, mode);
    if (f && mode[0] == 'w') m_paths[f] = path;
    return f;
  }
  bool Write(void* file, const void* buffer, int32_t length, int32_t* count) override {
    bool ok = MyDcmFile::Write(file, buffer, length, count);
    if (length > 1000 && m_paths.count(file)) {
      std::unique_lock<std::mutex> l(m_gate.lock);
      if (!m_gate.holding) {
        m_gate.holding = true;
        m_gate.path = m_paths[file];
        m_gate.changed.notify_all();
        m_gate.changed.wait_for(l, std::chrono::seconds(30), [&] { return m_gate.released; });
      }
    }
    return ok;
  }
  bool Close(void* file) override {
    m_paths.erase(file);
    return MyDcmFile::Close(file);
  }

 private:
  Gate& m_gate;
  std::map<void*, std::string> m_paths;
};

class HeldWriteFactory : public MyDcmPALFactory {
 public:
  IDcmFile* CreateFile() override { return new HeldWriteFile(gate); }
  HeldWriteFile::Gate gate;
};

TEST_F(ScpStoreTest, AnObjectCutOffWhileArrivingIsNeverUnderItsNameAndAWholeOneIs) {
  if (!dicomtest::ToolAvailable("storescu")) GTEST_SKIP() << "DCMTK tools are not installed";
  // An image of 16 MB: more than the connection's buffers hold, so that the
  // sender's end stops it half-way.
  DcmDataset* ds = dicomtest::MakeUltrasoundImage(4096, 4096, 1);
  ds->PutString(0x0008, 0x0018, "1.2.826.0.1.3680043.2.9");
  DcmFile image;
  image.SetDataset(ds, true);
  ASSERT_EQ(dicomtest::WriteFile(image, "D:\\src\\big.dcm", EXS_LittleEndianExplicit), DCM_NORMAL);
  const std::string source = m_root.Host("D:\\src\\big.dcm");
  HeldWriteFactory held;
  IDcmPALFactory* saved = IDcmPALFactory::m_spPALFactory;
  IDcmPALFactory::m_spPALFactory = &held;
  {
    OurSCP scp("D:\\in");
    pid_t sender = SpawnTied({"storescu", "-aec", "HALSCP", "127.0.0.1", std::to_string(scp.Port()), source}, true);
    ASSERT_GT(sender, 0);
    {
      std::unique_lock<std::mutex> l(held.gate.lock);
      ASSERT_TRUE(held.gate.changed.wait_for(l, std::chrono::seconds(20), [&] { return held.gate.holding; }));
    }
    // Part of the object is written: what a kill at this moment leaves.
    std::vector<std::string> during = FileNames(m_in);
    EXPECT_EQ(during, (std::vector<std::string>{"1_2_826_0_1_3680043_2_9.part"}));
    // The sender goes away half-way.
    kill(sender, SIGKILL);
    int status = 0;
    while (waitpid(sender, &status, 0) < 0 && errno == EINTR) {
    }
    {
      std::lock_guard<std::mutex> l(held.gate.lock);
      held.gate.released = true;
      held.gate.changed.notify_all();
    }
    ASSERT_TRUE(scp.WaitForResults(1, std::chrono::seconds(20)));
    EXPECT_TRUE(scp.Results().back()->IsError());
    EXPECT_EQ(scp.Stored(), 0);
    EXPECT_TRUE(FileNames(m_in).empty());
    // A whole receive is a file of its own name that DCMTK reads.
    std::string out;
    EXPECT_EQ(dicomtest::RunTool({"storescu", "-aec", "HALSCP", "127.0.0.1", std::to_string(scp.Port()), source}, &out),
              0)
        << out;
    ASSERT_TRUE(scp.WaitForResults(2, std::chrono::seconds(20)));
    EXPECT_EQ(scp.Stored(), 1);
  }
  IDcmPALFactory::m_spPALFactory = saved;
  ASSERT_EQ(FileNames(m_in), (std::vector<std::string>{"1_2_826_0_1_3680043_2_9.dcm"}));
  std::string reference, dump;
  ASSERT_EQ(dicomtest::RunTool({"dcmdump", "+P", "0008,0018", "+P", "7fe0,0010", source}, &reference), 0);
  EXPECT_EQ(dicomtest::RunTool({"dcmdump", "+P", "0008,0018", "+P", "7fe0,0010", m_in + "/1_2_826_0_1_3680043_2_9.dcm"},
                               &dump),
            0)
      << dump;
  EXPECT_EQ(dump, reference);
  EXPECT_GT(dicomtest::Slurp(m_in + "/1_2_826_0_1_3680043_2_9.dcm").size(), size_t{16} << 20);
}

// One association proposing the image class in two syntaxes: context 1
// (Implicit VR Little Endian) is accepted, context 3 (JPEG Extended, which
// the SCP does not take) is refused.
struct Client {
  explicit Client(uint16_t port) {
    FillRemote(cfg, "HALSCP", port);
    cfg.m_vpLocalTransSyntax = {"1.2.840.10008.1.2", "1.2.840.10008.1.2.4.51"};
    ok = nettest::Associate(scu, cfg, kUsImageClass);
  }
  // Sends the command (and data set) on the context and reads what comes back.
  void Send(DcmCmdSet& cmd, DcmDataset* data, uint8_t context) {
    DcmPDataPDU* pdata = scu.GetPDataPDU();
    pdata->Reset();
    pdata->AddPDV(&cmd, DcmPDV::PDV_COMMAND, false, true);
    if (data) pdata->AddPDV(data, DcmPDV::PDV_DATASET, false, true);
    pdata->SetContext(context, "1.2.840.10008.1.2");
    ASSERT_EQ(scu.StateEvent(EVT_P_DATA_RQ, scu.GetState()), DCM_NORMAL);
    pdata->Reset();
    ASSERT_EQ(scu.WaitForPDU(event), DCM_NORMAL);
  }
  DcmStorageSCU scu;
  DcmConfigParam cfg;
  bool ok = false;
  int32_t event = EVT_RECEIVE_FAILED;
};

struct RefusedCase {
  const char* what;
  // The request's command; the data set to send with it, if any, is filled in.
  std::function<std::unique_ptr<DcmCmdSet>(DcmDataset&)> build;
  uint8_t context;
  const DcmStatus& scpResult;
  uint32_t abortSource, abortReason;
};

TEST_F(ScpStoreTest, RequestsOutsideTheTermsAreAbortedAndNothingIsStored) {
  auto store = [](const char* instance) {
    return [instance](DcmDataset& data) -> std::unique_ptr<DcmCmdSet> {
      auto cmd = std::make_unique<CStoreRQCmd>();
      DcmCmd::BuildCStoreRQ(*cmd, 1, kUsImageClass, instance, 0, 0, nullptr);
      data.PutString(0x0008, 0x0016, kUsImageClass);
      data.PutString(0x0008, 0x0018, instance);
      data.PutString(0x0010, 0x0010, "REX^DOG");
      return cmd;
    };
  };
  const RefusedCase cases[] = {
      {"C-STORE on a refused context", store("1.2.3.4"), 3, DCM_ERR_NO_PRESENTATION_CONTEXT, 2, 6},
      {"C-ECHO on a refused context",
       [](DcmDataset&) -> std::unique_ptr<DcmCmdSet> {
         auto cmd = std::make_unique<CEchoRQCmd>();
         DcmCmd::BuildCEchoRQ(*cmd, 1, "1.2.840.10008.1.1");
         return cmd;
       },
       3,
       DCM_ERR_NO_PRESENTATION_CONTEXT, 2, 6},
      // The instance UID would make the file name: it must be a UID.
      {"C-STORE of an instance that is not a UID", store("1.2.3\n..\x1b[2J\\..\\..\\x"), 1, DCM_ERR_INVALID_VALUE, 0,
       0},
  };
  DcmFrameworkLog& log = DcmFrameworkLog::Instance();
  log.Init();
  ASSERT_TRUE(log.Open("D:\\LOGS\\store.log", 1));
  {
    OurSCP scp("D:\\in");
    size_t served = 0;
    for (const RefusedCase& c : cases) {
      SCOPED_TRACE(c.what);
      Client client(scp.Port());
      ASSERT_TRUE(client.ok);
      DcmDataset data;
      std::unique_ptr<DcmCmdSet> cmd = c.build(data);
      client.Send(*cmd, data.Card() ? &data : nullptr, c.context);
      ASSERT_EQ(client.event, EVT_A_ABORT_PDU_RCV);
      auto* abort = static_cast<DcmAbortPDU*>(client.scu.GetPDU(7));
      ASSERT_EQ(abort->Parse(), DCM_NORMAL);
      EXPECT_EQ(client.scu.StateEvent(client.event, client.scu.GetState()), DCM_ERR_ASSOCIATION_ABORTED);
      EXPECT_EQ(abort->GetSource(), c.abortSource);
      EXPECT_EQ(abort->GetReason(), c.abortReason);
      ASSERT_TRUE(scp.WaitForResults(++served, std::chrono::seconds(10)));
      EXPECT_EQ(*scp.Results().back(), c.scpResult);
    }
    EXPECT_EQ(scp.Stored(), 0);
  }
  log.Release();
  EXPECT_TRUE(FileNames(m_in).empty());
  // Peer text reaches the log as one line without its control characters.
  std::string text = m_root.ReadFile("D:\\LOGS\\store.log");
  EXPECT_NE(text.find("bad SOP Instance UID 1.2.3?..?[2J\\..\\..\\x\n"), std::string::npos) << text;
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
}

TEST(ScpNames, OnlyAUidMakesAFileName) {
  struct Case {
    std::string uid;
    bool valid;
  };
  const Case cases[] = {
      {"1.2.3.4", true},
      {"0.0", true},
      {std::string(64, '1'), true},
      {"", false},
      {std::string(65, '1'), false},
      {".1.2", false},
      {"1.2.", false},
      {"1..2", false},
      {"1.2.a", false},
      {"1.2/3", false},
      {"1.2\\3", false},
      {"..", false},
      {"1.2 ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(DcmSCP::IsValidUID(c.uid), c.valid) << c.uid;
}

}  // namespace
