#include "zivudid/component/dicom/dicomapp/src/HDcmMng.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HBackgroundDicomSender.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomTaskTreeAppProvider.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "pal/HPALFactory.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HFileMails.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/preset/HDicomPresets.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/component/dicom/dicomapp/src/mpps/HMppsSender.h"
#include "zivudid/component/dicom/dicomapp/src/qr/HQRRetrieve.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmSCP.h"
#include "zivudid/component/patient/HDicomDirArchives.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmLocalPresetDlg.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmPresetServerDlg.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmServicePresetDlg.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HLocalTcpIpPresetDlg.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALFactory.h"
#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFileParse.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFileShareData.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrameworkLog.h"
#include "zivudid/component/patient/HPatientInterfaces.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/tasks/HFileUtilDialogs.h"
#include "zivudid/framework/commontool/ui/HInfoHandlerBox.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileError.h"
#include "zivudid/peripheral/file/HFileUtil.h"
#include "zivudid/peripheral/file/HHostPath.h"
#include "zivudid/peripheral/file/HFileFind.h"

using namespace DcmFrmDataStruct;

namespace {

constexpr uint32_t kRequestedPduBuffer = 5242880;
// This product's part of the generated UIDs.
constexpr const char* kUidDeviceCode = "3701";
constexpr size_t kLogPathBuffer = 128;
constexpr size_t kStoragePathBuffer = 128;
constexpr size_t kDriverBuffer = 256;
// The pause of a listener whose socket cannot accept (and no restart is
// asked for) before it looks again; it never spins.
constexpr uint32_t kListenerPauseMs = 1000;

// The local node as the listener takes it: HALCYRA_DICOM_PORT, where set,
// names this run's port in place of the stored one (0: no listener), so
// that several programs on one host each listen on a port of their own.
DcmLocalConfig ListenedLocalConfig() {
  DcmLocalConfig local = HDicomPresetCache::GetInstance().GetLocalConfig();
  const char* given = std::getenv("HALCYRA_DICOM_PORT");
  if (!given || !*given) return local;
  char* end = nullptr;
  const unsigned long port = std::strtoul(given, &end, 10);
  if (*end == '\0' && port <= 65535) local.associate.port = static_cast<uint16_t>(port);
  return local;
}

bool DriveMounted(char letter) { return HDrvSymbol::Instance().IsMounted(static_cast<char>(std::toupper(letter))); }

// The fall-back drives of the framework and its log are hard disks: a disc
// writer at E: holds no work folders.
bool FallbackDrive(char letter) {
  return DriveMounted(letter) && HDrvSymbol::Instance().GetDriveKind(letter) == DRIVE_HARD_DISK;
}

// A configured path is usable when it names a present drive and fits.
const char* UsablePath(const char* key, size_t buffer) {
  const char* v = HEnvironmentConfig::Instance().GetValue(key);
  if (!v || !*v || std::strlen(v) >= buffer || v[1] != ':' || !DriveMounted(v[0])) return nullptr;
  return v;
}

IDcmTransactionCtrl* Transactions() { return DcmInterfaceFactory::GetInstance().GetTransactionCtrl(); }

// How long an accepted connection may say nothing before the node closes
// it: DICOM_ASSOCIATION_TIMEOUT in whole seconds (1 to 3600), else the
// library's own limit (0).
uint32_t AssociationIdleSeconds() {
  const char* v = HEnvironmentConfig::Instance().GetValue("DICOM_ASSOCIATION_TIMEOUT");
  if (!v || !*v || std::strlen(v) > 4 || std::strspn(v, "0123456789") != std::strlen(v)) return 0;
  const uint32_t seconds = static_cast<uint32_t>(std::atoi(v));
  return seconds >= 1 && seconds <= 3600 ? seconds : 0;
}

// A received object is kept when the patient archive can take it: it reads
// as an exam image with its patient, study and series. Runs on the threads
// that serve associations; it reads the file only.
uint16_t KeptByArchive(const DcmDataset& info) {
  std::string path;
  HDicomDirArchives::HExamFullInfo exam;
  if (!info.FindString(0x0041, 0x9000, path) || !HDicomDirArchives::ReadImageFile(path, exam))
    return DcmSCP::kStatusDoesNotMatchClass;
  return 0;
}

bool EndsWith(const std::string& text, const char* ending) {
  const size_t n = std::strlen(ending);
  return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, ending) == 0;
}

