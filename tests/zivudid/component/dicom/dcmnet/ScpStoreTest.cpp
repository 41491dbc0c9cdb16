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

namespace {

// A peer written by hand, for what no tool sends: an association request
// with any maximum length, and a data set whose bytes are given as they are.
class RawPeer {
 public:
  explicit RawPeer(uint16_t port) {
    m_fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval limit{10, 0};
    setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    connected = connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
  }
  ~RawPeer() { close(m_fd); }
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;

  // An A-ASSOCIATE-RQ to HALSCP with one context (ID 1, 3, ...) per class,
  // each in Implicit VR Little Endian.
  void Associate(const std::vector<std::string>& classes, uint32_t maxLength) {
    std::vector<uint8_t> body = {0, 1, 0, 0};
    Pad(body, "HALSCP", 16);
    Pad(body, "RAWPEER", 16);
    body.resize(body.size() + 32, 0);
    Item(body, 0x10, Text("1.2.840.10008.3.1.1.1"));
    uint8_t id = 1;
    for (const std::string& c : classes) {
      std::vector<uint8_t> pc = {id, 0, 0, 0};
      Item(pc, 0x30, Text(c));
      Item(pc, 0x40, Text("1.2.840.10008.1.2"));
      Item(body, 0x20, pc);
      id = static_cast<uint8_t>(id + 2);
    }
    std::vector<uint8_t> user, max = {static_cast<uint8_t>(maxLength >> 24), static_cast<uint8_t>(maxLength >> 16),
                                      static_cast<uint8_t>(maxLength >> 8), static_cast<uint8_t>(maxLength)};
    Item(user, 0x51, max);
    Item(user, 0x52, Text("1.2.826.0.1.3680043.2.1143.1"));
    Item(body, 0x50, user);
    SendPDU(1, body);
  }
  // A C-STORE of the instance with the data set's bytes as given, on context 1.
  void Store(const char* sopClass, const char* instance, const std::vector<uint8_t>& dataset) {
    std::vector<uint8_t> cmd;
    Element(cmd, 0x0000, 0x0002, Uid(sopClass));
    Element(cmd, 0x0000, 0x0100, {0x01, 0x00});
    Element(cmd, 0x0000, 0x0110, {0x01, 0x00});
    Element(cmd, 0x0000, 0x0700, {0x00, 0x00});
    Element(cmd, 0x0000, 0x0800, {0x00, 0x00});
    Element(cmd, 0x0000, 0x1000, Uid(instance));
    std::vector<uint8_t> length;
    Put32LE(length, static_cast<uint32_t>(cmd.size()));
    std::vector<uint8_t> command;
    Element(command, 0x0000, 0x0000, length);
    command.insert(command.end(), cmd.begin(), cmd.end());
    SendPDU(4, Pdv(3, command));
    SendPDU(4, Pdv(2, dataset));
  }
  void Release() { SendPDU(5, {0, 0, 0, 0}); }
  // The next PDU's type (0 when none came) and body.
  uint8_t Receive(std::vector<uint8_t>& body) {
    uint8_t head[6];
    if (!ReadAll(head, 6)) return 0;
    const uint32_t n = (uint32_t{head[2]} << 24) | (uint32_t{head[3]} << 16) | (uint32_t{head[4]} << 8) | head[5];
    body.assign(n, 0);
    return n == 0 || ReadAll(body.data(), n) ? head[0] : 0;
  }
  // The Status (0000,0900) of the response command in a P-DATA-TF body.
  static int Status(const std::vector<uint8_t>& body) {
    const uint8_t tag[] = {0x00, 0x00, 0x00, 0x09, 0x02, 0x00, 0x00, 0x00};
    auto at = std::search(body.begin(), body.end(), std::begin(tag), std::end(tag));
    if (body.end() - at < 10) return -1;
    return at[8] | (at[9] << 8);
  }
  // The result of each presentation context of an A-ASSOCIATE-AC body.
  static std::vector<int> ContextResults(const std::vector<uint8_t>& body) {
    std::vector<int> results;
    for (size_t pos = 68; pos + 4 <= body.size();) {
      const size_t n = (size_t{body[pos + 2]} << 8) | body[pos + 3];
      if (body[pos] == 0x21 && pos + 7 < body.size()) results.push_back(body[pos + 6]);
      pos += 4 + n;
    }
    return results;
  }
  // Implicit VR Little Endian element.
  static void Element(std::vector<uint8_t>& to, uint16_t group, uint16_t element, const std::vector<uint8_t>& value,
                      uint32_t length = 0xFFFFFFFFu) {
    to.insert(to.end(), {static_cast<uint8_t>(group), static_cast<uint8_t>(group >> 8), static_cast<uint8_t>(element),
                         static_cast<uint8_t>(element >> 8)});
    Put32LE(to, length == 0xFFFFFFFFu ? static_cast<uint32_t>(value.size()) : length);
    to.insert(to.end(), value.begin(), value.end());
  }
  static std::vector<uint8_t> Uid(const char* uid) {
    std::vector<uint8_t> v = Text(uid);
    if (v.size() & 1) v.push_back(0);
    return v;
  }
  bool connected = false;

