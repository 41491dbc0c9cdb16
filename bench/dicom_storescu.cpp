// Sending 100 ultrasound images of 1.4 MB (800 x 600 RGB) to DCMTK's storescp
// on loopback: our storage SCU beside DCMTK's storescu sending the same
// images to the same storescp, the two taking turns (which goes first
// alternates), in the same run; the ratio of the medians of their times is
// printed. Our socket turns off the delayed-acknowledgement wait (no Nagle);
// the DCMTK tools do so only with TCP_NODELAY=1 in their environment, which
// they are given, or each response would wait about 40 ms and the reference
// would measure the stall instead of the transfer. Each side also sends one
// image alone: storescu's figure holds its process start and dictionary
// (tens of milliseconds), so the images beyond the first are compared
// apart as well. What the benchmark writes
// (the file storescu sends) is removed when it ends. A second pair sends 200
// images as one transaction through the job framework (its storage job on
// its queue's thread) beside storescu sending 200 files, with 16 and 64 KiB
// PDUs on both sides. A third pair times an exam's send as End Exam queues
// it: 200 pictures (640 x 480) made into Secondary Capture instances and
// sent by the background sender, from the queue to the last response,
// beside storescu sending those 200 instances to the same storescp.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchRatio.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALFactory.h"
#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmDict.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmPixelData.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmUID.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmParam.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmSCU.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFramework.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HBackgroundDicomSender.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDcmAppFactory.h"
#include "zivudid/framework/commontool/pictures/HPhotoFile.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"
#include "zivudid/peripheral/file/HHostPath.h"

extern char** environ;