class YesToAll;
// Deletes what in the storage folder never arrived whole; the received
// objects it holds are handed out.
std::vector<std::string> DropPartialObjects(const std::string& folder, YesToAll& yes);

// Answers yes to every question of the file utility.
class YesToAll : public HFileUtilInquire {
 public:
  YesToAll() : HFileUtilInquire(true, true) {}
};

std::vector<std::string> DropPartialObjects(const std::string& folder, YesToAll& yes) {
  HFileUtil util;
  std::vector<std::string> entries, kept, partial;
  util.ListFilesInFolder(folder.c_str(), entries);
  // Only the listener's own working files go: anything else someone put in
  // the folder is theirs.
  for (const std::string& e : entries) {
    if (EndsWith(e, ".dcm")) kept.push_back(e);
    else if (EndsWith(e, DcmSCP::kPartialEnding)) partial.push_back(e);
  }
  util.DeleteFiles(partial, nullptr, &yes);
  return kept;
}

}  // namespace

std::string HDcmMng::MachineNumber(const uint8_t mac[6]) {
  char text[19];
  std::snprintf(text, sizeof(text), "%03d%03d%03d%03d%03d%03d", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  return text;
}

bool HDcmMng::ReadMacAddress(uint8_t mac[6]) {
  DIR* d = opendir("/sys/class/net");
  if (!d) return false;
  std::vector<std::string> names;
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.' && std::strcmp(e->d_name, "lo") != 0) names.push_back(e->d_name);
  closedir(d);
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) {
    std::ifstream in("/sys/class/net/" + n + "/address");
    std::string text;
    unsigned b[6];
    if (!std::getline(in, text) ||
        std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]) != 6)
      continue;
    if ((b[0] | b[1] | b[2] | b[3] | b[4] | b[5]) == 0) continue;
    for (int i = 0; i < 6; ++i) mac[i] = static_cast<uint8_t>(b[i]);
    return true;
  }
  return false;
}

HDcmMng::HDcmMng(HObject* parent)
    : HFixedIdObject(parent),
      m_importSaver(std::make_unique<ImgSaveAgent>(nullptr, nullptr, true)),
      m_importer(std::make_unique<HStorageRSP>(m_importSaver.get())) {
  m_lock.Create();
  SubscribeMail(POWER_MAIL_OFF, ANY_SENDER);
  SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  SubscribeMail(PATIENT_MAIL_FORMATS_CHANGED, ANY_SENDER);
  SubscribeMail(PATIENT_MAIL_USER_DATA_GOES, ANY_SENDER);
  StartFramework();
  StartLocalService();
  StartQueryRetrieveScp();
  RegisterSetupPages();
  // From now on the patient screens' sends reach the framework.
  if (m_frameworkStarted) HDicomTaskTreeAppProvider::Install();
}

HDcmMng::~HDcmMng() {
  // The sender's thread ends before the framework it uses.
  HDicomTaskTreeAppProvider::Uninstall();
  // Its exchanges end before the library they use.
  HMppsSender::DestroyInstance();
  UnsubscribeMail(POWER_MAIL_OFF, ANY_SENDER);
  UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  UnsubscribeMail(PATIENT_MAIL_FORMATS_CHANGED, ANY_SENDER);
  UnsubscribeMail(PATIENT_MAIL_USER_DATA_GOES, ANY_SENDER);
  m_serviceTransaction.Clear();
  m_importer->StopListening();
  m_qrTransaction.Clear();
  StopListener();
  StopFramework();
}

std::string HDcmMng::GetDefaultDriver() const {
  if (const char* v = UsablePath("DICOMDefaultDriver", kDriverBuffer)) return v;
  if (FallbackDrive('E')) return "E:";
  if (FallbackDrive('D')) return "D:";
  return std::string();
}

std::string HDcmMng::StorageFolder() const {
  if (const char* v = UsablePath("DICOMStorageSCPPath", kStoragePathBuffer)) return v;
  // Unconfigured, received objects go below the framework's drive, so that
  // the storage provider a user reaches always has a folder.
  const std::string driver = GetDefaultDriver();
  return driver.empty() ? std::string() : driver + "\\DcmFramework\\StorageSCP";
}