 private:
  static std::vector<uint8_t> Text(const std::string& t) { return {t.begin(), t.end()}; }
  static void Pad(std::vector<uint8_t>& to, const char* text, size_t n) {
    std::string t(text);
    t.resize(n, ' ');
    to.insert(to.end(), t.begin(), t.end());
  }
  static void Item(std::vector<uint8_t>& to, uint8_t type, const std::vector<uint8_t>& value) {
    to.insert(to.end(), {type, 0, static_cast<uint8_t>(value.size() >> 8), static_cast<uint8_t>(value.size())});
    to.insert(to.end(), value.begin(), value.end());
  }
  static void Put32LE(std::vector<uint8_t>& to, uint32_t v) {
    for (int i = 0; i < 4; ++i) to.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  static std::vector<uint8_t> Pdv(uint8_t control, const std::vector<uint8_t>& value) {
    const uint32_t n = static_cast<uint32_t>(value.size() + 2);
    std::vector<uint8_t> pdv = {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                                static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n), 1, control};
    pdv.insert(pdv.end(), value.begin(), value.end());
    return pdv;
  }
  void SendPDU(uint8_t type, const std::vector<uint8_t>& body) {
    const uint32_t n = static_cast<uint32_t>(body.size());
    std::vector<uint8_t> pdu = {type, 0, static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                                static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
    pdu.insert(pdu.end(), body.begin(), body.end());
    ASSERT_EQ(send(m_fd, pdu.data(), pdu.size(), MSG_NOSIGNAL), static_cast<ssize_t>(pdu.size()));
  }
  bool ReadAll(uint8_t* to, size_t n) {
    while (n > 0) {
      const ssize_t got = recv(m_fd, to, n, 0);
      if (got <= 0) return false;
      to += got;
      n -= static_cast<size_t>(got);
    }
    return true;
  }
  int m_fd = -1;
};

}  // namespace

// The request says the peer sets no limit (maximum length 0): accepted, and
// the association carries a store. A data set that does not read (a value
// whose length runs past the data set's end, or an instance other than the
// request's) is answered with a failure status and nothing is kept; the
// association goes on and the next, sound object is kept.
TEST_F(ScpStoreTest, ADataSetThatDoesNotReadIsAnsweredFailureAndNothingIsKept) {
  OurSCP scp("D:\\in");
  RawPeer peer(scp.Port());
  ASSERT_TRUE(peer.connected);
  peer.Associate({kUsImageClass}, 0);
  std::vector<uint8_t> body;
  ASSERT_EQ(peer.Receive(body), 2) << "A-ASSOCIATE-AC";
  EXPECT_EQ(RawPeer::ContextResults(body), (std::vector<int>{0}));
  auto dataset = [](const char* instance, uint32_t nameLength) {
    std::vector<uint8_t> d;
    RawPeer::Element(d, 0x0008, 0x0016, RawPeer::Uid(kUsImageClass));
    RawPeer::Element(d, 0x0008, 0x0018, RawPeer::Uid(instance));
    RawPeer::Element(d, 0x0010, 0x0010, {'R', 'E', 'X', ' '}, nameLength);
    return d;
  };
  struct Case {
    const char* what;
    const char* instance;
    std::vector<uint8_t> data;
    int status;
  };
  const Case cases[] = {
      {"a name whose length runs past the end", "1.2.3.5", dataset("1.2.3.5", 64), 0xC000},
      {"another instance than the request's", "1.2.3.6", dataset("1.2.3.7", 4), 0xA900},
      {"a sound object", "1.2.3.8", dataset("1.2.3.8", 4), 0x0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    peer.Store(kUsImageClass, c.instance, c.data);
    ASSERT_EQ(peer.Receive(body), 4) << "P-DATA-TF";
    EXPECT_EQ(RawPeer::Status(body), c.status);
  }
  peer.Release();
  EXPECT_EQ(peer.Receive(body), 6) << "A-RELEASE-RP";
  ASSERT_TRUE(scp.WaitForResults(1, std::chrono::seconds(10)));
  EXPECT_EQ(FileNames(m_in), (std::vector<std::string>{"1_2_3_8.dcm"}));
  std::string dump;
  EXPECT_EQ(dicomtest::RunTool({"dcmdump", m_in + "/1_2_3_8.dcm"}, &dump), 0) << dump;
}

// Classes this node does not serve are refused context by context in an
// acceptance, never by a rejection that invites the peer to try again; a
// title that is not this node's is rejected for good.
TEST_F(ScpStoreTest, UnservedClassesAreRefusedInTheAcceptanceAndAStrangeTitleForGood) {
  OurSCP scp("D:\\in");
  {
    RawPeer peer(scp.Port());
    ASSERT_TRUE(peer.connected);
    peer.Associate({"1.2.3.4.5.6.7", "1.2.840.10008.5.1.4.1.2.2.1"}, 16384);
    std::vector<uint8_t> body;
    ASSERT_EQ(peer.Receive(body), 2) << "A-ASSOCIATE-AC";
    EXPECT_EQ(RawPeer::ContextResults(body), (std::vector<int>{3, 3}));
    peer.Release();
    EXPECT_EQ(peer.Receive(body), 6) << "A-RELEASE-RP";
  }
  if (!dicomtest::ToolAvailable("findscu")) GTEST_SKIP() << "DCMTK tools are not installed";
  const std::string port = std::to_string(scp.Port());
  std::string out;
  // Study Root FIND and MOVE alone.
  EXPECT_NE(dicomtest::RunTool({"findscu", "-S", "-aec", "HALSCP", "-k", "QueryRetrieveLevel=STUDY", "127.0.0.1", port},
                               &out),
            0);
  EXPECT_NE(out.find("No Acceptable Presentation Contexts"), std::string::npos) << out;
  EXPECT_EQ(out.find("Association Rejected"), std::string::npos) << out;
  EXPECT_NE(dicomtest::RunTool({"movescu", "-S", "-aec", "HALSCP", "-k", "QueryRetrieveLevel=STUDY", "127.0.0.1", port},
                               &out),
            0);
  EXPECT_NE(out.find("No Acceptable Presentation Contexts"), std::string::npos) << out;
  EXPECT_NE(dicomtest::RunTool({"echoscu", "-aec", "OTHER", "127.0.0.1", port}, &out), 0);
  EXPECT_NE(out.find("Rejected Permanent"), std::string::npos) << out;
  EXPECT_NE(out.find("Called AE Title Not Recognized"), std::string::npos) << out;
  EXPECT_EQ(scp.Stored(), 0);
}