namespace {
constexpr int kImages = 100;
constexpr uint16_t kRows = 600, kColumns = 800;

uint16_t FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
  socklen_t len = sizeof(a);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

bool PortAccepts(uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
  close(fd);
  return ok;
}

// The DCMTK tools' environment: ours with TCP_NODELAY=1.
std::vector<char*>& ToolEnvironment() {
  static std::vector<char*> env = [] {
    std::vector<char*> e;
    static char noDelay[] = "TCP_NODELAY=1";
    for (char** p = environ; *p; ++p)
      if (std::strncmp(*p, "TCP_NODELAY=", 12) != 0) e.push_back(*p);
    e.push_back(noDelay);
    e.push_back(nullptr);
    return e;
  }();
  return env;
}

pid_t Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& s : args) argv.push_back(const_cast<char*>(s.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), ToolEnvironment().data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

int Wait(pid_t pid) {
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

class Images : public DcmShareData {
 public:
  int32_t GetImageNum() override { return kImages; }
  DcmDataset* GetImageDataset(int32_t) override {
    DcmDataset* ds = new DcmDataset();
    ds->PutString(0x0008, 0x0016, "1.2.840.10008.5.1.4.1.1.6.1");
    char uid[65];
    DcmUID::GenerateUID(uid);
    ds->PutString(0x0008, 0x0018, uid);
    ds->PutString(0x0008, 0x0060, "US");
    ds->PutUint16(0x0028, 0x0002, 3);
    ds->PutString(0x0028, 0x0004, "RGB");
    ds->PutUint16(0x0028, 0x0006, 0);
    ds->PutUint16(0x0028, 0x0010, kRows);
    ds->PutUint16(0x0028, 0x0011, kColumns);
    ds->PutUint16(0x0028, 0x0100, 8);
    ds->PutUint16(0x0028, 0x0101, 8);
    ds->PutUint16(0x0028, 0x0102, 7);
    ds->PutUint16(0x0028, 0x0103, 0);
    ds->Insert(new DcmPixelData(DcmTag(0x7FE0, 0x0010, EVR_OB), 0), true);
    return ds;
  }
  bool GetImageFrame(int32_t, int32_t, uint8_t*& frame, uint32_t& length, const TmpFileShareParam&) override {
    uint32_t bytes = uint32_t(kRows) * kColumns * 3;
    if (!frame) {
      IDcmMemoryHandle* mem = DcmPALFactory()->CreateMemoryHandle();
      frame = static_cast<uint8_t*>(mem->Alloc(bytes));
      DcmPALFactory()->ReleaseMemoryHandle(mem);
      for (uint32_t i = 0; i < bytes; ++i) frame[i] = static_cast<uint8_t>(i * 13);
    }
    length = bytes;
    return true;
  }
};

struct Archive {
  uint16_t port = 0;
  pid_t pid = -1;
  explicit Archive(uint32_t pdu = 131072) {
    port = FreePort();
    // --ignore: storescp receives everything but writes nothing, so the disk
    // does not take part in the measurement.
    pid = Spawn({"storescp", "--ignore", "-pdu", std::to_string(pdu), std::to_string(port)});
    for (int i = 0; i < 500 && !PortAccepts(port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~Archive() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      Wait(pid);
    }
  }
};

Archive& TheArchive() {
  static Archive archive;
  return archive;
}

bool SendOurs(uint16_t port, int32_t count = kImages) {
  DcmStorageSCU scu;
  DcmConfigParam cfg;
  std::snprintf(cfg.m_local.aeTitle, 17, "%s", "HALSCU");
  std::snprintf(cfg.m_remote.aeTitle, 17, "%s", "ANY-SCP");
  std::snprintf(cfg.m_remote.host, 64, "%s", "127.0.0.1");
  cfg.m_remote.port = port;
  cfg.m_remote.maxPDU = 131072;
  cfg.m_local.maxPDU = 131072;
  cfg.m_vpLocalTransSyntax = {"1.2.840.10008.1.2.1"};
  cfg.m_defaultTransferSyntax = "1.2.840.10008.1.2.1";
  scu.UseOwnPDUBuffer(131072 + 128);
  scu.SetConfig(&cfg);
  if (scu.InitAssocParam(&cfg).IsError()) return false;
  scu.AddPresentationContexts("1.2.840.10008.5.1.4.1.1.6.1");
  if (scu.Associate().IsError()) return false;
  struct Counted : Images {
    int32_t count = kImages;
    int32_t GetImageNum() override { return count; }
  } images;
  images.count = count;
  bool ok = scu.ProcessStorage(images, "1.2.840.10008.1.2.1").IsGood();
  if (ok) scu.Release();
  else scu.Abort();
  return ok;
}

// A folder of the benchmark's own, removed with everything in it when the
// program ends.
struct OwnFolder {
  std::string dir;
  explicit OwnFolder(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    if (mkdtemp(name.data())) dir = name.data();
  }
  ~OwnFolder() {
    if (!dir.empty()) Wait(Spawn({"rm", "-rf", dir}));
  }
};

// One image as a file for DCMTK's storescu, made by sending one of ours to a
// storescp that writes it.
std::string MakeFile() {
  static OwnFolder folder("dicom-storescu-src-");
  static std::string file = [] {
    const std::string& dir = folder.dir;
    uint16_t port = FreePort();
    pid_t pid = Spawn({"storescp", "-od", dir, "-pdu", "131072", std::to_string(port)});
    for (int i = 0; i < 500 && !PortAccepts(port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    DcmStorageSCU scu;
    DcmConfigParam cfg;
    std::snprintf(cfg.m_remote.host, 64, "%s", "127.0.0.1");
    std::snprintf(cfg.m_remote.aeTitle, 17, "%s", "ANY-SCP");
    std::snprintf(cfg.m_local.aeTitle, 17, "%s", "HALSCU");
    cfg.m_remote.port = port;
    cfg.m_vpLocalTransSyntax = {"1.2.840.10008.1.2.1"};
    scu.UseOwnPDUBuffer(0x4000 + 128);
    scu.SetConfig(&cfg);
    scu.InitAssocParam(&cfg);
    scu.AddPresentationContexts("1.2.840.10008.5.1.4.1.1.6.1");
    scu.Associate();
    struct One : Images {
      int32_t GetImageNum() override { return 1; }
    } one;
    scu.ProcessStorage(one, "1.2.840.10008.1.2.1");
    scu.Release();
    kill(pid, SIGTERM);
    Wait(pid);
    std::string found;
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') found = dir + "/" + e->d_name;
      closedir(d);
    }
    return found;
  }();
  return file;
}

void BM_StorageSCUBesideStorescu(benchmark::State& state) {
  MyDcmPALFactory::Install();
  DcmDict::Instance().Load(true);
  Archive& a = TheArchive();
  std::string file = MakeFile();
  if (file.empty()) {
    state.SkipWithError("no file for storescu");
    return;
  }
  std::vector<std::string> args = {"storescu", "-pdu", "131072", "-xe", "127.0.0.1", std::to_string(a.port)};
  const int32_t images = static_cast<int32_t>(state.range(0));
  for (int i = 0; i < images; ++i) args.push_back(file);
  benchratio::Alternate(
      state, images == 1 ? "ours one" : "ours", images == 1 ? "storescu one" : "storescu",
      [&] {
        if (!SendOurs(a.port, images)) state.SkipWithError("send failed");
      },
      [&] {
        if (Wait(Spawn(args)) != 0) state.SkipWithError("storescu failed");
      });
  state.counters["images"] = images;
}

// The 100 images, and one image alone: what a send costs before its images
// (storescu's process start and dictionary, either side's association), so
// that the images' own cost can be told apart.
BENCHMARK(BM_StorageSCUBesideStorescu)->Arg(kImages)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(15);

constexpr int kFrameworkImages = 200;

// The end of one transaction's job, as the framework announces it.
class JobEnd : public DcmFrmDataStruct::DcmInfoNotify {
 public:
  void OnJobInfo(const DcmFrmDataStruct::DcmJobInfo& info) override {
    std::lock_guard<std::mutex> l(m_lock);
    if (DcmFrmDataStruct::IsFinalJobState(info.state)) {
      m_state = info.state;
      m_changed.notify_all();
    }
  }
  int32_t Wait() {
    std::unique_lock<std::mutex> l(m_lock);
    m_changed.wait_for(l, std::chrono::seconds(120), [&] { return m_state >= 0; });
    return m_state;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  int32_t m_state = -1;
};

// The loopback storescp as a storage server of the framework.
DcmFrmDataStruct::DcmRemoteConfig StoreRemote(uint16_t port) {
  DcmFrmDataStruct::DcmRemoteConfig remote;
  remote.service.serviceType = DcmFrmDataStruct::StorageSCP;
  std::snprintf(remote.service.serviceName, sizeof(remote.service.serviceName), "%s", "Store");
  std::snprintf(remote.associate.aeTitle, 17, "%s", "ANY-SCP");
  std::snprintf(remote.associate.host, 64, "%s", "127.0.0.1");
  remote.associate.port = port;
  return remote;
}

bool SendThroughFramework(uint16_t port, uint32_t pdu) {
  IDcmTransactionCtrl* ctrl = DcmInterfaceFactory::GetInstance().GetTransactionCtrl();
  DcmFrmDataStruct::DcmID id;
  if (!ctrl || ctrl->CreateTransaction(id).IsEmpty()) return false;
  DcmFrmDataStruct::DcmLocalConfig local;
  std::snprintf(local.associate.aeTitle, 17, "%s", "HALSCU");
  local.associate.maxPDU = pdu;
  DcmFrmDataStruct::DcmRemoteConfig remote = StoreRemote(port);
  remote.associate.maxPDU = pdu;
  JobEnd end;
  struct Many : Images {
    int32_t GetImageNum() override { return kFrameworkImages; }
  };
  bool ok = ctrl->SetLocalConfig(id, local) && ctrl->AddRemoteConfig(id, remote) && ctrl->RegisterNotify(id, &end) &&
            ctrl->Commit(id, new Many());
  ok = ok && end.Wait() == DcmFrmDataStruct::JobSucceeded;
  ctrl->ReleaseTransaction(id);
  return ok;
}

void BM_FrameworkBesideStorescu(benchmark::State& state) {
  MyDcmPALFactory::Install();
  DcmDict::Instance().Load(true);
  const auto pdu = static_cast<uint32_t>(state.range(0));
  static std::map<uint32_t, std::unique_ptr<Archive>> archives;
  auto& a = archives[pdu];
  if (!a) a = std::make_unique<Archive>(pdu);
  const std::string file = MakeFile();
  DcmFrameworkManager* framework = DcmFrameworkManager::GetInstance();
  if (file.empty() || !framework) {
    state.SkipWithError("no file for storescu or no framework");
    return;
  }
  if (!framework->IsInitialized()) {
    framework->SetProcessMode(0);
    framework->Init();
  }
  std::vector<std::string> args = {"storescu", "-pdu", std::to_string(pdu), "-xe", "127.0.0.1",
                                   std::to_string(a->port)};
  for (int i = 0; i < kFrameworkImages; ++i) args.push_back(file);
  const bool small = pdu == 16384;
  benchratio::Alternate(
      state, small ? "framework 16K" : "framework 64K", small ? "storescu 16K" : "storescu 64K",
      [&] {
        if (!SendThroughFramework(a->port, pdu)) state.SkipWithError("framework send failed");
      },
      [&] {
        if (Wait(Spawn(args)) != 0) state.SkipWithError("storescu failed");
      });
  state.counters["images"] = kFrameworkImages;
}

BENCHMARK(BM_FrameworkBesideStorescu)->Arg(16384)->Arg(65536)->Unit(benchmark::kMillisecond)->Iterations(5);
constexpr int kExamImages = 200;
constexpr int32_t kExamWidth = 640, kExamHeight = 480;

// The exam: one picture on a drive of the benchmark's own root, listed 200
// times; and the instance it makes, written once, for storescu.
struct ExamFiles {
  OwnFolder root{"dicom-exam-send-"};
  std::string picture = "D:\\exam\\P.BMP";
  std::string instance;
  HDicomExamContext exam;
  ExamFiles() {
    HHostPath::SetRoot(root.dir);
    Wait(Spawn({"mkdir", "-p", root.dir + "/D/exam"}));
    std::vector<uint8_t> bgr(size_t(kExamWidth) * kExamHeight * 3);
    for (size_t i = 0; i < bgr.size(); ++i) bgr[i] = static_cast<uint8_t>(i * 13 + i / 4099);
    HBmpFile bmp;
    exam.record.basic->TAG_PatientID = "BENCH";
    exam.record.study->TAG_StudyDateTime = DateTimeToMs(LocalDateTimeNow());
    HDicomInstanceRequest r;
    r.sourcePath = picture;
    r.fileType = 0;
    r.targetPath = "D:\\exam\\P.dcm";
    std::string error;
    if (bmp.SetPixels(kExamWidth, kExamHeight, 24, bgr.data()) && bmp.Save(picture.c_str()) &&
        HDicomExamObjects::WriteInstance(exam, r, error))
      instance = root.dir + "/D/exam/P.dcm";
  }
};

bool SendExam(const ExamFiles& files, uint16_t port) {
  HDicomBackgroundTaskParam request;
  request.exam = files.exam;
  request.files.assign(kExamImages, files.picture);
  request.types.assign(kExamImages, 0);
  std::snprintf(request.local.associate.aeTitle, 17, "%s", "HALSCU");
  request.servers = {StoreRemote(port)};
  HBackgroundDicomSender& sender = HBackgroundDicomSender::GetInstance();
  const int32_t id = sender.Queue(std::move(request));
  HDicomSendTask task;
  for (int i = 0; id != 0 && i < 120000; ++i) {
    if (sender.GetTask(id, task) && (task.state == HDicomSendTask::Done || task.state == HDicomSendTask::Failed)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  sender.ClearEndedTasks();
  return id != 0 && task.state == HDicomSendTask::Done && task.instances == kExamImages;
}

void BM_ExamSendBesideStorescu(benchmark::State& state) {
  MyDcmPALFactory::Install();
  DcmDict::Instance().Load(true);
  // The factory the DICOM application installs: it makes the instances.
  SetDicomAppFactory(std::make_shared<HDcmAppFactory>());
  static ExamFiles files;
  DcmFrameworkManager* framework = DcmFrameworkManager::GetInstance();
  if (files.instance.empty() || !framework) {
    state.SkipWithError("no exam files or no framework");
    return;
  }
  if (!framework->IsInitialized()) {
    framework->SetProcessMode(0);
    framework->Init();
  }
  HBackgroundDicomSender::GetInstance().Start();
  Archive& a = TheArchive();
  std::vector<std::string> args = {"storescu", "-xe", "127.0.0.1", std::to_string(a.port)};
  for (int i = 0; i < kExamImages; ++i) args.push_back(files.instance);
  benchratio::Alternate(
      state, "exam send", "exam storescu",
      [&] {
        if (!SendExam(files, a.port)) state.SkipWithError("exam send failed");
      },
      [&] {
        if (Wait(Spawn(args)) != 0) state.SkipWithError("storescu failed");
      });
  HBackgroundDicomSender::GetInstance().Stop();
  SetDicomAppFactory(nullptr);
  state.counters["images"] = kExamImages;
}

BENCHMARK(BM_ExamSendBesideStorescu)->Unit(benchmark::kMillisecond)->Iterations(5);
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  benchratio::PrintRatios({{"ours", "storescu", "100 images: our storage SCU / storescu", 0.5},
                           {"ours one", "storescu one", "1 image: our storage SCU / storescu", 0},
                           {"framework 16K", "storescu 16K", "200 images, 16 KiB PDU: job framework / storescu", 0},
                           {"framework 64K", "storescu 64K", "200 images, 64 KiB PDU: job framework / storescu", 0},
                           {"exam send", "exam storescu", "End Exam, 200 pictures: background sender / storescu", 0}});
  // The images' own part: each side's 100 less its one.
  const double ours = benchratio::Median("ours") - benchratio::Median("ours one");
  const double reference = benchratio::Median("storescu") - benchratio::Median("storescu one");
  if (ours > 0 && reference > 0)
    std::printf("  %-44s %8.3f ms / %8.3f ms = %5.2f\n", "99 images beyond the first (100 less 1)", ours * 1e3,
                reference * 1e3, ours / reference);
  return 0;
}