void HDcmMng::StartFramework() {
  MyDcmPALFactory::Install();
  IDcmFrameworkModule* module = DcmInterfaceFactory::GetInstance().GetFrameworkModule();
  if (!module) {
    DCM_ASSERT(0 != module);
    return;
  }
  uint8_t mac[6];
  if (ReadMacAddress(mac)) module->SetUidSerialNumber(MachineNumber(mac).c_str());
  module->SetUidDeviceType(kUidDeviceCode);
  // Larger than the framework takes: it keeps its own default.
  module->SetPduBufferSize(kRequestedPduBuffer);
  module->SetProcessMode(0);
  const std::string driver = GetDefaultDriver();
  if (!driver.empty()) module->SetRootPath(driver.c_str());
  module->Init();
  SetUpLog();
  m_frameworkStarted = module->IsInitialized();
}

std::string HDcmMng::FindLogFolder() const {
  // Room for a backslash and the log file name.
  const size_t room = kLogPathBuffer - std::strlen("\\DcmLog20000101.txt");
  if (const char* v = UsablePath("DICOMLogPath", room)) return v;
  if (FallbackDrive('E')) return "E:\\DcmFramework\\DcmLog";
  if (FallbackDrive('D')) return "D:\\DcmFramework\\DcmLog";
  return std::string();
}

namespace {

// "DcmLog" and an eight-digit day, as SetUpLog names the logs.
bool IsDayLogName(const std::string& name) {
  if (name.size() != 18 || name.compare(0, 6, "DcmLog") != 0) return false;
  for (size_t i = 6; i < 14; ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  const std::string ext = name.substr(14);
  return ext == ".txt" || ext == ".TXT";
}

// The day logs of the folder, oldest first: a configured log folder may
// hold other files, and those are never the manager's to delete.
std::vector<std::string> DayLogs(const std::string& folder) {
  std::vector<std::string> files, logs;
  HFileUtil().ListFilesByExtension(folder.c_str(), files, "TXT");
  for (const std::string& f : files) {
    const size_t slash = f.rfind('\\');
    if (IsDayLogName(slash == std::string::npos ? f : f.substr(slash + 1))) logs.push_back(f);
  }
  // Names carry the date: in name order the oldest come first, whatever
  // order the folder lists them in.
  std::sort(logs.begin(), logs.end());
  return logs;
}

}  // namespace

void HDcmMng::PruneLogs(const std::string& folder) {
  HFileUtil util;
  util.MakeDirs((folder + "\\").c_str());
  const std::vector<std::string> logs = DayLogs(folder);
  if (logs.size() > 3)
    for (size_t i = 0; i + 3 < logs.size(); ++i) util.DeleteFile(logs[i].c_str(), nullptr);
}

void HDcmMng::SetUpLog() {
  DcmTimeRecord t;
  IDcmPALToolkit* tk = DcmPALFactory()->CreateToolkit();
  tk->GetLocalTime(&t);
  DcmPALFactory()->ReleaseToolkit(tk);
  char name[32];
  std::snprintf(name, sizeof(name), "DcmLog%04d%02d%02d.txt", t.year % 10000, t.month % 100, t.day % 100);
  std::string folder = FindLogFolder();
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  m_logFolder = folder;
  if (folder.empty()) return;
  PruneLogs(folder);
  HDicomPresetCache& cache = HDicomPresetCache::GetInstance();
  DcmLocalConfig local = cache.GetLocalConfig();
  local.service.logFileName = name;
  cache.ChangeLocalConfig(local);
  IDcmFrameworkModule* module = DcmInterfaceFactory::GetInstance().GetFrameworkModule();
  module->SetLogLevel(static_cast<uint32_t>(local.service.logLevel));
  module->OpenLog((folder + "\\" + name).c_str(), 0);
}

// ---------------------------------------------------------------- listener

bool HDcmMng::OpenListenSocket() {
  if (m_listen) DcmPALFactory()->ReleaseSocket(m_listen);
  m_listen = DcmPALFactory()->CreateSocket();
  // The configured address of the node, or every address of the unit.
  const char* host = m_local.associate.host[0] ? m_local.associate.host : "0.0.0.0";
  if (m_listen && m_listen->Create(1) && m_listen->Listen(host, m_local.associate.port, 8)) {
    OpenSecurePort(host);
    return true;
  }
  if (m_listen) DcmPALFactory()->ReleaseSocket(m_listen);
  m_listen = nullptr;
  char line[160];
  std::snprintf(line, sizeof(line), "DICOM listener: cannot listen on %s port %u (in use or not permitted)\n", host,
                static_cast<unsigned>(m_local.associate.port));
  DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_ERROR, "%s", line);
  std::fputs(line, stderr);
  PostMail(GetObjectId(), DCM_MAIL_PORT_IN_USE, 0, 0);
  return false;
}

