#pragma once
// Peers and servers for the network tests: free loopback ports, DCMTK tools
// started with an argument vector and stopped again, our own SCP serving
// connections on threads, and a small image provider.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../DicomTestSupport.h"
#include "support/FreePort.h"
#include "support/TiedChild.h"
#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrmConfig.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmPixelData.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmUID.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmParam.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmSCP.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmSCU.h"

extern char** environ;

namespace nettest {

// The files in a folder (not its dot entries), as paths.
inline std::vector<std::string> ListFiles(const std::string& dir) {
  std::vector<std::string> out;
  DIR* d = opendir(dir.c_str());
  if (!d) return out;
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') out.push_back(dir + "/" + e->d_name);
  closedir(d);
  return out;
}

inline uint16_t FreePort() { return FreeLoopbackPort(); }

inline bool PortAccepts(uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
  close(fd);
  return ok;
}

// A peer program running for the length of a test (and no longer, even
// when the test process dies).
class Peer {
 public:
  // waitSteps: how many 10 ms steps the peer gets to open its port; with an
  // output path what the peer prints goes there.
  Peer(const std::vector<std::string>& args, uint16_t port, int waitSteps = 400, const std::string& output = "") {
    m_pid = output.empty() ? SpawnTied(args, true) : SpawnTiedTo(args, output);
    // Readiness: the port accepts connections (bounded polling).
    for (int i = 0; i < waitSteps && m_pid > 0 && !PortAccepts(port); ++i) {
      int st = 0;
      if (waitpid(m_pid, &st, WNOHANG) == m_pid) {
        m_pid = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_ready = m_pid > 0 && PortAccepts(port);
  }
  ~Peer() { Stop(); }
  bool Ready() const { return m_ready; }
  // Stops the peer and checks it ended.
  bool Stop() {
    const bool ended = StopChild(m_pid);
    m_pid = -1;
    return ended;
  }

 private:
  pid_t m_pid = -1;
  bool m_ready = false;
};

// Our SCP on a loopback port: one thread accepts, each connection is served
// on its own thread, as the job framework's SCP processor does.
class OurSCP : public DcmServiceProgressNotifyInterface {
 public:
  explicit OurSCP(const char* storePath, const char* aeTitle = "HALSCP", uint32_t receiveTimeout = 5)
      : m_storePath(storePath), m_receiveTimeout(receiveTimeout) {
    m_config.UseAllTransferSyntaxes();
    std::snprintf(m_config.m_local.aeTitle, 17, "%s", aeTitle);
    m_config.m_local.maxPDU = 0x10000;
    m_config.m_remote.maxPDU = 0x10000;
    m_listener = DcmPALFactory()->CreateSocket();
    m_listener->Create(1);
    m_listener->Listen("127.0.0.1", 0, 8);
    m_port = m_listener->GetLocalPort();
    m_thread = std::thread([this] { Run(); });
  }
  ~OurSCP() override {
    m_stop = true;
    m_thread.join();
    for (auto& t : m_workers) t.join();
    DcmPALFactory()->ReleaseSocket(m_listener);
  }
  uint16_t Port() const { return m_port; }
  // Served associations read the list while they negotiate.
  void SetAllowedCallingAETitles(const std::vector<std::string>& titles) {
    std::lock_guard<std::mutex> l(m_configLock);
    m_config.m_allowedCallingAETitles = titles;
  }
  int Stored() const { return m_stored; }
  std::vector<const DcmStatus*> Results() {
    std::lock_guard<std::mutex> l(m_lock);
    return m_results;
  }
  std::vector<std::string> Reports() {
    std::lock_guard<std::mutex> l(m_lock);
    return m_reports;
  }
  // A storage commitment report as the framework's notifier saw it.
  struct Report {
    std::string transactionUID, callingAE, peerHost;
    bool taken = false;
    std::shared_ptr<DcmDataset> data;
  };
  // Decides whether a report belongs to a waiting job (as the framework's
  // notifier does); without one every report is taken.
  void SetReportMatcher(std::function<bool(const DcmSCP&)> match) {
    std::lock_guard<std::mutex> l(m_lock);
    m_match = std::move(match);
  }
  std::vector<Report> ReportRecords() {
    std::lock_guard<std::mutex> l(m_lock);
    return m_reportRecords;
  }
  // Waits until n connections have ended (bounded by limit); false otherwise.
  bool WaitForResults(size_t n, std::chrono::seconds limit) {
    std::unique_lock<std::mutex> l(m_lock);
    return m_changed.wait_for(l, limit, [&] { return m_results.size() >= n; });
  }
  const DcmStatus& Notify(DcmULService* service) override {
    DcmSCP* scp = static_cast<DcmSCP*>(service);
    if (scp->GetNotifyKind() == 0 && scp->GetCommandField() == 0x0001) scp->SetStorePath(m_storePath.c_str());
    if (scp->GetNotifyKind() == 1) ++m_stored;
    if (scp->GetNotifyKind() == 0 && scp->GetCommandField() == 0x0100) {
      std::lock_guard<std::mutex> l(m_lock);
      Report r{scp->GetTransactionUID(), scp->GetCallingAETitle(), scp->GetPeerHost(), false, nullptr};
      r.taken = !m_match || m_match(*scp);
      if (r.taken) {
        m_reports.push_back(scp->GetTransactionUID());
        r.data.reset(scp->TakeReportDataset());
      }
      m_reportRecords.push_back(r);
      m_changed.notify_all();
      if (!r.taken) return DCM_ERR_USER_REJECTION;
    }
    return DCM_NORMAL;
  }

 private:
  void Run() {
    while (!m_stop) {
      IDcmSocket* s = m_listener->Accept(50);
      if (!s) continue;
      m_workers.emplace_back([this, s] { Serve(s); });
    }
  }
  void Serve(IDcmSocket* s) {
    DcmSCP scp;
    scp.UseOwnPDUBuffer(0x10000 + 128);
    scp.SetConfig(&m_config);
    scp.SetSocket(s);
    scp.SetReceiveTimeout(m_receiveTimeout);
    const DcmStatus* r = &scp.InitSCPParam();
    scp.SetProgressNotify(this);
    if (r->IsGood()) {
      std::lock_guard<std::mutex> l(m_configLock);
      r = &scp.AcceptAssociation();
    }
    if (r->IsGood()) r = &scp.ExcuteSCPService();
    std::lock_guard<std::mutex> l(m_lock);
    m_results.push_back(r);
    m_changed.notify_all();
  }
  DcmConfigParam m_config;
  std::mutex m_configLock;
  std::string m_storePath;
  uint32_t m_receiveTimeout;
  IDcmSocket* m_listener = nullptr;
  uint16_t m_port = 0;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_stored{0};
  std::thread m_thread;
  std::vector<std::thread> m_workers;
  std::mutex m_lock;
  std::vector<const DcmStatus*> m_results;
  std::vector<std::string> m_reports;
  std::vector<Report> m_reportRecords;
  std::function<bool(const DcmSCP&)> m_match;
  std::condition_variable m_changed;
};

// Ultrasound images of a chosen size whose pixels are a known pattern.
class TestImages : public DcmShareData {
 public:
  TestImages(int count, uint16_t rows, uint16_t columns, uint16_t samples = 1, uint16_t bits = 8,
             const char* sopClass = "1.2.840.10008.5.1.4.1.1.6.1")
      : m_count(count), m_rows(rows), m_columns(columns), m_samples(samples), m_bits(bits), m_class(sopClass) {}
  int32_t GetImageNum() override { return m_count; }
  DcmDataset* GetImageDataset(int32_t i) override {
    DcmDataset* ds = new DcmDataset();
    ds->PutString(0x0008, 0x0016, m_class.c_str());
    char uid[65];
    DcmUID::GenerateUID(uid);
    ds->PutString(0x0008, 0x0018, uid);
    m_uids.push_back(uid);
    ds->PutString(0x0008, 0x0060, "US");
    ds->PutString(0x0010, 0x0010, "Rex^Dog");
    ds->PutString(0x0010, 0x0020, ("PID" + std::to_string(i)).c_str());
    ds->PutUint16(0x0028, 0x0002, m_samples);
    ds->PutString(0x0028, 0x0004, m_samples == 3 ? "RGB" : "MONOCHROME2");
    if (m_samples == 3) ds->PutUint16(0x0028, 0x0006, 0);
    ds->PutUint16(0x0028, 0x0010, m_rows);
    ds->PutUint16(0x0028, 0x0011, m_columns);
    ds->PutUint16(0x0028, 0x0100, m_bits);
    ds->PutUint16(0x0028, 0x0101, m_bits);
    ds->PutUint16(0x0028, 0x0102, static_cast<uint16_t>(m_bits - 1));
    ds->PutUint16(0x0028, 0x0103, 0);
    ds->Insert(new DcmPixelData(DcmTag(0x7FE0, 0x0010, m_bits == 16 ? EVR_OW : EVR_OB), 0), true);
    return ds;
  }
  uint32_t FrameBytes() const { return uint32_t(m_rows) * m_columns * m_samples * (m_bits / 8); }
  bool GetImageFrame(int32_t, int32_t, uint8_t*& frame, uint32_t& length, const TmpFileShareParam&) override {
    IDcmMemoryHandle* mem = DcmPALFactory()->CreateMemoryHandle();
    if (!frame || length != FrameBytes()) {
      if (frame) mem->Free(frame);
      frame = static_cast<uint8_t*>(mem->Alloc(FrameBytes()));
    }
    DcmPALFactory()->ReleaseMemoryHandle(mem);
    length = FrameBytes();
    for (uint32_t i = 0; i < length; ++i) frame[i] = static_cast<uint8_t>(i * 7 + 3);
    return true;
  }
  std::vector<std::string> m_uids;

 private:
  int m_count;
  uint16_t m_rows, m_columns, m_samples, m_bits;
  std::string m_class;
};

inline void FillRemote(DcmConfigParam& cfg, const char* aet, uint16_t port, uint32_t pdu = 0x4000) {
  std::snprintf(cfg.m_local.aeTitle, 17, "%s", "HALSCU");
  std::snprintf(cfg.m_remote.aeTitle, 17, "%s", aet);
  std::snprintf(cfg.m_remote.host, 64, "%s", "127.0.0.1");
  cfg.m_remote.port = port;
  cfg.m_remote.maxPDU = pdu;
  cfg.m_local.maxPDU = pdu;
}

// Gives an SCU its own PDU buffer and the configuration, proposes one SOP
// class and opens the association.
inline ::testing::AssertionResult Associate(DcmSCU& scu, DcmConfigParam& cfg, const char* sopClass) {
  scu.UseOwnPDUBuffer(0x4000 + 128);
  scu.SetConfig(&cfg);
  const DcmStatus& init = scu.InitAssocParam(&cfg);
  if (!(init == DCM_NORMAL)) return ::testing::AssertionFailure() << "association parameters refused, code " << init.GetCode();
  scu.AddPresentationContexts(sopClass);
  const DcmStatus& a = scu.Associate();
  if (!(a == DCM_NORMAL)) return ::testing::AssertionFailure() << "association refused, code " << a.GetCode();
  return ::testing::AssertionSuccess();
}

// A worklist folder for wlmscpfs under dir ("WLM" is the called title):
// each entry is written as a dump and made a worklist file by dump2dcm.
struct WorklistEntry {
  int number;
  const char* name;  // empty: the entry names no animal
  const char* modality;
  const char* date = "20240102";
  const char* id = nullptr;  // default "P<number>"; empty: none
  const char* study = nullptr;  // default "1.2.826.0.1.98.1.<number>"
  const char* birth = "20200101";
  const char* extra = "";  // further dump lines, each ending in a newline
  const char* charset = "ISO_IR 100";  // its Specific Character Set; the name's bytes are in it
};

inline ::testing::AssertionResult WriteWorklist(const std::string& dir, const std::vector<WorklistEntry>& entries) {
  mkdir(dir.c_str(), 0755);
  mkdir((dir + "/WLM").c_str(), 0755);
  { std::ofstream lock(dir + "/WLM/lockfile"); }
  for (const WorklistEntry& e : entries) {
    std::string n = std::to_string(e.number), dump = dir + "/e" + n + ".dump";
    std::string id = e.id ? e.id : "P" + n;
    {
      std::ofstream out(dump);
      out << "(0008,0005) CS [" << e.charset << "]\n(0008,0050) SH [ACC" << n << "]\n";
      if (*e.name) out << "(0010,0010) PN [" << e.name << "]\n";
      if (!id.empty()) out << "(0010,0020) LO [" << id << "]\n";
      out << "(0010,0030) DA [" << e.birth << "]\n(0010,0040) CS [O]\n" << e.extra
          << "(0020,000d) UI [" << (e.study ? std::string(e.study) : "1.2.826.0.1.98.1." + n)
          << "]\n(0032,1060) LO [Abdomen]\n"
          << "(0040,0100) SQ (Sequence with undefined length #=1)\n"
          << "(fffe,e000) na (Item with undefined length #=1)\n"
          << "(0008,0060) CS [" << e.modality << "]\n(0040,0001) AE [HALSCU]\n"
          << "(0040,0002) DA [" << e.date << "]\n(0040,0003) TM [0900]\n"
          << "(0040,0007) LO [Scan]\n(0040,0009) SH [SPS" << n << "]\n"
          << "(fffe,e00d) na (ItemDelimitationItem)\n(fffe,e0dd) na (SequenceDelimitationItem)\n"
          << "(0040,1001) SH [RP" << n << "]\n";
    }
    std::string log;
    if (dicomtest::RunTool({"dump2dcm", "-g", dump, dir + "/WLM/e" + n + ".wl"}, &log) != 0)
      return ::testing::AssertionFailure() << "dump2dcm: " << log;
  }
  return ::testing::AssertionSuccess();
}

// wlmscpfs serving the entries from a folder under root, on a free port;
// null (with the failure recorded) when it could not start. With
// namesCharset each answer names its entry's character set, as a server
// holding several sets does.
inline std::unique_ptr<Peer> StartWorklistPeer(const std::string& root, const std::vector<WorklistEntry>& entries,
                                               uint16_t& port, bool namesCharset = false) {
  std::string dir = root + "/wl";
  ::testing::AssertionResult written = WriteWorklist(dir, entries);
  if (!written) {
    ADD_FAILURE() << written.message();
    return nullptr;
  }
  port = FreePort();
  std::vector<std::string> args{"wlmscpfs", "-dfp", dir, std::to_string(port)};
  if (namesCharset) args.insert(args.begin() + 1, "-csk");
  auto peer = std::make_unique<Peer>(args, port);
  if (!peer->Ready()) {
    ADD_FAILURE() << "wlmscpfs did not start";
    return nullptr;
  }
  return peer;
}

// A loopback server of a service type for a transaction.
inline DcmFrmDataStruct::DcmRemoteConfig Remote(int32_t type, const char* aet, uint16_t port, const char* name) {
  DcmFrmDataStruct::DcmRemoteConfig r;
  r.service.serviceType = type;
  std::snprintf(r.service.serviceName, sizeof(r.service.serviceName), "%s", name);
  std::snprintf(r.associate.aeTitle, 17, "%s", aet);
  std::snprintf(r.associate.host, 64, "%s", "127.0.0.1");
  r.associate.port = port;
  r.associate.maxPDU = 0x4000;
  // Waits for answers look at cancels every second.
  r.service.fourthTiming = 1;
  return r;
}

}  // namespace nettest