void HDcmMng::OpenSecurePort(const char* host) {
  const uint16_t port = m_local.service.tlsPort;
  if (port == 0) return;
  DcmTlsSettings tls = m_local.associate.tls;
  tls.enabled = true;
  bool mapped = true;
  for (std::string* f : {&tls.caFile, &tls.certFile, &tls.keyFile})
    if (!f->empty()) mapped = HHostPath::ToHost(std::string(*f), *f) && mapped;
  if (mapped && m_listen->ListenSecure(host, port, 8, tls)) return;
  // Neither the files nor what OpenSSL said of them go into the log: the
  // reason may quote the private key's file.
  char line[160];
  std::snprintf(line, sizeof(line), "DICOM listener: cannot serve TLS on %s port %u (port or certificate refused)\n",
                host, static_cast<unsigned>(port));
  DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_ERROR, "%s", line);
  std::fputs(line, stderr);
}

void HDcmMng::StartListener() {
  KernelLockGuard guard(m_lock);
  m_listenerDue = false;
  if (m_listenerThread) return;
  m_local = ListenedLocalConfig();
  if (m_local.associate.port == 0) return;
  if (!OpenListenSocket()) return;
  m_threadObject = DcmPALFactory()->CreateThread();
  m_listenerStopped = DcmPALFactory()->CreateEvent();
  m_listenerStopped->Create(true, false);
  m_listenerStopped->Reset();
  m_listenerWake = DcmPALFactory()->CreateEvent();
  m_listenerWake->Create(false, false);
  m_running = true;
  m_listenerThread = m_threadObject->Create(&HDcmMng::ListenerThread, this, nullptr, 0, 0);
  if (!m_listenerThread) m_running = false;
}

uint32_t HDcmMng::ListenerThread(void* self) {
  HOperationSystem::NameCurrentThread("HDcmMng.Listen");
  static_cast<HDcmMng*>(self)->ListenLoop();
  return 0;
}

void HDcmMng::ListenLoop() {
  for (;;) {
    IDcmSocket* listen;
    {
      KernelLockGuard guard(m_lock);
      if (!m_running) break;
      listen = m_listen;
    }
    IDcmSocket* accepted = listen ? listen->Accept(-1) : nullptr;
    bool pause = false;
    {
      KernelLockGuard guard(m_lock);
      if (accepted) {
        if (m_running) m_accepted.push_back(accepted);
        else DcmPALFactory()->ReleaseSocket(accepted);
      } else if (m_restart && m_running) {
        m_restart = false;
        OpenListenSocket();
      } else {
        // Nothing to accept on: wait for a new port or the stop, never spin.
        pause = m_running;
      }
    }
    if (pause) m_listenerWake->Wait(kListenerPauseMs);
  }
  m_listenerStopped->Set();
}

void HDcmMng::StopListener() {
  if (!m_listenerThread) return;
  {
    KernelLockGuard guard(m_lock);
    m_running = false;
    if (m_listen) m_listen->Close();
  }
  m_listenerWake->Set();
  m_listenerStopped->Wait(0xFFFFFFFFu);
  m_threadObject->Close(m_listenerThread);
  m_listenerThread = nullptr;
  DcmPALFactory()->ReleaseThread(m_threadObject);
  m_threadObject = nullptr;
  for (IDcmEvent** e : {&m_listenerStopped, &m_listenerWake}) {
    (*e)->Close();
    DcmPALFactory()->ReleaseEvent(*e);
    *e = nullptr;
  }
  KernelLockGuard guard(m_lock);
  if (m_listen) DcmPALFactory()->ReleaseSocket(m_listen);
  m_listen = nullptr;
  for (IDcmSocket* s : m_accepted) DcmPALFactory()->ReleaseSocket(s);
  m_accepted.clear();
}

bool HDcmMng::IsListening() {
  KernelLockGuard guard(m_lock);
  return m_running && m_listen;
}

uint16_t HDcmMng::GetListenPort() {
  KernelLockGuard guard(m_lock);
  return m_listen ? m_listen->GetLocalPort() : 0;
}

uint16_t HDcmMng::GetSecureListenPort() {
  KernelLockGuard guard(m_lock);
  return m_listen ? m_listen->GetSecurePort() : 0;
}

void HDcmMng::CommitAcceptedConnections() {
  std::vector<IDcmSocket*> taken;
  {
    KernelLockGuard guard(m_lock);
    taken.swap(m_accepted);
  }
  IDcmTransactionCtrl* ctrl = Transactions();
  for (IDcmSocket* s : taken) {
    DcmID id;
    if (!ctrl || ctrl->CreateTransaction(id).IsEmpty()) {
      DcmPALFactory()->ReleaseSocket(s);
      continue;
    }
    DcmLocalConfig local = HDicomPresetCache::GetInstance().GetLocalConfig();
    local.service.serviceType = IncomingAssociation;
    local.service.connection = s;
    local.service.idleTimeoutSeconds = AssociationIdleSeconds();
    // The job the commit makes owns the socket; without a job it is ours.
    if (!ctrl->SetLocalConfig(id, local) || !ctrl->CommitUnbound(id)) {
      DcmPALFactory()->ReleaseSocket(s);
      ctrl->ReleaseTransaction(id);
    }
  }
}

// ---------------------------------------------------------------- providers

void HDcmMng::StartLocalService() {
  IDcmTransactionCtrl* ctrl = Transactions();
  if (!ctrl) return;
  if (!m_serviceTransaction.IsEmpty()) ctrl->ReleaseTransaction(m_serviceTransaction);
  ctrl->CreateTransaction(m_serviceTransaction);
  DcmLocalConfig local = HDicomPresetCache::GetInstance().GetLocalConfig();
  local.service.serviceType = VerifySCP;
  ctrl->SetLocalConfig(m_serviceTransaction, local);
  ctrl->CommitUnbound(m_serviceTransaction);
}

void HDcmMng::StartQueryRetrieveScp() {
  IDcmTransactionCtrl* ctrl = Transactions();
  if (!ctrl) return;
  if (!m_qrTransaction.IsEmpty()) ctrl->ReleaseTransaction(m_qrTransaction);
  ctrl->CreateTransaction(m_qrTransaction);
  DcmLocalConfig local = HDicomPresetCache::GetInstance().GetLocalConfig();
  local.service.serviceType = StorageSCP;
  const std::string folder = StorageFolder();
  std::vector<std::string> kept;
  if (IsDeletableFolder(folder)) {
    HFsObj fs;
    if (fs.IsDirectory(folder.c_str())) {
      // Objects of an earlier run that their senders were told are kept,
      // and that the archive did not take before that run ended, are filed
      // now; what never arrived whole goes.
      YesToAll yes;
      kept = DropPartialObjects(folder, yes);
    } else {
      HFileUtil().MakeDirs((folder + "\\").c_str());
    }
    local.service.storageFolder = folder;
  }
  if (DcmFrameworkManager* framework = DcmFrameworkManager::GetInstance()) framework->SetReceivedCheck(&KeptByArchive);
  ctrl->SetLocalConfig(m_qrTransaction, local);
  ctrl->CommitUnbound(m_qrTransaction);
  m_importer->StartListening(m_qrTransaction);
  for (const std::string& f : kept) m_importer->Add(std::string(), f);
}

void HDcmMng::StopQueryRetrieveScp() {
  m_importer->StopListening();
  if (IDcmTransactionCtrl* ctrl = Transactions(); ctrl && !m_qrTransaction.IsEmpty())
    ctrl->ReleaseTransaction(m_qrTransaction);
  m_qrTransaction.Clear();
}

void HDcmMng::ApplyLocalConfig() {
  bool start = false;
  const bool oldStorage = m_local.service.imageStorageSCP;
  {
    KernelLockGuard guard(m_lock);
    const uint16_t oldPort = m_local.associate.port;
    const uint16_t oldTlsPort = m_local.service.tlsPort;
    const DcmTlsSettings oldTls = m_local.associate.tls;
    m_local = ListenedLocalConfig();
    if (m_local.associate.port != oldPort || m_local.service.tlsPort != oldTlsPort ||
        !(m_local.associate.tls == oldTls)) {
      if (m_listenerThread) {
        // The listener reopens on the new port once its accept ends.
        m_restart = true;
        if (m_listen) m_listen->Close();
        m_listenerWake->Set();
      } else {
        // The old port could not be listened on: the new one may.
        start = true;
      }
    }
  }
  if (start) StartListener();
  if (m_local.service.imageStorageSCP != oldStorage) {
    if (m_local.service.imageStorageSCP) StartQueryRetrieveScp();
    else StopQueryRetrieveScp();
  }
}

bool HDcmMng::AreAllJobsFinished() {
  IDcmJobQuery* q = DcmInterfaceFactory::GetInstance().GetJobQuery();
  if (!q) return true;
  for (const DcmJobInfo& j : q->GetAllJobInfo())
    if (!IsFinalJobState(j.state)) return false;
  return true;
}

// ---------------------------------------------------------------- stop

bool HDcmMng::IsDeletableFolder(const std::string& folder) {
  // A drive's root, a way up or a bare name is never a folder of ours.
  if (folder.size() < 4 || folder[1] != ':' || folder[2] != '\\') return false;
  size_t start = 3;
  while (start <= folder.size()) {
    size_t end = folder.find('\\', start);
    if (end == std::string::npos) end = folder.size();
    const std::string part = folder.substr(start, end - start);
    if (part == ".." || part == ".") return false;
    start = end + 1;
  }
  return folder.find_first_not_of('\\', 3) != std::string::npos;
}

void HDcmMng::DeleteWorkFolders() {
  YesToAll yes;
  HFsObj fs;
  for (const std::string& f : {m_tempPath, m_mediaTempPath})
    if (IsDeletableFolder(f) && fs.IsDirectory(f.c_str())) HFileUtil::DeleteFolder(f.c_str(), nullptr, &yes);
  // Received objects the archive has not taken yet stay for the next start:
  // their senders were told they are kept. Only objects that never arrived
  // whole go.
  const std::string storage = StorageFolder();
  if (IsDeletableFolder(storage) && fs.IsDirectory(storage.c_str())) DropPartialObjects(storage, yes);
}

void HDcmMng::StopFramework() {
  m_frameworkStarted = false;
  IDcmFrameworkModule* module = IDcmPALFactory::m_spPALFactory ? DcmInterfaceFactory::GetInstance().GetFrameworkModule()
                                                                 : nullptr;
  if (!module) return;
  m_tempPath = module->GetTempPath();
  m_mediaTempPath = module->GetMediaTempPath();
  if (module->IsInitialized()) module->Uninit();
  DeleteWorkFolders();
  if (m_deleteLogsAtExit) DeleteLogFolder();
}


void HDcmMng::DeleteLogFolder() {
  if (!IsDeletableFolder(m_logFolder)) return;
  HFileUtil util;
  for (const std::string& f : DayLogs(m_logFolder)) util.DeleteFile(f.c_str(), nullptr);
  if (HFileUtil::IsFolderEmpty(m_logFolder.c_str())) HFsObj().RemoveDir(m_logFolder.c_str());
}

// ---------------------------------------------------------------- setup pages

namespace {

// The Setup tree's entry asks the manager for its page; without a manager
// there is none.
template <int32_t Mail>
HWidget* AskForPage(HObject* dialog, int32_t pageId, int32_t x, int32_t y) {
  HDcmPageRequest request{dialog, pageId, x, y, nullptr};
  HObject().SendMail(HDcmMng::kObjectId, Mail, 0, reinterpret_cast<intptr_t>(&request));
  return request.page;
}

}  // namespace

void HDcmMng::RegisterSetupPages() {
  RegisterSetupPage({SETUP_FUNC_LOCAL_TCPIP, HLocalTcpIpPresetDlg::kObjectId, "", &AskForPage<DCM_MAIL_OPEN_TCPIP>});
  RegisterSetupPage({SETUP_FUNC_DICOM_LOCAL, HDcmLocalPresetDlg::kObjectId, "", &AskForPage<DCM_MAIL_OPEN_LOCAL>});
  RegisterSetupPage({SETUP_FUNC_DICOM_SERVER, HDcmPresetServerDlg::kObjectId, "", &AskForPage<DCM_MAIL_OPEN_SERVERS>});
  RegisterSetupPage(
      {SETUP_FUNC_DICOM_SERVICE, HDcmServicePresetDlg::kObjectId, "", &AskForPage<DCM_MAIL_OPEN_SERVICES>});
}

HWidget* HDcmMng::OpenPage(int32_t mailId, const HDcmPageRequest& request) {
  if (!request.dialog) return nullptr;
  switch (mailId) {
    case DCM_MAIL_OPEN_LOCAL: {
      auto* page = new HDcmLocalPresetDlg(request.dialog, request.pageId, request.x, request.y);
      page->SetConfig(HDicomPresetCache::GetInstance().GetLocalConfig());
      return page;
    }
    case DCM_MAIL_OPEN_SERVERS: {
      auto* page = new HDcmPresetServerDlg(request.dialog, request.pageId, request.x, request.y);
      page->SetServerList(HDicomPresetCache::GetInstance().GetDevices());
      HDicomPresetCache::GetInstance().ChangeDevices(page->ServerList());
      return page;
    }
    case DCM_MAIL_OPEN_TCPIP: {
      auto* page = new HLocalTcpIpPresetDlg(request.dialog, request.pageId, request.x, request.y);
      page->SetAdapterInfo(HNetAdapterMng::GetInstance().GetCurrentSettings());
      return page;
    }
    case DCM_MAIL_OPEN_SERVICES: {
      HDicomPresetCache& cache = HDicomPresetCache::GetInstance();
      return new HDcmServicePresetDlg(cache.GetDevices(), cache.GetServerList(), cache.GetDefaultServiceNames(),
                                      cache.GetLocalConfig(), request.dialog, request.pageId, request.x, request.y);
    }
    default:
      return nullptr;
  }
}

void HDcmMng::StoreLocalConfig(const DcmLocalConfig& config) {
  HDicomPresetCache& cache = HDicomPresetCache::GetInstance();
  const DcmLocalConfig before = cache.GetLocalConfig();
  cache.ChangeLocalConfig(config);
  // The verification provider answers under the node's title: it takes the new one.
  if (std::strcmp(before.associate.aeTitle, config.associate.aeTitle) != 0 ||
      before.associate.maxPDU != config.associate.maxPDU)
    StartLocalService();
}

// ---------------------------------------------------------------- mails

void HDcmMng::OnMail(HMessage& record) {
  switch (record.mailId) {
    case LOOP_MAIL_IDLE_TICKS:
      if (m_listenerDue) StartListener();
      CommitAcceptedConnections();
      m_importer->Poll();
      HBackgroundDicomSender::GetInstance().ApplyCommitments();
      break;
    case POWER_MAIL_OFF:
      // Only the power switch's own question means the program is going
      // down; the same mail published by others (a probe telling the
      // wireless side it opened) leaves the listener open. The switch asks
      // again until everyone is ready: a store, query or verification still
      // under way holds the power-off back until it has ended, rather than
      // being cut off.
      if (record.sender && record.sender->GetObjectId() == POWER_SWITCH_ID) {
        m_listenerDue = false;
        StopListener();
        if (!AreAllJobsFinished()) record.result = 1;
      }
      break;
    case PATIENT_MAIL_USER_DATA_GOES:
      // Nothing more is written to the log, which goes at the end.
      m_deleteLogsAtExit = true;
      if (IDcmPALFactory::m_spPALFactory) DcmInterfaceFactory::GetInstance().GetFrameworkModule()->CloseLog();
      break;
    case PATIENT_MAIL_FORMATS_CHANGED:
      // A listener that could not open (or was closed) gets its next chance.
      StartListener();
      break;
    case DCM_MAIL_COMMIT: {
      const auto* commit = reinterpret_cast<const HDcmCommitRecord*>(record.data);
      if (!commit || !commit->transaction) break;
      IDcmTransactionCtrl* ctrl = Transactions();
      if (m_frameworkStarted && ctrl) {
        record.result = ctrl->Commit(*commit->transaction, commit->images) ? 1 : 0;
      } else {
        // Not started: the transaction is given back and the images go.
        if (ctrl) ctrl->ReleaseTransaction(*commit->transaction);
        delete commit->images;
        record.result = 0;
      }
      break;
    }
    case DCM_MAIL_PORT_IN_USE:
      // Through the program's box handler: it is free to be asked from the
      // loop's thread, and a whole-program test's stand-in sees the box.
      GetInfoHandlerBox().ShowMessage(
          Translate("The DICOM local port has been used. Please reset the port in the DICOM Local Preset."),
          Translate("Information"));
      break;
    case DCM_MAIL_ALL_JOBS_FINISHED:
      record.result = AreAllJobsFinished() ? 1 : 0;
      break;
    case DCM_MAIL_QR_TRANSACTION:
      record.result = m_qrTransaction.IsEmpty() ? 0 : reinterpret_cast<intptr_t>(&m_qrTransaction);
      break;
    case DCM_MAIL_LOCAL_APPLY:
      if (record.data) StoreLocalConfig(*reinterpret_cast<const DcmLocalConfig*>(record.data));
      ApplyLocalConfig();
      if (auto* page = dynamic_cast<HDcmLocalPresetDlg*>(FindObjectById(HDcmLocalPresetDlg::kObjectId)))
        page->SetConfig(HDicomPresetCache::GetInstance().GetLocalConfig());
      record.result = 1;
      break;
    case DCM_MAIL_SERVERS_APPLY:
      if (const auto* servers = reinterpret_cast<const HDicomTextList*>(record.data))
        HDicomPresetCache::GetInstance().ChangeDevices(*servers);
      break;
    case DCM_MAIL_TCPIP_APPLY:
      if (const auto* info = reinterpret_cast<const NetAdapterInfo*>(record.data)) {
        record.result = HNetAdapterMng::GetInstance().ApplyNetworkSettings(*info);
        if (auto* page = dynamic_cast<HLocalTcpIpPresetDlg*>(FindObjectById(HLocalTcpIpPresetDlg::kObjectId)))
          page->SetAdapterInfo(HNetAdapterMng::GetInstance().GetCurrentSettings());
      }
      break;
    case DCM_MAIL_SERVICES_APPLY:
      if (const auto* page = reinterpret_cast<const HDcmServicePresetDlg*>(record.data))
        HDicomPresetCache::GetInstance().SetServiceSettings(page->GetServices(), page->GetDefaults());
      break;
    case DCM_MAIL_VIEWED_FILE:
      if (const auto* path = reinterpret_cast<const char*>(record.data)) m_viewedFile = path;
      else m_viewedFile.clear();
      break;
    case FILE_MAIL_HAND_OVER:
      record.result = record.param == 0 && SaveViewedFile(reinterpret_cast<const char*>(record.data)) ? 1 : 0;
      break;
    case DCM_MAIL_OPEN_TCPIP:
    case DCM_MAIL_OPEN_LOCAL:
    case DCM_MAIL_OPEN_SERVERS:
    case DCM_MAIL_OPEN_SERVICES:
      if (auto* request = reinterpret_cast<HDcmPageRequest*>(record.data)) request->page = OpenPage(record.mailId, *request);
      break;
    default:
      break;
  }
}

bool HDcmMng::SaveViewedFile(const char* path) {
  if (!path || !*path) return false;
  constexpr char kFailedText[] = "File save failed.";
  if (m_viewedFile.empty() || !m_frameworkStarted) {
    ShowErrorBoxUi(Translate(kFailedText));
    return false;
  }
  // The viewed file's frames are decoded into the framework's temporary
  // folder first, so that a save over the viewed file itself still has
  // them once the old file is gone.
  DcmFileParameterShareData images({m_viewedFile});
  if (images.GetImageNum() != 1) {
    ShowErrorBoxUi(Translate(kFailedText));
    return false;
  }
  HFileUtil util;
  HFileInquireDlgShow inquiry;
  if (!util.PrepareTarget(path, &inquiry, 0)) {
    const int32_t error = util.GetError();
    if (error != FILE_ERR_NONE && error != FILE_ERR_REPLACE_REFUSED) ShowErrorBoxUi(HFileErrInfo::GetErrorText(error));
    return false;
  }
  // Written beside its place and put there whole: a failed save never
  // leaves part of a file under the chosen name.
  const std::string part = std::string(path) + ".PART";
  std::unique_ptr<IDcmFileParse> parser(
      DcmInterfaceFactory::GetInstance().CreateFileParse(part.c_str(), DcmFileParse::SAVE_FILE));
  auto* saver = dynamic_cast<DcmFileParse*>(parser.get());
  HFsObj fs;
  bool saved = saver && saver->SaveImage(&images, 0);
  parser.reset();
  if (saved && !fs.ReplaceFile(part.c_str(), path)) saved = false;
  if (!saved) {
    if (fs.IsFileExist(part.c_str())) fs.DeleteFile(part.c_str());
    ShowErrorBoxUi(Translate(kFailedText));
  }
  return saved;
}
